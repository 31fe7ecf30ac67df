/*
 * While it lives, it is the status observer and appends every text shown, or only those of one
 * panel. The destructor removes the observer.
 */
#include "StatusRecorder.h"

#include "core/StatusPanels.h"

StatusRecorder::StatusRecorder(QLabel* only) : only_(only)
{
    SetStatusObserver([this](QLabel* panel, const QString& text) {
        // A null only_ means texts from every panel are kept.
        if (only_ == nullptr || panel == only_)
            texts_.append(text);
    });
}

StatusRecorder::~StatusRecorder() { SetStatusObserver({}); }
