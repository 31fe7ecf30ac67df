/*
 * Clears and reads the program's settings file by its path, so tests can start without the file
 * and check what was written.
 */
#include "SettingsFile.h"

#include "core/Dekl.h"

#include <QDir>
#include <QFile>

void RemoveSettingsFile()
{
    const QString path = SettingsFilePath();
    // rmdir succeeds only on an empty folder and remove only on a file; whichever does not apply
    // fails quietly.
    QDir().rmdir(path);
    QFile::remove(path);
}

QByteArray ReadSettingsFile()
{
    QFile file(SettingsFilePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
