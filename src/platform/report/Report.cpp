/*
 * Records a report run as pages of packed operations, then replays them on a screen, a printer or
 * a PDF writer. record() resets the run state, creates fresh tables shared by the run's pages,
 * starts the first page and calls onPrint. The text, line and picture calls then append to the
 * last page, with styles and images stored once in the shared tables. Positions are kept as
 * integers of 1e-7 cm. PageRenderer turns cm into device units from the device's logical DPI and
 * builds one font and metrics per style index. execute() asks for the destination, records once at
 * the printer's paper size (or A4), and then prints, saves a PDF or opens the preview.
 */
#include "platform/report/Report.h"

#include "platform/report/OutputOptions.h"
#include "platform/report/Preview.h"
#include "platform/ui/Dialogs.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QScreen>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryFile>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace report {

namespace {

constexpr double kCmPerInch = 2.54;
constexpr double kMeasureDpi = 1200; // resolution of the device that measures line spacing

QFont makeFont(const QString& name, double points, bool bold, bool italic)
{
    QFont f(name);
    f.setPointSizeF(points);
    f.setBold(bold);
    f.setItalic(italic);
    f.setKerning(false);
    return f;
}

// A paint device of known resolution, so that measures do not depend on the screen.
const QImage& measureDevice()
{
    static const QImage img = [] {
        QImage i(1, 1, QImage::Format_RGB32);
        // 1200 dpi as dots per metre: 1200 / 2.54 × 100 = 47244.09, rounded to 47244.
        const int dpm = int(kMeasureDpi / kCmPerInch * 100 + 0.5);
        i.setDotsPerMeterX(dpm);
        i.setDotsPerMeterY(dpm);
        return i;
    }();
    return img;
}

} // namespace

QString resolvedFamily(const QString& name)
{
    return QFontInfo(QFont(name)).family();
}

QSizeF Report::a4Cm() { return QSizeF(21.0, 29.7); }

Report::Report() { m_fontName = QStringLiteral("Arial"); }
Report::~Report() = default;

double Report::lineHeight() const
{
    // A linear cache keyed by font name, size, bold and italic, so each combination is measured
    // only once.
    for (const LineHeight& h : m_lineHeights)
        if (h.fontSize == m_fontSize && h.bold == m_bold && h.italic == m_italic && h.fontName == m_fontName)
            return h.cm;
    QFontMetricsF fm(makeFont(m_fontName, m_fontSize, m_bold, m_italic),
                     const_cast<QImage*>(&measureDevice()));
    // lineSpacing is in 1200-dpi pixels, e.g. 100 pixels is 100 / 1200 × 2.54 ≈ 0.212 cm.
    const double cm = fm.lineSpacing() / kMeasureDpi * kCmPerInch;
    m_lineHeights.append({m_fontName, m_fontSize, m_bold, m_italic, cm});
    return cm;
}

quint16 Report::styleIndex(const Style& style)
{
    // Consecutive operations that share a style skip the linear indexOf search.
    if (m_lastStyleIndex >= 0 && style == m_lastStyle)
        return quint16(m_lastStyleIndex);
    const qsizetype found = m_tables->styles.indexOf(style);
    if (found >= 0) {
        m_lastStyleIndex = int(found);
    } else {
        // Indices are quint16. The table may reach 65536 entries (0 to 65535), and the next new
        // style throws.
        if (m_tables->styles.size() > 0xFFFF)
            throw std::runtime_error("The report uses too many fonts and colours.");
        m_tables->styles.append(style);
        m_lastStyleIndex = int(m_tables->styles.size() - 1);
    }
    m_lastStyle = style;
    return quint16(m_lastStyleIndex);
}

void Report::appendText(double x, Align align, const QString& text)
{
    // Calls made outside record() are ignored.
    if (!m_run)
        return;
    Page& page = m_run->pages.last();
    Style style;
    style.fontName = m_fontName;
    style.fontSize = m_fontSize;
    style.bold = m_bold;
    style.italic = m_italic;
    style.color = m_fontColor;
    PackedOp op;
    op.kind = Op::Text;
    op.align = quint8(align);
    op.x = PackedOp::toUnits(x);
    op.y = PackedOp::toUnits(m_y);
    op.style = styleIndex(style);
    // All of a page's text sits in one string. Each operation holds its start and length within
    // it.
    op.text.start = quint32(page.text.size());
    op.text.length = quint32(text.size());
    page.text.append(text);
    page.packed.append(op);
}

void Report::printLeft(double x, const QString& text) { appendText(x, Align::Left, text); }
void Report::printRight(double x, const QString& text) { appendText(x, Align::Right, text); }
void Report::printCenter(double x, const QString& text) { appendText(x, Align::Center, text); }

// Advances by the current font's line height in cm.
void Report::newLine() { m_y += lineHeight(); }

void Report::setPen(double widthPixels, const QColor& color)
{
    m_penWidth = widthPixels;
    m_penColor = color;
}

void Report::drawLine(double x1, double y1, double x2, double y2)
{
    if (!m_run)
        return;
    Style pen;
    pen.penWidth = m_penWidth;
    pen.color = m_penColor;
    PackedOp op;
    op.kind = Op::Line;
    op.x = PackedOp::toUnits(x1);
    op.y = PackedOp::toUnits(y1);
    op.line.x2 = PackedOp::toUnits(x2);
    op.line.y2 = PackedOp::toUnits(y2);
    op.style = styleIndex(pen);
    m_run->pages.last().packed.append(op);
}

void Report::setFont(const QString& name, double points)
{
    m_fontName = name;
    m_fontSize = points;
}

void Report::drawPicture(double x, double y, const QImage& image)
{
    if (!m_run || image.isNull())
        return;
    QList<QImage>& images = m_tables->images;
    qsizetype index = -1;
    // Images are matched by cacheKey, so a shared copy of the same QImage is stored once.
    for (qsizetype i = 0; i < images.size(); ++i)
        if (images.at(i).cacheKey() == image.cacheKey())
            index = i;
    if (index < 0) {
        images.append(image);
        index = images.size() - 1;
    }
    PackedOp op;
    op.kind = Op::Picture;
    op.x = PackedOp::toUnits(x);
    op.y = PackedOp::toUnits(y);
    op.picture = quint32(index);
    m_run->pages.last().packed.append(op);
}

void Report::finishPage()
{
    if (!m_run || m_run->pages.isEmpty())
        return;
    Page& page = m_run->pages.last();
    // The next page is likely to hold as many operations as this one.
    m_opsReserve = std::max<qsizetype>(16, page.packed.size());
    // Trims spare capacity above one eighth of the size. 1000 operations with capacity 1200 exceed
    // 1125 and are squeezed; capacity 1100 is kept.
    if (page.packed.capacity() > page.packed.size() + page.packed.size() / 8)
        page.packed.squeeze();
    if (page.text.capacity() > page.text.size() + page.text.size() / 8)
        page.text.squeeze();
}

void Report::startPage()
{
    finishPage();
    // The new page reserves text space equal to the previous page's text size.
    const qsizetype textReserve = m_run->pages.isEmpty() ? 0 : m_run->pages.last().text.size();
    Page page;
    page.tables = m_tables;
    page.packed.reserve(m_opsReserve);
    page.text.reserve(textReserve);
    m_run->pages.append(std::move(page));
    ++m_pageNumber;
    m_y = kMargin;
    if (m_progress)
        m_progress(m_pageNumber);
    // While onNewPage and onPrintHeader run, newPage() is ignored so it cannot recurse. The flag
    // is cleared even if a handler throws.
    m_inPageEvents = true;
    try {
        if (onNewPage)
            onNewPage(*this);
        if (onPrintHeader)
            onPrintHeader(*this);
    } catch (...) {
        m_inPageEvents = false;
        throw;
    }
    m_inPageEvents = false;
}

void Report::newPage()
{
    if (!m_run || m_inPageEvents)
        return;
    startPage();
}

Recording Report::record(QSizeF paperCm, const std::function<void(int)>& progress)
{
    Recording rec;
    rec.paperCm = paperCm;
    // The last run's pages are freed first, so two whole recordings are never held at once.
    m_recording = Recording{}; // the last run's pages go before the next are made
    m_tables = std::make_shared<RecordingTables>();
    m_lastStyleIndex = -1;
    m_opsReserve = 64;
    m_run = &rec;
    m_paperCm = paperCm;
    m_progress = progress;
    m_pageNumber = 0;
    m_fontName = QStringLiteral("Arial");
    m_fontSize = 10;
    m_bold = m_italic = false;
    m_fontColor = Qt::black;
    m_penWidth = 1;
    m_penColor = Qt::black;
    // Whether onPrint returns or throws, the guard clears the run pointer, the progress callback
    // and the tables. Recorded pages keep their own shared pointer to the tables.
    struct Done {
        Report* r;
        ~Done() { r->m_run = nullptr; r->m_progress = {}; r->m_tables.reset(); }
    } done{this};
    startPage();
    if (onPrint)
        onPrint(*this);
    finishPage();
    // A copy of the finished run stays in m_recording until the next record().
    m_recording = rec;
    return rec;
}

// ---- reading ----

qint32 PackedOp::toUnits(double cm)
{
    // About two metres either way; a position beyond that is off any paper.
    const double units = std::clamp(cm * 1e7, -2.1e9, 2.1e9);
    // 2.5 cm becomes 25,000,000 units. The clamp at ±2.1e9 keeps the value inside qint32.
    return qint32(std::llround(units));
}

Op Page::op(qsizetype i) const
{
    const PackedOp& p = packed.at(i);
    Op op;
    op.kind = Op::Kind(p.kind);
    op.x = p.xCm();
    op.y = p.yCm();
    // Picture operations carry an image index rather than a style. An out-of-range index gives a
    // default Style through value().
    const Style style = tables && p.kind != Op::Picture ? tables->styles.value(p.style) : Style{};
    switch (op.kind) {
    case Op::Text:
        op.align = Align(p.align);
        op.text = textOf(p).toString();
        op.fontName = style.fontName;
        op.fontSize = style.fontSize;
        op.bold = style.bold;
        op.italic = style.italic;
        op.color = style.color;
        break;
    case Op::Line:
        op.x2 = PackedOp::toCm(p.line.x2);
        op.y2 = PackedOp::toCm(p.line.y2);
        op.penWidth = style.penWidth;
        op.color = style.color;
        break;
    case Op::Picture:
        if (tables)
            op.image = tables->images.value(p.picture);
        break;
    }
    return op;
}

QList<Op> Page::ops() const
{
    QList<Op> out;
    out.reserve(packed.size());
    for (qsizetype i = 0; i < packed.size(); ++i)
        out.append(op(i));
    return out;
}

// ---- replay ----

namespace {

// Draws pages on one device, each font made and measured once for all of them.
class PageRenderer {
public:
    explicit PageRenderer(QPaintDevice* device) : m_dev(device) {}

    void render(QPainter& painter, const Page& page)
    {
        // A page without tables draws nothing.
        if (!page.tables)
            return;
        // Style indices refer to one table, so the cached fonts are dropped when the pages switch
        // to another table.
        if (page.tables != m_tables) {
            m_tables = page.tables;
            m_fonts.clear();
        }
        // E.g. 1200 dpi gives about 472.4 device units per cm.
        const double sx = m_dev->logicalDpiX() / kCmPerInch; // device units per cm
        const double sy = m_dev->logicalDpiY() / kCmPerInch;
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing, true);
        // Holds the style last applied, so runs of text in one style skip setFont and setPen. It
        // is reset after a line, because the line replaces the pen.
        int fontInEffect = -1;
        QString text;
        for (const PackedOp& op : page.packed) {
            switch (op.kind) {
            case Op::Text: {
                const Font& f = font(op.style);
                if (fontInEffect != op.style) {
                    painter.setFont(f.font);
                    painter.setPen(m_tables->styles.at(op.style).color);
                    fontInEffect = op.style;
                }
                text = page.textOf(op).toString();
                double x = op.xCm() * sx;
                if (Align(op.align) != Align::Left) {
                    const double w = f.metrics.horizontalAdvance(text);
                    // Right alignment moves x back by the full width and centring by half. A
                    // 200-unit text at x 1000 starts at 800 or 900.
                    x -= Align(op.align) == Align::Right ? w : w / 2;
                }
                // The y position is the text's baseline.
                painter.drawText(QPointF(x, op.yCm() * sy), text);
                break;
            }
            case Op::Line: {
                const Style& style = m_tables->styles.at(op.style);
                QPen pen(style.color);
                // Pen widths are in 96-dpi pixels, e.g. 1 becomes 12.5 units at 1200 dpi.
                pen.setWidthF(style.penWidth * m_dev->logicalDpiX() / 96.0);
                pen.setCapStyle(Qt::FlatCap);
                painter.setPen(pen);
                fontInEffect = -1;
                painter.drawLine(QPointF(op.xCm() * sx, op.yCm() * sy),
                                 QPointF(PackedOp::toCm(op.line.x2) * sx, PackedOp::toCm(op.line.y2) * sy));
                break;
            }
            case Op::Picture: {
                // Operations with an out-of-range picture index are skipped.
                if (op.picture >= quint32(m_tables->images.size()))
                    break;
                const QImage& image = m_tables->images.at(op.picture);
                // Images are placed at 96 dpi, so a 96-pixel-wide image is 2.54 cm wide.
                const QRectF target(op.xCm() * sx, op.yCm() * sy, image.width() / 96.0 * kCmPerInch * sx,
                                    image.height() / 96.0 * kCmPerInch * sy);
                painter.drawImage(target, image);
                break;
            }
            }
        }
        painter.restore();
    }

private:
    struct Font {
        QFont font;
        QFontMetricsF metrics;
    };
    const Font& font(quint16 index)
    {
        // Grows on demand. Because each Font is held through a unique_ptr, references already
        // returned stay valid when the vector resizes.
        if (index >= m_fonts.size())
            m_fonts.resize(index + 1);
        std::unique_ptr<Font>& f = m_fonts[index];
        if (!f) {
            const Style& s = m_tables->styles.at(index);
            QFont qf(makeFont(s.fontName, s.fontSize, s.bold, s.italic), m_dev);
            f = std::make_unique<Font>(Font{qf, QFontMetricsF(qf, m_dev)});
        }
        return *f;
    }

    QPaintDevice* m_dev;
    std::shared_ptr<const RecordingTables> m_tables;
    std::vector<std::unique_ptr<Font>> m_fonts;
};

} // namespace

void renderPage(QPainter& painter, const Page& page)
{
    // A new renderer is made for each call, so fonts are cached for one page only.
    PageRenderer(painter.device()).render(painter, page);
}

static bool paintAll(const Recording& recording, QPagedPaintDevice& device, QPainter& painter,
                     const std::function<void(int)>& progress)
{
    // Page by page: each is drawn and handed to the device before the next is started.
    PageRenderer renderer(&device);
    for (int i = 0; i < recording.pages.size(); ++i) {
        if (progress)
            progress(i + 1);
        // Each page after the first needs a new device page. If one cannot be made, painting stops
        // and false is returned.
        if (i > 0 && !device.newPage())
            return false;
        renderer.render(painter, recording.pages.at(i));
    }
    return true;
}

bool printRecording(const Recording& recording, QPrinter& printer,
                    const std::function<void(int)>& progress)
{
    // Full-page mode puts the origin at the paper's corner, where the recording's coordinates
    // start.
    printer.setFullPage(true);
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const bool ok = paintAll(recording, printer, painter, progress);
    // end() is called even after a failed paint, and both must succeed.
    return painter.end() && ok;
}

bool writePdf(const Recording& recording, const QString& path, const QString& title,
              QString* error)
{
    const auto fail = [&](const QString& why) {
        if (error)
            *error = QStringLiteral("Cannot write the report to %1: %2").arg(path, why);
        return false;
    };
    const QFileInfo target(path);
    // The temporary file sits in the target's folder so the rename stays on one file system, and
    // an existing file is untouched until the new PDF is complete.
    QTemporaryFile tmp(target.absolutePath() + QStringLiteral("/.report-XXXXXX.pdf"));
    if (!tmp.open())
        return fail(tmp.errorString());
    {
        QPdfWriter writer(&tmp);
        writer.setTitle(title);
        writer.setCreator(title);
        writer.setResolution(1200);
        // The paper size in cm times 10 gives mm, and the margins are zero to match full-page
        // printing.
        writer.setPageLayout(QPageLayout(
            QPageSize(recording.paperCm * 10, QPageSize::Millimeter),
            QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        QPainter painter;
        if (!painter.begin(&writer))
            return fail(QStringLiteral("the PDF could not be started"));
        const bool ok = paintAll(recording, writer, painter, {});
        if (!painter.end() || !ok)
            return fail(QStringLiteral("the PDF could not be completed"));
    }
    if (!tmp.flush() || tmp.error() != QFileDevice::NoError)
        return fail(tmp.errorString());
    tmp.close();
    // QFile::rename does not overwrite an existing file, so the old one is removed first.
    if (QFile::exists(path) && !QFile::remove(path))
        return fail(QStringLiteral("the existing file could not be replaced"));
    if (!tmp.rename(path))
        return fail(tmp.errorString());
    // After the rename, auto-removal is turned off so the temporary-file object does not delete
    // the finished PDF.
    tmp.setAutoRemove(false);
    return true;
}

// ---- execute ----

static QSizeF paperOf(const QPrinter& printer)
{
    const QSizeF mm = printer.pageLayout().fullRect(QPageLayout::Millimeter).size();
    // A layout with no size falls back to A4.
    if (mm.width() <= 0 || mm.height() <= 0)
        return Report::a4Cm();
    return mm / 10.0;
}

// Asks for a file name and writes the PDF there; false when cancelled or failed (shown).
static bool saveToChosenFile(const Recording& rec)
{
    QString path = ui::saveFileName(QStringLiteral("Save report as PDF"), QDir::homePath(),
                                    QStringLiteral("PDF files (*.pdf)"));
    if (path.isEmpty())
        return false;
    // .pdf is added only when the chosen name has no suffix.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".pdf");
    QString error;
    if (!writePdf(rec, path, Report::jobTitle(), &error)) {
        ui::messageBox(error, QStringLiteral("Report Status"), ui::Icon::Error);
        return false;
    }
    return true;
}

bool Report::execute()
{
    const bool hasPrinter = !QPrinterInfo::availablePrinters().isEmpty();
    std::unique_ptr<QPrinter> printer;
    if (hasPrinter) {
        // Uses the default printer, or the first available one when no default is set.
        printer = std::make_unique<QPrinter>(QPrinterInfo::defaultPrinter().isNull()
                                                 ? QPrinterInfo::availablePrinters().first()
                                                 : QPrinterInfo::defaultPrinter(),
                                             QPrinter::HighResolution);
    }
    OutputOptions options(printer.get(), m_copies);
    if (ui::showModal(&options) != QDialog::Accepted)
        return false;

    const Destination dest = options.destination();
    QSizeF paper = a4Cm();
    if (printer)
        paper = paperOf(*printer);

    Recording rec;
    {
        ReportStatus status;
        status.showNow();
        rec = record(paper, [&status](int p) { status.generating(p); });
    }

    switch (dest) {
    case Destination::Printer: {
        // The copy count chosen in the dialog is applied to the printer only now.
        printer->setCopyCount(options.copies());
        printer->setDocName(jobTitle());
        ReportStatus status;
        status.showNow();
        if (!printRecording(rec, *printer, [&status](int p) { status.printing(p); })) {
            ui::messageBox(QStringLiteral("The report could not be sent to the printer %1.")
                               .arg(printer->printerName()),
                           QStringLiteral("Report Status"), ui::Icon::Error);
            return false;
        }
        return true;
    }
    case Destination::File:
        return saveToChosenFile(rec);
    case Destination::Preview: {
        // The preview prints to the chosen printer, or writes the PDF file when the system
        // has none.
        QPrinter* target = printer.get();
        if (target) {
            target->setFullPage(true);
            target->setCopyCount(options.copies());
            target->setDocName(jobTitle());
        }
        PreviewDialog preview(rec);
        preview.setWindowTitle(m_caption);
        // rec is captured by reference. This works because the preview is modal and ends before
        // rec leaves scope.
        preview.onPrint = [&rec, target, hasPrinter] {
            try {
                if (!hasPrinter) {
                    // Without a printer, the print button writes the PDF file, its name asked
                    // like every other file name of the program.
                    saveToChosenFile(rec);
                    return;
                }
                ReportStatus status;
                status.showNow();
                if (!printRecording(rec, *target, [&status](int p) { status.printing(p); }))
                    ui::messageBox(QStringLiteral("The report could not be sent to the printer %1.")
                                       .arg(target->printerName()),
                                   QStringLiteral("Report Status"), ui::Icon::Error);
            } catch (const std::exception& e) {
                ui::showMessage(QString::fromUtf8(e.what()));
            }
        };
        // Maximised; the screen's whole work area also where no window manager maximises.
        if (QScreen* screen = QGuiApplication::primaryScreen())
            preview.setGeometry(screen->availableGeometry());
        preview.setWindowState(preview.windowState() | Qt::WindowMaximized);
        ui::showModal(&preview);
        return true;
    }
    }
    // Reached only for a Destination value outside the three cases.
    return false;
}

} // namespace report
