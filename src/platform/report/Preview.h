#pragma once
// The report preview: the recorded pages one under the other, at 100 % by default, with page
// navigation and a print button. Only the pages in view are drawn, straight from the
// recording, whenever they come into view; nothing is rendered in advance.

#include "platform/report/Report.h"

#include <QAbstractScrollArea>
#include <QDialog>
#include <functional>

class QAction;
class QLabel;
class QPrinter;
class QSpinBox;

namespace report {

class PreviewPages : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit PreviewPages(const Recording& recording, QWidget* parent = nullptr);

    int pageCount() const { return int(m_recording.pages.size()); }
    double zoomFactor() const { return m_zoom; }
    void setZoomFactor(double zoom);
    int currentPage() const;            // 1-based: the page at the top of the view
    void setCurrentPage(int page);      // scrolls the page's top into view
    // The pages (1-based) drawn by the last paint.
    const QList<int>& paintedPages() const { return m_painted; }

signals:
    void currentPageChanged(int page);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    QSizeF pagePixels() const;          // one page's size on the screen, in pixels
    double pageStep() const;            // a page and the gap under it
    void updateScrollBars();

    Recording m_recording;
    double m_zoom = 1.0;
    QList<int> m_painted;
};

class PreviewDialog : public QDialog {
    Q_OBJECT
public:
    PreviewDialog(const Recording& recording, QWidget* parent = nullptr);

    PreviewPages* pages() const { return m_pages; }
    int pageCount() const { return m_pages->pageCount(); }
    double zoomFactor() const { return m_pages->zoomFactor(); }
    // What the print button does (set by the report that shows the preview).
    std::function<void()> onPrint;
    void print();

private:
    void showPage(int page);

    PreviewPages* m_pages;
    QSpinBox* m_pageBox;
    QLabel* m_pageOf;
};

} // namespace report
