#pragma once
// Registers the settings dialogs and live-value windows with the main menu.
void RegisterSettingsAndLiveWindows();
