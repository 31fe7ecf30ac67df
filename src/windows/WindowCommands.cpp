#include "windows/WindowCommands.h"

#include "core/WindowCommands.h"

void RegisterSettingsAndLiveWindows()
{
    // Settings dialogs ("&Nastavení").

    // Live-value windows ("&Okamžité hodnoty").
}
