#pragma once
// The texts of the ledgers' calculated fields, as the data module's calculation handlers
// compute them; the reports that read the ledgers by their own queries print the same texts.

#include <QString>

namespace data {

// Every ledger text shows its card numbers masked, also where an older row holds them in the
// clear (data/CardNumbers.h); the words around them stay.
//
// NOTES_COMPLETE of Account_Cust: an invoice's CASH_CHECK_CARD, or "CUST PAYMENT - " and the
// payment text.
QString notesCompleteText(bool invoice, const QString& cashCheckCard);
// INVOICPAYM of Account_Supp: the kind as INVOICE_PAYM shows it, " - " and BILL_NOTES.
QString invoicPaymText(const QString& kindShown, const QString& billNotes);

} // namespace data
