// The driver layer and the module exchange, through the real simulated driver
// libraries loaded with dlopen.
#include "SimControl.h"
#include "SimLink.h"
#include "core/Nxxx639.h"
#include "rz_driver.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Returns the eight bytes of the last request the simulator recorded, as address, command,
// sub-code and B0..B4. If none was recorded, the EXPECT_TRUE fails and the all-zero array is
// returned.
std::vector<std::uint8_t> LastRequest()
{
    std::uint8_t b[8] = {};
    EXPECT_TRUE(SimGetRequest(SimRequestCount() - 1, b));
    return {b, b + 8};
}

class DriverLayer : public SimTest {};

// ---------------------------------------------------------------------------
// Loading, arguments per interface type, closing

TEST_F(DriverLayer, TypeAboveSixGivesNoDriverAndLoadsNothing)
{
    std::int32_t handle = 0;
    // Types run from 0 to InterfaceTypeCount - 1, so 7 names no library. DrvInit must refuse it
    // before loading anything or calling any driver entry point.
    EXPECT_EQ(DrvInit(7, handle, InitParamBlock{}), StatusNoDriver);
    for (int type = 0; type < InterfaceTypeCount; ++type) {
        EXPECT_EQ(SimLibraryLoaded(type), 0) << type;
        EXPECT_EQ(SimLibraryLoadCount(type), 0) << type;
    }
    EXPECT_EQ(SimCallCount(), 0);

    ErrorTextBuffer buffer{};
    // The 'x' sentinel shows that DrvErrorText with an unknown type writes nothing into the
    // caller's buffer.
    buffer[0] = 'x';
    ReplyWords reply{};
    std::int32_t answer = 0, error = 0;
    const std::int32_t request[12] = {};
    EXPECT_EQ(DrvSetConfig(7, 1, 9600, 500, 2, 1), StatusNoDriver);
    EXPECT_EQ(DrvSend(7, 1, request, reply, answer, error), StatusNoDriver);
    EXPECT_EQ(DrvDone(7, handle), StatusNoDriver);
    EXPECT_EQ(DrvErrorText(7, 3, buffer), StatusNoDriver);
    EXPECT_EQ(buffer[0], 'x'); // left unchanged
}

// initWords is compared only as a prefix of the words _Init received, while initCount must match
// exactly. setConfigCount is 5 only where the parity word is passed on.
struct TypeCase {
    std::uint8_t type;
    std::vector<std::int32_t> initWords; // the leading words of what _Init got
    int initCount;
    const char* ipText;
    int setConfigCount;
};

TEST_F(DriverLayer, EveryTypeGetsItsOwnInitAndSetConfigArguments)
{
    // Each row is what ConnectSim's TData becomes for that type. Types 0 and 5 get ComPort 3 and
    // type 1 the ISA base 0x2F8. Types 2 and 3 get no words at all. Type 4 gets RZ_IP_TEXT_OFFSET,
    // port 5001 and timeout 2500 in 16 words plus the IP text. Type 6 gets EuartChannel 2 as its
    // fourth word.
    const TypeCase cases[] = {
        {0, {3}, 1, "", 4},
        {1, {0x2F8}, 1, "", 4},
        {2, {}, 0, "", 4},
        {3, {}, 0, "", 4},
        {4, {RZ_IP_TEXT_OFFSET, 5001, 2500, 4, 0}, 16, "10.0.0.7", 4},
        {5, {3}, 1, "", 5},
        {6, {0, 0, 0, 2, 0}, 16, "", 4},
    };
    for (const TypeCase& c : cases) {
        SCOPED_TRACE(int(c.type));
        // Resetting per case keeps CallsOf and the load counts limited to the type under test.
        SimReset();
        TData data;
        data.ComPort = 3;
        data.IsaBaseAddress = 0x2F8;
        data.IpAddress = "10.0.0.7";
        data.UdpPort = 5001;
        data.UdpTimeout = 2500;
        data.EuartChannel = 2;
        ASSERT_TRUE(ConnectSim(data, c.type));
        EXPECT_EQ(SimLibraryLoaded(c.type), 1);

        const auto inits = CallsOf(SIM_INIT);
        ASSERT_EQ(inits.size(), 1u);
        EXPECT_EQ(inits[0].type, c.type);
        ASSERT_EQ(inits[0].count, c.initCount);
        const auto words = WordsOf(inits[0]);
        // For types 2 and 3 the prefix is empty, so only initCount == 0 checks their _Init
        // arguments.
        EXPECT_EQ(std::vector<std::int32_t>(words.begin(), words.begin() + c.initWords.size()), c.initWords);
        EXPECT_STREQ(inits[0].text, c.ipText);

        const auto configs = CallsOf(SIM_SETCONFIG);
        ASSERT_EQ(configs.size(), 1u);
        ASSERT_EQ(configs[0].count, c.setConfigCount);
        // The handle comes first, then the three settings. Only type 5 has a fifth word, as the
        // branch below adds.
        std::vector<std::int32_t> expected{data.DriverHandle, 9600, 500, 2};
        if (c.setConfigCount == 5)
            expected.push_back(1); // the parity code reaches the Modbus driver only
        EXPECT_EQ(WordsOf(configs[0]), expected);

        // A full exchange proves the loaded library answers. The identity reply carries its text
        // in B1..B4.
        const ModuleReply r = ModuleExchange(c.type, data.DriverHandle, 1, ReadModuleIdentity(0));
        EXPECT_EQ(r.Status, 0);
        EXPECT_EQ(QString(QChar(r.B1)) + QChar(r.B2) + QChar(r.B3) + QChar(r.B4), "RZ-4");

        // A copy is passed because DrvDone zeroes the handle it receives, as the next check
        // expects.
        std::int32_t handle = data.DriverHandle;
        EXPECT_EQ(DrvDone(c.type, handle), 0);
        EXPECT_EQ(handle, 0);
        EXPECT_EQ(SimLibraryLoaded(c.type), 0);
        data.Connected = false;
        data.DriverHandle = 0;
    }
}

TEST_F(DriverLayer, AfterDoneNothingReachesTheDriver)
{
    TData& link = Link(0);
    std::int32_t handle = link.DriverHandle;
    ASSERT_EQ(DrvDone(0, handle), 0);
    EXPECT_EQ(DrvDone(0, handle), StatusNoDriver);
    // The link still holds its old nonzero handle, so this exchange reaches the layer with a stale
    // handle. It must stop there without sending any request.
    const ModuleReply r = ModuleExchange(0, link.DriverHandle, 1, ReadRegister(Register::DigitalInputs));
    EXPECT_EQ(r.Status, StatusNoDriver);
    EXPECT_EQ(SimRequestCount(), 0);
    link.Connected = false;
    link.DriverHandle = 0;
}

TEST_F(DriverLayer, FailedInitKeepsTheLibraryForItsTextAndTheNextInitUnloadsItFirst)
{
    InitParamBlock params{};
    params[0] = 1;
    for (const std::uint8_t second : {std::uint8_t(0), std::uint8_t(2)}) {
        SCOPED_TRACE(int(second));
        SimReset();
        // _Init fails, but the library stays loaded so that DriverText can still ask it for the
        // failure's text.
        SimFailInit(SIM_ERR_INIT);
        std::int32_t handle = 0;
        EXPECT_EQ(DrvInit(0, handle, params), SIM_ERR_INIT);
        EXPECT_EQ(SimLibraryLoaded(0), 1);
        EXPECT_EQ(DriverText(0, SIM_ERR_INIT), "Rozhraní nelze otevřít");

        SimFailInit(0);
        // The next DrvInit unloads the kept library first. With second == 0 the same file is
        // loaded again, giving a load count of 2. With second == 2 the type 0 library is unloaded
        // and type 2 is loaded once.
        ASSERT_EQ(DrvInit(second, handle, params), 0);
        EXPECT_EQ(SimLibraryLoadCount(second), second == 0 ? 2 : 1); // the same file was loaded afresh
        // Checks the library of the other type: for second == 0 type 2 was never loaded, and for
        // second == 2 type 0 was unloaded.
        EXPECT_EQ(SimLibraryLoaded(second == 0 ? 2 : 0), 0);
        EXPECT_EQ(DrvDone(second, handle), 0);
        EXPECT_EQ(SimLibraryLoaded(0) + SimLibraryLoaded(2), 0);
    }
}

TEST_F(DriverLayer, CallsForAnotherTypeThanTheLoadedOneFindNoEntryPoint)
{
    // Only type 0 is loaded. Calls naming type 5 look for type 5's entry points, find none, return
    // StatusNoDriver and send nothing. The type 5 text is empty.
    TData& link = Link(0);
    ReplyWords reply{};
    std::int32_t answer = 0, error = 0;
    const std::int32_t request[12] = {1, 69, 0, 8, 1, 200, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(DrvSend(5, link.DriverHandle, request, reply, answer, error), StatusNoDriver);
    EXPECT_EQ(DrvSetConfig(5, link.DriverHandle, 9600, 500, 2, 1), StatusNoDriver);
    EXPECT_EQ(DriverText(5, 0), "");
    EXPECT_EQ(SimRequestCount(), 0);
}

// ---------------------------------------------------------------------------
// Texts

TEST_F(DriverLayer, ProgramTextsForItsOwnCodes)
{
    // File names indexed by type. Code 100 + type means the library failed to load and 110 + type
    // means an entry point is missing. The text depends on the code alone, so type 0 and type 7
    // give the same result.
    const char* files[] = {"NCOM639.DLL",  "NPCI639.DLL",  "NPCI2639.DLL", "NUSB2639.DLL",
                           "NRZ2639.DLL",  "NMCOM639.DLL", "NPCI2647U.DLL"};
    for (int type = 0; type < InterfaceTypeCount; ++type) {
        EXPECT_EQ(DriverText(0, 100 + type), QString("chyba inicializace knihovny ") + files[type]);
        EXPECT_EQ(DriverText(7, 110 + type), QString("chybná knihovna ") + files[type]);
    }
    // 107 to 109 and 117 lie just past the two code ranges of types 0 to 6. These, like 200, 255
    // and -1, fall to the unknown-code text.
    for (int code : {107, 108, 109, 117, 200, 255, -1})
        EXPECT_EQ(DriverText(0, code), "neznámý chybový kód") << code;
}

TEST_F(DriverLayer, DriverTextsBelowHundredComeFromTheLoadedLibrary)
{
    ErrorTextBuffer buffer{};
    // The sentinel at index 5 shows the buffer is left alone while no library is loaded.
    buffer[5] = 'x';
    EXPECT_EQ(DrvErrorText(0, 0, buffer), StatusNoDriver); // no library yet
    EXPECT_EQ(buffer[5], 'x');

    Link(0);
    EXPECT_EQ(DriverText(0, 0), "Bez chyby");
    EXPECT_EQ(DriverText(0, SIM_ERR_TIMEOUT), "Modul neodpovídá (vypršel čas odpovědi)");
    EXPECT_EQ(DriverText(0, SIM_ERR_REFUSED), "Modul požadavek odmítl");
    EXPECT_EQ(DriverText(0, StatusNoDriver), "Ovladač není inicializován");
    // The text is the simulator's own, and the last SIM_ERROR call carried the code. So texts
    // below 100 are fetched through the loaded library's _Error.
    EXPECT_EQ(DriverText(0, SIM_ERR_REFUSED), QString::fromUtf8(SimDriverText(SIM_ERR_REFUSED)));
    const auto errors = CallsOf(SIM_ERROR);
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.back().words[0], SIM_ERR_REFUSED);
}

TEST_F(DriverLayer, UnterminatedDriverTextIsReadWithinTheBuffer)
{
    Link(0);
    // The simulator fills the whole buffer without a terminator. The result is cut at 100
    // characters, yet the text still begins as the simulator wrote it.
    SimSetUnterminatedErrorText(1);
    const QString text = DriverText(0, 0);
    EXPECT_EQ(text.size(), 100);
    EXPECT_TRUE(text.startsWith("Bez chyby"));
}

// ---------------------------------------------------------------------------
// Module exchange

TEST_F(DriverLayer, ModbusCarriesTheRequestInFunction69)
{
    TData& link = Link(5);
    const ModuleReply r = ModuleExchange(5, link.DriverHandle, 1, ReadBlockDWord(0x80, AinSettingsBlock));
    const auto sends = CallsOf(SIM_SEND);
    ASSERT_EQ(sends.size(), 1u);
    // The words 1, 69, 0, 8 are followed by the eight protocol bytes, as in
    // CommandBuildersGiveTheProtocolBytes: address 1, command 102, sub-code 22, 0, address 0x80
    // low byte first, and block 5.
    EXPECT_EQ(WordsOf(sends[0]), (std::vector<std::int32_t>{1, 69, 0, 8, 1, 102, 22, 0, 0x80, 0, 5, 0}));
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(r.B1, 8); // the number of measured inputs, unwrapped from the raw reply
}

TEST_F(DriverLayer, ModbusReplyAnnouncingTooManyWordsFillsOnly92)
{
    TData& link = Link(5);
    // The simulator announces 300 reply words, but only indices 0 to 91 are copied. The -7 fill
    // shows that indices 92 to 99 stay untouched.
    SimSetModbusReplyCount(300);
    ReplyWords reply;
    reply.fill(-7);
    std::uint8_t b0 = 0, b1 = 0, b2 = 0, b3 = 0, b4 = 0, status = 99;
    ModuleExchange(5, link.DriverHandle, 1, Command::ReadModuleIdentity, 2, b0, b1, b2, b3, b4, status, reply);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(QString(QChar(b1)) + QChar(b2) + QChar(b3) + QChar(b4), "1.08");
    EXPECT_EQ(reply[91], 91); // filled by the driver beyond the real reply
    for (int i = 92; i < 100; ++i)
        EXPECT_EQ(reply[i], -7) << i;
}

struct StatusCase {
    std::int32_t result, error;
    std::uint8_t status;
};

TEST_F(DriverLayer, StatusIsTheResultOrElseTheErrorInEightBitsAndClearsTheBytes)
{
    // Worked rows: result 10 wins over error 3, and result 0 falls back to error 3. 0x103 and
    // 0x1FF keep their low 8 bits, giving 3 and 0xFF. 256 and -256 have low bits 0 but are
    // nonzero, so they become 0xFF instead of success. Every failure zeroes B0..B4.
    const StatusCase cases[] = {
        {10, 3, 10}, {0, 3, 3}, {0x103, 0, 3}, {0, 0x1FF, 0xFF},
        {256, 0, 0xFF}, {0, -256, 0xFF}, // a failure whose low 8 bits are 0 never reads as success
    };
    for (const std::uint8_t type : {std::uint8_t(0), std::uint8_t(5)}) {
        TData& link = Link(type);
        for (const StatusCase& c : cases) {
            SCOPED_TRACE(testing::Message() << int(type) << ": " << c.result << "/" << c.error);
            SimFailSend(1, c.result, c.error);
            std::uint8_t b0 = 1, b1 = 2, b2 = 3, b3 = 4, b4 = 5, status = 0;
            ReplyWords reply{};
            ModuleExchange(type, link.DriverHandle, 1, Command::ReadRegister, Register::Counter0, b0, b1, b2, b3,
                           b4, status, reply);
            EXPECT_EQ(status, c.status);
            EXPECT_EQ(b0 | b1 | b2 | b3 | b4, 0);
        }
        DisconnectSim(link);
    }
}

TEST_F(DriverLayer, ReplyCodesOutsideAByteKeepTheirLowEightBits)
{
    for (const std::uint8_t type : {std::uint8_t(0), std::uint8_t(5)}) {
        SCOPED_TRACE(int(type));
        TData& link = Link(type);
        // Only the low byte of each code is kept: 0x1FF gives 0xFF, 0x1234 gives 0x34, -1 gives
        // 0xFF, 256 gives 0 and 0x7FFFFF80 gives 0x80.
        SimSetRawReplyCodes(0x1FF, 0x1234, -1, 256, 0x7FFFFF80);
        const ModuleReply r = ModuleExchange(type, link.DriverHandle, 1, ReadRegister(Register::Counter0));
        EXPECT_EQ(r.Status, 0);
        EXPECT_EQ(r.B0, 0xFF);
        EXPECT_EQ(r.B1, 0x34);
        EXPECT_EQ(r.B2, 0xFF);
        EXPECT_EQ(r.B3, 0x00);
        EXPECT_EQ(r.B4, 0x80);
        DisconnectSim(link);
    }
}

TEST_F(DriverLayer, HandleZeroSendsNothing)
{
    Link(0);
    std::uint8_t b0 = 1, b1 = 2, b2 = 3, b3 = 4, b4 = 5, status = 77;
    ReplyWords reply;
    reply.fill(-3);
    // With handle 0 the long form writes to none of its outputs, so status, bytes and reply keep
    // their sentinels. The ModuleReply form reports StatusNoDriver.
    ModuleExchange(0, 0, 1, Command::ReadRegister, 0x40, b0, b1, b2, b3, b4, status, reply);
    EXPECT_EQ(status, 77);
    EXPECT_EQ((std::vector<int>{b0, b1, b2, b3, b4}), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(reply[0], -3);

    const ModuleReply r = ModuleExchange(0, 0, 1, ReadRegister(0x40));
    EXPECT_EQ(r.Status, StatusNoDriver);
    EXPECT_EQ(SimRequestCount(), 0);
}

TEST_F(DriverLayer, ModuleFailuresArriveAsDriverCodes)
{
    TData& link = Link(0);
    // Address 9 gets no answer, command 77 is refused, and handle + 1 is unknown to the driver.
    // The simulator's codes reach Status unchanged.
    EXPECT_EQ(ModuleExchange(0, link.DriverHandle, 9, ReadRegister(0x40)).Status, SIM_ERR_TIMEOUT);
    EXPECT_EQ(ModuleExchange(0, link.DriverHandle, 1, ModuleRequest{77, 0}).Status, SIM_ERR_REFUSED);
    EXPECT_EQ(ModuleExchange(0, link.DriverHandle + 1, 1, ReadRegister(0x40)).Status, SIM_ERR_BAD_HANDLE);
}

// Each builder as the module receives it: address, command, sub-code, B0..B4.
TEST_F(DriverLayer, CommandBuildersGiveTheProtocolBytes)
{
    struct Case {
        ModuleRequest request;
        std::vector<std::uint8_t> bytes;
    };
    // Multi-byte values go low byte first, so BeginBlockWrite(0x0113) sends 0x13 then 0x01.
    // Counter0 + 1 sends 0x51. The comm-parameter builders repeat the parameter number, and the
    // write also repeats the value.
    const Case cases[] = {
        {ReadRegister(0x4E), {1, 0, 0x4E, 0, 0, 0, 0, 0}},
        {WriteRegister(Register::DigitalOutputs, 0x05), {1, 1, 0x40, 0, 5, 0, 0, 0}},
        {WriteRegister(Register::Counter0 + 1, 0xFF, 0xFE, 0xFD, 0xFC), {1, 1, 0x51, 0, 0xFF, 0xFE, 0xFD, 0xFC}},
        {RestartModule(), {1, 1, 0xFF, 0x52, 0x45, 0x53, 0x45, 0x54}},
        {ReadServiceRegister(ServiceRegister::ThermometerB), {1, 2, 0x70, 0, 0, 0, 0, 0}},
        {ReadStatusRegister(), {1, 100, 0, 0, 0, 0, 0, 0}},
        {ClearStatusRegister(), {1, 101, 0, 0, 0, 0, 0, 0}},
        {BeginBlockWrite(0x0113), {1, 101, 24, 0, 0x13, 0x01, 0, 0}},
        {EndBlockWrite(19), {1, 101, 22, 0, 19, 0, 0, 0}},
        {ReadBlockDWord(0x0184, 19), {1, 102, 22, 0, 0x84, 0x01, 19, 0}},
        {WriteBlockWord(0x0122, 0xAB, 0xCD), {1, 103, 20, 0, 0x22, 0x01, 0xAB, 0xCD}},
        {ReadCommParam(CommParam::SpeedCode), {1, 102, 0, 0, 62, 62, 0, 0}},
        {WriteCommParam(CommParam::Parity, 2), {1, 103, 0, 0, 60, 60, 2, 2}},
        {ReadModuleIdentity(1), {1, 200, 1, 0, 0, 0, 0, 0}},
        {ReadServiceBlock(21), {1, 202, 21, 0, 0, 0, 0, 0}},
    };
    TData& link = Link(0);
    for (const Case& c : cases) {
        ModuleExchange(0, link.DriverHandle, 1, c.request);
        EXPECT_EQ(LastRequest(), c.bytes) << int(c.request.Command) << "/" << int(c.request.Sub);
    }
}

TEST_F(DriverLayer, RestartPatternRestartsTheModuleAndNoOtherBytesDo)
{
    TData& link = Link(0);
    // A raw write to the Restart register with zero bytes is refused. Only RestartModule's fixed
    // byte pattern restarts the module, counted once.
    EXPECT_EQ(ModuleExchange(0, link.DriverHandle, 1, WriteRegisterRaw(Register::Restart, 0, 0, 0, 0, 0)).Status,
              SIM_ERR_REFUSED);
    EXPECT_EQ(ModuleExchange(0, link.DriverHandle, 1, RestartModule()).Status, 0);
    EXPECT_EQ(SimRestartCount(), 1);
}

TEST_F(DriverLayer, ServiceBlockRepliesFillSixteenReplyWords)
{
    TData& link = Link(0);
    std::uint8_t group[16];
    // Group 5 holds 0xF0 to 0xFF. Both types must return these 16 values in Reply[0..15], leave
    // Reply[16] at 0, and report group[3], 0xF3, in B4.
    for (int i = 0; i < 16; ++i)
        group[i] = static_cast<std::uint8_t>(0xF0 + i);
    SimSetServiceGroup(5, group);
    for (const std::uint8_t type : {std::uint8_t(0), std::uint8_t(5)}) {
        SCOPED_TRACE(int(type));
        if (type == 5) {
            // The second pass reconnects as type 5. The service group set before the loop stays in
            // the simulator.
            DisconnectSim(link);
            Link(5);
        }
        const ModuleReply r = ModuleExchange(type, link.DriverHandle, 1, ReadServiceBlock(5));
        ASSERT_EQ(r.Status, 0);
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(r.Reply[i], 0xF0 + i);
        EXPECT_EQ(r.Reply[16], 0);
        EXPECT_EQ(r.B4, 0xF3);
    }
}

} // namespace
