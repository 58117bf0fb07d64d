#include "platform/report/Report.h"

#include "platform/report/OutputOptions.h"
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
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryFile>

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
    QFontMetricsF fm(makeFont(m_fontName, m_fontSize, m_bold, m_italic),
                     const_cast<QImage*>(&measureDevice()));
    return fm.lineSpacing() / kMeasureDpi * kCmPerInch;
}

Op Report::textOp(double x, Align align, const QString& text) const
{
    Op op;
    op.kind = Op::Text;
    op.x = x;
    op.y = m_y;
    op.align = align;
    op.text = text;
    op.fontName = m_fontName;
    op.fontSize = m_fontSize;
    op.bold = m_bold;
    op.italic = m_italic;
    op.color = m_fontColor;
    return op;
}

void Report::append(const Op& op)
{
    if (m_run)
        m_run->pages.last().ops.append(op);
}

void Report::printLeft(double x, const QString& text) { append(textOp(x, Align::Left, text)); }
void Report::printRight(double x, const QString& text) { append(textOp(x, Align::Right, text)); }
void Report::printCenter(double x, const QString& text) { append(textOp(x, Align::Center, text)); }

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
    Op op;
    op.kind = Op::Line;
    op.x = x1;
    op.y = y1;
    op.x2 = x2;
    op.y2 = y2;
    op.penWidth = m_penWidth;
    op.color = m_penColor;
    append(op);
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
    Op op;
    op.kind = Op::Picture;
    op.x = x;
    op.y = y;
    op.image = image;
    append(op);
}

void Report::startPage()
{
    m_run->pages.append(Page{});
    ++m_pageNumber;
    m_y = kMargin;
    if (m_progress)
        m_progress(m_pageNumber);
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
    struct Done {
        Report* r;
        ~Done() { r->m_run = nullptr; r->m_progress = {}; }
    } done{this};
    startPage();
    if (onPrint)
        onPrint(*this);
    m_recording = rec;
    return rec;
}

// ---- replay ----

void renderPage(QPainter& painter, const Page& page)
{
    QPaintDevice* dev = painter.device();
    const double sx = dev->logicalDpiX() / kCmPerInch; // device units per cm
    const double sy = dev->logicalDpiY() / kCmPerInch;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    for (const Op& op : page.ops) {
        switch (op.kind) {
        case Op::Text: {
            const QFont f(makeFont(op.fontName, op.fontSize, op.bold, op.italic), dev);
            painter.setFont(f);
            painter.setPen(op.color);
            const double w = QFontMetricsF(f, dev).horizontalAdvance(op.text);
            double x = op.x * sx;
            if (op.align == Align::Right)
                x -= w;
            else if (op.align == Align::Center)
                x -= w / 2;
            painter.drawText(QPointF(x, op.y * sy), op.text);
            break;
        }
        case Op::Line: {
            QPen pen(op.color);
            pen.setWidthF(op.penWidth * dev->logicalDpiX() / 96.0);
            pen.setCapStyle(Qt::FlatCap);
            painter.setPen(pen);
            painter.drawLine(QPointF(op.x * sx, op.y * sy), QPointF(op.x2 * sx, op.y2 * sy));
            break;
        }
        case Op::Picture: {
            const QRectF target(op.x * sx, op.y * sy,
                                op.image.width() / 96.0 * kCmPerInch * sx,
                                op.image.height() / 96.0 * kCmPerInch * sy);
            painter.drawImage(target, op.image);
            break;
        }
        }
    }
    painter.restore();
}

static bool paintAll(const Recording& recording, QPagedPaintDevice& device, QPainter& painter,
                     const std::function<void(int)>& progress)
{
    for (int i = 0; i < recording.pages.size(); ++i) {
        if (progress)
            progress(i + 1);
        if (i > 0 && !device.newPage())
            return false;
        renderPage(painter, recording.pages.at(i));
    }
    return true;
}

bool printRecording(const Recording& recording, QPrinter& printer,
                    const std::function<void(int)>& progress)
{
    printer.setFullPage(true);
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const bool ok = paintAll(recording, printer, painter, progress);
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
    QTemporaryFile tmp(target.absolutePath() + QStringLiteral("/.report-XXXXXX.pdf"));
    if (!tmp.open())
        return fail(tmp.errorString());
    {
        QPdfWriter writer(&tmp);
        writer.setTitle(title);
        writer.setCreator(title);
        writer.setResolution(1200);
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
    if (QFile::exists(path) && !QFile::remove(path))
        return fail(QStringLiteral("the existing file could not be replaced"));
    if (!tmp.rename(path))
        return fail(tmp.errorString());
    tmp.setAutoRemove(false);
    return true;
}

// ---- execute ----

static QSizeF paperOf(const QPrinter& printer)
{
    const QSizeF mm = printer.pageLayout().fullRect(QPageLayout::Millimeter).size();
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
        status.show();
        rec = record(paper, [&status](int p) { status.generating(p); });
    }

    switch (dest) {
    case Destination::Printer: {
        printer->setCopyCount(options.copies());
        printer->setDocName(jobTitle());
        ReportStatus status;
        status.show();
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
        // The preview's printer: the chosen one (printing from the preview goes there), or a
        // PDF printer of the recording's paper when the system has none.
        QPrinter fallback(QPrinter::HighResolution);
        QPrinter* target = printer.get();
        if (!target) {
            fallback.setOutputFormat(QPrinter::PdfFormat);
            fallback.setPageLayout(QPageLayout(QPageSize(paper * 10, QPageSize::Millimeter),
                                               QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
            target = &fallback;
        }
        target->setFullPage(true);
        target->setCopyCount(options.copies());
        target->setDocName(jobTitle());
        QPrintPreviewDialog preview(target);
        preview.setObjectName(QStringLiteral("ReportPreview"));
        preview.setWindowTitle(m_caption);
        QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                         [&rec](QPrinter* p) {
                             try {
                                 if (!printRecording(rec, *p))
                                     ui::messageBox(QStringLiteral("The report could not be sent "
                                                                   "to the printer %1.")
                                                        .arg(p->printerName()),
                                                    QStringLiteral("Report Status"),
                                                    ui::Icon::Error);
                             } catch (const std::exception& e) {
                                 ui::showMessage(QString::fromUtf8(e.what()));
                             }
                         });
        if (!printer) {
            // Without a printer, the preview's print button writes the PDF file, its name
            // asked like every other file name of the program.
            const QString printText = QCoreApplication::translate("QPrintPreviewDialog", "Print");
            for (QAction* a : preview.findChildren<QAction*>()) {
                if (a->text() != printText)
                    continue;
                QObject::disconnect(a, &QAction::triggered, nullptr, nullptr);
                QObject::connect(a, &QAction::triggered, &preview, [&rec] {
                    try {
                        saveToChosenFile(rec);
                    } catch (const std::exception& e) {
                        ui::showMessage(QString::fromUtf8(e.what()));
                    }
                });
            }
        }
        if (auto* w = preview.findChild<QPrintPreviewWidget*>()) {
            w->setZoomMode(QPrintPreviewWidget::CustomZoom);
            w->setZoomFactor(1.0);
        }
        // Maximised; the screen's whole work area also where no window manager maximises.
        if (QScreen* screen = QGuiApplication::primaryScreen())
            preview.setGeometry(screen->availableGeometry());
        preview.setWindowState(preview.windowState() | Qt::WindowMaximized);
        ui::showModal(&preview);
        return true;
    }
    }
    return false;
}

} // namespace report
