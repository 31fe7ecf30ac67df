// The main window: menu, status bar, start-up and shutdown with the settings
// file, the window commands, the About box and the help document.
#include "SettingsFile.h"
#include "SimControl.h"
#include "SimLink.h"
#include "VirtualClock.h"
#include "WindowTest.h"
#include "calibration/CalibrationWindows.h"
#include "core/About.h"
#include "core/Hlavni.h"
#include "core/Nxxx639.h"
#include "core/WindowCommands.h"
#include "platform/Clock.h"
#include "platform/Codepage.h"
#include "platform/Shell.h"
#include "windows/SettingsAndLiveWindows.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>

namespace {

// Object names of the menu actions that open a window through the command table. TearDown clears
// each of these registrations.
const QStringList WindowItems = {
    "AdresaRychlost1", "NastavAIN1",     "Pepoetanalogovchvstup1", "NastavDIO1",
    "Reimdigitlnchvstup1", "Digitlnvstupy1", "Kompartory1",        "Kalibracevstup1",
    "Kalibraceinternhoteplomru1", "Kompenzaceteplotysvorek1", "Restartmodulu1",
    "Analogovvstupyservis1", "OkamAIN2", "OkamCNT", "Kompartory2", "OkamDIN2", "OkamDOUT1", "Statusregistr1",
};

// Adds a non-fatal failure naming the action when it is missing; the returned pointer is then
// null.
QAction* action(const QWidget& form, const char* name)
{
    auto* a = form.findChild<QAction*>(QString::fromLatin1(name));
    EXPECT_NE(a, nullptr) << name;
    return a;
}

// What a window command did with the window it opened.
struct Opened {
    QString item;
    QWidget* owner = nullptr;
    TData* data = nullptr;
    bool modal = false;
    // A QPointer, so the test can see the dialog become null once it is deleted.
    QPointer<QDialog> dialog;
};

class MainWindowTest : public ::testing::Test {
protected:
    // Removing the settings file makes every TForm1 start from the defaults, and the empty
    // allocator restores the default record.
    void SetUp() override
    {
        RemoveSettingsFile();
        TForm1::SetDataAllocator({});
    }
    // Also clears the open handler and every window command, so registrations from one test do not
    // reach the next.
    void TearDown() override
    {
        RemoveSettingsFile();
        TForm1::SetDataAllocator({});
        platform::SetOpenHandler({});
        for (const QString& item : WindowItems)
            RegisterWindowCommand(item, {});
    }

    // Every window item opens a plain dialog that records how it was shown.
    void RegisterProbes()
    {
        // The index is captured instead of a reference, because later push_back calls can move
        // opened_'s elements.
        for (const QString& item : WindowItems)
            RegisterWindowCommand(item, [this, item](QWidget* owner, TData* data) -> QDialog* {
                auto* dialog = new QDialog(owner);
                opened_.push_back({item, owner, data, false, dialog});
                const std::size_t index = opened_.size() - 1;
                // Runs once the dialog's own event loop is up. At that point it records whether
                // the dialog is the active modal widget, then rejects it so the command returns.
                QTimer::singleShot(0, dialog, [this, dialog, index] {
                    opened_[index].modal = QApplication::activeModalWidget() == dialog;
                    dialog->reject();
                });
                return dialog;
            });
    }

    std::vector<Opened> opened_;
};

struct MenuEntry {
    const char* name;
    const char* caption;
    bool visible;
};

// Compares actions in order. A submenu's action is matched by its menu's object name, and each
// action's caption and visibility are checked too.
void expectMenu(const QList<QAction*>& actions, const std::vector<MenuEntry>& expected)
{
    // A size mismatch returns from the helper at once, so the loop never indexes past the end.
    ASSERT_EQ(actions.size(), static_cast<qsizetype>(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        QAction* a = actions[static_cast<qsizetype>(i)];
        const QString name = a->menu() != nullptr ? a->menu()->objectName() : a->objectName();
        EXPECT_EQ(name, QString::fromLatin1(expected[i].name)) << i;
        EXPECT_EQ(a->text(), QString::fromUtf8(expected[i].caption)) << expected[i].name;
        EXPECT_EQ(a->isVisible(), expected[i].visible) << expected[i].name;
    }
}

TEST_F(MainWindowTest, MenuTreeInOrderWithCaptionsAndVisibility)
{
    TForm1 form;
    auto* bar = form.findChild<QMenuBar*>("MainMenu1");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(form.menuBar(), bar);
    // A separator before "Nápověda" puts it at the right edge.
    QList<QAction*> items = bar->actions();
    ASSERT_EQ(items.size(), 6);
    EXPECT_TRUE(items[4]->isSeparator());
    items.removeAt(4);
    expectMenu(items, {{"Pipojen1", "&Připojení", true},
                       {"Nastaven1", "&Nastavení", true},
                       {"Okamithodnoty1", "&Okamžité hodnoty", true},
                       {"Konec2", "&Konec", true},
                       {"Npovda1", "Nápověda", true}});
    // Připojení and Konec are commands on the bar itself, not menus.
    EXPECT_EQ(action(form, "Pipojen1")->menu(), nullptr);
    EXPECT_EQ(action(form, "Konec2")->menu(), nullptr);

    auto* settings = form.findChild<QMenu*>("Nastaven1");
    ASSERT_NE(settings, nullptr);
    expectMenu(settings->actions(), {{"AdresaRychlost1", "Adresa, rychlost", true},
                                     {"NastavAIN1", "Analogové vstupy", true},
                                     {"Pepoetanalogovchvstup1", "Přepočet analogových vstupů", true},
                                     {"NastavDIO1", "Digitální vstupy", true},
                                     {"Reimdigitlnchvstup1", "Režim digitálních výstupů", true},
                                     {"Digitlnvstupy1", "Digitální výstupy", true},
                                     {"Kompartory1", "Komparátory", false},
                                     {"Kalibracevstup1", "Kalibrace analogových vstupů", false},
                                     {"Kalibraceinternhoteplomru1", "Kalibrace interního teploměru", false},
                                     {"Kompenzaceteplotysvorek1", "Kompenzace teploty svorek", false},
                                     {"Restartmodulu1", "Restart modulu", true}});

    auto* live = form.findChild<QMenu*>("Okamithodnoty1");
    ASSERT_NE(live, nullptr);
    expectMenu(live->actions(), {{"Analogovvstupyservis1", "Analogové vstupy - servis", false},
                                 {"OkamAIN2", "Analogové vstupy", true},
                                 {"OkamCNT", "Čítače", true},
                                 {"Kompartory2", "Komparátory", false},
                                 {"OkamDIN2", "Digitální vstupy", true},
                                 {"OkamDOUT1", "Digitální výstupy", true},
                                 {"Statusregistr1", "Status registr", true}});

    auto* helpMenu = form.findChild<QMenu*>("Npovda1");
    ASSERT_NE(helpMenu, nullptr);
    expectMenu(helpMenu->actions(), {{"Oprogramu1", "O programu", true}, {"Npovda2", "Nápověda", true}});
}

TEST_F(MainWindowTest, HelpStandsAloneAtTheRightEdge)
{
    TForm1 form;
    // At both widths the help item must sit on Konec's row, more than 100 px to its right, and end
    // within 10 px of the bar's right edge.
    for (const int width : {600, 900}) {
        form.resize(width, 300);
        form.show();
        platform::ProcessMessages();
        QMenuBar* bar = form.menuBar();
        const QRect konec = bar->actionGeometry(action(form, "Konec2"));
        const QRect help = bar->actionGeometry(form.findChild<QMenu*>("Npovda1")->menuAction());
        EXPECT_GT(help.width(), 20);
        EXPECT_EQ(help.top(), konec.top());
        EXPECT_GT(help.left(), konec.right() + 100);
        EXPECT_GE(help.right(), bar->width() - 10);
        EXPECT_LE(help.right(), bar->width());
    }
    form.hide();
}

// The keyboard moves along the menu bar with the arrow keys from an open
// menu, as from "&Okamžité hodnoty" (opened by Alt+O) to the right.
QWidget* pressInOpenMenu(QMenuBar* bar, Qt::Key key)
{
    QWidget* target = QApplication::activePopupWidget();
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target != nullptr ? target : bar, &press);
    platform::ProcessMessages();
    return QApplication::activePopupWidget();
}

TEST_F(MainWindowTest, HelpIsReachedFromTheKeyboardLikeEveryOtherItem)
{
    TForm1 form;
    form.resize(600, 300);
    form.show();
    platform::ProcessMessages();
    QMenuBar* bar = form.menuBar();
    auto* help = form.findChild<QMenu*>("Npovda1");

    // To the right: past "&Konec" to "Nápověda", which opens its menu.
    bar->setActiveAction(form.findChild<QMenu*>("Okamithodnoty1")->menuAction());
    platform::ProcessMessages();
    ASSERT_EQ(QApplication::activePopupWidget(), form.findChild<QMenu*>("Okamithodnoty1"));
    // Right moves to Konec, which has no menu, so no popup opens; the next Right reaches Nápověda,
    // which opens its own.
    pressInOpenMenu(bar, Qt::Key_Right);
    EXPECT_EQ(bar->activeAction(), action(form, "Konec2"));
    EXPECT_EQ(pressInOpenMenu(bar, Qt::Key_Right), help);
    EXPECT_EQ(bar->activeAction(), help->menuAction());

    // And on round to the first item, and back again to the left.
    EXPECT_EQ(pressInOpenMenu(bar, Qt::Key_Right), nullptr);
    EXPECT_EQ(bar->activeAction(), action(form, "Pipojen1"));
    EXPECT_EQ(pressInOpenMenu(bar, Qt::Key_Left), help);

    // Its items are chosen there like any other: down to "Nápověda", Enter.
    std::vector<QUrl> opened;
    // Records the URL instead of opening it; returning true reports that a program was found.
    platform::SetOpenHandler([&opened](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    EXPECT_EQ(help->activeAction(), action(form, "Oprogramu1"));
    pressInOpenMenu(bar, Qt::Key_Down);
    ASSERT_EQ(help->activeAction(), action(form, "Npovda2"));
    // Enter on the help item opens exactly one URL and closes the popup.
    pressInOpenMenu(bar, Qt::Key_Return);
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    form.hide();
}

TEST_F(MainWindowTest, CaptionTitleAndPlace)
{
    // Must run before the form is built, since the application name is checked alongside the
    // caption.
    TForm1::SetApplicationTitle();
    TForm1 form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral(" RZ-204, RZ-408  -  nastavení modulu"));
    EXPECT_EQ(QCoreApplication::applicationName(), QStringLiteral("W_rz204_408 - nastavení modulu"));
    const QRect screen = form.screen()->availableGeometry();
    // The form must be centred on the screen's available area to within 2 px.
    EXPECT_LE((form.geometry().center() - screen.center()).manhattanLength(), 2);
}

TEST_F(MainWindowTest, StatusBarPanelsWithDesignTextsAndWidths)
{
    TForm1 form;
    form.show();
    platform::ProcessMessages();
    auto* bar = form.findChild<QStatusBar*>("StatusBar1");
    ASSERT_NE(bar, nullptr);
    // Design texts and widths; the fourth panel starts empty and, as the last panel, may be wider
    // than 50.
    const std::pair<const char*, int> panels[] = {{" Modul", 140}, {" Adresa", 80}, {" Rychlost", 120}, {"", 50}};
    for (int i = 0; i < 4; ++i) {
        QLabel* panel = form.StatusPanel(i);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel, form.findChild<QLabel*>(QStringLiteral("StatusPanel%1").arg(i)));
        EXPECT_TRUE(bar->isAncestorOf(panel)) << i;
        EXPECT_EQ(panel->text(), QString::fromUtf8(panels[i].first)) << i;
        // The last panel takes the rest of the bar.
        if (i < 3)
            EXPECT_EQ(panel->width(), panels[i].second) << i;
        else
            EXPECT_GE(panel->width(), panels[i].second);
    }
    // There are only four panels; index 4 gives null.
    EXPECT_EQ(form.StatusPanel(4), nullptr);
}

TEST_F(MainWindowTest, StartUpLoadsTheSettingsOverTheDefaults)
{
    QFile file(SettingsFilePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file is written in CP1250 with CRLF line ends, as the program writes it. It has no
    // speed, so the default 9600 remains.
    file.write(platform::ToCp1250("[Připojení]\r\nRozhraní=PCI-639\r\nAdresa=12\r\n"));
    file.close();
    TForm1 form;
    ASSERT_NE(form.Data, nullptr);
    // "PCI-639" in the file is loaded as interface type 1.
    EXPECT_EQ(form.Data->InterfaceType, 1);
    EXPECT_EQ(form.Data->Address, 12);
    EXPECT_EQ(form.Data->Speed, 9600);
    EXPECT_FALSE(form.Data->Connected);
    EXPECT_EQ(form.Data->DriverHandle, 0);
    EXPECT_EQ(form.StatusPanel(3)->text(), QString());
}

TEST_F(MainWindowTest, KonecWritesTheSettingsFileAndFreesTheRecord)
{
    TForm1 form;
    form.show();
    ASSERT_NE(form.Data, nullptr);
    action(form, "Konec2")->trigger();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.Data, nullptr);
    // Konec writes the default record: interface COMx, address 1, speed 9600 and a COMx section
    // with port 1.
    EXPECT_EQ(ReadSettingsFile(), QByteArray("[P\xF8ipojen\xED]\r\nRozhran\xED=COMx\r\nAdresa=1\r\nRychlost=9600\r\n\r\n"
                                         "[COMx]\r\n\xC8\xEDslo portu=1\r\n"));
}

TEST_F(MainWindowTest, ClosingByTheTitleBarSavesTheLinkSettingsInForce)
{
    TForm1 form;
    form.show();
    form.Data->InterfaceType = ComModbus;
    form.Data->ParityIndex = 1;
    form.Data->Speed = 19200;
    // close() takes the title-bar path, which also saves the settings and frees the record.
    EXPECT_TRUE(form.close());
    EXPECT_EQ(form.Data, nullptr);
    TData back;
    // Reading the file back shows the values changed after start-up were saved, not the defaults.
    ASSERT_TRUE(LoadSettings(&back));
    EXPECT_EQ(back.InterfaceType, ComModbus);
    EXPECT_EQ(back.ParityIndex, 1);
    EXPECT_EQ(back.Speed, 19200);
}

TEST_F(MainWindowTest, ASettingsFileThatCannotBeWrittenIsReportedAndTheProgramEnds)
{
    // A folder at the settings path makes the write fail.
    ASSERT_TRUE(QDir().mkpath(SettingsFilePath())); // a folder in its place
    TForm1 form;
    form.show();
    QString title, text;
    bool messageBox = false;
    WhenModalShown([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        messageBox = box != nullptr;
        if (box != nullptr) {
            title = box->windowTitle();
            text = box->text();
        }
    });
    action(form, "Konec2")->trigger();
    EXPECT_TRUE(messageBox);
    EXPECT_TRUE(text.contains(QDir::toNativeSeparators(SettingsFilePath()))) << text.toStdString();
    // The message must name the path and add more than 30 characters of explanation.
    EXPECT_GT(text.size(), QDir::toNativeSeparators(SettingsFilePath()).size() + 30) << text.toStdString();
    // Even after the failure, the program ends: the form is hidden and the record freed.
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.Data, nullptr);
}

TEST_F(MainWindowTest, WindowCommandsOpenTheirWindowModallyWithTheRecord)
{
    RegisterProbes();
    TForm1 form;
    form.show();
    for (const QString& item : WindowItems)
        action(form, item.toLatin1().constData())->trigger();
    ASSERT_EQ(opened_.size(), static_cast<std::size_t>(WindowItems.size()));
    for (std::size_t i = 0; i < opened_.size(); ++i) {
        SCOPED_TRACE(opened_[i].item.toStdString());
        EXPECT_EQ(opened_[i].item, WindowItems[static_cast<qsizetype>(i)]);
        EXPECT_EQ(opened_[i].owner, &form);
        EXPECT_EQ(opened_[i].data, form.Data);
        EXPECT_TRUE(opened_[i].modal);
        // The dialog must be deleted once it closes.
        EXPECT_TRUE(opened_[i].dialog.isNull()); // destroyed when it closed
    }
    // The status bar is left as it was.
    EXPECT_EQ(form.StatusPanel(0)->text(), QStringLiteral(" Modul"));
    EXPECT_EQ(form.StatusPanel(3)->text(), QString());
    form.close();
}

TEST_F(MainWindowTest, ACommandWithNoWindowRegisteredDoesNothing)
{
    // An empty factory unregisters the item.
    RegisterWindowCommand("Restartmodulu1", {});
    TForm1 form;
    form.show();
    form.Restartmodulu1Click();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(form.isVisible());
    form.close();
}

// Escape as the keyboard gives it: to the control that has the focus, from
// where it goes up to its window.
void PressEscape(QWidget* window)
{
    // Keys go to the focused control when there is one; the window gets them only as a fallback.
    QWidget* focus = window->focusWidget() != nullptr ? window->focusWidget() : window;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(focus, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(focus, &release);
}

// The windows close by their buttons, the title bar and the system menu; no
// button of theirs takes Escape, so Escape closes none of them.
TEST_F(MainWindowTest, EscapeClosesNoWindowOpenedFromTheMenu)
{
    RegisterSettingsAndLiveWindows();
    RegisterCalibrationWindows();
    TForm1 form;
    form.show();
    // Adds the connection window and the About box to the registered settings, live and
    // calibration windows.
    for (const QString& item : WindowItems + QStringList{"Pipojen1", "Oprogramu1"}) {
        SCOPED_TRACE(item.toStdString());
        QString shown;
        WhenModalShown([&](QWidget* modal) {
            shown = QString::fromLatin1(modal->metaObject()->className());
            // Escape is pressed while the window is modal. After events are processed, it must
            // still be shown and modal; closing it by hand then ends the command.
            PressEscape(modal);
            QCoreApplication::processEvents();
            EXPECT_TRUE(modal->isVisible());
            EXPECT_EQ(QApplication::activeModalWidget(), modal);
            // Its own "Cancel" (or the About box's "Ok") still closes it.
            modal->close();
        });
        action(form, item.toLatin1().constData())->trigger();
        // Fails if the command showed no window, since the callback never ran.
        EXPECT_FALSE(shown.isEmpty());
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
    form.close();
}

// Escape during a sequence leaves no close waiting for its end.
TEST_F(MainWindowTest, EscapeDuringASequenceLeavesNothingQueued)
{
    RegisterSettingsAndLiveWindows();
    VirtualClock clock;
    TForm1 form;
    form.show();
    ASSERT_TRUE(ConnectSim(*form.Data));
    bool inspected = false;
    WhenModalShown([&](QWidget* modal) {
        inspected = true;
        int escapes = 0;
        // Every ProcessMessages call made by the write sequence presses Escape in the window being
        // written.
        clock.OnProcessMessages([&] {
            ++escapes;
            PressEscape(modal);
        });
        // Clicked inside the modal callback, so the whole write runs while the window is modal.
        ButtonOf(modal, "Button1")->click(); // "Zapsat": write and verify, processing messages between steps
        clock.OnProcessMessages({});
        EXPECT_GT(escapes, 0);
        // The write finishes and reports success, despite the presses.
        EXPECT_EQ(Child<QLabel>(modal, "StatusPanel0")->text(), SettingsDialog::WriteDoneText);
        QCoreApplication::processEvents();
        // Processing the remaining events must not close the window, so no close was left queued.
        EXPECT_TRUE(modal->isVisible());
    });
    form.NastavDIO1Click();
    EXPECT_TRUE(inspected);
    // Closes the simulated link opened above before the form closes.
    DisconnectSim(*form.Data);
    form.close();
}

TEST_F(MainWindowTest, AWindowThatDestroysItselfIsNotDestroyedTwice)
{
    QPointer<QDialog> made;
    // The dialog deletes itself on close, triggered from a zero-time timer once it is shown.
    RegisterWindowCommand("OkamCNT", [&made](QWidget* owner, TData*) -> QDialog* {
        auto* dialog = new QDialog(owner);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        QTimer::singleShot(0, dialog, &QDialog::close);
        made = dialog;
        return dialog;
    });
    TForm1 form;
    form.show();
    form.OkamCNTClick();
    platform::ProcessMessages();
    // The dialog is gone, and the command must not delete it a second time.
    EXPECT_TRUE(made.isNull());
    form.close();
}

// An error that escapes a handler: the window that raised it is closed and
// destroyed, then the standard error box shows, and the program goes on.

enum class RaisedIn { ButtonHandler, ShowHandler, TimerTick, Creation };

// Raises an error at the point chosen by where. A button click always throws runtime_error;
// TimerTick starts a zero-interval timer that throws logic_error.
class ThrowingWindow : public QDialog {
public:
    ThrowingWindow(QWidget* owner, RaisedIn where) : QDialog(owner), where_(where)
    {
        button_ = new QPushButton(QStringLiteral("Zapsat"), this);
        connect(button_, &QPushButton::clicked, this, [] { throw std::runtime_error("Chyba v obsluze tlačítka"); });
        if (where_ == RaisedIn::TimerTick) {
            auto* timer = new QTimer(this);
            connect(timer, &QTimer::timeout, this, [] { throw std::logic_error("Chyba v taktu časovače"); });
            timer->start(0);
        }
    }
    QPushButton* Button() const { return button_; }

protected:
    void showEvent(QShowEvent* event) override
    {
        QDialog::showEvent(event);
        if (where_ == RaisedIn::ShowHandler)
            throw 42; // no std::exception: the box still says there was an error
        // Presses and releases the mouse on the button once the window is up, so the throw comes
        // out of real event dispatch.
        if (where_ == RaisedIn::ButtonHandler)
            QTimer::singleShot(0, this, [this] {
                const QPointF at(2, 2);
                QMouseEvent press(QEvent::MouseButtonPress, at, button_->mapToGlobal(at), Qt::LeftButton,
                                  Qt::LeftButton, Qt::NoModifier);
                QMouseEvent release(QEvent::MouseButtonRelease, at, button_->mapToGlobal(at), Qt::LeftButton,
                                    Qt::NoButton, Qt::NoModifier);
                QApplication::sendEvent(button_, &press);
                QApplication::sendEvent(button_, &release);
            });
    }

private:
    RaisedIn where_;
    QPushButton* button_ = nullptr;
};

// What showed while the error box was up.
struct ErrorBoxSeen {
    int boxes = 0;
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool windowGone = false;
    // The widget the box is shown over; the tests expect the main form.
    QWidget* parent = nullptr;
};

// Watches for error boxes while the test runs a command and closes each with
// its OK button; windowOfCommand tells whether the window is destroyed by then.
class ErrorBoxWatch {
public:
    // Polls the active modal widget every millisecond. Each message box found is recorded and
    // closed with OK, so the command's nested loop can finish.
    explicit ErrorBoxWatch(const QPointer<QDialog>& windowOfCommand) : window_(windowOfCommand)
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // A window the error failed to close would keep the test waiting:
            // closed after a while, the test fails instead.
            if (box == nullptr && ++polls_ > 2000 && window_ && QApplication::activeModalWidget() == window_)
                window_->done(QDialog::Rejected);
            if (box == nullptr)
                return;
            ++seen.boxes;
            seen.title = box->windowTitle();
            seen.text = box->text();
            seen.icon = box->icon();
            // True when the raising window was destroyed before the box appeared.
            seen.windowGone = window_.isNull();
            seen.parent = box->parentWidget();
            box->button(QMessageBox::Ok)->click();
        });
        timer_.start(1);
    }
    ErrorBoxSeen seen;

private:
    // A reference to the caller's QPointer, so it sees the window the factory assigns later; the
    // caller's pointer must outlive the watch.
    const QPointer<QDialog>& window_;
    int polls_ = 0;
    QTimer timer_;
};

TEST_F(MainWindowTest, AnEscapedErrorClosesItsWindowShowsTheErrorBoxAndTheProgramGoesOn)
{
    const struct {
        RaisedIn where;
        const char* text;
    } cases[] = {
        {RaisedIn::ButtonHandler, "Chyba v obsluze tlačítka"},
        {RaisedIn::ShowHandler, "Neznámá chyba programu."},
        {RaisedIn::TimerTick, "Chyba v taktu časovače"},
        {RaisedIn::Creation, "Okno nelze vytvořit"},
    };
    TForm1::SetApplicationTitle();
    TForm1 form;
    form.show();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        QPointer<QDialog> made;
        // Registered again on each pass; the Creation case throws before any window exists, so
        // made stays null.
        RegisterWindowCommand("OkamCNT", [&made, &c](QWidget* owner, TData*) -> QDialog* {
            if (c.where == RaisedIn::Creation)
                throw std::runtime_error("Okno nelze vytvořit");
            made = new ThrowingWindow(owner, c.where);
            return made;
        });
        // Constructed before the trigger, so its timer already runs when the box appears.
        ErrorBoxWatch watch(made);
        // Through the event loop, as the operator's choice of the menu item comes.
        QMetaObject::invokeMethod(action(form, "OkamCNT"), &QAction::trigger, Qt::QueuedConnection);
        platform::ProcessMessages();

        // Exactly one box per case, with the exception's message, or for the int the general text.
        EXPECT_EQ(watch.seen.boxes, 1);
        EXPECT_EQ(watch.seen.text, QString::fromUtf8(c.text));
        EXPECT_EQ(watch.seen.title, QStringLiteral("W_rz204_408 - nastavení modulu"));
        EXPECT_EQ(watch.seen.icon, QMessageBox::Critical);
        EXPECT_EQ(watch.seen.parent, &form);
        EXPECT_TRUE(watch.seen.windowGone); // destroyed before the box showed
        EXPECT_TRUE(made.isNull());
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        // The program goes on: the main window, its record and its menu.
        EXPECT_TRUE(form.isVisible());
        EXPECT_NE(form.Data, nullptr);
    }
    // After four errors, the same item still opens a modal window.
    RegisterProbes();
    form.OkamCNTClick();
    ASSERT_EQ(opened_.size(), 1u);
    EXPECT_TRUE(opened_[0].modal);
    form.close();
}

TEST_F(MainWindowTest, AnErrorOutsideTheMenusWindowsShowsTheBoxOverItsWindow)
{
    TForm1 form;
    form.show();
    // A null pointer: no window of a command is involved here.
    const QPointer<QDialog> none;
    ErrorBoxWatch watch(none);
    // Thrown from a queued call on the main form, outside any window a command opened.
    QMetaObject::invokeMethod(
        &form, [] { throw std::runtime_error("Chyba hlavního okna"); }, Qt::QueuedConnection);
    platform::ProcessMessages();
    EXPECT_EQ(watch.seen.boxes, 1);
    EXPECT_EQ(watch.seen.text, QStringLiteral("Chyba hlavního okna"));
    EXPECT_EQ(watch.seen.parent, &form);
    EXPECT_TRUE(form.isVisible());
    form.close();
}

TEST_F(MainWindowTest, WithoutTheRecordOnlyAboutHelpAndKonecWork)
{
    // An allocator that returns null leaves the form without a record.
    TForm1::SetDataAllocator([] { return nullptr; });
    RegisterProbes();
    std::vector<QUrl> opened;
    platform::SetOpenHandler([&opened](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    TForm1 form;
    form.show();
    EXPECT_EQ(form.Data, nullptr);
    // The error goes in the fourth panel; the other three keep their design texts.
    EXPECT_EQ(form.StatusPanel(3)->text(), QStringLiteral(" Nelze vytvořit datové struktury programu"));
    EXPECT_EQ(form.StatusPanel(0)->text(), QStringLiteral(" Modul"));
    EXPECT_EQ(form.StatusPanel(1)->text(), QStringLiteral(" Adresa"));
    EXPECT_EQ(form.StatusPanel(2)->text(), QStringLiteral(" Rychlost"));

    for (const QString& item : WindowItems)
        action(form, item.toLatin1().constData())->trigger();
    // No window item opens a window without the record.
    EXPECT_TRUE(opened_.empty());

    QString version;
    WhenModalShown([&version](QWidget* modal) {
        if (auto* about = qobject_cast<TFormOProgramu*>(modal))
            version = about->findChild<QLabel*>("Label2")->text();
    });
    action(form, "Oprogramu1")->trigger();
    // About and Help do not need the record.
    EXPECT_EQ(version, QStringLiteral("Verze  1.08"));

    action(form, "Npovda2")->trigger();
    EXPECT_EQ(opened.size(), 1u);

    action(form, "Konec2")->trigger();
    EXPECT_FALSE(form.isVisible());
    // Without a record, Konec writes no settings file.
    EXPECT_FALSE(QFile::exists(SettingsFilePath()));
}

TEST_F(MainWindowTest, HelpOpensThePdfByNameInTheCurrentDirectory)
{
    QTemporaryDir here;
    const QString before = QDir::currentPath();
    // Help is looked up in the current directory, here a fresh temporary one.
    ASSERT_TRUE(QDir::setCurrent(here.path()));
    std::vector<QUrl> opened;
    platform::SetOpenHandler([&opened](const QUrl& url) {
        opened.push_back(url);
        return false; // no program for it: nothing is reported
    });
    TForm1 form;
    action(form, "Npovda2")->trigger();
    // The directory is restored before any assertion, so an early return cannot leave it changed.
    QDir::setCurrent(before);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(QDir(here.path()).filePath("W_rz204_408_Napoveda.pdf")));
    // Returning false from the handler puts nothing in the status panel.
    EXPECT_EQ(form.StatusPanel(3)->text(), QString());
}

TEST_F(MainWindowTest, ExecuteFileUsesAtMost250CharactersOfEachText)
{
    std::vector<QUrl> opened;
    platform::SetOpenHandler([&opened](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    // 305 characters: "/tmp/" followed by 300 d's.
    const QString folder = QStringLiteral("/tmp/") + QString(300, u'd');
    ExecuteFile(QString(300, u'f'), QString(), folder);
    ASSERT_EQ(opened.size(), 1u);
    // Each text is cut to 250 characters: the folder keeps "/tmp/" and 245 d's, the file keeps 250
    // f's, and the two are joined with one slash.
    EXPECT_EQ(opened[0].toLocalFile(), QString(folder.left(250)) + u'/' + QString(250, u'f'));
}

// Needs the simulated driver libraries: the link that is open at the close is
// closed through the driver's _Done, after the settings file has been written.
int doneCalls(std::int32_t handle)
{
    int count = 0;
    SimCall call{};
    for (int i = 0; SimGetCall(i, &call) != 0; ++i)
        if (call.entry == SIM_DONE && call.type == 0 && call.count >= 1 && call.words[0] == handle)
            ++count;
    return count;
}

TEST_F(MainWindowTest, AnOpenLinkIsClosedAtTheClose)
{
    SimReset();
    TForm1 form;
    form.show();
    // Opens the link through the Velnet driver, so there is a real handle to close.
    ASSERT_TRUE(ConnectSim(*form.Data, ComVelnet));
    const std::int32_t handle = form.Data->DriverHandle;
    ASSERT_NE(handle, 0);
    // Clears the log so only calls made by the close are counted.
    SimClearLog();
    action(form, "Konec2")->trigger();
    EXPECT_EQ(doneCalls(handle), 1);
    EXPECT_EQ(form.Data, nullptr);
    // The settings file still names COMx as the interface.
    EXPECT_TRUE(platform::FromCp1250(ReadSettingsFile()).contains(QStringLiteral("Rozhraní=COMx\r\n")));
}

TEST_F(MainWindowTest, TheLinkIsClosedOnlyAfterTheSettingsAreWritten)
{
    // The one message box of the program comes right after the write: while
    // it shows, the link must still be open.
    ASSERT_TRUE(QDir().mkpath(SettingsFilePath()));
    SimReset();
    TForm1 form;
    form.show();
    ASSERT_TRUE(ConnectSim(*form.Data, ComVelnet));
    const std::int32_t handle = form.Data->DriverHandle;
    SimClearLog();
    int doneWhileReported = -1;
    // Counts the _Done calls made so far, at the moment the write-failure box shows.
    WhenModalShown([&](QWidget*) { doneWhileReported = doneCalls(handle); });
    action(form, "Konec2")->trigger();
    EXPECT_EQ(doneWhileReported, 0);
    EXPECT_EQ(doneCalls(handle), 1);
}

TEST_F(MainWindowTest, WithoutTheConnectedFlagOrAHandleNothingIsClosed)
{
    const std::function<void(TData&)> notOpen[] = {
        [](TData& d) { d.Connected = false; },
        [](TData& d) { d.DriverHandle = 0; },
    };
    // Either a cleared connected flag or a zero handle alone must keep the close from calling
    // _Done.
    for (const auto& spoil : notOpen) {
        SimReset();
        auto form = std::make_unique<TForm1>();
        ASSERT_TRUE(ConnectSim(*form->Data, ComVelnet));
        std::int32_t handle = form->Data->DriverHandle;
        spoil(*form->Data);
        SimClearLog();
        form->close();
        EXPECT_EQ(doneCalls(handle), 0);
        // Closes the handle by hand so the driver library does not stay loaded into the next pass.
        DrvDone(ComVelnet, handle); // the library is still loaded: unload it
    }
}

TEST(AboutBox, TextsAndLooks)
{
    TFormOProgramu about;
    EXPECT_EQ(about.windowTitle(), QStringLiteral(" O programu"));
    auto* label1 = about.findChild<QLabel*>("Label1");
    ASSERT_NE(label1, nullptr);
    EXPECT_EQ(label1->text(), QStringLiteral("W_RZ204_408"));
    EXPECT_TRUE(label1->font().bold());
    EXPECT_EQ(about.findChild<QLabel*>("Label2")->text(), QStringLiteral("Verze  1.08"));
    EXPECT_FALSE(about.findChild<QLabel*>("Label3")->text().isEmpty());
    EXPECT_FALSE(about.findChild<QLabel*>("Label4")->text().isEmpty());

    auto* link = about.findChild<QLabel*>("Label5");
    ASSERT_NE(link, nullptr);
    // Only the scheme is checked, not the address itself.
    EXPECT_TRUE(link->text().startsWith("https://"));
    EXPECT_TRUE(link->font().underline());
    // Blue underlined text with a hand cursor, shown as a link.
    EXPECT_EQ(link->palette().color(QPalette::WindowText), QColor(Qt::blue));
    EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);

    auto* panel = about.findChild<QFrame*>("Panel1");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->frameShadow(), QFrame::Sunken);
    EXPECT_EQ(panel->palette().color(QPalette::Window), QColor(Qt::white));
    auto* image = panel->findChild<QLabel*>("Image1");
    ASSERT_NE(image, nullptr);
    EXPECT_FALSE(image->pixmap().isNull());
    auto* bevel = about.findChild<QFrame*>("Bevel1");
    ASSERT_NE(bevel, nullptr);
    EXPECT_EQ(bevel->frameShape(), QFrame::HLine);
    EXPECT_EQ(about.findChild<QPushButton*>("Button1")->text(), QStringLiteral("Ok"));
}

TEST(AboutBox, LinkOpensTheWebPageAndOkCloses)
{
    std::vector<QUrl> opened;
    platform::SetOpenHandler([&opened](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    TFormOProgramu about;
    about.show();
    auto* link = about.findChild<QLabel*>("Label5");
    // Press and release at (2, 2) inside the label count as a click on it.
    const QPointF at(2, 2);
    QMouseEvent press(QEvent::MouseButtonPress, at, link->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, link->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(link, &press);
    QApplication::sendEvent(link, &release);
    platform::SetOpenHandler({});
    ASSERT_EQ(opened.size(), 1u);
    // The URL opened is exactly the label's text.
    EXPECT_EQ(opened[0], QUrl(link->text()));

    about.findChild<QPushButton*>("Button1")->click();
    EXPECT_FALSE(about.isVisible());
    // Ok closes the box as accepted.
    EXPECT_EQ(about.result(), QDialog::Accepted);
}

} // namespace
