// CPU time of one tick of the live analog inputs, comparator outputs and
// analog-input service windows against the simulated driver with its delays
// off, beside the CPU time of the same requests sent bare through
// ModuleExchange: the difference is the window's own work per tick (the grid,
// the formatting, the status text and the message processing). For scale, the
// line time of the tick's requests alone at the fastest speed is printed too.
//
//   build/bench/bench_live_analog [ticks]     (on the offscreen platform by default)

#include "BenchSupport.h"
#include "SimControl.h"
#include "SimLink.h"

#include "core/Nxxx639.h"
#include "windows/OkamAIN.h"
#include "windows/OkamAINservis.h"
#include "windows/OkamKOMP.h"

#include <QApplication>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

template <class Form>
void Measure(const char* name, TData& data, int ticks)
{
    auto w = std::make_unique<Form>();
    w->Data = &data;
    w->show();
    w->Timer1->stop();
    for (int i = 0; i < 20; ++i) // warm up: every cell has a text
        w->Timer1Timer();

    SimClearLog();
    w->Timer1Timer();
    const std::vector<SentRequest> requests = SentRequests();

    // The simulated driver's call log is cleared on both sides alike, so that
    // its trimming when full falls on neither.
    const double perTick = bench::CpuPerCall(ticks, [&] {
        SimClearLog();
        w->Timer1Timer();
        w->Timer1->stop(); // only the benchmark ticks
    });
    const double bare = bench::CpuPerCall(ticks, [&] {
        SimClearLog();
        bench::SendBare(data, requests);
    });
    const double lineUs = static_cast<double>(requests.size()) * bench::LineMicrosecondsPerExchange;

    const std::string n = name;
    const std::string count = " (" + std::to_string(requests.size()) + " exchanges)";
    bench::Report((n + ": one tick" + count).c_str(), perTick, "us CPU");
    bench::Report((n + ": the same requests sent bare").c_str(), bare, "us CPU");
    bench::Report((n + ": the window's own work per tick").c_str(), perTick - bare, "us CPU");
    bench::Report((n + ": line time of its requests at 115200 Bd").c_str(), lineUs, "us");
    w->reject();
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int ticks = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;

    SimReset(); // no real delays
    SimSetLive(1); // values move, so the cells change on every tick as they do in use
    TData data{};
    if (!ConnectSim(data)) {
        std::fprintf(stderr, "the simulated driver could not be opened\n");
        return 1;
    }
    Measure<TFormOkamAIN>("OkamAIN", data, ticks);
    Measure<TFormOkamKOMP>("OkamKOMP", data, ticks);
    Measure<TFormOkamAINservis>("OkamAINservis", data, ticks);
    DisconnectSim(data);
    return 0;
}
