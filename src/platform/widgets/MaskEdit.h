#pragma once
// A masked edit, as the date boxes use it: the mask "##/##/####" keeps its literals ("/")
// in the text and shows an unfilled place as "_". Reading the text gives the literals and
// a blank for every unfilled place: an untouched date box reads "  /  /    ", a half-typed
// one "12/0 /    ". Setting a text fills the places from its digits.
//
// Mask characters: "0" a required digit, "9" and "#" an optional digit (the program's dates
// take digits only), anything else a literal. A mask may end with ";1;_" or ";0;_" (keep
// literals, blank character), as written in the windows' descriptions.
//
// A blank box always takes typing from its first place: setting an empty text, entering the
// box and clicking into it put the cursor there (otherwise it would stand after the last
// place, where every typed digit is dropped).

#include "platform/widgets/DataLink.h"

#include <QLineEdit>

class MaskEdit : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)
    Q_PROPERTY(QString editMask READ editMask WRITE setEditMask)
public:
    explicit MaskEdit(QWidget* parent = nullptr);

    void setEditMask(const QString& mask);
    QString editMask() const { return m_mask; }

    // The text with its literals and a blank for every unfilled place.
    QString text() const;
    void setText(const QString& text);
    // The text as shown, unfilled places as "_".
    QString maskedText() const { return QLineEdit::displayText(); }
    // No place is filled.
    bool isBlank() const;

    KeyPressEvent onKeyPress;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void cursorToFirstPlaceWhenBlank();

    QString m_mask;
    QChar m_blank = QLatin1Char('_');
};
