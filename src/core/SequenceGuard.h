#pragma once
// While a window runs a long sequence that lets pending window messages be
// processed, its own commands are ignored and a request to close it takes
// effect when the sequence has ended; so no second sequence can start inside
// one, and the window is never closed under a running sequence.
//
//   void TFormX::Button1Click() {
//       SequenceGuard::Scope scope(guard_);
//       if (!scope) return;           // a sequence runs: the command is ignored
//       ...
//   }
//
// MenuWindow (core/MenuWindow.h) holds one for every window of the menu and
// defers every close through it.

#include <QDialog>

class SequenceGuard {
public:
    explicit SequenceGuard(QDialog* dialog) : dialog_(dialog) {}

    bool Running() const { return running_; }

    // True when the close must wait; it is then carried out when the sequence ends.
    bool DeferClose()
    {
        if (!running_)
            return false;
        closePending_ = true;
        return true;
    }

    class Scope {
    public:
        explicit Scope(SequenceGuard& guard) : guard_(guard), owns_(!guard.running_)
        {
            if (owns_)
                guard_.running_ = true;
        }
        ~Scope()
        {
            if (owns_)
                guard_.End();
        }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
        // False when another sequence of the window runs.
        explicit operator bool() const { return owns_; }

    private:
        SequenceGuard& guard_;
        bool owns_;
    };

private:
    void End()
    {
        running_ = false;
        if (closePending_) {
            closePending_ = false;
            dialog_->reject();
        }
    }

    QDialog* dialog_;
    bool running_ = false;
    bool closePending_ = false;
};
