#pragma once
// The base of every window that the main menu opens: the windows on the shared
// record, the connection dialog, the module restart and the About box (which
// gets no record and leaves Data nil). It holds the record, runs its show
// handler when it is shown (and centres itself on its owner again when the
// handler changed its size, as the four-input layouts do), and guards its
// sequences: while one runs, the window's own commands are ignored (each
// checks the guard) and a request to close the window, by any route, takes
// effect when the sequence has ended.
//
// These windows close by their own buttons ("Cancel", "Ok"), the title bar and
// the system menu; no button of theirs takes the Escape key, so Escape closes
// none of them and, during a sequence, leaves no close waiting either.

#include "core/Dekl.h"
#include "core/SequenceGuard.h"

#include <QDialog>

class QKeyEvent;
class QShowEvent;

class MenuWindow : public QDialog {
    Q_OBJECT
public:
    TData* Data = nullptr;

    // The show handler (OnShow); runs each time the window is shown, not when
    // a minimised window is restored.
    virtual void FormShow() {}

    // Every close (its buttons, the title bar, the system menu) ends here.
    void done(int result) override;

protected:
    explicit MenuWindow(QWidget* owner);

    // Once the window really closes, before it goes: timers stop, ports close.
    virtual void WindowClosing() {}

    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    SequenceGuard guard_{this};
};
