/*
 * Runs the tick of the live windows. LiveWindow owns the polling timer and its one status panel.
 * Each Timer1Timer builds a LiveTick, which checks the link, stops the timer where the settings
 * say so, and takes the interface type and driver handle from TData once. Exchanges then run until
 * the first one fails. The destructor restarts only a timer that the tick stopped, and scope_
 * keeps a second tick from running while one is in progress.
 */
#include "windows/LiveWindow.h"

#include "core/StatusPanels.h"
#include "platform/Clock.h"

QString BitText(std::uint8_t value, std::uint8_t bit)
{
    // A bit index above 7 lies outside the byte, so it gives "0" without shifting.
    if (bit > 7)
        return QStringLiteral("0");
    return (value >> bit) & 1 ? QStringLiteral("1") : QStringLiteral("0");
}

// ---------------------------------------------------------------------------

LiveWindow::LiveWindow(QWidget* owner, const LiveSettings& settings)
    : MenuWindow(owner), settings_(settings)
{
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(settings_.IntervalMs);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
}

void LiveWindow::StartLive(QStatusBar* statusBar)
{
    // The panel must exist before the timer starts, because every tick writes its status into it.
    panel_ = AddStatusPanels(statusBar, {{QString(), 50}}).value(0);
    Timer1->start();
}

void LiveWindow::FormShow()
{
    if (Data != nullptr)
        BusAddress = Data->Address;
}

void LiveWindow::ShowText(const QString& text) { ShowStatus(panel_, text); }

bool LiveWindow::ReadyForCommand() { return LinkReadyForCommand(Data, panel_); }

void LiveWindow::WindowClosing() { Timer1->stop(); }

// ---------------------------------------------------------------------------

LiveTick::LiveTick(LiveWindow& window) : window_(window), scope_(window.guard_)
{
    // A false scope_ means a tick is already running; running_ then stays false, and this tick
    // neither touches the timer nor exchanges anything.
    if (!scope_ || window_.Data == nullptr)
        return;
    const TData& data = *window_.Data;
    if (!LinkReady(&data)) {
        window_.ShowText(LinkNotReadyText);
        return;
    }
    // timerStopped_ records the stop, so the destructor restarts only what this tick switched off.
    if (window_.settings_.TimerOffDuringTick) {
        window_.Timer1->stop();
        timerStopped_ = true;
    }
    interfaceType_ = data.InterfaceType;
    driverHandle_ = data.DriverHandle;
    if (window_.settings_.BusAddressEachTick)
        window_.BusAddress = data.Address;
    running_ = true;
}

LiveTick::~LiveTick()
{
    if (timerStopped_)
        window_.Timer1->start();
    // scope_ ends after this body: a close asked for during the tick happens now.
}

bool LiveTick::Exchange(const ModuleRequest& request, ModuleReply& reply, Mark mark)
{
    if (!running_)
        return false;
    const TickMessages messages = window_.settings_.Messages;
    // With BeforeMarked, only exchanges marked ProcessMessagesFirst let pending messages through;
    // Never skips this step.
    if (messages == TickMessages::BeforeEvery
        || (messages == TickMessages::BeforeMarked && mark == ProcessMessagesFirst))
        platform::ProcessMessages();
    reply = ModuleExchange(interfaceType_, driverHandle_, window_.BusAddress, request);
    lastText_ = DriverText(interfaceType_, reply.Status);
    if (!reply.Ok()) {
        window_.ShowText(ExchangeFailureText(lastText_));
        // With running_ false, later Exchange calls return false and Done shows nothing, so the
        // failure text stays in the panel.
        running_ = false;
        return false;
    }
    return true;
}

void LiveTick::Show(const QString& text) { window_.ShowText(text); }

void LiveTick::Done()
{
    // After a good tick, lastText_ is the driver's text for the status of the last exchange.
    if (running_)
        window_.ShowText(ExchangeFailureText(lastText_));
}
