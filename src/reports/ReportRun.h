#pragma once
// The run of one report of the report window, and the table of reports by number.
//
// Adding a report: write its page header (what follows the common part) and its body as two
// functions of ReportRun&, in a file of their own, and put them into the table of
// ReportTable.cpp at the report's number (1..12). A number whose entry is empty runs nothing.
//
// The counters belong to the run (ReportLinesLeft, ReportPageNumber): every run starts at
// page 0 with the first page's budget of the request (46 from the report window, 50 from the
// period dialog). nextReportLine() is the one line advance of every report: it breaks the page
// when the budget is spent (the page events run, and the break takes the place of the
// advance), and sets the font colour to the report colour.
//
// Reports read the file through their own bound queries (database()); they never move, filter
// or post a dataset of the data module. The current rows they print (company, customer,
// supplier, vehicle) are read where they stand.

#include "reports/ReportRequest.h"

#include <QColor>
#include <QDate>
#include <QString>
#include <QVariant>

#include <functional>

namespace db {
class Database;
class Dataset;
}
namespace report {
class Report;
struct Recording;
}

namespace reports {

class ReportRun {
public:
    ReportRun(report::Report& canvas, const ReportRequest& request);

    report::Report& canvas() { return m_canvas; }
    const ReportRequest& request() const { return m_request; }
    // The data module's connection (an error when the file is not open).
    static db::Database& database();

    // ---- the counters ----
    int linesLeft() const { return m_linesLeft; }
    int pageNumber() const { return m_pageNumber; }

    // NextReportLine.
    void nextReportLine();
    void nextReportLines(int n);
    // The new-page handler: "Page: n" right at 20 cm in Courier New 8 bold (keepFont: only the
    // colour is set, the typeface in effect stays).
    void newPage(bool keepFont = false);

    // ---- shared pieces of the page headers ----
    // Company lines, `advances` line advances, the title in bold at 1 cm and "Date: " + today
    // right at 20 cm.
    void commonHeader(const QString& title, int advances);
    // Company lines only (with the font of the common header).
    void companyLines();
    // "Period: <start> until <end>" left at 1 cm.
    void periodLine();
    // A rule across the page, `below` cm under the current line, pen 2 in the report colour.
    void rule(double below);
    // Column titles in bold framed by the two rules; bold off after.
    struct Column {
        const char* text;
        char align; // 'L' or 'R'
        double x;
    };
    void columnTitles(std::initializer_list<Column> columns, int advancesAfter = 2);

    // ---- printing ----
    void left(double x, const QString& text);
    void right(double x, const QString& text);
    void setBold(bool on);

    // ---- the period ----
    QDate start() const { return m_start; }
    QDate end() const { return m_end; }
    // The period as the stored date texts compare (ISO), for bound queries.
    QString startKey() const;
    QString endKey() const;

    // ---- current rows ----
    // A field of the current row of a data-module dataset, as the field shows it ("" when there
    // is no row or field). The dataset is not moved.
    static QString shown(db::Dataset* ds, const char* field);
    // A field of the company row (My_Company through Table8).
    static QString company(const char* field);

private:
    report::Report& m_canvas;
    ReportRequest m_request;
    int m_linesLeft;
    int m_pageNumber = 0;
    QDate m_start, m_end;
};

// One report: its page header after the common part, and its body.
struct ReportRunner {
    void (*header)(ReportRun&) = nullptr;
    void (*body)(ReportRun&) = nullptr;
    bool keepFontForPageNumber = false; // report 8 prints its page number in the typeface in effect
};
// The runner of a report number; an empty one for numbers without a report.
const ReportRunner& reportRunner(int number);

// The company lines of every printed header, from the data module's company row (empty texts
// when there is none): Courier New 8, the name centred in bold, the address line and the
// phone line centred in regular; each line after one `advance`, the printout's own line step.
// The phone line is "Phone: " + phone + "     /     email: " + e-mail, or the bare number.
enum class PhoneLine { WithMail, NumberOnly };
void printCompanyLines(report::Report& canvas, const std::function<void()>& advance,
                       PhoneLine phoneLine = PhoneLine::WithMail);
// A rule across the page from margin to margin, `below` cm under the current line, pen 2.
void printRule(report::Report& canvas, double below, const QColor& colour);

// Runs the report's events once into a recording (tests, benchmarks).
report::Recording recordReport(const ReportRequest& request);

// "%n": thousands separators, two decimals.
QString money(qint64 units);

} // namespace reports
