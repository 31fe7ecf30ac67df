#include "calibration/CalibrationWindows.h"

#include "calibration/KalibraceIT.h"
#include "core/WindowCommands.h"

void RegisterCalibrationWindows()
{
    // Hidden items of "&Nastavení": service functions.
    RegisterWindowCommand("Kalibraceinternhoteplomru1", WindowOf<TFormKalibraceIT>());
}
