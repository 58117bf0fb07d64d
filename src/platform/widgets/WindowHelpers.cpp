/*
 * Implements the shared window helpers declared in the header. Each works alone on its arguments
 * or on Qt's global state, such as the active window and the screens, and none keeps state between
 * calls. The validator rewrites the whole text on every edit. The key and activation tests only
 * answer yes or no, so the caller decides what to drop or ignore.
 */
#include "platform/widgets/WindowHelpers.h"

#include "platform/db/Dataset.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QKeyEvent>
#include <QWidget>

namespace widgets {

QValidator::State UpperCaseValidator::validate(QString& input, int& pos) const
{
    Q_UNUSED(pos);
    input = input.toUpper();
    return Acceptable;
}

QString fieldText(db::Dataset* ds, const char* field)
{
    if (!ds || !ds->active())
        return QString();
    db::Field* f = ds->findField(QString::fromLatin1(field));
    return f ? f->text() : QString();
}

bool isAltF4(int key, Qt::KeyboardModifiers shift)
{
    // KeypadModifier is masked out, so F4 flagged as a keypad key still matches, but any other
    // modifier added to Alt fails: Alt+Shift+F4 gives AltModifier|ShiftModifier, which is not
    // AltModifier.
    return key == Qt::Key_F4 && (shift & ~Qt::KeypadModifier) == Qt::AltModifier;
}

bool activationLeftForOtherWindow(const QWidget* window)
{
    QWidget* now = QApplication::activeWindow();
    return now && now != window && !ui::boxShowing() && now->windowType() != Qt::Popup
           && now->windowType() != Qt::ToolTip;
}

void centreOnScreen(QWidget* window)
{
    // A window's position is that of its frame: the frame is what stands in the middle.
    if (const QScreen* s = window->screen() ? window->screen() : QGuiApplication::primaryScreen())
        window->move(s->availableGeometry().center() - QRect(QPoint(), window->frameGeometry().size()).center());
}

} // namespace widgets
