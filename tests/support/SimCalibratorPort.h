#pragma once
// The simulated M-141 calibrator on a real pseudo-terminal, for tests. The
// port name ("COM1") is pointed at its device for the test's lifetime, every
// change of its output reaches the simulated module (the voltage on every
// input on a voltage range while the output is on), and it is served from the
// test's virtual clock: at the end of every sleep of the program it takes the
// command lines that arrived and writes the answers that are due, then waits
// really until they can be read. So the program, which polls the port between
// its sleeps, sees exactly what is due at each virtual moment.

#include "PtyServer.h"
#include "SimCalibrator.h"
#include "VirtualClock.h"

#include <QByteArray>
#include <optional>
#include <string>

class SimCalibratorPort {
public:
    explicit SimCalibratorPort(VirtualClock& clock, const char* portName = "COM1");
    ~SimCalibratorPort();

    simcal::SimCalibrator& Calibrator() { return calibrator_; }
    simcal::PtyServer& Server() { return server_; }
    const std::string& DevicePath() const { return server_.DevicePath(); }

    // One round at the clock's present time.
    void Serve();

private:
    VirtualClock& clock_;
    QByteArray variable_;
    std::optional<QByteArray> previous_;
    simcal::SimCalibrator calibrator_;
    simcal::PtyServer server_{calibrator_};
};
