// The connection dialog through its real controls, the real driver layer and
// the simulated driver libraries: what reaches the driver, what the dialog
// shows, and what TData holds after each outcome.
#include "PrintTo.h"
#include "SettingsFile.h"
#include "SimControl.h"
#include "SimLink.h"
#include "StatusRecorder.h"
#include "core/Hlavni.h"
#include "core/Nxxx639.h"
#include "core/Pripojeni.h"
#include "rz_driver.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// Converts the simulator's text for an error code from UTF-8, so expected failure statuses are
// built from the same text the simulated driver reports.
QString SimText(int code) { return QString::fromUtf8(SimDriverText(code)); }

// After a good connect the status is this prefix followed directly by TData::ModuleIdentity; the
// trailing spaces are part of the expected text.
const QString SuccessPrefix = QStringLiteral("Připojení úspěšně inicializováno. Připojen modul   ");
// The driver's own text follows this prefix when initialisation or configuration is refused;
// identification failures show the driver text without it.
const QString InitFailurePrefix = QStringLiteral("Chyba inicializace připojení - ");

// Pads the given leading words with zeros to sixteen words, the init block length expected for LAN
// and EUART; e.g. Block16({0, 0, 0, 2}) has 2 in word 3 and zeros in words 0 to 2 and 4 to 15.
std::vector<std::int32_t> Block16(std::initializer_list<std::int32_t> first)
{
    std::vector<std::int32_t> words(first);
    words.resize(16, 0);
    return words;
}

// Each test starts with simulated firmware "1.23", so identities read "v.1.23", and with a shown
// dialog bound to the fixture's data_ record.
class ConnectionDialog : public SimTest {
public:
    void SetUp() override
    {
        SimTest::SetUp();
        SimSetFirmware("1.23");
        Open();
    }
    void TearDown() override
    {
        // The dialog is destroyed before the base teardown runs, while the simulator state it may
        // still touch exists.
        dialog_.reset();
        SimTest::TearDown();
    }

    // A fresh dialog on data_, shown as the main window shows it.
    void Open()
    {
        // Replacing the pointer destroys any earlier dialog; tests call Open again to see how a
        // fresh dialog reads data_ when shown.
        dialog_ = std::make_unique<TFormPripojeni>();
        // Data is set before show because showing is what fills the controls from the record, as
        // ShowFillsTheControlsFromTData checks.
        dialog_->Data = &data_;
        dialog_->show();
    }

    template <class W>
    W* Control(const char* name)
    {
        // A missing object name is recorded as a test failure, but nullptr is still returned to
        // the caller.
        auto* w = dialog_->findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QLineEdit* Edit(const char* name) { return Control<QLineEdit>(name); }
    QComboBox* Combo(const char* name) { return Control<QComboBox>(name); }
    QLabel* Label(const char* name) { return Control<QLabel>(name); }
    QString Status() { return Label("Panel1")->text(); }

    // The operator picks an entry of a list.
    void Choose(const char* combo, int index)
    {
        QComboBox* box = Combo(combo);
        // setCurrentIndex alone does not run the dialog's change handler, as
        // ASelectionTheProgramMakesFiresNoChangeHandler shows, so activated is emitted as an
        // operator's pick would emit it.
        box->setCurrentIndex(index);
        emit box->activated(index);
    }
    void Type(const char* edit, const QString& text) { Edit(edit)->setText(text); }
    // Button1 starts the connect; the dialog reads all entries only at this point.
    void Connect() { Control<QPushButton>("Button1")->click(); }

    // Connects over the COM port with the defaults and forgets the log.
    void ConnectOnce()
    {
        Connect();
        // ASSERT_TRUE in a void helper returns only from the helper, so the calling test goes on
        // after the recorded failure.
        ASSERT_TRUE(Status().startsWith(SuccessPrefix)) << Status().toStdString();
        // Clearing the log makes later call counts cover only the next attempt, while the link
        // just opened stays open.
        SimClearLog();
    }

    std::unique_ptr<TFormPripojeni> dialog_;
};

} // namespace

// ---------------------------------------------------------------------------
// Lookup routines and the reading of typed integers.

TEST(ConnectionLookup, SpeedTimeoutAndParityTables)
{
    // Index i maps to speeds[i] and back; the reply timeout is 1000 for the two slowest speeds
    // (600, 1200) and 500 for the rest.
    const std::int32_t speeds[] = {600, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
    for (std::uint8_t i = 0; i < 9; ++i) {
        EXPECT_EQ(SpeedFromIndex(i), speeds[i]);
        EXPECT_EQ(IndexFromSpeed(speeds[i]), i);
        EXPECT_EQ(TimeoutFromSpeedIndex(i), i < 2 ? 1000 : 500) << int(i);
    }
    // Any index past 8 falls back to 9600, and any speed not in the table gives index 4, the index
    // of 9600.
    EXPECT_EQ(SpeedFromIndex(9), 9600);
    EXPECT_EQ(SpeedFromIndex(255), 9600);
    EXPECT_EQ(IndexFromSpeed(0), 4);
    EXPECT_EQ(IndexFromSpeed(9601), 4);
    EXPECT_EQ(IndexFromSpeed(-600), 4);
    EXPECT_EQ(TimeoutFromSpeedIndex(9), 500);

    EXPECT_EQ(ParityCode(0), 1); // sudá
    EXPECT_EQ(ParityCode(1), 2); // lichá
    EXPECT_EQ(ParityCode(2), 0); // žádná
    // Any list index other than 0, 1 or 2 gives code 1, the same as index 0.
    EXPECT_EQ(ParityCode(3), 1);
    EXPECT_EQ(ParityCode(-1), 1);
}

// ---------------------------------------------------------------------------
// Showing the dialog and choosing an interface.

TEST_F(ConnectionDialog, ShowFillsTheControlsFromTData)
{
    data_.Address = 17;
    data_.Speed = 19200;
    data_.InterfaceType = 9; // only the low three bits count
    data_.IsaBaseAddress = 0x2F8;
    data_.StatusText = QStringLiteral("V pořádku");
    Open();

    // Showing writes the masked type back into the record: 9 & 7 = 1, which selects list entry 1.
    EXPECT_EQ(data_.InterfaceType, 1);
    EXPECT_EQ(Edit("Edit1")->text(), "17");
    EXPECT_EQ(Combo("ComboBox1")->currentText(), "19200 Bd");
    EXPECT_EQ(Combo("ComboBox2")->currentIndex(), 1);
    // The ISA base is shown as upper-case hex with an "h" suffix: 0x2F8 gives "2F8h".
    EXPECT_EQ(Edit("Edit2")->text(), "2F8h");
    // Showing copies StatusText into the status label unchanged.
    EXPECT_EQ(Status(), "V pořádku");
    EXPECT_EQ(dialog_->windowTitle(), " Připojení modulu");

    data_.Speed = 12345; // not in the list: "9600 Bd"
    Open();
    EXPECT_EQ(Combo("ComboBox1")->currentText(), "9600 Bd");
    EXPECT_EQ(Status(), "V pořádku");
}

// For each interface type this checks which labels and row controls are visible and what they
// show, once with the type already in the record at show and once when the operator picks it from
// the list.
TEST_F(ConnectionDialog, RowControlsPerInterfaceType)
{
    // A nullptr label means that label is hidden; a nullptr row means no control is shown for that
    // row.
    struct Case {
        int type;
        const char* label3; // nullptr: hidden
        const char* row1;   // "Edit2" or "ComboBox4"
        const char* row1Text;
        const char* label6;
        const char* row2; // "Edit3" or "ComboBox3"
        const char* row2Text;
        const char* label7;
        const char* edit4Text;
    };
    const Case cases[] = {
        {0, "Číslo portu COMx", "Edit2", "3", nullptr, nullptr, nullptr, nullptr, nullptr},
        {1, "Bázová adresa PCI-639", "Edit2", "300h", nullptr, nullptr, nullptr, nullptr, nullptr},
        {2, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
        {3, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
        {4, "IP adresa", "Edit2", "10.1.2.3", "UDP port", "Edit3", "5001", "UDP timeout", "2500"},
        {5, "Číslo portu COMx", "Edit2", "3", "Parita", "ComboBox3", "lichá", nullptr, nullptr},
        {6, "Řadič EUART", "ComboBox4", "EUART3", nullptr, nullptr, nullptr, nullptr, nullptr},
    };
    // Every row value is distinct, so each shown text is traceable to its field; EuartChannel 2
    // shows "EUART3" and ParityIndex 1 shows "lichá".
    data_.ComPort = 3;
    data_.IpAddress = "10.1.2.3";
    data_.UdpPort = 5001;
    data_.UdpTimeout = 2500;
    data_.ParityIndex = 1;
    data_.EuartChannel = 2;
    // Every row control is listed; each must be hidden unless the case names it.
    const char* const rowControls[] = {"Edit2", "ComboBox4", "Edit3", "ComboBox3", "Edit4"};

    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        for (bool byShow : {true, false}) {
            if (byShow) {
                data_.InterfaceType = static_cast<std::uint8_t>(c.type);
                Open();
            } else {
                // The second pass first opens on another type (4 when the case is 0, otherwise 0),
                // so Choose really changes the selection and the change handler runs.
                data_.InterfaceType = c.type == 0 ? 4 : 0;
                Open();
                Choose("ComboBox2", c.type);
            }
            // A row can be a line edit or a combo box, so the text comes from whichever kind
            // carries the name.
            auto shownText = [&](const char* name) -> QString {
                if (auto* e = dialog_->findChild<QLineEdit*>(name))
                    return e->text();
                return Combo(name)->currentText();
            };
            EXPECT_EQ(Label("Label3")->isHidden(), c.label3 == nullptr);
            EXPECT_EQ(Label("Label6")->isHidden(), c.label6 == nullptr);
            EXPECT_EQ(Label("Label7")->isHidden(), c.label7 == nullptr);
            if (c.label3) {
                EXPECT_EQ(Label("Label3")->text(), QString::fromUtf8(c.label3));
            }
            if (c.label6) {
                EXPECT_EQ(Label("Label6")->text(), QString::fromUtf8(c.label6));
            }
            if (c.label7) {
                EXPECT_EQ(Label("Label7")->text(), QString::fromUtf8(c.label7));
            }
            for (const char* name : rowControls) {
                // Edit4 counts as shown exactly when the case has a Label7 text, which only the
                // LAN case has.
                const bool shown = (c.row1 && qstrcmp(name, c.row1) == 0) || (c.row2 && qstrcmp(name, c.row2) == 0)
                                   || (c.label7 && qstrcmp(name, "Edit4") == 0);
                // QWidget is used because the listed names mix line edits and combo boxes.
                EXPECT_EQ(dialog_->findChild<QWidget*>(name)->isHidden(), !shown) << name << " byShow " << byShow;
            }
            if (c.row1) {
                EXPECT_EQ(shownText(c.row1), QString::fromUtf8(c.row1Text));
            }
            if (c.row2) {
                EXPECT_EQ(shownText(c.row2), QString::fromUtf8(c.row2Text));
            }
            if (c.label7) {
                EXPECT_EQ(Edit("Edit4")->text(), QString::fromUtf8(c.edit4Text));
            }
        }
    }
}

TEST_F(ConnectionDialog, ChoosingAnotherInterfaceAndBackDiscardsTypedText)
{
    data_.ComPort = 2;
    Open();
    // The typed "7" is never stored: switching to the PCI entry shows the record's base "300h",
    // and switching back shows ComPort's "2" again.
    Type("Edit2", "7");
    Choose("ComboBox2", 1);
    EXPECT_EQ(Edit("Edit2")->text(), "300h");
    Type("Edit2", "2F8h");
    Choose("ComboBox2", 0);
    EXPECT_EQ(Edit("Edit2")->text(), "2");

    Choose("ComboBox2", 6);
    // The EUART pick of index 3 is discarded the same way when the operator leaves EUART and comes
    // back.
    Choose("ComboBox4", 3);
    Choose("ComboBox2", 0);
    Choose("ComboBox2", 6);
    EXPECT_EQ(Combo("ComboBox4")->currentIndex(), 0); // EuartChannel again
    EXPECT_EQ(data_.InterfaceType, 0); // nothing stored before a connect
}

TEST_F(ConnectionDialog, ASelectionTheProgramMakesFiresNoChangeHandler)
{
    Type("Edit2", "7");
    // Index 4 is the LAN entry, yet without activated the COM row keeps its text and the UDP port
    // row stays hidden.
    Combo("ComboBox2")->setCurrentIndex(4);
    EXPECT_EQ(Edit("Edit2")->text(), "7");
    EXPECT_TRUE(Edit("Edit3")->isHidden());
}

TEST_F(ConnectionDialog, WithoutDataNothingHappens)
{
    // A dialog without Data: both the connect button and an interface pick must leave the
    // simulator uncalled and the status empty.
    dialog_ = std::make_unique<TFormPripojeni>();
    dialog_->show();
    Connect();
    Choose("ComboBox2", 4);
    EXPECT_EQ(SimCallCount(), 0);
    EXPECT_EQ(Status(), "");
}

// ---------------------------------------------------------------------------
// Successful connects, one per interface type.

TEST_F(ConnectionDialog, ConnectsOverEveryInterface)
{
    // initWords is the init block; configWords follows the handle in the set-config call: speed,
    // reply timeout, 2, and for Modbus the parity code. For case 5, speed index 1 gives 1200,
    // timeout 1000 since 1 < 2, and parity entry 2 gives code 0.
    struct Case {
        int type;
        std::function<void(ConnectionDialog&)> enter;
        std::vector<std::int32_t> initWords;
        const char* ipText;
        int speedIndex;
        std::vector<std::int32_t> configWords; // after the handle
    };
    // Types 2 and 3 send no init words; LAN sends RZ_IP_TEXT_OFFSET, port, timeout and IP version
    // 4 with the address as separate text; EUART puts the channel in word 3.
    const Case cases[] = {
        {0, [](ConnectionDialog& t) { t.Type("Edit2", "3"); }, {3}, "", 4, {9600, 500, 2}},
        {1, [](ConnectionDialog& t) { t.Type("Edit2", "2F8h"); }, {0x2F8}, "", 5, {19200, 500, 2}},
        {2, [](ConnectionDialog&) {}, {}, "", 8, {115200, 500, 2}},
        {3, [](ConnectionDialog&) {}, {}, "", 2, {2400, 500, 2}},
        {4,
         [](ConnectionDialog& t) {
             t.Type("Edit2", "10.0.0.7");
             t.Type("Edit3", "6000");
             t.Type("Edit4", "1500");
         },
         Block16({RZ_IP_TEXT_OFFSET, 6000, 1500, 4}), "10.0.0.7", 6, {38400, 500, 2}},
        {5,
         [](ConnectionDialog& t) {
             t.Type("Edit2", "2");
             t.Choose("ComboBox3", 2);
         },
         {2}, "", 1, {1200, 1000, 2, 0}},
        {6, [](ConnectionDialog& t) { t.Choose("ComboBox4", 2); }, Block16({0, 0, 0, 2}), "", 0, {600, 1000, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Each case closes any link the previous case left open, then resets the record and the
        // simulator, so the logs and handles below belong to this connect alone.
        DisconnectSim(data_);
        data_ = TData{};
        SimReset();
        SimSetFirmware("1.23");
        Open();
        Choose("ComboBox2", c.type);
        Choose("ComboBox1", c.speedIndex);
        c.enter(*this);
        // The recorder keeps every text Panel1 shows, so the intermediate "Probíhá inicializace
        // připojení" is checked as well as the final one.
        StatusRecorder recorder(Label("Panel1"));
        Connect();

        const auto inits = CallsOf(SIM_INIT);
        ASSERT_EQ(inits.size(), 1u);
        EXPECT_EQ(inits[0].type, c.type);
        EXPECT_EQ(WordsOf(inits[0]), c.initWords);
        if (c.type == 4) {
            EXPECT_STREQ(inits[0].text, c.ipText);
        }
        const auto configs = CallsOf(SIM_SETCONFIG);
        ASSERT_EQ(configs.size(), 1u);
        std::vector<std::int32_t> config = WordsOf(configs[0]);
        ASSERT_FALSE(config.empty());
        // The first set-config word is the handle init returned; it is split off here and later
        // compared with DriverHandle.
        const std::int32_t handle = config.front();
        config.erase(config.begin());
        EXPECT_EQ(config, c.configWords);
        EXPECT_NE(handle, 0);

        ASSERT_EQ(SimRequestCount(), 3);
        // Exactly three 8-byte requests: the default bus address 1, then 200, then the sub index
        // 0, 1 or 2, then zeros.
        for (int sub = 0; sub < 3; ++sub) {
            std::uint8_t bytes[8] = {};
            ASSERT_TRUE(SimGetRequest(sub, bytes));
            const std::uint8_t expected[8] = {1, 200, static_cast<std::uint8_t>(sub), 0, 0, 0, 0, 0};
            EXPECT_TRUE(std::equal(bytes, bytes + 8, expected)) << "sub " << sub;
        }
        // A first connect on a clean record closes no link.
        EXPECT_TRUE(CallsOf(SIM_DONE).empty());

        // The identity is "RZ-" with the model number, three spaces, then "v." with the simulated
        // firmware.
        EXPECT_EQ(data_.ModuleIdentity, "RZ-408   v.1.23");
        EXPECT_EQ(recorder.Texts(),
                  QStringList({"Probíhá inicializace připojení", SuccessPrefix + data_.ModuleIdentity}));
        EXPECT_EQ(Status(), SuccessPrefix + data_.ModuleIdentity);
        EXPECT_TRUE(data_.Connected);
        EXPECT_EQ(data_.DriverHandle, handle);
        EXPECT_TRUE(LinkReady(&data_));
        EXPECT_EQ(data_.InterfaceType, c.type);
        EXPECT_EQ(data_.Speed, SpeedFromIndex(static_cast<std::uint8_t>(c.speedIndex)));
        EXPECT_EQ(data_.StatusText, "V pořádku");
        // Only the leading words the case lists are compared; for types 2 and 3 that is none.
        EXPECT_EQ(std::vector<std::int32_t>(data_.InitParams.begin(), data_.InitParams.begin() + c.initWords.size()),
                  c.initWords);
    }
    // The last case is EUART with list index 2, which stays in the record.
    EXPECT_EQ(data_.EuartChannel, 2);
}

TEST_F(ConnectionDialog, StoresTheLinkSettingsOfASuccessfulConnect)
{
    Choose("ComboBox2", 4);
    Type("Edit2", "192.168.7.7");
    Type("Edit3", "5050");
    Type("Edit4", "200"); // raised to 1000
    Choose("ComboBox1", 7);
    Connect();
    ASSERT_TRUE(Status().startsWith(SuccessPrefix)) << Status().toStdString();
    EXPECT_EQ(data_.IpAddress, "192.168.7.7");
    EXPECT_EQ(data_.UdpPort, 5050);
    EXPECT_EQ(data_.UdpTimeout, 1000);
    // IpVersion is stored as 4 though no control for it was filled.
    EXPECT_EQ(data_.IpVersion, 4);
    EXPECT_EQ(data_.Speed, 57600);
    // Word 2 of the init block carries the raised timeout, not the typed 200.
    EXPECT_EQ(WordsOf(CallsOf(SIM_INIT).at(0))[2], 1000);

    // The Modbus link keeps the chosen parity.
    Choose("ComboBox2", 5);
    Choose("ComboBox3", 1);
    Connect();
    ASSERT_TRUE(Status().startsWith(SuccessPrefix)) << Status().toStdString();
    // Parity list index 1 is kept in the record after the Modbus connect.
    EXPECT_EQ(data_.ParityIndex, 1);
}

TEST_F(ConnectionDialog, IdentityOfTheFourInputModel)
{
    // Model 204 changes the identity to "RZ-204" and makes IsFourInputModel true for the record.
    SimSetModel(204);
    SimSetFirmware("2.05");
    Connect();
    EXPECT_EQ(data_.ModuleIdentity, "RZ-204   v.2.05");
    EXPECT_TRUE(IsFourInputModel(&data_));
    EXPECT_EQ(Status(), SuccessPrefix + data_.ModuleIdentity);
}

// ---------------------------------------------------------------------------
// What reaches the driver from the speed, parity and row entries.

TEST_F(ConnectionDialog, SpeedGivesTheReplyTimeOutAndParityTheCode)
{
    Choose("ComboBox2", 5); // Modbus: the parity code reaches the driver
    for (int speedIndex = 0; speedIndex < 9; ++speedIndex) {
        for (int parity = 0; parity < 3; ++parity) {
            SCOPED_TRACE(testing::Message() << "speed " << speedIndex << " parity " << parity);
            SimClearLog();
            Choose("ComboBox1", speedIndex);
            Choose("ComboBox3", parity);
            Connect();
            const auto configs = CallsOf(SIM_SETCONFIG);
            ASSERT_EQ(configs.size(), 1u);
            // Mirrors ParityCode for list indices 0 to 2.
            const std::int32_t expectedParity[] = {1, 2, 0};
            // The handle word is copied from the call itself, since its value is not predicted
            // here.
            EXPECT_EQ(WordsOf(configs[0]),
                      (std::vector<std::int32_t>{configs[0].words[0], SpeedFromIndex(speedIndex),
                                                 speedIndex < 2 ? 1000 : 500, 2, expectedParity[parity]}));
        }
    }
}

TEST_F(ConnectionDialog, BusAddressIsTheLowEightBitsOfTheEntry)
{
    struct Case {
        const char* entry;
        int address;
    };
    // The entry is read as an integer and cut to its low byte: "300" gives 300 & 0xFF = 44, "-1"
    // gives 255, "$20" is hex 32, "$FFFFFFFF" gives 255; leading spaces are accepted, while a
    // trailing space, text or an overflowing number gives 0.
    const Case cases[] = {{"300", 44}, {"abc", 0}, {"", 0}, {"-1", 255}, {"  7", 7}, {"$20", 32},
                          {"99999999999", 0}, {"7 ", 0}, {"$FFFFFFFF", 255}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        // The simulated module answers only at this address, so every case connects and the used
        // address can be checked.
        SimSetBusAddress(c.address);
        SimClearLog();
        Type("Edit1", QString::fromUtf8(c.entry));
        Connect();
        // The edit is rewritten with the address actually used, e.g. "300" becomes "44".
        EXPECT_EQ(Edit("Edit1")->text(), QString::number(c.address));
        std::uint8_t bytes[8] = {};
        ASSERT_TRUE(SimGetRequest(0, bytes));
        EXPECT_EQ(bytes[0], c.address);
        EXPECT_TRUE(Status().startsWith(SuccessPrefix)) << Status().toStdString();
        EXPECT_EQ(data_.Address, c.address);
    }
}

TEST_F(ConnectionDialog, IsaBaseIsReadFromThreeHexDigitsAndAnH)
{
    struct Case {
        const char* entry;
        int base;
        const char* shown;
    };
    // Three hex digits followed by h or H are taken and shown upper case; without the h, with a 0x
    // prefix, a sign or non-hex text, the base falls back to 0x300. "FFF " is read as 0xFFF.
    const Case cases[] = {{"2F8h", 0x2F8, "2F8h"}, {"2f8h", 0x2F8, "2F8h"}, {"2f8", 0x300, "300h"},
                          {"0x2F8", 0x300, "300h"}, {"xyzh", 0x300, "300h"}, {"", 0x300, "300h"},
                          {"0A0h", 0x0A0, "0A0h"},  {"FFF ", 0xFFF, "FFFh"}, {"-2Fh", 0x300, "300h"}};
    Choose("ComboBox2", 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        SimClearLog();
        Type("Edit2", QString::fromUtf8(c.entry));
        Connect();
        EXPECT_EQ(Edit("Edit2")->text(), c.shown);
        EXPECT_EQ(data_.IsaBaseAddress, c.base);
        const auto inits = CallsOf(SIM_INIT);
        ASSERT_EQ(inits.size(), 1u);
        EXPECT_EQ(WordsOf(inits[0]), std::vector<std::int32_t>{c.base});
    }
}

TEST_F(ConnectionDialog, ComPortEntryTakenModulo65536)
{
    struct Case {
        const char* entry;
        int port;
    };
    // The entry is taken modulo 65536: 70000 - 65536 = 4464 and -1 gives 65535; "0x10" is read as
    // 16; text, an empty entry or a trailing space gives port 1.
    const Case cases[] = {{"4", 4}, {"abc", 1}, {"", 1}, {"70000", 4464}, {"-1", 65535}, {"0x10", 16},
                          {"  4", 4}, {"4 ", 1}};
    // The same reading holds for the plain COM link and for the Modbus link.
    for (int type : {0, 5}) {
        Choose("ComboBox2", type);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "type " << type << " entry " << c.entry);
            SimClearLog();
            Type("Edit2", QString::fromUtf8(c.entry));
            Connect();
            EXPECT_EQ(Edit("Edit2")->text(), QString::number(c.port));
            // The record keeps only the low byte, e.g. 4464 & 0xFF = 112, while the init word
            // carries the full 16-bit value.
            EXPECT_EQ(data_.ComPort, c.port & 0xFF);
            const auto inits = CallsOf(SIM_INIT);
            ASSERT_EQ(inits.size(), 1u);
            EXPECT_EQ(WordsOf(inits[0]), std::vector<std::int32_t>{c.port});
        }
    }
}

TEST_F(ConnectionDialog, LanTimeOutBelow1000IsRaised)
{
    Choose("ComboBox2", 4);
    // Any timeout below 1000 is raised to 1000; 1000 and 65535 pass unchanged.
    for (auto [entry, used] : {std::pair{"200", 1000}, {"0", 1000}, {"999", 1000}, {"1000", 1000}, {"65535", 65535}}) {
        SCOPED_TRACE(entry);
        SimClearLog();
        Type("Edit4", entry);
        Connect();
        EXPECT_EQ(data_.UdpTimeout, used);
        const auto inits = CallsOf(SIM_INIT);
        ASSERT_EQ(inits.size(), 1u);
        EXPECT_EQ(inits[0].words[2], used);
    }
}

// ---------------------------------------------------------------------------
// Failures, and what each leaves in TData.

TEST_F(ConnectionDialog, LanEntriesRefusedInOrder)
{
    struct Case {
        const char* ip;
        const char* port;
        const char* timeout;
        const char* text;
        const char* storedIp;
        int storedPort;
    };
    // Checks run IP, then port, then timeout, and the first bad entry stops the attempt. Each
    // entry that passed is already stored, so a bad port keeps the new IP and a bad timeout keeps
    // the new port; the default timeout 2000 is never replaced.
    const Case cases[] = {
        {"", "5000", "2000", "Neplatná IP adresa", "192.168.1.100", 5000},
        {"", "x", "x", "Neplatná IP adresa", "192.168.1.100", 5000},
        {"10.0.0.9", "-1", "2000", "Neplatný UDP port", "10.0.0.9", 5000},
        {"10.0.0.9", "70000", "2000", "Neplatný UDP port", "10.0.0.9", 5000},
        {"10.0.0.9", "", "2000", "Neplatný UDP port", "10.0.0.9", 5000},
        {"10.0.0.9", "abc", "x", "Neplatný UDP port", "10.0.0.9", 5000},
        {"10.0.0.9", "6001", "70000", "Neplatný UDP timeout", "10.0.0.9", 6001},
        {"10.0.0.9", "6002", "-5", "Neplatný UDP timeout", "10.0.0.9", 6002},
        {"10.0.0.9", "6003", "", "Neplatný UDP timeout", "10.0.0.9", 6003},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        data_ = TData{};
        Open();
        ConnectOnce(); // an open link that the attempt must close
        const std::int32_t oldHandle = data_.DriverHandle;
        const QString identity = data_.ModuleIdentity;
        Choose("ComboBox2", 4);
        Type("Edit2", c.ip);
        Type("Edit3", c.port);
        Type("Edit4", c.timeout);
        StatusRecorder recorder(Label("Panel1"));
        Connect();
        // The refusal replaces the progress text with the check's message, without the
        // init-failure prefix.
        EXPECT_EQ(recorder.Texts(), QStringList({"Probíhá inicializace připojení", QString::fromUtf8(c.text)}));
        EXPECT_EQ(data_.IpAddress, c.storedIp);
        EXPECT_EQ(data_.UdpPort, c.storedPort);
        EXPECT_EQ(data_.UdpTimeout, 2000);
        EXPECT_EQ(data_.InterfaceType, 4);
        EXPECT_FALSE(data_.Connected);
        EXPECT_FALSE(LinkReady(&data_));
        EXPECT_TRUE(CallsOf(SIM_INIT).empty());
        const auto dones = CallsOf(SIM_DONE);
        ASSERT_EQ(dones.size(), 1u);
        // The earlier COM link is closed with its own type 0 and old handle even though no init
        // follows.
        EXPECT_EQ(dones[0].type, 0);
        EXPECT_EQ(dones[0].words[0], oldHandle);
        EXPECT_EQ(data_.ModuleIdentity, identity);
        EXPECT_EQ(data_.StatusText, "V pořádku");
    }
}

TEST_F(ConnectionDialog, InterfaceTypeOutsideTheListIsRefused)
{
    // Type 7 matches no list entry, so nothing is selected and no row is shown.
    data_.InterfaceType = 7; // nothing of the list is chosen
    Open();
    EXPECT_EQ(Combo("ComboBox2")->currentIndex(), -1);
    EXPECT_TRUE(Edit("Edit2")->isHidden());
    Connect();
    // The refusal happens before any driver call, and the record keeps its out-of-range type and
    // initial StatusText.
    EXPECT_EQ(Status(), "Neznámý typ rozhraní");
    EXPECT_GT(data_.InterfaceType, 6);
    EXPECT_FALSE(data_.Connected);
    EXPECT_TRUE(CallsOf(SIM_INIT).empty());
    EXPECT_EQ(data_.StatusText, "Připojení modulu dosud neinicializováno");
}

TEST_F(ConnectionDialog, DriverInitialisationRefused)
{
    ConnectOnce();
    // A copy of the record after the good COM connect, to show which fields the failed attempt
    // leaves alone.
    const TData before = data_;
    SimFailInit(SIM_ERR_INIT);
    Choose("ComboBox2", 6);
    Choose("ComboBox4", 1);
    Choose("ComboBox1", 0);
    Type("Edit1", "9");
    Connect();
    // The text comes from the library that refused, which stays loaded for it.
    EXPECT_EQ(Status(), InitFailurePrefix + SimText(SIM_ERR_INIT));
    EXPECT_EQ(SimLibraryLoaded(6), 1);
    EXPECT_EQ(SimLibraryLoaded(0), 0);
    EXPECT_EQ(SimOpenLinks(), 0);
    EXPECT_FALSE(data_.Connected);
    // The new type and EUART channel are stored even though init failed, and InitParams word 3
    // holds the channel.
    EXPECT_EQ(data_.InterfaceType, 6);
    EXPECT_EQ(data_.EuartChannel, 1);
    EXPECT_EQ(data_.InitParams[3], 1);
    EXPECT_TRUE(CallsOf(SIM_SETCONFIG).empty());
    ASSERT_EQ(CallsOf(SIM_DONE).size(), 1u); // only the old link, in step one
    EXPECT_EQ(CallsOf(SIM_DONE)[0].type, 0);
    // The record of the last good connect stays.
    EXPECT_EQ(data_.Address, before.Address);
    EXPECT_EQ(data_.Speed, before.Speed);
    EXPECT_EQ(data_.ModuleIdentity, before.ModuleIdentity);
    EXPECT_EQ(data_.StatusText, "V pořádku");
}

TEST_F(ConnectionDialog, SpeedRefusedClosesTheLinkAndUnloadsTheDriver)
{
    // Set-config fails after init succeeded, so the new link has to be closed.
    SimFailSetConfig(SIM_ERR_CONFIG);
    Choose("ComboBox1", 8);
    Type("Edit1", "5");
    Connect();
    EXPECT_EQ(Status(), InitFailurePrefix + SimText(SIM_ERR_CONFIG));
    const auto configs = CallsOf(SIM_SETCONFIG);
    ASSERT_EQ(configs.size(), 1u);
    const auto dones = CallsOf(SIM_DONE);
    ASSERT_EQ(dones.size(), 1u);
    // The link closed is the one just opened, identified by the handle passed to set-config.
    EXPECT_EQ(dones[0].words[0], configs[0].words[0]); // the new handle
    // No identification request is sent after a refused configuration.
    EXPECT_EQ(SimRequestCount(), 0);
    EXPECT_FALSE(data_.Connected);
    EXPECT_FALSE(LinkReady(&data_));
    // The typed address 5 and speed index 8 are not stored; the defaults 1 and 9600 remain.
    EXPECT_EQ(data_.Address, 1);
    EXPECT_EQ(data_.Speed, 9600);
    EXPECT_EQ(data_.ModuleIdentity, "");
    EXPECT_EQ(data_.StatusText, "Připojení modulu dosud neinicializováno");
    EXPECT_EQ(SimLibraryLoaded(0), 0);
    EXPECT_EQ(SimOpenLinks(), 0);
}

TEST_F(ConnectionDialog, IdentificationFailureShowsTheDriverTextAlone)
{
    struct Case {
        const char* what;
        std::function<void()> fault;
        int requests;
        std::int32_t status;
    };
    // Each fault stops identification after the given number of requests; the status is the
    // driver's text for that code, with no prefix.
    const Case cases[] = {
        {"no reply to the first", [] { SimFailSend(1, SIM_ERR_TIMEOUT, SIM_ERR_TIMEOUT); }, 1, SIM_ERR_TIMEOUT},
        {"answers the first but not the second",
         [] { SimFailCommand(200, 1, SIM_ERR_TIMEOUT, SIM_ERR_TIMEOUT); }, 2, SIM_ERR_TIMEOUT},
        {"refuses the third", [] { SimFailSend(3, SIM_ERR_REFUSED, SIM_ERR_REFUSED); }, 3, SIM_ERR_REFUSED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SimReset();
        // The first connect uses model 204 and the second uses 408, so an identity overwritten by
        // the failed attempt would show in the check below.
        SimSetModel(204);
        SimSetFirmware("1.23");
        data_ = TData{};
        Open();
        ConnectOnce();
        const QString identity = data_.ModuleIdentity;
        SimSetModel(408);
        c.fault();
        Connect();
        EXPECT_EQ(Status(), SimText(c.status));
        EXPECT_EQ(SimRequestCount(), c.requests);
        const auto dones = CallsOf(SIM_DONE);
        // Two closes: the earlier link when the attempt starts, then the new link after
        // identification fails.
        ASSERT_EQ(dones.size(), 2u); // the old link, then the new one
        EXPECT_EQ(dones[1].words[0], CallsOf(SIM_SETCONFIG).at(0).words[0]);
        EXPECT_FALSE(data_.Connected);
        EXPECT_FALSE(LinkReady(&data_));
        EXPECT_EQ(SimLibraryLoaded(0), 0);
        EXPECT_EQ(SimOpenLinks(), 0);
        EXPECT_EQ(data_.ModuleIdentity, identity);
        EXPECT_EQ(identity, "RZ-204   v.1.23");
        EXPECT_EQ(data_.StatusText, "V pořádku");
    }
}

TEST_F(ConnectionDialog, ReconnectingClosesTheOldLinkWithTheOldTypeFirst)
{
    ConnectOnce();
    const std::int32_t oldHandle = data_.DriverHandle;
    Choose("ComboBox2", 3);
    Connect();
    ASSERT_TRUE(Status().startsWith(SuccessPrefix)) << Status().toStdString();
    ASSERT_GE(SimCallCount(), 2);
    // The call log is read in order: the old link must be closed before the new one is
    // initialised.
    SimCall first{}, second{};
    SimGetCall(0, &first);
    SimGetCall(1, &second);
    EXPECT_EQ(first.entry, SIM_DONE);
    // The close uses the old type 0 although the list already shows type 3.
    EXPECT_EQ(first.type, 0);
    EXPECT_EQ(first.words[0], oldHandle);
    EXPECT_EQ(second.entry, SIM_INIT);
    EXPECT_EQ(second.type, 3);
    EXPECT_EQ(data_.InterfaceType, 3);
    EXPECT_TRUE(data_.Connected);
}

TEST_F(ConnectionDialog, ReopenedAfterAFailureThatFollowedASuccessShowsVPoradku)
{
    ConnectOnce();
    SimFailInit(SIM_ERR_INIT);
    Connect();
    ASSERT_TRUE(Status().startsWith(InitFailurePrefix));
    dialog_->close();
    Open();
    // The failed attempt left StatusText from the good connect, so a reopened dialog shows it
    // rather than the failure text.
    EXPECT_EQ(Status(), "V pořádku");
}

TEST_F(ConnectionDialog, CancelClosesTheDialogAndLeavesTheLinkOpen)
{
    ConnectOnce();
    // Button2 is Cancel: the dialog is hidden and rejected, while the open link stays open and no
    // close call is made.
    Control<QPushButton>("Button2")->click();
    EXPECT_FALSE(dialog_->isVisible());
    EXPECT_EQ(dialog_->result(), QDialog::Rejected);
    EXPECT_TRUE(LinkReady(&data_));
    EXPECT_TRUE(CallsOf(SIM_DONE).empty());
}

// ---------------------------------------------------------------------------
// The main window's "&Připojení" and the close of the program with a link open.

namespace {

// Acts on the connection dialog once the menu command shows it modally, then
// presses its "Cancel".
void OnDialogShown(std::function<void(TFormPripojeni&)> act, int triesLeft = 200)
{
    // The menu command runs the dialog modally and blocks, so a zero-delay timer, run by the modal
    // event loop, looks for the dialog; if none is active yet it queues itself again, up to
    // triesLeft times, then gives up without acting.
    QTimer::singleShot(0, [act = std::move(act), triesLeft]() mutable {
        // qobject_cast yields nullptr both when no modal widget is active and when a different one
        // is.
        auto* dialog = qobject_cast<TFormPripojeni*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            if (triesLeft > 0)
                OnDialogShown(std::move(act), triesLeft - 1);
            return;
        }
        act(*dialog);
        // Cancel is pressed after the action so the modal run ends and the menu command returns to
        // the test.
        dialog->findChild<QPushButton*>("Button2")->click();
    });
}

void PressConnect(TFormPripojeni& dialog) { dialog.findChild<QPushButton*>("Button1")->click(); }
QString PanelOf(TFormPripojeni& dialog) { return dialog.findChild<QLabel*>("Panel1")->text(); }

// These tests use the main window's own record. Resetting the allocator in SetUp and TearDown
// keeps one test's allocator from reaching the next, and removing the settings file makes each
// form start from defaults.
class MainWindowConnection : public ::testing::Test {
protected:
    void SetUp() override
    {
        SimReset();
        SimSetFirmware("1.08");
        RemoveSettingsFile();
        TForm1::SetDataAllocator({});
    }
    void TearDown() override
    {
        TForm1::SetDataAllocator({});
        RemoveSettingsFile();
    }
    QStringList LinkPanels(const TForm1& form)
    {
        // The first three status panels: module identity, bus address and speed.
        return {form.StatusPanel(0)->text(), form.StatusPanel(1)->text(), form.StatusPanel(2)->text()};
    }
    // Triggering the menu action runs the dialog to its end before returning, as long as
    // OnDialogShown was armed to close it.
    void Pripojeni(TForm1& form) { form.findChild<QAction*>("Pipojen1")->trigger(); }
};

} // namespace

TEST_F(MainWindowConnection, ConnectWithTheDefaultsShowsTheModuleInTheStatusBar)
{
    TForm1 form;
    form.show();
    ASSERT_NE(form.Data, nullptr);
    QString shown;
    QPointer<TFormPripojeni> seen;
    bool modalWithRecord = false;
    OnDialogShown([&](TFormPripojeni& dialog) {
        seen = &dialog;
        // Checked inside the run, since the dialog is gone once the command returns.
        modalWithRecord = dialog.isModal() && dialog.Data == form.Data && dialog.parent() == &form;
        PressConnect(dialog);
        shown = PanelOf(dialog);
    });
    Pripojeni(form);
    EXPECT_TRUE(modalWithRecord);
    EXPECT_EQ(shown, "Připojení úspěšně inicializováno. Připojen modul   RZ-408   v.1.08");
    // QPointer becomes null when the dialog object is deleted, so this shows the dialog was
    // deleted after closing.
    EXPECT_TRUE(seen.isNull()); // destroyed when it closed
    // Each panel is a caption followed by two spaces and the value from the record.
    EXPECT_EQ(LinkPanels(form), QStringList({" Modul  RZ-408   v.1.08", " Adresa  1", " Rychlost  9600Bd"}));
    EXPECT_EQ(form.StatusPanel(3)->text(), "");
    EXPECT_TRUE(LinkReady(form.Data)); // the link stays open after the dialog
    form.close();
}

TEST_F(MainWindowConnection, ClosingTheDialogAtOnceShowsTheRecordAsItStands)
{
    TForm1 form;
    form.show();
    OnDialogShown([](TFormPripojeni&) {});
    Pripojeni(form);
    // Closing at once still refreshes the panels from the record: an empty identity, the default
    // address 1 and 9600 Bd, with no driver call.
    EXPECT_EQ(LinkPanels(form), QStringList({" Modul  ", " Adresa  1", " Rychlost  9600Bd"}));
    EXPECT_EQ(SimCallCount(), 0);
    form.close();
}

TEST_F(MainWindowConnection, AFailedAttemptAfterASuccessKeepsTheEarlierModuleInTheStatusBar)
{
    TForm1 form;
    form.show();
    OnDialogShown([](TFormPripojeni& dialog) {
        dialog.findChild<QLineEdit*>("Edit1")->setText("7");
        // Only the index is set; the speed list is read when Connect is pressed, and index 5 gives
        // 19200.
        dialog.findChild<QComboBox*>("ComboBox1")->setCurrentIndex(5);
        // The simulated module answers only at address 7, so the later attempt at 9 times out.
        SimSetBusAddress(7);
        PressConnect(dialog);
    });
    Pripojeni(form);
    ASSERT_EQ(LinkPanels(form), QStringList({" Modul  RZ-408   v.1.08", " Adresa  7", " Rychlost  19200Bd"}));

    // A different model, so any identity update from the failed attempt would show in the panels.
    SimSetModel(204);
    QString shown;
    OnDialogShown([&](TFormPripojeni& dialog) {
        dialog.findChild<QLineEdit*>("Edit1")->setText("9"); // nobody answers there
        PressConnect(dialog);
        shown = PanelOf(dialog);
    });
    Pripojeni(form);
    EXPECT_EQ(shown, SimText(SIM_ERR_TIMEOUT));
    EXPECT_FALSE(LinkReady(form.Data));
    // The panels keep the earlier module, address and speed though the failed attempt left no link
    // ready.
    EXPECT_EQ(LinkPanels(form), QStringList({" Modul  RZ-408   v.1.08", " Adresa  7", " Rychlost  19200Bd"}));
    form.close();
}

TEST_F(MainWindowConnection, WithoutTheRecordTheCommandDoesNothing)
{
    // An allocator that returns nullptr leaves the form without a record.
    TForm1::SetDataAllocator([]() -> TData* { return nullptr; });
    TForm1 form;
    form.show();
    bool shown = false;
    // Only five retries, so the polling gives up quickly when no dialog appears.
    OnDialogShown([&](TFormPripojeni&) { shown = true; }, 5);
    Pripojeni(form);
    // Processing events lets the queued retries run out before the check.
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    EXPECT_FALSE(shown);
    // Without a record the panels show only their captions.
    EXPECT_EQ(LinkPanels(form), QStringList({" Modul", " Adresa", " Rychlost"}));
}

TEST_F(MainWindowConnection, ClosingTheProgramSavesTheSettingsThenClosesTheLink)
{
    TForm1 form;
    form.show();
    OnDialogShown([](TFormPripojeni& dialog) {
        auto* box = dialog.findChild<QComboBox*>("ComboBox2");
        // Usb2639 serves both as the list index and as the interface type, since the list index
        // equals the type.
        box->setCurrentIndex(Usb2639);
        emit box->activated(Usb2639);
        PressConnect(dialog);
    });
    Pripojeni(form);
    ASSERT_TRUE(LinkReady(form.Data));
    const std::int32_t handle = form.Data->DriverHandle;
    SimClearLog();

    // Konec2 is the program's close command; it writes the settings file and then closes the open
    // link.
    form.findChild<QAction*>("Konec2")->trigger();
    // LoadSettings reads back the file written on close.
    TData saved;
    ASSERT_TRUE(LoadSettings(&saved));
    EXPECT_EQ(saved.InterfaceType, Usb2639);
    const auto dones = CallsOf(SIM_DONE);
    ASSERT_EQ(dones.size(), 1u);
    // The link is closed with its own type and handle, and that driver library is unloaded after
    // it.
    EXPECT_EQ(dones[0].type, Usb2639);
    EXPECT_EQ(dones[0].words[0], handle);
    EXPECT_EQ(SimOpenLinks(), 0);
    EXPECT_EQ(SimLibraryLoaded(Usb2639), 0);
}

TEST_F(MainWindowConnection, ClosingTheProgramAfterAFailedAttemptClosesNothing)
{
    TForm1 form;
    form.show();
    SimFailSetConfig(SIM_ERR_CONFIG);
    OnDialogShown([](TFormPripojeni& dialog) { PressConnect(dialog); });
    Pripojeni(form);
    ASSERT_FALSE(LinkReady(form.Data));
    SimClearLog();
    form.close();
    // The failed attempt had already closed its link, so closing the window closes nothing, yet
    // the settings file is still written.
    EXPECT_TRUE(CallsOf(SIM_DONE).empty());
    EXPECT_TRUE(QFile::exists(SettingsFilePath()));
}
