#pragma once
// What the window tests share: a window's controls by name or by number, the
// operator's choice in a list, the settings frame's status texts, the text a
// window shows for the outcome of an exchange, a window opened on TData, and
// a modal window inspected and closed while the command that shows it runs.

#include "PrintTo.h"

#include "core/Dekl.h"
#include "windows/LiveWindow.h"
#include "windows/SettingsDialog.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>

// ---------------------------------------------------------------------------
// Controls. A control that is not there fails the test with its name.

template <class T>
T* Child(QWidget* form, const QString& name)
{
    auto* child = form->findChild<T*>(name);
    EXPECT_NE(child, nullptr) << name.toStdString();
    return child;
}

template <class T>
T* Child(QWidget* form, const char* name)
{
    return Child<T>(form, QString::fromLatin1(name));
}

// By component number: ComboBox<n>, Edit<n>, Button<n>.
inline QComboBox* Combo(QWidget* form, int n) { return Child<QComboBox>(form, QStringLiteral("ComboBox%1").arg(n)); }
inline QLineEdit* Edit(QWidget* form, int n) { return Child<QLineEdit>(form, QStringLiteral("Edit%1").arg(n)); }
inline QPushButton* Button(QWidget* form, int n) { return Child<QPushButton>(form, QStringLiteral("Button%1").arg(n)); }
inline void Press(QWidget* form, int n) { Button(form, n)->click(); }

// By component name.
inline QPushButton* ButtonOf(QWidget* form, const char* name) { return Child<QPushButton>(form, name); }
inline QPushButton* Button(QWidget& form, const char* name) { return ButtonOf(&form, name); }
inline QLineEdit* Edit(QWidget& form, const char* name) { return Child<QLineEdit>(&form, name); }
inline QComboBox* Combo(QWidget& form, const char* name) { return Child<QComboBox>(&form, name); }

// The lines of a window's memo (Memo1).
QStringList MemoLines(QWidget& form);

// The operator picks an item: the selection, then the signal that only the
// operator's choice sends.
void Choose(QComboBox* combo, int index);

// ---------------------------------------------------------------------------
// The settings frame: its buttons by number and its status texts.

constexpr int Zapsat = 1, Precist = 2, Ok = 3, Cancel = 4;

inline QString Read(int n) { return SettingsDialog::ProgressText(SettingsDialog::Phase::Reading, n); }
inline QString Write(int n) { return SettingsDialog::ProgressText(SettingsDialog::Phase::Writing, n); }
inline QString Verify(int n) { return SettingsDialog::ProgressText(SettingsDialog::Phase::Verifying, n); }
inline const QString& ReadDone = SettingsDialog::ReadDoneText;
inline const QString& WriteDone = SettingsDialog::WriteDoneText;
inline const QString& Mismatch = SettingsDialog::VerifyMismatchText;
inline const QString& NoError = SettingsDialog::NoErrorText; // the controls were read without error
inline const QString& InputError = SettingsDialog::InputErrorText;

// ---------------------------------------------------------------------------
// The outcome of an exchange as a window shows it: " " and the driver's text
// for the code (FailureText(0) for success).

QString FailureText(std::int32_t code);
inline QString OkText() { return FailureText(0); }

// The one status panel of a live window.
inline QLabel* Panel(QWidget* window) { return window->findChild<QLabel*>(QStringLiteral("StatusPanel0")); }

// ---------------------------------------------------------------------------
// Windows on TData.

// The window on data, shown.
template <class W>
std::unique_ptr<W> Show(std::unique_ptr<W> window, TData* data)
{
    window->Data = data;
    window->show();
    return window;
}

template <class W>
std::unique_ptr<W> Show(TData* data)
{
    return Show(std::make_unique<W>(), data);
}

// Shown, with the timer stopped so that only the test ticks.
template <class W>
std::unique_ptr<W> Open(std::unique_ptr<W> window, TData* data)
{
    window = Show(std::move(window), data);
    window->Timer1->stop();
    return window;
}

template <class W>
std::unique_ptr<W> Open(TData* data)
{
    return Open(std::make_unique<W>(), data);
}

// Makes a live window of one class, for a table of cases over several.
using WindowMaker = std::function<std::unique_ptr<LiveWindow>()>;

template <class Form>
WindowMaker Maker()
{
    return [] { return std::unique_ptr<LiveWindow>(new Form); };
}

// Runs inspect on the modal window as soon as one is shown, then closes it
// unless inspect did: a dialog is rejected, another window closed.
void WhenModalShown(std::function<void(QWidget*)> inspect, int triesLeft = 200);
