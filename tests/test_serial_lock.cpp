// The lock file that programs sharing serial ports honour (LCK..<device> in
// the lock folder), on a real pseudo-terminal with a lock folder of the
// test's own: taken while the port is open and removed on close, a live
// foreign lock refuses the open, a stale one is taken over, and a system
// without the folder still opens its port.

#include "calibration/KalibratorM141.h"
#include "platform/SerialPort.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

namespace {

class SerialLock : public ::testing::Test {
protected:
    void SetUp() override
    {
        char name[256] = {};
        int slave = -1;
        ASSERT_EQ(::openpty(&master_, &slave, name, nullptr, nullptr), 0);
        ::close(slave);
        device_ = QString::fromLocal8Bit(name);
        ASSERT_TRUE(device_.startsWith(QStringLiteral("/dev/pts/")));
        ASSERT_TRUE(folder_.isValid());
        qputenv("RZ_LOCK_DIR", QFile::encodeName(folder_.path()));
    }
    void TearDown() override
    {
        platform::CloseSerialPort(port_);
        platform::CloseSerialPort(second_);
        CalibratorClose(calibrator_);
        qunsetenv("RZ_LOCK_DIR");
        qunsetenv("RZ_COM1");
        if (master_ >= 0)
            ::close(master_);
    }

    // LCK..pts_<n>, as Qt names the lock of /dev/pts/<n>.
    QString LockPath() const
    {
        return QDir(folder_.path()).filePath(QStringLiteral("LCK..pts_") + device_.section(QLatin1Char('/'), -1));
    }
    QByteArray Lock() const
    {
        QFile file(LockPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void WriteLock(const QByteArray& content) const
    {
        QFile file(LockPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }
    static QByteArray LockOf(pid_t pid)
    {
        char text[16];
        std::snprintf(text, sizeof text, "%10ld\n", static_cast<long>(pid));
        return text;
    }
    // The PID of a process that has ended.
    static pid_t GonePid()
    {
        const pid_t child = ::fork();
        if (child == 0)
            ::_exit(0);
        ::waitpid(child, nullptr, 0);
        return child;
    }

    platform::SerialHandle Open(const QString& path) { return platform::OpenSerialPort(path, 19200); }

    QTemporaryDir folder_;
    int master_ = -1;
    QString device_;
    platform::SerialHandle port_ = platform::InvalidSerialHandle;
    platform::SerialHandle second_ = platform::InvalidSerialHandle;
    CalibratorHandle calibrator_ = ClosedPort;
};

TEST_F(SerialLock, TheLockIsTakenWhileThePortIsOpenAndGoesOnClose)
{
    port_ = Open(device_);
    ASSERT_NE(port_, platform::InvalidSerialHandle);
    EXPECT_EQ(Lock(), LockOf(::getpid())); // the PID in ten characters and a line feed
    EXPECT_EQ(Lock().size(), 11);

    // This program's own second open fails.
    second_ = Open(device_);
    EXPECT_EQ(second_, platform::InvalidSerialHandle);
    EXPECT_EQ(Lock(), LockOf(::getpid()));

    platform::CloseSerialPort(port_);
    port_ = platform::InvalidSerialHandle;
    EXPECT_FALSE(QFile::exists(LockPath()));
    port_ = Open(device_);
    EXPECT_NE(port_, platform::InvalidSerialHandle);
}

TEST_F(SerialLock, ALiveForeignLockRefusesTheOpen)
{
    // Another program, alive, holds the device: this test's parent stands for it.
    WriteLock(LockOf(::getppid()));
    port_ = Open(device_);
    EXPECT_EQ(port_, platform::InvalidSerialHandle);
    EXPECT_EQ(Lock(), LockOf(::getppid())); // its lock stays as it was

    // The same device by another name meets the same lock.
    const QString link = QDir(folder_.path()).filePath(QStringLiteral("ttyRZ"));
    ASSERT_TRUE(QFile::link(device_, link));
    EXPECT_EQ(Open(link), platform::InvalidSerialHandle);

    // And the calibrator link reports it as a port it cannot open.
    qputenv("RZ_COM1", QFile::encodeName(device_));
    QString error;
    EXPECT_FALSE(CalibratorOpen(QStringLiteral("COM1"), calibrator_, error));
    EXPECT_EQ(calibrator_, ClosedPort);
    EXPECT_EQ(error, QStringLiteral("Chyba inicializace COM1 (M-141)"));

    // A lock that names no PID may be in the middle of being written: held too.
    WriteLock(QByteArray());
    EXPECT_EQ(Open(device_), platform::InvalidSerialHandle);
}

TEST_F(SerialLock, AStaleLockIsTakenOver)
{
    const pid_t gone = GonePid();
    // The lock file of this format, and of Qt's (PID, program, host, one a line).
    for (const QByteArray& stale : {LockOf(gone), QByteArray::number(gone) + "\nprogram\nhost\n"}) {
        SCOPED_TRACE(stale.toStdString());
        WriteLock(stale);
        port_ = Open(device_);
        ASSERT_NE(port_, platform::InvalidSerialHandle);
        EXPECT_EQ(Lock(), LockOf(::getpid()));
        platform::CloseSerialPort(port_);
        port_ = platform::InvalidSerialHandle;
        EXPECT_FALSE(QFile::exists(LockPath()));
    }
}

TEST_F(SerialLock, APortThatCannotBeOpenedLeavesNoLock)
{
    EXPECT_EQ(Open(QDir(folder_.path()).filePath(QStringLiteral("ttyMissing"))), platform::InvalidSerialHandle);
    EXPECT_TRUE(QDir(folder_.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(SerialLock, WithoutTheLockFolderThePortStillOpens)
{
    qputenv("RZ_LOCK_DIR", QFile::encodeName(QDir(folder_.path()).filePath(QStringLiteral("missing"))));
    port_ = Open(device_);
    EXPECT_NE(port_, platform::InvalidSerialHandle);
    // The flock still keeps a second open of this program out.
    second_ = Open(device_);
    EXPECT_EQ(second_, platform::InvalidSerialHandle);
}

} // namespace
