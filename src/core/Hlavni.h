#pragma once
// The main window: the main menu that reaches every function of the program,
// the four-panel status bar, and the one shared record TData that it owns from
// its creation to its closing.

#include "core/Dekl.h"

#include <QList>
#include <QMainWindow>
#include <QString>
#include <functional>
#include <memory>

class QCloseEvent;
class QLabel;
namespace Ui {
class TForm1;
}

class TForm1 : public QMainWindow {
    Q_OBJECT

public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // The application's own title, which leaves every window's caption as it is.
    static void SetApplicationTitle();
    static const QString ApplicationTitle;

    // Allocates the shared record; nullptr when it cannot. Tests put an
    // allocator in place that fails; an empty one restores the real one.
    static void SetDataAllocator(std::function<TData*()> allocator);

    // The one shared record; nullptr when its allocation failed or after the close.
    TData* Data = nullptr;

    // Status panels 0..3.
    QLabel* StatusPanel(int index) const;

    void FormCreate();
    void FormClose();

    // The connection dialog, then the link fields of the record in the status bar.
    void Pipojen1Click();

    // Window commands: each opens its window modally with the shared record.
    void AdresaRychlost1Click();
    void NastavAIN1Click();
    void Pepoetanalogovchvstup1Click();
    void NastavDIO1Click();
    void Reimdigitlnchvstup1Click();
    void Digitlnvstupy1Click();
    void Kompartory1Click();
    void Kalibracevstup1Click();
    void Kalibraceinternhoteplomru1Click();
    void Kompenzaceteplotysvorek1Click();
    void Restartmodulu1Click();
    void Analogovvstupyservis1Click();
    void OkamAIN2Click();
    void OkamCNTClick();
    void Kompartory2Click();
    void OkamDIN2Click();
    void OkamDOUT1Click();
    void Statusregistr1Click();

    void Konec2Click();
    void Oprogramu1Click();
    void Npovda2Click();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void RightJustifyHelpMenu();
    void ConnectWindowCommands();
    // The window command pattern: nothing without the shared record or without
    // a window registered for the menu item.
    void OpenWindow(const QString& menuItem);

    std::unique_ptr<Ui::TForm1> ui_;
    QList<QLabel*> panels_;
};

// Opens a document with its associated program. At most 250 characters of each
// text are used; a bare file name is found in the given folder, or in the
// current directory when the folder is empty. The parameters cannot be handed
// to a document's program on this desktop and are not used.
void ExecuteFile(const QString& fileName, const QString& parameters, const QString& directory);
