// Status panels: fixed widths whatever the text (the main window's four, the
// one panel of a settings dialog and of a live window), and the cost of a
// text: every change painted at once, an unchanged text not painted again and
// no text laying out the window again.

#include "FaultSweep.h"
#include "PrintTo.h"
#include "SimControl.h"
#include "SimLink.h"
#include "StatusRecorder.h"
#include "VirtualClock.h"

#include "core/Hlavni.h"
#include "core/StatusPanels.h"
#include "platform/Clock.h"
#include "windows/NastavDIN.h"
#include "windows/NastavDOUT.h"
#include "windows/SettingsDialog.h"
#include "windows/StatReg.h"

#include <QCheckBox>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

namespace {

// Counts the events of one type that reach a widget.
class EventCounter : public QObject {
public:
    EventCounter(QObject* watched, QEvent::Type type) : type_(type) { watched->installEventFilter(this); }
    int Count() const { return count_; }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == type_)
            ++count_;
        return false;
    }

private:
    QEvent::Type type_;
    int count_ = 0;
};

QStatusBar* BarOf(QWidget* window) { return window->findChild<QStatusBar*>(QStringLiteral("StatusBar1")); }

// Lets the window system deliver what showing or a text asked for.
void Settle()
{
    for (int i = 0; i < 5; ++i)
        platform::ProcessMessages();
}

// The panel lies inside its status bar and spans it but for the bar's margins.
void ExpectFillsBar(QLabel* panel, QStatusBar* bar)
{
    const QRect inBar(panel->mapTo(bar, QPoint(0, 0)), panel->size());
    EXPECT_GE(inBar.left(), 0);
    EXPECT_LE(inBar.right(), bar->width() - 1);
    EXPECT_GE(inBar.width(), bar->width() - 12) << "panel " << inBar.width() << " of a bar of " << bar->width();
}

// The text is wider than the panel that shows it, so the case means something.
void ExpectWiderThan(const QString& text, QLabel* panel)
{
    EXPECT_GT(panel->fontMetrics().horizontalAdvance(text), panel->width()) << text.toStdString();
}

const QString LongText = QStringLiteral(
    " Velmi dlouhý text stavového řádku, delší než kterýkoli panel i celé okno, který se musí oříznout");

class StatusPanels : public SimTest {
protected:
    VirtualClock clock_;
};

// ---------------------------------------------------------------------------
// Widths.

TEST_F(StatusPanels, ALongFailureTextNeitherWidensTheDialogNorItsPanel)
{
    Link();
    TFormNastavDIN dialog;
    dialog.Data = &data_;
    dialog.show();
    Settle();
    const QSize size = dialog.size();
    QLabel* panel = dialog.StatusPanel();
    ExpectFillsBar(panel, BarOf(&dialog));
    const int panelWidth = panel->width();

    // A driver that writes 100 characters of text for its failure.
    SimSetUnterminatedErrorText(1);
    SimFailSend(1, SIM_ERR_TIMEOUT, SIM_ERR_TIMEOUT);
    dialog.findChild<QPushButton*>(QStringLiteral("Button2"))->click(); // "Přečíst"
    Settle();

    const QString failure = dialog.StatusText();
    EXPECT_EQ(failure, FailureText(SIM_ERR_TIMEOUT));
    ExpectWiderThan(failure, panel);
    EXPECT_EQ(dialog.size(), size);
    EXPECT_EQ(panel->width(), panelWidth);
    ExpectFillsBar(panel, BarOf(&dialog));
}

TEST_F(StatusPanels, ALiveWindowsPanelFillsItsBarAndKeepsItsWidth)
{
    Link();
    TFormStatusReg window;
    window.Data = &data_;
    window.show();
    window.Timer1->stop();
    Settle();
    const QSize size = window.size();
    QLabel* panel = window.findChild<QLabel*>(QStringLiteral("StatusPanel0"));
    ExpectFillsBar(panel, BarOf(&window));
    const QRect geometry = panel->geometry();

    SimSetUnterminatedErrorText(1);
    SimFailSend(1, SIM_ERR_REFUSED, SIM_ERR_REFUSED);
    window.Timer1Timer();
    Settle();

    EXPECT_EQ(panel->text(), FailureText(SIM_ERR_REFUSED));
    EXPECT_EQ(window.size(), size);
    EXPECT_EQ(panel->geometry(), geometry);
    // The window is wide enough for the driver's texts; not for this one.
    ShowStatus(panel, LongText);
    Settle();
    ExpectWiderThan(LongText, panel);
    EXPECT_EQ(window.size(), size);
    EXPECT_EQ(panel->geometry(), geometry);
}

TEST_F(StatusPanels, TheMainWindowsPanelsKeepTheirDesignedWidths)
{
    TForm1 form;
    form.show();
    Settle();
    const QSize size = form.size();
    const int minimumWidth = form.minimumSizeHint().width();
    const int widths[] = {140, 80, 120, 50};
    auto expectWidths = [&] {
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(form.StatusPanel(i)->width(), widths[i]) << "panel " << i;
        // The last panel takes the rest of the bar.
        QLabel* last = form.StatusPanel(3);
        EXPECT_GE(last->width(), widths[3]);
        EXPECT_GE(last->mapTo(BarOf(&form), QPoint(last->width(), 0)).x(), BarOf(&form)->width() - 12);
        // Left to right in their order.
        for (int i = 1; i < 4; ++i)
            EXPECT_GT(form.StatusPanel(i)->mapTo(&form, QPoint(0, 0)).x(),
                      form.StatusPanel(i - 1)->mapTo(&form, QPoint(widths[i - 1] - 1, 0)).x());
    };
    expectWidths();

    for (int i = 0; i < 4; ++i)
        ShowStatus(form.StatusPanel(i), LongText);
    Settle();
    for (int i = 0; i < 4; ++i)
        ExpectWiderThan(LongText, form.StatusPanel(i));
    expectWidths();
    EXPECT_EQ(form.size(), size);
    EXPECT_EQ(form.minimumSizeHint().width(), minimumWidth);

    // A wider window widens the last panel only.
    form.resize(size.width() + 100, size.height());
    Settle();
    expectWidths();
    form.hide();
}

// ---------------------------------------------------------------------------
// Painting.

TEST_F(StatusPanels, AnUnchangedTextIsNotPaintedAgainYetEveryTextIsReported)
{
    TFormNastavDOUT dialog;
    dialog.show();
    Settle();
    QLabel* panel = dialog.StatusPanel();
    EventCounter paints(panel, QEvent::Paint);
    StatusRecorder recorder(panel);

    ShowStatus(panel, QStringLiteral(" Konfigurace přečtena."));
    EXPECT_EQ(paints.Count(), 1); // at once, before the call returns
    for (int i = 0; i < 3; ++i) {
        ShowStatus(panel, QStringLiteral(" Konfigurace přečtena."));
        Settle();
    }
    EXPECT_EQ(paints.Count(), 1);
    ShowStatus(panel, QStringLiteral(" Konfigurace zapsána."));
    EXPECT_EQ(paints.Count(), 2);
    EXPECT_EQ(recorder.Texts(), QStringList({" Konfigurace přečtena.", " Konfigurace přečtena.", " Konfigurace přečtena.",
                                             " Konfigurace přečtena.", " Konfigurace zapsána."}));
}

TEST_F(StatusPanels, ALiveTickThatShowsTheSameTextPaintsNothing)
{
    Link();
    TFormStatusReg window;
    window.Data = &data_;
    window.show();
    window.Timer1->stop();
    Settle();
    QLabel* panel = window.findChild<QLabel*>(QStringLiteral("StatusPanel0"));
    window.Timer1Timer();
    Settle();
    const QString ok = QStringLiteral(" ") + DriverText(ComVelnet, 0);
    ASSERT_EQ(panel->text(), ok);

    EventCounter paints(panel, QEvent::Paint);
    StatusRecorder recorder(panel);
    for (int i = 0; i < 5; ++i) {
        window.Timer1Timer();
        Settle();
    }
    EXPECT_EQ(paints.Count(), 0);
    EXPECT_EQ(recorder.Texts(), QStringList(5, ok));
    EXPECT_EQ(SimRequestCount(), 6);

    // A failure is a new text: painted at once, and the next good tick too.
    SimFailSend(1, SIM_ERR_TIMEOUT, SIM_ERR_TIMEOUT);
    window.Timer1Timer();
    EXPECT_EQ(paints.Count(), 1);
    window.Timer1Timer();
    EXPECT_EQ(paints.Count(), 2);
}

TEST_F(StatusPanels, EveryStepOfAWriteIsPaintedBeforeTheNextExchange)
{
    Link();
    TFormNastavDOUT dialog;
    dialog.Data = &data_;
    dialog.show();
    Settle();
    QLabel* panel = dialog.StatusPanel();
    EventCounter paints(panel, QEvent::Paint);
    struct Shown {
        QString text;
        int paints;
        int requests;
    };
    std::vector<Shown> shown;
    SetStatusObserver([&](QLabel* label, const QString& text) {
        if (label == panel)
            shown.push_back({text, paints.Count(), SimRequestCount()});
    });
    dialog.findChild<QCheckBox*>(QStringLiteral("CheckBox2"))->setChecked(true);
    dialog.findChild<QPushButton*>(QStringLiteral("Button1"))->click(); // "Zapsat"
    SetStatusObserver({});

    ASSERT_GE(shown.size(), 5u);
    EXPECT_EQ(shown.back().text, SettingsDialog::WriteDoneText);
    // Each text differs from the one before it and was painted when it was
    // shown: its paint is counted before the next exchange went out.
    for (std::size_t i = 1; i < shown.size(); ++i) {
        SCOPED_TRACE(shown[i].text.toStdString());
        ASSERT_NE(shown[i].text, shown[i - 1].text);
        EXPECT_EQ(shown[i].paints, shown[i - 1].paints + 1);
    }
}

TEST_F(StatusPanels, NoTextLaysOutTheWindowAgain)
{
    Link();
    TFormNastavDOUT dialog;
    dialog.Data = &data_;
    dialog.show();
    Settle();
    EventCounter dialogLayouts(&dialog, QEvent::LayoutRequest);
    EventCounter barLayouts(BarOf(&dialog), QEvent::LayoutRequest);
    const QSize size = dialog.size();

    dialog.findChild<QPushButton*>(QStringLiteral("Button1"))->click(); // "Zapsat": ten texts
    ShowStatus(dialog.StatusPanel(), LongText);
    ShowStatus(dialog.StatusPanel(), LongText);
    Settle();

    EXPECT_EQ(dialogLayouts.Count(), 0);
    EXPECT_EQ(barLayouts.Count(), 0);
    EXPECT_EQ(dialog.size(), size);
}

} // namespace
