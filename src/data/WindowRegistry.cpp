/*
 * Keeps three name-keyed tables that are built on first use: windows held through QPointer, so a
 * destroyed window reads as nullptr; receivers keyed by window name; and handlers keyed
 * "window.handler". PassToWindow and CallHandler run a callback only while both its entry and its
 * window still exist. UnregisterWindow drops all three kinds of entry for a name, and
 * WindowControls caches a window's controls between calls.
 */
#include "data/WindowRegistry.h"

#include <QHash>
#include <QVariant>

namespace {

// Function-local statics are built on first call, so a window that registers during another unit's
// static setup finds the table ready.
QHash<QString, QPointer<QWidget>>& registry()
{
    static QHash<QString, QPointer<QWidget>> windows;
    return windows;
}

QHash<QString, std::function<void(const QVariant&)>>& receivers()
{
    static QHash<QString, std::function<void(const QVariant&)>> all;
    return all;
}

QHash<QString, std::function<void(const QVariant&)>>& handlers()
{
    static QHash<QString, std::function<void(const QVariant&)>> all;
    return all;
}

QString handlerKey(const QString& window, const QString& handler) { return window + QLatin1Char('.') + handler; }

} // namespace

void RegisterWindow(const QString& name, QWidget* window) { registry().insert(name, window); }

void UnregisterWindow(const QString& name)
{
    registry().remove(name);
    receivers().remove(name);
    const QString prefix = name + QLatin1Char('.');
    // The dot in the prefix keeps longer names apart: unregistering "FormCust" erases
    // "FormCust.Save" but not "FormCustX.Save". Erase returns the next iterator, so the loop
    // advances on either branch.
    for (auto it = handlers().begin(); it != handlers().end();)
        it = it.key().startsWith(prefix) ? handlers().erase(it) : std::next(it);
}

QWidget* FindWindow(const QString& name) { return registry().value(name).data(); }

QWidget* FindControl(const QString& window, const QString& control)
{
    QWidget* w = FindWindow(window);
    if (!w)
        return nullptr;
    // The window answers to its own object name; otherwise findChild searches all descendants and
    // returns the first match.
    if (w->objectName() == control)
        return w;
    return w->findChild<QWidget*>(control);
}

QString ControlText(const QString& window, const QString& control)
{
    QWidget* c = FindControl(window, control);
    return c ? c->property("text").toString() : QString();
}

bool SetControlText(const QString& window, const QString& control, const QString& text)
{
    QWidget* c = FindControl(window, control);
    if (!c)
        return false;
    // Qt's setProperty returns false when "text" is not a declared property, so a control without
    // one also reports false.
    return c->setProperty("text", text);
}

WindowControls::WindowControls(std::initializer_list<const char*> names)
{
    for (const char* n : names)
        m_names.push_back(QString::fromLatin1(n));
    m_controls.resize(m_names.size());
}

bool WindowControls::bind(const QString& window)
{
    QWidget* w = FindWindow(window);
    // A window that is destroyed and re-created under the same name has a new pointer, which
    // differs from the cached one and forces a full search.
    bool stale = w != m_window.data() || !w;
    // A control missing (gone, or not there yet) is searched for again.
    for (size_t i = 0; !stale && i < m_controls.size(); ++i)
        stale = !m_controls[i];
    if (stale) {
        m_window = w;
        for (size_t i = 0; i < m_names.size(); ++i)
            m_controls[i] = w ? (w->objectName() == m_names[i] ? w : w->findChild<QWidget*>(m_names[i])) : nullptr;
    }
    return w != nullptr;
}

QString WindowControls::text(int i) const
{
    QWidget* c = at(i);
    return c ? c->property("text").toString() : QString();
}

bool WindowControls::setText(int i, const QString& text) const
{
    QWidget* c = at(i);
    return c && c->setProperty("text", text);
}

void RegisterReceiver(const QString& name, std::function<void(const QVariant&)> receiver)
{
    // An empty function unregisters the name instead of storing a receiver that cannot be called.
    if (receiver)
        receivers().insert(name, std::move(receiver));
    else
        receivers().remove(name);
}

bool PassToWindow(const QString& name, const QVariant& value)
{
    const auto it = receivers().constFind(name);
    if (it == receivers().constEnd() || !FindWindow(name))
        return false;
    (*it)(value);
    return true;
}

void RegisterHandler(const QString& window, const QString& handler, std::function<void(const QVariant&)> run)
{
    if (run)
        handlers().insert(handlerKey(window, handler), std::move(run));
    else
        handlers().remove(handlerKey(window, handler));
}

bool CallHandler(const QString& window, const QString& handler, const QVariant& value)
{
    const auto it = handlers().constFind(handlerKey(window, handler));
    if (it == handlers().constEnd() || !FindWindow(window))
        return false;
    // Running a copy keeps the callable alive if the handler erases its own entry, which would
    // otherwise destroy the stored function during the call.
    const auto run = *it; // the handler may unregister itself
    run(value);
    return true;
}
