/*
 * Shows a recording's pages one under another in a scroll area and lets the user move through
 * them. PreviewPages converts the paper size in cm to pixels from the viewport's logical DPI and
 * the zoom, with kGap pixels around and between the pages. The scroll bar ranges follow from that
 * layout, and the current page is worked out from the vertical scroll position. Each paint draws
 * only the pages that meet the dirty rectangle, through renderPage. PreviewDialog adds a toolbar
 * for navigation, zoom and print, and keeps a page-number spin box in step with the scroll
 * position. Signal blockers stop the spin box and the scroll area from driving each other in a
 * loop.
 */
#include "platform/report/Preview.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <exception>

namespace report {

namespace {
constexpr double kCmPerInch = 2.54;
constexpr int kGap = 12;     // pixels around and between the pages
constexpr double kZoomStep = 1.25;
} // namespace

PreviewPages::PreviewPages(const Recording& recording, QWidget* parent)
    : QAbstractScrollArea(parent), m_recording(recording)
{
    setObjectName(QStringLiteral("PreviewPages"));
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
    verticalScrollBar()->setSingleStep(20);
    horizontalScrollBar()->setSingleStep(20);
}

QSizeF PreviewPages::pagePixels() const
{
    // Pixels per cm at this zoom, e.g. 96 dpi at zoom 1 gives about 37.8, so a 21 cm wide page is
    // about 794 pixels.
    const double perCmX = viewport()->logicalDpiX() / kCmPerInch * m_zoom;
    const double perCmY = viewport()->logicalDpiY() / kCmPerInch * m_zoom;
    return QSizeF(m_recording.paperCm.width() * perCmX, m_recording.paperCm.height() * perCmY);
}

double PreviewPages::pageStep() const { return pagePixels().height() + kGap; }

void PreviewPages::updateScrollBars()
{
    const QSizeF page = pagePixels();
    // The width is one page plus a gap on each side. The height is one step (page plus gap) per
    // page plus the top gap, e.g. 3 pages of 1123 px give 3 × 1135 + 12 = 3417.
    const int totalW = int(std::ceil(page.width())) + 2 * kGap;
    const int totalH = int(std::ceil(pageStep() * pageCount())) + kGap;
    const QSize view = viewport()->size();
    // When the content fits in the view, the range stays at 0 instead of going negative.
    horizontalScrollBar()->setRange(0, std::max(0, totalW - view.width()));
    horizontalScrollBar()->setPageStep(view.width());
    verticalScrollBar()->setRange(0, std::max(0, totalH - view.height()));
    verticalScrollBar()->setPageStep(view.height());
}

void PreviewPages::setZoomFactor(double zoom)
{
    // Zoom stays between 0.1 and 8. An unchanged value returns early and skips the relayout.
    zoom = std::clamp(zoom, 0.1, 8.0);
    if (zoom == m_zoom)
        return;
    // The page is read before the zoom changes, so the same page is back at the top after the
    // scroll range is recomputed.
    const int page = currentPage();
    m_zoom = zoom;
    updateScrollBars();
    setCurrentPage(page);
    viewport()->update();
}

int PreviewPages::currentPage() const
{
    if (pageCount() == 0)
        return 0;
    // A page counts as current once its top is within a third of a step below the view's top. With
    // a step of 1135, the value 757 gives page 2 and the value 700 gives page 1.
    const int at = int((verticalScrollBar()->value() + pageStep() / 3) / pageStep());
    return std::clamp(at + 1, 1, pageCount());
}

void PreviewPages::setCurrentPage(int page)
{
    if (pageCount() == 0)
        return;
    page = std::clamp(page, 1, pageCount());
    // The scroll bar clamps the value to its range, so the last pages may not reach the top of the
    // view.
    verticalScrollBar()->setValue(int(pageStep() * (page - 1)));
}

void PreviewPages::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

// Instead of moving pixels, the whole viewport is repainted, because paintEvent places the pages
// from the scroll bar values. The signal fires on every scroll, horizontal ones included.
void PreviewPages::scrollContentsBy(int, int)
{
    viewport()->update();
    emit currentPageChanged(currentPage());
}

void PreviewPages::paintEvent(QPaintEvent* event)
{
    m_painted.clear();
    QPainter painter(viewport());
    const QSizeF page = pagePixels();
    const double step = pageStep();
    const int width = viewport()->width();
    // The page is centred when it fits with its gaps. Otherwise it follows the horizontal scroll
    // bar.
    const double left = page.width() + 2 * kGap <= width ? (width - page.width()) / 2
                                                          : kGap - horizontalScrollBar()->value();
    const double top = kGap - verticalScrollBar()->value();
    const QRect dirty = event->rect();
    // Only the pages that meet the part to be painted.
    const int first = std::max(0, int(std::floor((dirty.top() - top) / step)));
    const int last = std::min(pageCount() - 1, int(std::floor((dirty.bottom() - top) / step)));
    for (int i = first; i <= last; ++i) {
        const QRectF paper(left, top + i * step, page.width(), page.height());
        // The dirty rectangle may still miss the page sideways, or fall in the gap under it.
        if (!paper.intersects(dirty))
            continue;
        // The shadow is a translucent rectangle offset by 3 pixels, drawn before the white paper
        // covers most of it.
        painter.fillRect(paper.translated(3, 3), QColor(0, 0, 0, 80));
        painter.fillRect(paper, Qt::white);
        painter.save();
        painter.setClipRect(paper);
        painter.translate(paper.topLeft());
        // renderPage maps cm to pixels through the viewport's DPI, so scaling by the zoom gives
        // the same size as pagePixels().
        painter.scale(m_zoom, m_zoom);
        try {
            renderPage(painter, m_recording.pages.at(i));
        } catch (const std::exception&) {
            // A page that cannot be drawn stays blank; the others are still shown.
        }
        painter.restore();
        // Numbers are stored 1-based, matching currentPage().
        m_painted.append(i + 1);
    }
}

PreviewDialog::PreviewDialog(const Recording& recording, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ReportPreview"));
    setWindowTitle(QStringLiteral("Report Preview"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    m_pages = new PreviewPages(recording, this);

    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("PreviewToolBar"));
    QStyle* st = style();
    // Each action's object name is its visible text.
    auto add = [&](QStyle::StandardPixmap icon, const QString& text, auto slot) {
        QAction* a = bar->addAction(st->standardIcon(icon), text);
        a->setObjectName(text);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    add(QStyle::SP_MediaSkipBackward, QStringLiteral("First page"), [this] { showPage(1); });
    add(QStyle::SP_MediaSeekBackward, QStringLiteral("Previous page"),
        [this] { showPage(m_pages->currentPage() - 1); });
    m_pageBox = new QSpinBox(bar);
    m_pageBox->setObjectName(QStringLiteral("PageNumber"));
    // With no pages the range is 0 to 0, so the box shows 0.
    m_pageBox->setRange(m_pages->pageCount() > 0 ? 1 : 0, m_pages->pageCount());
    m_pageBox->setButtonSymbols(QAbstractSpinBox::NoButtons);
    // Without tracking, valueChanged fires only on Enter or when focus leaves, not on each typed
    // digit.
    m_pageBox->setKeyboardTracking(false);
    m_pageBox->setAlignment(Qt::AlignRight);
    bar->addWidget(m_pageBox);
    m_pageOf = new QLabel(QStringLiteral(" / %1 ").arg(m_pages->pageCount()), bar);
    bar->addWidget(m_pageOf);
    add(QStyle::SP_MediaSeekForward, QStringLiteral("Next page"),
        [this] { showPage(m_pages->currentPage() + 1); });
    add(QStyle::SP_MediaSkipForward, QStringLiteral("Last page"), [this] { showPage(m_pages->pageCount()); });
    bar->addSeparator();
    add(QStyle::SP_ArrowUp, QStringLiteral("Zoom in"),
        [this] { m_pages->setZoomFactor(m_pages->zoomFactor() * kZoomStep); });
    add(QStyle::SP_ArrowDown, QStringLiteral("Zoom out"),
        [this] { m_pages->setZoomFactor(m_pages->zoomFactor() / kZoomStep); });
    add(QStyle::SP_BrowserReload, QStringLiteral("Actual size"), [this] { m_pages->setZoomFactor(1.0); });
    bar->addSeparator();
    add(QStyle::SP_DialogSaveButton, QStringLiteral("Print"), [this] { print(); });
    add(QStyle::SP_DialogCloseButton, QStringLiteral("Close"), [this] { reject(); });

    connect(m_pageBox, &QSpinBox::valueChanged, this, [this](int p) {
        // The jump happens only when the typed page differs from the current one.
        if (p != m_pages->currentPage())
            showPage(p);
    });
    connect(m_pages, &PreviewPages::currentPageChanged, this, [this](int p) {
        // The blocker keeps this update from firing valueChanged and scrolling the view again.
        const QSignalBlocker block(m_pageBox);
        m_pageBox->setValue(p);
    });
    m_pageBox->setValue(m_pages->currentPage());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_pages, 1);
}

void PreviewDialog::showPage(int page)
{
    // The page is clamped by setCurrentPage, and the box then shows the page actually reached,
    // e.g. 0 becomes 1.
    m_pages->setCurrentPage(page);
    const QSignalBlocker block(m_pageBox);
    m_pageBox->setValue(m_pages->currentPage());
}

void PreviewDialog::print()
{
    // With no callback set, the button does nothing.
    if (!onPrint)
        return;
    try {
        onPrint();
    } catch (const std::exception&) {
        // The print action shows its own failures; nothing may leave the button's handler.
    }
}

} // namespace report
