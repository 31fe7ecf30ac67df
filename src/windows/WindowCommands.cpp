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
    RegisterWindowCommand(QStringLiteral("OkamCNT"), WindowOf<TFormOkamCNT>());
    RegisterWindowCommand(QStringLiteral("OkamDIN2"), WindowOf<TFormOkamDIN>());
    RegisterWindowCommand(QStringLiteral("OkamDOUT1"), WindowOf<TFormOkamDOUT>());
    RegisterWindowCommand(QStringLiteral("Statusregistr1"), WindowOf<TFormStatusReg>());
}
