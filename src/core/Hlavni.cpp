/*
 * Builds the main window, which owns the shared record TData from construction until close. The
 * constructor lays out the menu and four status panels, wires each menu action to its click
 * handler, centres the window and calls FormCreate, which allocates the record, resets it and
 * loads the settings file. Most click handlers pass a menu item name to OpenWindow, which looks up
 * a window factory and runs the window modally with the record. The connection command builds its
 * dialog directly and then refreshes the status bar. Closing saves the settings, releases the
 * driver when a link is up and frees the record.
 */
#include "core/Hlavni.h"

#include "core/About.h"
#include "core/Application.h"
#include "core/Nxxx639.h"
#include "core/Pripojeni.h"
#include "core/StatusPanels.h"
#include "core/WindowCommands.h"
#include "platform/Shell.h"

#include "ui_Hlavni.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QProxyStyle>
#include <QScreen>

#include <new>

const QString TForm1::ApplicationTitle = QStringLiteral("W_rz204_408 - nastavení modulu");

namespace {

const QString DataNotCreatedText = QStringLiteral(" Nelze vytvořit datové struktury programu");
const QString HelpDocument = QStringLiteral("W_rz204_408_Napoveda.pdf");
constexpr qsizetype ExecuteTextLimit = 250;

// A failed allocation becomes nullptr instead of an exception, and FormCreate reports it in the
// status bar.
TData* allocateData()
{
    try {
        return new TData;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// A replaceable allocator; while it is empty, FormCreate falls back to allocateData.
std::function<TData*()>& dataAllocator()
{
    static std::function<TData*()> allocator;
    return allocator;
}

} // namespace

void TForm1::SetApplicationTitle()
{
    // The application name, not its display name: Qt adds a display name to
    // every window caption, which would change the captions the windows have.
    QCoreApplication::setApplicationName(ApplicationTitle);
}

void TForm1::SetDataAllocator(std::function<TData*()> allocator)
{
    dataAllocator() = std::move(allocator);
}

TForm1::TForm1(QWidget* parent) : QMainWindow(parent), ui_(std::make_unique<Ui::TForm1>())
{
    ui_->setupUi(this);
    // Four panels of fixed width; the last one, with no caption, is where FormCreate reports a
    // failed allocation.
    panels_ = AddStatusPanels(ui_->StatusBar1, {{QStringLiteral(" Modul"), 140},
                                               {QStringLiteral(" Adresa"), 80},
                                               {QStringLiteral(" Rychlost"), 120},
                                               {QString(), 50}});
    ConnectWindowCommands();
    // A window with no screen stays where it was placed.
    if (const QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());
    // Called last because it changes the menu bar and may write to panel 3, so both must already
    // exist.
    FormCreate();
}

TForm1::~TForm1()
{
    // Only when the window goes without being closed: nothing is saved then.
    delete Data;
}

QLabel* TForm1::StatusPanel(int index) const
{
    return index >= 0 && index < panels_.size() ? panels_[index] : nullptr;
}

void TForm1::ConnectWindowCommands()
{
    // Each action's triggered signal calls the matching member; a new menu item needs its pair
    // here as well as its handler.
    const std::pair<QAction*, void (TForm1::*)()> commands[] = {
        {ui_->Pipojen1, &TForm1::Pipojen1Click},
        {ui_->AdresaRychlost1, &TForm1::AdresaRychlost1Click},
        {ui_->NastavAIN1, &TForm1::NastavAIN1Click},
        {ui_->Pepoetanalogovchvstup1, &TForm1::Pepoetanalogovchvstup1Click},
        {ui_->NastavDIO1, &TForm1::NastavDIO1Click},
        {ui_->Reimdigitlnchvstup1, &TForm1::Reimdigitlnchvstup1Click},
        {ui_->Digitlnvstupy1, &TForm1::Digitlnvstupy1Click},
        {ui_->Kompartory1, &TForm1::Kompartory1Click},
        {ui_->Kalibracevstup1, &TForm1::Kalibracevstup1Click},
        {ui_->Kalibraceinternhoteplomru1, &TForm1::Kalibraceinternhoteplomru1Click},
        {ui_->Kompenzaceteplotysvorek1, &TForm1::Kompenzaceteplotysvorek1Click},
        {ui_->Restartmodulu1, &TForm1::Restartmodulu1Click},
        {ui_->Analogovvstupyservis1, &TForm1::Analogovvstupyservis1Click},
        {ui_->OkamAIN2, &TForm1::OkamAIN2Click},
        {ui_->OkamCNT, &TForm1::OkamCNTClick},
        {ui_->Kompartory2, &TForm1::Kompartory2Click},
        {ui_->OkamDIN2, &TForm1::OkamDIN2Click},
        {ui_->OkamDOUT1, &TForm1::OkamDOUT1Click},
        {ui_->Statusregistr1, &TForm1::Statusregistr1Click},
        {ui_->Konec2, &TForm1::Konec2Click},
        {ui_->Oprogramu1, &TForm1::Oprogramu1Click},
        {ui_->Npovda2, &TForm1::Npovda2Click},
    };
    for (const auto& [action, handler] : commands)
        connect(action, &QAction::triggered, this, handler);
}

namespace {

// A menu bar lays the items after a separator out at its right edge when its
// style says that menu bars draw separators; the separator itself takes no room.
class RightJustifyingStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_DrawMenuBarSeparator)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

void TForm1::RightJustifyHelpMenu()
{
    // "Nápověda" stays an item of the menu bar itself, so that the keyboard
    // reaches it like every other item, and stands alone at the right edge.
    QMenuBar* bar = ui_->MainMenu1;
    // A proxy over a fresh instance of the application's style, parented to the bar so that it
    // lives as long as the bar.
    auto* style = new RightJustifyingStyle(QApplication::style()->name());
    style->setParent(bar);
    bar->setStyle(style);
    // The separator goes before the help menu's action, so that only this action is pushed to the
    // right edge.
    bar->insertSeparator(ui_->Npovda1->menuAction());
}

void TForm1::FormCreate()
{
    RightJustifyHelpMenu();
    // A test allocator, when set, replaces the real allocation. With no record, OpenWindow and
    // Pipojen1Click return at once.
    Data = dataAllocator() ? dataAllocator()() : allocateData();
    if (Data == nullptr) {
        ShowStatus(StatusPanel(3), DataNotCreatedText);
        return;
    }
    // Keys missing from the settings file keep these defaults.
    SetDefaults(Data);
    LoadSettings(Data); // without a usable settings file the defaults stay
}

void TForm1::FormClose()
{
    if (Data == nullptr)
        return;
    QString error;
    // A failed save only warns, naming the file in native path form; the close still goes on and
    // the driver is still released.
    if (!SaveSettings(Data, &error))
        QMessageBox::warning(this, ApplicationTitle,
                             QStringLiteral("Nastavení nelze uložit do souboru %1:\n%2")
                                 .arg(QDir::toNativeSeparators(SettingsFilePath()), error));
    // The driver is released only under the same condition that LinkReady tests.
    if (Data->Connected && Data->DriverHandle != 0) {
        std::int32_t handle = Data->DriverHandle;
        DrvDone(Data->InterfaceType, handle);
    }
    delete Data;
    // Setting the pointer to nullptr makes the destructor's delete do nothing and makes later
    // commands see no record.
    Data = nullptr;
}

void TForm1::closeEvent(QCloseEvent* event)
{
    FormClose();
    // Accepted whatever FormClose did, so the window always closes.
    event->accept();
}

void TForm1::OpenWindow(const QString& menuItem)
{
    if (Data == nullptr)
        return;
    const WindowFactory factory = FindWindowCommand(menuItem);
    if (!factory)
        return;
    // Capturing the factory by reference holds because RunWindowCommand creates and runs the
    // window before it returns.
    RunWindowCommand(this, [this, &factory] { return factory(this, Data); });
}

void TForm1::Pipojen1Click()
{
    if (Data == nullptr)
        return;
    RunWindowCommand(this, [this] {
        // The dialog gets the record pointer itself, so its changes to the link fields land in
        // this window's record.
        auto* dialog = new TFormPripojeni(this);
        dialog->Data = Data;
        return dialog;
    });
    // Whatever happened in the dialog: the record as it now stands.
    ShowStatus(StatusPanel(0), QStringLiteral(" Modul  ") + Data->ModuleIdentity);
    // Example: a speed of 9600 shows as " Rychlost  9600Bd", and an empty identity leaves just "
    // Modul  ".
    ShowStatus(StatusPanel(1), QStringLiteral(" Adresa  ") + QString::number(Data->Address));
    ShowStatus(StatusPanel(2), QStringLiteral(" Rychlost  ") + QString::number(Data->Speed) + QStringLiteral("Bd"));
}

void TForm1::AdresaRychlost1Click() { OpenWindow(QStringLiteral("AdresaRychlost1")); }
void TForm1::NastavAIN1Click() { OpenWindow(QStringLiteral("NastavAIN1")); }
void TForm1::Pepoetanalogovchvstup1Click() { OpenWindow(QStringLiteral("Pepoetanalogovchvstup1")); }
void TForm1::NastavDIO1Click() { OpenWindow(QStringLiteral("NastavDIO1")); }
void TForm1::Reimdigitlnchvstup1Click() { OpenWindow(QStringLiteral("Reimdigitlnchvstup1")); }
void TForm1::Digitlnvstupy1Click() { OpenWindow(QStringLiteral("Digitlnvstupy1")); }
void TForm1::Kompartory1Click() { OpenWindow(QStringLiteral("Kompartory1")); }
void TForm1::Kalibracevstup1Click() { OpenWindow(QStringLiteral("Kalibracevstup1")); }
void TForm1::Kalibraceinternhoteplomru1Click() { OpenWindow(QStringLiteral("Kalibraceinternhoteplomru1")); }
void TForm1::Kompenzaceteplotysvorek1Click() { OpenWindow(QStringLiteral("Kompenzaceteplotysvorek1")); }
void TForm1::Restartmodulu1Click() { OpenWindow(QStringLiteral("Restartmodulu1")); }
void TForm1::Analogovvstupyservis1Click() { OpenWindow(QStringLiteral("Analogovvstupyservis1")); }
void TForm1::OkamAIN2Click() { OpenWindow(QStringLiteral("OkamAIN2")); }
void TForm1::OkamCNTClick() { OpenWindow(QStringLiteral("OkamCNT")); }
void TForm1::Kompartory2Click() { OpenWindow(QStringLiteral("Kompartory2")); }
void TForm1::OkamDIN2Click() { OpenWindow(QStringLiteral("OkamDIN2")); }
void TForm1::OkamDOUT1Click() { OpenWindow(QStringLiteral("OkamDOUT1")); }
void TForm1::Statusregistr1Click() { OpenWindow(QStringLiteral("Statusregistr1")); }

// Closing runs closeEvent, so leaving through the menu also saves the settings.
void TForm1::Konec2Click() { close(); }

void TForm1::Oprogramu1Click()
{
    // The about window uses no record, so it opens even when the allocation failed.
    RunWindowCommand(this, [this] { return new TFormOProgramu(this); });
}

// With an empty folder, the bare document name is passed on unchanged.
void TForm1::Npovda2Click() { ExecuteFile(HelpDocument, QString(), QString()); }

void ExecuteFile(const QString& fileName, const QString& /*parameters*/, const QString& directory)
{
    const QString file = fileName.left(ExecuteTextLimit);
    const QString folder = directory.left(ExecuteTextLimit);
    // QDir::filePath returns an absolute file name unchanged, so the folder is only prepended to
    // relative names.
    platform::OpenDocument(folder.isEmpty() ? file : QDir(folder).filePath(file));
}
