/*
 * Ties menu command names to the windows they open. Each RegisterWindowCommand call pairs one name
 * with WindowOf for one form type, the settings dialogs first and the live-value windows after.
 * Each of the ten form types appears under exactly one name in this function.
 */
#include "windows/WindowCommands.h"

#include "core/WindowCommands.h"
#include "windows/NastavDIN.h"
#include "windows/NastavDOUT.h"
#include "windows/NastavRezimDOUT.h"
#include "windows/OkamAIN.h"
#include "windows/OkamAINservis.h"
#include "windows/OkamCNT.h"
#include "windows/OkamDIN.h"
#include "windows/OkamDOUT.h"
#include "windows/OkamKOMP.h"
#include "windows/StatReg.h"

void RegisterSettingsAndLiveWindows()
{
    // Settings dialogs ("&Nastavení").
    RegisterWindowCommand("NastavDIO1", WindowOf<TFormNastavDIN>());
    // The names are used exactly as they stand, odd spellings included; the form type is what
    // decides which window opens.
    RegisterWindowCommand("Reimdigitlnchvstup1", WindowOf<TFormNastavRezimDOUT>());
    RegisterWindowCommand("Digitlnvstupy1", WindowOf<TFormNastavDOUT>());

    // Live-value windows ("&Okamžité hodnoty").
    RegisterWindowCommand("Statusregistr1", WindowOf<TFormStatusReg>());
    RegisterWindowCommand("OkamDIN2", WindowOf<TFormOkamDIN>());
    RegisterWindowCommand("OkamDOUT1", WindowOf<TFormOkamDOUT>());
    RegisterWindowCommand("OkamCNT", WindowOf<TFormOkamCNT>());
    RegisterWindowCommand("OkamAIN2", WindowOf<TFormOkamAIN>());
    RegisterWindowCommand("Kompartory2", WindowOf<TFormOkamKOMP>());
    RegisterWindowCommand("Analogovvstupyservis1", WindowOf<TFormOkamAINservis>());
}
