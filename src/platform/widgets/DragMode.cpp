#include "platform/widgets/DragMode.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>
#include <vector>

namespace {

const char* const kModeProperty = "kvDragMode";
const char* const kPolicyProperty = "kvDragModeFocusPolicy";

// Swallows left mouse presses aimed at a locked control or any of its parts.
class DragLock : public QObject {
public:
    explicit DragLock(QWidget* owner) : QObject(owner) { setObjectName(QStringLiteral("kvDragLock")); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease:
            return static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
        case QEvent::ChildAdded: {
            auto* ce = static_cast<QChildEvent*>(event);
            if (auto* w = qobject_cast<QWidget*>(ce->child()))
                lock(w);
            return false;
        }
        default:
            return false;
        }
    }

    void lock(QWidget* w)
    {
        w->installEventFilter(this);
        // A click must not give the focus either; the Tab key still may.
        if (!w->property(kPolicyProperty).isValid()) {
            w->setProperty(kPolicyProperty, int(w->focusPolicy()));
            if (w->focusPolicy() & Qt::ClickFocus)
                w->setFocusPolicy(Qt::FocusPolicy(w->focusPolicy() & ~Qt::ClickFocus));
        }
        m_locked.push_back(w);
        for (QWidget* child : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            lock(child);
    }

    void unlockAll()
    {
        for (const QPointer<QWidget>& w : m_locked) {
            if (!w)
                continue;
            w->removeEventFilter(this);
            QVariant p = w->property(kPolicyProperty);
            if (p.isValid()) {
                w->setFocusPolicy(Qt::FocusPolicy(p.toInt()));
                w->setProperty(kPolicyProperty, QVariant());
            }
        }
        m_locked.clear();
    }

private:
    std::vector<QPointer<QWidget>> m_locked;
};

} // namespace

void setDragMode(QWidget* control, DragMode mode)
{
    if (!control || dragMode(control) == mode)
        return;
    control->setProperty(kModeProperty, int(mode));
    auto* lock = control->findChild<DragLock*>(QStringLiteral("kvDragLock"), Qt::FindDirectChildrenOnly);
    if (mode == DragMode::Automatic) {
        if (!lock)
            lock = new DragLock(control);
        lock->lock(control);
    } else if (lock) {
        lock->unlockAll();
        delete lock;
    }
}

DragMode dragMode(const QWidget* control)
{
    if (!control)
        return DragMode::Manual;
    QVariant v = control->property(kModeProperty);
    return v.isValid() ? DragMode(v.toInt()) : DragMode::Manual;
}
