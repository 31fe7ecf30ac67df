#include "windows/OkamKOMP.h"

#include "core/AinLayout.h"
#include "windows/LiveGrid.h"
#include "ui_OkamKOMP.h"

namespace {

// Messages are processed before every exchange, so the timer is off during
// the tick; the address is taken again each tick.
const LiveSettings OkamKompSettings{
    .IntervalMs = 100,
    .TimerOffDuringTick = true,
    .Messages = TickMessages::BeforeEvery,
    .BusAddressEachTick = true,
};

constexpr int ValueColumn = 1;
constexpr int OutputColumn = 2;
constexpr int OutputCount = 4; // DOUT0..DOUT3; bits 4..7 of the state are not shown

} // namespace

TFormOkamKOMP::TFormOkamKOMP(QWidget* owner)
    : LiveWindow(owner, OkamKompSettings), ui_(std::make_unique<Ui::TFormOkamKOMP>())
{
    ui_->setupUi(this);
    connect(ui_->Button1, &QPushButton::clicked, this, &TFormOkamKOMP::Button1Click);
    FormCreate();
    StartLive(ui_->StatusBar1);
}

TFormOkamKOMP::~TFormOkamKOMP() = default;

void TFormOkamKOMP::FormCreate()
{
    BusAddress = 0;
    SetUpGrid(ui_->StringGrid1, {45, 120, 120});
    for (int n = 0; n < AinLayout::InputCount; ++n)
        SetCell(ui_->StringGrid1, 0, n + 1, QStringLiteral("AIN%1").arg(n));
    SetCell(ui_->StringGrid1, ValueColumn, 0, QStringLiteral("Hodnota"));
    SetCell(ui_->StringGrid1, OutputColumn, 0, QStringLiteral("Výstup DOUT0-3"));
}

void TFormOkamKOMP::FormShow()
{
    if (Data == nullptr)
        return;
    LiveWindow::FormShow();
    ShowInputRows(this, ui_->StringGrid1, ui_->Button1, ui_->StatusBar1, IsFourInputModel(Data));
}

// All eight inputs are read on either model; the output state of DOUTn is
// shown together with the value of its row's input.
void TFormOkamKOMP::Timer1Timer()
{
    LiveTick tick(*this);
    if (!tick)
        return;
    ModuleReply reply;
    if (!tick.Exchange(ReadRegister(Register::DigitalOutputState), reply))
        return;
    const std::uint8_t outputState = reply.B1;
    for (int n = 0; n < AinLayout::InputCount; ++n) {
        if (!tick.Exchange(ReadRegister(static_cast<std::uint8_t>(Register::Ain0 + n)), reply))
            return;
        SetCell(ui_->StringGrid1, ValueColumn, n + 1, ModuleValueText(reply.B1, reply.B2, reply.B3, reply.B4));
        if (n < OutputCount)
            SetCell(ui_->StringGrid1, OutputColumn, 2 * n + 1, BitText(outputState, static_cast<std::uint8_t>(n)));
    }
    tick.Done();
}

void TFormOkamKOMP::Button1Click() { reject(); }
