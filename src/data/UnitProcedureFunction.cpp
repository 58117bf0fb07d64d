#include "data/UnitProcedureFunction.h"

#include "platform/widgets/DBEdit.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DBNavigator.h"

#include <QApplication>
#include <QWidget>

namespace {

bool takesTabFocus(QWidget* w, QWidget* form)
{
    return (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(form) && w->isVisible()
        && w->window() == form->window() && !w->focusProxy();
}

// The next control in tab order after the focused one that is a tab stop; after the last
// one, the first one again.
void focusNextControl(QWidget* form)
{
    QWidget* current = form->focusWidget();
    if (!current)
        current = form;
    QWidget* w = current;
    for (;;) {
        w = w->nextInFocusChain();
        if (!w || w == current)
            return;
        if (takesTabFocus(w, form) && (form->isAncestorOf(w) || w == form)) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

} // namespace

void EnterAsTab(QWidget* form, QChar& key, int currentLength, int maxLength)
{
    if (key != QChar(13) || !form)
        return;
    // Keys are delivered one at a time from the window system: no second Enter is waiting in
    // a queue to be removed, and swallowing the key keeps it from reaching anything else.
    if (!qobject_cast<DBGrid*>(form->focusWidget())) {
        key = QChar(0);
        focusNextControl(form);
    }
    if (!qobject_cast<DBEdit*>(form->focusWidget()) && currentLength == maxLength)
        key = QChar(0);
}

void EnableEditNavigator(DBNavigator* browse, DBNavigator* save)
{
    if (save)
        save->setEnabled(true);
    if (browse)
        browse->setEnabled(false);
}

void EnableBrowseNavigator(DBNavigator* browse, DBNavigator* save)
{
    if (save)
        save->setEnabled(false);
    if (browse)
        browse->setEnabled(true);
}
