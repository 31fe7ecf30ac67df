/*
 * Implements the frame shared by the settings dialogs: the four buttons, the single status panel,
 * and the read, write and verify procedures that walk a dialog's tables of steps. Button1Click and
 * Button2Click run only when their SequenceGuard::Scope on guard_ converts to true, while
 * ConnectChoice, ConnectToggle and Button3Click test guard_.Running() instead. Exchanges go
 * through Exchange or EndBlock, which show the driver's failure text; successful steps show a
 * progress text and finished procedures a done text, so the panel holds the latest outcome. The
 * style given at construction picks one row of MessagePointTable, which decides where pending
 * messages are processed and whether a pause follows the block end.
 */
#include "windows/SettingsDialog.h"

#include "core/StatusPanels.h"
#include "platform/Clock.h"
#include "platform/Format.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStatusBar>

#include <algorithm>
#include <cmath>

namespace {

using StepMessages = SettingsDialog::StepMessages;

// The points of the procedures at which a style lets pending window messages
// be processed, and the pause after the end of the block write. Reads are
// those of the read procedure; keep reads those inside the open block before
// the words; "after" a step means after it succeeded and showed its progress.
struct MessagePoints {
    // The key that PointsOf searches for; every StepMessages value has exactly one row.
    StepMessages Messages;
    bool BeforeRead;
    bool AfterRead;
    bool BeforeKeepRead;
    bool AfterKeepRead;
    bool BeforeWord;
    bool AfterWord;
    bool AfterEnd; // whatever the end's status, before a failure is shown
    bool BeforeCheck;
    bool AfterCheck;
    // Used only after EndBlock succeeds, and only when above zero; the WrittenOut row holds 0, so
    // it never pauses.
    int PauseAfterEndMs;
};

// clang-format off
constexpr MessagePoints MessagePointTable[] = {
    //                                  read         keep read    word         end    check        pause
    //                                  before after before after before after after  before after  ms
    {StepMessages::BeforeEach,          true,  false, true,  false, true,  false, false, true,  false, 20},
    {StepMessages::BeforeAndAfterEach,  true,  false, true,  true,  true,  true,  true,  true,  true,  20},
    {StepMessages::WrittenOut,          false, true,  false, true,  true,  false, false, false, true,  0},
};
// clang-format on

const MessagePoints& PointsOf(StepMessages style)
{
    for (const MessagePoints& row : MessagePointTable)
        if (row.Messages == style)
            return row;
    // Reached only by a style value missing from the table, which then behaves as BeforeEach.
    return MessagePointTable[0];
}

void MessagesIf(bool here)
{
    if (here)
        platform::ProcessMessages();
}

// The one walker of a table of steps: each step in turn, pending messages
// processed before and after it where the row says; the first step that
// fails ends the walk (it has shown its text).
template <class Step, class Run>
bool Walk(const std::vector<Step>& steps, bool before, bool after, Run run)
{
    // Example: with BeforeEach, a walk of three reads processes messages before each read and
    // never after one; with WrittenOut it processes them after each of the three instead.
    for (const Step& step : steps) {
        MessagesIf(before);
        // A failing step skips the after-processing and the remaining steps; the caller returns
        // false without showing further text, so the step's failure text stays in the panel.
        if (!run(step))
            return false;
        MessagesIf(after);
    }
    // An empty table passes at once, with no message processing at all.
    return true;
}

// Reals in the dialogs' edits are cut to this many significant digits.
constexpr int ShownPrecision = 10;

const QString& ProgressPrefix(SettingsDialog::Phase phase)
{
    // Function-local statics, built once, so the returned reference stays valid after the call.
    static const QString reading = QStringLiteral(" Probíhá čtení konfigurace z modulu (");
    static const QString writing = QStringLiteral(" Probíhá zápis konfigurace do modulu (");
    static const QString verifying = QStringLiteral(" Probíhá verifikace dat konfigurační paměti (");
    switch (phase) {
    case SettingsDialog::Phase::Reading:
        return reading;
    case SettingsDialog::Phase::Writing:
        return writing;
    case SettingsDialog::Phase::Verifying:
        // Verifying, and any value outside the enum, fall through to the verification prefix.
        break;
    }
    return verifying;
}

} // namespace

// style_ is set only here; nothing shown changes it afterwards.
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
    // One panel entry is passed, so front() is that panel; the dialog must call SetupFrame before
    // StatusText shows anything or HideUpperInputRows can move the status bar.
    statusPanel_ = AddStatusPanels(statusBar, {{QString(), 50}}).front();
}

void SettingsDialog::ConnectChoice(QComboBox* combo, std::function<void()> handler)
{
    // "activated" comes only from the operator, never from setCurrentIndex or a refilled list.
    connect(combo, &QComboBox::activated, this, [this, handler = std::move(handler)] {
        // While a procedure runs the combo keeps the operator's new index; only the handler is
        // skipped.
        if (!SequenceRunning())
            handler();
    });
}

void SettingsDialog::ConnectToggle(QCheckBox* box, std::function<void(bool)> handler)
{
    connect(box, &QCheckBox::toggled, this, [this, box, handler = std::move(handler)](bool checked) {
        if (SequenceRunning()) {
            // toggled fires after the box has already changed, so it is set back; the blocker
            // stops that restore from firing toggled again and re-entering this lambda.
            const QSignalBlocker blocker(box);
            box->setChecked(!checked);
            return;
        }
        handler(checked);
    });
}

QString SettingsDialog::StatusText() const
{
    // Empty before SetupFrame has created the panel.
    return statusPanel_ != nullptr ? statusPanel_->text() : QString();
}

// ---------------------------------------------------------------------------
// Show handler and buttons.

void SettingsDialog::FormShow()
{
    // Without Data nothing is loaded and the controls keep whatever they held.
    if (Data == nullptr)
        return;
    // Each FormShow replaces the copy with the shared image, dropping edits that Ok did not hand
    // back.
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
    // PrectiOkno ends with " " on success or an error text such as InputErrorText, which is longer
    // than one character and blocks the write; an empty status also passes this test.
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
    // Ok does nothing while a procedure runs, and a dialog without Data stays open.
    if (guard_.Running() || Data == nullptr)
        return;
    PrectiOkno(ConfigCopy);
    // Only exactly " " hands the copy back, unlike the test in Button1Click; on a field error the
    // dialog still closes with the shared image unchanged.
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
    // Example: Share(1, 8) gives 12.5 and floor(13.0...) = 13; Share(1, 3) gives 33.33 and 33; any
    // fraction above 1 gives 100.
    return static_cast<int>(std::floor(percent + 0.5 + 1e-9));
}

QString SettingsDialog::ProgressText(Phase phase, int number)
{
    // Example: Phase::Writing with 25 gives " Probíhá zápis konfigurace do modulu (25 %)".
    return ProgressPrefix(phase) + QString::number(number) + QStringLiteral(" %)");
}

void SettingsDialog::ShowStatusText(const QString& text) { ShowStatus(statusPanel_, text); }

void SettingsDialog::ShowProgress(Phase phase, int number)
{
    ShowStatusText(ProgressText(phase, number));
}

void SettingsDialog::ShowExchangeFailure(std::uint8_t status)
{
    // Dereferences Data; it is reached only through exchanges, whose button paths have already
    // checked Data.
    ShowStatusText(ExchangeFailureText(Data->InterfaceType, status));
}

// ---------------------------------------------------------------------------
// Exchanges with the configuration memory.

bool SettingsDialog::Exchange(const ModuleRequest& request, ModuleReply& reply)
{
    // The reply is stored even on failure, so the caller still holds its Status.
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
    // Only the status matters for opening the block; the reply's bytes are discarded.
    return Exchange(BeginBlockWrite(block), reply);
}

bool SettingsDialog::EndBlock(std::uint16_t block, bool messagesAfter)
{
    // This does not go through Exchange because messages may be processed between the exchange and
    // the status test; with BeforeAndAfterEach that happens even when the end failed.
    const ModuleReply reply =
        ModuleExchange(Data->InterfaceType, Data->DriverHandle, Data->Address, EndBlockWrite(block));
    MessagesIf(messagesAfter);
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
    // B1..B4 become D1..D4 in order, and DWordOf treats D1 as least significant.
    bytes = {reply.B1, reply.B2, reply.B3, reply.B4};
    return true;
}

bool SettingsDialog::PrectiDF(std::uint16_t address, std::uint16_t block, int progress,
                              DWordBytes& bytes)
{
    // On failure the bytes stay as the caller passed them and no progress is shown.
    if (!ReadDWord(address, block, bytes))
        return false;
    ShowProgress(Phase::Reading, progress);
    return true;
}

bool SettingsDialog::ZapisDF(std::uint16_t address, int progress, std::uint8_t low,
                             std::uint8_t high)
{
    ModuleReply reply;
    if (!Exchange(WriteBlockWord(address, low, high), reply))
        return false;
    ShowProgress(Phase::Writing, progress);
    return true;
}

bool SettingsDialog::VerifikaceDF(std::uint16_t block, const CheckStep& check)
{
    DWordBytes bytes{};
    if (!ReadDWord(check.Address, block, bytes))
        return false;
    // Compared is capped at 4, and a Compared of 0 or less checks nothing once the read succeeds.
    // Example: a LowByte check from CheckOf compares bytes[0] with the word's Low only.
    for (int i = 0; i < check.Compared && i < 4; ++i) {
        if (bytes[static_cast<std::size_t>(i)] != check.Expected[static_cast<std::size_t>(i)]) {
            ShowStatusText(VerifyMismatchText);
            return false;
        }
    }
    ShowProgress(Phase::Verifying, check.Progress);
    return true;
}

// ---------------------------------------------------------------------------
// The procedures, walking a dialog's tables of steps with its row of message points.

bool SettingsDialog::ReadAndStore(std::uint16_t block, const ReadStep& step)
{
    DWordBytes bytes{};
    if (!PrectiDF(step.Address, block, step.Progress, bytes))
        return false;
    // Store runs right after each successful read, so a later failing step leaves the earlier
    // values in the image.
    step.Store(bytes);
    return true;
}

bool SettingsDialog::ReadProcedure(std::uint16_t block, const std::vector<ReadStep>& steps)
{
    if (!LinkIsReady())
        return false;
    const MessagePoints& at = PointsOf(style_.Messages);
    // The 0 % text shows before any exchange; a failing first step replaces it with its failure
    // text.
    ShowProgress(Phase::Reading, 0);
    if (!Walk(steps, at.BeforeRead, at.AfterRead, [&](const ReadStep& step) { return ReadAndStore(block, step); }))
        return false;
    ShowStatusText(ReadDoneText);
    return true;
}

bool SettingsDialog::WriteProcedure(const BlockWrite& write)
{
    if (!LinkIsReady())
        return false;
    const MessagePoints& at = PointsOf(style_.Messages);
    ShowProgress(Phase::Writing, 0);
    if (!BeginBlock(write.Block))
        return false;
    if (!Walk(write.KeepReads, at.BeforeKeepRead, at.AfterKeepRead,
              [&](const ReadStep& step) { return ReadAndStore(write.Block, step); }))
        return false;
    // Words is called only after the keep reads have stored into the image, so the builder can use
    // bytes just read. Without a Words function the block is still begun, ended and verified,
    // against Checks alone.
    const std::vector<WordStep> words = write.Words ? write.Words() : std::vector<WordStep>{};
    if (!Walk(words, at.BeforeWord, at.AfterWord,
              [this](const WordStep& w) { return ZapisDF(w.Address, w.Progress, w.Low, w.High); }))
        return false;
    if (!EndBlock(write.Block, at.AfterEnd))
        return false;
    // The pause follows only a successful end.
    if (at.PauseAfterEndMs > 0)
        platform::SleepMs(at.PauseAfterEndMs);

    ShowProgress(Phase::Verifying, 0);
    // Explicit Checks replace the default read-backs entirely. Otherwise each written word yields
    // one check; for example, with BothBytes a word with Low 0x12 and High 0x34 at address 10 is
    // checked as bytes 0 and 1 of the double word read at 10.
    std::vector<CheckStep> checks = write.Checks;
    if (checks.empty())
        for (const WordStep& word : words)
            checks.push_back(CheckOf(word));
    if (!Walk(checks, at.BeforeCheck, at.AfterCheck,
              [&](const CheckStep& check) { return VerifikaceDF(write.Block, check); }))
        return false;
    ShowStatusText(WriteDoneText);
    return true;
}

SettingsDialog::CheckStep SettingsDialog::CheckOf(const WordStep& word) const
{
    // Compared is 1 or 2, so the two trailing zero bytes of Expected are never compared.
    const int compared = style_.Compare == VerifyCompare::BothBytes ? 2 : 1;
    return {word.Address, {word.Low, word.High, 0, 0}, compared, word.Progress};
}

// ---------------------------------------------------------------------------
// What the dialogs' tables and controls share.

void SettingsDialog::AddDWordWords(std::vector<WordStep>& words, std::uint16_t address, std::uint32_t value,
                                   int lowProgress, int highProgress)
{
    const auto byte = [value](int n) { return ByteOf(value, n); };
    words.push_back({address, byte(0), byte(1), lowProgress});
    // The second word sits two addresses up because each word spans the address and address + 1;
    // byte(2) and byte(3) go there.
    words.push_back({static_cast<std::uint16_t>(address + 2), byte(2), byte(3), highProgress});
}

SettingsDialog::CheckStep SettingsDialog::DWordCheck(std::uint16_t address, std::uint32_t value, int progress)
{
    // All four bytes are compared, filled in the same ByteOf order as AddDWordWords, so a written
    // double word and its check agree byte for byte.
    CheckStep check{address, {}, 4, progress};
    for (int n = 0; n < 4; ++n)
        check.Expected[static_cast<std::size_t>(n)] = ByteOf(value, n);
    return check;
}

std::uint32_t SettingsDialog::DWordOf(const DWordBytes& d) { return PackDWord(d[0], d[1], d[2], d[3]); }

QString SettingsDialog::FixedText(double value, int decimals)
{
    return platform::FormatFixed(value, decimals, ShownPrecision);
}

void SettingsDialog::ShowChoice(QComboBox* combo, int code, int firstCode)
{
    const int index = code - firstCode;
    // Example: code 3 with firstCode 1 selects index 2; code 0 with firstCode 1 gives -1 and
    // clears the selection, as does a code past the list's end.
    combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
}

void SettingsDialog::HideUpperInputRows(QWidget* rowsPanel, QWidget* buttonsPanel, int buttonsDesignTop,
                                        QSize designSize)
{
    const int saved = rowsPanel->height();
    rowsPanel->hide();
    // Example: with a rows panel 120 high, the buttons move to buttonsDesignTop - 120 and the
    // window becomes designSize height - 120 high, with its size fixed.
    buttonsPanel->move(buttonsPanel->x(), buttonsDesignTop - saved);
    setFixedSize(designSize.width(), designSize.height() - saved);
    // The status bar is moved by hand to the new foot; statusBar_ is null until SetupFrame has
    // run.
    statusBar_->move(0, height() - statusBar_->height());
}
