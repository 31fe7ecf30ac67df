#include "platform/SerialPort.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <poll.h>
#include <string>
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

// ---------------------------------------------------------------------------
// The lock file that programs sharing serial ports agree on (terminal
// programs, Qt's serial port module): LCK..<device> in the lock folder, made
// with O_EXCL and holding the owner's PID as ten characters and a line feed.

const char* const DefaultLockFolder = "/run/lock";

QString LockFolder()
{
    const QString folder = qEnvironmentVariable("RZ_LOCK_DIR");
    return folder.isEmpty() ? QString::fromLatin1(DefaultLockFolder) : folder;
}

// The device by its real path, so that every name of it meets the same lock:
// below /dev its path there with '_' for '/' (pts_3), elsewhere its file name.
QString LockName(const QString& devicePath)
{
    const QFileInfo info(devicePath);
    const QString real = info.canonicalFilePath().isEmpty() ? info.absoluteFilePath() : info.canonicalFilePath();
    const QString dev = QStringLiteral("/dev/");
    QString name = real.startsWith(dev) ? real.mid(dev.size()) : QFileInfo(real).fileName();
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    return QStringLiteral("LCK..") + name;
}

// The PID a lock file names on its first line (also where Qt's lock files
// put it); 0 when it names none.
pid_t LockOwner(const QByteArray& path)
{
    QFile file(QFile::decodeName(path));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    bool ok = false;
    const long pid = file.readLine(64).trimmed().toLong(&ok);
    return ok && pid > 0 ? static_cast<pid_t>(pid) : 0;
}

// A lock whose owner is gone: the process no longer exists. One that names no
// PID may be in the middle of being written, and counts as held.
bool StaleLock(const QByteArray& path)
{
    const pid_t owner = LockOwner(path);
    return owner > 0 && ::kill(owner, 0) != 0 && errno == ESRCH;
}

enum class LockResult { Taken, Held, NoLock };

// Takes the device's lock; its path in lockPath when taken. A folder that is
// missing or closed to this program gives NoLock: the port is then opened
// without a lock file, as on a system that keeps none, and the calibrator
// still works (the flock and the exclusive mark still keep this program's
// opens apart).
LockResult TakeLock(const QString& devicePath, QByteArray& lockPath)
{
    const QByteArray path = QFile::encodeName(LockFolder() + QLatin1Char('/') + LockName(devicePath));
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            char content[16];
            const int length = std::snprintf(content, sizeof content, "%10ld\n", static_cast<long>(::getpid()));
            const bool written = ::write(fd, content, static_cast<size_t>(length)) == length;
            ::close(fd);
            if (!written) {
                ::unlink(path.constData());
                return LockResult::NoLock;
            }
            lockPath = path;
            return LockResult::Taken;
        }
        if (errno != EEXIST)
            return LockResult::NoLock;
        // Held by a live process, or left by one that is gone: taken over once.
        if (!StaleLock(path))
            return LockResult::Held;
        if (::unlink(path.constData()) != 0 && errno != ENOENT)
            return LockResult::NoLock;
    }
    return LockResult::Held;
}

// The lock file of each open port, removed when the port closes.
std::map<SerialHandle, QByteArray>& portLocks()
{
    static std::map<SerialHandle, QByteArray> locks;
    return locks;
}

// ---------------------------------------------------------------------------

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
    QByteArray lockPath;
    if (TakeLock(devicePath, lockPath) == LockResult::Held)
        return InvalidSerialHandle;
    const auto refuse = [&lockPath](int fd) {
        if (fd >= 0)
            ::close(fd);
        if (!lockPath.isEmpty())
            ::unlink(lockPath.constData());
        return InvalidSerialHandle;
    };
    // Non-blocking: neither the open nor any read or write may wait on the
    // line (a missing carrier, a full buffer).
    const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return refuse(fd);
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        return refuse(fd);
    ::ioctl(fd, TIOCEXCL); // stops other programs that do not lock
    SetLine(fd, baudRate);
    if (!lockPath.isEmpty())
        portLocks()[fd] = lockPath;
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
    ::close(port); // the flock goes with the descriptor
    if (const auto it = portLocks().find(port); it != portLocks().end()) {
        ::unlink(it->second.constData());
        portLocks().erase(it);
    }
}

} // namespace platform
