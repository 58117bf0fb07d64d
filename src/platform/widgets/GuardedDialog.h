#pragma once
// A window that closes only through its close guard: every close request (the close box,
// the window manager's close, Alt+F4 where it reaches the window) asks mayClose(), and
// Escape or any other rejection never closes it.

#include <QDialog>

namespace widgets {

class GuardedDialog : public QDialog {
    Q_OBJECT
public:
    using QDialog::QDialog;

public slots:
    void reject() override;

protected:
    // True lets the window close; a refusal shows its own message. An exception counts as a
    // refusal (and is shown).
    virtual bool mayClose() = 0;
    void closeEvent(QCloseEvent* event) override;

private:
    bool m_closing = false; // a close request was granted: reject() may hide
};

} // namespace widgets
