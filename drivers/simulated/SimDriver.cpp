// One simulated driver library. Built once per interface type with
// SIM_DRIVER_TYPE (0..6) and SIM_DRIVER_BASE (its base name, e.g. NCOM639);
// every entry point hands its call to the simulated bus in librzsimctl.so.
// SIM_OMIT_ENTRY names an entry point to leave out (GetConfig, Error, ...), for
// the faulty libraries of the driver-layer tests.

#include "SimBridge.h"
#include "rz_driver.h"

#ifndef SIM_DRIVER_TYPE
#error "SIM_DRIVER_TYPE must name the interface type"
#endif

#define SIM_CAT2(a, b) a##b
#define SIM_CAT(a, b) SIM_CAT2(a, b)
#define SIM_ENTRY(suffix) SIM_CAT(SIM_DRIVER_BASE, suffix)
#define SIM_EXPORT extern "C" __attribute__((visibility("default")))

#define SIM_OMIT_Version 1
#define SIM_OMIT_Init 2
#define SIM_OMIT_SetConfig 3
#define SIM_OMIT_GetConfig 4
#define SIM_OMIT_Send 5
#define SIM_OMIT_Done 6
#define SIM_OMIT_Error 7
#ifdef SIM_OMIT_ENTRY
#define SIM_OMITTED SIM_CAT(SIM_OMIT_, SIM_OMIT_ENTRY)
#else
#define SIM_OMITTED 0
#endif

namespace {
constexpr int Type = SIM_DRIVER_TYPE;

// The bus learns when this library comes and goes, so that a test can see the
// driver layer unload it, and the links it opened close with it.
__attribute__((constructor)) void Loaded() { SimBridgeLoaded(Type); }
__attribute__((destructor)) void Unloaded() { SimBridgeUnloaded(Type); }
} // namespace

#if SIM_OMITTED != 1
SIM_EXPORT int32_t SIM_ENTRY(_Version)(int32_t* version) { return SimBridgeVersion(Type, version); }
#endif

#if SIM_OMITTED != 2
#if SIM_DRIVER_TYPE == 0 || SIM_DRIVER_TYPE == 1 || SIM_DRIVER_TYPE == 5
SIM_EXPORT int32_t SIM_ENTRY(_Init)(int32_t* handle, int32_t param0)
{
    return SimBridgeInit(Type, handle, &param0, 1);
}
#elif SIM_DRIVER_TYPE == 2 || SIM_DRIVER_TYPE == 3
SIM_EXPORT int32_t SIM_ENTRY(_Init)(int32_t* handle) { return SimBridgeInit(Type, handle, nullptr, 0); }
#else
SIM_EXPORT int32_t SIM_ENTRY(_Init)(int32_t* handle, const int32_t* params)
{
    return SimBridgeInit(Type, handle, params, params != nullptr ? 16 : 0);
}
#endif
#endif

#if SIM_OMITTED != 3
#if SIM_DRIVER_TYPE == 5
SIM_EXPORT int32_t SIM_ENTRY(_SetConfig)(int32_t handle, int32_t speed, int32_t timeoutMs, int32_t mode,
                                         int32_t parity)
{
    return SimBridgeSetConfig(Type, handle, speed, timeoutMs, mode, parity, 1);
}
#else
SIM_EXPORT int32_t SIM_ENTRY(_SetConfig)(int32_t handle, int32_t speed, int32_t timeoutMs, int32_t mode)
{
    return SimBridgeSetConfig(Type, handle, speed, timeoutMs, mode, 0, 0);
}
#endif
#endif

#if SIM_OMITTED != 4
SIM_EXPORT int32_t SIM_ENTRY(_GetConfig)(int32_t handle, int32_t* speed, int32_t* timeoutMs, int32_t* mode)
{
    return SimBridgeGetConfig(Type, handle, speed, timeoutMs, mode);
}
#endif

#if SIM_OMITTED != 5
#if SIM_DRIVER_TYPE == 5
SIM_EXPORT int32_t SIM_ENTRY(_Send)(int32_t handle, const int32_t* request, int32_t count, int32_t* rawReply,
                                    int32_t* length, int32_t* error)
{
    return SimBridgeSendModbus(Type, handle, request, count, rawReply, length, error);
}
#else
SIM_EXPORT int32_t SIM_ENTRY(_Send)(int32_t handle, const int32_t* request, int32_t* reply, int32_t* answer,
                                    int32_t* error)
{
    return SimBridgeSend(Type, handle, request, reply, answer, error);
}
#endif
#endif

#if SIM_OMITTED != 6
SIM_EXPORT int32_t SIM_ENTRY(_Done)(int32_t* handle) { return SimBridgeDone(Type, handle); }
#endif

#if SIM_OMITTED != 7
SIM_EXPORT int32_t SIM_ENTRY(_Error)(int32_t code, int32_t* buffer) { return SimBridgeError(Type, code, buffer); }
#endif

// Each entry point has the type the program's header gives it: these
// initialisations compile only when the signatures match exactly.
namespace signature_check {
#if SIM_OMITTED != 1
[[maybe_unused]] constexpr RzVersionFn version = &SIM_ENTRY(_Version);
#endif
#if SIM_OMITTED != 2
#if SIM_DRIVER_TYPE == 0 || SIM_DRIVER_TYPE == 1 || SIM_DRIVER_TYPE == 5
[[maybe_unused]] constexpr RzInitWordFn init = &SIM_ENTRY(_Init);
#elif SIM_DRIVER_TYPE == 2 || SIM_DRIVER_TYPE == 3
[[maybe_unused]] constexpr RzInitPlainFn init = &SIM_ENTRY(_Init);
#else
[[maybe_unused]] constexpr RzInitBlockFn init = &SIM_ENTRY(_Init);
#endif
#endif
#if SIM_OMITTED != 3
#if SIM_DRIVER_TYPE == 5
[[maybe_unused]] constexpr RzSetConfigParityFn setConfig = &SIM_ENTRY(_SetConfig);
#else
[[maybe_unused]] constexpr RzSetConfigFn setConfig = &SIM_ENTRY(_SetConfig);
#endif
#endif
#if SIM_OMITTED != 4
[[maybe_unused]] constexpr RzGetConfigFn getConfig = &SIM_ENTRY(_GetConfig);
#endif
#if SIM_OMITTED != 5
#if SIM_DRIVER_TYPE == 5
[[maybe_unused]] constexpr RzSendModbusFn send = &SIM_ENTRY(_Send);
#else
[[maybe_unused]] constexpr RzSendFn send = &SIM_ENTRY(_Send);
#endif
#endif
#if SIM_OMITTED != 6
[[maybe_unused]] constexpr RzDoneFn done = &SIM_ENTRY(_Done);
#endif
#if SIM_OMITTED != 7
[[maybe_unused]] constexpr RzErrorFn error = &SIM_ENTRY(_Error);
#endif
} // namespace signature_check
