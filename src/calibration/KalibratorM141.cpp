/*
 * Serial link to the M-141 calibrator over the one shared port. Commands go out as CP1250 text
 * with a line feed in one bounded write. Identification sends "*IDN?", then polls the port every
 * millisecond until 25 bytes arrive or 250 ms pass. Reset is "*RST" followed by an identification.
 */
#include "calibration/KalibratorM141.h"

#include "platform/Clock.h"
#include "platform/Codepage.h"
#include "platform/ComPorts.h"

#include <array>
#include <cstdint>

// Starts closed; CalibratorClose always returns it to ClosedPort.
CalibratorHandle CalibratorPort = ClosedPort;

namespace {

constexpr int IdentifyPauseMs = 100;
constexpr std::uint32_t CollectMs = 250;
constexpr int ReadRoom = 1025;

const QString CommunicationError = QStringLiteral("Chyba komunikace s kalibrátorem M-141");
const QString ConnectionError = QStringLiteral("Chyba připojení kalibrátoru M-141");

// The time the bytes take on the line (10 bit times each), and a margin for
// the device: no write may wait longer, since nothing on the line can hold a
// port without flow control.
int WriteTimeMs(qsizetype bytes)
{
    // 200 ms plus the line time rounded up: 25 bytes give 250000 / 19200 = 13.02, rounded up to
    // 14, so 214 ms.
    return static_cast<int>(200 + (bytes * 10 * 1000 + CalibratorBaudRate - 1) / CalibratorBaudRate);
}

} // namespace

bool CalibratorOpen(const QString& Name, CalibratorHandle& Port, QString& ErrorText)
{
    Port = platform::OpenSerialPort(platform::ComDevicePath(Name), CalibratorBaudRate);
    if (Port == ClosedPort) {
        ErrorText = QStringLiteral("Chyba inicializace ") + Name + QStringLiteral(" (M-141)");
        return false;
    }
    ErrorText.clear();
    return true;
}

void CalibratorSend(CalibratorHandle Port, const QString& Text)
{
    if (Port == ClosedPort)
        return;
    const QByteArray line = platform::ToCp1250(Text) + '\n';
    platform::WriteSerialPort(Port, line, WriteTimeMs(line.size()));
}

bool CalibratorIdentify(CalibratorHandle Port, QString& Text)
{
    CalibratorSend(Port, M141::Identify);
    platform::SleepMs(IdentifyPauseMs);

    QByteArray reply;
    const std::uint32_t start = platform::TickCount();
    std::array<char, ReadRoom> buffer{};
    std::uint32_t now = start;
    do {
        platform::SleepMs(1);
        const int n = platform::ReadSerialPort(Port, buffer.data(), ReadRoom);
        reply.append(buffer.data(), n);
        now = platform::TickCount();
    } while (static_cast<std::uint32_t>(now - start) <= CollectMs && reply.size() < IdentificationLength);

    if (reply.size() != IdentificationLength) {
        Text = CommunicationError;
        return false;
    }
    // The last of the 25 characters, the terminator, is left out of the text.
    Text = QStringLiteral("Typ = ") + platform::FromCp1250(reply.left(IdentificationLength - 1));
    return true;
}

bool CalibratorReset(CalibratorHandle Port, QString& Text)
{
    if (Port == ClosedPort) {
        Text.clear();
        return true;
    }
    CalibratorSend(Port, M141::Reset);
    platform::SleepMs(IdentifyPauseMs);
    QString identity;
    if (!CalibratorIdentify(Port, identity)) {
        // The identification's own error text is replaced by the connection error.
        Text = ConnectionError;
        return false;
    }
    Text = identity;
    return true;
}

void CalibratorClose(CalibratorHandle& Port)
{
    if (Port != ClosedPort)
        platform::CloseSerialPort(Port);
    // The port is set to ClosedPort even when it was already closed, so a second close does
    // nothing.
    Port = ClosedPort;
}
