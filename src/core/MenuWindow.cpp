#include "core/MenuWindow.h"

#include <QKeyEvent>
#include <QShowEvent>

MenuWindow::MenuWindow(QWidget* owner) : QDialog(owner) {}

void MenuWindow::done(int result)
{
    if (guard_.DeferClose())
        return;
    WindowClosing();
    QDialog::done(result);
}

void MenuWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    const QSize placed = size();
    FormShow();
    // Qt centred the window before its show handler ran; a layout the handler
    // changed is centred on the owner again.
    if (size() != placed)
        adjustPosition(parentWidget());
}

void MenuWindow::keyPressEvent(QKeyEvent* event)
{
    // A dialog would reject itself on Escape: taken here, it does nothing.
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
