/*
 * Builds the deleted-services report from the DeletedServices table. deletedServices reads every
 * row in rowid order and turns it into ready-to-print texts. The body prints those texts at fixed
 * x positions and ends with a bold count. Neither the rows nor the period line use the period of
 * the run.
 */
#include "reports/DeletedServicesReport.h"

#include "platform/db/Database.h"
#include "platform/db/Format.h"
#include "platform/db/Sqlite.h"
#include "platform/db/TextWidth.h"
#include "reports/ReportRun.h"
#include "reports/ReportQuery.h"

#include <QDate>

namespace reports {

std::vector<DeletedServiceLine> deletedServices(db::Database& database)
{
    std::vector<DeletedServiceLine> out;
    // No WHERE clause and no bound values: every archived order is read, whatever the run's
    // period.
    db::Statement st(database.connection(),
                     QStringLiteral("SELECT COD_SERVICE, SERVICE_DATE, CUST_NAME, SERVICE_TOTAL, VEHICLE_PLATE"
                                    " FROM DeletedServices ORDER BY rowid"));
    while (st.step()) {
        // The number is printed as six digits or blank when NULL, and the customer name is cut to
        // 40 characters; the total is formatted here, so the body only places texts.
        out.push_back({st.columnIsNull(0) ? QString() : sixDigits(st.columnInt64(0)), dateText(st.column(1)),
                       cut(st, 2, 40), db::formatNumber(amount(st, 3)), text(st, 4)});
    }
    return out;
}

QString deletedServicesPeriodLine()
{
    // The start date is fixed text; only the end date follows the clock.
    return QStringLiteral("Period: 01/01/1990 until ") + db::formatDate(QDate::currentDate());
}

void deletedServicesHeader(ReportRun& run)
{
    run.commonHeader(QStringLiteral("DELETED SERVICES REPORT"), 2);
    run.nextReportLines(2);
    run.left(1, deletedServicesPeriodLine());
    run.nextReportLines(2);
    run.columnTitles({{"Service", 'L', 1}, {"Date", 'L', 3}, {"Customer Name", 'L', 6}, {"Total Service", 'R', 14},
                      {"Vehicle Plate", 'L', 18}});
}

void deletedServicesBody(ReportRun& run)
{
    const auto rows = deletedServices(run.database());
    for (const DeletedServiceLine& r : rows) {
        run.left(1, r.number);
        run.left(3, r.date);
        run.left(6, r.customer);
        run.right(14, r.total);
        run.left(18, r.plate);
        run.nextReportLine();
    }
    run.nextReportLine();
    run.setBold(true);
    // The count is the size of the vector, which is the number of lines printed above.
    run.left(1, QStringLiteral("SERVICES DELETED: ") + QString::number(rows.size()));
}

} // namespace reports
