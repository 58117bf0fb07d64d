/*
 * Turns the windows' mask notation into a Qt input mask and maps text both ways between spaces and
 * the mask's blank character, so callers see unfilled places as spaces. After setText, focus-in
 * and a mouse press, the cursor goes back to the first place whenever no place is filled. Key
 * presses pass through onKeyPress as in the plain edit.
 */
#include "platform/widgets/MaskEdit.h"

#include <QKeyEvent>

namespace {

// Characters with a meaning in Qt masks; such a literal is escaped with a backslash.
bool isQtMaskChar(QChar c)
{
    return QStringLiteral("AaNnXx90DdHhBb#><!{}[]\\").contains(c);
}

} // namespace

MaskEdit::MaskEdit(QWidget* parent) : QLineEdit(parent) {}

void MaskEdit::setEditMask(const QString& mask)
{
    m_mask = mask;
    const QStringList parts = mask.split(';');
    const QString picture = parts.value(0);
    // The blank is the first character of the third ';' part, else '_': "##/##/####;1;_" gives
    // '_'.
    m_blank = parts.size() > 2 && !parts[2].isEmpty() ? parts[2].at(0) : QLatin1Char('_');
    QString qt;
    for (QChar c : picture) {
        // The digit marks swap: "##/##/####" becomes Qt's "00/00/0000", and "00" becomes "99".
        if (c == '0')
            qt += '9';          // required digit
        else if (c == '9' || c == '#')
            qt += '0';          // optional digit
        else if (c == '!' || c == '<' || c == '>')
            continue;           // case and alignment marks: nothing to keep for digits
        else if (isQtMaskChar(c))
            qt += QStringLiteral("\\") + c;
        else
            qt += c;
    }
    // An empty picture clears the Qt mask; otherwise the blank follows after ';'.
    setInputMask(qt.isEmpty() ? QString() : qt + ';' + m_blank);
}

QString MaskEdit::text() const
{
    if (inputMask().isEmpty())
        return QLineEdit::text();
    QString t = QLineEdit::displayText();
    // Every unfilled place reads as a blank; the literals stay.
    t.replace(m_blank, QLatin1Char(' '));
    return t;
}

void MaskEdit::setText(const QString& text)
{
    if (inputMask().isEmpty()) {
        QLineEdit::setText(text);
        return;
    }
    // Blanks of the text leave their places unfilled.
    QString t = text;
    // Spaces become the blank, so those places stay unfilled.
    t.replace(QLatin1Char(' '), m_blank);
    QLineEdit::setText(t);
    cursorToFirstPlaceWhenBlank();
}

void MaskEdit::cursorToFirstPlaceWhenBlank()
{
    if (!inputMask().isEmpty() && !hasSelectedText() && isBlank())
        setCursorPosition(0);
}

void MaskEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    cursorToFirstPlaceWhenBlank();
}

void MaskEdit::mousePressEvent(QMouseEvent* event)
{
    // The base press places the cursor first; a blank box then moves it back to the first place.
    QLineEdit::mousePressEvent(event);
    cursorToFirstPlaceWhenBlank();
}

bool MaskEdit::isBlank() const
{
    const QString shown = QLineEdit::displayText();
    // With the marks removed, the picture lines up with the shown text position by position, as
    // setEditMask drops the same marks; only digit places are checked.
    const QString picture = m_mask.section(';', 0, 0).remove('!').remove('<').remove('>');
    for (int i = 0; i < shown.size() && i < picture.size(); ++i) {
        const QChar p = picture.at(i);
        const bool place = p == '0' || p == '9' || p == '#';
        if (place && shown.at(i) != m_blank)
            return false;
    }
    return true;
}

void MaskEdit::keyPressEvent(QKeyEvent* event)
{
    QChar key = widgets::runKeyPress(onKeyPress, event);
    const QChar typed = widgets::keyChar(event);
    if (!typed.isNull() && key.isNull())
        return;
    if (!key.isNull() && key != typed) {
        QKeyEvent changed(event->type(), key == QChar(8) ? Qt::Key_Backspace : 0, event->modifiers(),
                          QString(key), event->isAutoRepeat(), ushort(event->count()));
        QLineEdit::keyPressEvent(&changed);
        return;
    }
    QLineEdit::keyPressEvent(event);
}
