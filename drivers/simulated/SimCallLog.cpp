// librzsimctl.so, the call log: every entry-point call of every simulated
// driver library, in order, and the requests among them.

#include "SimState.h"
#include "rz_protocol.h"

#include <algorithm>
#include <cstring>

namespace simctl {

namespace {
constexpr std::size_t LogLimit = 100000; // the oldest half goes when it is reached
} // namespace

void Log(int entry, int type, std::int32_t result, const std::int32_t* words, int count, const char* text)
{
    State& s = S();
    if (s.log.size() >= LogLimit)
        s.log.erase(s.log.begin(), s.log.begin() + LogLimit / 2);
    SimCall call{};
    call.entry = entry;
    call.type = type;
    call.result = result;
    call.count = std::clamp(count, 0, 24);
    for (int i = 0; i < call.count && words != nullptr; ++i)
        call.words[i] = words[i];
    if (text != nullptr) {
        std::strncpy(call.text, text, sizeof call.text - 1);
        call.text[sizeof call.text - 1] = '\0';
    }
    s.log.push_back(call);
}

} // namespace simctl

using namespace simctl;

namespace {

// The logged _Send call of the index among them.
const SimCall* RequestCall(int index)
{
    int seen = 0;
    for (const SimCall& c : S().log) {
        if (c.entry != SIM_SEND)
            continue;
        if (seen++ == index)
            return &c;
    }
    return nullptr;
}

} // namespace

extern "C" {

int SimCallCount(void) { return static_cast<int>(S().log.size()); }

int SimGetCall(int index, SimCall* call)
{
    const auto& log = S().log;
    if (call == nullptr || index < 0 || index >= static_cast<int>(log.size()))
        return 0;
    *call = log[index];
    return 1;
}

void SimClearLog(void) { S().log.clear(); }

int SimRequestCount(void)
{
    int n = 0;
    for (const SimCall& c : S().log)
        n += c.entry == SIM_SEND ? 1 : 0;
    return n;
}

int SimGetRequest(int index, uint8_t bytes[8])
{
    const SimCall* c = RequestCall(index);
    if (c == nullptr || bytes == nullptr)
        return 0;
    const int first = c->type == ModbusType ? rz::Function69::RequestAt : 0;
    if (c->count < first + RZ_REQUEST_WORDS)
        return 0;
    for (int i = 0; i < RZ_REQUEST_WORDS; ++i)
        bytes[i] = static_cast<uint8_t>(c->words[first + i]);
    return 1;
}

} // extern "C"
