/*
 * Helpers for window tests: they read a form's memo lines, choose a combo item as a user would,
 * build the text a window shows for a failed exchange, and inspect a modal window once it appears.
 */
#include "WindowTest.h"

#include "core/Nxxx639.h"

#include <QApplication>
#include <QDialog>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>

QStringList MemoLines(QWidget& form)
{
    return Child<QPlainTextEdit>(&form, "Memo1")->toPlainText().split(u'\n');
}

void Choose(QComboBox* combo, int index)
{
    combo->setCurrentIndex(index);
    // setCurrentIndex does not emit activated, which Qt sends only for user choices, so it is
    // emitted here to run the handlers connected to it.
    emit combo->activated(index);
}

QString FailureText(std::int32_t code)
{
    // The text is a leading space followed by the driver's text for the code.
    return QStringLiteral(" ") + DriverText(ComVelnet, code);
}

void WhenModalShown(std::function<void(QWidget*)> inspect, int triesLeft)
{
    // Each attempt runs on a zero-delay timer, one event-loop pass later. After triesLeft retries
    // with no modal window, it gives up without a trace.
    QTimer::singleShot(0, [inspect = std::move(inspect), triesLeft]() mutable {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr) {
            if (triesLeft > 0)
                WhenModalShown(std::move(inspect), triesLeft - 1);
            return;
        }
        // The QPointer becomes null if inspect deletes the window, so it is checked before the
        // window is touched.
        const QPointer<QWidget> shown(modal);
        inspect(modal);
        // A window that inspect closed is not closed again.
        if (shown == nullptr || !shown->isVisible())
            return;
        // A dialog is rejected so that its exec returns; any other widget is closed.
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
    });
}
