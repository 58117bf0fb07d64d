#pragma once
// The texts of the ledgers' calculated fields, as the data module's calculation handlers
// compute them; the reports that read the ledgers by their own queries print the same texts.

#include <QString>

namespace data {

// NOTES_COMPLETE of Account_Cust: an invoice's CASH_CHECK_CARD, or "CUST PAYMENT - " and the
// payment text with its card numbers masked.
QString notesCompleteText(bool invoice, const QString& cashCheckCard);
// INVOICPAYM of Account_Supp: the kind as INVOICE_PAYM shows it, " - " and BILL_NOTES (a
// payment's card numbers masked).
QString invoicPaymText(const QString& kindShown, bool purchase, const QString& billNotes);

} // namespace data
