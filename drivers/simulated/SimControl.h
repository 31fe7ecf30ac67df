/* Control interface of the simulated module, for tests.
 *
 * The seven simulated driver libraries answer through one simulated module that
 * lives in librzsimctl.so, which they and the tests link. So the module keeps
 * its state while the program loads and unloads driver libraries, and a test
 * sees and sets the same module the program talks to.
 *
 * What the simulated drivers and module do:
 * - Identity (command 200): sub-codes 0 and 1 give "RZ-408  " (or "RZ-204  "),
 *   sub-code 2 the firmware "1.08"; so the program's identity reads
 *   "RZ-408   v.1.08". The answer byte of every reply is the command code.
 *   The module is an RZ-408 when the library loads, or an RZ-204 when the
 *   environment variable RZ_SIM_MODEL is 204 (or RZ-204); SimReset makes it
 *   an RZ-408.
 * - A failed request returns the driver code as the result and writes the same
 *   code as the error. Texts of _Error (Windows-1250 codes, from word 0, ended
 *   by 0; SimDriverText gives them in UTF-8): 0 "Bez chyby", 1 "Modul
 *   neodpovídá (vypršel čas odpovědi)", 2 "Neplatný identifikátor připojení",
 *   3 "Modul požadavek odmítl", 4 "Rozhraní nelze otevřít", 5 "Nepřípustné
 *   parametry komunikace", 9 "Požadavek nelze sestavit", 10 "Ovladač není
 *   inicializován", any other code "Neznámá chyba ovladače".
 * - _Init refuses (4) a COM port outside 1..256, an IP text that is no dotted
 *   IPv4 address or whose offset in word 0 is not RZ_IP_TEXT_OFFSET, an IP
 *   version other than 4 or 6, an EUART channel outside 0..3. _SetConfig
 *   refuses (5) a speed outside 600..115200 Bd of the speed list, a time-out
 *   outside 1..60000 ms, a mode other than 2, a parity code outside 0..2. Any
 *   speed reaches the module: the line speed is not compared with parameter 62.
 *   _Done writes 0 into the handle. Unloading a library closes its links.
 * - Requests to another bus address time out (1); with real delays on, after
 *   the reply time-out of _SetConfig (500 ms before one). Real delays are on
 *   when librzsimctl.so is loaded and off after SimReset.
 * - Unknown commands, sub-codes, registers and groups (19 among them) are
 *   refused (3). Reads: registers 0x00..0x07, 0x40, 0x41, 0x4E, 0x50, 0x51,
 *   0x70; service registers 0x5B, 0x5C, 0x6D, 0x70, 0x82.., 0x8C.., 0xAA..;
 *   groups 2..18, 20, 21 (16 data bytes; every other reply has 4). Writes:
 *   0x40 (bits 0..3 become the output state 0x41), 0x50/0x51 preset, 0x70 run
 *   bits, 0x71 reset (the counter goes to 0 and keeps its run state), 0xFF
 *   restart with rz::RestartPattern (rz_protocol.h).
 * - Configuration memory, blocks 1..31 of 256 bytes: begin (101/24) opens a
 *   block (dropping one left open); write word (103/20) is refused with no block
 *   open or past the block's end; end (101/22) of the open block closes it, of
 *   any other valid block is accepted and changes nothing; read double word
 *   (102/22) works at any time within the block; block numbers outside 1..31
 *   are refused. Factory contents: block 1 all 0; block 5 every input
 *   +/- 600 mV (4), two-wire, averaging 1, single-ended, lead compensation
 *   0 / 10000, input count 8 (4 after SimSetModel(204)); block 6 offset 0,
 *   gain 1000000 / 100000000; blocks 7..14 constants that take out each input's
 *   own zero and gain error; block 15 Q 0 / 10000, K 10000 / 10000; block 18
 *   all 0; block 19 regulation 210..220, input 0, time 1, activation 0,
 *   blocking 240..250 (tenths); every other block all 0.
 * - Communication parameters (102/0 and 103/0 with B1 = B2 = P, and for a
 *   write B3 = B4 = V, else refused): 63 address 0..255 (1), 62 speed code
 *   0..8 (4), 60 parity 0..2 (0), 59 protocol 0..1 (0); a value outside is
 *   refused. The read reply is P, P, V, V. A new address takes effect at
 *   restart, which also sets the outputs to the initial state (block 1, 0x20),
 *   stops and clears both counters, closes an open block and sets the status
 *   register to 0x20 ("RST"). The status register is 0 after SimReset.
 * - Analog inputs measure a signal per input (SimSetInputSignal; defaults
 *   4 mV x (n + 1), 100 + 2n ohm, 21 + 0.5n degrees C) through the range of
 *   block 5, the constants of blocks 7..14 and the user scaling of block 15.
 *   Decimals of the values: ranges 0, 1: 4; 2..4: 3; 5: 2 (mV); 6..8: 3;
 *   9..11: 2 (ohm); sensors 12..32: 1 (degrees C); volts (0xAA + n): the
 *   range's decimals + 3. Register n is the user result (value + Q) * K,
 *   0x8C + n the value before user scaling, 0x82 + n the raw count (mid-scale
 *   0x80000 at 0 V). Inputs 4..7 of an RZ-204 read 0. 0x5B/0x5C flag inputs
 *   beyond their range. Live: signals drift by a few per cent, DIN0 and DIN1
 *   toggle every 1.5 s and 4 s, running counters count 10 and 2.5 per second,
 *   and the circuit of every input set to a thermocouple range is broken
 *   (0x4E) for the last 3 s of every 10 s.
 * - The call log keeps the last 100000 calls (the oldest half goes when full).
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
/* An external voltage source on every input, as the calibrator through its
 * fixture: while on, each input on a voltage range measures it in place of its
 * own signal (off after SimReset). When the environment variable
 * RZ_SIMCAL_STATE names a file, the source also follows that file, which the
 * stand-alone simulated calibrator rewrites at every change of its output
 * ("1 0.030": on at 0.030 V; "0 0": off); it is read again whenever it changed. */
void SimSetVoltageSource(int on, double millivolts);
int SimVoltageSourceOn(void);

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

/* Faults. Each lasts until SimReset or until it has struck, as said. A failed
 * send is not carried out by the module. */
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
