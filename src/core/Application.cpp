#include "core/Application.h"

#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QScopeGuard>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace {

// A window that a menu command shows, while it is shown: an error that one of
// its handlers raises closes it and waits here for the window to be destroyed.
struct ModalCommand {
    QPointer<QDialog> window;
    int loopLevel = 0; // the event loops running before the window's own
    std::exception_ptr error;
};

std::vector<ModalCommand*>& modalCommands()
{
    static std::vector<ModalCommand*> commands;
    return commands;
}

class ModalCommandScope {
public:
    explicit ModalCommandScope(ModalCommand& command) : command_(command) { modalCommands().push_back(&command_); }
    ~ModalCommandScope()
    {
        auto& commands = modalCommands();
        commands.erase(std::remove(commands.begin(), commands.end(), &command_), commands.end());
    }
    ModalCommandScope(const ModalCommandScope&) = delete;
    ModalCommandScope& operator=(const ModalCommandScope&) = delete;

private:
    ModalCommand& command_;
};

// The window of the receiver: a timer or other helper object counts as part
// of the window that owns it.
QWidget* raisingWindow(QObject* receiver)
{
    for (QObject* o = receiver; o != nullptr; o = o->parent())
        if (o->isWidgetType())
            return static_cast<QWidget*>(o)->window();
    return nullptr;
}

ModalCommand* commandShowing(const QWidget* window)
{
    if (window == nullptr)
        return nullptr;
    const auto& commands = modalCommands();
    const auto it = std::find_if(commands.rbegin(), commands.rend(),
                                 [window](const ModalCommand* c) { return c->window.data() == window; });
    return it == commands.rend() ? nullptr : *it;
}

// Closed as a close request closes it: a window that runs a sequence closes
// when the sequence has ended.
void closeRaisingWindow(ModalCommand& command)
{
    QDialog* window = command.window.data();
    if (QThread::currentThread()->loopLevel() > command.loopLevel)
        window->reject();
    else
        // Raised while it was being shown, before its loop began: a close now
        // would leave that loop running for a hidden window, so the window
        // closes as soon as the loop runs.
        QTimer::singleShot(0, window, [window] { window->reject(); });
}

void reportEscapedError(QObject* receiver, std::exception_ptr error)
{
    QWidget* window = raisingWindow(receiver);
    if (ModalCommand* command = commandShowing(window)) {
        // The first error closes the window; what it raises while closing
        // adds nothing to it.
        if (!command->error) {
            command->error = error;
            closeRaisingWindow(*command);
        }
        return;
    }
    ShowErrorBox(error, window != nullptr && window->isVisible() ? window : nullptr);
}

QString errorText(std::exception_ptr error)
{
    QString text;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        text = QString::fromUtf8(e.what());
    } catch (...) {
    }
    return text.isEmpty() ? QStringLiteral("Neznámá chyba programu.") : text;
}

} // namespace

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        reportEscapedError(receiver, std::current_exception());
        return false;
    }
}

void RunWindowCommand(QWidget* owner, const std::function<QDialog*()>& create)
{
    std::exception_ptr error;
    try {
        ModalCommand command;
        command.loopLevel = QThread::currentThread()->loopLevel();
        const ModalCommandScope scope(command);
        // Destroyed when it closes, also when an error escapes it; a window
        // that destroyed itself is not destroyed twice.
        const auto destroy = qScopeGuard([&command, &error] {
            delete command.window.data();
            if (!error)
                error = command.error;
        });
        command.window = create();
        if (command.window)
            command.window->exec();
    } catch (...) {
        error = std::current_exception();
    }
    if (error)
        ShowErrorBox(error, owner);
}

void ShowErrorBox(std::exception_ptr error, QWidget* parent)
{
    QMessageBox::critical(parent, QCoreApplication::applicationName(), errorText(error));
}
