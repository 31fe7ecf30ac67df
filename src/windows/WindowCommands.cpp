#include "windows/WindowCommands.h"

#include "core/WindowCommands.h"

#include "windows/NastavDIN.h"
#include "windows/NastavDOUT.h"
#include "windows/NastavRezimDOUT.h"

void RegisterSettingsAndLiveWindows()
{
    // Settings dialogs ("&Nastavení").
    RegisterWindowCommand("NastavDIO1", WindowOf<TFormNastavDIN>());
    RegisterWindowCommand("Reimdigitlnchvstup1", WindowOf<TFormNastavRezimDOUT>());
    RegisterWindowCommand("Digitlnvstupy1", WindowOf<TFormNastavDOUT>());

    // Live-value windows ("&Okamžité hodnoty").
}
