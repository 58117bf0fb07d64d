#pragma once
// The customer and vehicle reports: one customer's account in the period, the service history
// of one vehicle, and the customers whose invoices of the period exceed their payments.

namespace reports {

class ReportRun;

void customerAccountHeader(ReportRun& run);
void customerAccountBody(ReportRun& run);
void vehicleHistoryHeader(ReportRun& run);
void vehicleHistoryBody(ReportRun& run);
void notReceivedHeader(ReportRun& run);
void notReceivedBody(ReportRun& run);

// The queries (bound values: ?1 the code or VIN, then the period as stored date texts).
extern const char* const kCustomerLedgerSql;   // ?1 COD_CUST, ?2 start, ?3 end; by date
extern const char* const kCustomerByCodeSql;   // ?1 COD_CUST
extern const char* const kVehicleOrdersSql;    // ?1 VIN; the vehicle's orders grid order
extern const char* const kNotReceivedSql;      // ?1 start, ?2 end; one grouped query, by name

} // namespace reports
