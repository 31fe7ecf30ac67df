#pragma once
// Test fixture pieces for talking to the simulated module through the real
// driver layer, without the connection dialog.

#include "SimControl.h"
#include "core/Dekl.h"
#include "core/Nxxx639.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

// Opens the link of the given interface type to the simulated module and sets
// the link fields of data as a successful connect does. True on success.
bool ConnectSim(TData& data, std::uint8_t interfaceType = 0);
// Closes a link that ConnectSim opened.
void DisconnectSim(TData& data);

// One request as the simulated module received it: address, command, sub-code, B0..B4.
using SentRequest = std::array<std::uint8_t, 8>;
// Every request the simulated module received since the log was last cleared.
std::vector<SentRequest> SentRequests();
// A request as the simulated module logs it when it was sent to the bus address given.
SentRequest Expected(const ModuleRequest& r, std::uint8_t address = 1);
std::vector<SentRequest> ExpectedAll(const std::vector<ModuleRequest>& requests);

// The logged calls of one driver entry point (SIM_INIT, ...), in order, and the words of a call.
std::vector<SimCall> CallsOf(int entry);
std::vector<std::int32_t> WordsOf(const SimCall& call);

// A 32-bit value in a configuration block of the simulated module, low byte first.
void SetBlockDWord(int block, int address, std::uint32_t value);
std::uint32_t BlockDWord(int block, int address);

// A fresh simulated module and empty log for each test; the link, if a test
// opened one through Link(), is closed at the end.
class SimTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    TData& Link(std::uint8_t interfaceType = 0); // connected TData
    // A fresh module with the link open again and an empty log.
    void Fresh();

    TData data_;
};
