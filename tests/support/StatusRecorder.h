#pragma once
// Records the texts a window shows in its status panels, in order.

#include <QLabel>
#include <QString>
#include <QStringList>

class StatusRecorder {
public:
    // Records the texts of every panel, or of the one given.
    explicit StatusRecorder(QLabel* only = nullptr);
    ~StatusRecorder();

    const QStringList& Texts() const { return texts_; }
    void Clear() { texts_.clear(); }

private:
    QLabel* only_;
    QStringList texts_;
};
