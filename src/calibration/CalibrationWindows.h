#pragma once
// Registers the calibration windows with the main menu.
void RegisterCalibrationWindows();
