#include "data/CardNumbers.h"

#include <array>
#include <vector>

namespace data {

namespace {

constexpr int kShortest = 13;
constexpr int kLongest = 19;
constexpr int kKept = 4;

// The layouts of three groups that cards are printed in besides the groups of four.
constexpr std::array<std::array<int, 3>, 2> kThreeGroupLayouts{{{4, 6, 5}, {4, 6, 4}}};

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }
bool isDigitOrMark(QChar c) { return isDigit(c) || c == u'*'; }

// The character that starts at `at` (a surrogate pair read as one) and its length.
struct CodePoint {
    char32_t value;
    int length;
};
CodePoint codePointAt(const QString& text, int at)
{
    const QChar c = text[at];
    if (c.isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate())
        return {QChar::surrogateToUcs4(c, text[at + 1]), 2};
    return {c.unicode(), 1};
}
// The character that ends just before `at`.
CodePoint codePointBefore(const QString& text, int at)
{
    const QChar c = text[at - 1];
    if (c.isLowSurrogate() && at >= 2 && text[at - 2].isHighSurrogate())
        return {QChar::surrogateToUcs4(text[at - 2], c), 2};
    return {c.unicode(), 1};
}

// What may stand between the groups of a card number: a space of any script, a tab, a dash
// of any script.
bool isSeparator(char32_t c)
{
    if (c == u'\t')
        return true;
    const QChar::Category category = QChar::category(c);
    return category == QChar::Separator_Space || category == QChar::Punctuation_Dash;
}
int separatorLength(const QString& text, int at)
{
    const CodePoint c = codePointAt(text, at);
    return isSeparator(c.value) ? c.length : 0;
}

// Whether the edge of a run of groups touches a word or another number: a letter, a digit or
// a mark right there, or a digit behind one sign (the "2024" of "04/2024", the "12" of
// "12.50"). `outside` is the first position past the edge, `step` -1 to the left, +1 to the right.
bool isGlued(const QString& text, int outside, int step)
{
    if (outside < 0 || outside >= text.size())
        return false;
    const CodePoint c = step < 0 ? codePointBefore(text, outside + 1) : codePointAt(text, outside);
    if (c.value == u'*' || QChar::isLetterOrNumber(c.value) || QChar::isMark(c.value))
        return true;
    if (isSeparator(c.value) || QChar::isSpace(c.value))
        return false;
    const int beyond = step < 0 ? outside - c.length : outside + c.length;
    return beyond >= 0 && beyond < text.size() && isDigitOrMark(text[beyond]);
}

// One group of digits (or masked digits) inside a run: [begin, end) of the text.
struct Group {
    int begin;
    int end;
    int size() const { return end - begin; }
};

// Whether groups first..last are laid out as a card number is written.
bool isCardLayout(const std::vector<Group>& groups, size_t first, size_t last)
{
    int total = 0;
    for (size_t g = first; g <= last; ++g)
        total += groups[g].size();
    if (total < kShortest || total > kLongest)
        return false;
    const size_t count = last - first + 1;
    if (count == 1)
        return true;
    if (count == 3)
        for (const auto& layout : kThreeGroupLayouts)
            if (groups[first].size() == layout[0] && groups[first + 1].size() == layout[1]
                && groups[last].size() == layout[2])
                return true;
    for (size_t g = first; g < last; ++g)
        if (groups[g].size() != 4)
            return false;
    return groups[last].size() <= 4;
}

// The digits and marks of groups first..last, separators left out.
QString groupChars(const QString& text, const std::vector<Group>& groups, size_t first, size_t last)
{
    QString out;
    for (size_t g = first; g <= last; ++g)
        out += text.mid(groups[g].begin, groups[g].size());
    return out;
}

// A number this function masked before: marks, then exactly the last four digits.
bool isMasked(const QString& chars)
{
    const int n = int(chars.size());
    for (int i = 0; i < n; ++i) {
        const bool mark = chars[i] == u'*';
        if (mark != (i < n - kKept))
            return false;
    }
    return n > kKept;
}

bool allDigits(const QString& chars)
{
    for (QChar c : chars)
        if (!isDigit(c))
            return false;
    return true;
}

// Masks the card numbers of one run of groups; `gluedLeft` and `gluedRight` tell whether its
// first and last group touch a word or another number.
void maskRun(QString& text, const std::vector<Group>& groups, bool gluedLeft, bool gluedRight)
{
    const size_t count = groups.size();
    size_t g = 0;
    while (g < count) {
        // The longest number that starts at this group: a masked one is passed over as it
        // is, a valid one is masked; a group that starts neither is passed.
        size_t found = count;
        bool alreadyMasked = false;
        for (size_t last = count; last-- > g;) {
            if ((g == 0 && gluedLeft) || (last == count - 1 && gluedRight))
                continue;
            if (!isCardLayout(groups, g, last))
                continue;
            const QString chars = groupChars(text, groups, g, last);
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
        if (found == count) {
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
        if (!isDigit(c))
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
            while (next < n) {
                const int length = separatorLength(out, next);
                if (length == 0)
                    break;
                next += length;
            }
            if (next > i && next < n && isDigitOrMark(out[next]))
                i = next;
            else
                break;
        }
        maskRun(out, groups, isGlued(out, groups.front().begin - 1, -1), isGlued(out, groups.back().end, +1));
    }
    return out;
}

} // namespace data
