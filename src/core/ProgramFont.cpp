#include "core/ProgramFont.h"

#include <QApplication>
#include <QFontDatabase>

const QString ProgramFontFamily = QStringLiteral("DejaVu Sans Condensed");

namespace {

// Where fonts-dejavu-extra puts the family's regular and bold faces.
const char* const FontFiles[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf",
};

// The font configuration normally knows the family; when it does not (its
// cache left out the package), the files are loaded for this program alone.
void MakeFamilyAvailable()
{
    if (QFontDatabase::hasFamily(ProgramFontFamily))
        return;
    for (const char* file : FontFiles)
        QFontDatabase::addApplicationFont(QString::fromLatin1(file));
}

} // namespace

QFont ProgramFont()
{
    MakeFamilyAvailable();
    QFont font(ProgramFontFamily);
    font.setPixelSize(ProgramFontPixelSize);
    return font;
}

void UseProgramFont() { QApplication::setFont(ProgramFont()); }
