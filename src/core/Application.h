#pragma once
// The application object. An error (a C++ exception) that escapes a handler of
// any window ends in the standard error box, and the program goes on running:
// the application's notify catches it, where every event of every window
// passes. A window opened by a menu command that raised such an error is
// closed and destroyed first, and the box follows.

#include <QApplication>
#include <exception>
#include <functional>

class QDialog;
class QObject;
class QEvent;
class QWidget;

class Application : public QApplication {
public:
    Application(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};

// A window command of the main menu: create makes the window (owned by owner),
// which is shown modally and destroyed when it closes, also when an error
// escapes it. An error that escapes one of the window's handlers closes the
// window as a close request would; the error box (over owner) follows once the
// window is destroyed. An error in making the window gets its box here too, so
// that none travels on through the menu. Nothing happens when create gives
// no window.
void RunWindowCommand(QWidget* owner, const std::function<QDialog*()>& create);

// The standard error box for an error that escaped a handler: the program's
// title, the error's text and an "OK" button.
void ShowErrorBox(std::exception_ptr error, QWidget* parent);
