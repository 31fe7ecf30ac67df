/*
 * Shows DIN0 and DIN1 live. Each tick reads the digital-input register once and shows bits 0 and 1
 * of the first reply byte; a failed read leaves both labels as they were.
 */
#include "windows/OkamDIN.h"

#include "ui_OkamDIN.h"

namespace {

const LiveSettings OkamDinSettings{.IntervalMs = 10, .TimerOffDuringTick = true};

} // namespace

TFormOkamDIN::TFormOkamDIN(QWidget* owner)
    : LiveWindow(owner, OkamDinSettings), ui_(std::make_unique<Ui::TFormOkamDIN>())
{
    ui_->setupUi(this);
    connect(ui_->Button1, &QPushButton::clicked, this, &TFormOkamDIN::Button1Click);
    BusAddress = 0;
    StartLive(ui_->StatusBar1);
}

TFormOkamDIN::~TFormOkamDIN() = default;

void TFormOkamDIN::Timer1Timer()
{
    LiveTick tick(*this);
    if (!tick)
        return;
    ModuleReply reply;
    if (!tick.Exchange(ReadRegister(Register::DigitalInputs), reply))
        return;
    ui_->Label33->setText(BitText(reply.B1, 0));
    ui_->Label34->setText(BitText(reply.B1, 1));
    tick.Done();
}

void TFormOkamDIN::Button1Click() { reject(); }
