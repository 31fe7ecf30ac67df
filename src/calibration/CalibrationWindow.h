#pragma once
// What the two calibration windows share: the one status panel, the memo of
// instructions and results, the window's timer, the test their buttons make
// before they send, and their sequences: while a calibration runs, the
// window's own buttons do nothing and a request to close the window takes
// effect when the calibration has ended.

#include "core/MenuWindow.h"

#include <QString>

class QLabel;
class QPlainTextEdit;
class QStatusBar;
class QTimer;

// How a step of a calibration ended, for its caller to act on: done (the
// state moves on), cancelled (the cancel lines follow; the step has written
// its reason), or kept for a retry (the state stays, and "Potvrzení" repeats
// the step; the step has shown why in the status bar).
enum class StepOutcome { Done, Cancelled, KeptForRetry };

class CalibrationWindow : public MenuWindow {
    Q_OBJECT
public:
    QTimer* Timer1 = nullptr;

    QLabel* StatusPanel() const { return panel_; }

    // The window's timer calls it; tests call it directly.
    virtual void Timer1Timer() = 0;

protected:
    CalibrationWindow(QWidget* owner, int timerIntervalMs);

    // Once the form's components exist: the one panel (width 50) in
    // statusBar, the memo, and the timer switched on.
    void StartWindow(QStatusBar* statusBar, QPlainTextEdit* memo);

    void Memo(const QString& line);
    // The lines that end a calibration: an empty line, the line, an empty
    // line, the separator, an empty line and the prompt.
    void MemoEnd(const QString& line, const QString& separator, const QString& prompt);
    void ShowText(const QString& text);
    // The test of every button but "Cancel", and of the timer: false without
    // TData (nothing shown) and without a ready link (its text shown).
    bool ReadyForCommand();

    // The timer stops when the window closes.
    void WindowClosing() override;

private:
    QLabel* panel_ = nullptr;
    QPlainTextEdit* memo_ = nullptr;
};
