#include "windows/OkamAIN.h"

#include "core/AinLayout.h"
#include "windows/LiveGrid.h"
#include "ui_OkamAIN.h"

namespace {

// Messages are processed before every exchange, so the timer is off during
// the tick; the address is taken again each tick.
const LiveSettings OkamAinSettings{
    .IntervalMs = 100,
    .TimerOffDuringTick = true,
    .Messages = TickMessages::BeforeEvery,
    .BusAddressEachTick = true,
};

constexpr int BreakColumn = 1;
constexpr int ValueColumn = 2;

// Only a thermocouple range has a circuit whose break the module reports.
QString BreakText(std::uint8_t rangeCode, std::uint8_t breakFlags, int input)
{
    if (!IsThermocoupleType(rangeCode))
        return QStringLiteral(" - ");
    return (breakFlags >> input) & 1 ? QStringLiteral("Err") : QStringLiteral("Ok");
}

} // namespace

TFormOkamAIN::TFormOkamAIN(QWidget* owner)
    : LiveWindow(owner, OkamAinSettings), ui_(std::make_unique<Ui::TFormOkamAIN>())
{
    ui_->setupUi(this);
    connect(ui_->Button1, &QPushButton::clicked, this, &TFormOkamAIN::Button1Click);
    FormCreate();
    StartLive(ui_->StatusBar1);
}

TFormOkamAIN::~TFormOkamAIN() = default;

void TFormOkamAIN::FormCreate()
{
    BusAddress = 0;
    SetUpGrid(ui_->StringGrid1, {45, 120, 120});
    for (int n = 0; n < AinLayout::InputCount; ++n)
        SetCell(ui_->StringGrid1, 0, n + 1, QStringLiteral("AIN%1").arg(n));
    SetCell(ui_->StringGrid1, BreakColumn, 0, QStringLiteral("Přerušení TC"));
    SetCell(ui_->StringGrid1, ValueColumn, 0, QStringLiteral("Hodnota"));
}

void TFormOkamAIN::FormShow()
{
    if (Data == nullptr)
        return;
    LiveWindow::FormShow();
    ShowInputRows(this, ui_->StringGrid1, ui_->Button1, ui_->StatusBar1, IsFourInputModel(Data));
}

// All eight inputs are read on either model. A row is written only once both
// its reads have come, so a failure leaves the whole row as it was.
void TFormOkamAIN::Timer1Timer()
{
    LiveTick tick(*this);
    if (!tick)
        return;
    ModuleReply reply;
    if (!tick.Exchange(ReadRegister(Register::ThermocoupleBreak), reply))
        return;
    const std::uint8_t breakFlags = reply.B1;
    for (int n = 0; n < AinLayout::InputCount; ++n) {
        const auto rangeAddress = static_cast<std::uint16_t>(AinLayout::RecordAddress(n) + AinLayout::InputRange);
        if (!tick.Exchange(ReadBlockDWord(rangeAddress, AinSettingsBlock), reply))
            return;
        const std::uint8_t rangeCode = reply.B1;
        if (!tick.Exchange(ReadRegister(static_cast<std::uint8_t>(Register::Ain0 + n)), reply))
            return;
        SetCell(ui_->StringGrid1, BreakColumn, n + 1, BreakText(rangeCode, breakFlags, n));
        SetCell(ui_->StringGrid1, ValueColumn, n + 1, ModuleValueText(reply.B1, reply.B2, reply.B3, reply.B4));
    }
    tick.Done();
}

void TFormOkamAIN::Button1Click() { reject(); }
