#include "windows/SettingsDialog.h"

#include "core/StatusPanels.h"
#include "platform/Clock.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStatusBar>

#include <algorithm>
#include <cmath>

namespace {

constexpr int BlockWritePauseMs = 20;

const QString& ProgressPrefix(SettingsDialog::Phase phase)
{
    static const QString reading = QStringLiteral(" Probíhá čtení konfigurace z modulu (");
    static const QString writing = QStringLiteral(" Probíhá zápis konfigurace do modulu (");
    static const QString verifying = QStringLiteral(" Probíhá verifikace dat konfigurační paměti (");
    switch (phase) {
    case SettingsDialog::Phase::Reading:
        return reading;
    case SettingsDialog::Phase::Writing:
        return writing;
    case SettingsDialog::Phase::Verifying:
        break;
    }
    return verifying;
}

} // namespace

SettingsDialog::SettingsDialog(QWidget* owner, Style style)
    : MenuWindow(owner), style_(style)
{
}

void SettingsDialog::SetupFrame(QPushButton* write, QPushButton* read, QPushButton* ok,
                                QPushButton* cancel, QStatusBar* statusBar)
{
    // Enter in an edit must not press a button behind the operator's back.
    for (QPushButton* button : {write, read, ok, cancel}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    connect(write, &QPushButton::clicked, this, &SettingsDialog::Button1Click);
    connect(read, &QPushButton::clicked, this, &SettingsDialog::Button2Click);
    connect(ok, &QPushButton::clicked, this, &SettingsDialog::Button3Click);
    connect(cancel, &QPushButton::clicked, this, &SettingsDialog::Button4Click);
    statusBar->setSizeGripEnabled(false);
    statusBar_ = statusBar;
    statusPanel_ = AddStatusPanels(statusBar, {{QString(), 50}}).front();
}

void SettingsDialog::ConnectChoice(QComboBox* combo, std::function<void()> handler)
{
    // "activated" comes only from the operator, never from setCurrentIndex or a refilled list.
    connect(combo, &QComboBox::activated, this, [this, handler = std::move(handler)] {
        if (!SequenceRunning())
            handler();
    });
}

void SettingsDialog::ConnectToggle(QCheckBox* box, std::function<void(bool)> handler)
{
    connect(box, &QCheckBox::toggled, this, [this, box, handler = std::move(handler)](bool checked) {
        if (SequenceRunning()) {
            const QSignalBlocker blocker(box);
            box->setChecked(!checked);
            return;
        }
        handler(checked);
    });
}

QString SettingsDialog::StatusText() const
{
    return statusPanel_ != nullptr ? statusPanel_->text() : QString();
}

// ---------------------------------------------------------------------------
// Show handler and buttons.

void SettingsDialog::FormShow()
{
    if (Data == nullptr)
        return;
    ConfigCopy = Data->ConfigImage;
    ZapisOkno(ConfigCopy);
    ShowStatusText(NoErrorText);
}

bool SettingsDialog::CheckLink() { return LinkReadyForCommand(Data, statusPanel_); }

void SettingsDialog::Button1Click()
{
    SequenceGuard::Scope scope(guard_);
    if (!scope || Data == nullptr || !CheckLink())
        return;
    PrectiOkno(ConfigCopy);
    if (StatusText().size() <= 1)
        ZapisData(ConfigCopy);
}

void SettingsDialog::Button2Click()
{
    SequenceGuard::Scope scope(guard_);
    if (!scope || Data == nullptr || !CheckLink())
        return;
    PrectiData(ConfigCopy);
    // Also after a failed read: the values stored before it show with the rest.
    ZapisOkno(ConfigCopy);
}

void SettingsDialog::Button3Click()
{
    if (guard_.Running() || Data == nullptr)
        return;
    PrectiOkno(ConfigCopy);
    if (StatusText().size() == 1)
        Data->ConfigImage = ConfigCopy;
    accept();
}

void SettingsDialog::Button4Click() { reject(); }

// ---------------------------------------------------------------------------
// Status texts.

int SettingsDialog::ProgressNumber(double fraction)
{
    if (!(fraction > 0.0)) // also NaN
        return 0;
    // The tiny allowance rounds a half that floating point left a hair below
    // .5 up, as the exact fraction would be.
    const double percent = std::min(fraction, 1.0) * 100.0;
    return static_cast<int>(std::floor(percent + 0.5 + 1e-9));
}

QString SettingsDialog::ProgressText(Phase phase, int number)
{
    return ProgressPrefix(phase) + QString::number(number) + QStringLiteral(" %)");
}

void SettingsDialog::ShowStatusText(const QString& text) { ShowStatus(statusPanel_, text); }

void SettingsDialog::ShowProgress(Phase phase, int number)
{
    ShowStatusText(ProgressText(phase, number));
}

void SettingsDialog::ShowExchangeFailure(std::uint8_t status)
{
    ShowStatusText(ExchangeFailureText(Data->InterfaceType, status));
}

// ---------------------------------------------------------------------------
// Exchanges with the configuration memory.

bool SettingsDialog::Exchange(const ModuleRequest& request, ModuleReply& reply)
{
    reply = ModuleExchange(Data->InterfaceType, Data->DriverHandle, Data->Address, request);
    if (!reply.Ok()) {
        ShowExchangeFailure(reply.Status);
        return false;
    }
    return true;
}

bool SettingsDialog::BeginBlock(std::uint16_t block)
{
    ModuleReply reply;
    return Exchange(BeginBlockWrite(block), reply);
}

bool SettingsDialog::EndBlock(std::uint16_t block)
{
    const ModuleReply reply =
        ModuleExchange(Data->InterfaceType, Data->DriverHandle, Data->Address, EndBlockWrite(block));
    // Where messages are processed after each step, they are processed after
    // the end of the block before its status is looked at, so also when it failed.
    AfterWriteStep();
    if (!reply.Ok()) {
        ShowExchangeFailure(reply.Status);
        return false;
    }
    return true;
}

bool SettingsDialog::ReadDWord(std::uint16_t address, std::uint16_t block, DWordBytes& bytes)
{
    ModuleReply reply;
    if (!Exchange(ReadBlockDWord(address, block), reply))
        return false;
    bytes = {reply.B1, reply.B2, reply.B3, reply.B4};
    return true;
}

bool SettingsDialog::WriteWord(std::uint16_t address, std::uint8_t low, std::uint8_t high)
{
    ModuleReply reply;
    return Exchange(WriteBlockWord(address, low, high), reply);
}

bool SettingsDialog::PrectiDF(std::uint16_t address, std::uint16_t block, int progress,
                              DWordBytes& bytes)
{
    platform::ProcessMessages();
    if (!ReadDWord(address, block, bytes))
        return false;
    ShowProgress(Phase::Reading, progress);
    return true;
}

bool SettingsDialog::ZapisDF(std::uint16_t address, int progress, std::uint8_t low,
                             std::uint8_t high)
{
    platform::ProcessMessages();
    if (!WriteWord(address, low, high))
        return false;
    ShowProgress(Phase::Writing, progress);
    return true;
}


// ---------------------------------------------------------------------------
// The procedures, walking a dialog's tables of steps.

bool SettingsDialog::ReadProcedure(std::uint16_t block, const std::vector<ReadStep>& steps)
{
    if (!LinkIsReady())
        return false;
    ShowProgress(Phase::Reading, 0);
    for (const ReadStep& step : steps)
        if (!ReadOne(block, step))
            return false;
    ShowStatusText(ReadDoneText);
    return true;
}

bool SettingsDialog::WriteProcedure(const BlockWrite& write)
{
    if (!LinkIsReady())
        return false;
    ShowProgress(Phase::Writing, 0);
    if (!BeginBlock(write.Block))
        return false;
    for (const ReadStep& keep : write.KeepReads) {
        if (!ReadOne(write.Block, keep))
            return false;
        AfterWriteStep();
    }
    const std::vector<WordStep> words = write.Words ? write.Words() : std::vector<WordStep>{};
    for (const WordStep& word : words) {
        if (!WriteOne(word))
            return false;
        AfterWriteStep();
    }
    if (!EndBlock(write.Block))
        return false;
    if (!Written())
        platform::SleepMs(BlockWritePauseMs);

    ShowProgress(Phase::Verifying, 0);
    std::vector<CheckStep> checks = write.Checks;
    if (checks.empty())
        for (const WordStep& word : words)
            checks.push_back(CheckOf(word));
    for (const CheckStep& check : checks) {
        if (!VerifikaceDF(write.Block, check))
            return false;
        AfterWriteStep();
    }
    ShowStatusText(WriteDoneText);
    return true;
}

bool SettingsDialog::ReadOne(std::uint16_t block, const ReadStep& step)
{
    DWordBytes bytes{};
    if (!Written()) {
        if (!PrectiDF(step.Address, block, step.Progress, bytes))
            return false;
        step.Store(bytes);
        return true;
    }
    if (!ReadDWord(step.Address, block, bytes))
        return false;
    step.Store(bytes);
    ShowProgress(Phase::Reading, step.Progress);
    platform::ProcessMessages();
    return true;
}

bool SettingsDialog::WriteOne(const WordStep& word)
{
    if (!Written())
        return ZapisDF(word.Address, word.Progress, word.Low, word.High);
    platform::ProcessMessages();
    if (!WriteWord(word.Address, word.Low, word.High))
        return false;
    ShowProgress(Phase::Writing, word.Progress);
    return true;
}

bool SettingsDialog::VerifikaceDF(std::uint16_t block, const CheckStep& check)
{
    if (!Written())
        platform::ProcessMessages();
    if (!CheckAt(block, check))
        return false;
    if (Written())
        platform::ProcessMessages();
    return true;
}

bool SettingsDialog::CheckAt(std::uint16_t block, const CheckStep& check)
{
    DWordBytes bytes{};
    if (!ReadDWord(check.Address, block, bytes))
        return false;
    for (int i = 0; i < check.Compared && i < 4; ++i) {
        if (bytes[static_cast<std::size_t>(i)] != check.Expected[static_cast<std::size_t>(i)]) {
            ShowStatusText(VerifyMismatchText);
            return false;
        }
    }
    ShowProgress(Phase::Verifying, check.Progress);
    return true;
}

SettingsDialog::CheckStep SettingsDialog::CheckOf(const WordStep& word) const
{
    const int compared = style_.Compare == VerifyCompare::BothBytes ? 2 : 1;
    return {word.Address, {word.Low, word.High, 0, 0}, compared, word.Progress};
}

void SettingsDialog::AfterWriteStep() const
{
    if (style_.Messages == StepMessages::BeforeAndAfterEach)
        platform::ProcessMessages();
}

// ---------------------------------------------------------------------------
// What the dialogs' tables and controls share.

void SettingsDialog::AddDWordWords(std::vector<WordStep>& words, std::uint16_t address, std::uint32_t value,
                                   int lowProgress, int highProgress)
{
    const auto byte = [value](int n) { return ByteOf(value, n); };
    words.push_back({address, byte(0), byte(1), lowProgress});
    words.push_back({static_cast<std::uint16_t>(address + 2), byte(2), byte(3), highProgress});
}

SettingsDialog::CheckStep SettingsDialog::DWordCheck(std::uint16_t address, std::uint32_t value, int progress)
{
    CheckStep check{address, {}, 4, progress};
    for (int n = 0; n < 4; ++n)
        check.Expected[static_cast<std::size_t>(n)] = ByteOf(value, n);
    return check;
}

std::uint32_t SettingsDialog::DWordOf(const DWordBytes& d) { return PackDWord(d[0], d[1], d[2], d[3]); }

void SettingsDialog::ShowChoice(QComboBox* combo, int code, int firstCode)
{
    const int index = code - firstCode;
    combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
}

void SettingsDialog::HideUpperInputRows(QWidget* rowsPanel, QWidget* buttonsPanel, int buttonsDesignTop,
                                        QSize designSize)
{
    const int saved = rowsPanel->height();
    rowsPanel->hide();
    buttonsPanel->move(buttonsPanel->x(), buttonsDesignTop - saved);
    setFixedSize(designSize.width(), designSize.height() - saved);
    statusBar_->move(0, height() - statusBar_->height());
}
