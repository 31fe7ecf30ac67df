/* Control interface of the simulated module, for tests.
 *
 * The seven simulated driver libraries answer through one simulated module that
 * lives in librzsimctl.so, which they and the tests link. So the module keeps
 * its state while the program loads and unloads driver libraries, and a test
 * sees and sets the same module the program talks to.
 */
#ifndef RZ_SIM_CONTROL_H
#define RZ_SIM_CONTROL_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Driver error codes of the simulated libraries. */
#define SIM_OK 0
#define SIM_ERR_TIMEOUT 1      /* no module answered at the bus address */
#define SIM_ERR_BAD_HANDLE 2   /* the handle is not one that _Init gave */
#define SIM_ERR_REFUSED 3      /* the module refused the request (unknown command, no open block, ...) */
#define SIM_ERR_INIT 4         /* the interface could not be opened */
#define SIM_ERR_CONFIG 5       /* the speed, time-out or parity was refused */

/* The five data bytes B0..B4 the module expects with the restart request
 * (WriteRegister 0xFF); any other bytes are refused. */
#define SIM_RESTART_PATTERN { 0x52, 0x45, 0x53, 0x45, 0x54 }

/* A fresh module: model RZ-408, bus address 1, factory configuration, values
 * frozen (nothing moves by itself), no faults, empty call log, no real delays.
 * Links that drivers opened stay open. */
void SimReset(void);

void SimSetModel(int model); /* 204 or 408 */
void SimSetFirmware(const char* fourCharacters);
void SimSetBusAddress(int address); /* requests to any other address time out */
int SimGetBusAddress(void);
/* 1: analog inputs move and running counters count by themselves (run.sh);
 * 0: every value stays as set (tests). */
void SimSetLive(int live);
/* 1: a time-out takes the reply time-out set by _SetConfig in real time. */
void SimSetRealDelays(int on);

/* Configuration memory: blocks 1..31 of 256 bytes. */
int SimGetBlockByte(int block, int address);
void SimSetBlockByte(int block, int address, int value);
/* 1 while a block is open for writing (between begin and end). */
int SimBlockOpen(int block);

/* Registers of ReadRegister, as their four reply bytes D1..D4 packed D1 first:
 * 0x00..0x07 analog inputs (PackedValue), 0x40 digital inputs, 0x41 digital
 * output state, 0x4E thermocouple breaks, 0x50/0x51 counters, 0x70 run bits. */
void SimSetRegister(int reg, uint32_t value);
uint32_t SimGetRegister(int reg);
/* Registers of ReadServiceRegister, likewise. */
void SimSetServiceRegister(int reg, uint32_t value);
uint32_t SimGetServiceRegister(int reg);
/* Groups of ReadServiceBlock: sixteen bytes. */
void SimSetServiceGroup(int group, const uint8_t bytes[16]);
void SimSetStatusRegister(uint32_t value);
uint32_t SimGetStatusRegister(void);
/* Communication parameters 59, 60, 62, 63. */
void SimSetCommParam(int parameter, int value);
int SimGetCommParam(int parameter);
/* How many restarts (WriteRegister 0xFF with the right pattern) the module saw. */
int SimRestartCount(void);

/* The signal at an analog input in the unit of its current range: mV on a
 * voltage range, ohm on a resistance range, degrees Celsius on a sensor. The
 * module measures it through its calibration constants (blocks 7..14) and user
 * scaling (block 15); a value set with SimSetRegister for the input is dropped. */
void SimSetInputSignal(int input, double value);
double SimGetInputSignal(int input);
/* Temperature of the internal thermometer (25.0 after SimReset). */
void SimSetInternalTemperature(double celsius);

/* The text the simulated _Error writes for a code, in UTF-8 ("Bez chyby" for 0). */
const char* SimDriverText(int code);

/* Driver libraries of an interface type: 1 while one is loaded, and how many
 * times one was loaded since SimReset. Links that drivers opened and did not
 * close yet. */
int SimLibraryLoaded(int type);
int SimLibraryLoadCount(int type);
int SimOpenLinks(void);

/* Call log: every entry-point call of every simulated library, in order. */
enum SimEntry { SIM_VERSION, SIM_INIT, SIM_SETCONFIG, SIM_GETCONFIG, SIM_SEND, SIM_DONE, SIM_ERROR };
typedef struct SimCall {
    int entry;          /* enum SimEntry */
    int type;           /* interface type of the library that was called */
    int32_t result;     /* what the entry point returned */
    int count;          /* words used below */
    int32_t words[24];  /* _Init: the parameter words it got (1 for types 0, 1, 5;
                           none for 2, 3; 16 for 4, 6); _SetConfig: handle, speed,
                           time-out, mode (and parity for type 5); _Send: the request
                           words (8, or 12 for Modbus); _Done: the handle; _Error: the code */
    char text[64];      /* _Init of type 4: the IP address text found at the offset in word 0 */
} SimCall;
int SimCallCount(void);
int SimGetCall(int index, SimCall* call); /* 1 when the index exists */
void SimClearLog(void);
/* The requests among the logged _Send calls, as eight bytes (address, command,
 * sub-code, B0..B4; a Modbus request unwrapped), for terse checks. */
int SimRequestCount(void);
int SimGetRequest(int index, uint8_t bytes[8]);

/* Faults. Each lasts until SimReset or until it has struck, as said. */
/* The nth _Send from now (1 = the next) returns result and writes error; once. */
void SimFailSend(int nth, int32_t result, int32_t error);
/* Every _Send of this command (and sub-code, -1 = any) fails so, until SimReset. */
void SimFailCommand(int command, int sub, int32_t result, int32_t error);
/* _Init / _SetConfig return this code (0 = no fault), until SimReset. */
void SimFailInit(int32_t result);
void SimFailSetConfig(int32_t result);
/* Reads of this byte of the configuration memory return it with all bits flipped. */
void SimCorruptReadBack(int block, int address);
/* The next Modbus reply announces this many data bytes (for the 92-word cap); once. */
void SimSetModbusReplyCount(int count);
/* _Error writes texts of 100 characters without an ending 0 (1) or as usual (0). */
void SimSetUnterminatedErrorText(int on);
/* The next _Send writes these codes (answer, error as given, reply words
 * 0..3 = codes) regardless of what the module says; once. */
void SimSetRawReplyCodes(int32_t answer, int32_t code0, int32_t code1, int32_t code2, int32_t code3);

#ifdef __cplusplus
}
#endif

#endif /* RZ_SIM_CONTROL_H */
