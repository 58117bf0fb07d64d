#pragma once
// The payment that a service order hands over to the customer account window: an order
// window's "Insert Payment" sets it, and the payment's Save or Cancel clears it.
// While it is set, the account window books to this customer, on this date, this amount,
// whatever the main window's customer grid shows.

#include "platform/db/Money.h"

#include <QDate>
#include <QString>
#include <optional>

namespace data {

struct PaymentHandOver {
    qint64 codCust = 0;      // the order's COD_CUST
    QDate date;              // the order's date
    db::Currency total;      // the order's total due
    // The order window that handed it over ("FormServicesWideScreen" or "FormServices"),
    // whose "PAYING" mark (Label24) the payment's Save or Cancel empties.
    QString orderWindow;
};

void setPaymentHandOver(const PaymentHandOver& handOver);
// The payment handed over, if one is pending.
std::optional<PaymentHandOver> paymentHandOver();
void clearPaymentHandOver();

} // namespace data
