/*
 * Maps menu keys to window factories and screenshot drivers, and opens a window by building it,
 * running it modally and deleting it. One process-wide registry comes from windowRegistry();
 * clear() also empties the two service callbacks.
 */
#include "ui/WindowRegistry.h"

#include <QDialog>

#include <memory>

void WindowRegistry::add(const QString &key, WindowFactory factory, ScreenshotStates states)
{
    // Adding under an existing key replaces its entry.
    m_entries.insert(key, Entry { std::move(factory), std::move(states) });
}

WindowFactory WindowRegistry::factory(const QString &key) const
{
    const auto it = m_entries.constFind(key);
    // An empty function signals a missing key, so callers test it before calling.
    return it == m_entries.constEnd() ? WindowFactory() : it->factory;
}

const WindowRegistry::Entry *WindowRegistry::entry(const QString &key) const
{
    const auto it = m_entries.constFind(key);
    return it == m_entries.constEnd() ? nullptr : &*it;
}

void WindowRegistry::clear()
{
    m_entries.clear();
    quickCheckOut = {};
    pickRooms = {};
}

int WindowRegistry::open(const QString &key, QWidget *parent, const OpenOptions &options) const
{
    const WindowFactory make = factory(key);
    if (!make)
        return -1;
    // The unique_ptr deletes the window once exec() returns, and also when exec() throws.
    std::unique_ptr<QDialog> window(make(parent, options));
    if (!window)
        return -1;
    // Modal to the window that opened it, not to the whole program: the
    // encoder simulator's panel beside it stays in reach.
    if (parent)
        window->setWindowModality(Qt::WindowModal);
    return window->exec();
}

WindowRegistry &windowRegistry()
{
    static WindowRegistry registry;
    return registry;
}
