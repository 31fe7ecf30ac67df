// The address and communication settings dialog and the module restart,
// against the simulated module: the four parameters read and written one by
// one with their read-backs, the address text, the parity controls, codes no
// list offers, failures at every exchange, and the restart request.

#include "FaultSweep.h"
#include "PrintTo.h"
#include "SimControl.h"
#include "SimLink.h"
#include "StatusRecorder.h"
#include "VirtualClock.h"
#include "WindowTest.h"

#include "core/Nxxx639.h"
#include "core/WindowCommands.h"
#include "windows/NastavAdr.h"
#include "windows/RestartModulu.h"
#include "windows/SettingsDialog.h"
#include "windows/SettingsAndLiveWindows.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <ostream>
#include <vector>

namespace {

using Bytes8 = SentRequest;

// Child finds a widget of the dialog by object name. Edit1 is the address field and Label4 the
// parity caption, which is enabled and disabled together with the parity list.
QLineEdit* AddressEdit(QWidget* d) { return Child<QLineEdit>(d, QStringLiteral("Edit1")); }
QLabel* ParityLabel(QWidget* d) { return Child<QLabel>(d, QStringLiteral("Label4")); }

// The parameters in the order the dialog reads and writes them.
constexpr std::uint8_t Parameters[] = {63, 62, 60, 59};

// The four parameters in the order of Parameters, compared field by field and printed in braces in
// failure messages.
struct Params {
    int address, speed, parity, protocol;
};
// Sets the simulated module's parameters directly, without any request on the link.
void SetModule(const Params& p)
{
    SimSetCommParam(63, p.address);
    SimSetCommParam(62, p.speed);
    SimSetCommParam(60, p.parity);
    SimSetCommParam(59, p.protocol);
}
Params ModuleParams() { return {SimGetCommParam(63), SimGetCommParam(62), SimGetCommParam(60), SimGetCommParam(59)}; }
bool operator==(const Params& a, const Params& b)
{
    return a.address == b.address && a.speed == b.speed && a.parity == b.parity && a.protocol == b.protocol;
}
std::ostream& operator<<(std::ostream& os, const Params& p)
{
    return os << '{' << p.address << ", " << p.speed << ", " << p.parity << ", " << p.protocol << '}';
}

// Address 1, speed code 4 (shown as "9600 Bd"), parity 0 and protocol 0 (Velnet-2). Every request
// in these tests goes to module address 1.
const Params OldModule = {1, 4, 0, 0};

// Each test starts from Fresh: a new simulated module holding OldModule. clock_ is a virtual clock
// that records the dialog's pauses and can run a callback each time messages are processed.
class CommTest : public SimTest {
protected:
    // A fresh module holding OldModule, the link open again and an empty log.
    void Fresh()
    {
        SimTest::Fresh();
        SetModule(OldModule);
    }

    std::unique_ptr<TFormNastavAdr> Open() { return Show<TFormNastavAdr>(&data_); }

    // The controls set for a write of address 12, 9600 Bd, odd parity, Modbus RTU.
    static void EditForWrite(TFormNastavAdr& d)
    {
        // Speed index 2 is code 4, and protocol index 1 and parity index 1 are both code 1, so a
        // write sends 12, 4, 1, 1.
        AddressEdit(&d)->setText(QStringLiteral("12"));
        Combo(&d, 1)->setCurrentIndex(2); // "9600 Bd"
        Choose(Combo(&d, 2), 1);          // "Modbus RTU"
        Combo(&d, 3)->setCurrentIndex(1); // "lichá"
    }

    void SetUp() override
    {
        SimTest::SetUp();
        Fresh();
    }

    VirtualClock clock_;
};

// ---------------------------------------------------------------------------

TEST(CommDialogs, DesignStates)
{
    TFormNastavAdr d;
    EXPECT_EQ(d.windowTitle(), QStringLiteral(" Nastavení komunikační adresy a rychlosti"));
    const std::pair<int, const char*> labels[] = {
        {1, "Adresa modulu"}, {2, "Komunikační rychlost"}, {3, "Komunikační protokol"}, {4, "Parita"}};
    for (const auto& [n, text] : labels)
        EXPECT_EQ(Child<QLabel>(&d, QStringLiteral("Label%1").arg(n))->text(), QString::fromUtf8(text));
    const auto items = [](QComboBox* c) {
        QStringList texts;
        for (int i = 0; i < c->count(); ++i)
            texts << c->itemText(i);
        return texts;
    };
    EXPECT_EQ(items(Combo(&d, 1)), (QStringList{"2400 Bd", "4800 Bd", "9600 Bd", "19200 Bd", "38400 Bd", "57600 Bd",
                                                "115200 Bd"}));
    EXPECT_EQ(items(Combo(&d, 2)), (QStringList{"Velnet-2", "Modbus RTU"}));
    EXPECT_EQ(items(Combo(&d, 3)), (QStringList{QStringLiteral("sudá"), QStringLiteral("lichá"), QStringLiteral("žádná")}));
    const char* captions[] = {"Zapsat", "Přečíst", "Ok", "Cancel"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Button(&d, i + 1)->text(), QString::fromUtf8(captions[i]));

    TFormRestartModulu r;
    EXPECT_EQ(r.windowTitle(), QStringLiteral(" Restart modulu"));
    auto* label = Child<QLabel>(&r, QStringLiteral("Label1"));
    EXPECT_EQ(label->text(), QStringLiteral("Opravdu chcete restartovat modul?"));
    EXPECT_TRUE(label->font().bold());
    EXPECT_EQ(Button(&r, 1)->text(), QStringLiteral("Restartovat"));
    EXPECT_EQ(Button(&r, 2)->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(r.StatusText(), QString());
}

TEST(CommDialogs, MenuItemsOpenThem)
{
    // The window commands are registered first. Each factory builds its dialog and hands it, in
    // Data, the record it was given.
    RegisterSettingsAndLiveWindows();
    TData data;
    WindowFactory address = FindWindowCommand(QStringLiteral("AdresaRychlost1"));
    WindowFactory restart = FindWindowCommand(QStringLiteral("Restartmodulu1"));
    ASSERT_TRUE(address);
    ASSERT_TRUE(restart);
    std::unique_ptr<QDialog> a(address(nullptr, &data));
    std::unique_ptr<QDialog> r(restart(nullptr, &data));
    EXPECT_STREQ(a->metaObject()->className(), "TFormNastavAdr");
    EXPECT_STREQ(r->metaObject()->className(), "TFormRestartModulu");
    EXPECT_EQ(static_cast<SettingsDialog*>(a.get())->Data, &data);
    EXPECT_EQ(static_cast<TFormRestartModulu*>(r.get())->Data, &data);
}

TEST_F(CommTest, ShowingTheImageSetsTheControlsAndTheParityFollowsTheProtocol)
{
    // In the speed list, the index is the speed code minus 2, so code 4 is "9600 Bd" and code 8 is
    // "115200 Bd". For parity and protocol, the code is the index. Any other code leaves its list
    // with no selection. The parity list and its caption are enabled only under Modbus RTU.
    const struct {
        Params image;
        QString address;
        int speedIndex, protocolIndex, parityIndex;
        bool parityEnabled;
    } cases[] = {
        {{1, 4, 0, 0}, "1", 2, 0, 0, false},
        {{255, 8, 2, 1}, "255", 6, 1, 2, true},
        {{0, 2, 1, 0}, "0", 0, 0, 1, false},
        // Codes no list offers show no selection.
        {{7, 1, 3, 2}, "7", -1, -1, -1, false},
        {{7, 9, 255, 1}, "7", -1, 1, -1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.image);
        data_.ConfigImage.ModuleAddress = static_cast<std::uint8_t>(c.image.address);
        data_.ConfigImage.ModuleSpeedCode = static_cast<std::uint8_t>(c.image.speed);
        data_.ConfigImage.ModuleParity = static_cast<std::uint8_t>(c.image.parity);
        data_.ConfigImage.ModuleProtocol = static_cast<std::uint8_t>(c.image.protocol);
        auto d = Open();
        EXPECT_EQ(AddressEdit(d.get())->text(), c.address);
        EXPECT_EQ(Combo(d.get(), 1)->currentIndex(), c.speedIndex);
        EXPECT_EQ(Combo(d.get(), 2)->currentIndex(), c.protocolIndex);
        EXPECT_EQ(Combo(d.get(), 3)->currentIndex(), c.parityIndex);
        EXPECT_EQ(Combo(d.get(), 3)->isEnabled(), c.parityEnabled);
        EXPECT_EQ(ParityLabel(d.get())->isEnabled(), c.parityEnabled);
    }
}

TEST_F(CommTest, AReadAsksForTheFourParametersOneByOne)
{
    // A read sends four reads in Parameters order, with progress 0, 25, 50, 75 and 100 before the
    // done text. Between reads, messages are processed and a 1 ms pause is taken, three of each
    // with none after the last. The first request carries address 1, 102 in the second byte and
    // the parameter in bytes 4 and 5. Ok then stores the values read in the shared image.
    SetModule({7, 8, 2, 1});
    auto d = Open();
    std::vector<int> processedAt;
    clock_.OnProcessMessages([&] { processedAt.push_back(SimRequestCount()); });
    StatusRecorder recorder(d->StatusPanel());
    Button(d.get(), 2)->click();
    clock_.OnProcessMessages({});

    EXPECT_EQ(recorder.Texts(), (QStringList{Read(0), Read(25), Read(50), Read(75), Read(100),
                                             SettingsDialog::ReadDoneText}));
    std::vector<Bytes8> requests;
    for (std::uint8_t p : Parameters)
        requests.push_back(Expected(ReadCommParam(p)));
    EXPECT_EQ(SentRequests(), requests);
    EXPECT_EQ(requests.front(), (Bytes8{1, 102, 0, 0, 63, 63, 0, 0}));
    EXPECT_EQ(processedAt, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(clock_.Sleeps(), (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(AddressEdit(d.get())->text(), QStringLiteral("7"));
    EXPECT_EQ(Combo(d.get(), 1)->currentText(), QStringLiteral("115200 Bd"));
    EXPECT_EQ(Combo(d.get(), 3)->currentText(), QStringLiteral("žádná"));
    EXPECT_EQ(Combo(d.get(), 2)->currentText(), QStringLiteral("Modbus RTU"));
    EXPECT_TRUE(Combo(d.get(), 3)->isEnabled());

    Button(d.get(), 3)->click();
    EXPECT_EQ(data_.ConfigImage.ModuleAddress, 7);
    EXPECT_EQ(data_.ConfigImage.ModuleSpeedCode, 8);
    EXPECT_EQ(data_.ConfigImage.ModuleParity, 2);
    EXPECT_EQ(data_.ConfigImage.ModuleProtocol, 1);
}

TEST_F(CommTest, AWriteReadsEachParameterBackAtOnceAndTheLinkKeepsItsAddress)
{
    // A write first clears the status. It then sends each parameter's write (103 in the second
    // byte, the value in bytes 6 and 7), followed at once by its read-back: eight requests in all.
    // Messages are processed between every two requests, with no pause. Only the module changes;
    // the record and its image stay as they were.
    const TData linkBefore = data_;
    auto d = Open();
    EditForWrite(*d);
    std::vector<int> processedAt;
    clock_.OnProcessMessages([&] { processedAt.push_back(SimRequestCount()); });
    StatusRecorder recorder(d->StatusPanel());
    Button(d.get(), 1)->click();
    clock_.OnProcessMessages({});

    EXPECT_EQ(recorder.Texts(), (QStringList{NoError, Write(0), Write(25), Write(50), Write(75), Write(100),
                                             SettingsDialog::WriteDoneText}));
    const std::uint8_t values[] = {12, 4, 1, 1};
    std::vector<Bytes8> requests;
    for (int i = 0; i < 4; ++i) {
        requests.push_back(Expected(WriteCommParam(Parameters[i], values[i])));
        requests.push_back(Expected(ReadCommParam(Parameters[i])));
    }
    // Every request goes to the link's address 1, also after the new address 12.
    EXPECT_EQ(SentRequests(), requests);
    EXPECT_EQ(requests.front(), (Bytes8{1, 103, 0, 0, 63, 63, 12, 12}));
    EXPECT_EQ(processedAt, (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_TRUE(clock_.Sleeps().empty()); // no pause
    EXPECT_EQ(ModuleParams(), (Params{12, 4, 1, 1}));
    // The link and the shared image stay as they were.
    EXPECT_EQ(data_.Address, linkBefore.Address);
    EXPECT_EQ(data_.Speed, linkBefore.Speed);
    EXPECT_EQ(data_.ParityIndex, linkBefore.ParityIndex);
    EXPECT_EQ(data_.ConfigImage, linkBefore.ConfigImage);
    EXPECT_TRUE(data_.Connected);

    // With Velnet-2 the parity list is disabled but keeps its selection, and
    // its parity is written with the rest.
    Combo(d.get(), 3)->setCurrentIndex(2);
    // Choosing Velnet-2 disables the parity list but keeps index 2, so the next write sends parity
    // code 2 together with protocol 0.
    Choose(Combo(d.get(), 2), 0);
    EXPECT_FALSE(Combo(d.get(), 3)->isEnabled());
    EXPECT_FALSE(ParityLabel(d.get())->isEnabled());
    EXPECT_EQ(Combo(d.get(), 3)->currentIndex(), 2);
    Button(d.get(), 1)->click();
    EXPECT_EQ(d->StatusText(), SettingsDialog::WriteDoneText);
    EXPECT_EQ(ModuleParams(), (Params{12, 4, 2, 0}));
}

TEST_F(CommTest, AReadBackThatDiffersStopsTheWriteThere)
{
    for (int at = 0; at < 4; ++at) {
        SCOPED_TRACE(at);
        Fresh();
        auto d = Open();
        EditForWrite(*d);
        // Messages are processed between each write and its read-back: the
        // read-back of parameter `at` then answers another value.
        int processed = 0;
        // The callback counts message processing, which follows each request. Call 2·at comes
        // right after the write of parameter at, so that parameter's read-back answers 99. For at
        // = 1, the address write, the address read-back and the speed write go through, then the
        // speed read-back differs. That makes four requests, with only the address and speed new.
        clock_.OnProcessMessages([&] {
            if (processed++ == 2 * at)
                SimSetRawReplyCodes(102, Parameters[at], Parameters[at], 99, 99);
        });
        Button(d.get(), 1)->click();
        clock_.OnProcessMessages({});
        EXPECT_EQ(d->StatusText(), TFormNastavAdr::WriteMismatchText);
        EXPECT_EQ(SimRequestCount(), 2 * at + 2);
        const int written[] = {12, 4, 1, 1};
        const int old[] = {OldModule.address, OldModule.speed, OldModule.parity, OldModule.protocol};
        Params expected{};
        int* fields[] = {&expected.address, &expected.speed, &expected.parity, &expected.protocol};
        for (int i = 0; i < 4; ++i)
            *fields[i] = i <= at ? written[i] : old[i];
        EXPECT_EQ(ModuleParams(), expected);
    }
}

TEST_F(CommTest, AFailureAtEachExchangeEndsTheProcedureThere)
{
    std::unique_ptr<TFormNastavAdr> d;
    // RunFaultSweep fails each exchange in turn with a timeout and returns how many exchanges
    // there are. Counting the failing exchange k from 1, parameter i's write is exchange 2i + 1.
    // That parameter stays written only if its write came before k; for k = 3, the address is 12
    // and the rest are old.
    const int writes = RunFaultSweep({
        .prepare = [&] {
            Fresh();
            d = Open();
            EditForWrite(*d);
        },
        .run = [&] { Button(d.get(), 1)->click(); },
        .check = [&](int k) {
            EXPECT_EQ(d->StatusText(), FailureText(SIM_ERR_TIMEOUT));
            // A parameter whose write went through stays written.
            const int written[] = {12, 4, 1, 1};
            const int old[] = {OldModule.address, OldModule.speed, OldModule.parity, OldModule.protocol};
            Params expected{};
            int* fields[] = {&expected.address, &expected.speed, &expected.parity, &expected.protocol};
            for (int i = 0; i < 4; ++i)
                *fields[i] = 2 * i + 1 < k ? written[i] : old[i];
            EXPECT_EQ(ModuleParams(), expected);
            // A failed write leaves the shared image untouched.
            EXPECT_EQ(data_.ConfigImage, ConfigImage{});
        },
    });
    EXPECT_EQ(writes, 8);

    const ConfigImage before = data_.ConfigImage;
    // Reads store into the dialog's ConfigCopy one by one. Parameter i's read is exchange i + 1,
    // so the copy holds the module's value only if that read came before k, and the image's value
    // otherwise.
    const int reads = RunFaultSweep({
        .prepare = [&] {
            Fresh();
            SetModule({7, 8, 2, 1});
            SimClearLog();
            d = Open();
        },
        .run = [&] { Button(d.get(), 2)->click(); },
        .check = [&](int k) {
            EXPECT_EQ(d->StatusText(), FailureText(SIM_ERR_TIMEOUT));
            const int read[] = {7, 8, 2, 1};
            const int kept[] = {before.ModuleAddress, before.ModuleSpeedCode, before.ModuleParity,
                                before.ModuleProtocol};
            const int copy[] = {d->ConfigCopy.ModuleAddress, d->ConfigCopy.ModuleSpeedCode,
                                d->ConfigCopy.ModuleParity, d->ConfigCopy.ModuleProtocol};
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(copy[i], i + 1 < k ? read[i] : kept[i]) << i;
        },
    });
    EXPECT_EQ(reads, 4);
}

TEST_F(CommTest, AddressTexts)
{
    // 0 to 255 is accepted, with leading blanks but not trailing ones. Anything else shows the
    // address error before any request and leaves both ConfigCopy and the image unchanged.
    // Accepted cases also write speed code 8, from index 6.
    const struct {
        const char* text;
        bool accepted;
    } cases[] = {{"0", true},  {"255", true}, {"256", false}, {"-1", false},
                 {"", false},  {"1.5", false}, {"abc", false}, {"  9", true},
                 {"9 ", false}}; // a whole number takes no trailing blank
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Fresh();
        auto d = Open();
        Combo(d.get(), 1)->setCurrentIndex(6);
        AddressEdit(d.get())->setText(QString::fromLatin1(c.text));
        const ConfigImage before = d->ConfigCopy;
        Button(d.get(), 1)->click();
        if (c.accepted) {
            EXPECT_EQ(d->StatusText(), SettingsDialog::WriteDoneText);
            EXPECT_EQ(SimGetCommParam(63), QString::fromLatin1(c.text).trimmed().toInt());
            EXPECT_EQ(SimGetCommParam(62), 8);
            continue;
        }
        EXPECT_EQ(d->StatusText(), TFormNastavAdr::AddressErrorText);
        EXPECT_EQ(SimRequestCount(), 0);
        EXPECT_EQ(d->ConfigCopy, before); // not even the lists were stored
        // Ok on a dialog whose address was refused still closes it, storing nothing in the image.
        Button(d.get(), 3)->click();
        EXPECT_FALSE(d->isVisible());
        EXPECT_EQ(data_.ConfigImage, ConfigImage{});
    }
}

TEST_F(CommTest, ChangingTheProtocolWithABadAddressPutsTheControlsBack)
{
    // Switching to Modbus RTU enables parity and stores protocol 1 in ConfigCopy at once. With an
    // address out of range, a protocol change shows the address error instead. The controls then
    // go back to ConfigCopy (Modbus RTU and address "1") and nothing is sent.
    auto d = Open();
    EXPECT_FALSE(Combo(d.get(), 3)->isEnabled());
    Choose(Combo(d.get(), 2), 1);
    EXPECT_TRUE(Combo(d.get(), 3)->isEnabled());
    EXPECT_TRUE(ParityLabel(d.get())->isEnabled());
    EXPECT_EQ(d->StatusText(), NoError);
    EXPECT_EQ(d->ConfigCopy.ModuleProtocol, 1);

    AddressEdit(d.get())->setText(QStringLiteral("300"));
    Choose(Combo(d.get(), 2), 0);
    EXPECT_EQ(d->StatusText(), TFormNastavAdr::AddressErrorText);
    EXPECT_EQ(Combo(d.get(), 2)->currentIndex(), 1); // back to the stored protocol
    EXPECT_EQ(AddressEdit(d.get())->text(), QStringLiteral("1"));
    EXPECT_TRUE(Combo(d.get(), 3)->isEnabled());
    EXPECT_EQ(SimRequestCount(), 0);
}

TEST_F(CommTest, CodesNoListOffersAreKeptAndWrittenAsTheImageHoldsThem)
{
    // 1200 Bd is a speed of the module that the list does not offer; parity 7 is none.
    SimSetCommParam(62, 1);
    // Speed code 1 and parity 7 match no list item. After the read, both lists are unselected
    // while ConfigCopy holds the codes themselves.
    SimSetCommParam(60, 7);
    auto d = Open();
    Button(d.get(), 2)->click();
    EXPECT_EQ(Combo(d.get(), 1)->currentIndex(), -1);
    EXPECT_EQ(Combo(d.get(), 3)->currentIndex(), -1);
    EXPECT_EQ(d->ConfigCopy.ModuleSpeedCode, 1);
    EXPECT_EQ(d->ConfigCopy.ModuleParity, 7);

    // Under Velnet-2 the operator changes the address only: every parameter
    // goes out as the image holds it. The module takes the address and the
    // speed and refuses parity 7, which ends the write there.
    AddressEdit(d.get())->setText(QStringLiteral("5"));
    SimClearLog();
    Button(d.get(), 1)->click();
    // The refused parity write ends the write before its read-back, so the protocol is never sent.
    EXPECT_EQ(d->StatusText(), FailureText(SIM_ERR_REFUSED));
    EXPECT_EQ(SentRequests(), (std::vector<Bytes8>{Expected(WriteCommParam(63, 5)), Expected(ReadCommParam(63)),
                                                   Expected(WriteCommParam(62, 1)), Expected(ReadCommParam(62)),
                                                   Expected(WriteCommParam(60, 7))}));
    EXPECT_EQ(ModuleParams(), (Params{5, 1, 7, 0}));
    EXPECT_EQ(d->ConfigCopy.ModuleParity, 7);

    // Under Modbus RTU the operator picks a parity; the speed goes back as the module holds it.
    Choose(Combo(d.get(), 2), 1);
    // After Modbus RTU and parity index 1 are chosen, the unselected speed still goes out as code
    // 1.
    Combo(d.get(), 3)->setCurrentIndex(1);
    Button(d.get(), 1)->click();
    EXPECT_EQ(d->StatusText(), SettingsDialog::WriteDoneText);
    EXPECT_EQ(ModuleParams(), (Params{5, 1, 1, 1}));
}

// ---------------------------------------------------------------------------
// Module restart.

class RestartTest : public SimTest {
protected:
    // data may be null, or a record whose link is not ready.
    std::unique_ptr<TFormRestartModulu> Open(TData* data) { return Show<TFormRestartModulu>(data); }
};

TEST_F(RestartTest, WithoutALinkNothingIsSent)
{
    // With no record, a click does nothing and leaves the status empty. Each record that is not
    // ready gives LinkNotReadyText. Neither sends a request or restarts the simulator.
    auto none = Open(nullptr);
    Button(none.get(), 1)->click();
    EXPECT_EQ(none->StatusText(), QString());

    const struct {
        bool connected;
        std::int32_t handle;
    } links[] = {{false, 0}, {true, 0}, {false, 7}};
    for (const auto& l : links) {
        TData data;
        data.Connected = l.connected;
        data.DriverHandle = l.handle;
        auto d = Open(&data);
        Button(d.get(), 1)->click();
        EXPECT_EQ(d->StatusText(), LinkNotReadyText);
    }
    EXPECT_EQ(SimRequestCount(), 0);
    EXPECT_EQ(SimRestartCount(), 0);
}

TEST_F(RestartTest, OneRequestRestartsTheModuleAndTheLinkStaysRecorded)
{
    for (std::uint8_t type : {std::uint8_t(0), std::uint8_t(5)}) { // Velnet-2, and Modbus RTU
        SCOPED_TRACE(int(type));
        // Each pass disconnects and resets the simulator so the counts start from zero, then links
        // with the given type. The restart is one fixed eight-byte request to address 1, and the
        // driver's error text is the last call. The link record is unchanged, and the dialog stays
        // open until Cancel.
        DisconnectSim(data_);
        SimReset();
        TData& data = Link(type);
        const TData before = data;
        auto d = Open(&data);
        Button(d.get(), 1)->click();
        EXPECT_EQ(d->StatusText(), QStringLiteral(" Modul restartován."));
        EXPECT_EQ(SentRequests(), (std::vector<Bytes8>{{1, 1, 0xFF, 0x52, 0x45, 0x53, 0x45, 0x54}}));
        EXPECT_EQ(SimRestartCount(), 1);
        // The driver's text is asked for after the exchange, whatever its status.
        SimCall last{};
        ASSERT_TRUE(SimGetCall(SimCallCount() - 1, &last));
        EXPECT_EQ(last.entry, SIM_ERROR);
        EXPECT_EQ(data.Connected, before.Connected);
        EXPECT_EQ(data.DriverHandle, before.DriverHandle);
        EXPECT_EQ(data.Address, before.Address);
        EXPECT_TRUE(d->isVisible()); // the dialog stays open
        Button(d.get(), 2)->click();
        EXPECT_FALSE(d->isVisible());
    }
}

TEST_F(RestartTest, AFailedRequestShowsTheDriversText)
{
    TData& data = Link();
    auto d = Open(&data);
    // The request is made to time out. The status shows that failure's text, the module is not
    // restarted and the link stays connected.
    SimFailSend(1, SIM_ERR_TIMEOUT, SIM_ERR_TIMEOUT);
    Button(d.get(), 1)->click();
    EXPECT_EQ(d->StatusText(), FailureText(SIM_ERR_TIMEOUT));
    EXPECT_EQ(SimRestartCount(), 0);
    EXPECT_TRUE(data.Connected);
}

} // namespace
