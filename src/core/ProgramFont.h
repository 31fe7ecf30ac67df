#pragma once
// The one font of every window. The windows' controls have the sizes they
// were designed with, in pixels, for a narrow font of about 11 pixels; Qt's
// default on Linux (DejaVu Sans at 9 points, 12 pixels at 96 dpi) is wider and
// cuts designed texts. DejaVu Sans Condensed at 11 pixels keeps the designed
// line height and fits every designed text in its control. The size is in
// pixels because the controls are: at any screen resolution text and control
// keep their proportion.

#include <QFont>
#include <QString>

// "DejaVu Sans Condensed", from the Debian package fonts-dejavu-extra.
extern const QString ProgramFontFamily;
constexpr int ProgramFontPixelSize = 11;

// The program's font, its family found or loaded from the file the package
// installs (so that no substitute of the font configuration stands in for
// it); without either, Qt's nearest match.
QFont ProgramFont();

// Makes ProgramFont() the font of every window; once the application object
// exists and before any window is made.
void UseProgramFont();
