#include "SimCalibratorPort.h"

#include "SimControl.h"

#include <gtest/gtest.h>

SimCalibratorPort::SimCalibratorPort(VirtualClock& clock, const char* portName)
    : clock_(clock), variable_(QByteArray("RZ_") + portName)
{
    EXPECT_TRUE(server_.IsOpen());
    if (qEnvironmentVariableIsSet(variable_.constData()))
        previous_ = qgetenv(variable_.constData());
    qputenv(variable_.constData(), QByteArray::fromStdString(server_.DevicePath()));
    calibrator_.SetOutputListener([](bool on, double volts) { SimSetVoltageSource(on ? 1 : 0, volts * 1000.0); });
    clock_.OnSleep([this] { Serve(); });
}

SimCalibratorPort::~SimCalibratorPort()
{
    clock_.OnSleep({});
    SimSetVoltageSource(0, 0.0);
    if (previous_)
        qputenv(variable_.constData(), *previous_);
    else
        qunsetenv(variable_.constData());
}

void SimCalibratorPort::Serve() { server_.Serve(clock_.TickCount(), true); }
