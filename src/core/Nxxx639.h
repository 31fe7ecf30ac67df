#pragma once
// The driver layer over the seven driver libraries, and the module exchange
// with the command set. The driver layer is the only code of the program that
// touches a driver library; ModuleExchange is the only code that builds a
// request. One library is loaded at a time.

#include "core/Dekl.h"
#include "rz_protocol.h"

#include <QString>
#include <array>
#include <cstdint>

using ReplyWords = std::array<std::int32_t, 100>;

// ---------------------------------------------------------------------------
// Status codes of the whole program beyond the driver's own 1..99.

inline constexpr std::int32_t StatusRequestNotBuilt = 9;
inline constexpr std::int32_t StatusNoDriver = 10;
inline constexpr std::int32_t StatusLoadFailedBase = 100;  // + interface type
inline constexpr std::int32_t StatusEntryMissingBase = 110; // + interface type

// The library file of an interface type ("" for a type above 6).
QString DriverFileName(std::uint8_t interfaceType);

// ---------------------------------------------------------------------------
// Driver layer.

// Loads the type's library, resolves its seven entry points and calls its
// _Init. For the LAN converter, word 0 of initParams must hold IpTextOffset
// and ipText is passed after the 16 words, zero-terminated.
std::int32_t DrvInit(std::uint8_t interfaceType, std::int32_t& handle,
                     const InitParamBlock& initParams, const QByteArray& ipText = {});
std::int32_t DrvSetConfig(std::uint8_t interfaceType, std::int32_t handle, std::int32_t speed,
                          std::int32_t timeoutMs, std::int32_t mode, std::int32_t parityCode);
// request: 8 words, or 12 for Modbus RTU (type 5).
std::int32_t DrvSend(std::uint8_t interfaceType, std::int32_t handle, const std::int32_t* request,
                     ReplyWords& reply, std::int32_t& answer, std::int32_t& error);
std::int32_t DrvDone(std::uint8_t interfaceType, std::int32_t& handle);
std::int32_t DrvErrorText(std::uint8_t interfaceType, std::int32_t code, ErrorTextBuffer& buffer);

// DrvErrorText into a fresh buffer, then ErrorBufToText: the text every window
// shows (after a blank) for the status of an exchange.
QString DriverText(std::uint8_t interfaceType, std::int32_t code);
// The status text of a failed exchange: one blank, then the driver's text.
QString ExchangeFailureText(const QString& driverText);
QString ExchangeFailureText(std::uint8_t interfaceType, std::int32_t code);

// ---------------------------------------------------------------------------
// Command set. Each builder gives the command, sub-code and five data bytes of
// one request of the module protocol; no window spells a command number.

struct ModuleRequest {
    std::uint8_t Command = 0;
    std::uint8_t Sub = 0;
    std::uint8_t B0 = 0, B1 = 0, B2 = 0, B3 = 0, B4 = 0;
};

// The commands, registers, communication parameters and blocks are the
// wire's (rz_protocol.h), under the names the program has always used.
namespace Command = rz::Command;
namespace Register = rz::Register;               // of ReadRegister / WriteRegister
namespace ServiceRegister = rz::ServiceRegister; // of ReadServiceRegister
namespace ServiceGroup = rz::ServiceGroup;       // of ReadServiceBlock
namespace CommParam = rz::CommParam;             // of ReadCommParam / WriteCommParam
using rz::ConfigBlock;                           // configuration-memory blocks
using enum rz::ConfigBlock;

ModuleRequest ReadRegister(std::uint8_t reg);
ModuleRequest WriteRegister(std::uint8_t reg, std::uint8_t b1, std::uint8_t b2 = 0,
                            std::uint8_t b3 = 0, std::uint8_t b4 = 0);
ModuleRequest WriteRegisterRaw(std::uint8_t reg, std::uint8_t b0, std::uint8_t b1, std::uint8_t b2,
                               std::uint8_t b3, std::uint8_t b4); // restart pattern
// The guard bytes B0..B4 the module expects with the restart request; shared
// with the simulated module.
using rz::RestartPattern;
// WriteRegister 0xFF with RestartPattern.
ModuleRequest RestartModule();
ModuleRequest ReadServiceRegister(std::uint8_t reg);
ModuleRequest ReadStatusRegister();
ModuleRequest ClearStatusRegister();
ModuleRequest BeginBlockWrite(std::uint16_t block);
ModuleRequest EndBlockWrite(std::uint16_t block);
ModuleRequest ReadBlockDWord(std::uint16_t address, std::uint16_t block);
ModuleRequest WriteBlockWord(std::uint16_t address, std::uint8_t low, std::uint8_t high);
ModuleRequest ReadCommParam(std::uint8_t parameter);
ModuleRequest WriteCommParam(std::uint8_t parameter, std::uint8_t value);
// part: rz::Sub::ModelCharacters1To4, ModelCharacters5To8 or FirmwareVersion.
ModuleRequest ReadModuleIdentity(std::uint8_t part);
ModuleRequest ReadServiceBlock(std::uint8_t group);

// ---------------------------------------------------------------------------
// Module exchange: one request of eight bytes, one reply.

// The primitive: data bytes go out as the request and come back as the reply.
// A handle of 0 sends nothing and changes nothing.
void ModuleExchange(std::uint8_t interfaceType, std::int32_t driverHandle, std::uint8_t busAddress,
                    std::uint8_t command, std::uint8_t sub, std::uint8_t& b0, std::uint8_t& b1,
                    std::uint8_t& b2, std::uint8_t& b3, std::uint8_t& b4, std::uint8_t& status,
                    ReplyWords& reply);

struct ModuleReply {
    std::uint8_t Status = 0;          // 0 = success
    std::uint8_t B0 = 0;              // answer byte
    std::uint8_t B1 = 0, B2 = 0, B3 = 0, B4 = 0; // reply data bytes D1..D4
    ReplyWords Reply{};               // every reply data byte, one per word
    bool Ok() const { return Status == 0; }
};

// The same for a built request; what the windows call. A handle of 0 sends
// nothing and, unlike the primitive, reports StatusNoDriver, so that no caller
// can take an exchange that never happened for a success.
ModuleReply ModuleExchange(std::uint8_t interfaceType, std::int32_t driverHandle,
                           std::uint8_t busAddress, const ModuleRequest& request);
