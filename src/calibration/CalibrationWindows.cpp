/*
 * Hooks the two calibration windows into the window command registry under their menu item names.
 */
#include "calibration/CalibrationWindows.h"

#include "calibration/Kalibrace.h"
#include "calibration/KalibraceIT.h"
#include "core/WindowCommands.h"

void RegisterCalibrationWindows()
{
    // Hidden items of "&Nastavení": service functions.
    RegisterWindowCommand("Kalibracevstup1", WindowOf<TFormKalibrace>());
    RegisterWindowCommand("Kalibraceinternhoteplomru1", WindowOf<TFormKalibraceIT>());
}
