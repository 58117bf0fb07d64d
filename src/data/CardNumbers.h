#pragma once
// Card numbers in payment texts ("CREDIT CARD : 4111 1111 1111 1111 EXP 12/27") are never
// stored or shown in the clear.

#include <QString>

namespace data {

// Masks every card number of a text: a run of 13 to 19 digits, with any blanks, tabs, dashes,
// dots or slashes between its groups, that passes the Luhn check. Every digit of it but the last four
// becomes "*"; the separators stay and the text keeps its length. Within a longer run of
// digit groups (a card number followed by its expiry, say) the longest card number from each
// group on is masked. Other digits and words are untouched, and masking a masked text
// changes nothing.
QString maskCardNumbers(const QString& text);

// Whether a string of digits passes the Luhn check.
bool passesLuhn(const QString& digits);

} // namespace data
