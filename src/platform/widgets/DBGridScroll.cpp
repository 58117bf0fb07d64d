// The grid's vertical scroll bar: where the rows shown stand in the dataset's whole list.
// The view's own bar scrolls the rows held and stays hidden; the bar the user sees takes its
// place beside the rows and is worked out from the rows held (counted near them in a short
// list, placed by estimate in a long one), never from a count of the whole list.

#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DBGridModel.h"

#include "platform/db/DataSource.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"

#include <QApplication>
#include <QSignalBlocker>
#include <cmath>

using namespace dbgridimpl;

void DBGrid::setUpListBar()
{
    // Rows scroll one at a time: the view's bar counts rows held.
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    m_listBar = new QScrollBar(Qt::Vertical, this);
    m_listBar->setObjectName(QStringLiteral("listScrollBar"));
    m_listBar->setRange(0, 0);
    // In the place of the view's own bar, which scrolls unseen.
    addScrollBarWidget(m_listBar, Qt::AlignBottom);
    verticalScrollBar()->hide();
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(m_listBar, &QAbstractSlider::actionTriggered, this, &DBGrid::listBarAction);
    connect(m_listBar, &QAbstractSlider::sliderMoved, this, &DBGrid::listBarDragged);
    connect(m_listBar, &QAbstractSlider::sliderReleased, this, &DBGrid::updateListBar);
    connect(verticalScrollBar(), &QAbstractSlider::valueChanged, this, &DBGrid::updateListBar);
    connect(verticalScrollBar(), &QAbstractSlider::rangeChanged, this, &DBGrid::updateListBar);
}

namespace {

// Names the list a dataset shows now: the state of the file, the order, the filter and the
// master's row. A list found too long to count stays so while its name is the same.
const char* const kLongListProperty = "longListShown";

QString listName(db::Dataset* ds)
{
    QString name = QString::number(ds->database() ? ds->database()->generation() : 0) + QChar(1) + ds->indexName()
        + QChar(1) + ds->indexFieldNames() + QChar(1) + (ds->filtered() ? ds->filter() : QString());
    if (db::DataSource* master = ds->masterSource()) {
        db::Dataset* md = master->dataSet();
        try {
            name += QChar(1) + QString::number(md && md->active() ? md->currentRowId() : 0);
        } catch (...) {
            return {};
        }
    }
    return name;
}

} // namespace

void DBGrid::findPlace()
{
    m_placeKnown = true;
    m_windowRank = -1;
    m_listRows = -1;
    db::Dataset* ds = dataSet();
    if (!ds || !ds->active() || m_window.empty()) {
        m_windowRank = 0;
        m_listRows = qint64(m_window.size());
        return;
    }
    if (m_windowAtStart && m_windowAtEnd) {
        m_windowRank = 0;
        m_listRows = qint64(m_window.size());
        return;
    }
    // Moving about a long list (a search, a locate) counts nothing more.
    const QString name = listName(ds);
    if (!name.isEmpty() && property(kLongListProperty).toString() == name)
        return;
    try {
        const qint64 before = m_windowAtStart ? 0 : ds->countBeside(m_window.front(), false, kCountedRows);
        if (before < kCountedRows) {
            m_windowRank = before;
            const qint64 after = m_windowAtEnd ? 0 : ds->countBeside(m_window.back(), true, kCountedRows - before);
            if (before + after < kCountedRows)
                m_listRows = before + qint64(m_window.size()) + after;
        }
        // A long list: placed by estimate.
        if (m_listRows < 0)
            setProperty(kLongListProperty, name);
    } catch (...) {
        m_windowRank = -1;
        m_listRows = -1;
        reportReadError(std::current_exception());
    }
}

double DBGrid::placeOfRow(int row)
{
    db::Dataset* ds = dataSet();
    if (!ds || row < 0 || row >= int(m_window.size()) || m_readFailed)
        return 0.5;
    try {
        return ds->placeOf(m_window[size_t(row)]);
    } catch (...) {
        reportReadError(std::current_exception());
        return 0.5;
    }
}

void DBGrid::updateListBar()
{
    if (!m_listBar || m_listBarBusy || !isVisible())
        return;
    db::Dataset* ds = dataSet();
    QScrollBar* inner = verticalScrollBar();
    bool wanted = false;
    int maximum = 0, value = 0, page = 1;
    if (ds && ds->active() && !m_window.empty()) {
        if (!m_placeKnown)
            findPlace();
        const int top = std::max(inner->value(), 0);
        if (m_listRows >= 0 && m_windowRank >= 0) {
            // A counted list: the bar measures rows, its value the first row shown.
            const qint64 notHeld = m_listRows - qint64(m_window.size());
            maximum = int(std::max<qint64>(0, inner->maximum() + notHeld));
            value = int(m_windowRank) + top;
            page = std::max(1, inner->pageStep());
            wanted = maximum > 0;
        } else {
            // A long list: the place of the first row shown, at the ends for certain.
            maximum = kPlaces;
            page = std::max(1, kPlaces * shownRows() / kCountedRows);
            wanted = true;
            if (top < int(m_window.size()) && m_window[size_t(top)].rowid == m_draggedRowid
                && m_windowGeneration == m_draggedGeneration)
                value = m_draggedPosition;
            else if (m_windowAtStart && top <= 0)
                value = 0;
            else if (m_windowAtEnd && top >= inner->maximum())
                value = kPlaces;
            else
                value = std::clamp(int(std::lround(placeOfRow(top) * kPlaces)), 1, kPlaces - 1);
        }
    }
    m_listBarBusy = true;
    {
        const QSignalBlocker quiet(m_listBar);
        m_listBar->setRange(0, maximum);
        m_listBar->setPageStep(page);
        m_listBar->setSingleStep(1);
        // While the user drags the thumb it stays where the mouse puts it.
        if (!m_listBar->isSliderDown())
            m_listBar->setValue(value);
    }
    const Qt::ScrollBarPolicy policy = wanted ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
    const bool relayout = verticalScrollBarPolicy() != policy;
    if (relayout)
        setVerticalScrollBarPolicy(policy);
    m_listBarBusy = false;
    // The rows shown changed with the bar's room: once more for the new page.
    if (relayout)
        updateListBar();
}

void DBGrid::scrollHeld(int rows)
{
    QScrollBar* inner = verticalScrollBar();
    const int to = inner->value() + rows;
    if (to > inner->maximum() && !m_windowAtEnd)
        extendWindow(true, std::max({to - inner->maximum(), shownRows(), kMinWindow}));
    else if (to < inner->minimum() && !m_windowAtStart)
        extendWindow(false, std::max({inner->minimum() - to, shownRows(), kMinWindow}));
    executeDelayedItemsLayout();
    // Rows read before the first ones moved the view's value with the rows it showed.
    inner->setValue(inner->value() + rows);
}

void DBGrid::listBarAction(int action)
{
    if (m_listBarBusy)
        return;
    const int page = std::max(1, verticalScrollBar()->pageStep());
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd: scrollHeld(1); break;
    case QAbstractSlider::SliderSingleStepSub: scrollHeld(-1); break;
    case QAbstractSlider::SliderPageStepAdd: scrollHeld(page); break;
    case QAbstractSlider::SliderPageStepSub: scrollHeld(-page); break;
    case QAbstractSlider::SliderToMinimum:
    case QAbstractSlider::SliderToMaximum: {
        db::Dataset* ds = dataSet();
        if (!ds || !ds->active() || pending())
            break;
        try {
            action == QAbstractSlider::SliderToMinimum ? ds->first() : ds->last();
        } catch (const std::exception& e) {
            widgets::showError(e);
        }
        break;
    }
    case QAbstractSlider::SliderMove: {
        if (m_listBar->isSliderDown())
            return; // a drag: listBarDragged
        // The wheel over the bar: rows scrolled as the wheel over the rows scrolls them.
        const int by = m_listBar->sliderPosition() - m_listBar->value();
        if (by == 0)
            return;
        const bool counted = m_listRows >= 0 && m_windowRank >= 0;
        const int lines = std::max(1, QApplication::wheelScrollLines());
        scrollHeld(counted ? by : (by > 0 ? lines : -lines));
        break;
    }
    default:
        return;
    }
    // The slider then takes the place worked out here rather than its own step's.
    updateListBar();
}

void DBGrid::listBarDragged(int position)
{
    db::Dataset* ds = dataSet();
    if (m_listBarBusy || !ds || !ds->active() || pending())
        return;
    const int maximum = m_listBar->maximum();
    const double place = maximum > 0 ? std::clamp(double(position) / maximum, 0.0, 1.0) : 0.0;
    const bool counted = m_placeKnown && m_listRows >= 0 && m_windowRank >= 0;
    try {
        if (counted) {
            // The row at the thumb's place; a counted list is short, so a read by position
            // there costs no more than the count did.
            const qint64 rank = std::llround(place * double(std::max<qint64>(m_listRows - 1, 0)));
            const qint64 at = rank - m_windowRank;
            // A row held that another copy has erased meanwhile is found by its place instead.
            if (at < 0 || at >= qint64(m_window.size()) || !ds->moveToRow(m_window[size_t(at)].rowid))
                ds->setRecNo(int(rank));
        } else {
            ds->moveToPlace(place);
        }
    } catch (const std::exception& e) {
        widgets::showError(e);
        return;
    }
    // The first row shown where the thumb says, the current one among the rows shown.
    updateListBar();
    if (counted && m_placeKnown && m_listRows >= 0 && m_windowRank >= 0) {
        // The row at the thumb's place first, with rows enough read around it to get there.
        scrollHeld(position - int(m_windowRank) - verticalScrollBar()->value());
    } else if (!counted) {
        // The row at the thumb's place at the top (the last page stops at the end).
        const int row = currentRow();
        if (row >= 0 && row < int(m_window.size())) {
            scrollHeld(row - verticalScrollBar()->value());
            const int top = verticalScrollBar()->value();
            if (top >= 0 && top < int(m_window.size())) {
                m_draggedRowid = m_window[size_t(top)].rowid;
                m_draggedPosition = position;
                m_draggedGeneration = m_windowGeneration;
            }
        }
    }
}
