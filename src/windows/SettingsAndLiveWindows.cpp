/*
 * Binds each menu command name to the window type it opens through RegisterWindowCommand and
 * WindowOf, in two groups: the settings dialogs and the live-value windows.
 */
#include "windows/SettingsAndLiveWindows.h"

#include "core/WindowCommands.h"
#include "windows/NastavAIN.h"
#include "windows/NastavAdr.h"
#include "windows/NastavDIN.h"
#include "windows/NastavDOUT.h"
#include "windows/NastavKOMP.h"
#include "windows/NastavKompSvorek.h"
#include "windows/NastavRezimDOUT.h"
#include "windows/OkamAIN.h"
#include "windows/OkamAINservis.h"
#include "windows/OkamCNT.h"
#include "windows/OkamDIN.h"
#include "windows/OkamDOUT.h"
#include "windows/OkamKOMP.h"
#include "windows/RestartModulu.h"
#include "windows/StatReg.h"
#include "windows/UserPrepocetAIN.h"

// Every name registered here is distinct, and so is every window type, so each command opens
// exactly one window type.
void RegisterSettingsAndLiveWindows()
{
    // Settings dialogs ("&Nastavení").
    RegisterWindowCommand("AdresaRychlost1", WindowOf<TFormNastavAdr>());
    RegisterWindowCommand("NastavAIN1", WindowOf<TFormNastavAIN>());
    // TFormPrepocetAIN is a SettingsDialog, so this command gets the shared frame with its read,
    // write, Ok and Cancel buttons.
    RegisterWindowCommand("Pepoetanalogovchvstup1", WindowOf<TFormPrepocetAIN>());
    RegisterWindowCommand("NastavDIO1", WindowOf<TFormNastavDIN>());
    RegisterWindowCommand("Reimdigitlnchvstup1", WindowOf<TFormNastavRezimDOUT>());
    RegisterWindowCommand("Digitlnvstupy1", WindowOf<TFormNastavDOUT>());
    RegisterWindowCommand("Kompartory1", WindowOf<TFormNastavKOMP>());
    RegisterWindowCommand("Kompenzaceteplotysvorek1", WindowOf<TFormKompSvorek>());
    // The restart dialog sits in the settings group, but it derives from MenuWindow rather than
    // SettingsDialog and sends one request instead of walking tables of steps.
    RegisterWindowCommand("Restartmodulu1", WindowOf<TFormRestartModulu>());

    // Live-value windows ("&Okamžité hodnoty").
    RegisterWindowCommand("Statusregistr1", WindowOf<TFormStatusReg>());
    RegisterWindowCommand("OkamDIN2", WindowOf<TFormOkamDIN>());
    RegisterWindowCommand("OkamDOUT1", WindowOf<TFormOkamDOUT>());
    RegisterWindowCommand("OkamCNT", WindowOf<TFormOkamCNT>());
    RegisterWindowCommand("OkamAIN2", WindowOf<TFormOkamAIN>());
    // Kompartory2 and Kompartory1 differ only by their digit; this one opens TFormOkamKOMP, the
    // other TFormNastavKOMP.
    RegisterWindowCommand("Kompartory2", WindowOf<TFormOkamKOMP>());
    RegisterWindowCommand("Analogovvstupyservis1", WindowOf<TFormOkamAINservis>());
}
