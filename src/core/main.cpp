// The program block: the application title, the windows of every subsystem
// registered with the main menu, the main window, and the message loop until
// the main window closes.
#include "calibration/CalibrationWindows.h"
#include "core/Application.h"
#include "core/Hlavni.h"
#include "core/ProgramFont.h"
#include "windows/SettingsAndLiveWindows.h"

int main(int argc, char** argv)
{
    Application app(argc, argv);
    UseProgramFont();
    TForm1::SetApplicationTitle();
    RegisterSettingsAndLiveWindows();
    RegisterCalibrationWindows();
    TForm1 mainWindow;
    mainWindow.show();
    return app.exec();
}
