#include "platform/widgets/DragMode.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>
#include <vector>

namespace {

const char* const kModeProperty = "kvDragMode";
const char* const kPolicyProperty = "kvDragModeFocusPolicy";

// Swallows left mouse presses aimed at a locked control or any of its parts, and keeps a
// click from giving them the focus (the Tab key still may).
//
// The focus policies are put back exactly as they were. A widget with a focus proxy (a scroll
// area's viewport, whose proxy is the memo or grid itself; the line edit of a spin box or of
// an editable combo box) passes every setFocusPolicy on to its proxy, so setting its own
// policy also sets its proxy's. Therefore every policy is noted before any is changed, only
// the policies that take clicks are changed, and on release each widget is set back followed
// by the whole chain of its proxies, so that the last value each one receives is its own.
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
        case QEvent::ChildAdded:
            // The child is still being built: its own focus policy and proxy are set by its
            // constructors after this. It is locked once it is whole.
            if (auto* w = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child())) {
                QPointer<QWidget> child = w;
                QMetaObject::invokeMethod(
                    this, [this, child] {
                        if (child)
                            lock(child);
                    },
                    Qt::QueuedConnection);
            }
            return false;
        default:
            return false;
        }
    }

    // Locks the widget and everything in it.
    void lock(QWidget* root)
    {
        std::vector<QWidget*> tree{root};
        const QList<QWidget*> inside = root->findChildren<QWidget*>();
        tree.insert(tree.end(), inside.begin(), inside.end());
        // 1. Every policy as it is now, the proxies' included, before any is changed.
        for (QWidget* w : tree)
            for (QWidget* x = w; x; x = x->focusProxy())
                note(x);
        // 2. Clicks off.
        for (QWidget* w : tree) {
            if (!m_filtered.contains(w)) {
                w->installEventFilter(this);
                m_filtered.push_back(w);
            }
            const Qt::FocusPolicy own = saved(w);
            if (own & Qt::ClickFocus)
                w->setFocusPolicy(Qt::FocusPolicy(own & ~Qt::ClickFocus));
        }
    }

    void unlockAll()
    {
        for (const QPointer<QWidget>& w : m_filtered)
            if (w)
                w->removeEventFilter(this);
        for (const QPointer<QWidget>& w : m_noted)
            for (QWidget* x = w; x; x = x->focusProxy())
                if (x->property(kPolicyProperty).isValid())
                    x->setFocusPolicy(saved(x));
        for (const QPointer<QWidget>& w : m_noted)
            if (w)
                w->setProperty(kPolicyProperty, QVariant());
        m_filtered.clear();
        m_noted.clear();
    }

private:
    void note(QWidget* w)
    {
        if (w->property(kPolicyProperty).isValid())
            return;
        w->setProperty(kPolicyProperty, int(w->focusPolicy()));
        m_noted.push_back(w);
    }
    static Qt::FocusPolicy saved(const QWidget* w) { return Qt::FocusPolicy(w->property(kPolicyProperty).toInt()); }

    std::vector<QPointer<QWidget>> m_noted;    // the widgets whose policy this lock holds
    QList<QPointer<QWidget>> m_filtered;       // the widgets whose clicks it swallows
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
