#include "platform/widgets/DragMode.h"

#include <QEvent>
#include <QHash>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>
#include <vector>

namespace {

const char* const kModeProperty = "kvDragMode";

// The focus policy each locked widget had before any lock changed it, whichever lock noted it.
// A widget destroyed while noted leaves a dead pointer behind: an entry counts only while its
// widget is the one that was noted.
struct SavedPolicy {
    QPointer<QWidget> widget;
    Qt::FocusPolicy policy;
};
QHash<const QWidget*, SavedPolicy>& savedPolicies()
{
    static QHash<const QWidget*, SavedPolicy> saved;
    return saved;
}
const SavedPolicy* savedOf(const QWidget* w)
{
    const auto it = savedPolicies().constFind(w);
    return it != savedPolicies().cend() && it->widget == w ? &*it : nullptr;
}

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
            QPointer<QWidget>& filtered = m_filtered[w];
            if (filtered != w) { // not yet, or a widget that has since gone held this address
                w->installEventFilter(this);
                filtered = w;
            }
            const Qt::FocusPolicy own = savedOf(w)->policy;
            if (own & Qt::ClickFocus)
                w->setFocusPolicy(Qt::FocusPolicy(own & ~Qt::ClickFocus));
        }
    }

    void unlockAll()
    {
        for (const QPointer<QWidget>& w : std::as_const(m_filtered))
            if (w)
                w->removeEventFilter(this);
        for (const Noted& n : m_noted)
            for (QWidget* x = n.widget; x; x = x->focusProxy())
                if (const SavedPolicy* s = savedOf(x))
                    x->setFocusPolicy(s->policy);
        forget();
        m_filtered.clear();
    }

    ~DragLock() override { forget(); }

private:
    struct Noted {
        QPointer<QWidget> widget;
        const QWidget* key;
    };
    void note(QWidget* w)
    {
        if (savedOf(w))
            return;
        savedPolicies().insert(w, SavedPolicy{w, w->focusPolicy()});
        m_noted.push_back({w, w});
    }
    // The policies this lock noted are no longer held (their widgets alive or not).
    void forget()
    {
        for (const Noted& n : m_noted) {
            const auto it = savedPolicies().find(n.key);
            if (it != savedPolicies().end() && (it->widget == n.widget || !it->widget))
                savedPolicies().erase(it);
        }
        m_noted.clear();
    }

    std::vector<Noted> m_noted;                // the widgets whose policy this lock holds
    QHash<const QWidget*, QPointer<QWidget>> m_filtered; // the widgets whose clicks it swallows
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
