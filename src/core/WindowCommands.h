#pragma once
// The windows that the main menu opens, by menu item. The core knows none of
// the windows of the other subsystems: each subsystem registers its windows
// here at start (the program block calls its registration), and the main
// window looks a menu item up when the operator chooses it.

#include "core/Dekl.h"

#include <QDialog>
#include <QString>
#include <QWidget>
#include <functional>

// Creates the window with its owner and hands it the shared record.
using WindowFactory = std::function<QDialog*(QWidget* owner, TData* data)>;

// menuItem: the object name of the menu item ("NastavDIO1").
void RegisterWindowCommand(const QString& menuItem, WindowFactory factory);
// An empty factory when nothing is registered for the item.
WindowFactory FindWindowCommand(const QString& menuItem);

// The factory of a window class with a public `TData* Data` field.
template <class Form>
WindowFactory WindowOf()
{
    return [](QWidget* owner, TData* data) -> QDialog* {
        auto* form = new Form(owner);
        form->Data = data;
        return form;
    };
}
