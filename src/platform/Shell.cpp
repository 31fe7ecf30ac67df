/*
 * Opens documents and web pages through QDesktopServices, or through a handler put in place with
 * SetOpenHandler, since every open goes through open(). Document names become absolute file URLs
 * against the current directory; web addresses are parsed strictly and refused unless their scheme
 * is http or https.
 */
#include "platform/Shell.h"

#include <QDesktopServices>
#include <QDir>

namespace platform {
namespace {

std::function<bool(const QUrl&)>& openHandler()
{
    // A function-local static exists from first use; an empty std::function means the desktop
    // opens the URL.
    static std::function<bool(const QUrl&)> handler;
    return handler;
}

bool open(const QUrl& url)
{
    if (openHandler())
        return openHandler()(url);
    return QDesktopServices::openUrl(url);
}

} // namespace

bool OpenDocument(const QString& fileName)
{
    if (fileName.isEmpty())
        return false;
    return open(QUrl::fromLocalFile(QDir::current().absoluteFilePath(fileName)));
}

bool OpenWebPage(const QString& url)
{
    const QUrl parsed(url, QUrl::StrictMode);
    // Only web addresses: a page link must never start a local program.
    if (!parsed.isValid() || (parsed.scheme() != "http" && parsed.scheme() != "https"))
        return false;
    return open(parsed);
}

void SetOpenHandler(std::function<bool(const QUrl&)> handler)
{
    openHandler() = std::move(handler);
}

} // namespace platform
