/*
 * Keeps at most one pending payment hand-over in a function-local static, which set replaces, the
 * getter copies and clear empties.
 */
#include "data/PaymentHandOver.h"

namespace data {

namespace {
std::optional<PaymentHandOver>& pending()
{
    static std::optional<PaymentHandOver> value;
    return value;
}
} // namespace

void setPaymentHandOver(const PaymentHandOver& handOver) { pending() = handOver; }

std::optional<PaymentHandOver> paymentHandOver() { return pending(); }

void clearPaymentHandOver() { pending().reset(); }

} // namespace data
