/*
 * Polls the two counters each tick and carries out the operator's start/stop, reset and preset
 * requests on the module. A step that returns false ends the tick, leaving the value labels and
 * any later request flags as they were. The start/stop captions hold the run state: the first
 * successful tick sets them from the module, a click flips them at once, and the start/stop step
 * writes bits taken from them.
 */
#include "windows/OkamCNT.h"

#include "platform/Clock.h"
#include "platform/Numbers.h"
#include "ui_OkamCNT.h"

namespace {

// Messages are processed before the two counter reads only; the timer is off
// then, so a button pressed meanwhile sets a request for a later tick.
const LiveSettings OkamCntSettings{
    .IntervalMs = 100, .TimerOffDuringTick = true, .Messages = TickMessages::BeforeMarked};

// StartStopStep compares a caption with StopText, so any caption other than StopText counts as
// stopped.
const QString StartText = QStringLiteral("Start");
const QString StopText = QStringLiteral("Stop");

QString PresetErrorText(int counter)
{
    return QStringLiteral(" Chyba hodnoty přednastavení CNT%1").arg(counter);
}

QString PresetRangeText(int counter)
{
    return QStringLiteral(" Chyba hodnoty přednastavení CNT%1 (rozsah 0 až 2^32-1)").arg(counter);
}

} // namespace

// ---------------------------------------------------------------------------

TFormOkamCNT::TFormOkamCNT(QWidget* owner)
    : LiveWindow(owner, OkamCntSettings), ui_(std::make_unique<Ui::TFormOkamCNT>())
{
    ui_->setupUi(this);
    startStopButtons_ = {ui_->Button1, ui_->Button2};
    presetEdits_ = {ui_->Edit1, ui_->Edit2};
    connect(ui_->Button1, &QPushButton::clicked, this, &TFormOkamCNT::Button1Click);
    connect(ui_->Button2, &QPushButton::clicked, this, &TFormOkamCNT::Button2Click);
    connect(ui_->Button3, &QPushButton::clicked, this, &TFormOkamCNT::Button3Click);
    connect(ui_->Button4, &QPushButton::clicked, this, &TFormOkamCNT::Button4Click);
    connect(ui_->Button6, &QPushButton::clicked, this, &TFormOkamCNT::Button6Click);
    connect(ui_->Button7, &QPushButton::clicked, this, &TFormOkamCNT::Button7Click);
    connect(ui_->Button5, &QPushButton::clicked, this, &TFormOkamCNT::Button5Click);
    BusAddress = 0;
    ui_->Label3->setText(QStringLiteral("0"));
    ui_->Label4->setText(QStringLiteral("0"));
    ui_->Edit1->setText(QStringLiteral("0"));
    ui_->Edit2->setText(QStringLiteral("0"));
    StartLive(ui_->StatusBar1);
}

TFormOkamCNT::~TFormOkamCNT() = default;

void TFormOkamCNT::Timer1Timer()
{
    LiveTick tick(*this);
    if (!tick)
        return;
    // Order matters: if the reset write fails, both presets and the reads are skipped and their
    // request flags stay set, since each step clears its flags only when it runs.
    if (!RunStateStep(tick) || !StartStopStep(tick) || !ResetStep(tick) || !PresetStep(tick, 0)
        || !PresetStep(tick, 1) || !ReadCounterStep(tick, 0) || !ReadCounterStep(tick, 1))
        return;
    // Reached only when both reads came, so the two labels always come from the same tick.
    ui_->Label3->setText(QString::number(CounterValue[0]));
    ui_->Label4->setText(QString::number(CounterValue[1]));
    tick.Done();
}

// Once per window: the captions take the run state the module reports.
bool TFormOkamCNT::RunStateStep(LiveTick& tick)
{
    if (RunStateKnown)
        return true;
    ModuleReply reply;
    if (!tick.Exchange(ReadRegister(Register::CounterRun), reply))
        return false;
    // Bit c of B1 is counter c: B1 = 0x02 gives CNT0 Start and CNT1 Stop.
    for (int c = 0; c < 2; ++c)
        startStopButtons_[c]->setText((reply.B1 >> c) & 1 ? StopText : StartText);
    RunStateKnown = true;
    return true;
}

// The run bits always come from the captions, the window's record of the run state.
bool TFormOkamCNT::StartStopStep(LiveTick& tick)
{
    if (!StartStopRequest[0] && !StartStopRequest[1])
        return true;
    // Both requests are cleared before the write, so a failed write is not repeated. One write
    // sends the state of both counters: captions Stop and Start give bits 0x01.
    StartStopRequest = {false, false};
    std::uint8_t bits = 0;
    for (int c = 0; c < 2; ++c) {
        RunBit[c] = startStopButtons_[c]->text() == StopText;
        if (RunBit[c])
            bits |= static_cast<std::uint8_t>(1u << c);
    }
    ModuleReply reply;
    return tick.Exchange(WriteRegister(Register::CounterRun, bits), reply);
}

bool TFormOkamCNT::ResetStep(LiveTick& tick)
{
    if (!ResetRequest[0] && !ResetRequest[1])
        return true;
    // CNT0 sets bit 0 and CNT1 bit 1, so both requests give 0x03. As with start/stop, the requests
    // are cleared before the write.
    const std::uint8_t bits =
        static_cast<std::uint8_t>((ResetRequest[0] ? 1u : 0u) | (ResetRequest[1] ? 2u : 0u));
    ResetRequest = {false, false};
    ModuleReply reply;
    return tick.Exchange(WriteRegister(Register::CounterReset, bits), reply);
}

// A text that is no whole number drops the preset and the tick goes on; a
// value outside 0..2^32-1 drops it and ends the tick.
bool TFormOkamCNT::PresetStep(LiveTick& tick, int counter)
{
    if (!PresetRequest[counter])
        return true;
    PresetRequest[counter] = false;
    // The text is read at the tick, not at the click, so an edit made in between is what gets
    // written.
    const std::optional<std::int64_t> value = platform::ParseWholeNumber(presetEdits_[counter]->text());
    if (!value) {
        tick.Show(PresetErrorText(counter));
        platform::SleepMs(2000);
        return true;
    }
    // For example, 4294967296 (2^32) or -1 fail here, and returning false skips the second preset
    // and both reads.
    if (*value < 0 || *value > 0xFFFFFFFFLL) {
        tick.Show(PresetRangeText(counter));
        platform::SleepMs(2000);
        return false;
    }
    const auto v = static_cast<std::uint32_t>(*value);
    ModuleReply reply;
    return tick.Exchange(WriteRegister(static_cast<std::uint8_t>(Register::Counter0 + counter),
                                       ByteOf(v, 0), ByteOf(v, 1), ByteOf(v, 2), ByteOf(v, 3)),
                         reply);
}

bool TFormOkamCNT::ReadCounterStep(LiveTick& tick, int counter)
{
    ModuleReply reply;
    // Messages handled during this read can set new requests after the request steps have already
    // run, so those requests wait for the next tick.
    if (!tick.Exchange(ReadRegister(static_cast<std::uint8_t>(Register::Counter0 + counter)), reply,
                       LiveTick::ProcessMessagesFirst))
        return false;
    CounterValue[counter] = PackDWord(reply.B1, reply.B2, reply.B3, reply.B4);
    return true;
}

void TFormOkamCNT::ToggleStartStop(int counter)
{
    // The caption flips at once, but the module learns of it only at the next tick. Two clicks
    // before then flip it back, and one write still goes out with the original state.
    StartStopRequest[counter] = true;
    QPushButton* button = startStopButtons_[counter];
    button->setText(button->text() == StartText ? StopText : StartText);
}

void TFormOkamCNT::Button1Click() { ToggleStartStop(0); }
void TFormOkamCNT::Button2Click() { ToggleStartStop(1); }
void TFormOkamCNT::Button3Click() { ResetRequest[0] = true; }
void TFormOkamCNT::Button4Click() { ResetRequest[1] = true; }
void TFormOkamCNT::Button6Click() { PresetRequest[0] = true; }
void TFormOkamCNT::Button7Click() { PresetRequest[1] = true; }
void TFormOkamCNT::Button5Click() { reject(); }
