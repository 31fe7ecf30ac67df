/*
 * Builds the shared base of the calibration windows. The constructor makes the dialog's timer and
 * routes each timeout to the derived Timer1Timer. StartWindow later binds the status panel and the
 * memo and starts that timer. The memo and status helpers write through those bound widgets, so
 * they need StartWindow to have run first.
 */
#include "calibration/CalibrationWindow.h"

#include "core/StatusPanels.h"

#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTimer>

CalibrationWindow::CalibrationWindow(QWidget* owner, int timerIntervalMs) : MenuWindow(owner)
{
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(timerIntervalMs);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
}

void CalibrationWindow::StartWindow(QStatusBar* statusBar, QPlainTextEdit* memo)
{
    // QList::value(0) gives a null pointer when AddStatusPanels returns no panel.
    panel_ = AddStatusPanels(statusBar, {{QString(), 50}}).value(0);
    memo_ = memo;
    Timer1->start();
}

void CalibrationWindow::Memo(const QString& line) { memo_->appendPlainText(line); }

void CalibrationWindow::MemoEnd(const QString& line, const QString& separator, const QString& prompt)
{
    Memo(QString());
    Memo(line);
    Memo(QString());
    Memo(separator);
    Memo(QString());
    Memo(prompt);
}

void CalibrationWindow::ShowText(const QString& text) { ShowStatus(panel_, text); }

bool CalibrationWindow::ReadyForCommand() { return LinkReadyForCommand(Data, panel_); }

void CalibrationWindow::WindowClosing() { Timer1->stop(); }
