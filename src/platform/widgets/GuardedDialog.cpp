/*
 * Lets a close through only when mayClose(), run under guarded, agrees. m_closing marks that
 * granted close, so reject() hides the dialog only while the base close runs it.
 */
#include "platform/widgets/GuardedDialog.h"

#include "platform/widgets/WindowHelpers.h"

#include <QCloseEvent>

namespace widgets {

void GuardedDialog::closeEvent(QCloseEvent* event)
{
    bool ok = false;
    guarded([&] { ok = mayClose(); });
    if (!ok) {
        event->ignore();
        return;
    }
    m_closing = true;
    QDialog::closeEvent(event);
    m_closing = false;
}

void GuardedDialog::reject()
{
    if (m_closing)
        QDialog::reject();
}

} // namespace widgets
