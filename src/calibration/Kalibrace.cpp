/*
 * Runs the range calibration window. It offers a manual procedure per range (zero, then gain, for
 * voltage ranges 0..5; one reference step for resistance ranges), an automatic run of all voltage
 * ranges against the calibrator on input 0, and a run that measures sheet points on every input
 * and writes them to a file. progress_.CalibrationState holds where a procedure stands: the start
 * buttons move it out of Idle, and each "Potvrzení" (Button2) dispatches the current step. The
 * StepOutcome of that step decides whether the state moves on, the cancel lines follow, or the
 * state stays for a retry. The timer keeps reading the live value throughout.
 */
#include "calibration/Kalibrace.h"

#include "calibration/CalibrationMath.h"
#include "calibration/CalibrationWrites.h"
#include "calibration/KalibratorM141.h"
#include "core/StatusPanels.h"
#include "platform/Clock.h"
#include "platform/Format.h"
#include "platform/Numbers.h"
#include "ui_Kalibrace.h"

#include <QCoreApplication>
#include <QDir>
#include <QMessageBox>
#include <QTimer>

#include <algorithm>

namespace {

constexpr int TimerIntervalMs = 1000;
// 120 steps of 100 ms make a settle wait of about 12 s, shown as a countdown from 119 to 0.
constexpr int SettleSteps = 120;
constexpr int SettleStepMs = 100;
constexpr int CalibratorPauseMs = 1000; // after a new set point, and between two opens
constexpr int LiveValuePrecision = 10;

// Ranges 0..5 are the voltage ranges and 6..11 the resistance ones, as the caption table shows.
constexpr std::uint8_t LastVoltageRange = 5;
constexpr std::uint8_t TwoWire = 0;
constexpr std::uint8_t FourWire = 2;
constexpr std::uint8_t AveragingOn = 1;
constexpr std::uint8_t AutoRunInput = 0; // the fixture wires the calibrator to AIN0

const QString NoErrorText = QStringLiteral(" ");
const QString RangeLinePrefix = QStringLiteral("Rozsah ");

bool IsVoltageRange(std::uint8_t range) { return range <= LastVoltageRange; }

} // namespace

QString RangeCaption(std::uint8_t Code)
{
    static const char* const captions[] = {
        " (+/- 35mV) ", " (+/- 70mV) ", " (+/- 150mV) ", " (+/- 300mV) ", " (+/- 600mV) ", " (+/- 1.2V) ",
        " (120 ohm) ",  " (250 ohm) ",  " (500 ohm) ",   " (1 kohm) ",    " (2 kohm) ",    " (4 kohm) ",
    };
    // Any code of 12 or above takes the placeholder caption.
    if (Code < std::size(captions))
        return QString::fromLatin1(captions[Code]);
    return QStringLiteral(" (?\?\?)   "); // escaped: no trigraph
}

TFormKalibrace::TFormKalibrace(QWidget* owner)
    : CalibrationWindow(owner, TimerIntervalMs), ui_(std::make_unique<Ui::TFormKalibrace>())
{
    // setupUi must come first, because the connects and StartWindow use its widgets.
    ui_->setupUi(this);
    connect(ui_->Button1, &QPushButton::clicked, this, &TFormKalibrace::Button1Click);
    connect(ui_->Button2, &QPushButton::clicked, this, &TFormKalibrace::Button2Click);
    connect(ui_->Button4, &QPushButton::clicked, this, &TFormKalibrace::Button4Click);
    connect(ui_->Button5, &QPushButton::clicked, this, &TFormKalibrace::Button5Click);
    connect(ui_->Button6, &QPushButton::clicked, this, &TFormKalibrace::Button6Click);
    connect(ui_->Button3, &QPushButton::clicked, this, &TFormKalibrace::Button3Click);
    // The live value goes on during a procedure, between its exchanges.
    StartWindow(ui_->StatusBar1, ui_->Memo1);
    // Runs after StartWindow, because Memo needs the memo widget to be bound.
    FormCreate();
}

// The calibrator port is released on destruction as well as on close.
TFormKalibrace::~TFormKalibrace() { CalibratorClose(CalibratorPort); }

void TFormKalibrace::FormCreate()
{
    // Starts the entry at zero, which ReadEntry refuses until the operator types a real value.
    ui_->Edit2->setText(QStringLiteral("0,0"));
    ui_->Edit3->clear();
    ui_->Memo1->clear();
    Memo(IdlePrompt);
    TimerErrorText.clear();
    progress_.CalibrationState = Idle;
}

std::uint8_t TFormKalibrace::NastavRozsah(std::uint8_t Range, std::uint8_t Connection, std::uint8_t Averaging)
{
    // Forwards with the window's Data; the result is a CalibrationResult code.
    return ::NastavRozsah(Data, Range, Connection, Averaging);
}

std::uint8_t TFormKalibrace::ZapisKonstanty(std::uint8_t Input, std::uint8_t Range, std::int32_t offset,
                                            std::uint32_t numerator, std::int32_t denominator, std::uint8_t decimals)
{
    return ::ZapisKonstanty(Data, Input, Range, offset, numerator, denominator, decimals);
}

// ---------------------------------------------------------------------------
// Texts

void TFormKalibrace::VypisKalibraceUkoncena()
{
    // Both endings put the state back to Idle, so the start buttons work again.
    MemoEnd(CancelLine, SeparatorLine, IdlePrompt);
    progress_.CalibrationState = Idle;
}

void TFormKalibrace::MemoClosing(const QString& line)
{
    MemoEnd(line, SeparatorLine, IdlePrompt);
    progress_.CalibrationState = Idle;
}

void TFormKalibrace::Link()
{
    // ReadService keeps using the handle captured here for the rest of the procedure; the timer
    // refreshes BusAddress on every tick.
    progress_.LinkHandle = Data->DriverHandle;
    progress_.BusAddress = Data->Address;
}

// ---------------------------------------------------------------------------
// Buttons

void TFormKalibrace::Button1Click()
{
    SequenceGuard::Scope scope(guard_);
    // Starts only from Idle; a procedure already under way is left as it is.
    if (!scope || !ReadyForCommand() || progress_.CalibrationState != Idle)
        return;
    StartManualProcedure();
}

void TFormKalibrace::Button2Click()
{
    SequenceGuard::Scope scope(guard_);
    if (!scope || !ReadyForCommand())
        return;
    // The step is taken before the call, because StepDone needs the state the step ran in, not the
    // one it may leave.
    const auto step = static_cast<State>(progress_.CalibrationState);
    StepOutcome outcome = StepOutcome::KeptForRetry;
    switch (step) {
    case VoltageZero:
        outcome = ZeroStep();
        break;
    case VoltageGain:
        outcome = GainStep();
        break;
    case Resistance:
        outcome = ResistanceProcedure();
        break;
    case AutoRun:
        outcome = AutomaticRun();
        break;
    case SheetRun:
        outcome = CalibrationSheetRun();
        break;
    default:
        return; // Idle: nothing to confirm
    }
    switch (outcome) {
    case StepOutcome::Done:
        StepDone(step);
        break;
    case StepOutcome::Cancelled:
        VypisKalibraceUkoncena();
        break;
    case StepOutcome::KeptForRetry:
        break; // the state, and the range of a run, stay for the next "Potvrzení"
    }
}

void TFormKalibrace::StepDone(State step)
{
    switch (step) {
    case VoltageZero:
        // A finished zero is not the end: the state moves to VoltageGain and the voltage prompt
        // appears, without any closing lines.
        Memo(VoltagePrompt);
        ShowText(NoErrorText);
        progress_.CalibrationState = VoltageGain;
        return;
    case SheetRun:
        // The sheet run closes with its own line; every other step closes with SuccessLine.
        MemoClosing(SheetDoneLine);
        break;
    default:
        MemoClosing(SuccessLine);
        break;
    }
    ShowText(NoErrorText);
}

void TFormKalibrace::Button4Click()
{
    SequenceGuard::Scope scope(guard_);
    if (!scope || !ReadyForCommand())
        return;
    // Closes the calibrator port whether or not a procedure runs; the cancel lines follow only
    // when one was under way.
    CalibratorClose(CalibratorPort);
    if (progress_.CalibrationState != Idle)
        VypisKalibraceUkoncena();
}

void TFormKalibrace::Button5Click()
{
    SequenceGuard::Scope scope(guard_);
    if (!scope || !ReadyForCommand() || progress_.CalibrationState != Idle)
        return;
    PrepareCalibratorRun(AutoRun, AutoRunHeader);
}

void TFormKalibrace::Button6Click()
{
    SequenceGuard::Scope scope(guard_);
    if (!scope || !ReadyForCommand() || progress_.CalibrationState != Idle)
        return;
    PrepareCalibratorRun(SheetRun, SheetHeader);
}

// Closes the dialog without the guard or the link test.
void TFormKalibrace::Button3Click() { reject(); }

void TFormKalibrace::WindowClosing()
{
    // Stops the timer first, then releases the calibrator port.
    CalibrationWindow::WindowClosing();
    CalibratorClose(CalibratorPort);
}

// ---------------------------------------------------------------------------
// The live value

void TFormKalibrace::Timer1Timer()
{
    if (!ReadyForCommand())
        return;
    // Refreshed on every tick, so ReadService follows a changed module address.
    progress_.BusAddress = Data->Address;
    // currentIndex is -1 when nothing is selected; std::max turns that into input 0.
    const auto input = static_cast<std::uint8_t>(std::max(0, ui_->ComboBox2->currentIndex()));
    const ModuleReply reply =
        ModuleExchange(Data->InterfaceType, Data->DriverHandle, progress_.BusAddress,
                       ReadServiceRegister(static_cast<std::uint8_t>(ServiceRegister::Measured0 + input)));
    const QString text = DriverText(Data->InterfaceType, reply.Status);
    if (!reply.Ok()) {
        ui_->Edit3->clear();
        // Kept so that a later good reading can tell its own error apart from other status text.
        TimerErrorText = ExchangeFailureText(text);
        ShowText(TimerErrorText);
        return;
    }
    const auto value = static_cast<float>(DecodeValue(reply.B1, reply.B2, reply.B3, reply.B4));
    // The number of decimals comes from B4 of the reply.
    ui_->Edit3->setText(platform::FormatFixed(value, DecimalsOf(reply.B4), LiveValuePrecision));
    // Only the timer's own error text goes: a countdown or a result stays.
    if (StatusPanel()->text() == TimerErrorText)
        ShowText(NoErrorText);
}

// ---------------------------------------------------------------------------
// Readings

void TFormKalibrace::FilterSettleWait()
{
    // Messages are processed on every step, so the window and the live value stay responsive
    // during the wait.
    for (int i = 1; i <= SettleSteps; ++i) {
        ShowText(SettleText + QString::number(SettleSteps - i));
        platform::SleepMs(SettleStepMs);
        platform::ProcessMessages();
    }
    ShowText(NoErrorText);
}

std::optional<ModuleReply> TFormKalibrace::ReadService(std::uint8_t reg)
{
    const ModuleReply reply =
        ModuleExchange(Data->InterfaceType, progress_.LinkHandle, progress_.BusAddress, ReadServiceRegister(reg));
    const QString text = DriverText(Data->InterfaceType, reply.Status);
    if (reply.Ok())
        return reply;
    ShowText(ExchangeFailureText(text));
    // On failure the driver text also goes into the memo, so it stays after the status changes.
    Memo(text);
    return std::nullopt;
}

std::optional<std::int32_t> TFormKalibrace::ReadRawCount(std::uint8_t input)
{
    const std::optional<ModuleReply> r = ReadService(static_cast<std::uint8_t>(ServiceRegister::RawCount0 + input));
    if (!r)
        return std::nullopt;
    // The raw count is the reply's dword read as signed.
    return static_cast<std::int32_t>(PackDWord(r->B1, r->B2, r->B3, r->B4));
}

std::optional<double> TFormKalibrace::ReadMeasuredValue(std::uint8_t input)
{
    const std::optional<ModuleReply> r = ReadService(static_cast<std::uint8_t>(ServiceRegister::Measured0 + input));
    if (!r)
        return std::nullopt;
    return DecodeValue(r->B1, r->B2, r->B3, r->B4);
}

std::optional<double> TFormKalibrace::ReadVolts(std::uint8_t input)
{
    const std::optional<ModuleReply> r = ReadService(static_cast<std::uint8_t>(ServiceRegister::Volts0 + input));
    if (!r)
        return std::nullopt;
    return DecodeValue(r->B1, r->B2, r->B3, r->B4);
}

// ---------------------------------------------------------------------------
// The entry and the constants

std::optional<double> TFormKalibrace::ReadEntry(bool resistance)
{
    const std::optional<double> value =
        platform::ParseReal(ui_->Edit2->text(), platform::DecimalSeparators::AllButLast);
    // Zero is refused for both kinds of entry, a negative value only for resistance: "-2,5" passes
    // as millivolts but not as ohms.
    if (!value || *value == 0.0 || (resistance && *value < 0.0)) {
        Memo(EntryError);
        return std::nullopt;
    }
    return value;
}

bool TFormKalibrace::WriteRangeConstants(std::uint8_t input, const CalibrationConstants& c)
{
    // The range written is progress_.CalibratedRange, chosen at the start or advanced by a run.
    const std::uint8_t code = ZapisKonstanty(input, progress_.CalibratedRange, c.Offset, c.GainNumerator,
                                             c.GainDenominator, c.DecimalsCode);
    if (code == CalibrationResult::Ok)
        return true;
    ShowText(CalibrationResultText(Data, code));
    return false;
}

// ---------------------------------------------------------------------------
// The manual procedures

void TFormKalibrace::StartManualProcedure()
{
    Link();
    progress_.CalibratedInput = static_cast<std::uint8_t>(std::max(0, ui_->ComboBox2->currentIndex()));
    progress_.CalibratedRange = static_cast<std::uint8_t>(std::max(0, ui_->ComboBox1->currentIndex()));
    const std::uint8_t range = progress_.CalibratedRange;
    const bool voltage = IsVoltageRange(range);
    // Voltage ranges are set up TwoWire and resistance ranges FourWire, all with averaging on.
    const std::uint8_t code = NastavRozsah(range, voltage ? TwoWire : FourWire, AveragingOn);
    // A failed set-up leaves the state at Idle, so the start can simply be repeated.
    if (code != CalibrationResult::Ok) {
        ShowText(CalibrationResultText(Data, code));
        return;
    }
    Memo(QString());
    Memo(RangeHeader + RangeCaption(range));
    Memo(QString());
    if (voltage) {
        Memo(ShortInputPrompt);
        progress_.CalibrationState = VoltageZero;
    } else {
        Memo(ResistorPrompt);
        progress_.CalibrationState = Resistance;
    }
    ShowText(NoErrorText);
}

StepOutcome TFormKalibrace::ZeroStep()
{
    FilterSettleWait();
    const std::optional<std::int32_t> zero = ReadRawCount(progress_.CalibratedInput);
    if (!zero)
        return StepOutcome::Cancelled;
    // Kept in progress_ for GainStep, which is the next "Potvrzení".
    progress_.ZeroReading = *zero;
    return StepOutcome::Done;
}

StepOutcome TFormKalibrace::GainStep()
{
    // The entry is checked first, so a bad value cancels before the 12 s wait.
    const std::optional<double> millivolts = ReadEntry(false);
    if (!millivolts)
        return StepOutcome::Cancelled;
    FilterSettleWait();
    const std::optional<std::int32_t> gain = ReadRawCount(progress_.CalibratedInput);
    if (!gain)
        return StepOutcome::Cancelled;
    const std::optional<CalibrationConstants> constants =
        VoltageRangeConstants(progress_.CalibratedRange, progress_.ZeroReading, *gain, *millivolts);
    // VoltageRangeConstants can refuse the readings; the procedure is then cancelled.
    if (!constants) {
        Memo(MeasuredValueError);
        return StepOutcome::Cancelled;
    }
    ShowText(WritingText); // shown at once, while the write holds the thread
    // A failed write keeps the zero reading: the retry repeats this step alone.
    if (!WriteRangeConstants(progress_.CalibratedInput, *constants))
        return StepOutcome::KeptForRetry;
    return StepOutcome::Done;
}

StepOutcome TFormKalibrace::ResistanceProcedure()
{
    const std::optional<double> reference = ReadEntry(true);
    if (!reference)
        return StepOutcome::Cancelled;
    // Uncorrected first, so that the reading is the module's own.
    if (!WriteRangeConstants(progress_.CalibratedInput, NeutralConstants))
        return StepOutcome::KeptForRetry;
    FilterSettleWait();
    // Read as a measured value after the settle, while the neutral constants are in force.
    const std::optional<double> measured = ReadMeasuredValue(progress_.CalibratedInput);
    if (!measured)
        return StepOutcome::Cancelled;
    // The reference resistance and the uncorrected reading give the constants; a refusal cancels
    // the procedure.
    const std::optional<CalibrationConstants> constants = ResistanceRangeConstants(*reference, *measured);
    if (!constants) {
        Memo(MeasuredValueError);
        return StepOutcome::Cancelled;
    }
    ShowText(WritingText);
    if (!WriteRangeConstants(progress_.CalibratedInput, *constants))
        return StepOutcome::KeptForRetry;
    return StepOutcome::Done;
}

// ---------------------------------------------------------------------------
// The runs with the calibrator

void TFormKalibrace::PrepareCalibratorRun(State runState, const QString& header)
{
    // Takes the link, starts at range 0 and reopens the calibrator port: close, pause, then up to
    // two opens with a pause between them.
    Link();
    progress_.CalibratedRange = 0;
    CalibratorClose(CalibratorPort);
    platform::SleepMs(CalibratorPauseMs);
    QString error;
    if (!CalibratorOpen(CalibratorPortName, CalibratorPort, error)) {
        platform::SleepMs(CalibratorPauseMs);
        if (!CalibratorOpen(CalibratorPortName, CalibratorPort, error)) {
            ShowText(QStringLiteral(" ") + error);
            return;
        }
    }
    QString text;
    // A failed reset leaves the state at Idle, with the reset's text in the status bar.
    if (!CalibratorReset(CalibratorPort, text)) {
        ShowText(QStringLiteral(" ") + text); // the port stays open
        return;
    }
    Memo(QString());
    Memo(header);
    Memo(QString());
    Memo(FixturePrompt);
    ShowText(NoErrorText);
    // The state changes only after the calibrator is open and reset; every earlier failure leaves
    // Idle.
    progress_.CalibrationState = runState;
}

bool TFormKalibrace::BeginRunRange(std::uint8_t r)
{
    // Stored before the set-up, so a failed set-up keeps this range for the retry.
    progress_.CalibratedRange = r;
    Memo(RangeLinePrefix + RangeCaption(r));
    if (const std::uint8_t code = NastavRozsah(r, TwoWire, AveragingOn); code != CalibrationResult::Ok) {
        ShowText(CalibrationResultText(Data, code));
        return false;
    }
    return true;
}

StepOutcome TFormKalibrace::AutomaticRun()
{
    // From the range a failed run stopped at; a failed set-up or write keeps
    // the range, so that "Potvrzení" goes on from there.
    for (;;) {
        // Clamped to the last voltage range, so the run never goes past range 5.
        const std::uint8_t r = std::min(progress_.CalibratedRange, LastVoltageRange);
        if (!BeginRunRange(r))
            return StepOutcome::KeptForRetry;
        // Zero point: the calibrator goes to zero volts, then a pause, then the output on.
        CalibratorSend(CalibratorPort, M141::ZeroVolts);
        platform::SleepMs(CalibratorPauseMs);
        CalibratorSend(CalibratorPort, M141::OutputOn);
        FilterSettleWait();
        const std::optional<std::int32_t> zero = ReadRawCount(AutoRunInput);
        if (!zero)
            return StepOutcome::Cancelled; // the output stays on
        // The output goes off before the set point changes and back on after the pause.
        CalibratorSend(CalibratorPort, M141::OutputOff);
        CalibratorSend(CalibratorPort, M141::RangeSetPoints[r]);
        platform::SleepMs(CalibratorPauseMs);
        CalibratorSend(CalibratorPort, M141::OutputOn);
        FilterSettleWait();
        const std::optional<std::int32_t> gain = ReadRawCount(AutoRunInput);
        if (!gain)
            return StepOutcome::Cancelled;
        CalibratorSend(CalibratorPort, M141::OutputOff);

        const std::optional<CalibrationConstants> constants =
            VoltageRangeConstants(r, *zero, *gain, M141::AutoRunMillivolts[r]);
        if (!constants) {
            Memo(MeasuredValueError);
            return StepOutcome::Cancelled;
        }
        if (!WriteRangeConstants(AutoRunInput, *constants))
            return StepOutcome::KeptForRetry;
        // Range 5 ends the run; otherwise the loop goes on with the next range.
        if (r == LastVoltageRange)
            return StepOutcome::Done;
        progress_.CalibratedRange = r + 1;
    }
}

StepOutcome TFormKalibrace::CalibrationSheetRun()
{
    for (;;) {
        const std::uint8_t r = std::min(progress_.CalibratedRange, LastVoltageRange);
        if (!BeginRunRange(r))
            return StepOutcome::KeptForRetry;
        // Each point sets the calibrator, settles, and then reads the volts of every input.
        for (int k = 0; k < SheetLayout::PointCount; ++k) {
            // The output stays on from the first point of a range to its last.
            CalibratorSetPoint(r, k);
            platform::SleepMs(CalibratorPauseMs);
            CalibratorSend(CalibratorPort, M141::OutputOn);
            Memo(CalibrationPointText(r, k) + QStringLiteral(" V"));
            FilterSettleWait();
            // Repaints the panel before the reads, which hold the thread.
            StatusPanel()->repaint();
            for (std::uint8_t n = 0; n < SheetLayout::InputCount; ++n) {
                const std::optional<double> volts = ReadVolts(n);
                if (!volts)
                    return StepOutcome::Cancelled; // the output stays on and no file is written
                // SheetValues is indexed by input, then range, then point.
                SheetValues[n][r][k] = *volts;
            }
        }
        // The output goes off only after the last point of a range.
        CalibratorSend(CalibratorPort, M141::OutputOff);
        if (r == LastVoltageRange)
            break;
        progress_.CalibratedRange = r + 1;
    }
    // A file that cannot be written keeps the state on range 5: the next
    // "Potvrzení" measures it again and writes the whole file.
    return WriteSheet() ? StepOutcome::Done : StepOutcome::KeptForRetry;
}

bool TFormKalibrace::WriteSheet()
{
    // A four-input model puts only inputs 0..3 into the sheet text.
    const int inputs = IsFourInputModel(Data) ? 4 : SheetLayout::InputCount;
    QString error;
    if (WriteSheetFile(SheetFileName, SheetText(SheetValues, inputs), error))
        return true;
    // The message shows the full native path of the file and the error text; the run then stays
    // for a retry.
    QMessageBox::critical(this, QCoreApplication::applicationName(),
                          QStringLiteral("Kalibrační list nelze zapsat do souboru %1:\n%2")
                              .arg(QDir::toNativeSeparators(QDir::current().absoluteFilePath(SheetFileName)), error));
    return false;
}
