// CPU time of one exchange with the module: the program's own code
// (ModuleExchange through the driver layer, and the driver's text that every
// window asks for after an exchange) against the simulated driver with its
// delays off. The simulated driver's own entry points are measured alone and
// taken off, so that what remains is the program's work per exchange.
//
//   bench_exchange [rounds]     (default 200000 exchanges a measurement)

#include "BenchSupport.h"

#include "core/Nxxx639.h"
#include "platform/DynLib.h"
#include "rz_driver.h"

#include <array>
#include <cstdio>

namespace {

constexpr int Repeats = 7;

// The simulated library the link has loaded, reached past the driver layer.
struct RawDriver {
    RzSendFn send = nullptr;
    RzErrorFn error = nullptr;
};

RawDriver ResolveRaw()
{
    RawDriver raw;
    // Already loaded by the link: this only takes another reference.
    platform::LibHandle library = platform::LoadLibraryByName("NCOM639.DLL");
    if (library == nullptr)
        return raw;
    raw.send = reinterpret_cast<RzSendFn>(platform::ResolveSymbol(library, "NCOM639_Send"));
    raw.error = reinterpret_cast<RzErrorFn>(platform::ResolveSymbol(library, "NCOM639_Error"));
    return raw;
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = bench::Argument(argc, argv, 200000);
    TData data;
    if (!bench::ConnectSimulated(data))
        return 1;
    const RawDriver raw = ResolveRaw();
    if (raw.send == nullptr || raw.error == nullptr) {
        std::fprintf(stderr, "The simulated driver's entry points were not found.\n");
        return 1;
    }

    // The read of a live window: the status register.
    const ModuleRequest request = ReadStatusRegister();
    const std::array<std::int32_t, RZ_REQUEST_WORDS> words{data.Address, request.Command, request.Sub, 0, 0, 0, 0, 0};
    std::array<std::int32_t, RZ_REPLY_WORDS> reply{};
    std::array<std::int32_t, RZ_ERROR_TEXT_WORDS> text{};
    std::int32_t answer = 0, error = 0;
    volatile int sink = 0;

    const auto clearLog = [] { SimClearLog(); };
    clearLog();
    const double driverSend = bench::FastestCpuPerCall(Repeats, rounds, [&] {
        sink = sink + raw.send(data.DriverHandle, words.data(), reply.data(), &answer, &error);
    });
    clearLog();
    const double driverError = bench::FastestCpuPerCall(Repeats, rounds, [&] {
        sink = sink + raw.error(0, text.data());
    });
    clearLog();
    const double exchange = bench::FastestCpuPerCall(Repeats, rounds, [&] {
        sink = sink + ModuleExchange(data.InterfaceType, data.DriverHandle, data.Address, request).Status;
    });
    clearLog();
    const double exchangeAndText = bench::FastestCpuPerCall(Repeats, rounds, [&] {
        const ModuleReply r = ModuleExchange(data.InterfaceType, data.DriverHandle, data.Address, request);
        sink = sink + static_cast<int>(DriverText(data.InterfaceType, r.Status).size());
    });
    DisconnectSim(data);

    std::printf("bench_exchange: %d exchanges a measurement, the fastest of %d\n", rounds, Repeats);
    bench::Heading("simulated driver alone (not the program's work)");
    bench::Report("_Send of the simulated driver", driverSend, "us/call");
    bench::Report("_Error of the simulated driver", driverError, "us/call");
    bench::Heading("through the program");
    bench::Report("ModuleExchange (driver layer and simulated driver)", exchange, "us/exchange");
    bench::Report("ModuleExchange + DriverText, as every window does", exchangeAndText, "us/exchange");
    bench::Heading("the program's own code");
    bench::Report("ModuleExchange and driver layer", exchange - driverSend, "us/exchange");
    bench::Report("ModuleExchange, driver layer and DriverText", exchangeAndText - driverSend - driverError,
                  "us/exchange");
    return 0;
}
