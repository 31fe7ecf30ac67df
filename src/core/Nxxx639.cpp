/*
 * Loads one driver library at a time for the chosen interface type, resolves its seven prefixed
 * entry points into the single file-wide Layer, and routes every Drv call through EntryFor, which
 * refuses a call whose type differs from the loaded library's. DrvInit must come first.
 * DrvSetConfig, DrvSend and DrvErrorText then use the loaded entries, and DrvDone calls _Done and
 * unloads. The command builders only fill ModuleRequest bytes. ModuleExchange turns them into one
 * request (wrapped as a function-69 frame over Modbus), sends it through DrvSend, and folds the
 * driver's result and error into one status byte plus the reply bytes.
 */
#include "core/Nxxx639.h"

#include "platform/DynLib.h"
#include "rz_driver.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// fileName is what the loader opens; baseName prefixes each entry point name, e.g. "NPCI639" +
// "_Send" gives "NPCI639_Send".
struct DriverLibrary {
    const char* fileName;
    const char* baseName;
};

// Indexed by interface type, so the order of the rows must follow the type numbering used by every
// caller.
constexpr DriverLibrary DriverLibraries[InterfaceTypeCount] = {
    {"NCOM639.DLL", "NCOM639"},   {"NPCI639.DLL", "NPCI639"},   {"NPCI2639.DLL", "NPCI2639"},
    {"NUSB2639.DLL", "NUSB2639"}, {"NRZ2639.DLL", "NRZ2639"},   {"NMCOM639.DLL", "NMCOM639"},
    {"NPCI2647U.DLL", "NPCI2647U"},
};

// The seven entry points, in the order they are resolved.
enum Entry { EntryVersion, EntryInit, EntrySetConfig, EntryGetConfig, EntrySend, EntryDone, EntryError, EntryCount };
// Indexed by Entry, so this order must match the enum's order.
constexpr const char* EntrySuffixes[EntryCount] = {"_Version", "_Init", "_SetConfig", "_GetConfig",
                                                   "_Send",    "_Done", "_Error"};

namespace Function69 = rz::Function69;
// The word count of a function-69 frame, both copied into DrvSend's local request and passed to
// the Modbus _Send as its length.
constexpr int ModbusWords = Function69::FrameWords;

// The one loaded library: its handle, its interface type and its entry points
// (all absent while none is loaded). A library whose _Init failed stays loaded
// for the text of the failure until the next DrvInit.
struct Layer {
    // Null when nothing is loaded; UnloadLibrary tests it before releasing.
    platform::LibHandle library = nullptr;
    // -1 while nothing is loaded; as an int it can never equal a uint8 type, so EntryFor refuses
    // every call then.
    int type = -1;
    // Filled only after all seven resolved, so a partly resolved library never reaches the layer.
    void* entries[EntryCount] = {};
};
// The single layer shared by every Drv function; loading a new library always replaces it through
// UnloadLibrary.
Layer layer;

bool IsModbus(std::uint8_t type) { return type == ComModbus; }

// Resets the whole layer, handle, type and entries, so a stale entry point can never be called
// after unloading.
void UnloadLibrary()
{
    if (layer.library != nullptr)
        platform::UnloadLibrary(layer.library);
    layer = Layer{};
}

// The entry point that a call for this interface type needs: absent when no
// library or another type's library is loaded, so that no entry point is ever
// called with another interface's argument list.
template <typename Fn>
Fn EntryFor(std::uint8_t type, Entry entry)
{
    // The type check also rejects a call made with a type chosen after the link was opened, since
    // its argument list may differ.
    if (type >= InterfaceTypeCount || layer.library == nullptr || layer.type != type)
        return nullptr;
    return reinterpret_cast<Fn>(layer.entries[entry]);
}

// Stops at the first missing symbol, leaving the loader's text in error; the caller then unloads
// and drops the partly filled array.
bool ResolveEntries(platform::LibHandle library, std::uint8_t type, void* (&entries)[EntryCount],
                    std::string& error)
{
    for (int e = 0; e < EntryCount; ++e) {
        const std::string name = std::string(DriverLibraries[type].baseName) + EntrySuffixes[e];
        entries[e] = platform::ResolveSymbol(library, name.c_str(), &error);
        if (entries[e] == nullptr)
            return false;
    }
    return true;
}

// The window shows only the program's text for a refused library; why the
// loader refused it goes to standard error, for whoever installs the drivers.
std::int32_t Refused(std::uint8_t type, std::int32_t code, const std::string& why)
{
    // DriverText works here with nothing loaded, because the load-failed and entry-missing codes
    // are answered by DrvErrorText without a library.
    const QByteArray line = (DriverText(type, code) + QStringLiteral(": ") + QString::fromLocal8Bit(why)).toLocal8Bit();
    std::fprintf(stderr, "%s\n", line.constData());
    // The code is returned unchanged, so DrvInit's caller sees the same program status that the
    // printed line names.
    return code;
}

// Called only after the layer holds this type's library, so it reads layer.entries directly. COM,
// ISA and Modbus take word 0 alone (port or base address), PCI and USB take nothing, the other
// types take the whole block.
std::int32_t CallInit(std::uint8_t type, std::int32_t& handle, const InitParamBlock& params,
                      const QByteArray& ipText)
{
    switch (type) {
    case ComVelnet:
    case IsaPci639:
    case ComModbus:
        return reinterpret_cast<RzInitWordFn>(layer.entries[EntryInit])(&handle, params[0]);
    case Pci2639:
    case Usb2639:
        return reinterpret_cast<RzInitPlainFn>(layer.entries[EntryInit])(&handle);
    default: {
        // The 16 words, and for the LAN converter the zero-terminated IP address
        // text right after them, word 0 holding its byte offset. The copy lives
        // for the call.
        std::vector<std::int32_t> block(params.begin(), params.end());
        if (type == LanRz2639) {
            // Text plus a zero byte, rounded up to whole words: an 8-character address gives
            // (8+1+3)/4 = 3 words.
            const std::size_t textWords = (static_cast<std::size_t>(ipText.size()) + 1 + 3) / 4;
            // The added words are zero-filled, so the byte after the copied text is the
            // terminating zero.
            block.resize(RZ_IP_TEXT_OFFSET / 4 + textWords, 0);
            block[0] = RZ_IP_TEXT_OFFSET;
            std::copy(ipText.begin(), ipText.end(), reinterpret_cast<char*>(block.data()) + RZ_IP_TEXT_OFFSET);
        }
        return reinterpret_cast<RzInitBlockFn>(layer.entries[EntryInit])(&handle, block.data());
    }
    }
}

// Used on a failed exchange so no stale request byte is taken for reply data.
void Clear(std::uint8_t& b0, std::uint8_t& b1, std::uint8_t& b2, std::uint8_t& b3, std::uint8_t& b4)
{
    b0 = b1 = b2 = b3 = b4 = 0;
}

} // namespace

QString DriverFileName(std::uint8_t interfaceType)
{
    // Any type from 7 upward yields an empty name rather than reading past the table.
    if (interfaceType >= InterfaceTypeCount)
        return {};
    return QString::fromLatin1(DriverLibraries[interfaceType].fileName);
}

// ---------------------------------------------------------------------------
// Driver layer

std::int32_t DrvInit(std::uint8_t interfaceType, std::int32_t& handle, const InitParamBlock& initParams,
                     const QByteArray& ipText)
{
    // Whatever is still loaded goes first (a library whose _Init failed, kept
    // for its error text), also when the same file is loaded again.
    UnloadLibrary();
    // Checked after unloading, so a refused type also leaves no library loaded.
    if (interfaceType >= InterfaceTypeCount)
        return StatusNoDriver;

    std::string why;
    platform::LibHandle library = platform::LoadLibraryByName(DriverLibraries[interfaceType].fileName, &why);
    if (library == nullptr)
        return Refused(interfaceType, StatusLoadFailedBase + interfaceType, why);

    // Resolved into a local array first so the layer stays empty unless every entry point exists.
    void* entries[EntryCount] = {};
    if (!ResolveEntries(library, interfaceType, entries, why)) {
        platform::UnloadLibrary(library);
        return Refused(interfaceType, StatusEntryMissingBase + interfaceType, why);
    }
    layer.library = library;
    layer.type = interfaceType;
    std::copy(std::begin(entries), std::end(entries), layer.entries);
    // The _Init result goes back unchanged; the library stays loaded even on failure so
    // DrvErrorText can still ask it for the text.
    return CallInit(interfaceType, handle, initParams, ipText);
}

std::int32_t DrvSetConfig(std::uint8_t interfaceType, std::int32_t handle, std::int32_t speed,
                          std::int32_t timeoutMs, std::int32_t mode, std::int32_t parityCode)
{
    // Only the Modbus driver's _SetConfig takes the parity code; for the others it is dropped.
    if (IsModbus(interfaceType)) {
        auto fn = EntryFor<RzSetConfigParityFn>(interfaceType, EntrySetConfig);
        return fn != nullptr ? fn(handle, speed, timeoutMs, mode, parityCode) : StatusNoDriver;
    }
    auto fn = EntryFor<RzSetConfigFn>(interfaceType, EntrySetConfig);
    return fn != nullptr ? fn(handle, speed, timeoutMs, mode) : StatusNoDriver;
}

std::int32_t DrvSend(std::uint8_t interfaceType, std::int32_t handle, const std::int32_t* request,
                     ReplyWords& reply, std::int32_t& answer, std::int32_t& error)
{
    // Other drivers take the eight request words and fill reply and answer directly.
    if (!IsModbus(interfaceType)) {
        auto fn = EntryFor<RzSendFn>(interfaceType, EntrySend);
        if (fn == nullptr)
            return StatusNoDriver;
        return fn(handle, request, reply.data(), &answer, &error);
    }

    auto fn = EntryFor<RzSendModbusFn>(interfaceType, EntrySend);
    if (fn == nullptr)
        return StatusNoDriver;
    std::int32_t local[ModbusWords];
    // Copied so the driver gets its own frame of exactly ModbusWords words.
    std::copy(request, request + ModbusWords, local);
    ReplyWords raw{};
    std::int32_t length = 0;
    std::int32_t err = 0;
    const std::int32_t result = fn(handle, local, ModbusWords, raw.data(), &length, &err);
    // answer stays 0 on a failed Modbus exchange, as no reply was unwrapped.
    answer = 0;
    error = err;
    if (err != 0)
        return result;
    // Unwrapping the frame fills answer and the reply words in the same layout the other drivers
    // give.
    Function69::UnwrapReply(raw.data(), answer, reply.data());
    return result;
}

std::int32_t DrvDone(std::uint8_t interfaceType, std::int32_t& handle)
{
    auto fn = EntryFor<RzDoneFn>(interfaceType, EntryDone);
    if (fn == nullptr)
        return StatusNoDriver;
    // _Done gets the handle by address and may change it; the caller stores back whatever it
    // leaves.
    const std::int32_t result = fn(&handle);
    // Unloaded whatever _Done returned, so a failed close still frees the library.
    UnloadLibrary();
    return result;
}

std::int32_t DrvErrorText(std::uint8_t interfaceType, std::int32_t code, ErrorTextBuffer& buffer)
{
    // The program's own ranges come first and need no library: code 103 gives "chyba inicializace
    // knihovny " followed by DriverFileName(3).
    if (code >= StatusLoadFailedBase && code < StatusLoadFailedBase + InterfaceTypeCount) {
        TextToErrorBuf(QStringLiteral("chyba inicializace knihovny ") + DriverFileName(code - StatusLoadFailedBase),
                       buffer);
        return 0;
    }
    if (code >= StatusEntryMissingBase && code < StatusEntryMissingBase + InterfaceTypeCount) {
        TextToErrorBuf(QStringLiteral("chybná knihovna ") + DriverFileName(code - StatusEntryMissingBase), buffer);
        return 0;
    }
    // Codes above 99 that fall in neither range, like 150, get the fixed unknown-code text;
    // negative codes get it too.
    if (code < 0 || code > 99) {
        TextToErrorBuf(QStringLiteral("neznámý chybový kód"), buffer);
        return 0;
    }
    auto fn = EntryFor<RzErrorFn>(interfaceType, EntryError);
    // With no matching library loaded, the buffer is left as the caller passed it.
    if (fn == nullptr)
        return StatusNoDriver;
    static_assert(std::tuple_size_v<ErrorTextBuffer> == RZ_ERROR_TEXT_WORDS);
    // The driver writes its text into the buffer, whose word count the assert above ties to the
    // driver's.
    return fn(code, buffer.data());
}

QString DriverText(std::uint8_t interfaceType, std::int32_t code)
{
    // Zero-filled, so a text left unwritten (no library) still converts without leftover data.
    ErrorTextBuffer buffer{};
    DrvErrorText(interfaceType, code, buffer);
    return ErrorBufToText(buffer);
}

QString ExchangeFailureText(const QString& driverText)
{
    return QStringLiteral(" ") + driverText;
}

QString ExchangeFailureText(std::uint8_t interfaceType, std::int32_t code)
{
    return ExchangeFailureText(DriverText(interfaceType, code));
}

// ---------------------------------------------------------------------------
// Command set

namespace {
namespace Sub = rz::Sub;

// The data bytes default to 0, so a builder names only the bytes its request uses.
ModuleRequest Make(std::uint8_t command, std::uint8_t sub, std::uint8_t b0 = 0, std::uint8_t b1 = 0,
                   std::uint8_t b2 = 0, std::uint8_t b3 = 0, std::uint8_t b4 = 0)
{
    return ModuleRequest{command, sub, b0, b1, b2, b3, b4};
}
} // namespace

ModuleRequest ReadRegister(std::uint8_t reg) { return Make(Command::ReadRegister, reg); }

ModuleRequest WriteRegister(std::uint8_t reg, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3, std::uint8_t b4)
{
    // B0 is forced to 0; only WriteRegisterRaw can set it, as the restart pattern needs.
    return Make(Command::WriteRegister, reg, 0, b1, b2, b3, b4);
}

ModuleRequest WriteRegisterRaw(std::uint8_t reg, std::uint8_t b0, std::uint8_t b1, std::uint8_t b2,
                               std::uint8_t b3, std::uint8_t b4)
{
    return Make(Command::WriteRegister, reg, b0, b1, b2, b3, b4);
}

ModuleRequest RestartModule()
{
    return WriteRegisterRaw(Register::Restart, RestartPattern[0], RestartPattern[1], RestartPattern[2],
                            RestartPattern[3], RestartPattern[4]);
}

ModuleRequest ReadServiceRegister(std::uint8_t reg) { return Make(Command::ReadServiceRegister, reg); }
ModuleRequest ReadStatusRegister() { return Make(Command::ReadStatusRegister, Sub::ReadStatusRegister); }
ModuleRequest ClearStatusRegister() { return Make(Command::BlockControl, Sub::ClearStatusRegister); }

ModuleRequest BeginBlockWrite(std::uint16_t block)
{
    // The 16-bit block number goes low byte in B1, high byte in B2.
    return Make(Command::BlockControl, Sub::BeginBlockWrite, 0, LowByte(block), HighByte(block));
}

ModuleRequest EndBlockWrite(std::uint16_t block)
{
    return Make(Command::BlockControl, Sub::EndBlockWrite, 0, LowByte(block), HighByte(block));
}

ModuleRequest ReadBlockDWord(std::uint16_t address, std::uint16_t block)
{
    // Address in B1 and B2, block in B3 and B4, each low byte first.
    return Make(Command::ReadConfig, Sub::ReadBlockDWord, 0, LowByte(address), HighByte(address), LowByte(block),
                HighByte(block));
}

ModuleRequest WriteBlockWord(std::uint16_t address, std::uint8_t low, std::uint8_t high)
{
    return Make(Command::WriteConfig, Sub::WriteBlockWord, 0, LowByte(address), HighByte(address), low, high);
}

ModuleRequest ReadCommParam(std::uint8_t parameter)
{
    // The parameter is sent twice, in B1 and B2.
    return Make(Command::ReadConfig, Sub::ReadCommParam, 0, parameter, parameter);
}

ModuleRequest WriteCommParam(std::uint8_t parameter, std::uint8_t value)
{
    // Parameter twice in B1 and B2, value twice in B3 and B4.
    return Make(Command::WriteConfig, Sub::WriteCommParam, 0, parameter, parameter, value, value);
}

ModuleRequest ReadModuleIdentity(std::uint8_t part) { return Make(Command::ReadModuleIdentity, part); }
ModuleRequest ReadServiceBlock(std::uint8_t group) { return Make(Command::ReadServiceBlock, group); }

// ---------------------------------------------------------------------------
// Module exchange

void ModuleExchange(std::uint8_t interfaceType, std::int32_t driverHandle, std::uint8_t busAddress,
                    std::uint8_t command, std::uint8_t sub, std::uint8_t& b0, std::uint8_t& b1, std::uint8_t& b2,
                    std::uint8_t& b3, std::uint8_t& b4, std::uint8_t& status, ReplyWords& reply)
{
    // With no open link, nothing is sent and status and the bytes keep their values.
    if (driverHandle == 0)
        return;

    // Bus address, command and sub-code lead, followed by the five data bytes in order.
    const rz::RequestBytes bytes = {busAddress, command, sub, b0, b1, b2, b3, b4};
    // One byte a word; over Modbus RTU the twelve words of function 69.
    Function69::Frame request{};
    if (IsModbus(interfaceType))
        request = Function69::WrapRequest(bytes);
    else
        std::copy(bytes.begin(), bytes.end(), request.begin());

    std::int32_t answer = 0;
    std::int32_t error = 0;
    const std::int32_t result = DrvSend(interfaceType, driverHandle, request.data(), reply, answer, error);
    // The driver's return code wins; only when it is 0 does the error reported through the
    // out-parameter count.
    const std::int32_t code = result != 0 ? result : error;

    // A failure must never read as success: a code whose low 8 bits are 0
    // becomes 255, which has no text but "neznámý chybový kód".
    status = static_cast<std::uint8_t>(code & 0xFF);
    // E.g. code 256: its low byte is 0, so status becomes 255.
    if (code != 0 && status == 0)
        status = 0xFF;

    if (code != 0) {
        // On failure the caller gets zeroed bytes, never its own request bytes back as if they
        // were reply data.
        Clear(b0, b1, b2, b3, b4);
        return;
    }
    // Only the low byte of each reply word counts, one byte per word.
    b0 = static_cast<std::uint8_t>(answer & 0xFF);
    b1 = static_cast<std::uint8_t>(reply[0] & 0xFF);
    b2 = static_cast<std::uint8_t>(reply[1] & 0xFF);
    b3 = static_cast<std::uint8_t>(reply[2] & 0xFF);
    b4 = static_cast<std::uint8_t>(reply[3] & 0xFF);
}

ModuleReply ModuleExchange(std::uint8_t interfaceType, std::int32_t driverHandle, std::uint8_t busAddress,
                           const ModuleRequest& request)
{
    ModuleReply r;
    if (driverHandle == 0) {
        r.Status = StatusNoDriver;
        return r;
    }
    // Seeded with the request bytes because the primitive reads them as the request and overwrites
    // them with the reply.
    r.B0 = request.B0;
    r.B1 = request.B1;
    r.B2 = request.B2;
    r.B3 = request.B3;
    r.B4 = request.B4;
    ModuleExchange(interfaceType, driverHandle, busAddress, request.Command, request.Sub, r.B0, r.B1, r.B2, r.B3,
                   r.B4, r.Status, r.Reply);
    return r;
}
