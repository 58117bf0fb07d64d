#include "data/CardNumbers.h"

#include <vector>

namespace data {

namespace {

constexpr int kShortest = 13;
constexpr int kLongest = 19;
constexpr int kKept = 4;

bool isDigitOrMark(QChar c) { return (c >= u'0' && c <= u'9') || c == u'*'; }
// What people type between the groups of a card number: blanks, tabs, dashes, dots, slashes.
bool isSeparator(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'-' || c == u'.' || c == u'/';
}

// One group of digits (or masked digits) inside a run: [begin, end) of the text.
struct Group {
    int begin;
    int end;
};

// The digits and marks of groups first..last, separators left out.
QString groupChars(const QString& text, const std::vector<Group>& groups, size_t first, size_t last)
{
    QString out;
    for (size_t g = first; g <= last; ++g)
        out += text.mid(groups[g].begin, groups[g].end - groups[g].begin);
    return out;
}

// A number this function masked before: marks, then exactly the last four digits.
bool isMasked(const QString& chars)
{
    const int n = int(chars.size());
    if (n < kShortest || n > kLongest)
        return false;
    for (int i = 0; i < n; ++i) {
        const bool mark = chars[i] == u'*';
        if (mark != (i < n - kKept))
            return false;
    }
    return true;
}

bool allDigits(const QString& chars)
{
    for (QChar c : chars)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// Masks the card numbers of one run of groups.
void maskRun(QString& text, const std::vector<Group>& groups)
{
    size_t g = 0;
    while (g < groups.size()) {
        // The longest number that starts at this group: a masked one is passed over as it
        // is, a valid one is masked; a group that starts neither is passed.
        size_t found = groups.size();
        bool alreadyMasked = false;
        for (size_t last = groups.size(); last-- > g;) {
            const QString chars = groupChars(text, groups, g, last);
            if (chars.size() < kShortest)
                break;
            if (chars.size() > kLongest)
                continue;
            if (isMasked(chars)) {
                found = last;
                alreadyMasked = true;
                break;
            }
            if (allDigits(chars) && passesLuhn(chars)) {
                found = last;
                break;
            }
        }
        if (found == groups.size()) {
            ++g;
            continue;
        }
        if (!alreadyMasked) {
            int toMask = int(groupChars(text, groups, g, found).size()) - kKept;
            for (size_t k = g; k <= found && toMask > 0; ++k)
                for (int i = groups[k].begin; i < groups[k].end && toMask > 0; ++i, --toMask)
                    text[i] = u'*';
        }
        g = found + 1;
    }
}

} // namespace

bool passesLuhn(const QString& digits)
{
    if (digits.isEmpty())
        return false;
    int sum = 0;
    bool twice = false;
    for (int i = int(digits.size()) - 1; i >= 0; --i) {
        const QChar c = digits[i];
        if (c < u'0' || c > u'9')
            return false;
        int d = c.unicode() - u'0';
        if (twice) {
            d *= 2;
            if (d > 9)
                d -= 9;
        }
        sum += d;
        twice = !twice;
    }
    return sum % 10 == 0;
}

QString maskCardNumbers(const QString& text)
{
    QString out = text;
    const int n = int(out.size());
    int i = 0;
    while (i < n) {
        if (!isDigitOrMark(out[i])) {
            ++i;
            continue;
        }
        // A run: groups of digits (or marks) joined by any run of separators.
        std::vector<Group> groups;
        while (i < n && isDigitOrMark(out[i])) {
            const int begin = i;
            while (i < n && isDigitOrMark(out[i]))
                ++i;
            groups.push_back({begin, i});
            int next = i;
            while (next < n && isSeparator(out[next]))
                ++next;
            if (next > i && next < n && isDigitOrMark(out[next]))
                i = next;
            else
                break;
        }
        maskRun(out, groups);
    }
    return out;
}

} // namespace data
