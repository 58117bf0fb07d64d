#pragma once
// The program's windows by their global names ("FormCust", "FormServicesWideScreen").
//
// The data module's table events switch navigators, buttons and panels of windows that are
// built apart from it (and later than it): each window registers itself under its global
// name when it is created, and the data module finds a window's controls by their object
// names, as the windows' descriptions name them. A window that is not registered (not
// built yet, or destroyed) is simply not switched.

#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <initializer_list>
#include <vector>

void RegisterWindow(const QString& name, QWidget* window);
void UnregisterWindow(const QString& name);
// The window registered under that name, or nullptr.
QWidget* FindWindow(const QString& name);

// A control of a registered window by its object name, or nullptr.
QWidget* FindControl(const QString& window, const QString& control);
template <class T>
T* FindControl(const QString& window, const QString& control)
{
    return qobject_cast<T*>(FindControl(window, control));
}

// The text of a control that shows one (an edit, a label or panel, a button), or of a
// text property; empty when there is no such control.
QString ControlText(const QString& window, const QString& control);
// Sets the text (caption) of a control; false when there is no such control.
bool SetControlText(const QString& window, const QString& control, const QString& text);

// Controls of a registered window by their object names, found once and kept for as long
// as that window and its controls live: routines that run on every change (the totals, the
// lock of a window) do not search the window's children again and again.
class WindowControls {
public:
    explicit WindowControls(std::initializer_list<const char*> names);
    // Binds to the window registered under that name now; false (every control nullptr) when
    // there is none. The controls are searched again only for another window, or when one
    // of them is missing.
    bool bind(const QString& window);
    // The control at that place in the list of names; nullptr when the window lacks it.
    QWidget* at(int i) const { return i >= 0 && i < int(m_controls.size()) ? m_controls[size_t(i)].data() : nullptr; }
    QString text(int i) const;
    bool setText(int i, const QString& text) const;
    int size() const { return int(m_names.size()); }

private:
    std::vector<QString> m_names;
    std::vector<QPointer<QWidget>> m_controls;
    QPointer<QWidget> m_window;
};

// A window that takes a value from its opener (a mode, a customer's key, a record to show)
// registers a receiver under its global name; the opener passes the value before it shows the
// window. False when no such receiver is registered (the window is not built).
void RegisterReceiver(const QString& name, std::function<void(const QVariant&)> receiver);
bool PassToWindow(const QString& name, const QVariant& value);

// A window's handler that windows of lower units call by name ("FormMain", "SpeedButton2Click"):
// the window registers it when it is created, and it goes with the window's registration.
// False when no such handler is registered (the window is not built).
void RegisterHandler(const QString& window, const QString& handler, std::function<void(const QVariant&)> run);
bool CallHandler(const QString& window, const QString& handler, const QVariant& value = QVariant());
