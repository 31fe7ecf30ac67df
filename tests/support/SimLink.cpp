/*
 * Opens and closes the driver link to the simulated module the way a successful connect does. It
 * also turns the simulator's request and call logs into comparable values and reads and writes
 * little-endian double words in its blocks. SimTest resets the module before each test and closes
 * any open link afterwards.
 */
#include "SimLink.h"

#include "SimControl.h"
#include "core/Nxxx639.h"

bool ConnectSim(TData& data, std::uint8_t interfaceType)
{
    InitParamBlock params{};
    QByteArray ipText;
    // Each interface type takes its parameters in its own slots: types 0 and 5 the COM port in
    // slot 0, type 1 the ISA base address, type 4 four values plus the IP text, type 6 the channel
    // in slot 3. Any other type passes all zeros.
    if (interfaceType == 0 || interfaceType == 5)
        params[0] = data.ComPort;
    else if (interfaceType == 1)
        params[0] = data.IsaBaseAddress;
    else if (interfaceType == 4) {
        params = {64, data.UdpPort, data.UdpTimeout, 4};
        ipText = data.IpAddress.toLatin1();
    } else if (interfaceType == 6)
        params[3] = data.EuartChannel;
    std::int32_t handle = 0;
    if (DrvInit(interfaceType, handle, params, ipText) != 0)
        return false;
    // When configuring fails, the handle is released; data is left unchanged on both failure
    // paths.
    if (DrvSetConfig(interfaceType, handle, data.Speed, 500, 2, 1) != 0) {
        DrvDone(interfaceType, handle);
        return false;
    }
    // The link fields of data are set only on success, which is what DisconnectSim later relies
    // on.
    data.InterfaceType = interfaceType;
    data.InitParams = params;
    data.DriverHandle = handle;
    data.Connected = true;
    return true;
}

void DisconnectSim(TData& data)
{
    // Nothing is released for a zero handle. The fields are reset in every case, so a second call
    // does nothing.
    if (data.Connected && data.DriverHandle != 0)
        DrvDone(data.InterfaceType, data.DriverHandle);
    data.Connected = false;
    data.DriverHandle = 0;
}

std::vector<SentRequest> SentRequests()
{
    // The vector is sized from the count first and filled in order; any request that cannot be
    // read counts as a test failure.
    std::vector<SentRequest> requests(static_cast<std::size_t>(SimRequestCount()));
    for (std::size_t i = 0; i < requests.size(); ++i)
        EXPECT_TRUE(SimGetRequest(static_cast<int>(i), requests[i].data()));
    return requests;
}

SentRequest Expected(const ModuleRequest& r, std::uint8_t address)
{
    // The bus address comes first, then the command, sub-code and B0..B4, in the order SentRequest
    // uses.
    return {address, r.Command, r.Sub, r.B0, r.B1, r.B2, r.B3, r.B4};
}

std::vector<SentRequest> ExpectedAll(const std::vector<ModuleRequest>& requests)
{
    std::vector<SentRequest> out;
    for (const ModuleRequest& r : requests)
        out.push_back(Expected(r));
    return out;
}

std::vector<SimCall> CallsOf(int entry)
{
    std::vector<SimCall> calls;
    SimCall call{};
    // Walks the call log until SimGetCall returns false and keeps only the calls of the given
    // entry.
    for (int i = 0; SimGetCall(i, &call); ++i)
        if (call.entry == entry)
            calls.push_back(call);
    return calls;
}

std::vector<std::int32_t> WordsOf(const SimCall& call) { return {call.words, call.words + call.count}; }

void SetBlockDWord(int block, int address, std::uint32_t value)
{
    // Little-endian: 0x11223344 puts 0x44 at address and 0x11 at address+3.
    for (int i = 0; i < 4; ++i)
        SimSetBlockByte(block, address + i, static_cast<int>((value >> (8 * i)) & 0xFF));
}

std::uint32_t BlockDWord(int block, int address)
{
    std::uint32_t value = 0;
    // Starts from the highest byte and shifts each one into place, the reverse of SetBlockDWord.
    for (int i = 3; i >= 0; --i)
        value = value << 8 | static_cast<std::uint32_t>(SimGetBlockByte(block, address + i));
    return value;
}

void SimTest::SetUp()
{
    SimReset();
    data_ = TData{};
}

void SimTest::TearDown() { DisconnectSim(data_); }

void SimTest::Fresh()
{
    // The old link is closed before the reset, and the ASSERT ends the test if reconnecting fails.
    DisconnectSim(data_);
    SimReset();
    ASSERT_TRUE(ConnectSim(data_));
    // Clears the log so the connect's own exchanges are not counted among the test's requests.
    SimClearLog();
}

TData& SimTest::Link(std::uint8_t interfaceType)
{
    EXPECT_TRUE(ConnectSim(data_, interfaceType));
    SimClearLog();
    return data_;
}
