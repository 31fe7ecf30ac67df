// librzsimctl.so, the test controls of the module: reset it, choose its model,
// set and read its memory, registers, signals and parameters, and see which
// driver libraries are loaded.

#include "SimState.h"

#include <algorithm>
#include <chrono>
#include <iterator>

using namespace simctl;

extern "C" {

// Brings the module and the library's own state back to a fresh start: the module's Reset, real
// delays off, an empty log, no faults, the calibrator's file read afresh and load counts at zero.
// The loaded flags and the open links are left as they are, so libraries still in memory keep
// counting as loaded.
void SimReset(void)
{
    State& s = S();
    s.module.Reset();
    s.realDelays = false;
    s.log.clear();
    ClearFaults();
    ForgetSourceFile(); // a fresh module takes the calibrator's state again
    std::fill(std::begin(s.loadCount), std::end(s.loadCount), 0);
}

void SimSetModel(int model) { S().module.SetModel(model); }
void SimSetFirmware(const char* fourCharacters) { S().module.SetFirmware(fourCharacters); }
void SimSetBusAddress(int address) { S().module.SetBusAddress(address); }
int SimGetBusAddress(void) { return S().module.BusAddress(); }

void SimSetLive(int live)
{
    // lastTick is set to now before live is switched, in either direction.
    S().lastTick = std::chrono::steady_clock::now();
    S().module.SetLive(live != 0);
}

void SimSetRealDelays(int on) { S().realDelays = on != 0; }

// Gives -1 for a block outside the valid range or an address outside the block.
int SimGetBlockByte(int block, int address) { return S().module.BlockByte(block, address); }
// Writes memory directly: no open block is needed, and a corrupted read-back does not apply.
void SimSetBlockByte(int block, int address, int value) { S().module.SetBlockByte(block, address, value); }
int SimBlockOpen(int block) { return S().module.BlockOpen(block) ? 1 : 0; }

void SimSetRegister(int reg, uint32_t value) { S().module.SetRegister(reg, value); }
uint32_t SimGetRegister(int reg) { return S().module.Register(reg); }
void SimSetServiceRegister(int reg, uint32_t value) { S().module.SetServiceRegister(reg, value); }
uint32_t SimGetServiceRegister(int reg) { return S().module.ServiceRegister(reg); }

void SimSetServiceGroup(int group, const uint8_t bytes[16])
{
    // A null pointer arms nothing; otherwise sixteen bytes are read from it.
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

// ValidType is checked first, so an out-of-range type never indexes loaded or loadCount; such a
// type reads 0.
int SimLibraryLoaded(int type) { return ValidType(type) && S().loaded[type] > 0 ? 1 : 0; }
int SimLibraryLoadCount(int type) { return ValidType(type) ? S().loadCount[type] : 0; }
int SimOpenLinks(void) { return static_cast<int>(S().links.size()); }

} // extern "C"
