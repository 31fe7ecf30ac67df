// librzsimctl.so: the one simulated module, the bus the seven simulated driver
// libraries reach it by, and the control interface for tests.

#pragma GCC visibility push(default)
#include "SimControl.h"
#pragma GCC visibility pop

#include "SimBridge.h"
#include "SimModule.h"
#include "SourceState.h"
#include "rz_driver.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int TypeCount = 7;
constexpr int ModbusType = 5;
constexpr int LanType = 4;
constexpr std::size_t LogLimit = 100000; // the oldest half goes when it is reached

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

// The model the module is when the libraries load: RZ_SIM_MODEL=204 (or
// RZ-204) makes it an RZ-204, so that the four-input windows can be seen
// without hardware; unset, 408 or RZ-408 an RZ-408.
int ModelFromEnvironment()
{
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

struct State {
    State()
    {
        const char* live = std::getenv("RZ_SIM_LIVE");
        module.SetLive(live != nullptr && std::string(live) == "1");
        module.SetModel(ModelFromEnvironment());
        lastTick = std::chrono::steady_clock::now();
    }

    sim::SimModule module;
    bool realDelays = true;

    // The stand-alone simulated calibrator's state file, and what it was when last read.
    bool sourceFileSeen = false;
    struct stat sourceStamp {};
    std::chrono::steady_clock::time_point lastTick;

    std::vector<Link> links;
    std::int32_t nextHandle = 0x1001;
    int loaded[TypeCount] = {};
    int loadCount[TypeCount] = {};

    std::vector<SimCall> log;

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

State& S()
{
    static State state;
    return state;
}

bool ValidType(int type) { return type >= 0 && type < TypeCount; }

Link* FindLink(int type, std::int32_t handle)
{
    for (Link& l : S().links)
        if (l.type == type && l.handle == handle)
            return &l;
    return nullptr;
}

void Log(int entry, int type, std::int32_t result, const std::int32_t* words, int count, const char* text = nullptr)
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

// ---------------------------------------------------------------------------
// Driver texts, in UTF-8 here and handed out as Windows-1250 codes.

const char* TextOf(int code)
{
    switch (code) {
    case SIM_OK: return "Bez chyby";
    case SIM_ERR_TIMEOUT: return "Modul neodpovídá (vypršel čas odpovědi)";
    case SIM_ERR_BAD_HANDLE: return "Neplatný identifikátor připojení";
    case SIM_ERR_REFUSED: return "Modul požadavek odmítl";
    case SIM_ERR_INIT: return "Rozhraní nelze otevřít";
    case SIM_ERR_CONFIG: return "Nepřípustné parametry komunikace";
    case 9: return "Požadavek nelze sestavit";
    case 10: return "Ovladač není inicializován";
    default: return "Neznámá chyba ovladače";
    }
}

// The Windows-1250 codes of the Czech letters the texts use.
int Cp1250Of(unsigned codePoint)
{
    static const struct { unsigned cp; int code; } table[] = {
        {0xE1, 0xE1}, {0xE9, 0xE9}, {0xED, 0xED}, {0xF3, 0xF3}, {0xFA, 0xFA}, {0xFD, 0xFD},
        {0xC1, 0xC1}, {0xC9, 0xC9}, {0xCD, 0xCD}, {0xD3, 0xD3}, {0xDA, 0xDA}, {0xDD, 0xDD},
        {0x16F, 0xF9}, {0x16E, 0xD9}, {0x10D, 0xE8}, {0x10C, 0xC8}, {0x10F, 0xEF}, {0x10E, 0xCF},
        {0x11B, 0xEC}, {0x11A, 0xCC}, {0x148, 0xF2}, {0x147, 0xD2}, {0x159, 0xF8}, {0x158, 0xD8},
        {0x161, 0x9A}, {0x160, 0x8A}, {0x165, 0x9D}, {0x164, 0x8D}, {0x17E, 0x9E}, {0x17D, 0x8E},
    };
    if (codePoint < 0x80)
        return static_cast<int>(codePoint);
    for (const auto& e : table)
        if (e.cp == codePoint)
            return e.code;
    return '?';
}

std::vector<std::int32_t> ToCp1250Codes(const char* utf8)
{
    std::vector<std::int32_t> out;
    const auto* p = reinterpret_cast<const unsigned char*>(utf8);
    while (*p != 0) {
        unsigned cp = *p++;
        if ((cp & 0xE0) == 0xC0 && (*p & 0xC0) == 0x80)
            cp = (cp & 0x1F) << 6 | (*p++ & 0x3F);
        out.push_back(Cp1250Of(cp));
    }
    return out;
}

// ---------------------------------------------------------------------------
// One exchange on the bus.

struct Outcome {
    std::int32_t result = 0;
    std::int32_t error = 0;
    std::uint8_t answer = 0;
    std::vector<std::uint8_t> data;
};

Outcome Failure(std::int32_t code) { return {code, code, 0, {}}; }

void AdvanceLiveTime()
{
    State& s = S();
    const auto now = std::chrono::steady_clock::now();
    const double seconds = std::chrono::duration<double>(now - s.lastTick).count();
    s.lastTick = now;
    s.module.AdvanceTime(seconds);
}

bool SameStamp(const struct stat& a, const struct stat& b)
{
    return a.st_ino == b.st_ino && a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
           a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

// The voltage source follows the simulated calibrator of another process: its
// state file is read again whenever it changed; a file that is gone turns the
// source off.
void FollowSourceFile()
{
    State& s = S();
    const char* file = std::getenv(simcal::SourceStateVariable);
    if (file == nullptr || *file == '\0')
        return;
    struct stat now {};
    if (::stat(file, &now) != 0) {
        if (s.sourceFileSeen)
            s.module.SetVoltageSource(false, 0.0);
        s.sourceFileSeen = false;
        return;
    }
    if (s.sourceFileSeen && SameStamp(now, s.sourceStamp))
        return;
    s.sourceFileSeen = true;
    s.sourceStamp = now;
    std::ifstream in(file);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    bool on = false;
    double volts = 0.0;
    if (simcal::ParseSourceState(text, on, volts))
        s.module.SetVoltageSource(on, volts * 1000.0);
}

// The fault that strikes at this send, if any: every pending count goes down.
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

Outcome Exchange(const Link& link, const sim::Request& request)
{
    State& s = S();
    for (const CommandFault& f : s.commandFaults)
        if (f.command == request[1] && (f.sub < 0 || f.sub == request[2]))
            return {f.result, f.error, 0, {}};
    AdvanceLiveTime();
    FollowSourceFile();
    const sim::Answer a = s.module.Handle(request);
    switch (a.outcome) {
    case sim::Answer::Timeout:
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
    if (SendFaultStrikes(out))
        return out;
    const Link* link = FindLink(type, handle);
    if (link == nullptr)
        return Failure(SIM_ERR_BAD_HANDLE);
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
    ++S().loaded[type];
    ++S().loadCount[type];
}

void SimBridgeUnloaded(int type)
{
    if (!ValidType(type))
        return;
    State& s = S();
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
        link.handle = s.nextHandle++;
        s.links.push_back(link);
        *handle = link.handle;
    }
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
    if (request != nullptr && reply != nullptr && answer != nullptr && error != nullptr) {
        sim::Request r{};
        for (int i = 0; i < RZ_REQUEST_WORDS; ++i)
            r[i] = static_cast<std::uint8_t>(request[i]);
        bool rawCodes = false;
        out = Carry(type, handle, r, rawCodes);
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

// Modbus RTU: the request travels in user function 69 as address, 69, byte
// count (high, low) = 0, 8, and the eight request bytes. The raw reply: address,
// 69, data count (high, low), address, command, sub-code, answer byte, then the
// data bytes.
int32_t SimBridgeSendModbus(int type, int32_t handle, const int32_t* request, int32_t count, int32_t* rawReply,
                            int32_t* length, int32_t* error)
{
    State& s = S();
    Outcome out = Failure(SIM_ERR_REFUSED);
    if (request != nullptr && rawReply != nullptr && length != nullptr && error != nullptr) {
        sim::Request r{};
        const bool framed = count == RZ_MODBUS_REQUEST_WORDS && request[1] == 69 && request[2] == 0 &&
                            request[3] == 8 && request[0] == request[4];
        for (int i = 0; i < RZ_REQUEST_WORDS && framed; ++i)
            r[i] = static_cast<std::uint8_t>(request[4 + i]);
        bool rawCodes = false;
        if (framed) {
            out = Carry(type, handle, r, rawCodes);
        } else {
            Outcome ignored;
            if (SendFaultStrikes(ignored))
                out = ignored;
        }
        if (rawCodes) {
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
            if (s.modbusReplyCount >= 0) {
                announced = s.modbusReplyCount;
                s.modbusReplyCount = -1;
            }
            // Announced data beyond what the module sent is filled with its index.
            const int room = RZ_REPLY_WORDS - 8;
            const int written = std::min(announced, room);
            std::fill(rawReply, rawReply + RZ_REPLY_WORDS, 0);
            rawReply[0] = r[0];
            rawReply[1] = 69;
            rawReply[2] = (announced >> 8) & 0xFF;
            rawReply[3] = announced & 0xFF;
            rawReply[4] = r[0];
            rawReply[5] = r[1];
            rawReply[6] = r[2];
            rawReply[7] = answer;
            for (int i = 0; i < written; ++i)
                rawReply[8 + i] = i < static_cast<int>(data.size()) ? data[i] : (i & 0xFF);
            *length = 8 + written;
        }
        *error = out.error;
    }
    Log(SIM_SEND, type, out.result, request, request != nullptr ? std::clamp(count, 0, 24) : 0);
    return out.result;
}

int32_t SimBridgeDone(int type, int32_t* handle)
{
    State& s = S();
    std::int32_t result = SIM_ERR_BAD_HANDLE;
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

// ===========================================================================
// The control interface for tests.

extern "C" {

void SimReset(void)
{
    State& s = S();
    s.module.Reset();
    s.realDelays = false;
    s.log.clear();
    s.sendFaults.clear();
    s.commandFaults.clear();
    s.initFault = 0;
    s.setConfigFault = 0;
    s.modbusReplyCount = -1;
    s.unterminatedText = false;
    s.rawCodesArmed = false;
    s.sourceFileSeen = false; // a fresh module takes the calibrator's state again
    std::fill(std::begin(s.loadCount), std::end(s.loadCount), 0);
}

void SimSetModel(int model) { S().module.SetModel(model); }
void SimSetFirmware(const char* fourCharacters) { S().module.SetFirmware(fourCharacters); }
void SimSetBusAddress(int address) { S().module.SetBusAddress(address); }
int SimGetBusAddress(void) { return S().module.BusAddress(); }

void SimSetLive(int live)
{
    S().lastTick = std::chrono::steady_clock::now();
    S().module.SetLive(live != 0);
}

void SimSetRealDelays(int on) { S().realDelays = on != 0; }

int SimGetBlockByte(int block, int address) { return S().module.BlockByte(block, address); }
void SimSetBlockByte(int block, int address, int value) { S().module.SetBlockByte(block, address, value); }
int SimBlockOpen(int block) { return S().module.BlockOpen(block) ? 1 : 0; }

void SimSetRegister(int reg, uint32_t value) { S().module.SetRegister(reg, value); }
uint32_t SimGetRegister(int reg) { return S().module.Register(reg); }
void SimSetServiceRegister(int reg, uint32_t value) { S().module.SetServiceRegister(reg, value); }
uint32_t SimGetServiceRegister(int reg) { return S().module.ServiceRegister(reg); }

void SimSetServiceGroup(int group, const uint8_t bytes[16])
{
    if (bytes != nullptr)
        S().module.SetServiceGroup(group, bytes);
}

void SimSetStatusRegister(uint32_t value) { S().module.SetStatusRegister(value); }
uint32_t SimGetStatusRegister(void) { return S().module.StatusRegister(); }
void SimSetCommParam(int parameter, int value) { S().module.SetCommParam(parameter, value); }
int SimGetCommParam(int parameter) { return S().module.CommParam(parameter); }
int SimRestartCount(void) { return S().module.RestartCount(); }

void SimSetInputSignal(int input, double value) { S().module.SetInputSignal(input, value); }
double SimGetInputSignal(int input) { return S().module.InputSignal(input); }
void SimSetInternalTemperature(double celsius) { S().module.SetInternalTemperature(celsius); }
void SimSetVoltageSource(int on, double millivolts) { S().module.SetVoltageSource(on != 0, millivolts); }
int SimVoltageSourceOn(void) { return S().module.VoltageSourceOn() ? 1 : 0; }

const char* SimDriverText(int code) { return TextOf(code); }

int SimLibraryLoaded(int type) { return ValidType(type) && S().loaded[type] > 0 ? 1 : 0; }
int SimLibraryLoadCount(int type) { return ValidType(type) ? S().loadCount[type] : 0; }
int SimOpenLinks(void) { return static_cast<int>(S().links.size()); }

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

namespace {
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
    const int first = c->type == ModbusType ? 4 : 0;
    if (c->count < first + RZ_REQUEST_WORDS)
        return 0;
    for (int i = 0; i < RZ_REQUEST_WORDS; ++i)
        bytes[i] = static_cast<uint8_t>(c->words[first + i]);
    return 1;
}

void SimFailSend(int nth, int32_t result, int32_t error)
{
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
void SimSetModbusReplyCount(int count) { S().modbusReplyCount = std::clamp(count, 0, 0xFFFF); }
void SimSetUnterminatedErrorText(int on) { S().unterminatedText = on != 0; }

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
