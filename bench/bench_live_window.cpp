// CPU of an open live window: the status register window polls every 10 ms
// while the module's values do not change, against the simulated driver with
// its delays off. The same window with its timer stopped gives what the open
// window costs without ticking, and with an empty 10 ms timer in place of its
// own what waking a hundred times a second costs by itself on this machine;
// the differences are the tick's work.
//
//   bench_live_window [seconds]     (default 3 seconds a measurement)

#include "BenchSupport.h"
#include "BenchWindows.h"

#include "windows/StatReg.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int Repeats = 3;

struct Share {
    double cpuPercent = 0; // of one core
    double ticksPerSecond = 0;
};

// Runs the event loop for the given time; the window's timer ticks or not as left.
Share Run(int seconds)
{
    SimClearLog();
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    QElapsedTimer wall;
    const double cpuStart = bench::CpuMicroseconds();
    wall.start();
    loop.exec();
    const double elapsedUs = static_cast<double>(wall.nsecsElapsed()) / 1000.0;
    const double cpu = bench::CpuMicroseconds() - cpuStart;
    return {100.0 * cpu / elapsedUs, SimRequestCount() / (elapsedUs / 1e6)};
}

Share Median(std::vector<Share> shares)
{
    std::sort(shares.begin(), shares.end(),
              [](const Share& a, const Share& b) { return a.cpuPercent < b.cpuPercent; });
    return shares[shares.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    bench::ChoosePlatform();
    QApplication app(argc, argv);
    const int seconds = bench::Argument(argc, argv, 3);
    bench::ReportPlatform();
    std::printf("bench_live_window: TFormStatusReg, %d s a measurement, median of %d\n", seconds, Repeats);
    TData data;
    if (!bench::ConnectSimulated(data))
        return 1;

    TFormStatusReg window;
    window.Data = &data;
    bench::ShowAndWait(window);

    QTimer empty;
    empty.setInterval(window.Timer1->interval());
    QObject::connect(&empty, &QTimer::timeout, [] {});

    std::vector<Share> ticking, idle, waking;
    for (int r = 0; r < Repeats; ++r) {
        window.Timer1->start();
        ticking.push_back(Run(seconds));
        window.Timer1->stop();
        idle.push_back(Run(seconds));
        empty.start();
        waking.push_back(Run(seconds));
        empty.stop();
    }
    // The tick's own work, called back to back with warm caches: what one
    // tick costs when waking up costs nothing.
    const double tick = bench::MedianCpuPerCall(5, 2000, [&] {
        window.Timer1Timer();
        if (SimCallCount() > 50000) // the simulated log, not the program, would grow
            SimClearLog();
    });
    window.hide();
    DisconnectSim(data);

    const Share live = Median(ticking);
    const Share still = Median(idle);
    const Share woken = Median(waking);
    bench::Report("ticks per second", live.ticksPerSecond, "/s");
    bench::Report("window open and ticking (target below 1 %)", live.cpuPercent, "% of a core");
    bench::Report("window open, timer stopped", still.cpuPercent, "% of a core");
    bench::Report("window open, an empty timer of the same interval", woken.cpuPercent, "% of a core");
    if (live.ticksPerSecond > 0)
        bench::Report("CPU per tick beyond the empty timer's wake-up",
                      (live.cpuPercent - woken.cpuPercent) / 100.0 * 1e6 / live.ticksPerSecond, "us");
    bench::Report("CPU of one tick called back to back", tick, "us");
    return 0;
}
