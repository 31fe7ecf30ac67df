#pragma once
// The program's settings file (beside the test program) for the tests that
// start from none and read what was written.

#include <QByteArray>

// Removes the file, or the empty folder a test put in its place.
void RemoveSettingsFile();
// What the file holds; empty when there is none.
QByteArray ReadSettingsFile();
