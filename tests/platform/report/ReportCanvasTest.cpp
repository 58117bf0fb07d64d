#include "platform/report/OutputOptions.h"
#include "platform/report/Preview.h"
#include "platform/report/Report.h"
#include "platform/ui/Dialogs.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QAction>
#include <QApplication>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

using report::Align;
using report::Op;
using report::Report;

namespace {

// Installs a scripted responder for one test.
struct Script {
    ui::ScriptedResponder r;
    ui::Responder* saved = ui::responder();
    Script() { ui::setResponder(&r); }
    ~Script() { ui::setResponder(saved); }
};

QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(120000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Words of a PDF with their boxes in points, as pdftotext -bbox reports them.
struct Word { QString text; double xMin, yMin, xMax, yMax; };
QList<Word> words(const QString& pdf)
{
    const QString html = run("pdftotext", {"-bbox", pdf, "-"});
    QList<Word> out;
    static const QRegularExpression re(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
    for (auto it = re.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        out.append({m.captured(5), m.captured(1).toDouble(), m.captured(2).toDouble(),
                     m.captured(3).toDouble(), m.captured(4).toDouble()});
    }
    return out;
}

double pt(double cm) { return cm / 2.54 * 72.0; }

} // namespace

// Each drawing operation as it lands in the recording.
TEST(ReportCanvas, OperationsAreRecordedAsTyped)
{
    struct Case {
        const char* name;
        std::function<void(Report&)> draw;
        Op expected;
    };
    auto text = [](double x, double y, Align a, const char* t, const char* font, double size,
                   bool bold, bool italic, QColor c) {
        Op o;
        o.kind = Op::Text; o.x = x; o.y = y; o.align = a; o.text = t; o.fontName = font;
        o.fontSize = size; o.bold = bold; o.italic = italic; o.color = c;
        return o;
    };
    Op line; line.kind = Op::Line; line.x = 1; line.y = 2.5; line.x2 = 20; line.y2 = 2.5;
    line.penWidth = 2; line.color = Qt::red;
    Op pic; pic.kind = Op::Picture; pic.x = 5; pic.y = 7;
    const QList<Case> cases = {
        {"default font, left", [](Report& r) { r.printLeft(4, "Description"); },
         text(4, 1.0, Align::Left, "Description", "Arial", 10, false, false, Qt::black)},
        {"right with font and colour", [](Report& r) {
             r.setFont("Courier New", 8); r.setBold(true); r.setFontColor(Qt::blue);
             r.printRight(20.4, "1,234.56"); },
         text(20.4, 1.0, Align::Right, "1,234.56", "Courier New", 8, true, false, Qt::blue)},
        {"centred on the page, italic", [](Report& r) {
             r.setItalic(true); r.printCenterPage("COMPANY"); },
         text(10.5, 1.0, Align::Center, "COMPANY", "Arial", 10, false, true, Qt::black)},
        {"literal text", [](Report& r) { r.printLeft(1, "<b>%p & \"q\"</b>"); },
         text(1, 1.0, Align::Left, "<b>%p & \"q\"</b>", "Arial", 10, false, false, Qt::black)},
        {"line with pen", [](Report& r) { r.setPen(2, Qt::red); r.drawLine(1, 2.5, 20, 2.5); },
         line},
        {"picture", [](Report& r) {
             QImage i(96, 48, QImage::Format_RGB32); i.fill(Qt::green); r.drawPicture(5, 7, i); },
         pic},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Report r;
        r.onPrint = c.draw;
        const report::Recording rec = r.record();
        ASSERT_EQ(rec.pages.size(), 1);
        ASSERT_EQ(rec.pages[0].ops().size(), 1);
        const Op got = rec.pages[0].ops()[0];
        EXPECT_EQ(got.kind, c.expected.kind);
        EXPECT_DOUBLE_EQ(got.x, c.expected.x);
        EXPECT_DOUBLE_EQ(got.y, c.expected.y);
        if (got.kind == Op::Text) {
            EXPECT_EQ(got.align, c.expected.align);
            EXPECT_EQ(got.text, c.expected.text);
            EXPECT_EQ(got.fontName, c.expected.fontName);
            EXPECT_DOUBLE_EQ(got.fontSize, c.expected.fontSize);
            EXPECT_EQ(got.bold, c.expected.bold);
            EXPECT_EQ(got.italic, c.expected.italic);
            EXPECT_EQ(got.color, c.expected.color);
        } else if (got.kind == Op::Line) {
            EXPECT_DOUBLE_EQ(got.x2, c.expected.x2);
            EXPECT_DOUBLE_EQ(got.y2, c.expected.y2);
            EXPECT_DOUBLE_EQ(got.penWidth, c.expected.penWidth);
            EXPECT_EQ(got.color, c.expected.color);
        } else {
            EXPECT_EQ(got.image.size(), QSize(96, 48));
        }
    }
}

// A line is the spacing of the font in effect; the page starts at the top margin.
TEST(ReportCanvas, NewLineAdvancesByTheFontInEffect)
{
    Report r;
    double small = 0, big = 0;
    r.onPrint = [&](Report& p) {
        EXPECT_DOUBLE_EQ(p.yPos(), 1.0);
        p.setFont("Courier New", 8);
        small = p.lineHeight();
        p.newLine();
        EXPECT_NEAR(p.yPos(), 1.0 + small, 1e-9);
        p.setFont("Arial", 16);
        big = p.lineHeight();
        p.newLine();
        EXPECT_NEAR(p.yPos(), 1.0 + small + big, 1e-9);
    };
    r.record();
    // Courier New 8 pt spaces about 9 points; 67 such lines fit A4 and Letter below 1 cm.
    EXPECT_NEAR(small, 9.06 / 72 * 2.54, 0.02);
    EXPECT_GT(big, 1.9 * small);
    EXPECT_LT(1.0 + 67 * small, 27.94 - 1.0);
}

// Positions in the PDF: left texts start at x, right texts end at x, centred ones centre on x.
TEST(ReportCanvas, PdfPositionsFollowTheAnchors)
{
    testsupport::TempDir dir;
    Report r;
    r.onPrint = [](Report& p) {
        p.setFont("Courier New", 8);
        p.newLine();
        p.printLeft(4, "LEFTWORD");
        p.printRight(20.4, "1,234.56");
        p.newLine();
        p.printCenterPage("MIDDLE");
        p.newLine();
        p.setFont("Arial", 8);
        p.printRight(18, "ARIALRIGHT");
    };
    const QString file = dir.file("pos.pdf");
    QString error;
    ASSERT_TRUE(report::writePdf(r.record(), file, Report::jobTitle(), &error)) << error.toStdString();
    const auto ws = words(file);
    auto find = [&](const QString& t) -> Word {
        for (const Word& w : ws)
            if (w.text == t)
                return w;
        ADD_FAILURE() << "no word " << t.toStdString();
        return {};
    };
    EXPECT_NEAR(find("LEFTWORD").xMin, pt(4), 0.6);
    EXPECT_NEAR(find("1,234.56").xMax, pt(20.4), 0.6);
    const Word mid = find("MIDDLE");
    EXPECT_NEAR((mid.xMin + mid.xMax) / 2, pt(10.5), 0.6);
    EXPECT_NEAR(find("ARIALRIGHT").xMax, pt(18), 0.6);
    // The second line stands one line spacing below the first.
    EXPECT_GT(mid.yMin, find("LEFTWORD").yMin + 6);
}

// Events: new page then header on every page, print once; a break from the body runs both
// page events before it returns.
TEST(ReportCanvas, EventOrderAndBreaksFromTheBody)
{
    Report r;
    QStringList log;
    r.onNewPage = [&](Report& p) { log << QString("new%1").arg(p.pageNumber()); };
    r.onPrintHeader = [&](Report& p) {
        log << QString("header%1").arg(p.pageNumber());
        p.newLine();
        p.printLeft(1, "HEAD");
        p.newPage(); // ignored inside a page event
    };
    r.onPrint = [&](Report& p) {
        log << "print";
        p.newLine();
        p.printLeft(1, "a");
        p.newPage();
        log << QString("back y=%1").arg(p.yPos() > 1.0 ? "below" : "top");
        p.printLeft(1, "b");
    };
    const auto rec = r.record();
    EXPECT_EQ(log, (QStringList{"new1", "header1", "print", "new2", "header2", "back y=below"}));
    ASSERT_EQ(rec.pages.size(), 2);
    EXPECT_EQ(rec.pages[0].ops().size(), 2); // HEAD, a
    EXPECT_EQ(rec.pages[1].ops().size(), 2); // HEAD, b
    EXPECT_EQ(rec.pages[1].ops()[1].text, "b");

    // A second run starts again at page 1.
    log.clear();
    r.record();
    EXPECT_EQ(log.first(), "new1");
}

// The preview replays the recording: painting pages again and printing from it never run the
// events, and a paint draws only the pages in view.
TEST(ReportCanvas, PreviewPaintsPagesInViewAndPrintsWithoutRunningEventsAgain)
{
    testsupport::TempDir dir;
    Script s;
    Report r;
    r.setCaption("Service Preview");
    int headers = 0, bodies = 0;
    r.onPrintHeader = [&](Report& p) { ++headers; p.newLine(); p.printLeft(1, "HEADERTEXT"); };
    r.onPrint = [&](Report& p) {
        ++bodies;
        for (int i = 0; i < 30; ++i) {
            p.newLine();
            p.printLeft(1, QStringLiteral("BODYTEXT%1").arg(i));
            p.newPage();
        }
    };
    const QString printed = dir.file("printed.pdf");
    QString title;
    bool maximised = false;
    double zoom = 0;
    int pageCount = 0;
    QList<int> firstPaint, afterLast;
    int pageShownLast = 0;
    s.r.onModal([](QWidget* w) {
        auto* o = qobject_cast<report::OutputOptions*>(w);
        EXPECT_NE(o, nullptr);
        EXPECT_EQ(w->windowTitle(), "Output Options");
        if (o) o->setDestination(report::Destination::Preview);
        return int(QDialog::Accepted);
    });
    s.r.onModal([&](QWidget* w) {
        auto* d = qobject_cast<report::PreviewDialog*>(w);
        EXPECT_NE(d, nullptr);
        if (!d) return 0;
        title = d->windowTitle();
        maximised = d->windowState() & Qt::WindowMaximized;
        zoom = d->zoomFactor();
        pageCount = d->pageCount();
        d->resize(900, 700);
        d->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(d, 60000));
        QWidget* view = d->pages()->viewport();
        view->repaint();
        firstPaint = d->pages()->paintedPages();
        w->findChild<QAction*>("Last page")->trigger();
        pageShownLast = d->pages()->currentPage();
        view->repaint();
        afterLast = d->pages()->paintedPages();
        view->repaint();
        d->print();
        d->hide();
        return 0;
    });
    if (QPrinterInfo::availablePrinters().isEmpty())
        s.r.answerText(printed);
    r.execute();
    EXPECT_EQ(s.r.pending(), 0);
    EXPECT_EQ(title, "Service Preview");
    EXPECT_TRUE(maximised);
    EXPECT_DOUBLE_EQ(zoom, 1.0);
    EXPECT_EQ(pageCount, 31);
    EXPECT_EQ(firstPaint, QList<int>({1}));
    EXPECT_EQ(pageShownLast, 31);
    ASSERT_FALSE(afterLast.isEmpty());
    EXPECT_EQ(afterLast.last(), 31);
    EXPECT_LE(afterLast.size(), 2);
    EXPECT_EQ(headers, 31);
    EXPECT_EQ(bodies, 1);
    if (QPrinterInfo::availablePrinters().isEmpty()) {
        const QString txt = run("pdftotext", {printed, "-"});
        EXPECT_EQ(txt.count("HEADERTEXT"), 31);
        EXPECT_EQ(txt.count("BODYTEXT"), 30);
    }
}

// Without a system printer the preview's print button writes a PDF, its name asked through
// the file dialog seam; the events still ran once.
TEST(ReportCanvas, PreviewPrintButtonWithoutPrinterWritesThePdf)
{
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "this system has a printer";
    testsupport::TempDir dir;
    Script s;
    Report r;
    int bodies = 0;
    r.onPrint = [&](Report& p) { ++bodies; p.newLine(); p.printLeft(1, "FROMPREVIEW"); };
    const QString file = dir.file("preview.pdf");
    s.r.onModal([](QWidget*) { return int(QDialog::Accepted); });
    s.r.onModal([&](QWidget* w) {
        QAction* print = nullptr;
        for (QAction* a : w->findChildren<QAction*>())
            if (a->text() == "Print")
                print = a;
        EXPECT_NE(print, nullptr);
        if (print)
            print->trigger();
        return 0;
    });
    s.r.answerText(file);
    r.execute();
    EXPECT_EQ(bodies, 1);
    EXPECT_EQ(s.r.pending(), 0);
    EXPECT_TRUE(run("pdftotext", {file, "-"}).contains("FROMPREVIEW"));
}

// "PDF File": the name comes through the file dialog seam; the file holds real text. An
// unwritable path gives the canvas's message and leaves no file.
TEST(ReportCanvas, PdfFileOutputAndUnwritablePath)
{
    testsupport::TempDir dir;
    Report r;
    r.onPrint = [](Report& p) { p.newLine(); p.printLeft(1, "PDFTEXT %p"); };
    struct Case { QString path; bool ok; };
    const QList<Case> cases = {
        {dir.file("out.pdf"), true},
        {dir.file("missing/folder/out.pdf"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        Script s;
        s.r.onModal([](QWidget* w) {
            if (auto* o = qobject_cast<report::OutputOptions*>(w))
                o->setDestination(report::Destination::File);
            return int(QDialog::Accepted);
        });
        s.r.answerText(c.path);
        EXPECT_EQ(r.execute(), c.ok);
        EXPECT_EQ(QFile::exists(c.path), c.ok);
        if (c.ok) {
            EXPECT_TRUE(run("pdftotext", {c.path, "-"}).contains("PDFTEXT %p"));
        } else {
            ASSERT_NE(s.r.last(), nullptr);
            EXPECT_EQ(s.r.last()->kind, ui::Kind::MessageBox);
            EXPECT_TRUE(s.r.last()->text.contains("Cannot write the report"));
        }
    }
    // No temporary file is left beside the good one.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"out.pdf"});
}

// Cancelling "Output Options" runs nothing.
TEST(ReportCanvas, CancelledOptionsRunNothing)
{
    Script s;
    Report r;
    int runs = 0;
    r.onPrint = [&](Report&) { ++runs; };
    s.r.onModal([](QWidget*) { return int(QDialog::Rejected); });
    EXPECT_FALSE(r.execute());
    EXPECT_EQ(runs, 0);
}

// The options dialog is wide enough that a title bar shows its caption whole: the caption in
// a bold title font beside the bar's icon, its three buttons and its margins (a window
// manager's bar cut "Output Options" short at 200 pixels).
TEST(ReportCanvas, OptionsDialogShowsItsWholeCaption)
{
    report::OutputOptions dialog(nullptr, 1);
    dialog.show();
    QFont bold = dialog.font();
    bold.setBold(true);
    EXPECT_EQ(dialog.windowTitle(), "Output Options");
    EXPECT_GE(dialog.width(), QFontMetrics(bold).horizontalAdvance(dialog.windowTitle()) + 130);
}

// The Parts' font names resolve to the metric-compatible faces and are embedded in the PDF.
TEST(ReportCanvas, FontsResolveAndAreEmbedded)
{
    EXPECT_EQ(report::resolvedFamily("Courier New"), "Liberation Mono");
    EXPECT_EQ(report::resolvedFamily("Arial"), "Liberation Sans");
    testsupport::TempDir dir;
    Report r;
    r.onPrint = [](Report& p) {
        p.newLine();
        p.setFont("Courier New", 8);
        p.printLeft(1, "mono");
        p.setFont("Arial", 8);
        p.printLeft(5, "sans");
    };
    const QString file = dir.file("fonts.pdf");
    ASSERT_TRUE(report::writePdf(r.record(), file, Report::jobTitle()));
    const QStringList lines = run("pdffonts", {file}).split('\n');
    for (const char* face : {"LiberationMono", "LiberationSans"}) {
        bool embedded = false;
        for (const QString& l : lines)
            if (l.contains(face) && l.split(' ', Qt::SkipEmptyParts).contains("yes"))
                embedded = true;
        EXPECT_TRUE(embedded) << face << "\n" << lines.join('\n').toStdString();
    }
}

// The status window's texts.
TEST(ReportCanvas, StatusTexts)
{
    report::ReportStatus st;
    EXPECT_EQ(st.windowTitle(), "Report Status");
    st.generating(3);
    EXPECT_EQ(st.statusText(), "Generating page 3");
    st.printing(2);
    EXPECT_EQ(st.statusText(), "Printing page 2");
}

// While a run records, the status box is on the screen with the page being generated.
TEST(ReportCanvas, StatusBoxShowsThePageWhileRecording)
{
    testsupport::TempDir dir;
    Script s;
    Report r;
    QStringList seen;
    r.onPrint = [&](Report& p) {
        for (int i = 0; i < 3; ++i) {
            p.newLine();
            p.printLeft(1, "ROW");
            p.newPage();
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* st = qobject_cast<report::ReportStatus*>(w); st && st->isVisible())
                    seen << st->statusText();
        }
    };
    s.r.onModal([](QWidget* w) {
        if (auto* o = qobject_cast<report::OutputOptions*>(w))
            o->setDestination(report::Destination::File);
        return int(QDialog::Accepted);
    });
    s.r.answerText(dir.file("status.pdf"));
    EXPECT_TRUE(r.execute());
    EXPECT_EQ(seen, QStringList({"Generating page 2", "Generating page 3", "Generating page 4"}));
}

// A recording keeps each font and colour once for all its pages and each page's texts in one
// buffer, with no list reserved beyond what the page holds.
TEST(ReportCanvas, RecordingSharesItsStylesAndKeepsPagesTight)
{
    Report r;
    r.onPrint = [](Report& p) {
        for (int page = 0; page < 20; ++page) {
            for (int line = 0; line < 40; ++line) {
                p.newLine();
                p.setBold(false);
                p.printLeft(1, QStringLiteral("row %1").arg(line));
                p.setBold(true);
                p.printRight(20, QStringLiteral("%1.00").arg(line * 3));
            }
            p.setPen(2, Qt::black);
            p.drawLine(1, p.yPos(), 20, p.yPos());
            p.newPage();
        }
    };
    const report::Recording rec = r.record();
    ASSERT_EQ(rec.pages.size(), 21);
    const auto tables = rec.pages[0].tables;
    ASSERT_TRUE(tables);
    EXPECT_EQ(tables->styles.size(), 3); // regular, bold, the pen
    for (const report::Page& page : rec.pages) {
        EXPECT_EQ(page.tables, tables);
        EXPECT_LE(page.packed.capacity(), page.packed.size() + page.packed.size() / 8 + 1);
        EXPECT_LE(page.text.capacity(), page.text.size() + page.text.size() / 8 + 1);
    }
    const report::Page& p = rec.pages[3];
    ASSERT_EQ(p.size(), 81);
    EXPECT_EQ(p.op(0).text, "row 0");
    EXPECT_FALSE(p.op(0).bold);
    EXPECT_EQ(p.op(79).text, "117.00");
    EXPECT_TRUE(p.op(79).bold);
    EXPECT_EQ(p.op(79).align, Align::Right);
    EXPECT_EQ(p.op(80).kind, Op::Line);
    EXPECT_DOUBLE_EQ(p.op(80).penWidth, 2);
    static_assert(sizeof(report::PackedOp) == 20, "a recorded operation stays small");
}
