#pragma once
// What the benchmarks share: the CPU time this process has used, so that a
// figure is the program's own work and not the wall clock of a shared machine;
// the median of repeated measurements, which a busy neighbour moves less than
// a mean; and the simulated module with its delays off.

#include "SimControl.h"
#include "SimLink.h"

#include "core/Dekl.h"
#include "core/Nxxx639.h"

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace bench {

// The line: every exchange is a request of 8 bytes and a reply of the answer
// byte and four data bytes, each byte 10 bits on the line (start bit, 8 data
// bits, stop bit, no parity) at the fastest speed, 115200 Bd. Framing and
// turn-around would only lengthen it.
inline constexpr double LineBaud = 115200.0;
inline constexpr double BitsPerByte = 10.0;
inline constexpr double BytesPerExchange = 8.0 + 5.0;
inline constexpr double LineMicrosecondsPerExchange = BytesPerExchange * BitsPerByte / LineBaud * 1e6;

// User plus system CPU time of this process so far, in microseconds.
inline double CpuMicroseconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto us = [](const timeval& t) { return t.tv_sec * 1e6 + t.tv_usec; };
    return us(usage.ru_utime) + us(usage.ru_stime);
}

// CPU time of one call of f, averaged over `rounds` calls.
template <class F>
double CpuPerCall(int rounds, F&& f)
{
    const double start = CpuMicroseconds();
    for (int i = 0; i < rounds; ++i)
        f();
    return (CpuMicroseconds() - start) / rounds;
}

// The median of `repeats` measurements of CpuPerCall(rounds, f).
template <class F>
double MedianCpuPerCall(int repeats, int rounds, F&& f)
{
    std::vector<double> figures;
    for (int r = 0; r < repeats; ++r)
        figures.push_back(CpuPerCall(rounds, f));
    std::sort(figures.begin(), figures.end());
    return figures[figures.size() / 2];
}

// The least of `repeats` measurements: for figures of a fraction of a
// microsecond, where a neighbour's work only ever adds, and two of them are
// taken one from the other.
template <class F>
double FastestCpuPerCall(int repeats, int rounds, F&& f)
{
    double fastest = CpuPerCall(rounds, f);
    for (int r = 1; r < repeats; ++r)
        fastest = std::min(fastest, CpuPerCall(rounds, f));
    return fastest;
}

inline void Report(const char* what, double value, const char* unit)
{
    std::printf("%-60s %12.2f %s\n", what, value, unit);
}

inline void Heading(const char* what) { std::printf("\n%s\n", what); }

// The first argument as a positive whole number, else the default: how much
// work a run does (rounds or seconds).
inline int Argument(int argc, char** argv, int fallback)
{
    const int value = argc > 1 ? std::atoi(argv[1]) : 0;
    return value > 0 ? value : fallback;
}

// A fresh simulated module (values frozen, no real delays, empty call log) and
// a link to it on the COM port with Velnet, as a connect leaves TData.
inline bool ConnectSimulated(TData& data)
{
    SimReset();
    if (!ConnectSim(data, ComVelnet)) {
        std::fprintf(stderr, "The simulated driver library could not be loaded.\n");
        return false;
    }
    SimClearLog();
    return true;
}

// The same requests sent bare through the driver layer, once: what a window's
// exchanges cost without the window's own work.
inline void SendBare(const TData& data, const std::vector<SentRequest>& requests)
{
    for (const SentRequest& r : requests)
        ModuleExchange(data.InterfaceType, data.DriverHandle, r[0], ModuleRequest{r[1], r[2], r[3], r[4], r[5], r[6], r[7]});
}

} // namespace bench
