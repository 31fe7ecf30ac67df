// CPU time of a settings write and its verification with the dialog shown
// ("Zapsat" pressed), against the simulated driver with its delays off, set
// against the time the same exchanges take on the line at 115200 Bd. The pause
// after closing a block is a sleep, not work, and is skipped.
//
//   bench_settings_write [writes]     (default 500 writes a measurement)
//
// A dialog joins the table below with its name, its "Zapsat" button, how to
// make it and the controls to set before "Zapsat".

#include "BenchSupport.h"
#include "BenchWindows.h"
#include "VirtualClock.h"

#include "core/StatusPanels.h"
#include "platform/Clock.h"
#include "windows/NastavAIN.h"
#include "windows/NastavDOUT.h"
#include "windows/SettingsDialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

constexpr int Repeats = 5;


struct DialogCase {
    const char* name;
    const char* zapsat; // the button "Zapsat"
    std::function<std::unique_ptr<SettingsDialog>()> make;
    std::function<void(SettingsDialog&)> edit; // the controls before "Zapsat"
};

template <class T>
T* Child(QWidget& form, const char* name)
{
    return form.findChild<T*>(QString::fromLatin1(name));
}

const DialogCase Dialogs[] = {
    {"TFormNastavDOUT", "Button1", [] { return std::make_unique<TFormNastavDOUT>(); },
     [](SettingsDialog& d) {
         Child<QCheckBox>(d, "CheckBox1")->setChecked(true);
         Child<QCheckBox>(d, "CheckBox4")->setChecked(true);
         Child<QCheckBox>(d, "CheckBox5")->setChecked(true);
         Child<QLineEdit>(d, "Edit1")->setText(QStringLiteral("200"));
     }},
    {"TFormNastavAIN", "Button5", [] { return std::make_unique<TFormNastavAIN>(); },
     [](SettingsDialog& d) {
         // Every value differs from the module's factory contents.
         ConfigImage image = d.ConfigCopy;
         for (std::size_t n = 0; n < image.AinSettings.size(); ++n) {
             image.AinSettings[n].InputRange = 20 + static_cast<int>(n);
             image.AinSettings[n].Averaging = 0;
             image.AinSettings[n].LeadCompensation = 1.25 + static_cast<double>(n);
         }
         image.InputCount = 6;
         d.ZapisOkno(image);
     }},
};

// CPU of one status text shown on the dialog's panel and the messages that
// follow it, as in every step of a procedure.
void MeasureStatusPanel(SettingsDialog& dialog, int rounds)
{
    QLabel* panel = dialog.StatusPanel();
    const QString a = SettingsDialog::ProgressText(SettingsDialog::Phase::Writing, 50);
    const QString b = SettingsDialog::ProgressText(SettingsDialog::Phase::Writing, 100);
    bool flip = false;
    const double changed = bench::MedianCpuPerCall(Repeats, rounds, [&] {
        ShowStatus(panel, (flip = !flip) ? a : b);
        platform::ProcessMessages();
    });
    const double unchanged = bench::MedianCpuPerCall(Repeats, rounds, [&] {
        ShowStatus(panel, a);
        platform::ProcessMessages();
    });
    const double messagesOnly = bench::MedianCpuPerCall(Repeats, rounds, [] { platform::ProcessMessages(); });
    bench::Report("  status text changed, then pending messages", changed, "us");
    bench::Report("  status text unchanged, then pending messages", unchanged, "us");
    bench::Report("  pending messages alone", messagesOnly, "us");
}

bool MeasureDialog(const DialogCase& c, TData& data, int writes)
{
    std::unique_ptr<SettingsDialog> dialog = c.make();
    dialog->Data = &data;
    bench::ShowAndWait(*dialog);
    c.edit(*dialog);
    auto* zapsat = Child<QPushButton>(*dialog, c.zapsat);

    // One write first: it must succeed, and it tells how many exchanges a write makes.
    SimClearLog();
    zapsat->click();
    if (dialog->StatusText() != SettingsDialog::WriteDoneText) {
        std::fprintf(stderr, "%s: the write ended with \"%s\"\n", c.name, qPrintable(dialog->StatusText()));
        return false;
    }
    const int exchanges = SimRequestCount();

    const double cpu = bench::MedianCpuPerCall(Repeats, writes, [&] {
        zapsat->click();
        if (SimCallCount() > 50000) // the simulated log, not the program, would grow
            SimClearLog();
    });
    const double line = exchanges * bench::LineMicrosecondsPerExchange;

    std::printf("\n%s: %d exchanges a write and verification\n", c.name, exchanges);
    bench::Report("CPU per write and verification", cpu, "us");
    bench::Report("CPU per exchange of the write", cpu / exchanges, "us");
    bench::Report("line time of the exchanges at 115200 Bd", line, "us");
    bench::Report("CPU / line time (target below 1 %)", 100.0 * cpu / line, "%");
    MeasureStatusPanel(*dialog, writes * 10);
    dialog->hide();
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    bench::ChoosePlatform();
    QApplication app(argc, argv);
    const int writes = bench::Argument(argc, argv, 500);
    bench::ReportPlatform();
    std::printf("bench_settings_write: %d writes a measurement, median of %d; line: %.0f bytes an exchange, "
                "%.0f bits a byte, %.0f Bd = %.1f us an exchange\n",
                writes, Repeats, bench::BytesPerExchange, bench::BitsPerByte, bench::LineBaud, bench::LineMicrosecondsPerExchange);
    TData data;
    if (!bench::ConnectSimulated(data))
        return 1;
    VirtualClock clock; // the pause after a block write takes no time
    bool ok = true;
    for (const DialogCase& c : Dialogs)
        ok = MeasureDialog(c, data, writes) && ok;
    DisconnectSim(data);
    return ok ? 0 : 1;
}
