#pragma once
// Windows-1250 appears only at the edges of the program: the settings file,
// the calibration sheet, driver error texts and the identity bytes of a module.

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace platform {

QString FromCp1250(const QByteArray& bytes);
// Characters without a Windows-1250 code become '?'.
QByteArray ToCp1250(const QString& text);

QChar CharFromCp1250(std::uint8_t code);
// The Windows-1250 code of one character; '?' when it has none.
std::uint8_t CharToCp1250(QChar character);

} // namespace platform
