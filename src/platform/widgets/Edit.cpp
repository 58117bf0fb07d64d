/*
 * Runs each key press through onKeyPress and the char case before the line edit sees it, limits
 * the text in characters through a WidthValidator that reads m_most, and checks an amount text
 * when a dialog reads it.
 */
#include "platform/widgets/Edit.h"

#include "platform/db/DbError.h"
#include "platform/db/Money.h"
#include "platform/db/TextWidth.h"
#include "platform/widgets/WidthValidator.h"

#include <QKeyEvent>

Edit::Edit(QWidget* parent) : QLineEdit(parent)
{
    // Qt's own limit is set high; the real limit is m_most, which the validator reads through a
    // pointer, so setMaxChars needs no new validator.
    QLineEdit::setMaxLength(32767);
    setValidator(new widgets::WidthValidator(&m_most, this));
}

int Edit::textLength() const { return db::charCount(QLineEdit::text()); }

void Edit::keyPressEvent(QKeyEvent* event)
{
    QChar key = widgets::runKeyPress(onKeyPress, event);
    const QChar typed = widgets::keyChar(event);
    if (!typed.isNull() && key.isNull())
        return; // swallowed by the handler
    // Backspace, Enter and Escape codes pass untouched by the char case.
    if (!key.isNull() && key != QChar(8) && key != QChar(13) && key != QChar(27))
        key = widgets::applyCharCase(key, m_charCase);
    if (!key.isNull() && key != typed) {
        QKeyEvent changed(event->type(), key == QChar(8) ? Qt::Key_Backspace : 0, event->modifiers(), QString(key),
                          event->isAutoRepeat(), ushort(event->count()));
        QLineEdit::keyPressEvent(&changed);
        return;
    }
    QLineEdit::keyPressEvent(event);
}

bool Edit::takeAmount()
{
    const QString t = QLineEdit::text();
    // A blank text, or any text of an edit that is not a plain-amount one, may always be read.
    if (!m_plainAmount || t.trimmed().isEmpty() || db::storableAmount(t))
        return true;
    widgets::showError(db::DbError(db::code::FieldError, QStringLiteral("'%1' is not a valid floating point value").arg(t)));
    setFocus(Qt::OtherFocusReason);
    selectAll();
    return false;
}
