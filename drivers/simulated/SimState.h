// Inside librzsimctl.so: the state that its parts share, and what each part
// offers the others. The bus (SimBus.cpp) carries the driver libraries' calls
// to the module; the test controls (SimControl.cpp), the faults
// (SimFaults.cpp), the call log (SimCallLog.cpp), the calibrator follower
// (SimCalibratorFollower.cpp) and the driver texts (SimCodePage.cpp) stand
// beside it. Not for tests: they use SimControl.h.
#ifndef RZ_SIM_STATE_H
#define RZ_SIM_STATE_H

// The control interface is what leaves the library; every part sees it so.
#pragma GCC visibility push(default)
#include "SimControl.h"
#pragma GCC visibility pop

#include "SimModule.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <vector>

namespace simctl {

inline constexpr int TypeCount = 7;
inline constexpr int LanType = 4;
inline constexpr int ModbusType = 5;

// A link that a driver's _Init opened.
struct Link {
    int type = 0;
    std::int32_t handle = 0;
    std::int32_t speed = 9600;
    std::int32_t timeoutMs = 500;
    std::int32_t mode = 2;
    std::int32_t parity = 1;
};

struct SendFault {
    int remaining = 0; // sends still to pass; strikes at 0
    std::int32_t result = 0, error = 0;
};

struct CommandFault {
    int command = 0, sub = -1;
    std::int32_t result = 0, error = 0;
};

// What one request on the bus came to.
struct Outcome {
    std::int32_t result = 0;
    std::int32_t error = 0;
    std::uint8_t answer = 0;
    std::vector<std::uint8_t> data;
};

inline Outcome Failure(std::int32_t code) { return {code, code, 0, {}}; }

struct State {
    State();

    // The bus.
    sim::SimModule module;
    bool realDelays = true;
    std::chrono::steady_clock::time_point lastTick;
    std::vector<Link> links;
    std::int32_t nextHandle = 0x1001;
    int loaded[TypeCount] = {};
    int loadCount[TypeCount] = {};

    // The stand-alone simulated calibrator's state file, and what it was when last read.
    bool sourceFileSeen = false;
    struct stat sourceStamp {};

    std::vector<SimCall> log;

    // Faults.
    std::vector<SendFault> sendFaults;
    std::vector<CommandFault> commandFaults;
    std::int32_t initFault = 0;
    std::int32_t setConfigFault = 0;
    int modbusReplyCount = -1; // -1: none armed
    bool unterminatedText = false;
    bool rawCodesArmed = false;
    std::int32_t rawAnswer = 0;
    std::int32_t rawCodes[4] = {};
};

// The one state of the library.
State& S();

bool ValidType(int type);

// The call log: one entry per entry-point call.
void Log(int entry, int type, std::int32_t result, const std::int32_t* words, int count,
         const char* text = nullptr);

// Faults: the one that strikes at this send, if any (every pending count goes
// down); the fault armed for a request's command; none armed.
bool SendFaultStrikes(Outcome& out);
const CommandFault* CommandFaultFor(const sim::Request& request);
void ClearFaults();

// The voltage source follows the simulated calibrator's state file, if one is
// named; ForgetSourceFile makes the next look read it afresh.
void FollowSourceFile();
void ForgetSourceFile();

// A driver text in UTF-8, and as the Windows-1250 codes _Error hands out.
const char* TextOf(int code);
std::vector<std::int32_t> ToCp1250Codes(const char* utf8);

} // namespace simctl

#endif // RZ_SIM_STATE_H
