#pragma once
// Test fixture pieces for talking to the simulated module through the real
// driver layer, without the connection dialog.

#include "core/Dekl.h"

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

// A fresh simulated module and empty log for each test; the link, if a test
// opened one through Link(), is closed at the end.
class SimTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    TData& Link(std::uint8_t interfaceType = 0); // connected TData

    TData data_;
};
