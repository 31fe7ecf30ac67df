#pragma once
// The link to the external M-141 multifunction calibrator on a serial port:
// opening and setting up the port, sending a command line, resetting and
// identifying the instrument, closing the port, and every command line the
// program sends. The instrument supplies the reference voltages of the
// automatic range calibration and of the calibration sheet.
//
// The routines run on the user-interface thread and block it while they wait;
// the identification holds it for a little over 350 ms at most and lets no
// window messages through meanwhile.

#include "platform/SerialPort.h"

#include <QString>
#include <array>
#include <cstddef>

using CalibratorHandle = platform::SerialHandle;
// The value of a closed port.
inline constexpr CalibratorHandle ClosedPort = platform::InvalidSerialHandle;

// The one calibrator port of the program; closed at start.
extern CalibratorHandle CalibratorPort;

// The line of the instrument.
inline constexpr int CalibratorBaudRate = 19200;
// The identification reply: 24 characters and the instrument's terminator.
inline constexpr int IdentificationLength = 25;

// Command lines. Each goes out with one line feed after it; voltages are in
// volts with a "." whatever the locale.
namespace M141 {
inline const QString Reset = QStringLiteral("*RST");
inline const QString Identify = QStringLiteral("*IDN?");
inline const QString OutputOn = QStringLiteral("OUTP ON");
inline const QString OutputOff = QStringLiteral("OUTP OFF");
// DC voltage function with the output at the voltage text, sent as it stands
// (a text with a leading blank gives two blanks after "VOLT").
inline QString DcVoltage(const QString& volts) { return QStringLiteral("FUNC DC;:VOLT ") + volts; }
// 0 V, for the zero reading of the automatic run.
inline const QString ZeroVolts = DcVoltage(QStringLiteral("0"));
// The voltage the automatic run applies on each voltage range 0..5, in mV, as
// the range's constants take it; the calibrator's set point is made from the
// same number, so that the voltage it gives and the voltage the constants
// assume cannot part.
inline constexpr std::array<int, 6> AutoRunMillivolts{30, 60, 120, 240, 500, 1000};
// The command lines of those set points, in volts with three decimals ("0.030").
inline const std::array<QString, 6> RangeSetPoints = [] {
    std::array<QString, 6> lines;
    for (std::size_t r = 0; r < lines.size(); ++r)
        lines[r] = DcVoltage(QString::number(AutoRunMillivolts[r] / 1000.0, 'f', 3));
    return lines;
}();
} // namespace M141

// Opens the device of the port name (the platform's "COM1" mapping) for this
// program alone and sets it up. Port receives the handle, or ClosedPort; on
// failure ErrorText is "Chyba inicializace " + Name + " (M-141)", else empty.
bool CalibratorOpen(const QString& Name, CalibratorHandle& Port, QString& ErrorText);

// Text and a line feed in one write; nothing on a closed port. Nothing is
// reported: a failed write goes unnoticed, as the instrument's silence would.
void CalibratorSend(CalibratorHandle Port, const QString& Text);

// "*RST", then the identification. On a closed port: true, an empty Text and
// nothing sent. Text: the identification text, or "Chyba připojení
// kalibrátoru M-141".
bool CalibratorReset(CalibratorHandle Port, QString& Text);

// "*IDN?", 100 ms, then up to 250 ms of collecting the reply, which must be
// exactly 25 characters. Text: "Typ = " + the first 24 of them, or "Chyba
// komunikace s kalibrátorem M-141".
bool CalibratorIdentify(CalibratorHandle Port, QString& Text);

// Closes the port unless it is closed already; Port := ClosedPort.
void CalibratorClose(CalibratorHandle& Port);
