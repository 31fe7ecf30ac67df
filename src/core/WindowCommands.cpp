/*
 * Maps menu items to window factories in one hash, which is built on first use.
 */
#include "core/WindowCommands.h"

#include <QHash>

namespace {

QHash<QString, WindowFactory>& registry()
{
    static QHash<QString, WindowFactory> commands;
    return commands;
}

} // namespace

void RegisterWindowCommand(const QString& menuItem, WindowFactory factory)
{
    // A second registration of the same item replaces the first.
    registry().insert(menuItem, std::move(factory));
}

WindowFactory FindWindowCommand(const QString& menuItem)
{
    return registry().value(menuItem);
}
