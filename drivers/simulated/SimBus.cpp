// librzsimctl.so, the bus: the one simulated module and the links the seven
// simulated driver libraries open to it. Each entry point of a driver library
// arrives here (SimBridge.h), is logged and carried to the module.

#include "SimBridge.h"
#include "SimState.h"
#include "rz_driver.h"
#include "rz_protocol.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace simctl {

namespace {

// The model the module is when the libraries load: RZ_SIM_MODEL=204 (or
// RZ-204) makes it an RZ-204, so that the four-input windows can be seen
// without hardware; unset, 408 or RZ-408 an RZ-408.
int ModelFromEnvironment()
{
    // Any text other than the four accepted spellings, such as "RZ204" or "204 " with a trailing
    // space, gets the warning and an RZ-408; an empty value counts as unset and gets no warning.
    const char* value = std::getenv("RZ_SIM_MODEL");
    if (value == nullptr || *value == '\0')
        return 408;
    const std::string model(value);
    if (model == "204" || model == "RZ-204")
        return 204;
    if (model != "408" && model != "RZ-408")
        std::fprintf(stderr, "RZ_SIM_MODEL=%s is no model (204 or 408); simulating an RZ-408\n", value);
    return 408;
}

} // namespace

// Runs once, on the first call of S(). Live mode needs RZ_SIM_LIVE to be exactly "1", so "true" or
// "yes" leave it off. lastTick starts here, so the first exchange advances the module by the time
// since construction.
State::State()
{
    const char* live = std::getenv("RZ_SIM_LIVE");
    module.SetLive(live != nullptr && std::string(live) == "1");
    module.SetModel(ModelFromEnvironment());
    lastTick = std::chrono::steady_clock::now();
}

State& S()
{
    // A function-local static, so the environment is read on the first bridge call rather than
    // when the library is loaded.
    static State state;
    return state;
}

bool ValidType(int type) { return type >= 0 && type < TypeCount; }

} // namespace simctl

using namespace simctl;

namespace {

// A link matches only on both type and handle, so a handle is not found through a library of
// another type. The pointer points into S().links and must not be kept across a push_back or erase
// on that list.
Link* FindLink(int type, std::int32_t handle)
{
    for (Link& l : S().links)
        if (l.type == type && l.handle == handle)
            return &l;
    return nullptr;
}

// Module time moves only when an exchange happens, by the wall-clock seconds since the previous
// one. Two requests 0.25 s apart advance it by 0.25.
void AdvanceLiveTime()
{
    State& s = S();
    const auto now = std::chrono::steady_clock::now();
    const double seconds = std::chrono::duration<double>(now - s.lastTick).count();
    s.lastTick = now;
    s.module.AdvanceTime(seconds);
}

// One exchange on the bus.
Outcome Exchange(const Link& link, const sim::Request& request)
{
    State& s = S();
    // An armed command fault answers before time advances or the calibrator file is read, so a
    // faulted request leaves the module as it was; the reply carries answer 0 and no data.
    if (const CommandFault* f = CommandFaultFor(request))
        return {f->result, f->error, 0, {}};
    AdvanceLiveTime();
    FollowSourceFile();
    const sim::Answer a = s.module.Handle(request);
    switch (a.outcome) {
    case sim::Answer::Timeout:
        // Without realDelays a timeout returns at once with the same error; with them the caller
        // waits the link's timeoutMs, as SetConfig last stored it.
        if (s.realDelays)
            std::this_thread::sleep_for(std::chrono::milliseconds(link.timeoutMs));
        return Failure(SIM_ERR_TIMEOUT);
    case sim::Answer::Refused:
        return Failure(SIM_ERR_REFUSED);
    case sim::Answer::Ok:
        break;
    }
    return {0, 0, a.answer, a.data};
}

// One request from a driver: a fault that strikes, a bad handle, forced reply
// codes, or the module's answer. rawCodes tells the caller to write the codes
// that SimSetRawReplyCodes armed in place of the reply.
Outcome Carry(int type, std::int32_t handle, const sim::Request& request, bool& rawCodes)
{
    State& s = S();
    rawCodes = false;
    Outcome out;
    // Send faults are tested before the handle, so one strikes even on a closed or unknown handle.
    if (SendFaultStrikes(out))
        return out;
    const Link* link = FindLink(type, handle);
    if (link == nullptr)
        return Failure(SIM_ERR_BAD_HANDLE);
    // The armed raw codes are one-shot: this request consumes them, and the module never sees it.
    if (s.rawCodesArmed) {
        s.rawCodesArmed = false;
        rawCodes = true;
        return {};
    }
    return Exchange(*link, request);
}

bool ValidIpv4(const std::string& text)
{
    int parts = 0, digits = 0, value = 0;
    for (char c : text + ".") {
        if (c >= '0' && c <= '9') {
            value = value * 10 + (c - '0');
            if (++digits > 3 || value > 255)
                return false;
        } else if (c == '.') {
            if (digits == 0)
                return false;
            ++parts;
            digits = value = 0;
        } else {
            return false;
        }
    }
    return parts == 4;
}

bool InitParamsValid(int type, const std::int32_t* params, int count, std::string& ipText)
{
    // Types 2 and 3 need no parameter words. The default case returns true without reading params,
    // so they may be null for those types.
    const bool needsParams = type != 2 && type != 3;
    if (needsParams && (params == nullptr || count < 1))
        return false;
    switch (type) {
    case 0:
    case ModbusType:
        return params[0] >= 1 && params[0] <= 256; // COM1..COM256
    case LanType: {
        if (count < 16 || params[0] != RZ_IP_TEXT_OFFSET)
            return false;
        // The address text starts params[0] bytes into the parameter words, since params[0] must
        // equal RZ_IP_TEXT_OFFSET. At most 63 characters are taken, even when no 0 ends them.
        const char* text = reinterpret_cast<const char*>(params) + RZ_IP_TEXT_OFFSET;
        std::size_t n = 0;
        while (n < 63 && text[n] != '\0')
            ++n;
        ipText.assign(text, n);
        return ValidIpv4(ipText) && params[1] >= 0 && params[1] <= 65535 && (params[3] == 4 || params[3] == 6);
    }
    case 6:
        return count >= 16 && params[3] >= 0 && params[3] <= 3; // EUART1..EUART4
    default:
        return true;
    }
}

bool SpeedValid(std::int32_t speed)
{
    // Only these nine rates are accepted; 14400, for example, makes SetConfig fail with
    // SIM_ERR_CONFIG.
    static const std::int32_t speeds[] = {600, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
    return std::find(std::begin(speeds), std::end(speeds), speed) != std::end(speeds);
}

} // namespace

// ===========================================================================
// The bridge: what the driver libraries call.

extern "C" {

void SimBridgeLoaded(int type)
{
    if (!ValidType(type))
        return;
    // loaded counts the loads not yet unloaded; loadCount counts every load and is never lowered
    // here.
    ++S().loaded[type];
    ++S().loadCount[type];
}

void SimBridgeUnloaded(int type)
{
    if (!ValidType(type))
        return;
    State& s = S();
    // The guard keeps an unmatched unload from going below zero. The erase below removes every
    // link of the type, even while other loads of it remain counted.
    if (s.loaded[type] > 0)
        --s.loaded[type];
    // A link dies with the library that opened it.
    s.links.erase(std::remove_if(s.links.begin(), s.links.end(), [type](const Link& l) { return l.type == type; }),
                  s.links.end());
}

int32_t SimBridgeVersion(int type, int32_t* version)
{
    const std::int32_t result = version != nullptr ? 0 : SIM_ERR_REFUSED;
    if (version != nullptr)
        *version = 0x0100;
    Log(SIM_VERSION, type, result, nullptr, 0);
    return result;
}

int32_t SimBridgeInit(int type, int32_t* handle, const int32_t* params, int count)
{
    State& s = S();
    std::string ipText;
    std::int32_t result = 0;
    // The checks run in order: a missing handle pointer, then an armed init fault, then the
    // parameters. Each failure that has a pointer leaves *handle at 0.
    if (handle == nullptr)
        result = SIM_ERR_INIT;
    else if (s.initFault != 0)
        result = s.initFault;
    else if (!InitParamsValid(type, params, count, ipText))
        result = SIM_ERR_INIT;
    if (handle != nullptr)
        *handle = 0;
    if (result == 0) {
        Link link;
        link.type = type;
        // nextHandle is shared by all types, so no two open links get the same number.
        link.handle = s.nextHandle++;
        s.links.push_back(link);
        *handle = link.handle;
    }
    // ipText is filled only when a LAN call reaches the address check, so a call rejected earlier
    // logs an empty address.
    Log(SIM_INIT, type, result, params, count, type == LanType ? ipText.c_str() : nullptr);
    return result;
}

int32_t SimBridgeSetConfig(int type, int32_t handle, int32_t speed, int32_t timeoutMs, int32_t mode, int32_t parity,
                           int hasParity)
{
    State& s = S();
    std::int32_t result = 0;
    Link* link = FindLink(type, handle);
    if (link == nullptr)
        result = SIM_ERR_BAD_HANDLE;
    else if (s.setConfigFault != 0)
        result = s.setConfigFault;
    else if (!SpeedValid(speed) || timeoutMs < 1 || timeoutMs > 60000 || mode != 2 ||
             (hasParity && (parity < 0 || parity > 2)))
        result = SIM_ERR_CONFIG;
    if (result == 0) {
        link->speed = speed;
        link->timeoutMs = timeoutMs;
        link->mode = mode;
        if (hasParity)
            link->parity = parity;
    }
    const std::int32_t words[5] = {handle, speed, timeoutMs, mode, parity};
    // Parity is always in the array, but without hasParity the count of 4 leaves it out of the
    // log.
    Log(SIM_SETCONFIG, type, result, words, hasParity ? 5 : 4);
    return result;
}

int32_t SimBridgeGetConfig(int type, int32_t handle, int32_t* speed, int32_t* timeoutMs, int32_t* mode)
{
    std::int32_t result = 0;
    const Link* link = FindLink(type, handle);
    if (link == nullptr)
        result = SIM_ERR_BAD_HANDLE;
    else if (speed == nullptr || timeoutMs == nullptr || mode == nullptr)
        result = SIM_ERR_REFUSED;
    else {
        *speed = link->speed;
        *timeoutMs = link->timeoutMs;
        *mode = link->mode;
    }
    const std::int32_t words[1] = {handle};
    Log(SIM_GETCONFIG, type, result, words, 1);
    return result;
}

int32_t SimBridgeSend(int type, int32_t handle, const int32_t* request, int32_t* reply, int32_t* answer,
                      int32_t* error)
{
    State& s = S();
    Outcome out = Failure(SIM_ERR_REFUSED);
    // If any pointer is null, Carry never runs: the result is SIM_ERR_REFUSED and nothing is
    // written.
    if (request != nullptr && reply != nullptr && answer != nullptr && error != nullptr) {
        sim::Request r{};
        for (int i = 0; i < RZ_REQUEST_WORDS; ++i)
            r[i] = static_cast<std::uint8_t>(request[i]);
        bool rawCodes = false;
        out = Carry(type, handle, r, rawCodes);
        // In the raw-codes path the armed codes fill the reply from word 0 over zeros. On a
        // failure, reply and answer stay untouched and only *error is written.
        if (rawCodes) {
            std::fill(reply, reply + RZ_REPLY_WORDS, 0);
            *answer = s.rawAnswer;
            std::copy(std::begin(s.rawCodes), std::end(s.rawCodes), reply);
        } else if (out.result == 0 && out.error == 0) {
            std::fill(reply, reply + RZ_REPLY_WORDS, 0);
            for (std::size_t i = 0; i < out.data.size() && i < RZ_REPLY_WORDS; ++i)
                reply[i] = out.data[i];
            *answer = out.answer;
        }
        *error = out.error;
    }
    Log(SIM_SEND, type, out.result, request, request != nullptr ? RZ_REQUEST_WORDS : 0);
    return out.result;
}

// Modbus RTU: the request travels in function 69 (rz_protocol.h); a frame that
// is none reaches no module.
int32_t SimBridgeSendModbus(int type, int32_t handle, const int32_t* request, int32_t count, int32_t* rawReply,
                            int32_t* length, int32_t* error)
{
    namespace Function69 = rz::Function69;
    State& s = S();
    Outcome out = Failure(SIM_ERR_REFUSED);
    if (request != nullptr && rawReply != nullptr && length != nullptr && error != nullptr) {
        sim::Request r{};
        // A frame that is not function 69 never reaches Carry or the raw codes. A send fault can
        // still strike it; otherwise it is refused.
        const bool framed = Function69::UnwrapRequest(request, count, r);
        bool rawCodes = false;
        if (framed) {
            out = Carry(type, handle, r, rawCodes);
        } else {
            Outcome ignored;
            if (SendFaultStrikes(ignored))
                out = ignored;
        }
        if (rawCodes) {
            // Raw codes count as a success, so they pass the test below.
            out = {0, 0, 0, {}};
        }
        if (out.result == 0 && out.error == 0) {
            std::vector<std::int32_t> data(out.data.begin(), out.data.end());
            std::int32_t answer = out.answer;
            if (rawCodes) {
                data.assign(std::begin(s.rawCodes), std::end(s.rawCodes));
                answer = s.rawAnswer;
            }
            int announced = static_cast<int>(data.size());
            // A one-shot override of the announced count; -1 means none is armed. If the module
            // sent 4 words and 10 is armed, the header announces 10, and words 4..9 of the data
            // carry 4..9. If 500 is armed, the header says 1 and 244, but only MaxDataWords are
            // written (92 with the 100-word buffer).
            if (s.modbusReplyCount >= 0) {
                announced = s.modbusReplyCount;
                s.modbusReplyCount = -1;
            }
            // Announced data beyond what the module sent is filled with its index.
            const int written = std::min(announced, Function69::MaxDataWords);
            std::fill(rawReply, rawReply + RZ_REPLY_WORDS, 0);
            Function69::WrapReplyHeader(r, answer, announced, rawReply);
            for (int i = 0; i < written; ++i)
                rawReply[Function69::ReplyWord::Data + i] = i < static_cast<int>(data.size()) ? data[i] : (i & 0xFF);
            *length = Function69::ReplyWord::Data + written;
        }
        *error = out.error;
    }
    // At most 24 frame words go into the log, and a negative count logs none.
    Log(SIM_SEND, type, out.result, request, request != nullptr ? std::clamp(count, 0, 24) : 0);
    return out.result;
}

int32_t SimBridgeDone(int type, int32_t* handle)
{
    State& s = S();
    std::int32_t result = SIM_ERR_BAD_HANDLE;
    // The value is taken before *handle is zeroed, so the log shows the handle that was closed. On
    // a miss, *handle is left unchanged.
    const std::int32_t value = handle != nullptr ? *handle : 0;
    if (handle != nullptr) {
        auto it = std::find_if(s.links.begin(), s.links.end(),
                               [&](const Link& l) { return l.type == type && l.handle == value; });
        if (it != s.links.end()) {
            s.links.erase(it);
            *handle = 0;
            result = 0;
        }
    }
    Log(SIM_DONE, type, result, &value, 1);
    return result;
}

int32_t SimBridgeError(int type, int32_t code, int32_t* buffer)
{
    State& s = S();
    std::int32_t result = 0;
    if (buffer == nullptr) {
        result = SIM_ERR_REFUSED;
    } else {
        // Any code gets result 0. The text normally stops at 99 codes and ends with a 0. With
        // unterminatedText it is cut or padded with '.' to all 100 words.
        std::vector<std::int32_t> text = ToCp1250Codes(TextOf(code));
        if (s.unterminatedText) {
            text.resize(RZ_ERROR_TEXT_WORDS, '.'); // all 100 words, no ending 0
        } else {
            text.resize(std::min<std::size_t>(text.size(), RZ_ERROR_TEXT_WORDS - 1));
            text.push_back(0);
        }
        std::copy(text.begin(), text.end(), buffer);
    }
    Log(SIM_ERROR, type, result, &code, 1);
    return result;
}

} // extern "C"

