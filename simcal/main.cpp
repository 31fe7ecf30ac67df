// The simulated M-141 calibrator as a program of its own, to stand beside the
// program started by run.sh:
//
//   build/simcal/rz_simcal [state file]
//
// It prints the device path of its pseudo-terminal on the first line of its
// output (point RZ_COM1 at it) and serves the command lines until it is
// stopped (Ctrl+C). Every change of its output goes into the state file
// (argument, else $RZ_SIMCAL_STATE, else simcal.state in the build folder),
// from which the simulated module of run.sh measures the voltage.

#include "PtyServer.h"
#include "SimCalibrator.h"
#include "SourceState.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t stopRequested = 0;

void Stop(int) { stopRequested = 1; }

std::string OwnFolder()
{
    char path[4096] = {};
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return ".";
    std::string p(path, static_cast<std::size_t>(n));
    const auto slash = p.rfind('/');
    return slash == std::string::npos ? "." : p.substr(0, slash);
}

std::string StateFile(int argc, char** argv)
{
    if (argc > 1)
        return argv[1];
    if (const char* variable = std::getenv(simcal::SourceStateVariable); variable != nullptr && *variable != '\0')
        return variable;
    return OwnFolder() + "/../simcal.state";
}

// Written whole under another name and renamed, so that the reader never sees half a state.
void Publish(const std::string& file, bool on, double volts)
{
    const std::string temporary = file + ".tmp";
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << simcal::FormatSourceState(on, volts);
    }
    std::rename(temporary.c_str(), file.c_str());
}

std::uint32_t NowMs()
{
    using namespace std::chrono;
    return static_cast<std::uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

} // namespace

int main(int argc, char** argv)
{
    const std::string stateFile = StateFile(argc, argv);
    simcal::SimCalibrator calibrator;
    simcal::PtyServer server(calibrator);
    if (!server.IsOpen()) {
        std::fprintf(stderr, "rz_simcal: no pseudo-terminal could be opened\n");
        return 1;
    }
    calibrator.SetOutputListener([&](bool on, double volts) {
        Publish(stateFile, on, volts);
        std::fprintf(stderr, "rz_simcal: output %s, %g V\n", on ? "on" : "off", volts);
    });
    Publish(stateFile, false, 0.0);

    std::signal(SIGINT, Stop);
    std::signal(SIGTERM, Stop);
    std::printf("%s\n", server.DevicePath().c_str());
    std::fflush(stdout);
    std::fprintf(stderr, "rz_simcal: serving on %s, state in %s\n", server.DevicePath().c_str(), stateFile.c_str());

    std::size_t logged = 0;
    while (stopRequested == 0) {
        server.WaitForInput(100);
        server.Serve(NowMs(), false);
        for (; logged < calibrator.Lines().size(); ++logged)
            std::fprintf(stderr, "rz_simcal: <- %s\n", calibrator.Lines()[logged].c_str());
    }
    // The instrument is gone: its output no longer reaches the module.
    Publish(stateFile, false, 0.0);
    return 0;
}
