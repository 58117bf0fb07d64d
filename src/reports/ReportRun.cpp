/*
 * Runs a numbered report on a report canvas. executeReport looks up the report's runner, builds a
 * ReportRun over a fresh canvas, wires the canvas's new-page, header and print events to the run
 * and the runner, then executes the canvas; recordReport records it instead. The run owns the page
 * counters: nextReportLine spends the line budget and, once it is spent, breaks the page, whose
 * event resets the budget and prints the page number. The header helpers print the company lines,
 * rules and column titles from the data module's current rows without moving them.
 */
#include "reports/ReportRun.h"

#include "data/DataModule1.h"
#include "platform/db/Dataset.h"
#include "platform/db/Field.h"
#include "platform/db/Format.h"
#include "platform/db/Money.h"
#include "platform/report/Report.h"
#include "platform/ui/Dialogs.h"
#include "platform/widgets/DataLink.h"

#include <stdexcept>

namespace reports {

namespace {

// A function-local static, so the executor exists on first use whatever the order of static
// initialisation.
ReportExecutor& executor()
{
    static ReportExecutor e;
    return e;
}

void wire(report::Report& canvas, ReportRun& run, const ReportRunner& runner)
{
    canvas.setCaption(QStringLiteral("Report Preview"));
    // The lambdas capture run and runner by reference, so both must outlive canvas.execute() or
    // record(); the callers keep them as locals alive across that call.
    canvas.onNewPage = [&run, &runner](report::Report&) { run.newPage(runner.keepFontForPageNumber); };
    canvas.onPrintHeader = [&run, &runner](report::Report&) { runner.header(run); };
    canvas.onPrint = [&run, &runner](report::Report&) { runner.body(run); };
}

} // namespace

void setReportExecutor(ReportExecutor e) { executor() = std::move(e); }

void executeReport(const ReportRequest& request)
{
    // A test executor takes the request and no canvas is built.
    if (executor()) {
        executor()(request);
        return;
    }
    const ReportRunner& runner = reportRunner(request.number);
    // A number with an empty table entry prints and shows nothing.
    if (!runner.header || !runner.body)
        return;
    // Any std::exception from the canvas or a report is shown, and the program goes on; this
    // includes the error for a closed database.
    try {
        report::Report canvas;
        ReportRun run(canvas, request);
        wire(canvas, run, runner);
        canvas.execute();
    } catch (const std::exception& e) {
        widgets::showError(e);
    }
}

report::Recording recordReport(const ReportRequest& request)
{
    const ReportRunner& runner = reportRunner(request.number);
    if (!runner.header || !runner.body)
        return {};
    report::Report canvas;
    ReportRun run(canvas, request);
    wire(canvas, run, runner);
    // Unlike executeReport there is no catch here, so errors reach the caller.
    return canvas.record();
}

QString money(qint64 units) { return db::formatNumber(db::Currency::fromUnits(units)); }

ReportRun::ReportRun(report::Report& canvas, const ReportRequest& request)
    : m_canvas(canvas), m_request(request), m_linesLeft(request.firstPageLines)
{
    // A period text that does not parse gives a null QDate, so the matching ISO key for the
    // queries is empty.
    m_start = db::parseDate(request.startText).value_or(QDate());
    m_end = db::parseDate(request.endText).value_or(QDate());
}

db::Database& ReportRun::database()
{
    // Throws rather than returning; executeReport catches the error and shows it.
    if (!DataModule1 || !DataModule1->ABSDatabase)
        throw std::runtime_error("The database is not open.");
    return *DataModule1->ABSDatabase;
}

void ReportRun::nextReportLine()
{
    // Trace with a budget of 46: advances 1 to 46 each emit a line and count down to 0. The 47th
    // becomes a page break instead, whose page event sees 0 and sets 46, and the reset below sets
    // 46 again.
    if (m_linesLeft != 0) {
        --m_linesLeft;
        m_canvas.newLine();
    } else {
        m_canvas.newPage(); // runs the page events before it returns
        m_linesLeft = kLinesPerPage;
    }
    // Set after every advance or break, since the page event may have changed the font.
    m_canvas.setFontColor(m_request.colour);
}

void ReportRun::nextReportLines(int n)
{
    for (int i = 0; i < n; ++i)
        nextReportLine();
}

void ReportRun::newPage(bool keepFont)
{
    // Only a spent budget is reset, so a page begun with lines left keeps them, such as the
    // request's first-page budget.
    if (m_linesLeft == 0)
        m_linesLeft = kLinesPerPage;
    ++m_pageNumber;
    // keepFont is the runner's flag, which is set for report 8 only.
    if (!keepFont) {
        m_canvas.setFont(QStringLiteral("Courier New"), 8);
        m_canvas.setBold(true);
    }
    m_canvas.setFontColor(m_request.colour);
    m_canvas.printRight(20, QStringLiteral("Page: %1").arg(m_pageNumber));
}

void printCompanyLines(report::Report& canvas, const std::function<void()>& advance, PhoneLine phoneLine)
{
    // Goes through the static ReportRun::company, so this free function needs no run.
    auto company = [](const char* field) { return ReportRun::company(field); };
    canvas.setFont(QStringLiteral("Courier New"), 8);
    canvas.setBold(true);
    canvas.setItalic(false);
    advance();
    canvas.printCenterPage(company("COMPANY_NAME"));
    canvas.setBold(false);
    advance();
    canvas.printCenterPage(company("COMPANY_ADDRESS") + QStringLiteral(" / ") + company("COMPANY_CITY")
                           + QStringLiteral(" / ") + company("COMPANY_STATE"));
    advance();
    if (phoneLine == PhoneLine::NumberOnly)
        canvas.printCenterPage(company("COMPANY_PHONE"));
    else
        canvas.printCenterPage(QStringLiteral("Phone: ") + company("COMPANY_PHONE") + QStringLiteral("     /     email: ")
                               + company("COMPANY_EMAIL"));
}

void printRule(report::Report& canvas, double below, const QColor& colour)
{
    canvas.setPen(2, colour);
    // y is taken from the canvas's current line position, so the rule sits `below` cm under the
    // text just printed.
    const double y = canvas.yPos() + below;
    canvas.drawLine(report::Report::kMargin, y, canvas.pageWidth() - report::Report::kMargin, y);
}

void ReportRun::companyLines()
{
    printCompanyLines(m_canvas, [this] { nextReportLine(); });
}

void ReportRun::commonHeader(const QString& title, int advances)
{
    companyLines();
    nextReportLines(advances);
    m_canvas.setBold(true);
    left(1, title);
    right(20, QStringLiteral("Date: ") + db::formatDate(QDate::currentDate()));
}

void ReportRun::periodLine()
{
    left(1, QStringLiteral("Period: ") + m_request.startText + QStringLiteral(" until ") + m_request.endText);
}

void ReportRun::rule(double below) { printRule(m_canvas, below, m_request.colour); }

void ReportRun::columnTitles(std::initializer_list<Column> columns, int advancesAfter)
{
    // The order is: rule 0.3 cm below, two advances, the titles, rule 0.2 cm below, then
    // advancesAfter advances.
    rule(0.3);
    nextReportLines(2);
    m_canvas.setBold(true);
    for (const Column& c : columns) {
        // Any align other than 'R' prints left-aligned.
        if (c.align == 'R')
            right(c.x, QString::fromLatin1(c.text));
        else
            left(c.x, QString::fromLatin1(c.text));
    }
    rule(0.2);
    nextReportLines(advancesAfter);
    m_canvas.setBold(false);
}

void ReportRun::left(double x, const QString& text) { m_canvas.printLeft(x, text); }
void ReportRun::right(double x, const QString& text) { m_canvas.printRight(x, text); }
void ReportRun::setBold(bool on) { m_canvas.setBold(on); }

// ISO texts sort like dates, so the queries' BETWEEN on stored date texts selects the period.
QString ReportRun::startKey() const { return m_start.toString(Qt::ISODate); }
QString ReportRun::endKey() const { return m_end.toString(Qt::ISODate); }

QString ReportRun::shown(db::Dataset* ds, const char* field)
{
    // A missing or inactive dataset, or one with no current row, gives an empty text; the dataset
    // is only read.
    if (!ds || !ds->active() || !ds->hasCurrent())
        return QString();
    db::Field* f = ds->findField(QString::fromLatin1(field));
    return f ? f->displayText() : QString();
}

QString ReportRun::company(const char* field)
{
    // With no data module there is no dataset, so every company field is empty.
    return shown(DataModule1 ? DataModule1->Table8 : nullptr, field);
}

} // namespace reports
