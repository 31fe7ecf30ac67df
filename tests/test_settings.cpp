// The settings file: what is read into TData, what is written back, and that
// the file keeps everything else it holds.
#include "SettingsFile.h"

#include "core/Dekl.h"
#include "platform/Codepage.h"
#include "platform/IniFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>

namespace {

// Turns a UTF-8 source literal into Windows-1250 bytes through platform::ToCp1250. Test files can
// then be written as readable Czech text yet stored in the encoding the settings file uses.
QByteArray cp1250(const char* utf8) { return platform::ToCp1250(QString::fromUtf8(utf8)); }

// Every byte of a literal that holds NULs, without its terminating one.
template <std::size_t N>
QByteArray withNuls(const char (&literal)[N])
{
    // N counts the NUL the compiler appends, so N - 1 keeps every byte up to it. The embedded NULs
    // stay, where a const char* constructor would stop at the first one.
    return QByteArray(literal, static_cast<qsizetype>(N - 1));
}

// Replaces the settings file with exactly these bytes. An ASSERT_TRUE failure here returns only
// from this helper; the calling test carries on.
void writeSettings(const QByteArray& bytes)
{
    QFile file(SettingsFilePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Every test shares the single path SettingsFilePath gives. Removing the file before and after
// each test keeps one test's file from being read by the next.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override { RemoveSettingsFile(); }
    void TearDown() override { RemoveSettingsFile(); }
};

TEST_F(SettingsTest, FileIsBesideTheProgramNotInTheCurrentDirectory)
{
    QTemporaryDir elsewhere;
    const QString before = QDir::currentPath();
    // The current directory is switched before asking for the path, to show the path does not
    // follow it. It is restored before the check, so a failed expectation leaves the process where
    // it was.
    QDir::setCurrent(elsewhere.path());
    const QString path = SettingsFilePath();
    QDir::setCurrent(before);
    EXPECT_EQ(path, QDir(QCoreApplication::applicationDirPath()).filePath("W_rz204_408.ini"));
}

TEST_F(SettingsTest, DefaultsAndTheIdentityThatStays)
{
    // Connection fields, status text, handle, flag, init parameters and config image are all moved
    // off their defaults so that SetDefaults must reset each one. ModuleIdentity is the one field
    // expected to survive.
    TData data;
    data.InterfaceType = 4;
    data.Address = 9;
    data.Speed = 57600;
    data.IpVersion = 6;
    data.StatusText = "V pořádku";
    data.DriverHandle = 3;
    data.Connected = true;
    data.ModuleIdentity = "RZ-204   v.1.02";
    data.InitParams[5] = 7;
    data.ConfigImage.AinSettings[3].InputRange = 9;
    data.ConfigImage.RegulationUpper[15] = 1.0;
    SetDefaults(&data);

    // A fresh TData supplies the reference InterfaceType, so the check follows the constructor
    // rather than a fixed number.
    TData expected;
    expected.ModuleIdentity = "RZ-204   v.1.02";
    EXPECT_EQ(data.InterfaceType, expected.InterfaceType);
    EXPECT_EQ(data.Address, 1);
    EXPECT_EQ(data.Speed, 9600);
    EXPECT_EQ(data.ParityIndex, 0);
    EXPECT_EQ(data.IsaBaseAddress, 0x300);
    EXPECT_EQ(data.ComPort, 1);
    EXPECT_EQ(data.UdpPort, 5000);
    EXPECT_EQ(data.UdpTimeout, 2000);
    EXPECT_EQ(data.IpVersion, 4);
    EXPECT_EQ(data.EuartChannel, 0);
    EXPECT_EQ(data.StatusText, QStringLiteral("Připojení modulu dosud neinicializováno"));
    EXPECT_EQ(data.DriverHandle, 0);
    EXPECT_FALSE(data.Connected);
    EXPECT_EQ(data.ModuleIdentity, QStringLiteral("RZ-204   v.1.02"));
    EXPECT_EQ(data.InitParams, InitParamBlock{});
    // Equality with a default-constructed ConfigImage covers every region at once. The two fields
    // changed above are also checked by name: 9 returns to 4 and 1.0 returns to 22.0.
    EXPECT_TRUE(data.ConfigImage == ConfigImage{});
    EXPECT_EQ(data.ConfigImage.AinSettings[3].InputRange, 4);
    EXPECT_EQ(data.ConfigImage.RegulationUpper[15], 22.0);

    // The private-range default of the LAN converter address.
    const QStringList ip = data.IpAddress.split('.');
    // Only the first octet is checked, against the three private IPv4 ranges, so the exact default
    // address can change without breaking the test.
    ASSERT_EQ(ip.size(), 4);
    EXPECT_TRUE(ip[0] == "10" || ip[0] == "192" || ip[0] == "172") << data.IpAddress.toStdString();

    // A null pointer must be accepted without a crash; nothing else is checked.
    SetDefaults(nullptr); // does nothing
}

TEST_F(SettingsTest, DefaultConfigImageRestoresEveryRegion)
{
    // Four regions are moved off their defaults and must each come back. InputCount and
    // BlockingLower were never touched and are checked as further default values.
    ConfigImage image;
    image.ModuleSpeedCode = 0;
    image.UserScaling[2].K = 3.0;
    image.DinNegation[0] = 0xFF;
    image.MinActivationTime[4] = 9;
    DefaultConfigImage(image);
    EXPECT_EQ(image.ModuleSpeedCode, 4);
    EXPECT_EQ(image.UserScaling[2].K, 1.0);
    EXPECT_EQ(image.DinNegation[0], 0);
    EXPECT_EQ(image.MinActivationTime[4], 1);
    EXPECT_EQ(image.InputCount, 8);
    EXPECT_EQ(image.BlockingLower[0], 24.0);
}

// One row of the table below. before prepares the TData the load starts from, so a case can show
// whether a key overwrites a prior value or keeps it. result is LoadSettings' return value.
struct LoadCase {
    const char* name;
    const char* file; // UTF-8 here, stored as Windows-1250
    bool result;
    std::function<void(TData&)> before;
    std::function<void(const TData&)> check;
};

TEST_F(SettingsTest, LoadReadsTheKeysOverTheCurrentValues)
{
    // keep leaves the fresh TData as the starting point: Address 1, Speed 9600, ComPort 1,
    // InterfaceType 0.
    const auto keep = [](TData&) {};
    const LoadCase cases[] = {
        {"address keeps its low 8 bits", "[Připojení]\r\nRozhraní=COMx\r\nAdresa=300\r\n", true, keep,
         [](const TData& d) { EXPECT_EQ(d.Address, 44); }},
        {"base address keeps its low 16 bits", "[Připojení]\r\nRozhraní=PCI-639\r\n[PCI-639]\r\nBázová adresa=70000\r\n",
         true, keep,
         [](const TData& d) {
             // 70000 is 0x11170; its low 16 bits, 0x1170, are 4464. The same low-bits rule takes
             // Adresa=300 to 300 & 0xFF = 44 in the case above.
             EXPECT_EQ(d.IsaBaseAddress, 4464);
             EXPECT_EQ(d.InterfaceType, 1);
         }},
        {"\"jkl\" counts as absent", "[Připojení]\r\nRozhraní=jkl\r\nAdresa=5\r\nRychlost=19200\r\n[COMx]\r\nČíslo portu=3\r\n",
         false, keep,
         [](const TData& d) {
             // With the jkl interface text LoadSettings returns false and the keys after it are
             // not taken, so address, speed and port keep their defaults.
             EXPECT_EQ(d.Address, 1);
             EXPECT_EQ(d.Speed, 9600);
             EXPECT_EQ(d.ComPort, 1);
         }},
        {"no interface key", "[Připojení]\r\nAdresa=5\r\n", false, keep,
         [](const TData& d) { EXPECT_EQ(d.Address, 1); }},
        {"interface text in lower case", "[Připojení]\r\nRozhraní=comx\r\nAdresa=7\r\n", true, keep,
         [](const TData& d) {
             // Interface texts match without regard to case: comx is read as type 0, the type
             // saved as COMx.
             EXPECT_EQ(d.InterfaceType, 0);
             EXPECT_EQ(d.Address, 7);
         }},
        {"other interface texts in lower case", "[Připojení]\r\nRozhraní=modbus comx\r\nAdresa=8\r\n", true, keep,
         [](const TData& d) {
             EXPECT_EQ(d.InterfaceType, 0);
             EXPECT_EQ(d.Address, 8);
         }},
        {"unknown text keeps the type it had", "[Připojení]\r\nRozhraní=RS-485\r\n", true,
         [](TData& d) { d.InterfaceType = 3; }, [](const TData& d) { EXPECT_EQ(d.InterfaceType, 3); }},
        {"empty interface text", "[Připojení]\r\nRozhraní=\r\nAdresa=9\r\n", true, keep,
         [](const TData& d) {
             // An empty interface text is not treated like jkl: the load succeeds, gives type 0
             // and still reads the address.
             EXPECT_EQ(d.InterfaceType, 0);
             EXPECT_EQ(d.Address, 9);
         }},
        {"hexadecimal after $", "[Připojení]\r\nRozhraní=COMx\r\nRychlost=$2580\r\n", true,
         [](TData& d) { d.Speed = 1200; }, [](const TData& d) { EXPECT_EQ(d.Speed, 9600); }},
        {"hexadecimal after 0x", "[Připojení]\r\nRozhraní=COMx\r\nRychlost=0x2580\r\n", true,
         [](TData& d) { d.Speed = 1200; }, [](const TData& d) { EXPECT_EQ(d.Speed, 9600); }},
        {"hexadecimal after 0X", "[Připojení]\r\nRozhraní=COMx\r\nRychlost=0X2580\r\n", true,
         [](TData& d) { d.Speed = 1200; }, [](const TData& d) { EXPECT_EQ(d.Speed, 9600); }},
        {"letters keep the value", "[Připojení]\r\nRozhraní=COMx\r\nRychlost=abc\r\nAdresa=12x\r\n", true, keep,
         [](const TData& d) {
             // Text that is only partly numeric, such as 12x, is rejected as a whole rather than
             // read as 12, and the field keeps its value.
             EXPECT_EQ(d.Speed, 9600);
             EXPECT_EQ(d.Address, 1);
         }},
        {"empty value keeps the value", "[Připojení]\r\nRozhraní=COMx\r\nRychlost=\r\n", true,
         [](TData& d) { d.Speed = 1200; }, [](const TData& d) { EXPECT_EQ(d.Speed, 1200); }},
        {"signed 32-bit decimal", "[Připojení]\r\nRozhraní=COMx\r\nRychlost=-5\r\n[RZ-2639]\r\nUDP port=2147483648\r\n"
         "UDP timeout=$FFFFFFFF\r\n[PCI-2647U]\r\nŘadič EUART=-2147483648\r\n",
         true, keep,
         [](const TData& d) {
             // Values are read as signed 32-bit numbers. $FFFFFFFF comes back as -1 and
             // -2147483648 fits, while 2147483648 is one above the maximum and leaves UdpPort at
             // 5000.
             EXPECT_EQ(d.Speed, -5);
             EXPECT_EQ(d.UdpPort, 5000); // out of range: kept
             EXPECT_EQ(d.UdpTimeout, -1);
             EXPECT_EQ(d.EuartChannel, -2147483647 - 1);
         }},
        {"negative address keeps its low bits", "[Připojení]\r\nRozhraní=COMx\r\nAdresa=-1\r\n[COMx]\r\nČíslo portu=257\r\n",
         true, keep,
         [](const TData& d) {
             // -1 keeps its low 8 bits, 255. ComPort ends at 1, which is both its default and the
             // low 8 bits of 257, so this case cannot tell the two apart.
             EXPECT_EQ(d.Address, 255);
             EXPECT_EQ(d.ComPort, 1);
         }},
        {"every key of every interface",
         "[Připojení]\r\nRozhraní=RZ-2639\r\nAdresa=17\r\nRychlost=115200\r\nParita=2\r\n"
         "[PCI-639]\r\nBázová adresa=$280\r\n[COMx]\r\nČíslo portu=4\r\n"
         "[RZ-2639]\r\nIP adresa= 10.1.2.3 \r\nUDP port=6000\r\nUDP timeout=500\r\n[PCI-2647U]\r\nŘadič EUART=3\r\n",
         true, keep,
         [](const TData& d) {
             // With interface RZ-2639 (type 4) the keys of every section are read, not only those
             // of the chosen interface. The blanks around the IP address are dropped.
             EXPECT_EQ(d.InterfaceType, 4);
             EXPECT_EQ(d.Address, 17);
             EXPECT_EQ(d.Speed, 115200);
             EXPECT_EQ(d.ParityIndex, 2);
             EXPECT_EQ(d.IsaBaseAddress, 0x280);
             EXPECT_EQ(d.ComPort, 4);
             EXPECT_EQ(d.IpAddress, QStringLiteral("10.1.2.3"));
             EXPECT_EQ(d.UdpPort, 6000);
             EXPECT_EQ(d.UdpTimeout, 500);
             EXPECT_EQ(d.EuartChannel, 3);
         }},
        {"sections and keys in any case, blanks around", "[ PŘIPOJENÍ ]\r\n  ROZHRANÍ = PCI-2639 \r\nadresa =  12  \r\n", true,
         keep,
         [](const TData& d) {
             // Section and key names match without regard to case, Czech letters included, so
             // PŘIPOJENÍ finds Připojení. Blanks around names and values are dropped.
             EXPECT_EQ(d.InterfaceType, 2);
             EXPECT_EQ(d.Address, 12);
         }},
        {"the first of duplicate keys and sections counts",
         "[Připojení]\r\nRozhraní=USB-2639\r\nAdresa=3\r\nAdresa=4\r\n[Připojení]\r\nRozhraní=COMx\r\nRychlost=1200\r\n",
         true, keep,
         [](const TData& d) {
             // Only the first Připojení section and the first Adresa count: USB-2639 gives type 3
             // and Address 3. Rychlost, which stands only in the second section, is not read, so
             // Speed stays 9600.
             EXPECT_EQ(d.InterfaceType, 3);
             EXPECT_EQ(d.Address, 3);
             EXPECT_EQ(d.Speed, 9600);
         }},
        {"lines without '=' and comments are passed over",
         "; poznámka\r\n[Připojení]\r\nřádek bez rovnítka\r\n;Adresa=9\r\nRozhraní=PCI-2647U\r\nAdresa=6\r\n", true, keep,
         [](const TData& d) {
             // A line starting with a semicolon is a comment, so ;Adresa=9 is ignored. A line
             // without '=' is skipped without ending the section.
             EXPECT_EQ(d.InterfaceType, 6);
             EXPECT_EQ(d.Address, 6);
         }},
        {"lines ending in LF only", "[Připojení]\nRozhraní=Modbus COMx\nAdresa=21\n", true, keep,
         [](const TData& d) {
             // LF-only line ends are read like CR LF; Modbus COMx is type 5.
             EXPECT_EQ(d.InterfaceType, 5);
             EXPECT_EQ(d.Address, 21);
         }},
        {"values in double quotes", "[Připojení]\r\nRozhraní=\"PCI-2639\"\r\nAdresa=\"5\"\r\n"
         "[RZ-2639]\r\nIP adresa= \"10.0.0.8\" \r\n",
         true, keep,
         [](const TData& d) {
             // One pair of matching quotes around a value is removed, after the blanks outside
             // them are dropped.
             EXPECT_EQ(d.InterfaceType, 2);
             EXPECT_EQ(d.Address, 5);
             EXPECT_EQ(d.IpAddress, QStringLiteral("10.0.0.8"));
         }},
        {"values in single quotes", "[Připojení]\r\nRozhraní='Modbus COMx'\r\nRychlost='$4B00'\r\n", true, keep,
         [](const TData& d) {
             // Once the single quotes are removed, $4B00 is hex 0x4B00, which is 19200.
             EXPECT_EQ(d.InterfaceType, 5);
             EXPECT_EQ(d.Speed, 19200);
         }},
        {"what stands inside the quotes is kept as it is",
         "[Připojení]\r\nRozhraní=\" COMx\"\r\nAdresa=\"7 \"\r\nRychlost=\"\"\r\n[RZ-2639]\r\nIP adresa=\"\"\"\r\n",
         true,
         [](TData& d) {
             // Non-default starting values let the checks tell a kept value from one that was
             // read.
             d.InterfaceType = 3;
             d.Speed = 1200;
         },
         [](const TData& d) {
             EXPECT_EQ(d.InterfaceType, 3); // " COMx" is no interface text
             EXPECT_EQ(d.Address, 1);       // "7 " is no whole number
             EXPECT_EQ(d.Speed, 1200);      // empty
             // From """ the outer pair is removed, leaving a single quote character as the
             // address.
             EXPECT_EQ(d.IpAddress, QStringLiteral("\""));
         }},
        {"quotes that do not match stay", "[Připojení]\r\nRozhraní=\"PCI-2639'\r\nAdresa=\"5\r\n[RZ-2639]\r\n"
         "IP adresa=\"10.0.0.8\r\n",
         true, [](TData& d) { d.InterfaceType = 3; },
         [](const TData& d) {
             // Quotes that differ, or lack a partner, stay part of the value. "PCI-2639' names no
             // interface and "5 is no number, while the IP address keeps its leading quote.
             EXPECT_EQ(d.InterfaceType, 3);
             EXPECT_EQ(d.Address, 1);
             EXPECT_EQ(d.IpAddress, QStringLiteral("\"10.0.0.8"));
         }},
        {"a quoted jkl counts as absent", "[Připojení]\r\nRozhraní=\"jkl\"\r\nAdresa=5\r\n", false, keep,
         [](const TData& d) { EXPECT_EQ(d.Address, 1); }},
        {"IP version other than 6 becomes 4", "[Připojení]\r\nRozhraní=COMx\r\n", true,
         [](TData& d) { d.IpVersion = 5; }, [](const TData& d) { EXPECT_EQ(d.IpVersion, 4); }},
        {"IP version 6 stays", "[Připojení]\r\nRozhraní=COMx\r\n", true, [](TData& d) { d.IpVersion = 6; },
         [](const TData& d) { EXPECT_EQ(d.IpVersion, 6); }},
    };
    // Each case writes its own Windows-1250 file over the last one and starts from a fresh TData
    // changed by before. It then checks both the return value and the fields, and SCOPED_TRACE
    // names any failing case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeSettings(cp1250(c.file));
        TData data;
        c.before(data);
        EXPECT_EQ(LoadSettings(&data), c.result);
        c.check(data);
    }
}

TEST_F(SettingsTest, LoadWithoutAFileOrRecord)
{
    // SetUp removed the file, so the load fails and leaves Speed as it was set. Null pointers make
    // both load and save fail, and the failed save must not create the file.
    TData data;
    data.Speed = 1200;
    EXPECT_FALSE(LoadSettings(&data));
    EXPECT_EQ(data.Speed, 1200);
    EXPECT_FALSE(LoadSettings(nullptr));
    EXPECT_FALSE(SaveSettings(nullptr));
    EXPECT_FALSE(QFile::exists(SettingsFilePath()));
}

TEST_F(SettingsTest, LoadDoesNotTakeAUtf8File)
{
    // The same text in UTF-8: its Czech letters are other characters in Windows-1250.
    writeSettings(QByteArray("[P\xC5\x99ipojen\xC3\xAD]\r\nRozhran\xC3\xAD=PCI-2639\r\n"));
    // The section and key names do not match once the bytes are read as Windows-1250. No
    // connection section is found, so the load fails and InterfaceType stays at 0.
    TData data;
    EXPECT_FALSE(LoadSettings(&data));
    EXPECT_EQ(data.InterfaceType, 0);
}

TEST_F(SettingsTest, SaveWritesWindows1250WithCrLf)
{
    // From defaults and with no existing file, the save writes the connection section (interface,
    // address, speed), a blank line, then the COMx section with its port number.
    TData data;
    ASSERT_TRUE(SaveSettings(&data));
    const QByteArray expected = "[P\xF8ipojen\xED]\r\nRozhran\xED=COMx\r\nAdresa=1\r\nRychlost=9600\r\n\r\n"
                                "[COMx]\r\n\xC8\xEDslo portu=1\r\n";
    EXPECT_EQ(ReadSettingsFile(), expected);
}

// A character that Windows-1250 has no code for becomes one '?' in the file;
// the rest of its value is written as it was.
TEST_F(SettingsTest, ACharacterWithoutACodeSpoilsOnlyItself)
{
    TData data;
    data.InterfaceType = LanRz2639;
    // ñ has no Windows-1250 code while ž has one, so each ñ becomes '?' on its own. Reading back
    // keeps the '?' and cannot restore ñ.
    data.IpAddress = QString::fromUtf8("ñ10.0.ñ.7ž");
    ASSERT_TRUE(SaveSettings(&data));
    EXPECT_TRUE(ReadSettingsFile().contains("\r\nIP adresa=?10.0.?.7\x9E\r\n"));
    TData back;
    ASSERT_TRUE(LoadSettings(&back));
    EXPECT_EQ(back.IpAddress, QString::fromUtf8("?10.0.?.7ž"));
}

// One interface type, with the lines its save must write and the keys it must leave out. Adresa
// and Rychlost are checked for every type in the loop.
struct SaveCase {
    std::uint8_t type;
    QStringList present; // "section/key=value" lines that must be in the file
    QStringList absent;  // keys that must not be
};

TEST_F(SettingsTest, SaveWritesTheKeysOfTheInterfaceType)
{
    // Every interface-specific key, for types 2 and 3, whose saves write none of them.
    const QStringList all = {"Parita", "Bázová adresa", "Číslo portu", "IP adresa", "UDP port", "UDP timeout",
                             "Řadič EUART"};
    // Types above 6 are saved with the COMx text and the COMx port key.
    const SaveCase cases[] = {
        {0, {"Rozhraní=COMx", "Číslo portu=3"}, {"Parita", "Bázová adresa", "IP adresa", "UDP port", "UDP timeout", "Řadič EUART"}},
        {1, {"Rozhraní=PCI-639", "Bázová adresa=640"}, {"Parita", "Číslo portu", "IP adresa", "UDP port", "Řadič EUART"}},
        {2, {"Rozhraní=PCI-2639"}, all},
        {3, {"Rozhraní=USB-2639"}, all},
        {4, {"Rozhraní=RZ-2639", "IP adresa=10.0.0.7", "UDP port=6001", "UDP timeout=300"},
         {"Parita", "Bázová adresa", "Číslo portu", "Řadič EUART"}},
        {5, {"Rozhraní=Modbus COMx", "Číslo portu=3", "Parita=2"}, {"Bázová adresa", "IP adresa", "UDP port", "Řadič EUART"}},
        {6, {"Rozhraní=PCI-2647U", "Řadič EUART=2"}, {"Parita", "Bázová adresa", "Číslo portu", "IP adresa", "UDP port"}},
        {7, {"Rozhraní=COMx", "Číslo portu=3"}, {"Parita", "Bázová adresa", "IP adresa", "Řadič EUART"}},
        {255, {"Rozhraní=COMx", "Číslo portu=3"}, {"Parita", "Bázová adresa", "IP adresa", "Řadič EUART"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.type));
        // The save keeps keys already in the file, so the file is removed each round. Otherwise
        // keys left by the previous type could satisfy these checks.
        RemoveSettingsFile();
        TData data;
        data.InterfaceType = c.type;
        data.Address = 33;
        data.Speed = 38400;
        data.ParityIndex = 2;
        data.IsaBaseAddress = 0x280;
        data.ComPort = 3;
        data.IpAddress = "10.0.0.7";
        data.UdpPort = 6001;
        data.UdpTimeout = 300;
        data.EuartChannel = 2;
        ASSERT_TRUE(SaveSettings(&data));
        // Splitting the decoded text on CR LF gives whole lines. A present entry must equal a line
        // exactly, and an absent key is looked for only at a line start followed by '='.
        const QStringList lines = platform::FromCp1250(ReadSettingsFile()).split("\r\n");
        for (const QString& line : c.present + QStringList{"Adresa=33", "Rychlost=38400"})
            EXPECT_TRUE(lines.contains(line)) << line.toStdString();
        for (const QString& key : c.absent)
            for (const QString& line : lines)
                EXPECT_FALSE(line.startsWith(key + "=")) << line.toStdString();

        // Read back into fresh defaults: the type (COMx above 6) and its keys.
        TData back;
        ASSERT_TRUE(LoadSettings(&back));
        // The type is read back from the interface text: 7 and 255 were written as COMx and so
        // return as 0.
        EXPECT_EQ(back.InterfaceType, c.type > 6 ? 0 : c.type);
        EXPECT_EQ(back.Address, 33);
        EXPECT_EQ(back.Speed, 38400);
    }
}

TEST_F(SettingsTest, KeysOfOtherInterfacesStayInTheFile)
{
    // The first save writes the Modbus COMx keys. The second save, for PCI-2639, writes none of
    // them, yet Parita=2 and Číslo portu=4 remain. A load then takes them even though the fields
    // were reset before that save.
    TData data;
    data.InterfaceType = ComModbus;
    data.ParityIndex = 2;
    data.ComPort = 4;
    ASSERT_TRUE(SaveSettings(&data));

    data.InterfaceType = Pci2639;
    data.ParityIndex = 0;
    data.ComPort = 1;
    ASSERT_TRUE(SaveSettings(&data));
    const QString text = platform::FromCp1250(ReadSettingsFile());
    EXPECT_TRUE(text.contains("Parita=2\r\n"));
    EXPECT_TRUE(text.contains("Číslo portu=4\r\n"));
    EXPECT_TRUE(text.contains("Rozhraní=PCI-2639\r\n"));

    TData next;
    ASSERT_TRUE(LoadSettings(&next));
    EXPECT_EQ(next.InterfaceType, Pci2639);
    EXPECT_EQ(next.ParityIndex, 2);
    EXPECT_EQ(next.ComPort, 4);
}

TEST_F(SettingsTest, SaveKeepsEveryOtherLineAndUpdatesInPlace)
{
    // The file holds a comment, a foreign key inside the connection section, a foreign section, a
    // line without '=', and bytes that are not Windows-1250 text.
    writeSettings(cp1250("; nastavení programu\r\n"
                         "[Připojení]\r\n"
                         "Rozhraní=PCI-2639\r\n"
                         "Jiný klíč=x\r\n"
                         "Adresa=5\r\n"
                         "\r\n"
                         "[Cizí sekce]\r\n"
                         "klíč=hodnota\r\n"
                         "řádek bez rovnítka\r\n")
                  + "utf8=\xC5\xBE\x81\r\n"); // bytes that are no Windows-1250 text stay as they are
    TData data;
    data.Address = 7;
    ASSERT_TRUE(SaveSettings(&data));
    // Known keys change in place and the missing Rychlost is added after the section's last key,
    // before its blank line. Every other line stays byte for byte, and the missing COMx section is
    // appended at the end after a blank line.
    const QByteArray expected = cp1250("; nastavení programu\r\n"
                                       "[Připojení]\r\n"
                                       "Rozhraní=COMx\r\n"
                                       "Jiný klíč=x\r\n"
                                       "Adresa=7\r\n"
                                       "Rychlost=9600\r\n"
                                       "\r\n"
                                       "[Cizí sekce]\r\n"
                                       "klíč=hodnota\r\n"
                                       "řádek bez rovnítka\r\n")
                                + "utf8=\xC5\xBE\x81\r\n" + cp1250("\r\n[COMx]\r\nČíslo portu=1\r\n");
    EXPECT_EQ(ReadSettingsFile(), expected);
}

TEST_F(SettingsTest, BrokenFilesNeitherCrashNorStopTheNextSave)
{
    // Each file is damaged in its own way: empty, line ends only, unclosed brackets, keys before
    // any section, embedded NULs, a 200000-byte line without an end, and a UTF-8 byte-order mark.
    const QByteArray files[] = {
        QByteArray(),
        QByteArray("\r\n\r\n\n\r"),
        QByteArray("["),
        QByteArray("[]\r\n=\r\n==\r\n"),
        cp1250("[Připojení"),                      // no closing bracket
        cp1250("Rozhraní=PCI-2639\r\nAdresa=9\r\n"), // keys before any section
        cp1250("[Připojení]\r\nRozhraní"),          // no '=' and no line end
        withNuls("\x00\x01\xFF[\x00]\r\n\x81\x83=\x98\r\n"),
        QByteArray(200000, 'a'),
        QByteArray("\xEF\xBB\xBF") + cp1250("[Připojení]\r\nRozhraní=PCI-2639\r\n"),
    };
    for (const QByteArray& bytes : files) {
        SCOPED_TRACE(bytes.left(20).toHex().toStdString());
        writeSettings(bytes);
        TData data;
        // The load result is ignored, since only the absence of a crash matters. The TData is then
        // reset so the save depends on the file alone.
        LoadSettings(&data);
        data = TData{};
        data.InterfaceType = Usb2639;
        data.Address = 99;
        ASSERT_TRUE(SaveSettings(&data));
        TData back;
        EXPECT_TRUE(LoadSettings(&back));
        EXPECT_EQ(back.InterfaceType, Usb2639);
        EXPECT_EQ(back.Address, 99);
        // What stood before the first line end is still at the start of the file.
        qsizetype end = 0;
        // Whatever stands before the first CR or LF must still open the file after the save. For
        // the 200000-byte file that is the whole content.
        while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n')
            ++end;
        EXPECT_TRUE(ReadSettingsFile().startsWith(bytes.left(end)));
    }
}

TEST_F(SettingsTest, AFileThatCannotBeWrittenIsReported)
{
    // A folder in the file's place: neither readable as a file nor writable,
    // even for a user the system lets write anything.
    ASSERT_TRUE(QDir().mkpath(SettingsFilePath()));
    // A directory stands where the file should be: the load fails, and the save fails with a
    // non-empty reason through its optional error parameter.
    TData data;
    EXPECT_FALSE(LoadSettings(&data));
    QString error;
    EXPECT_FALSE(SaveSettings(&data, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(IniFile, MissingFileSectionAndKeyGiveTheDefault)
{
    QTemporaryDir dir;
    // With no file, every read gives its default. After a write, only that section and key give
    // the written value.
    platform::IniFile ini(dir.filePath("a.ini"));
    EXPECT_EQ(ini.ReadString("S", "k", "d"), QStringLiteral("d"));
    EXPECT_EQ(ini.ReadInteger("S", "k", 42), 42);
    ASSERT_TRUE(ini.WriteString("S", "k", "v"));
    EXPECT_EQ(ini.ReadString("S", "k", "d"), QStringLiteral("v"));
    EXPECT_EQ(ini.ReadString("S", "other", "d"), QStringLiteral("d"));
    EXPECT_EQ(ini.ReadString("T", "k", "d"), QStringLiteral("d"));
    // Integers round-trip with their sign.
    ASSERT_TRUE(ini.WriteInteger("S", "n", -12));
    EXPECT_EQ(ini.ReadInteger("S", "n", 0), -12);
}

TEST(IniFile, AValueCannotSplitItsLine)
{
    QTemporaryDir dir;
    platform::IniFile ini(dir.filePath("a.ini"));
    // A value holding CR LF reads back only up to its first line end. The text after it adds no
    // section or key.
    ASSERT_TRUE(ini.WriteString("S", "IP adresa", "10.0.0.1\r\n[Připojení]\r\nRozhraní=PCI-639"));
    EXPECT_EQ(ini.ReadString("S", "IP adresa", ""), QStringLiteral("10.0.0.1"));
    EXPECT_EQ(ini.ReadString("Připojení", "Rozhraní", "none"), QStringLiteral("none"));
}

TEST(IniFile, WriteFailureSaysWhy)
{
    QTemporaryDir dir;
    QFile plain(dir.filePath("plain"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    // The folder part of this path is a regular file, so the write fails, a reason is given and
    // the read still gives the default.
    platform::IniFile ini(dir.filePath("plain/a.ini")); // below a file: never writable
    EXPECT_FALSE(ini.WriteString("S", "k", "v"));
    EXPECT_FALSE(ini.LastError().isEmpty());
    EXPECT_EQ(ini.ReadString("S", "k", "d"), QStringLiteral("d"));
}

} // namespace
