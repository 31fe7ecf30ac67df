/*
 * Maps a COM name to a device path, and uses its RZ_COMn variable instead when that is set.
 */
#include "platform/ComPorts.h"

#include <QRegularExpression>

namespace platform {

QString ComDevicePath(const QString& name)
{
    // Only numbers 1 to 999 without a leading zero match, so COM0 and COM01 give no path.
    static const QRegularExpression comName(QStringLiteral("^COM([1-9][0-9]{0,2})$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = comName.match(name);
    if (!match.hasMatch())
        return {};
    const int number = match.captured(1).toInt();
    const QByteArray variable = "RZ_COM" + QByteArray::number(number);
    if (qEnvironmentVariableIsSet(variable.constData()))
        return qEnvironmentVariable(variable.constData());
    // Devices count from zero: COM3 gives /dev/ttyS2.
    return QStringLiteral("/dev/ttyS%1").arg(number - 1);
}

} // namespace platform
