// The trouble-code list as shipped, its window, and its printout: the list's form and
// proportions, the memo, the page breaks (61 list lines on page 1, 70 on later pages), the
// header on every page, the final count, both counters restarting at every print, the
// printout read back from a PDF, a missing or unreadable list file and a shop without a
// company row.

#include "MainWindowFixture.h"

#include "platform/db/Format.h"
#include "platform/report/OutputOptions.h"
#include "platform/report/Report.h"
#include "shell/UnitTroubleCodes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSet>
#include <QShowEvent>
#include <QStandardPaths>
#include <QtTest/qtestspontaneevent.h>
#include <algorithm>

using namespace shelltest;

namespace {

// Tests the trouble-code list file kept in the source tree, shell::expandTabs, and
// TFormTroubleCodes. The list tests read the file straight from the source tree and split each
// line into a code and a description. The window tests copy the same file into the fixture's
// program folder, optionally add a company row, and run start-up before making the window, so the
// window reads its list and its header from there. Printouts come back as a report::Recording of
// pages of drawing operations; textsOf keeps the text operations in reading order, which is the
// order the page and header checks index into.
const QString kShippedList = QStringLiteral(KV_SOURCE_DIR "/dist/TroubleCodes.txt");

// A file that cannot be opened gives an empty list, so the size assertions fail before any line is
// indexed.
QStringList shippedLines()
{
    QFile f(kShippedList);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(f.readAll());
    // Dropping the final newline keeps split from adding an empty last line: "a\nb\n" gives ["a",
    // "b"].
    if (text.endsWith('\n'))
        text.chop(1);
    return text.split('\n');
}

// The code is the part before the first tab, with blanks trimmed: " P0157  \tO2" gives "P0157".
QString codeOf(const QString& line) { return line.section('\t', 0, 0).trimmed(); }
// section with only a start index runs to the last field, so a tab inside a description would stay
// in it.
QString descriptionOf(const QString& line) { return line.section('\t', 1); }

// ---- the list as shipped ----

TEST(TroubleCodeList, FormAndProportions)
{
    const QStringList lines = shippedLines();
    ASSERT_EQ(lines.size(), 833);
    // One blank, the code, up to two more blanks, a tab, the description.
    const QRegularExpression form(QStringLiteral("^ P[0-9]{4}( {0,2})\\t\\S.*$"));
    int extraBlanks = 0, trailingBlanks = 0;
    QSet<QString> codes;
    for (int i = 0; i < lines.size(); ++i) {
        const auto m = form.match(lines[i]);
        ASSERT_TRUE(m.hasMatch()) << "line " << i + 1 << ": " << lines[i].toStdString();
        // Each line whose code has blanks between it and the tab adds one to the count.
        extraBlanks += !m.captured(1).isEmpty();
        trailingBlanks += lines[i].endsWith(' ');
        EXPECT_EQ(lines[i].count('\t'), 1) << "line " << i + 1;
        // Repeated codes fold together in the set: 833 lines hold 758 distinct codes.
        codes.insert(codeOf(lines[i]));
    }
    EXPECT_EQ(codes.size(), 758);
    EXPECT_EQ(extraBlanks, 9);
    EXPECT_GE(trailingBlanks, 1);
    EXPECT_LE(trailingBlanks, 5);

    // 475 generic lines P0100..P0812, then 358 maker-specific lines P1000..P1899.
    for (int i = 0; i < lines.size(); ++i) {
        // Comparing as strings orders codes correctly because every code is P followed by four
        // digits.
        const QString code = codeOf(lines[i]);
        if (i < 475)
            EXPECT_TRUE(code >= "P0100" && code <= "P0812") << "line " << i + 1;
        else
            EXPECT_TRUE(code >= "P1000" && code <= "P1899") << "line " << i + 1;
    }
}

TEST(TroubleCodeList, AscendingButForOneP1290BeforeTwoP1289)
{
    const QStringList lines = shippedLines();
    ASSERT_EQ(lines.size(), 833);
    QList<int> descents;
    // A descent is a line whose code sorts before the one above it; its index is the lower line.
    for (int i = 1; i < lines.size(); ++i)
        if (codeOf(lines[i]) < codeOf(lines[i - 1]))
            descents << i;
    ASSERT_EQ(descents.size(), 1);
    const int at = descents[0];
    EXPECT_EQ(codeOf(lines[at - 1]), "P1290");
    EXPECT_EQ(codeOf(lines[at]), "P1289");
    EXPECT_EQ(codeOf(lines[at + 1]), "P1289");
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const QString& l) { return codeOf(l) == "P1289"; }), 2);
}

TEST(TroubleCodeList, QuotedLinesStandAtTheirPlaces)
{
    const QStringList lines = shippedLines();
    ASSERT_EQ(lines.size(), 833);
    // Line numbers are 1-based, matching an editor's count; the lookup subtracts one.
    const struct {
        int line;
        const char* text;
    } quoted[] = {
        {1, " P0100\tMass or Volume Air Flow Circuit Malfunction"},
        {21, " P0120\tThrottle/Pedal Position Sensor/Switch A Circuit Malfunction"},
        {22, " P0120\tETS Main Throttle Position Sensor Malfunction (Hyundai)"},
        {29, " P0128\tRange/Performance Problem In Thermostat (Acura)"},
        {30, " P0128\tECT Below Thermostat Regulating Temperature (GM)"},
        {476, " P1000\tOBD II Test Incomplete (Mazda)"},
        {833, " P1899\tPark/Neutral Position Switch Stuck In Park or In Gear (CHRYSLER)"},
    };
    for (const auto& q : quoted)
        EXPECT_EQ(lines[q.line - 1], QString::fromLatin1(q.text)) << "line " << q.line;
}

TEST(TroubleCodeList, MakersInParentheses)
{
    const QStringList lines = shippedLines();
    ASSERT_EQ(lines.size(), 833);
    // Only the last parenthesised word at the end of a description counts as the maker.
    const QRegularExpression maker(QStringLiteral("\\(([A-Za-z]+)\\)\\s*$"));
    const QSet<QString> makers = {"Ford", "Chrysler", "CHRYSLER", "Mazda", "Acura", "GM", "Hyundai"};
    int specificWithMaker = 0;
    QSet<QString> seen;
    QStringList hyundai;
    for (int i = 0; i < lines.size(); ++i) {
        const auto m = maker.match(descriptionOf(lines[i]));
        // A line with no maker gives an empty name, which the set does not contain.
        const QString name = m.hasMatch() ? m.captured(1) : QString();
        if (makers.contains(name))
            seen.insert(name);
        if (name == "Hyundai")
            hyundai << codeOf(lines[i]);
        // Only the maker-specific lines, from index 475 on, are counted here.
        if (i >= 475)
            specificWithMaker += makers.contains(name);
    }
    EXPECT_EQ(seen, makers);
    ASSERT_EQ(hyundai.size(), 2);
    for (const QString& code : hyundai)
        EXPECT_TRUE(code < "P1000") << code.toStdString();
    // More than half of the 358 maker-specific lines name a maker, but not all of them.
    EXPECT_GT(specificWithMaker, 358 / 2);
    EXPECT_LT(specificWithMaker, 358);
}

TEST(TroubleCodePrint, TabsGoToOneColumn)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {" P0100\tMAF", " P0100    MAF"},
        {" P0157  \tO2", " P0157    O2"},
        {"LONGER THAN TEN\tX", "LONGER THAN TEN X"},
        {"NO TAB", "NO TAB"},
    };
    // Text after a tab starts at column 10. " P0100" is 6 characters, so 4 blanks follow. In "
    // P0157  " the blanks before the tab count, so only 2 more are added. A text already past
    // column 10 gets a single blank, and a line without a tab is unchanged.
    for (const auto& c : cases)
        EXPECT_EQ(shell::expandTabs(c.in, 10), QString::fromLatin1(c.out)) << c.in;
}

// ---- the window and its printout ----

// The texts of a recorded page, top to bottom (left to right on one line).
QList<report::Op> textsOf(const report::Page& page)
{
    // Only text operations are kept; lines and other drawing are left out.
    QList<report::Op> out;
    for (const report::Op& op : page.ops())
        if (op.kind == report::Op::Text)
            out << op;
    // Y values within 1e-6 of each other count as the same line and are ordered by x; the stable
    // sort keeps the recording order for exact ties.
    std::stable_sort(out.begin(), out.end(), [](const report::Op& a, const report::Op& b) {
        return a.y < b.y - 1e-6 || (std::abs(a.y - b.y) <= 1e-6 && a.x < b.x);
    });
    return out;
}

class TroubleCodesWindowTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // A fixed date format makes the Date line in the header predictable, and today() formats
        // with the same function.
        db::setShortDateFormat("MM/dd/yyyy");
    }
    void TearDown() override
    {
        window.reset();
        MainWindowFixture::TearDown();
    }
    // A failed ASSERT here returns only from this helper, so the test itself carries on.
    void shipList() { ASSERT_TRUE(QFile::copy(kShippedList, folder + "TroubleCodes.txt")); }
    void addFullCompany()
    {
        sql("INSERT INTO My_Company (COD_COMPANY, COMPANY_NAME, COMPANY_ADDRESS, COMPANY_CITY, COMPANY_STATE, "
            "COMPANY_PHONE, COMPANY_EMAIL) VALUES (1, 'JOE''S GARAGE', '12 MAIN ST', 'SPRINGFIELD', 'IL', "
            "'555-0100', 'joe@example.com')");
    }
    // Requests are cleared around start-up, so only the window's own requests are counted
    // afterwards.
    void open()
    {
        ui::script()->clear();
        create();
        ui::script()->clear();
        window = std::make_unique<TFormTroubleCodes>();
    }
    QString today() const { return db::formatDate(QDate::currentDate()); }
    std::unique_ptr<TFormTroubleCodes> window;
};

TEST_F(TroubleCodesWindowTest, WindowHoldsTheListAsShipped)
{
    shipList();
    addFullCompany();
    open();
    window->show();
    EXPECT_TRUE(ui::script()->requests().isEmpty());
    EXPECT_EQ(window->windowTitle(), "Check Engine Trouble Codes");
    EXPECT_EQ(window->Label10->text(), "Some codes present in cars with ECM causing Check Engine Light turns on.");
    EXPECT_EQ(window->Label1->text(), "This list isn't complete for all vehicles.");
    EXPECT_EQ(window->Button2->text(), "Print");
    EXPECT_TRUE(window->Memo1->isReadOnly());
    EXPECT_EQ(window->Memo1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(window->Memo1->size(), QSize(777, 393));
    // The memo shows the lines as they are, tabs and blanks included.
    EXPECT_EQ(window->memoLines(), shippedLines());
    EXPECT_EQ(FindWindow("FormTroubleCodes"), window.get());
    window.reset();
    EXPECT_EQ(FindWindow("FormTroubleCodes"), nullptr);
}

TEST_F(TroubleCodesWindowTest, ShrinkingTheWindowNeverCutsOffTheListOrPrint)
{
    shipList();
    open();
    window->show();
    window->resize(500, 300);
    QCoreApplication::processEvents();
    for (QWidget* control : {static_cast<QWidget*>(window->Memo1), static_cast<QWidget*>(window->Button2)}) {
        SCOPED_TRACE(qPrintable(control->objectName()));
        // Each control's rectangle is mapped into window coordinates, so it can be checked against
        // the window's own rectangle.
        const QRect place(control->mapTo(window.get(), QPoint(0, 0)), control->size());
        EXPECT_TRUE(window->rect().contains(place)) << place.bottom() << " " << window->height();
    }
    // Larger stays possible.
    window->resize(1000, 700);
    QCoreApplication::processEvents();
    // Growing the window is honoured exactly; nothing caps its size.
    EXPECT_EQ(window->size(), QSize(1000, 700));
}

TEST_F(TroubleCodesWindowTest, PrintoutPagesBreakAfter61ThenEvery70Lines)
{
    shipList();
    addFullCompany();
    open();
    const QStringList lines = shippedLines();
    const report::Recording rec = window->recordPrintout();
    // 13 pages: 61 lines on the first, 70 on each of the next 11 (61 + 770 = 831), and the last 2
    // lines with the count on page 13.
    ASSERT_EQ(rec.pages.size(), 13);

    const QString header[] = {
        "JOE'S GARAGE",
        "12 MAIN ST / SPRINGFIELD / IL",
        "Phone: 555-0100     /     email: joe@example.com",
        "CHECK ENGINE TROUBLE CODES",
        "Date: " + today(),
        "CODE",
    };
    int printed = 0;
    for (int p = 0; p < 13; ++p) {
        SCOPED_TRACE(p + 1);
        const QList<report::Op> t = textsOf(rec.pages[p]);
        // The page number and the six header texts come first, then at least two list texts.
        ASSERT_GE(t.size(), 7 + 2);
        // The page number first, then the whole header, then the list.
        EXPECT_EQ(t[0].text, QString("Page: %1").arg(p + 1));
        EXPECT_EQ(t[0].align, report::Align::Right);
        EXPECT_DOUBLE_EQ(t[0].x, 20.0);
        for (int h = 0; h < 6; ++h)
            EXPECT_EQ(t[1 + h].text, header[h]);
        const QList<report::Op> list = t.mid(7);
        const int expected = p == 0 ? 61 : p < 12 ? 70 : 3; // the last: two lines and the count
        ASSERT_EQ(list.size(), expected);
        // printed is the index in the file of this page's first list line.
        const int first = printed;
        EXPECT_EQ(list.first().text, shell::expandTabs(lines[first], 10));
        if (p < 12) {
            EXPECT_EQ(list.last().text, shell::expandTabs(lines[first + expected - 1], 10));
            printed += expected;
        } else {
            EXPECT_EQ(list[1].text, shell::expandTabs(lines[832], 10));
            EXPECT_EQ(list[2].text, "CHECK ENGINE TROUBLE CODES: 833");
            EXPECT_TRUE(list[2].bold);
            // One empty line between the last code and the count.
            const double step = list[1].y - list[0].y;
            // The count sits two line steps below the last code, which leaves one empty line
            // between them.
            EXPECT_NEAR(list[2].y - list[1].y, 2 * step, 1e-6);
            printed += 2;
        }
        // Two rules under the title line and the column title.
        int rules = 0;
        for (const report::Op& op : rec.pages[p].ops())
            rules += op.kind == report::Op::Line && op.penWidth == 2 && op.color == QColor(Qt::black);
        EXPECT_EQ(rules, 2);
        // Everything stands on the paper, above the bottom margin.
        EXPECT_LT(t.last().y, rec.paperCm.height() - report::Report::kMargin);
        for (const report::Op& op : list)
            EXPECT_EQ(op.fontName, "Courier New");
    }
    EXPECT_EQ(printed, 833);

    // On Letter paper, shorter than A4, the fullest page still ends above the bottom margin.
    const report::Recording letter = window->recordPrintout(QSizeF(21.59, 27.94));
    ASSERT_EQ(letter.pages.size(), 13);
    for (const report::Page& page : letter.pages)
        EXPECT_LT(textsOf(page).last().y, 27.94 - report::Report::kMargin);
}

TEST_F(TroubleCodesWindowTest, EveryPrintStartsAtPageOneAndReadsBackFromThePdf)
{
    shipList();
    addFullCompany();
    open();
    const QString pdf[] = {dir.file("first.pdf"), dir.file("second.pdf")};
    for (const QString& file : pdf) {
        // OutputOptions dialogs are sent to a file and accepted; any other modal dialog gets 0.
        ui::script()->onModal([](QWidget* w) {
            auto* o = qobject_cast<report::OutputOptions*>(w);
            if (!o)
                return 0;
            o->setDestination(report::Destination::File);
            return int(QDialog::Accepted);
        });
        // The file name is answered for the file prompt that printing to a file brings up.
        ui::script()->answerText(file);
        window->Button2->click();
        ASSERT_TRUE(QFile::exists(file)) << file.toStdString();
        const report::Recording& rec = window->RvSystem1.lastRecording();
        ASSERT_EQ(rec.pages.size(), 13);
        EXPECT_EQ(textsOf(rec.pages[0]).first().text, "Page: 1");
        EXPECT_EQ(textsOf(rec.pages[12]).first().text, "Page: 13");
        // After each print the counter is 13, and the second print again begins at Page: 1, so the
        // page counter starts over every time.
        EXPECT_EQ(window->TroublePageNumber, 13);
    }
    // The second PDF can be copied out for inspection when the variable is set.
    if (qEnvironmentVariableIsSet("KV_KEEP_TROUBLE_CODES"))
        QFile::copy(pdf[1], qEnvironmentVariable("KV_KEEP_TROUBLE_CODES"));
    // The check of the PDF's text needs the external text extractor; without it the test is
    // skipped after the recording checks above have run.
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        GTEST_SKIP() << "pdftotext is missing";

    // The whole text of the second printout, page by page, blanks run together.
    QStringList expected;
    const QStringList lines = shippedLines();
    int next = 0;
    for (int page = 1; page <= 13; ++page) {
        // The extractor merges runs of blanks and puts the title and the date on one line, so the
        // header is expected in that form.
        expected << QString("Page: %1").arg(page) << "JOE'S GARAGE" << "12 MAIN ST / SPRINGFIELD / IL"
                 << "Phone: 555-0100 / email: joe@example.com" << "CHECK ENGINE TROUBLE CODES Date: " + today()
                 << "CODE";
        // As in the recording: 61, then 70, then 2 lines, followed by the count.
        const int count = page == 1 ? 61 : page < 13 ? 70 : 2;
        for (int i = 0; i < count; ++i)
            expected << lines[next++].simplified();
    }
    expected << "CHECK ENGINE TROUBLE CODES: 833";

    QProcess p;
    p.start("pdftotext", {"-layout", pdf[1], "-"});
    ASSERT_TRUE(p.waitForFinished(120000));
    QStringList got;
    for (const QString& l : QString::fromUtf8(p.readAllStandardOutput()).split('\n')) {
        const QString s = l.simplified();
        // Blank lines from the layout are dropped, so only texts are compared.
        if (!s.isEmpty())
            got << s;
    }
    ASSERT_EQ(got.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(got[i], expected[i]) << "line " << i + 1;
}

TEST_F(TroubleCodesWindowTest, NoCompanyRowPrintsTheEmptyHeader)
{
    shipList();
    open();
    const report::Recording rec = window->recordPrintout();
    EXPECT_TRUE(ui::script()->requests().isEmpty());
    ASSERT_EQ(rec.pages.size(), 13);
    // Page 2 is checked, which shows the header is printed on later pages too.
    const QList<report::Op> t = textsOf(rec.pages[1]);
    ASSERT_GE(t.size(), 7);
    EXPECT_EQ(t[0].text, "Page: 2");
    EXPECT_EQ(t[1].text, "");
    // With no company row, each field is empty and only the separators are left.
    EXPECT_EQ(t[2].text, " /  / ");
    EXPECT_EQ(t[3].text, "Phone:      /     email: ");
    EXPECT_EQ(t[4].text, "CHECK ENGINE TROUBLE CODES");
}

TEST_F(TroubleCodesWindowTest, ListFileThatCannotBeReadIsNamedAndTheWindowStaysUsable)
{
    const QString list = folder + "TroubleCodes.txt";
    // Two ways the list fails to read: no file at all, or a folder standing at its path.
    const std::function<void()> spoil[] = {
        [] {},                                  // missing
        [&] { ASSERT_TRUE(QDir().mkpath(list)); }, // a folder in its place
    };
    for (const auto& make : spoil) {
        make();
        open();
        // Nothing at the creation, in the middle of the start-up: the message comes with every
        // showing of the window.
        EXPECT_TRUE(ui::script()->requests().isEmpty());
        for (int showing = 1; showing <= 2; ++showing) {
            window->show();
            // Shown again by the window system after a minimise: no second message.
            QShowEvent restored;
            // Marking the event as spontaneous makes it look as though the window system sent it,
            // as it does when the window is restored after a minimise.
            QSpontaneKeyEvent::setSpontaneous(&restored);
            static_cast<QObject*>(window.get())->event(&restored);
            const auto& r = ui::script()->requests();
            // Each show() adds one message and the spontaneous show adds none, so after showing n
            // there are n messages.
            ASSERT_EQ(r.size(), showing);
            EXPECT_EQ(r.last().caption, "Check Engine Trouble Codes");
            EXPECT_TRUE(r.last().text.contains(list)) << r.last().text.toStdString();
            window->hide();
        }
        // After the failure the memo is empty and Print stays enabled.
        EXPECT_TRUE(window->memoLines().isEmpty());
        EXPECT_TRUE(window->Button2->isEnabled());
        // The empty list prints its header and a count of 0.
        const report::Recording rec = window->recordPrintout();
        // An empty list prints a single page with the header and a count of 0.
        ASSERT_EQ(rec.pages.size(), 1);
        EXPECT_EQ(textsOf(rec.pages[0]).last().text, "CHECK ENGINE TROUBLE CODES: 0");
        window.reset();
        endRun();
    }
}

} // namespace
