/* What the seven simulated driver libraries call in librzsimctl.so: one call
 * per entry point, with the interface type of the calling library. The bus,
 * the handles, the call log and the faults live there, beside the module.
 * Not for tests: they use SimControl.h.
 */
#ifndef RZ_SIM_BRIDGE_H
#define RZ_SIM_BRIDGE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define SIM_BRIDGE_API __attribute__((visibility("default")))

/* The library of this type was loaded / is being unloaded; an unload closes
 * the links it opened. */
SIM_BRIDGE_API void SimBridgeLoaded(int type);
SIM_BRIDGE_API void SimBridgeUnloaded(int type);

SIM_BRIDGE_API int32_t SimBridgeVersion(int type, int32_t* version);
/* params: the parameter words (count of them: 1, 0 or 16). */
SIM_BRIDGE_API int32_t SimBridgeInit(int type, int32_t* handle, const int32_t* params, int count);
SIM_BRIDGE_API int32_t SimBridgeSetConfig(int type, int32_t handle, int32_t speed, int32_t timeoutMs,
                                          int32_t mode, int32_t parity, int hasParity);
SIM_BRIDGE_API int32_t SimBridgeGetConfig(int type, int32_t handle, int32_t* speed, int32_t* timeoutMs,
                                          int32_t* mode);
SIM_BRIDGE_API int32_t SimBridgeSend(int type, int32_t handle, const int32_t* request, int32_t* reply,
                                     int32_t* answer, int32_t* error);
SIM_BRIDGE_API int32_t SimBridgeSendModbus(int type, int32_t handle, const int32_t* request, int32_t count,
                                           int32_t* rawReply, int32_t* length, int32_t* error);
SIM_BRIDGE_API int32_t SimBridgeDone(int type, int32_t* handle);
SIM_BRIDGE_API int32_t SimBridgeError(int type, int32_t code, int32_t* buffer);

#ifdef __cplusplus
}
#endif

#endif /* RZ_SIM_BRIDGE_H */
