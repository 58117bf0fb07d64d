#include "platform/widgets/ScreenFit.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace widgets {

namespace {

const char* const kFitterName = "kvScreenFit";

class ScreenFit : public QObject {
public:
    explicit ScreenFit(QWidget* window) : QObject(window), m_window(window), m_design(window->size())
    {
        setObjectName(QLatin1String(kFitterName));
        window->installEventFilter(this);
    }

    QScrollArea* area() const { return m_area; }
    QSize designSize() const { return m_design; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The show event comes before the window is mapped: its size and place can still change.
        if (watched == m_window && event->type() == QEvent::Show && !event->spontaneous())
            fit();
        return false;
    }

private:
    // The screen the window opens on: the one under its middle, else its own, else the first.
    QScreen* screen() const
    {
        QScreen* s = QGuiApplication::screenAt(m_window->geometry().center());
        if (!s)
            s = m_window->screen();
        return s ? s : QGuiApplication::primaryScreen();
    }

    // The window manager's frame around the window: as reported once the window has been
    // mapped, else a title bar and thin borders, as most window managers draw them.
    QMargins frame() const
    {
        if (const QWindow* handle = m_window->windowHandle(); handle && !handle->frameMargins().isNull())
            return handle->frameMargins();
        if (m_window->windowFlags() & Qt::FramelessWindowHint)
            return {};
        const int border = 4;
        const int title = std::max(24, m_window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, m_window));
        return {border, title + border, border, border};
    }

    void fit()
    {
        QScreen* s = screen();
        if (!s)
            return;
        const QRect work = s->availableGeometry();
        const QMargins f = frame();
        const QSize room(work.width() - f.left() - f.right(), work.height() - f.top() - f.bottom());
        QSize size = m_design;
        if (size.width() > room.width() || size.height() > room.height()) {
            wrap();
            size = scrolledSize(room);
        }
        if (m_window->size() != size || m_window->minimumSize() != size || m_window->maximumSize() != size)
            m_window->setFixedSize(size);
        if (m_area)
            m_area->setGeometry(QRect(QPoint(0, 0), size));

        // Inside the work area, frame and all, moved as little as it takes.
        const QPoint at = m_window->pos(); // the frame's top left
        const int right = work.x() + work.width() - (size.width() + f.left() + f.right());
        const int bottom = work.y() + work.height() - (size.height() + f.top() + f.bottom());
        const QPoint inside(std::max(work.x(), std::min(at.x(), right)), std::max(work.y(), std::min(at.y(), bottom)));
        if (inside != at)
            m_window->move(inside);
    }

    // The window's size on a work area of that room: the controls and the scroll bars they
    // need, no larger than the room.
    QSize scrolledSize(const QSize& room) const
    {
        const int bar = m_window->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_area);
        bool across = m_design.width() > room.width();
        bool down = m_design.height() > room.height();
        // A bar takes room from the other direction, which may then need its bar too.
        for (int i = 0; i < 2; ++i) {
            across = across || m_design.width() + (down ? bar : 0) > room.width();
            down = down || m_design.height() + (across ? bar : 0) > room.height();
        }
        const QSize wanted(m_design.width() + (down ? bar : 0), m_design.height() + (across ? bar : 0));
        return wanted.boundedTo(room);
    }

    // Moves the window's controls, as they stand, into a scroll area that fills the window.
    void wrap()
    {
        if (m_area)
            return;
        const QList<QWidget*> controls = m_window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        // A control that moves loses the focus: the window's focus control gets it back.
        QPointer<QWidget> focus = m_window->focusWidget();
        m_area = new QScrollArea(m_window);
        m_area->setObjectName(QStringLiteral("screenFitArea"));
        m_area->setFrameShape(QFrame::NoFrame);
        m_area->setFocusPolicy(Qt::NoFocus);
        m_area->setWidgetResizable(false);
        auto* content = new QWidget;
        content->setObjectName(QStringLiteral("screenFitContent"));
        content->setFixedSize(m_design);
        // The content is in the window before the controls move, so that they stay in the
        // window's tab order.
        m_area->setWidget(content);
        m_area->setGeometry(m_window->rect());
        for (QWidget* c : controls) {
            if (c->isWindow())
                continue;
            const bool shown = c->isVisibleTo(m_window);
            const QRect at = c->geometry();
            c->setParent(content);
            c->setGeometry(at);
            c->setVisible(shown);
        }
        m_area->show();
        if (focus && focus->window() == m_window)
            focus->setFocus(Qt::OtherFocusReason);
        // A control that takes the focus is scrolled into sight.
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
            if (m_area && now && m_area->widget() && m_area->widget()->isAncestorOf(now))
                m_area->ensureWidgetVisible(now, 8, 8);
        });
    }

    QWidget* m_window;
    QSize m_design;
    QPointer<QScrollArea> m_area;
};

ScreenFit* fitterOf(const QWidget* window)
{
    // Found by its name: it has no meta-object of its own to be told apart by.
    QObject* f = window ? window->findChild<QObject*>(QLatin1String(kFitterName), Qt::FindDirectChildrenOnly) : nullptr;
    return static_cast<ScreenFit*>(f);
}

} // namespace

void fitToScreenWhenShown(QWidget* window)
{
    if (window && !fitterOf(window))
        new ScreenFit(window);
}

QScrollArea* screenFitArea(const QWidget* window)
{
    const ScreenFit* f = fitterOf(window);
    return f ? f->area() : nullptr;
}

QSize screenFitDesignSize(const QWidget* window)
{
    const ScreenFit* f = fitterOf(window);
    return f ? f->designSize() : QSize();
}

} // namespace widgets
