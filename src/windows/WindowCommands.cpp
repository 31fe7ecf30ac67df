#include "windows/WindowCommands.h"

#include "core/WindowCommands.h"
#include "windows/OkamCNT.h"
#include "windows/OkamDIN.h"
#include "windows/OkamDOUT.h"
#include "windows/StatReg.h"

void RegisterSettingsAndLiveWindows()
{
    // Settings dialogs ("&Nastavení").

    // Live-value windows ("&Okamžité hodnoty").
    RegisterWindowCommand("Statusregistr1", WindowOf<TFormStatusReg>());
    RegisterWindowCommand("OkamDIN2", WindowOf<TFormOkamDIN>());
    RegisterWindowCommand("OkamDOUT1", WindowOf<TFormOkamDOUT>());
    RegisterWindowCommand("OkamCNT", WindowOf<TFormOkamCNT>());
}
