#pragma once
// A serial port as the calibrator link uses it: opened for this program
// alone, set to a raw binary line without flow control, read without waiting
// and written with a bounded wait. Nothing here ever blocks for good: a port
// that vanishes reads as a port that delivers nothing, and a write that cannot
// go out gives up after its time.

#include <QByteArray>
#include <QString>

#include <functional>

namespace platform {

using SerialHandle = int;
// The closed value: all bits set, as the Windows invalid handle.
inline constexpr SerialHandle InvalidSerialHandle = -1;

// Opens an existing device for reading and writing. A device that this or any
// other program holds open through this call cannot be opened a second time:
// the device is locked (flock) as well as marked exclusive, because the
// exclusive mark does not stop a program running as root. Beside that, the
// lock file LCK..<device> in /run/lock (RZ_LOCK_DIR names another folder),
// which terminal programs and Qt's serial port module honour, is taken while
// the port is open and honoured: a device whose lock file names a live
// process is held; one left by a process that is gone is taken over.
//
// Then the line: baudRate, 8 data bits, no parity, 1 stop bit; binary, with no
// character processing of any kind (no echo, no line editing, no CR or LF
// translation, no parity check, no stripping); no hardware or XON/XOFF flow
// control; modem status lines ignored; DTR and RTS off; a read returns at once
// with whatever has arrived. These settings are applied as far as the device
// takes them: a device that is no terminal still opens.
//
// InvalidSerialHandle when the device is absent, cannot be opened or is held.
SerialHandle OpenSerialPort(const QString& devicePath, int baudRate);

// Writes the bytes, waiting at most timeoutMs for room on the line. The count
// written; a failure or a port that vanished writes what it can.
int WriteSerialPort(SerialHandle port, const QByteArray& bytes, int timeoutMs);

// Reads at most size bytes that have arrived, at once. The count read; 0 when
// nothing has arrived, and also when the read fails or the port vanished.
int ReadSerialPort(SerialHandle port, char* buffer, int size);

// Closes the port, removes its lock file and releases it for the next open.
void CloseSerialPort(SerialHandle port);

// Tests watch what every write put on the line (a simulated instrument on a
// pseudo-terminal then knows how much is still on its way to it); an empty
// observer removes it.
void SetSerialWriteObserver(std::function<void(SerialHandle port, int written)> observer);

} // namespace platform
