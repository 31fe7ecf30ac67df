#pragma once
// What the window benchmarks share: the application on the platform the
// environment names (Qt's offscreen platform when there is no display, so that
// a bench runs anywhere), and the line that says which platform it measured.

#include <QApplication>
#include <QByteArray>
#include <QGuiApplication>

#include <cstdio>

namespace bench {

// Call before the QApplication exists: without QT_QPA_PLATFORM and without an
// X display the bench runs offscreen instead of failing.
inline void ChoosePlatform()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
}

inline void ReportPlatform()
{
    std::printf("platform: %s\n", qPrintable(QGuiApplication::platformName()));
}

} // namespace bench

#include <QElapsedTimer>
#include <QWidget>
#include <QWindow>

namespace bench {

// Shows the window and lets the window system map and expose it (at most two
// seconds), so that what follows paints into a real window.
inline void ShowAndWait(QWidget& window)
{
    window.show();
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 2000
           && !(window.windowHandle() != nullptr && window.windowHandle()->isExposed()))
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    // The first paint and any layout that showing asked for.
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();
}

} // namespace bench
