// CPU time of one "Zapsat" (write and verification) and one "Přečíst" of the
// user-scaling, terminal-compensation and comparator dialogs, shown, against
// the simulated driver with its delays off, beside the CPU time of the same
// requests sent bare through ModuleExchange: the difference is the dialog's
// own work (reading the controls, the status texts and their repaints, the
// message processing). The comparator's 20 ms pause runs on a virtual clock.
//
//   build/bench/bench_settings_blocks [rounds]     (on the offscreen platform by default)

#include "BenchSupport.h"
#include "SimControl.h"
#include "SimLink.h"
#include "VirtualClock.h"

#include "core/Nxxx639.h"
#include "windows/NastavKOMP.h"
#include "windows/NastavKompSvorek.h"
#include "windows/UserPrepocetAIN.h"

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
void Measure(const char* name, TData& data, int rounds)
{
    auto dialog = std::make_unique<Form>();
    dialog->Data = &data;
    dialog->show();
    const std::string n = name;
    const auto press = [&](const char* what, void (SettingsDialog::*button)()) {
        SimClearLog();
        (dialog.get()->*button)();
        const std::vector<SentRequest> requests = SentRequests();
        const double shown = bench::CpuPerCall(rounds, [&] {
            SimClearLog();
            (dialog.get()->*button)();
        });
        const double bare = bench::CpuPerCall(rounds, [&] {
            SimClearLog();
            bench::SendBare(data, requests);
        });
        const std::string count = " (" + std::to_string(requests.size()) + " exchanges)";
        bench::Report((n + ": " + what + count).c_str(), shown, "us CPU");
        bench::Report((n + ": the same requests sent bare").c_str(), bare, "us CPU");
        bench::Report((n + ": the dialog's own work per exchange").c_str(),
                      (shown - bare) / static_cast<double>(std::max<std::size_t>(1, requests.size())), "us CPU");
    };
    press("Zapsat", &SettingsDialog::Button1Click);
    press("Přečíst", &SettingsDialog::Button2Click);
    dialog->reject();
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;

    SimReset(); // no real delays
    VirtualClock clock;
    TData data{};
    if (!ConnectSim(data)) {
        std::fprintf(stderr, "the simulated driver could not be opened\n");
        return 1;
    }
    Measure<TFormPrepocetAIN>("PrepocetAIN", data, rounds);
    Measure<TFormKompSvorek>("KompSvorek", data, rounds);
    Measure<TFormNastavKOMP>("NastavKOMP", data, rounds);
    DisconnectSim(data);
    return 0;
}
