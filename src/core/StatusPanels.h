#pragma once
// The class library's status bar with panels, in Qt: a QStatusBar holding one
// QLabel a panel. Every window shows its texts through ShowStatus, which
// repaints the panel at once, so that each step of a long sequence is seen
// while the sequence keeps the thread busy.

#include <QLabel>
#include <QList>
#include <QStatusBar>
#include <QString>
#include <functional>
#include <utility>
#include <vector>

// Adds one panel per (design text, width in pixels), left to right.
QList<QLabel*> AddStatusPanels(QStatusBar* bar, const std::vector<std::pair<QString, int>>& panels);

// Sets the panel's text and repaints it at once.
void ShowStatus(QLabel* panel, const QString& text);

// Tests watch every text shown, in order; an empty observer removes it.
void SetStatusObserver(std::function<void(QLabel* panel, const QString& text)> observer);
