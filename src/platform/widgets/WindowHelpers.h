#pragma once
// Small helpers that every window of the program uses: key guards, activation, placing,
// the upper-case validator and the guard around handlers that Qt calls.

#include "platform/db/DbError.h"
#include "platform/widgets/DataLink.h"

#include <QKeyEvent>
#include <QString>
#include <QValidator>
#include <exception>

class QEvent;
class QObject;
class QWidget;

namespace db {
class Dataset;
}

namespace widgets {

// Turns every letter typed or pasted into an edit into a capital.
class UpperCaseValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override;
};

// The text of a field of the dataset's current row as the field shows it ("" when there is
// no row or no such field).
QString fieldText(db::Dataset* ds, const char* field);

// F4 with Alt as the only modifier: the key that the windows' key guards drop.
bool isAltF4(int key, Qt::KeyboardModifiers shift);
// Alt+F4 or Escape: the keys that a window closed only by its own buttons swallows.
inline bool isCloseKey(const QKeyEvent* event)
{
    return isAltF4(event->key(), event->modifiers()) || event->key() == Qt::Key_Escape;
}

// Runs a window's key guard (its FormKeyDown) on a key event: true when the guard dropped the
// key (set it to 0), which then goes no further.
template <class W>
bool keyDropped(QKeyEvent* event, W* window, void (W::*formKeyDown)(int& key, Qt::KeyboardModifiers shift))
{
    int key = event->key();
    (window->*formKeyDown)(key, event->modifiers());
    return key == 0;
}

// At a window's deactivation: true when the activation went to another window of the program
// (the window that takes it is already the active one); a message box of the program, a popup
// list or a tooltip is not another window.
bool activationLeftForOtherWindow(const QWidget* window);

// Moves a window, its frame included, to the middle of the available area of its screen (of
// the primary screen while it has none).
void centreOnScreen(QWidget* window);

// Runs a handler that Qt calls: an exception must not leave it. An engine error is shown,
// a silent abort ends the handler quietly.
template <class F>
void guarded(F&& f)
{
    try {
        f();
    } catch (const db::AbortException&) {
    } catch (const std::exception& e) {
        showError(e);
    }
}

} // namespace widgets
