#pragma once
// Opening a document or a web page with its associated program.

#include <QString>
#include <QUrl>
#include <functional>

namespace platform {

// A bare or relative file name is resolved against the current directory of
// the process. The result tells whether a program took it; callers may ignore it.
bool OpenDocument(const QString& fileName);
bool OpenWebPage(const QString& url);

// Tests put a handler in place of the desktop's; an empty one restores it.
void SetOpenHandler(std::function<bool(const QUrl&)> handler);

} // namespace platform
