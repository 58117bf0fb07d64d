#pragma once
// A plain edit (not data-aware) as the dialogs use it: a key-press handler that sees every
// typed character first (onKeyPress), typed letters turned by a char case, and a limit in
// characters (a character beyond the basic plane counts once); what does not fit of a paste
// is left out.

#include "platform/widgets/DataLink.h"

#include <QLineEdit>

class Edit : public QLineEdit {
    Q_OBJECT
public:
    explicit Edit(QWidget* parent = nullptr);

    void setCharCase(widgets::CharCase c) { m_charCase = c; }
    widgets::CharCase charCase() const { return m_charCase; }
    // The most characters the edit takes; 0 for no limit.
    void setMaxChars(int most) { m_most = most > 0 ? most : 32767; }
    int maxChars() const { return m_most; }
    int textLength() const;

    KeyPressEvent onKeyPress;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    widgets::CharCase m_charCase = widgets::CharCase::Normal;
    int m_most = 32767;
};
