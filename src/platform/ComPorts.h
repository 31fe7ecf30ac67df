#pragma once
// Serial ports by their Windows names. "COM1" is the first serial port of the
// machine, /dev/ttyS0; the environment variable RZ_COM1 (RZ_COM2, ... for the
// others) puts any device in its place: a USB adapter, or the pseudo-terminal
// of a simulated instrument.

#include <QString>

namespace platform {

// The device path of a port name "COMn" (n from 1, any letter case). An empty
// text for any other name, and where RZ_COMn is set but empty: no device.
QString ComDevicePath(const QString& name);

} // namespace platform
