#pragma once
// The deleted-services report (report 12): every archived order, in the order the orders
// were deleted (the archive's own row order), read through its own query.

#include <QString>
#include <vector>

namespace db {
class Database;
}

namespace reports {

class ReportRun;

void deletedServicesHeader(ReportRun& run);
void deletedServicesBody(ReportRun& run);

struct DeletedServiceLine {
    QString number, date, customer, total, plate; // as printed
};
std::vector<DeletedServiceLine> deletedServices(db::Database& database);
// "Period: 01/01/1990 until " and today in the short date format, whatever period was typed.
QString deletedServicesPeriodLine();

} // namespace reports
