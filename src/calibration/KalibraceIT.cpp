#include "calibration/KalibraceIT.h"

#include "core/StatusPanels.h"
#include "platform/Clock.h"
#include "platform/Numbers.h"
#include "ui_KalibraceIT.h"

#include <QTimer>

#include <cmath>

namespace {

constexpr int TimerIntervalMs = 500;
constexpr int MeasuringPauseMs = 1000;
constexpr std::int32_t GainDenominatorWritten = 100000000;
// The gain the module can take: its numerator, gain x 10^8, must fit the
// signed 32-bit field, and 4 x 10^8 does.
constexpr double MaximumGain = 4.0;

const QString NoErrorText = QStringLiteral(" ");

// The six words of the constants, in the order they are written.
struct ConstantWord {
    std::uint16_t address;
    std::uint16_t value;
};

std::uint16_t LowWord(std::int32_t v) { return static_cast<std::uint16_t>(static_cast<std::uint32_t>(v) & 0xFFFF); }
std::uint16_t HighWord(std::int32_t v) { return static_cast<std::uint16_t>(static_cast<std::uint32_t>(v) >> 16); }

} // namespace

TFormKalibraceIT::TFormKalibraceIT(QWidget* owner)
    : CalibrationWindow(owner, TimerIntervalMs), ui(std::make_unique<Ui::TFormKalibraceIT>())
{
    ui->setupUi(this);
    connect(ui->Button1, &QPushButton::clicked, this, &TFormKalibraceIT::Button1Click);
    connect(ui->Button2, &QPushButton::clicked, this, &TFormKalibraceIT::Button2Click);
    connect(ui->Button4, &QPushButton::clicked, this, &TFormKalibraceIT::Button4Click);
    connect(ui->Button3, &QPushButton::clicked, this, &TFormKalibraceIT::Button3Click);
    StartWindow(ui->StatusBar1, ui->Memo1);
    FormCreate();
}

TFormKalibraceIT::~TFormKalibraceIT() = default;

void TFormKalibraceIT::FormCreate()
{
    ui->Edit2->setText(QStringLiteral("20,0"));
    ui->Memo1->clear();
    Memo(IdlePrompt);
    CalibrationState_ = Idle;
}

void TFormKalibraceIT::VypisKalibraceUkoncena()
{
    MemoEnd(CancelLine, SeparatorLine, IdlePrompt);
    CalibrationState_ = Idle;
}

// ---------------------------------------------------------------------------
// Buttons

void TFormKalibraceIT::Button1Click()
{
    if (guard_.Running() || !ReadyForCommand() || CalibrationState_ != Idle)
        return;
    LinkHandle = Data->DriverHandle;
    BusAddress = Data->Address;
    Memo(QString());
    Memo(SeparatorLine);
    Memo(QString());
    Memo(TemperaturePrompt);
    CalibrationState_ = AwaitingTemperature;
    ShowText(NoErrorText);
}

void TFormKalibraceIT::Button2Click()
{
    SequenceGuard::Scope scope(guard_);
    if (!scope || !ReadyForCommand() || CalibrationState_ != AwaitingTemperature)
        return;
    Calibrate();
}

void TFormKalibraceIT::Button4Click()
{
    if (guard_.Running() || !ReadyForCommand())
        return;
    if (CalibrationState_ != Idle)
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
    BusAddress = Data->Address;
    const ModuleReply reply = ModuleExchange(Data->InterfaceType, Data->DriverHandle, BusAddress,
                                             ReadRegister(Register::Ain0));
    const QString text = DriverText(Data->InterfaceType, reply.Status);
    // A good reading shows nothing, so an earlier error text stays.
    if (!reply.Ok())
        ShowText(ExchangeFailureText(text));
}

// ---------------------------------------------------------------------------
// The calibration

bool TFormKalibraceIT::Exchange(const ModuleRequest& request, ModuleReply& reply)
{
    reply = ModuleExchange(Data->InterfaceType, LinkHandle, BusAddress, request);
    const QString text = DriverText(Data->InterfaceType, reply.Status);
    if (reply.Ok())
        return true;
    ShowText(ExchangeFailureText(text));
    lastFailureText_ = text;
    return false;
}

bool TFormKalibraceIT::ReadThermometer(std::uint8_t reg, double& reading)
{
    ModuleReply reply;
    if (!Exchange(ReadServiceRegister(reg), reply)) {
        Memo(lastFailureText_);
        VypisKalibraceUkoncena();
        return false;
    }
    reading = static_cast<double>(reply.B1 + 256u * reply.B2 + 65536u * reply.B3);
    return true;
}

bool TFormKalibraceIT::WriteConstants()
{
    const ConstantWord words[] = {
        {ThermometerLayout::Offset, LowWord(Constants.Offset)},
        {ThermometerLayout::Offset + 2, HighWord(Constants.Offset)},
        {ThermometerLayout::GainNumerator, LowWord(Constants.GainNumerator)},
        {ThermometerLayout::GainNumerator + 2, HighWord(Constants.GainNumerator)},
        {ThermometerLayout::GainDenominator, LowWord(Constants.GainDenominator)},
        {ThermometerLayout::GainDenominator + 2, HighWord(Constants.GainDenominator)},
    };
    ModuleReply reply;
    if (!Exchange(BeginBlockWrite(ThermometerBlock), reply))
        return false;
    for (const ConstantWord& word : words) {
        platform::ProcessMessages();
        if (!Exchange(WriteBlockWord(word.address, LowByte(word.value), HighByte(word.value)), reply))
            return false; // the block stays open: no end follows a failed word
    }
    return Exchange(EndBlockWrite(ThermometerBlock), reply);
}

bool TFormKalibraceIT::VerifyConstants(bool& equal)
{
    const struct {
        std::uint16_t address;
        std::int32_t value;
    } fields[] = {
        {ThermometerLayout::Offset, Constants.Offset},
        {ThermometerLayout::GainNumerator, Constants.GainNumerator},
        {ThermometerLayout::GainDenominator, Constants.GainDenominator},
    };
    equal = true;
    bool first = true;
    for (const auto& field : fields) {
        if (!first)
            platform::ProcessMessages();
        first = false;
        ModuleReply reply;
        if (!Exchange(ReadBlockDWord(field.address, ThermometerBlock), reply))
            return false;
        if (PackDWord(reply.B1, reply.B2, reply.B3, reply.B4) != static_cast<std::uint32_t>(field.value)) {
            equal = false;
            return true;
        }
    }
    return true;
}

void TFormKalibraceIT::Calibrate()
{
    const std::optional<double> entered = platform::ParseReal(ui->Edit2->text(), platform::DecimalSeparators::Everywhere);
    if (!entered) {
        Memo(EntryError);
        VypisKalibraceUkoncena();
        return;
    }
    EnteredTemperature = *entered;

    ShowText(MeasuringText);
    platform::SleepMs(MeasuringPauseMs); // the thermometer settles; no messages meanwhile
    ShowText(NoErrorText);

    if (!ReadThermometer(ServiceRegister::ThermometerA, ReadingA))
        return;
    if (!ReadThermometer(ServiceRegister::ThermometerB, ReadingB))
        return;
    if (ReadingA == 0 || ReadingA == ReadingB) {
        Memo(MeasuredValueError);
        VypisKalibraceUkoncena();
        return;
    }
    Constants.Offset = 0;
    Gain = EnteredTemperature / (ReadingA - ReadingB);
    if (!(Gain >= 0.0 && Gain <= MaximumGain)) {
        Memo(MeasuredValueError);
        VypisKalibraceUkoncena();
        return;
    }
    Constants.GainDenominator = GainDenominatorWritten;
    Constants.GainNumerator = static_cast<std::int32_t>(std::trunc(GainDenominatorWritten * Gain));

    ShowText(WritingText);
    // A failed exchange from here on leaves its text in the status bar and the
    // state as it is, so that "Potvrzení" starts the calibration again.
    if (!WriteConstants())
        return;
    bool equal = true;
    if (!VerifyConstants(equal))
        return;
    if (!equal) {
        Memo(VerificationError);
        VypisKalibraceUkoncena();
        return;
    }
    MemoEnd(SuccessLine, SeparatorLine, IdlePrompt);
    ShowText(NoErrorText);
    CalibrationState_ = Idle;
}
