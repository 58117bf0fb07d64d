#pragma once
// Widths and prefixes of texts count characters (Unicode code points), never UTF-16 units:
// a character beyond the basic plane (an emoji, say) is one character, as SQLite counts it
// in length() and substr(), and a text is never cut between the two halves of such a
// character.

#include <QString>

namespace db {

// The number of characters of a text; an unpaired surrogate counts as one.
int charCount(const QString& text);
// The first n characters of a text (all of it when it has no more).
QString leftChars(const QString& text, int n);

} // namespace db
