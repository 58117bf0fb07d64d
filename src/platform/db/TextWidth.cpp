/*
 * Both functions walk the UTF-16 text one character at a time, stepping two units over a valid
 * surrogate pair and one otherwise, so leftChars never splits a pair.
 */
#include "platform/db/TextWidth.h"

namespace db {

namespace {

bool pairAt(const QString& text, qsizetype i)
{
    return text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
}

} // namespace

int charCount(const QString& text)
{
    int n = 0;
    for (qsizetype i = 0; i < text.size(); i += pairAt(text, i) ? 2 : 1)
        ++n;
    return n;
}

QString leftChars(const QString& text, int n)
{
    qsizetype i = 0;
    for (; i < text.size() && n > 0; --n)
        i += pairAt(text, i) ? 2 : 1;
    return text.left(i);
}

} // namespace db
