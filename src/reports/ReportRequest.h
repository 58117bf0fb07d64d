#pragma once
// One run of a report of the report window: what the window (or the period dialog) hands to
// the report when it starts it, and the seam through which it is started.
//
// The reports are numbered 1 to 12 as the radio buttons RB1..RB12 of the report window and
// the report components RvSystem1..RvSystem12. A run reads nothing of the windows once it has
// started: the period as typed, the report colour, the first page's line budget and the codes
// of the selected customer, supplier and vehicle (as the window's labels show them) travel in
// the request.

#include <QColor>
#include <QString>
#include <functional>

namespace reports {

// Line advances on a page before the next one becomes a page break.
constexpr int kLinesPerPage = 46;
// The first page of a report started from the period dialog.
constexpr int kFirstPageLinesFromPeriod = 50;

struct ReportRequest {
    int number = 0;                   // 1..12
    QString startText, endText;       // the period, as typed
    QColor colour;                    // every line and rule is drawn in it
    int firstPageLines = kLinesPerPage;
    QString custCode;                 // EditCOD_CUST: the current customer's six digits, "" none
    QString supplierCode;             // EditCOD_SUPPLIER (supplier account)
    QString purchasesSupplierCode;    // EditCODSUPP (supplier purchases)
    QString vin;                      // EditVin
};

// Starts the report: the output options dialog, then preview, printer or file. An error is
// shown and the program goes on.
void executeReport(const ReportRequest& request);

// Tests replace the start of a report (nullptr: the real one).
using ReportExecutor = std::function<void(const ReportRequest&)>;
void setReportExecutor(ReportExecutor executor);

} // namespace reports
