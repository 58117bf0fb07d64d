#pragma once
// Card numbers in payment texts ("CREDIT CARD : 4111 1111 1111 1111 EXP 12/27") are never
// stored or shown in the clear.

#include <QString>

namespace data {

// Masks every card number of a text. A card number is written in one of the layouts cards are
// printed in: one unbroken run of 13 to 19 digits; groups of four digits with a last group of
// one to four, 13 to 19 digits in all; or groups of 4, 6 and 5 or of 4, 6 and 4 digits. Between
// its groups stand blanks (any space of any script, tabs too) or dashes (any dash of any
// script), one or several; and its digits pass the Luhn check. A number touching a letter, or
// touching other digits directly or across one sign ("04/2024", "12.50"), is part of something
// else and no card number. Every digit of a card number but the last four becomes "*"; the
// separators stay and the text keeps its length. Within a longer run of groups (a card number
// followed by its expiry, say) the longest card number from each group on is masked. Dates,
// amounts, other numbers and words are untouched, and masking a masked text changes nothing.
QString maskCardNumbers(const QString& text);

// Whether a string of digits passes the Luhn check.
bool passesLuhn(const QString& digits);

} // namespace data
