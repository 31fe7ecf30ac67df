// The calibrator link against the simulated M-141 calibrator on a real
// pseudo-terminal: the port name mapping, opening and holding the port, the
// line settings, the exact bytes of every command line, the identification
// with its pause and collection time, a port that vanishes, and the
// stand-alone simulated calibrator whose output reaches the simulated module.

#include "PrintTo.h"
#include "SimCalibratorPort.h"
#include "SimControl.h"
#include "SimLink.h"
#include "VirtualClock.h"

#include "calibration/KalibratorM141.h"
#include "core/Nxxx639.h"
#include "platform/ComPorts.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

// The link reports the first text when an identification fails and the second when a reset fails.
// Identity is what a successful identification of the simulated instrument gives: its 24-character
// reply behind a fixed prefix.
const QString CommunicationError = QStringLiteral("Chyba komunikace s kalibrátorem M-141");
const QString ConnectionError = QStringLiteral("Chyba připojení kalibrátoru M-141");
const QString Identity = QStringLiteral("Typ = SIM M-141 CALIBRATOR 1.0");

// An environment variable set for one test and put back afterwards.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const QByteArray& value) : name_(name)
    {
        // Only a variable that is already set has its old value kept, so an unset one is unset
        // again afterwards rather than left empty. A value that is set but empty, like RZ_COM4
        // below, is put back as empty.
        if (qEnvironmentVariableIsSet(name))
            previous_ = qgetenv(name);
        qputenv(name, value);
    }
    ~ScopedVariable()
    {
        if (previous_)
            qputenv(name_, *previous_);
        else
            qunsetenv(name_);
    }

private:
    const char* name_;
    std::optional<QByteArray> previous_;
};

// Each test gets its own virtual clock and simulated calibrator. calibrator_ is declared after
// clock_, so it is built after the clock it takes. Both handles start closed, so TearDown can
// close them whether or not a test opened them.
class CalibratorLink : public ::testing::Test {
protected:
    // Closing a closed handle does nothing, as the double close below shows. Both handles can
    // therefore be closed unconditionally, and the device is free again for the next test.
    void TearDown() override
    {
        CalibratorClose(port_);
        CalibratorClose(second_);
    }

    // Opens COM1 on the simulated calibrator.
    void Open()
    {
        // The error starts non-empty so the check below shows that a successful open cleared it
        // rather than leaving it untouched.
        QString error = QStringLiteral("x");
        ASSERT_TRUE(CalibratorOpen(QStringLiteral("COM1"), port_, error));
        EXPECT_NE(port_, ClosedPort);
        EXPECT_EQ(error, QString());
    }

    // Gives the pauses recorded from index from onwards, so a test checks only the pauses of one
    // call. With three pauses recorded before, SleepsSince(3) gives the fourth and later ones.
    std::vector<int> SleepsSince(std::size_t from) const
    {
        return {clock_.Sleeps().begin() + static_cast<long>(from), clock_.Sleeps().end()};
    }

    VirtualClock clock_;
    SimCalibratorPort calibrator_{clock_};
    CalibratorHandle port_ = ClosedPort;
    CalibratorHandle second_ = ClosedPort;
};

} // namespace

// COMn maps to /dev/ttyS with n minus 1 unless RZ_COMn is set, and a set value wins even when
// empty (COM4 gives ""). The name is matched without regard to case. COM0, a leading zero, a
// trailing blank, another prefix or no number gives an empty path.
TEST(ComPorts, WindowsNamesMapToDevicePaths)
{
    ScopedVariable com2("RZ_COM2", "/tmp/some-device");
    ScopedVariable com4("RZ_COM4", "");
    // These are removed so that COM1 and COM12 show the built-in mapping whatever the environment
    // holds.
    qunsetenv("RZ_COM1");
    qunsetenv("RZ_COM12");
    const struct {
        const char* name;
        const char* path;
    } cases[] = {
        {"COM1", "/dev/ttyS0"}, {"com3", "/dev/ttyS2"}, {"COM12", "/dev/ttyS11"}, {"COM2", "/tmp/some-device"},
        {"COM4", ""},           {"COM0", ""},           {"COM01", ""},           {"LPT1", ""},
        {"COM", ""},            {"COM1 ", ""},          {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::ComDevicePath(QString::fromLatin1(c.name)), QString::fromLatin1(c.path)) << c.name;
}

// Each case points RZ_COMn at a path that cannot be opened, or at an empty value, which maps to no
// path. The error names the port as it was given.
TEST_F(CalibratorLink, AMissingDeviceFailsWithTheNameOfThePort)
{
    const struct {
        const char* name;
        QByteArray path;
    } cases[] = {{"COM1", "/nonexistent/ttyRZ"}, {"COM1", ""}, {"COM3", "/dev/null/x"}};
    for (const auto& c : cases) {
        ScopedVariable device(QByteArray("RZ_").append(c.name).constData(), c.path);
        QString error;
        // The port is preset to a non-closed value so the check below shows that a failed open
        // writes ClosedPort.
        CalibratorHandle port = 7;
        EXPECT_FALSE(CalibratorOpen(QString::fromLatin1(c.name), port, error));
        EXPECT_EQ(port, ClosedPort);
        EXPECT_EQ(error, QStringLiteral("Chyba inicializace %1 (M-141)").arg(QString::fromLatin1(c.name)));
    }
}

// The test reads back what the link set on the line: 19200 Bd both ways, eight data bits, no
// parity, one stop bit and no flow control. There is no character translation, canonical mode or
// echo, and VMIN and VTIME are both 0, so a read returns at once with whatever is waiting.
TEST_F(CalibratorLink, OpeningSetsUpTheLine)
{
    Open();
    // This is a second descriptor on the same device, opened apart from CalibratorOpen. It is
    // closed before the checks, since tcgetattr has already copied the settings into t.
    const int fd = ::open(calibrator_.DevicePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    termios t{};
    ASSERT_EQ(::tcgetattr(fd, &t), 0);
    ::close(fd);
    EXPECT_EQ(::cfgetospeed(&t), static_cast<speed_t>(B19200));
    EXPECT_EQ(::cfgetispeed(&t), static_cast<speed_t>(B19200));
    EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP | INPCK), 0u);
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
    EXPECT_EQ(t.c_oflag & OPOST, 0u);
    EXPECT_EQ(t.c_cc[VMIN], 0);
    EXPECT_EQ(t.c_cc[VTIME], 0);
}

// The hold follows the device, not the name: a symbolic link to the same device under COM2 is
// refused too. After the close, COM1 opens again, and the second close of port_ leaves it closed
// without harm.
TEST_F(CalibratorLink, ASecondOpenFailsWhileTheFirstHoldsThePort)
{
    Open();
    QString error;
    EXPECT_FALSE(CalibratorOpen(QStringLiteral("COM1"), second_, error));
    EXPECT_EQ(second_, ClosedPort);
    EXPECT_EQ(error, QStringLiteral("Chyba inicializace COM1 (M-141)"));

    // The same device under another name is the same port.
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("ttyRZ"));
    ASSERT_TRUE(QFile::link(QString::fromStdString(calibrator_.DevicePath()), link));
    ScopedVariable com2("RZ_COM2", link.toLocal8Bit());
    EXPECT_FALSE(CalibratorOpen(QStringLiteral("COM2"), second_, error));
    EXPECT_EQ(error, QStringLiteral("Chyba inicializace COM2 (M-141)"));

    // Released by the close, and a closed port is closed again harmlessly.
    CalibratorClose(port_);
    EXPECT_EQ(port_, ClosedPort);
    CalibratorClose(port_);
    // The port is reopened into second_, which TearDown closes.
    EXPECT_TRUE(CalibratorOpen(QStringLiteral("COM1"), second_, error));
    EXPECT_EQ(error, QString());
}

// Each command goes out as its text followed by a single LF, with no CR. DcVoltage puts its
// argument after "VOLT " exactly as given, so " 0.005" yields two blanks. All twelve lines are
// written before the one Serve, and the instrument ends in the state of the last lines: output off
// at -0.035 V.
TEST_F(CalibratorLink, EveryCommandLineGoesOutAsItsExactBytes)
{
    Open();
    const QStringList lines = {M141::Reset,
                               M141::ZeroVolts,
                               M141::RangeSetPoints[0],
                               M141::RangeSetPoints[1],
                               M141::RangeSetPoints[2],
                               M141::RangeSetPoints[3],
                               M141::RangeSetPoints[4],
                               M141::RangeSetPoints[5],
                               M141::DcVoltage(QStringLiteral(" 0.005")),
                               M141::DcVoltage(QStringLiteral("-0.035")),
                               M141::OutputOn,
                               M141::OutputOff};
    for (const QString& line : lines)
        CalibratorSend(port_, line);
    // The simulated side takes what the link wrote here, and Received is read only after it.
    calibrator_.Serve();
    EXPECT_EQ(calibrator_.Server().Received(), "*RST\n"
                                                "FUNC DC;:VOLT 0\n"
                                                "FUNC DC;:VOLT 0.030\n"
                                                "FUNC DC;:VOLT 0.060\n"
                                                "FUNC DC;:VOLT 0.120\n"
                                                "FUNC DC;:VOLT 0.240\n"
                                                "FUNC DC;:VOLT 0.500\n"
                                                "FUNC DC;:VOLT 1.000\n"
                                                "FUNC DC;:VOLT  0.005\n"
                                                "FUNC DC;:VOLT -0.035\n"
                                                "OUTP ON\n"
                                                "OUTP OFF\n");
    // The instrument takes every one of them.
    EXPECT_EQ(calibrator_.Calibrator().Errors(), 0);
    EXPECT_FALSE(calibrator_.Calibrator().OutputOn());
    EXPECT_DOUBLE_EQ(calibrator_.Calibrator().Volts(), -0.035);
}

// On a closed handle, a send writes nothing and a reset reports success with an empty text and no
// pause. The text starts as "x" to show that the reset cleared it.
TEST_F(CalibratorLink, AClosedPortSendsNothingAndItsResetSucceedsEmpty)
{
    CalibratorSend(ClosedPort, M141::Reset);
    QString text = QStringLiteral("x");
    EXPECT_TRUE(CalibratorReset(ClosedPort, text));
    EXPECT_EQ(text, QString());
    EXPECT_TRUE(clock_.Sleeps().empty());
    calibrator_.Serve();
    EXPECT_EQ(calibrator_.Server().Received(), "");

    // Closed again after it was open: the same.
    Open();
    CalibratorClose(port_);
    CalibratorSend(port_, M141::OutputOn);
    calibrator_.Serve();
    EXPECT_EQ(calibrator_.Server().Received(), "");
}

namespace {

// One identification scenario: the instrument's reply, how the server hands it out, the expected
// result and text, and the expected count of 1 ms polls after the 100 ms pause.
struct IdentifyCase {
    const char* name;
    std::string reply; // what "*IDN?" answers, terminator included
    // This is empty in the cases whose reply is there at once when the collection starts.
    std::vector<simcal::PtyServer::Piece> delivery;
    bool ok;
    QString text;
    int polls; // the 1 ms pauses of the collection
};

} // namespace

// Times are from the end of the 100 ms pause, when the collection starts.
TEST_F(CalibratorLink, TheIdentificationTakesExactly25CharactersWithin250Ms)
{
    // The collection polls every 1 ms and stops once 25 or more characters are in, or after 251
    // polls. Exactly 25 characters give the first 24 behind "Typ = ", with either terminator
    // accepted. Receiving 26 or more at once fails after one poll. Pieces ending at 240 ms succeed
    // after 240 polls, and a last piece at 250 ms succeeds after 250. A reply that stays short (21
    // characters) or starts at 260 ms fails after 251 polls.
    const std::string id24 = "SIM M-141 CALIBRATOR 1.0";
    const IdentifyCase cases[] = {
        {"24 + LF", id24 + "\n", {}, true, Identity, 1},
        {"24 + CR, any terminator", id24 + "\r", {}, true, Identity, 1},
        {"24 + CR LF in one piece", id24 + "\r\n", {}, false, CommunicationError, 1},
        {"pieces within 250 ms", "ABCDEFGHIJ" "KLMNOPQRST" "UVWX\n",
         {{0, 10}, {120, 10}, {240, 0}}, true, QStringLiteral("Typ = ABCDEFGHIJKLMNOPQRSTUVWX"), 240},
        {"the last piece at 250 ms", id24 + "\n", {{0, 20}, {250, 0}}, true, Identity, 250},
        {"a reply that starts after 250 ms", id24 + "\n", {{260, 0}}, false, CommunicationError, 251},
        {"too short", "SIM M-141 CALIBRATOR\n", {}, false, CommunicationError, 251},
        {"too long at once", id24 + "\n\n\n\n", {}, false, CommunicationError, 1},
        {"nothing", "", {}, false, CommunicationError, 251},
    };
    Open();
    for (const IdentifyCase& c : cases) {
        SCOPED_TRACE(c.name);
        calibrator_.Calibrator().SetIdentificationReply(c.reply, "");
        calibrator_.Server().SetDelivery(c.delivery);
        calibrator_.Server().ClearReceived();
        const std::size_t before = clock_.Sleeps().size();
        QString text;
        EXPECT_EQ(CalibratorIdentify(port_, text), c.ok);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(calibrator_.Server().Received(), "*IDN?\n");
        // The expected pauses are one 100 ms pause after *IDN? and then one 1 ms pause per poll.
        // For the case whose last piece comes at 250 ms, this is 100 followed by 250 ones.
        std::vector<int> sleeps{100};
        sleeps.insert(sleeps.end(), static_cast<std::size_t>(c.polls), 1);
        EXPECT_EQ(SleepsSince(before), sleeps);
        // Whatever came late is dropped before the next case.
        clock_.Advance(1000);
        calibrator_.Serve();
        char drain[256];
        while (platform::ReadSerialPort(port_, drain, sizeof drain) > 0) {
        }
    }
}

// The instrument is first put at 0.5 V with the output on, through its own Receive. The reset
// sends *RST, pauses 100 ms, then identifies with its own 100 ms pause and one poll, and the *RST
// turns the output off. A reset whose identification gets no reply fails with the connection text,
// not the communication one.
TEST_F(CalibratorLink, AResetSendsRstThenIdentifies)
{
    Open();
    calibrator_.Calibrator().Receive("FUNC DC;:VOLT 0.5;:OUTP ON\n");
    ASSERT_TRUE(calibrator_.Calibrator().OutputOn());
    QString text;
    EXPECT_TRUE(CalibratorReset(port_, text));
    EXPECT_EQ(text, Identity);
    EXPECT_EQ(calibrator_.Server().Received(), "*RST\n*IDN?\n");
    EXPECT_EQ(clock_.Sleeps(), (std::vector<int>{100, 100, 1}));
    EXPECT_FALSE(calibrator_.Calibrator().OutputOn());

    calibrator_.Calibrator().SetIdentificationReply("", "");
    EXPECT_FALSE(CalibratorReset(port_, text));
    EXPECT_EQ(text, ConnectionError);
    EXPECT_NE(port_, ClosedPort); // the link never closes the port itself
}

// Once the server side is gone, a send returns without blocking and identification and reset fail
// with their texts. The close still marks the handle closed, but COM1 can no longer be opened.
TEST_F(CalibratorLink, APortThatVanishesDeliversNothingAndBlocksNothing)
{
    Open();
    calibrator_.Server().Disconnect();
    CalibratorSend(port_, M141::OutputOn);
    QString text;
    EXPECT_FALSE(CalibratorIdentify(port_, text));
    EXPECT_EQ(text, CommunicationError);
    EXPECT_FALSE(CalibratorReset(port_, text));
    EXPECT_EQ(text, ConnectionError);
    CalibratorClose(port_);
    EXPECT_EQ(port_, ClosedPort);
    QString error;
    EXPECT_FALSE(CalibratorOpen(QStringLiteral("COM1"), port_, error));
}

TEST_F(CalibratorLink, ASendIntoAFullLineGivesUp)
{
    Open();
    // Nothing reads the instrument's side: fill the line until it takes no more.
    const int fd = ::open(calibrator_.DevicePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    const std::string block(4096, 'x');
    // The descriptor is non-blocking, so the loop ends as soon as a write takes no data and
    // returns 0 or -1.
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    ::close(fd);
    // The write waits for room a bounded time, a fraction of a second for a
    // short line, and gives up: the window is never frozen by a stuck line.
    QElapsedTimer sending;
    sending.start();
    CalibratorSend(port_, M141::OutputOff);
    // The time is measured on the real clock with QElapsedTimer.
    EXPECT_LT(sending.elapsed(), 2000);
}

// Byte 2 of the input settings block sets input 0's range, and measured reads the service register
// Measured0 and decodes its four bytes. own is the reading with the calibrator's output off. With
// the output on, the 0.120 V set point reads as 120.0, and switching the output off gives own
// back.
TEST_F(CalibratorLink, TheOutputReachesTheSimulatedModule)
{
    SimReset();
    TData data;
    ASSERT_TRUE(ConnectSim(data));
    SimSetBlockByte(AinSettingsBlock, 0, 2); // input 0 on +/- 150 mV
    const auto measured = [&] {
        const ModuleReply r = ModuleExchange(data.InterfaceType, data.DriverHandle, data.Address,
                                             ReadServiceRegister(ServiceRegister::Measured0));
        return DecodeValue(r.B1, r.B2, r.B3, r.B4);
    };
    const double own = measured();
    Open();
    CalibratorSend(port_, M141::RangeSetPoints[2]);
    calibrator_.Serve();
    EXPECT_DOUBLE_EQ(measured(), own); // the output is still off
    CalibratorSend(port_, M141::OutputOn);
    calibrator_.Serve();
    EXPECT_DOUBLE_EQ(measured(), 120.0);
    CalibratorSend(port_, M141::OutputOff);
    calibrator_.Serve();
    EXPECT_DOUBLE_EQ(measured(), own);
    DisconnectSim(data);
}

#ifdef RZ_SIMCAL_PROGRAM
// The stand-alone simulated calibrator in a process of its own, on the real
// clock: the program finds it by RZ_COM1, and its output reaches the simulated
// module of this process through the state file.
TEST(StandAloneSimulatedCalibrator, ServesTheProgramAndDrivesTheModule)
{
    // The state file lives in a temporary directory. Its path is the program's only argument and
    // also reaches this process through RZ_SIMCAL_STATE.
    QTemporaryDir dir;
    const QString state = dir.filePath(QStringLiteral("simcal.state"));
    QProcess simcal;
    simcal.setProcessChannelMode(QProcess::SeparateChannels);
    simcal.start(QStringLiteral(RZ_SIMCAL_PROGRAM), {state});
    ASSERT_TRUE(simcal.waitForStarted(5000));
    QByteArray path;
    // The program's first output line is its device path. Stdout is read in waits of up to 100 ms,
    // at most 100 of them, until the text ends with a newline.
    for (int i = 0; i < 100 && !path.endsWith('\n'); ++i) {
        simcal.waitForReadyRead(100);
        path += simcal.readLine();
    }
    path = path.trimmed();
    ASSERT_TRUE(path.startsWith("/dev/")) << path.toStdString();

    // COM1 now maps to the program's device, so CalibratorOpen finds it by the usual name.
    ScopedVariable com1("RZ_COM1", path);
    ScopedVariable stateFile("RZ_SIMCAL_STATE", state.toLocal8Bit());
    SimReset();
    TData data;
    ASSERT_TRUE(ConnectSim(data));
    // Byte 3 gives the wider range, so the 0.240 V of RangeSetPoints[3] fits and reads as 240.0.
    SimSetBlockByte(AinSettingsBlock, 0, 3); // +/- 300 mV
    const auto measured = [&] {
        const ModuleReply r = ModuleExchange(data.InterfaceType, data.DriverHandle, data.Address,
                                             ReadServiceRegister(ServiceRegister::Measured0));
        return DecodeValue(r.B1, r.B2, r.B3, r.B4);
    };

    CalibratorHandle port = ClosedPort;
    QString text;
    ASSERT_TRUE(CalibratorOpen(QStringLiteral("COM1"), port, text));
    EXPECT_TRUE(CalibratorReset(port, text));
    EXPECT_EQ(text, Identity);
    CalibratorSend(port, M141::RangeSetPoints[3]);
    CalibratorSend(port, M141::OutputOn);
    double value = 0.0;
    QElapsedTimer waited;
    waited.start();
    // The other process runs on the real clock, so the reading is polled every 5 ms for up to 5 s
    // until the output arrives through the state file.
    while ((value = measured()) != 240.0 && waited.elapsed() < 5000)
        QThread::msleep(5);
    EXPECT_DOUBLE_EQ(value, 240.0);
    CalibratorClose(port);

    simcal.terminate();
    EXPECT_TRUE(simcal.waitForFinished(5000));
    // Gone, it leaves its output off.
    EXPECT_DOUBLE_EQ(measured(), 4.0);
    DisconnectSim(data);
}
#endif
