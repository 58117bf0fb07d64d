#pragma once
// The record lists: customers, suppliers and parts by name, whatever the period.

namespace reports {

class ReportRun;

void customerRecordsHeader(ReportRun& run);
void customerRecordsBody(ReportRun& run);
void supplierRecordsHeader(ReportRun& run);
void supplierRecordsBody(ReportRun& run);
void partRecordsHeader(ReportRun& run);
void partRecordsBody(ReportRun& run);

// The queries, in the order of the tables' name indexes (case-insensitive, then stored order).
extern const char* const kCustomerRecordsSql;
extern const char* const kSupplierRecordsSql;
extern const char* const kPartRecordsSql;

} // namespace reports
