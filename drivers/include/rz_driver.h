/* Entry points of the module driver libraries.
 *
 * Each of the seven libraries exports seven entry points named by its base
 * name and a suffix: <Base>_Version, _Init, _SetConfig, _GetConfig, _Send,
 * _Done and _Error. Every number is a 32-bit value and every result a signed
 * 32-bit code, 0 meaning success. The argument lists differ by interface, as
 * the function types below say.
 */
#ifndef RZ_DRIVER_H
#define RZ_DRIVER_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The base names, in the order of the interface types 0..6. */
#define RZ_DRIVER_BASES "NCOM639", "NPCI639", "NPCI2639", "NUSB2639", "NRZ2639", "NMCOM639", "NPCI2647U"

/* LAN converter (type 4): word 0 of the parameter block handed to _Init is the
 * byte offset of the zero-terminated IP address text from the start of the
 * block. The program puts the text right after the 16 words. */
#define RZ_IP_TEXT_OFFSET 64

/* Buffers. */
#define RZ_REQUEST_WORDS 8
#define RZ_MODBUS_REQUEST_WORDS 12
#define RZ_REPLY_WORDS 100
#define RZ_ERROR_TEXT_WORDS 100

/* _Version(version): writes the library version. Resolved, never called by the program. */
typedef int32_t (*RzVersionFn)(int32_t* version);

/* _Init, types 0 (COM), 1 (ISA) and 5 (Modbus COM): handle out; word 0 of the
 * parameter block (port number or base address). */
typedef int32_t (*RzInitWordFn)(int32_t* handle, int32_t param0);
/* _Init, types 2 and 3: handle out. */
typedef int32_t (*RzInitPlainFn)(int32_t* handle);
/* _Init, types 4 and 6: handle out; the 16-word parameter block (for type 4
 * followed by the IP address text), valid during the call. */
typedef int32_t (*RzInitBlockFn)(int32_t* handle, const int32_t* params);

/* _SetConfig, types 0-4 and 6: handle, speed in Bd, reply time-out in ms, mode (always 2). */
typedef int32_t (*RzSetConfigFn)(int32_t handle, int32_t speed, int32_t timeoutMs, int32_t mode);
/* _SetConfig, type 5: the same and the parity code (0 none, 1 even, 2 odd). */
typedef int32_t (*RzSetConfigParityFn)(int32_t handle, int32_t speed, int32_t timeoutMs,
                                       int32_t mode, int32_t parity);

/* _GetConfig(handle, speed, time-out, mode): resolved, never called by the program. */
typedef int32_t (*RzGetConfigFn)(int32_t handle, int32_t* speed, int32_t* timeoutMs, int32_t* mode);

/* _Send, types 0-4 and 6: handle; 8 request words, one byte a word; 100 reply
 * words out, one data byte a word from word 0; answer byte out; error code out
 * (0 = success). */
typedef int32_t (*RzSendFn)(int32_t handle, const int32_t* request, int32_t* reply,
                            int32_t* answer, int32_t* error);
/* _Send, type 5: handle; 12 Modbus request words; their count (12); 100 raw
 * reply words out; length out; error code out. Raw reply: word 2 * 256 +
 * word 3 = number of data bytes, word 7 = answer byte, words 8.. = data bytes. */
typedef int32_t (*RzSendModbusFn)(int32_t handle, const int32_t* request, int32_t count,
                                  int32_t* rawReply, int32_t* length, int32_t* error);

/* _Done(handle): closes the link. */
typedef int32_t (*RzDoneFn)(int32_t* handle);

/* _Error(code 0..99, buffer of 100 words): the code's text, one Windows-1250
 * character code a word, ended by a word of 0 (a text of 100 characters fills
 * the buffer without one). */
typedef int32_t (*RzErrorFn)(int32_t code, int32_t* buffer);

#ifdef __cplusplus
}
#endif

#endif /* RZ_DRIVER_H */
