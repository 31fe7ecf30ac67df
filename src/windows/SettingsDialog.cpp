#include "windows/SettingsDialog.h"

#include "core/StatusPanels.h"
#include "platform/Clock.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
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

SettingsDialog::SettingsDialog(QWidget* owner, VerifyCompare compare)
    : QDialog(owner), compare_(compare), guard_(this)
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
    statusPanel_ = AddStatusPanels(statusBar, {{QString(), 50}}).front();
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

bool SettingsDialog::CheckLink()
{
    if (LinkIsReady())
        return true;
    ShowStatusText(LinkNotReadyText);
    return false;
}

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

void SettingsDialog::reject()
{
    if (!guard_.DeferClose())
        QDialog::reject();
}

void SettingsDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Restoring a minimised window is no new showing of the dialog.
    if (!event->spontaneous())
        FormShow();
}

void SettingsDialog::closeEvent(QCloseEvent* event)
{
    if (guard_.DeferClose())
        event->ignore();
    else
        QDialog::closeEvent(event);
}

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

void SettingsDialog::ShowStepProgress(Phase phase, int step, int steps)
{
    ShowProgress(phase, steps > 0 ? step * 100 / steps : 100);
}

void SettingsDialog::ShowExchangeFailure(std::uint8_t status)
{
    ShowStatusText(QStringLiteral(" ") + DriverText(Data->InterfaceType, status));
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
    ModuleReply reply;
    return Exchange(EndBlockWrite(block), reply);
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

bool SettingsDialog::PrectiDF(std::uint16_t address, std::uint16_t block, double fraction,
                              DWordBytes& bytes)
{
    platform::ProcessMessages();
    if (!ReadDWord(address, block, bytes))
        return false;
    ShowProgress(Phase::Reading, ProgressNumber(fraction));
    return true;
}

bool SettingsDialog::ZapisDF(std::uint16_t address, double fraction, std::uint8_t low,
                             std::uint8_t high)
{
    platform::ProcessMessages();
    if (!WriteWord(address, low, high))
        return false;
    ShowProgress(Phase::Writing, ProgressNumber(fraction));
    return true;
}

bool SettingsDialog::VerifikaceDF(std::uint16_t address, std::uint16_t block, double fraction,
                                  std::uint8_t low, std::uint8_t high)
{
    platform::ProcessMessages();
    DWordBytes bytes{};
    if (!ReadDWord(address, block, bytes))
        return false;
    const bool equal =
        bytes[0] == low && (compare_ == VerifyCompare::LowByte || bytes[1] == high);
    if (!equal) {
        ShowStatusText(VerifyMismatchText);
        return false;
    }
    ShowProgress(Phase::Verifying, ProgressNumber(fraction));
    return true;
}

void SettingsDialog::WaitAfterBlockWrite() { platform::SleepMs(BlockWritePauseMs); }
