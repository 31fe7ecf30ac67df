// librzsimctl.so, the faults a test arms: failed sends and commands, failed
// _Init and _SetConfig, read-backs that differ, a Modbus reply that announces
// too much, unterminated driver texts, forced reply codes.

#include "SimState.h"
#include "rz_protocol.h"

#include <algorithm>

namespace simctl {

// Each call counts down every armed send fault; every fault that reaches 0 is removed, but only
// the first of them in arming order sets out. Example: SimFailSend(2, ...) then SimFailSend(1,
// ...): the next send strikes with the second, and the one after it with the first.
bool SendFaultStrikes(Outcome& out)
{
    State& s = S();
    bool struck = false;
    for (auto it = s.sendFaults.begin(); it != s.sendFaults.end();) {
        if (--it->remaining <= 0) {
            if (!struck)
                out = {it->result, it->error, 0, {}};
            struck = true;
            it = s.sendFaults.erase(it);
        } else {
            ++it;
        }
    }
    return struck;
}

// The first armed fault whose command matches wins; a negative sub matches any sub-code.
const CommandFault* CommandFaultFor(const sim::Request& request)
{
    for (const CommandFault& f : S().commandFaults)
        if (f.command == request[rz::RequestByte::Command] && (f.sub < 0 || f.sub == request[rz::RequestByte::Sub]))
            return &f;
    return nullptr;
}

void ClearFaults()
{
    State& s = S();
    s.sendFaults.clear();
    s.commandFaults.clear();
    s.initFault = 0;
    s.setConfigFault = 0;
    s.modbusReplyCount = -1;
    s.unterminatedText = false;
    s.rawCodesArmed = false;
}

} // namespace simctl

using namespace simctl;

extern "C" {

void SimFailSend(int nth, int32_t result, int32_t error)
{
    // An nth below 1 arms nothing.
    if (nth >= 1)
        S().sendFaults.push_back({nth, result, error});
}

void SimFailCommand(int command, int sub, int32_t result, int32_t error)
{
    S().commandFaults.push_back({command, sub, result, error});
}

void SimFailInit(int32_t result) { S().initFault = result; }
void SimFailSetConfig(int32_t result) { S().setConfigFault = result; }
void SimCorruptReadBack(int block, int address) { S().module.CorruptReadBack(block, address); }
// The count is held to 0..0xFFFF, so any value arms a count, a negative one as 0.
void SimSetModbusReplyCount(int count) { S().modbusReplyCount = std::clamp(count, 0, 0xFFFF); }
void SimSetUnterminatedErrorText(int on) { S().unterminatedText = on != 0; }

// Arming again replaces the earlier codes; there is one set, not a queue.
void SimSetRawReplyCodes(int32_t answer, int32_t code0, int32_t code1, int32_t code2, int32_t code3)
{
    State& s = S();
    s.rawCodesArmed = true;
    s.rawAnswer = answer;
    s.rawCodes[0] = code0;
    s.rawCodes[1] = code1;
    s.rawCodes[2] = code2;
    s.rawCodes[3] = code3;
}

} // extern "C"
