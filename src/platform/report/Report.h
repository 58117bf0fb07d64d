#pragma once
// The report canvas: one Report object per printed document.
//
// How a report is written
//   Report r;                                 // one per document, lives as long as its owner
//   r.setCaption("Service Preview");          // preview window title ("Report Preview" default)
//   r.setCopies(2);                           // copies offered by "Output Options" (default 1)
//   r.onNewPage     = [&](Report& p) { ... }; // start of every page, the first included
//   r.onPrintHeader = [&](Report& p) { ... }; // right after onNewPage, on every page
//   r.onPrint       = [&](Report& p) { ... }; // once per run: the body
//   r.execute();                              // "Output Options", then preview/printer/PDF
//
// A run (execute(), or record() in tests) starts page 1, runs onNewPage then onPrintHeader,
// then onPrint. Inside any event the drawing operations below act on the current page.
// newPage() called from the body closes the page, starts the next one and runs onNewPage and
// onPrintHeader before it returns (a newPage() from inside a page event is ignored).
//
// Coordinates are centimetres measured from the paper's left and top edges. The margins are
// 1.0 cm on every side, but nothing is clipped to them: a text may stand right at 20.4 cm.
// The vertical position yPos() is the baseline of the current line; a page starts with it at
// the top margin (1.0 cm), so a report advances one line before its first text. newLine()
// moves it down by the line spacing of the font in effect at that moment.
//
// Font: setFont(name, points) keeps bold/italic/colour; the default until a report sets one
// is "Arial" 10 pt, regular, black. The names "Arial" and "Courier New" resolve through
// fontconfig to their metric-compatible faces (Liberation Sans, Liberation Mono).
//
// Record once, replay: a run draws nothing; it records pages of typed operations (Op). The
// preview, the printer and the PDF file replay that recording, so re-rendering or printing
// from the preview never runs the events again. Counters belong to the run: pageNumber()
// restarts at 1 with every run, and a report resets its own counters (line budgets) when
// pageNumber() is 1 in onNewPage, or at the start of onPrint.
//
// Paper: the chosen printer's, or the default printer's for preview and PDF; A4 when the
// system has no printer. The preview prints to the chosen printer; without one, its print
// button writes the PDF file (name through ui::saveFileName).

#include <QColor>
#include <QImage>
#include <QList>
#include <QSizeF>
#include <QString>
#include <functional>
#include <memory>

class QPagedPaintDevice;
class QPainter;
class QPrinter;

namespace report {

enum class Align { Left, Center, Right };

// One drawing operation as a reader sees it (tests, other outputs). All positions in cm from
// the paper's top-left corner. The recording itself keeps a packed form (PackedOp).
struct Op {
    enum Kind { Text, Line, Picture };
    Kind kind = Text;
    double x = 0, y = 0;       // Text: anchor x and baseline y; Line: start; Picture: top-left
    // Text
    Align align = Align::Left; // Left: starts at x; Right: ends at x; Center: centred on x
    QString text;              // printed literally, never wrapped or interpreted
    QString fontName;
    double fontSize = 10;      // points
    bool bold = false;
    bool italic = false;
    QColor color = Qt::black;  // text colour, or the pen colour of a line
    // Line
    double x2 = 0, y2 = 0;
    double penWidth = 1;       // in pixels of 1/96 inch
    // Picture (drawn at natural size: 96 pixels an inch)
    QImage image;
};

// A font with its colour, or a pen: the settings an operation refers to by number. A run keeps
// one table of them for all its pages.
struct Style {
    QString fontName;
    double fontSize = 10;
    bool bold = false;
    bool italic = false;
    QColor color = Qt::black;  // text colour or pen colour
    double penWidth = 1;       // lines only
    bool operator==(const Style&) const = default;
};

// The tables shared by the pages of one recording.
struct RecordingTables {
    QList<Style> styles;
    QList<QImage> images;
};

// The stored form of an operation: 20 bytes, its text kept in the page's text buffer.
// Positions are whole tenths of a micrometre (1e-7 cm), so that a position typed in the
// report (3.2 cm) reads back as exactly that number.
struct PackedOp {
    static qint32 toUnits(double cm);
    static double toCm(qint32 units) { return units / 1e7; }
    double xCm() const { return toCm(x); }
    double yCm() const { return toCm(y); }

    qint32 x = 0, y = 0;
    union {
        struct { quint32 start, length; } text; // in Page::text
        struct { qint32 x2, y2; } line;
        quint32 picture;                        // in RecordingTables::images
    };
    quint16 style = 0;                          // in RecordingTables::styles
    quint8 kind = Op::Text;
    quint8 align = quint8(Align::Left);
    PackedOp() : text{0, 0} {}
};

class Page {
public:
    qsizetype size() const { return packed.size(); }
    Op op(qsizetype i) const;          // one operation, decoded
    QList<Op> ops() const;             // every operation, decoded (for readers, not for drawing)
    QStringView textOf(const PackedOp& op) const
    {
        return QStringView(text).mid(op.text.start, op.text.length);
    }

    QList<PackedOp> packed;
    QString text;                      // the texts of the page, one after another
    std::shared_ptr<const RecordingTables> tables;
};

struct Recording {
    QSizeF paperCm;            // paper width and height in cm
    QList<Page> pages;
};

// The family a font name resolves to on this system ("Courier New" -> "Liberation Mono").
QString resolvedFamily(const QString& name);

// Where execute() sends the recording.
enum class Destination { Preview, Printer, File };

class Report {
public:
    Report();
    ~Report();
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    // ---- events ----
    std::function<void(Report&)> onNewPage;
    std::function<void(Report&)> onPrintHeader;
    std::function<void(Report&)> onPrint;

    // ---- settings ----
    void setCaption(const QString& caption) { m_caption = caption; }
    QString caption() const { return m_caption; }
    void setCopies(int copies) { m_copies = copies; }
    int copies() const { return m_copies; }
    static QString jobTitle() { return QStringLiteral("ReportPrinter Report"); }
    static constexpr double kMargin = 1.0; // cm, every side

    // ---- drawing operations (valid inside the events of a run) ----
    void printLeft(double x, const QString& text);
    void printRight(double x, const QString& text);
    void printCenter(double x, const QString& text);
    void printCenterPage(const QString& text) { printCenter(pageWidth() / 2, text); }
    void newLine();
    void newPage();
    double pageWidth() const { return m_paperCm.width(); }
    double pageHeight() const { return m_paperCm.height(); }
    double yPos() const { return m_y; }
    void setYPos(double y) { m_y = y; }
    double lineHeight() const; // line spacing of the font in effect, cm
    void setPen(double widthPixels, const QColor& color);
    void drawLine(double x1, double y1, double x2, double y2);
    void setFont(const QString& name, double points);
    void setBold(bool on) { m_bold = on; }
    void setItalic(bool on) { m_italic = on; }
    void setFontColor(const QColor& color) { m_fontColor = color; }
    QString fontName() const { return m_fontName; }
    double fontSize() const { return m_fontSize; }
    bool bold() const { return m_bold; }
    QColor fontColor() const { return m_fontColor; }
    void drawPicture(double x, double y, const QImage& image); // natural size, 96 px/inch
    int pageNumber() const { return m_pageNumber; }            // 1 on the first page of a run

    // ---- running ----
    // Runs the events once into a new recording on paper of the given size (cm).
    // progress, when set, is told each page number as the page starts.
    Recording record(QSizeF paperCm = a4Cm(), const std::function<void(int)>& progress = {});
    // Shows "Output Options" and sends a fresh run to the chosen destination. Returns false
    // when cancelled or failed (a failure has been shown as a message).
    bool execute();
    // The recording of the last run (empty before the first).
    const Recording& lastRecording() const { return m_recording; }

    static QSizeF a4Cm();

private:
    void appendText(double x, Align align, const QString& text);
    quint16 styleIndex(const Style& style);
    void startPage();
    void finishPage();

    QString m_caption = QStringLiteral("Report Preview");
    int m_copies = 1;

    // run state
    Recording* m_run = nullptr;
    QSizeF m_paperCm = a4Cm();
    std::function<void(int)> m_progress;
    int m_pageNumber = 0;
    bool m_inPageEvents = false;
    double m_y = kMargin;
    QString m_fontName;
    double m_fontSize = 10;
    bool m_bold = false;
    bool m_italic = false;
    QColor m_fontColor = Qt::black;
    double m_penWidth = 1;
    QColor m_penColor = Qt::black;

    Recording m_recording;
    std::shared_ptr<RecordingTables> m_tables;
    struct LineHeight {
        QString fontName;
        double fontSize;
        bool bold, italic;
        double cm;
    };
    mutable QList<LineHeight> m_lineHeights; // line spacing measured once per font
    Style m_lastStyle;                    // the style looked up last, and its number
    int m_lastStyleIndex = -1;
    qsizetype m_opsReserve = 64;          // operations reserved for a new page
};

// ---- replay (used by execute(); public for tests and other outputs) ----

// Draws one recorded page on a painter whose origin is the paper's top-left corner.
void renderPage(QPainter& painter, const Page& page);
// Replays every page onto a printer (full-page mode is set here). progress gets page numbers.
// Returns false when the printer could not be opened.
bool printRecording(const Recording& recording, QPrinter& printer,
                    const std::function<void(int)>& progress = {});
// Writes the recording as a PDF file: a temporary file beside path, renamed over path when
// complete. On failure no file is left and error holds the canvas's message.
bool writePdf(const Recording& recording, const QString& path, const QString& title,
              QString* error = nullptr);

} // namespace report
