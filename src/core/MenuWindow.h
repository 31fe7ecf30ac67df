#pragma once
// The base of every window the main menu opens with the shared record: it
// holds the record, runs its show handler when it is shown (and centres itself
// on its owner again when the handler changed its size, as the four-input
// layouts do), and guards its sequences: while one runs, the window's own
// commands are ignored (each checks the guard) and a request to close the
// window, by any route, takes effect when the sequence has ended.

#include "core/Dekl.h"
#include "core/SequenceGuard.h"

#include <QDialog>

class QShowEvent;

class MenuWindow : public QDialog {
    Q_OBJECT
public:
    TData* Data = nullptr;

    // The show handler (OnShow); runs each time the window is shown, not when
    // a minimised window is restored.
    virtual void FormShow() {}

    // Every close ("Ok", "Cancel", Escape, the close box) ends here.
    void done(int result) override;

protected:
    explicit MenuWindow(QWidget* owner);

    // Once the window really closes, before it goes: timers stop, ports close.
    virtual void WindowClosing() {}

    void showEvent(QShowEvent* event) override;

    SequenceGuard guard_{this};
};
