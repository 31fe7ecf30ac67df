#include "windows/StatReg.h"

#include "ui_StatReg.h"

namespace {

// Reads nothing but the register, so no handler can run inside the tick and
// the timer need not stop.
const LiveSettings StatRegSettings{.IntervalMs = 10, .TimerOffDuringTick = false};

} // namespace

TFormStatusReg::TFormStatusReg(QWidget* owner)
    : LiveWindow(owner, StatRegSettings), ui_(std::make_unique<Ui::TFormStatusReg>())
{
    ui_->setupUi(this);
    for (int i = 0; i < 32; ++i)
        bitLabels_[i] = findChild<QLabel*>(QStringLiteral("Label%1").arg(33 + i));
    connect(ui_->Button1, &QPushButton::clicked, this, &TFormStatusReg::Button1Click);
    connect(ui_->Button2, &QPushButton::clicked, this, &TFormStatusReg::Button2Click);
    BusAddress = 0;
    StartLive(ui_->StatusBar1);
}

TFormStatusReg::~TFormStatusReg() = default;

void TFormStatusReg::Timer1Timer()
{
    LiveTick tick(*this);
    if (!tick)
        return;
    ModuleReply reply;
    if (!tick.Exchange(ReadStatusRegister(), reply))
        return;
    const std::array<std::uint8_t, 4> bytes{reply.B1, reply.B2, reply.B3, reply.B4};
    for (int b = 0; b < 4; ++b)
        for (int n = 0; n < 8; ++n)
            bitLabels_[8 * b + n]->setText(BitText(bytes[b], static_cast<std::uint8_t>(n)));
    tick.Done();
}

void TFormStatusReg::Button1Click() { reject(); }

void TFormStatusReg::Button2Click()
{
    if (!ReadyForCommand())
        return;
    const ModuleReply reply = ModuleExchange(Data->InterfaceType, Data->DriverHandle, BusAddress,
                                             ClearStatusRegister());
    const QString text = DriverText(Data->InterfaceType, reply.Status);
    // A good clear shows nothing: the next tick shows the cleared register.
    if (!reply.Ok())
        ShowText(ExchangeFailureText(text));
}
