#pragma once
// What the benchmarks share: the CPU time this process has used, so that a
// figure is the program's own work and not the wall clock of a shared machine.

#include <sys/resource.h>

#include <cstdio>

namespace bench {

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

inline void Report(const char* what, double value, const char* unit)
{
    std::printf("%-60s %12.2f %s\n", what, value, unit);
}

} // namespace bench
