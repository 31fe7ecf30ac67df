#pragma once
// The class library's status bar with panels, in Qt: a QStatusBar holding one
// QLabel a panel. Every window shows its texts through ShowStatus, which
// repaints the panel at once, so that each step of a long sequence is seen
// while the sequence keeps the thread busy.
//
// A panel keeps the width it was designed with, whatever its text: a text
// longer than its panel is cut off at the panel's edge and never widens the
// panel, the status bar or the window. The last panel takes the rest of the
// bar (at least its designed width), so a window's only panel fills its bar.

#include "core/Dekl.h"

#include <QLabel>
#include <QList>
#include <QStatusBar>
#include <QString>
#include <functional>
#include <utility>
#include <vector>

// Adds one panel per (design text, width in pixels), left to right.
QList<QLabel*> AddStatusPanels(QStatusBar* bar, const std::vector<std::pair<QString, int>>& panels);

// Sets the panel's text and repaints it at once. A text the panel already
// shows, and has painted, is not painted again.
void ShowStatus(QLabel* panel, const QString& text);

// The test a window's command makes before it sends: false without a record
// (nothing shown) and when the link is not ready (its text shown in the panel).
bool LinkReadyForCommand(const TData* data, QLabel* panel);

// Tests watch every text shown, in order, the repeated ones included; an
// empty observer removes it.
void SetStatusObserver(std::function<void(QLabel* panel, const QString& text)> observer);
