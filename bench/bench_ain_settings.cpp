// CPU time per exchange of the analog-input settings write and verification
// ("Zapsat": begin, 49 words, end, 25 read-backs = 76 exchanges) and of the
// read ("Přečíst": 25 exchanges), with the dialog shown on the offscreen
// platform, against the simulated driver with its delays off. Set against the
// bare exchange (driver layer and simulated module alone), what remains is the
// dialog's own share, and both against the line time of one exchange.
//
//   bench_ain_settings [rounds]     (default 300 presses of each button)

#include "BenchSupport.h"

#include "SimControl.h"
#include "SimLink.h"

#include "core/Nxxx639.h"
#include "core/StatusPanels.h"
#include "platform/Clock.h"
#include "windows/NastavAIN.h"
#include "windows/SettingsDialog.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {


constexpr int WriteExchanges = 1 + 49 + 1 + 25;
constexpr int ReadExchanges = 25;

// Every written value differs from the module's factory contents.
void EditImage(ConfigImage& image)
{
    for (int ch = 0; ch < 8; ++ch) {
        AinSetting& in = image.AinSettings[static_cast<std::size_t>(ch)];
        in.InputRange = 20 + ch;
        in.Averaging = 0;
        in.LeadCompensation = 1.2345 + ch;
    }
    image.InputCount = 6;
}

bool Press(TFormNastavAIN& dialog, const char* button, const QString& done, int exchanges)
{
    SimClearLog();
    dialog.findChild<QPushButton*>(QString::fromLatin1(button))->click();
    return dialog.StatusText() == done && SimRequestCount() == exchanges;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 300;

    SimReset(); // delays off
    TData data;
    if (!ConnectSim(data)) {
        std::fprintf(stderr, "no simulated driver found\n");
        return 1;
    }
    data.ModuleIdentity = QStringLiteral("RZ-408   v.1.08");
    EditImage(data.ConfigImage);
    TFormNastavAIN dialog;
    dialog.Data = &data;
    dialog.show();
    QApplication::processEvents();

    // A first round of each, so that nothing is measured for the first time.
    if (!Press(dialog, "Button5", SettingsDialog::WriteDoneText, WriteExchanges)
        || !Press(dialog, "Button6", SettingsDialog::ReadDoneText, ReadExchanges)) {
        std::fprintf(stderr, "the write or the read did not go through: %s\n", qPrintable(dialog.StatusText()));
        return 1;
    }

    bool ok = true;
    const double write = bench::CpuPerCall(rounds, [&] {
        ok = Press(dialog, "Button5", SettingsDialog::WriteDoneText, WriteExchanges) && ok;
    });
    const double read = bench::CpuPerCall(rounds, [&] {
        ok = Press(dialog, "Button6", SettingsDialog::ReadDoneText, ReadExchanges) && ok;
    });
    // The same kind of request without the dialog: driver layer and simulated module.
    const ModuleRequest request = ReadBlockDWord(0x10, AinSettingsBlock);
    const double bare = bench::CpuPerCall(rounds, [&] {
        SimClearLog();
        for (int i = 0; i < WriteExchanges; ++i)
            ok = ModuleExchange(data.InterfaceType, data.DriverHandle, data.Address, request).Ok() && ok;
    }) / WriteExchanges;
    // What every step shows: a progress text, repainted at once, and pending
    // messages processed.
    const QString texts[2] = {SettingsDialog::ProgressText(SettingsDialog::Phase::Writing, 50),
                              SettingsDialog::ProgressText(SettingsDialog::Phase::Writing, 52)};
    int flip = 0;
    const double step = bench::CpuPerCall(rounds * WriteExchanges, [&] {
        ShowStatus(dialog.StatusPanel(), texts[flip ^= 1]);
        platform::ProcessMessages();
    });
    if (!ok) {
        std::fprintf(stderr, "a measured round failed\n");
        return 1;
    }

    const double writePer = write / WriteExchanges;
    const double readPer = read / ReadExchanges;
    std::printf("Analog-input settings, %d presses each, CPU time of this process\n", rounds);
    bench::Report("write and verification (76 exchanges), per press", write, "us");
    bench::Report("  per exchange", writePer, "us");
    bench::Report("  of it the dialog's own share (less the bare exchange)", writePer - bare, "us");
    bench::Report("read (25 exchanges), per press", read, "us");
    bench::Report("  per exchange", readPer, "us");
    bench::Report("bare exchange (driver layer and simulated module)", bare, "us");
    bench::Report("one progress text repainted and messages processed", step, "us");
    bench::Report("line time of one exchange at 115200 Bd (13 bytes, 10 bits each)",
                  bench::LineMicrosecondsPerExchange, "us");
    bench::Report("write exchange as a share of the line time", 100.0 * writePer / bench::LineMicrosecondsPerExchange, "%");
    DisconnectSim(data);
    return 0;
}
