#include "calibration/Kalibrace.h"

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

#include <array>
#include <cmath>
#include <limits>

namespace {

constexpr int TimerIntervalMs = 1000;
constexpr int SettleSteps = 120;
constexpr int SettleStepMs = 100;
constexpr int CalibratorPauseMs = 1000; // after a new set point, and between two opens
constexpr int LiveValuePrecision = 10;

constexpr std::uint8_t LastVoltageRange = 5;
constexpr std::uint8_t TwoWire = 0;
constexpr std::uint8_t FourWire = 2;
constexpr std::uint8_t AveragingOn = 1;
constexpr std::uint8_t AutoRunInput = 0; // the fixture wires the calibrator to AIN0

// The raw count at 0 V.
constexpr std::int64_t MidScale = 0x80000;
constexpr double GainScale = 1000000000.0;
constexpr std::int32_t GainDenominatorWritten = 1000000000;
// Gains and resistance ratios are taken only within (0, 4): GainNumerator,
// gain x 10^9 + 1, then fits its unsigned 32-bit field.
constexpr double GainLimit = 4.0;

// The decimals the module shows on each voltage range.
constexpr std::array<std::uint8_t, 6> VoltageDecimalsCode{4, 4, 3, 3, 3, 2};
// The voltage the automatic run applies on each range, in mV (its set point
// M141::RangeSetPoints).
constexpr std::array<double, 6> AutoRunMillivolts{30, 60, 120, 240, 500, 1000};

const QString NoErrorText = QStringLiteral(" ");
const QString RangeLinePrefix = QStringLiteral("Rozsah ");

bool IsVoltageRange(std::uint8_t range) { return range <= LastVoltageRange; }

// Gain x 10^9 + 1, rounded to the nearest integer with ties to even (the
// program never leaves the default rounding mode). One is added before the
// rounding, not one half. For 0 < gain < 4 the result lies in 1..4000000001.
std::uint32_t GainNumeratorOf(double gain)
{
    return static_cast<std::uint32_t>(std::nearbyint(gain * GainScale + 1.0));
}

bool Fits32(std::int64_t v)
{
    return v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max();
}

} // namespace

QString RangeCaption(std::uint8_t Code)
{
    static const char* const captions[] = {
        " (+/- 35mV) ", " (+/- 70mV) ", " (+/- 150mV) ", " (+/- 300mV) ", " (+/- 600mV) ", " (+/- 1.2V) ",
        " (120 ohm) ",  " (250 ohm) ",  " (500 ohm) ",   " (1 kohm) ",    " (2 kohm) ",    " (4 kohm) ",
    };
    if (Code < std::size(captions))
        return QString::fromLatin1(captions[Code]);
    return QStringLiteral(" (?\?\?)   "); // escaped: no trigraph
}

TFormKalibrace::TFormKalibrace(QWidget* owner)
    : CalibrationWindow(owner, TimerIntervalMs), ui(std::make_unique<Ui::TFormKalibrace>())
{
    ui->setupUi(this);
    connect(ui->Button1, &QPushButton::clicked, this, &TFormKalibrace::Button1Click);
    connect(ui->Button2, &QPushButton::clicked, this, &TFormKalibrace::Button2Click);
    connect(ui->Button4, &QPushButton::clicked, this, &TFormKalibrace::Button4Click);
    connect(ui->Button5, &QPushButton::clicked, this, &TFormKalibrace::Button5Click);
    connect(ui->Button6, &QPushButton::clicked, this, &TFormKalibrace::Button6Click);
    connect(ui->Button3, &QPushButton::clicked, this, &TFormKalibrace::Button3Click);
    // The live value goes on during a procedure, between its exchanges.
    StartWindow(ui->StatusBar1, ui->Memo1);
    FormCreate();
}

TFormKalibrace::~TFormKalibrace() { CalibratorClose(CalibratorPort); }

void TFormKalibrace::FormCreate()
{
    ui->Edit2->setText(QStringLiteral("0,0"));
    ui->Edit3->clear();
    ui->Memo1->clear();
    Memo(IdlePrompt);
    TimerErrorText.clear();
    CalibrationState_ = Idle;
}

std::uint8_t TFormKalibrace::NastavRozsah(std::uint8_t Range, std::uint8_t Connection, std::uint8_t Averaging)
{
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
    MemoEnd(CancelLine, SeparatorLine, IdlePrompt);
    CalibrationState_ = Idle;
}

void TFormKalibrace::MemoClosing(const QString& line)
{
    MemoEnd(line, SeparatorLine, IdlePrompt);
    CalibrationState_ = Idle;
}

void TFormKalibrace::Link()
{
    LinkHandle = Data->DriverHandle;
    BusAddress = Data->Address;
}

// ---------------------------------------------------------------------------
// Buttons

void TFormKalibrace::Button1Click()
{
    SequenceGuard::Scope scope(guard_);
    if (!scope || !ReadyForCommand() || CalibrationState_ != Idle)
        return;
    StartManualProcedure();
}

void TFormKalibrace::Button2Click()
{
    SequenceGuard::Scope scope(guard_);
    if (!scope || !ReadyForCommand())
        return;
    switch (CalibrationState_) {
    case VoltageZero:
        ZeroStep();
        break;
    case VoltageGain:
        GainStep();
        break;
    case Resistance:
        ResistanceProcedure();
        break;
    case AutoRun:
        AutomaticRun();
        break;
    case SheetRun:
        CalibrationSheetRun();
        break;
    default:
        break; // Idle: nothing to confirm
    }
}

void TFormKalibrace::Button4Click()
{
    SequenceGuard::Scope scope(guard_);
    if (!scope || !ReadyForCommand())
        return;
    CalibratorClose(CalibratorPort);
    if (CalibrationState_ != Idle)
        VypisKalibraceUkoncena();
}

void TFormKalibrace::Button5Click()
{
    SequenceGuard::Scope scope(guard_);
    if (!scope || !ReadyForCommand() || CalibrationState_ != Idle)
        return;
    PrepareCalibratorRun(AutoRun, AutoRunHeader);
}

void TFormKalibrace::Button6Click()
{
    SequenceGuard::Scope scope(guard_);
    if (!scope || !ReadyForCommand() || CalibrationState_ != Idle)
        return;
    PrepareCalibratorRun(SheetRun, SheetHeader);
}

void TFormKalibrace::Button3Click() { reject(); }

void TFormKalibrace::WindowClosing()
{
    CalibrationWindow::WindowClosing();
    CalibratorClose(CalibratorPort);
}

// ---------------------------------------------------------------------------
// The live value

void TFormKalibrace::Timer1Timer()
{
    if (!ReadyForCommand())
        return;
    BusAddress = Data->Address;
    const auto input = static_cast<std::uint8_t>(std::max(0, ui->ComboBox2->currentIndex()));
    const ModuleReply reply =
        ModuleExchange(Data->InterfaceType, Data->DriverHandle, BusAddress,
                       ReadServiceRegister(static_cast<std::uint8_t>(ServiceRegister::Measured0 + input)));
    const QString text = DriverText(Data->InterfaceType, reply.Status);
    if (!reply.Ok()) {
        ui->Edit3->clear();
        TimerErrorText = ExchangeFailureText(text);
        ShowText(TimerErrorText);
        return;
    }
    const auto value = static_cast<float>(DecodeValue(reply.B1, reply.B2, reply.B3, reply.B4));
    ui->Edit3->setText(platform::FormatFixed(value, DecimalsOf(reply.B4), LiveValuePrecision));
    // Only the timer's own error text goes: a countdown or a result stays.
    if (StatusPanel()->text() == TimerErrorText)
        ShowText(NoErrorText);
}

// ---------------------------------------------------------------------------
// Readings

void TFormKalibrace::FilterSettleWait()
{
    for (int i = 1; i <= SettleSteps; ++i) {
        ShowText(SettleText + QString::number(SettleSteps - i));
        platform::SleepMs(SettleStepMs);
        platform::ProcessMessages();
    }
    ShowText(NoErrorText);
}

bool TFormKalibrace::ReadService(std::uint8_t reg, ModuleReply& reply)
{
    reply = ModuleExchange(Data->InterfaceType, LinkHandle, BusAddress, ReadServiceRegister(reg));
    const QString text = DriverText(Data->InterfaceType, reply.Status);
    if (reply.Ok())
        return true;
    ShowText(ExchangeFailureText(text));
    Memo(text);
    VypisKalibraceUkoncena();
    return false;
}

bool TFormKalibrace::ReadRawCount(std::uint8_t input, std::int32_t& count)
{
    ModuleReply reply;
    if (!ReadService(static_cast<std::uint8_t>(ServiceRegister::RawCount0 + input), reply))
        return false;
    count = static_cast<std::int32_t>(PackDWord(reply.B1, reply.B2, reply.B3, reply.B4));
    return true;
}

bool TFormKalibrace::ReadMeasuredValue(std::uint8_t input, double& value)
{
    ModuleReply reply;
    if (!ReadService(static_cast<std::uint8_t>(ServiceRegister::Measured0 + input), reply))
        return false;
    value = DecodeValue(reply.B1, reply.B2, reply.B3, reply.B4);
    return true;
}

bool TFormKalibrace::ReadVolts(std::uint8_t input, double& volts)
{
    ModuleReply reply;
    if (!ReadService(static_cast<std::uint8_t>(ServiceRegister::Volts0 + input), reply))
        return false;
    volts = DecodeValue(reply.B1, reply.B2, reply.B3, reply.B4);
    return true;
}

// ---------------------------------------------------------------------------
// The constants

bool TFormKalibrace::VoltageConstants(double U)
{
    // In 64 bits, so that no reading can overflow the arithmetic; an offset
    // that does not fit its signed 32-bit field is refused with the readings.
    const std::int64_t offset = MidScale - std::int64_t{ZeroReading};
    if (GainReading <= 0 || GainReading == ZeroReading || !Fits32(offset))
        return false;
    Offset = static_cast<std::int32_t>(offset);
    DecimalsCode = VoltageDecimalsCode[std::min<std::size_t>(CalibratedRange_, LastVoltageRange)];
    const std::int64_t span = std::int64_t{GainReading} - std::int64_t{ZeroReading};
    Gain = U / static_cast<double>(span);
    Gain = Gain * 1000.0;
    // Written so that NaN fails too.
    if (!(Gain > 0.0 && Gain < GainLimit))
        return false;
    GainNumerator = GainNumeratorOf(Gain);
    GainDenominator = GainDenominatorWritten;
    return true;
}

std::optional<double> TFormKalibrace::EnteredValueOrCancel(bool resistance)
{
    const std::optional<double> value = platform::ParseReal(ui->Edit2->text(), platform::DecimalSeparators::AllButLast);
    if (!value || *value == 0.0 || (resistance && *value < 0.0)) {
        Memo(EntryError);
        VypisKalibraceUkoncena();
        return std::nullopt;
    }
    return value;
}

bool TFormKalibrace::WriteRangeConstants(std::uint8_t input)
{
    const std::uint8_t code =
        ZapisKonstanty(input, CalibratedRange_, Offset, GainNumerator, GainDenominator, DecimalsCode);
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
    CalibratedInput = static_cast<std::uint8_t>(std::max(0, ui->ComboBox2->currentIndex()));
    CalibratedRange_ = static_cast<std::uint8_t>(std::max(0, ui->ComboBox1->currentIndex()));
    const bool voltage = IsVoltageRange(CalibratedRange_);
    const std::uint8_t code = NastavRozsah(CalibratedRange_, voltage ? TwoWire : FourWire, AveragingOn);
    if (code != CalibrationResult::Ok) {
        ShowText(CalibrationResultText(Data, code));
        return;
    }
    Memo(QString());
    Memo(RangeHeader + RangeCaption(CalibratedRange_));
    Memo(QString());
    if (voltage) {
        Memo(ShortInputPrompt);
        CalibrationState_ = VoltageZero;
    } else {
        Memo(ResistorPrompt);
        CalibrationState_ = Resistance;
    }
    ShowText(NoErrorText);
}

void TFormKalibrace::ZeroStep()
{
    FilterSettleWait();
    if (!ReadRawCount(CalibratedInput, ZeroReading))
        return;
    Memo(VoltagePrompt);
    ShowText(NoErrorText);
    CalibrationState_ = VoltageGain;
}

void TFormKalibrace::GainStep()
{
    const std::optional<double> entered = EnteredValueOrCancel(false);
    if (!entered)
        return;
    EnteredValue = *entered;
    FilterSettleWait();
    if (!ReadRawCount(CalibratedInput, GainReading))
        return;
    if (!VoltageConstants(EnteredValue)) {
        Memo(MeasuredValueError);
        VypisKalibraceUkoncena();
        return;
    }
    ShowText(WritingText); // shown at once, while the write holds the thread
    // A failed write keeps the state and the zero reading: "Potvrzení"
    // repeats this step.
    if (!WriteRangeConstants(CalibratedInput))
        return;
    MemoClosing(SuccessLine);
    ShowText(NoErrorText);
}

void TFormKalibrace::ResistanceProcedure()
{
    const std::optional<double> entered = EnteredValueOrCancel(true);
    if (!entered)
        return;
    const double reference = *entered;

    // Uncorrected first, so that the reading is the module's own.
    Offset = NeutralConstants.Offset;
    GainNumerator = NeutralConstants.GainNumerator;
    GainDenominator = NeutralConstants.GainDenominator;
    DecimalsCode = NeutralConstants.DecimalsCode;
    if (!WriteRangeConstants(CalibratedInput))
        return;

    FilterSettleWait();
    double measured = 0.0;
    if (!ReadMeasuredValue(CalibratedInput, measured))
        return;
    const double ratio = measured != 0.0 ? reference / measured : 0.0;
    if (!(ratio > 0.0 && ratio < GainLimit)) {
        Memo(MeasuredValueError);
        VypisKalibraceUkoncena();
        return;
    }
    Offset = 0;
    GainNumerator = GainNumeratorOf(ratio);
    GainDenominator = GainDenominatorWritten;
    DecimalsCode = 0;
    ShowText(WritingText);
    if (!WriteRangeConstants(CalibratedInput))
        return;
    MemoClosing(SuccessLine);
    ShowText(NoErrorText);
}

// ---------------------------------------------------------------------------
// The runs with the calibrator

void TFormKalibrace::PrepareCalibratorRun(State runState, const QString& header)
{
    Link();
    CalibratedRange_ = 0;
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
    if (!CalibratorReset(CalibratorPort, text)) {
        ShowText(QStringLiteral(" ") + text); // the port stays open
        return;
    }
    Memo(QString());
    Memo(header);
    Memo(QString());
    Memo(FixturePrompt);
    ShowText(NoErrorText);
    CalibrationState_ = runState;
}

bool TFormKalibrace::BeginRunRange(std::uint8_t r)
{
    CalibratedRange_ = r;
    Memo(RangeLinePrefix + RangeCaption(r));
    if (const std::uint8_t code = NastavRozsah(r, TwoWire, AveragingOn); code != CalibrationResult::Ok) {
        ShowText(CalibrationResultText(Data, code));
        return false;
    }
    return true;
}

void TFormKalibrace::AutomaticRun()
{
    // From the range a failed run stopped at; a failed set-up or write keeps
    // the state and the range, so that "Potvrzení" goes on from there.
    for (;;) {
        const std::uint8_t r = std::min(CalibratedRange_, LastVoltageRange);
        if (!BeginRunRange(r))
            return;
        CalibratorSend(CalibratorPort, M141::ZeroVolts);
        platform::SleepMs(CalibratorPauseMs);
        CalibratorSend(CalibratorPort, M141::OutputOn);
        FilterSettleWait();
        if (!ReadRawCount(AutoRunInput, ZeroReading))
            return; // the output stays on
        CalibratorSend(CalibratorPort, M141::OutputOff);
        CalibratorSend(CalibratorPort, M141::RangeSetPoints[r]);
        platform::SleepMs(CalibratorPauseMs);
        CalibratorSend(CalibratorPort, M141::OutputOn);
        FilterSettleWait();
        if (!ReadRawCount(AutoRunInput, GainReading))
            return;
        CalibratorSend(CalibratorPort, M141::OutputOff);

        EnteredValue = AutoRunMillivolts[r];
        if (!VoltageConstants(EnteredValue)) {
            Memo(MeasuredValueError);
            VypisKalibraceUkoncena();
            return;
        }
        if (!WriteRangeConstants(AutoRunInput))
            return;
        if (r == LastVoltageRange)
            break;
        CalibratedRange_ = r + 1;
    }
    MemoClosing(SuccessLine);
    ShowText(NoErrorText);
}

void TFormKalibrace::CalibrationSheetRun()
{
    for (;;) {
        const std::uint8_t r = std::min(CalibratedRange_, LastVoltageRange);
        if (!BeginRunRange(r))
            return;
        for (int k = 0; k < SheetLayout::PointCount; ++k) {
            // The output stays on from the first point of a range to its last.
            CalibratorSetPoint(r, k);
            platform::SleepMs(CalibratorPauseMs);
            CalibratorSend(CalibratorPort, M141::OutputOn);
            Memo(CalibrationPointText(r, k) + QStringLiteral(" V"));
            FilterSettleWait();
            StatusPanel()->repaint();
            for (std::uint8_t n = 0; n < SheetLayout::InputCount; ++n) {
                double volts = 0.0;
                if (!ReadVolts(n, volts))
                    return; // the output stays on and no file is written
                SheetValues[n][r][k] = volts;
            }
        }
        CalibratorSend(CalibratorPort, M141::OutputOff);
        if (r == LastVoltageRange)
            break;
        CalibratedRange_ = r + 1;
    }
    // A file that cannot be written keeps the state on range 5: the next
    // "Potvrzení" measures it again and writes the whole file.
    if (!WriteSheet())
        return;
    MemoClosing(SheetDoneLine);
    ShowText(NoErrorText);
}

bool TFormKalibrace::WriteSheet()
{
    const int inputs = IsFourInputModel(Data) ? 4 : SheetLayout::InputCount;
    QString error;
    if (WriteSheetFile(SheetFileName, SheetText(SheetValues, inputs), error))
        return true;
    QMessageBox::critical(this, QCoreApplication::applicationName(),
                          QStringLiteral("Kalibrační list nelze zapsat do souboru %1:\n%2")
                              .arg(QDir::toNativeSeparators(QDir::current().absoluteFilePath(SheetFileName)), error));
    return false;
}
