/*
 * Shows the state of DOUT0..DOUT3 each tick and writes the checked outputs on request.
 * Button1Click only fills OutputBytes and sets WritePending; the next tick writes them first and
 * then reads the state, so the labels show the outputs after the write.
 */
#include "windows/OkamDOUT.h"

#include "platform/Clock.h"
#include "ui_OkamDOUT.h"

namespace {

const LiveSettings OkamDoutSettings{.IntervalMs = 100, .TimerOffDuringTick = true};

const QString WrittenText = QStringLiteral(" Data zapsána");

} // namespace

TFormOkamDOUT::TFormOkamDOUT(QWidget* owner)
    : LiveWindow(owner, OkamDoutSettings), ui_(std::make_unique<Ui::TFormOkamDOUT>())
{
    ui_->setupUi(this);
    stateLabels_ = {ui_->Label7, ui_->Label8, ui_->Label9, ui_->Label10};
    checkBoxes_ = {ui_->CheckBox1, ui_->CheckBox2, ui_->CheckBox3, ui_->CheckBox4};
    connect(ui_->Button1, &QPushButton::clicked, this, &TFormOkamDOUT::Button1Click);
    connect(ui_->Button2, &QPushButton::clicked, this, &TFormOkamDOUT::Button2Click);
    BusAddress = 0;
    WritePending = false;
    StartLive(ui_->StatusBar1);
}

TFormOkamDOUT::~TFormOkamDOUT() = default;

void TFormOkamDOUT::Timer1Timer()
{
    LiveTick tick(*this);
    if (!tick)
        return;
    ModuleReply reply;
    if (WritePending) {
        // Cleared first: a write that fails is dropped, not repeated.
        WritePending = false;
        if (!tick.Exchange(WriteRegister(Register::DigitalOutputs, OutputBytes[0], OutputBytes[1],
                                         OutputBytes[2], OutputBytes[3]),
                           reply))
            return;
        tick.Show(WrittenText);
        // The state is read only after this pause, one second after the write.
        platform::SleepMs(1000);
    }
    if (!tick.Exchange(ReadRegister(Register::DigitalOutputState), reply))
        return;
    for (int n = 0; n < 4; ++n)
        stateLabels_[n]->setText(BitText(reply.B1, static_cast<std::uint8_t>(n)));
    tick.Done();
}

void TFormOkamDOUT::Button1Click()
{
    // A click the window is not ready for is dropped and sets no request.
    if (!ReadyForCommand())
        return;
    // Only the first byte carries outputs; the other three go as zero. For example, CheckBox1 and
    // CheckBox3 checked give 0x05.
    OutputBytes = {0, 0, 0, 0};
    for (int n = 0; n < 4; ++n)
        if (checkBoxes_[n]->isChecked())
            OutputBytes[0] |= static_cast<std::uint8_t>(1u << n);
    WritePending = true;
    ShowText(WrittenText);
}

void TFormOkamDOUT::Button2Click() { reject(); }
