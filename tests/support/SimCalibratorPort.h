#pragma once
// The simulated M-141 calibrator on a real pseudo-terminal, for tests. The
// port name ("COM1") is pointed at its device for the test's lifetime, every
// change of its output reaches the simulated module (the voltage on every
// input on a voltage range while the output is on), and it is served from the
// test's virtual clock: at the end of every sleep of the program it waits
// really until every byte the program wrote has arrived, takes the command
// lines, and writes the answers that are due, waiting again until they can be
// read. So the program, which polls the port between its sleeps, sees exactly
// what is due at each virtual moment, and the instrument has taken every line
// sent before it, however slowly the pseudo-terminal passes them on.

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

    // One round at the clock's present time, once everything the program
    // wrote has arrived.
    void Serve();

private:
    VirtualClock& clock_;
    QByteArray variable_;
    std::optional<QByteArray> previous_;
    std::size_t written_ = 0; // bytes the program put on any serial port
    simcal::SimCalibrator calibrator_;
    simcal::PtyServer server_{calibrator_};
};
