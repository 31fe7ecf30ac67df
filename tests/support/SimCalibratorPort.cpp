/*
 * Connects the simulated calibrator to the program. The constructor points the port's environment
 * variable at the pseudo-terminal, passes output changes to the simulated voltage source in
 * millivolts, counts the bytes the program writes, and serves the terminal after every virtual
 * sleep. The destructor undoes each of these steps.
 */
#include "SimCalibratorPort.h"

#include "SimControl.h"
#include "platform/SerialPort.h"

#include <gtest/gtest.h>

#include <chrono>

SimCalibratorPort::SimCalibratorPort(VirtualClock& clock, const char* portName)
    : clock_(clock), variable_(QByteArray("RZ_") + portName)
{
    EXPECT_TRUE(server_.IsOpen());
    // Keeps any existing value so the destructor can put it back instead of unsetting it.
    if (qEnvironmentVariableIsSet(variable_.constData()))
        previous_ = qgetenv(variable_.constData());
    qputenv(variable_.constData(), QByteArray::fromStdString(server_.DevicePath()));
    // Volts are passed as millivolts: 1.5 V becomes 1500.0, and an output that is off becomes 0.
    calibrator_.SetOutputListener([](bool on, double volts) { SimSetVoltageSource(on ? 1 : 0, volts * 1000.0); });
    platform::SetSerialWriteObserver([this](platform::SerialHandle, int written) {
        // Counts the bytes written on any serial handle, so Serve knows how many must have
        // arrived.
        written_ += static_cast<std::size_t>(written);
    });
    clock_.OnSleep([this] { Serve(); });
}

SimCalibratorPort::~SimCalibratorPort()
{
    clock_.OnSleep({});
    platform::SetSerialWriteObserver({});
    // Turns the source off so the next test starts with no voltage on the inputs.
    SimSetVoltageSource(0, 0.0);
    if (previous_)
        qputenv(variable_.constData(), *previous_);
    else
        qunsetenv(variable_.constData());
}

void SimCalibratorPort::Serve()
{
    // The program only writes to this calibrator; a line that has not arrived
    // after seconds never will (the device went away).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    server_.Serve(clock_.TickCount(), true);
    // Loops in waits of at most 50 ms until the received count catches up with written_, the
    // server closes, or 5 real seconds pass; each pass serves whatever has arrived.
    while (server_.IsOpen() && server_.ReceivedCount() < written_ && std::chrono::steady_clock::now() < deadline) {
        server_.WaitForInput(50);
        server_.Serve(clock_.TickCount(), true);
    }
}
