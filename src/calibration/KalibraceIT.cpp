/*
 * A window that calibrates the module's internal thermometer against a temperature the operator
 * types in. "Kalibrace" records the link handle and bus address and asks for the temperature.
 * "Potvrzení" then runs Calibrate under the sequence guard: it parses the entry, pauses, reads two
 * raw service registers, derives the constants, writes them as six 16-bit words into the
 * thermometer block and reads them back as three 32-bit values. The outcome decides what happens
 * next: success and cancel write their memo ending and return to Idle, while a kept-for-retry
 * leaves AwaitingTemperature so the next "Potvrzení" runs the whole calibration again. The timer
 * polls AIN0 only while no guarded sequence runs.
 */
#include "calibration/KalibraceIT.h"

#include "core/StatusPanels.h"
#include "platform/Clock.h"
#include "platform/Numbers.h"
#include "ui_KalibraceIT.h"

#include <QTimer>

namespace {

// The poll interval handed to CalibrationWindow; the link is read twice a second.
constexpr int TimerIntervalMs = 500;
constexpr int MeasuringPauseMs = 1000;

// A single blank, shown in the status bar to clear an earlier text.
const QString NoErrorText = QStringLiteral(" ");

// The six words of the constants, in the order they are written.
struct ConstantWord {
    std::uint16_t address;
    std::uint16_t value;
};

} // namespace

TFormKalibraceIT::TFormKalibraceIT(QWidget* owner)
    : CalibrationWindow(owner, TimerIntervalMs), ui_(std::make_unique<Ui::TFormKalibraceIT>())
{
    ui_->setupUi(this);
    connect(ui_->Button1, &QPushButton::clicked, this, &TFormKalibraceIT::Button1Click);
    connect(ui_->Button2, &QPushButton::clicked, this, &TFormKalibraceIT::Button2Click);
    connect(ui_->Button4, &QPushButton::clicked, this, &TFormKalibraceIT::Button4Click);
    connect(ui_->Button3, &QPushButton::clicked, this, &TFormKalibraceIT::Button3Click);
    StartWindow(ui_->StatusBar1, ui_->Memo1);
    FormCreate();
}

TFormKalibraceIT::~TFormKalibraceIT() = default;

void TFormKalibraceIT::FormCreate()
{
    // The default temperature uses a decimal comma; Calibrate parses it with
    // DecimalSeparators::Everywhere.
    ui_->Edit2->setText(QStringLiteral("20,0"));
    ui_->Memo1->clear();
    Memo(IdlePrompt);
    progress_.CalibrationState = Idle;
}

void TFormKalibraceIT::VypisKalibraceUkoncena()
{
    MemoEnd(CancelLine, SeparatorLine, IdlePrompt);
    progress_.CalibrationState = Idle;
}

// ---------------------------------------------------------------------------
// Buttons

void TFormKalibraceIT::Button1Click()
{
    // A second press while a calibration already waits is ignored, as is any press during a
    // guarded sequence or before the link is ready.
    if (guard_.Running() || !ReadyForCommand() || progress_.CalibrationState != Idle)
        return;
    // Every Exchange of the calibration uses this handle, not the one in Data at the time of the
    // exchange.
    progress_.LinkHandle = Data->DriverHandle;
    progress_.BusAddress = Data->Address;
    Memo(QString());
    Memo(SeparatorLine);
    Memo(QString());
    Memo(TemperaturePrompt);
    progress_.CalibrationState = AwaitingTemperature;
    ShowText(NoErrorText);
}

void TFormKalibraceIT::Button2Click()
{
    // The scope holds the guard for the whole step, so the timer and the other buttons back off; a
    // false scope means a sequence is already running.
    SequenceGuard::Scope scope(guard_);
    if (!scope || !ReadyForCommand() || progress_.CalibrationState != AwaitingTemperature)
        return;
    switch (Calibrate()) {
    case StepOutcome::Done:
        MemoEnd(SuccessLine, SeparatorLine, IdlePrompt);
        ShowText(NoErrorText);
        progress_.CalibrationState = Idle;
        break;
    case StepOutcome::Cancelled:
        VypisKalibraceUkoncena();
        break;
    case StepOutcome::KeptForRetry:
        break; // "Potvrzení" starts the whole calibration again
    }
}

void TFormKalibraceIT::Button4Click()
{
    if (guard_.Running() || !ReadyForCommand())
        return;
    // In Idle there is nothing to cancel, so no cancel lines are written.
    if (progress_.CalibrationState != Idle)
        VypisKalibraceUkoncena();
}

void TFormKalibraceIT::Button3Click() { reject(); }

// ---------------------------------------------------------------------------
// The link poll

void TFormKalibraceIT::Timer1Timer()
{
    // While the calibration runs, the module is its alone.
    if (guard_.Running() || !ReadyForCommand())
        return;
    progress_.BusAddress = Data->Address;
    const ModuleReply reply = ModuleExchange(Data->InterfaceType, Data->DriverHandle, progress_.BusAddress,
                                             ReadRegister(Register::Ain0));
    const QString text = DriverText(Data->InterfaceType, reply.Status);
    // A good reading shows nothing, so an earlier error text stays.
    if (!reply.Ok())
        ShowText(ExchangeFailureText(text));
}

// ---------------------------------------------------------------------------
// The calibration

std::optional<ModuleReply> TFormKalibraceIT::Exchange(const ModuleRequest& request, QString* failure)
{
    // Uses the handle captured at "Kalibrace" with the stored bus address; the interface type is
    // read from Data each time.
    const ModuleReply reply = ModuleExchange(Data->InterfaceType, progress_.LinkHandle, progress_.BusAddress, request);
    const QString text = DriverText(Data->InterfaceType, reply.Status);
    if (reply.Ok())
        return reply;
    ShowText(ExchangeFailureText(text));
    // The failure text is optional; a caller passing null gets only the status-bar text.
    if (failure != nullptr)
        *failure = text;
    return std::nullopt;
}

std::optional<double> TFormKalibraceIT::ReadThermometer(std::uint8_t reg)
{
    QString failure;
    const std::optional<ModuleReply> reply = Exchange(ReadServiceRegister(reg), &failure);
    if (!reply) {
        Memo(failure);
        return std::nullopt;
    }
    // Only the three data bytes are used, with zero as the fourth byte.
    return static_cast<double>(PackDWord(reply->B1, reply->B2, reply->B3, 0)); // 24 bits
}

bool TFormKalibraceIT::WriteConstants(const ThermometerConstants& c)
{
    // Each 32-bit constant is split into a low word at its address and a high word at address + 2,
    // low word first; for example, Offset 0x00012345 goes out as 0x2345 and then 0x0001.
    const ConstantWord words[] = {
        {ThermometerLayout::Offset, LowWord(c.Offset)},
        {ThermometerLayout::Offset + 2, HighWord(c.Offset)},
        {ThermometerLayout::GainNumerator, LowWord(c.GainNumerator)},
        {ThermometerLayout::GainNumerator + 2, HighWord(c.GainNumerator)},
        {ThermometerLayout::GainDenominator, LowWord(c.GainDenominator)},
        {ThermometerLayout::GainDenominator + 2, HighWord(c.GainDenominator)},
    };
    // The words go only between the begin and the end of the block write; if the begin fails,
    // nothing is written.
    if (!Exchange(BeginBlockWrite(ThermometerBlock)))
        return false;
    for (const ConstantWord& word : words) {
        // Lets window messages run between words; the guard held by "Potvrzení" keeps the buttons
        // and the timer from the module meanwhile.
        platform::ProcessMessages();
        if (!Exchange(WriteBlockWord(word.address, LowByte(word.value), HighByte(word.value))))
            return false; // the block stays open: no end follows a failed word
    }
    // The write counts as done only if closing the block succeeds as well.
    return Exchange(EndBlockWrite(ThermometerBlock)).has_value();
}

std::optional<bool> TFormKalibraceIT::VerifyConstants(const ThermometerConstants& c)
{
    // The read-back has three results: nullopt for a failed exchange, false for the first
    // mismatch, and true when all three match.
    const struct {
        std::uint16_t address;
        std::int32_t value;
    } fields[] = {
        {ThermometerLayout::Offset, c.Offset},
        {ThermometerLayout::GainNumerator, c.GainNumerator},
        {ThermometerLayout::GainDenominator, c.GainDenominator},
    };
    bool first = true;
    for (const auto& field : fields) {
        // Messages run between the reads but not before the first one.
        if (!first)
            platform::ProcessMessages();
        first = false;
        const std::optional<ModuleReply> r = Exchange(ReadBlockDWord(field.address, ThermometerBlock));
        if (!r)
            return std::nullopt;
        // The compare is unsigned 32-bit, so a negative Offset such as -1 matches its read-back
        // 0xFFFFFFFF.
        if (PackDWord(r->B1, r->B2, r->B3, r->B4) != static_cast<std::uint32_t>(field.value))
            return false;
    }
    return true;
}

StepOutcome TFormKalibraceIT::Calibrate()
{
    const std::optional<double> temperature =
        platform::ParseReal(ui_->Edit2->text(), platform::DecimalSeparators::Everywhere);
    // A bad entry cancels before anything is sent to the module.
    if (!temperature) {
        Memo(EntryError);
        return StepOutcome::Cancelled;
    }

    ShowText(MeasuringText);
    // This sleep blocks the window thread for a second.
    platform::SleepMs(MeasuringPauseMs); // the thermometer settles; no messages meanwhile
    ShowText(NoErrorText);

    const std::optional<double> readingA = ReadThermometer(ServiceRegister::ThermometerA);
    if (!readingA)
        return StepOutcome::Cancelled;
    const std::optional<double> readingB = ReadThermometer(ServiceRegister::ThermometerB);
    if (!readingB)
        return StepOutcome::Cancelled;
    // When the readings and the temperature give no constants, the procedure cancels without
    // writing anything.
    const std::optional<ThermometerConstants> constants = ThermometerConstantsOf(*temperature, *readingA, *readingB);
    if (!constants) {
        Memo(MeasuredValueError);
        return StepOutcome::Cancelled;
    }

    ShowText(WritingText);
    // A failed exchange from here on leaves its text in the status bar and
    // the words written so far in the module.
    if (!WriteConstants(*constants))
        return StepOutcome::KeptForRetry;
    const std::optional<bool> held = VerifyConstants(*constants);
    // A link failure during the read-back can be retried; a value that reads back different
    // cancels with the verification error.
    if (!held)
        return StepOutcome::KeptForRetry;
    if (!*held) {
        Memo(VerificationError);
        return StepOutcome::Cancelled;
    }
    return StepOutcome::Done;
}
