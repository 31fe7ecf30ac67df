#include "platform/SerialPort.h"

#include <QFile>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace platform {
namespace {

speed_t SpeedCode(int baudRate)
{
    switch (baudRate) {
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    default: return B0;
    }
}

// The line as the link wants it; a device that is no terminal refuses these
// calls, and that is not an error.
void SetLine(int fd, int baudRate)
{
    termios t{};
    if (::tcgetattr(fd, &t) == 0) {
        t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON
                                            | IXOFF | IXANY | INPCK);
        t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
        t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
        t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
        t.c_cflag |= CS8 | CLOCAL | CREAD;
        t.c_cc[VMIN] = 0;
        t.c_cc[VTIME] = 0;
        if (const speed_t speed = SpeedCode(baudRate); speed != B0) {
            ::cfsetispeed(&t, speed);
            ::cfsetospeed(&t, speed);
        }
        ::tcsetattr(fd, TCSANOW, &t);
    }
    int lines = TIOCM_DTR | TIOCM_RTS;
    ::ioctl(fd, TIOCMBIC, &lines);
}

using SteadyClock = std::chrono::steady_clock;

std::function<void(SerialHandle, int)>& writeObserver()
{
    static std::function<void(SerialHandle, int)> observer;
    return observer;
}

} // namespace

SerialHandle OpenSerialPort(const QString& devicePath, int baudRate)
{
    const QByteArray path = QFile::encodeName(devicePath);
    if (path.isEmpty())
        return InvalidSerialHandle;
    // Non-blocking: neither the open nor any read or write may wait on the
    // line (a missing carrier, a full buffer).
    const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return InvalidSerialHandle;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return InvalidSerialHandle;
    }
    ::ioctl(fd, TIOCEXCL); // stops other programs that do not lock
    SetLine(fd, baudRate);
    return fd;
}

void SetSerialWriteObserver(std::function<void(SerialHandle, int)> observer)
{
    writeObserver() = std::move(observer);
}

int WriteSerialPort(SerialHandle port, const QByteArray& bytes, int timeoutMs)
{
    if (port < 0)
        return 0;
    const auto deadline = SteadyClock::now() + std::chrono::milliseconds(timeoutMs);
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(port, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            break; // the port failed or vanished
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now());
        if (left.count() <= 0)
            break;
        pollfd p{port, POLLOUT, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) < 0 && errno != EINTR)
            break;
        if ((p.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0)
            break;
    }
    if (writeObserver())
        writeObserver()(port, static_cast<int>(done));
    return static_cast<int>(done);
}

int ReadSerialPort(SerialHandle port, char* buffer, int size)
{
    if (port < 0 || buffer == nullptr || size <= 0)
        return 0;
    const ssize_t n = ::read(port, buffer, static_cast<size_t>(size));
    return n > 0 ? static_cast<int>(n) : 0;
}

void CloseSerialPort(SerialHandle port)
{
    if (port < 0)
        return;
    // The exclusive mark stays with the device while anything else holds it
    // open (a pseudo-terminal's other side): take it off, so the next open works.
    ::ioctl(port, TIOCNXCL);
    ::close(port); // the lock goes with the descriptor
}

} // namespace platform
