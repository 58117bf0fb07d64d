/*
 * Helpers for the invoice notes memo: trimming, wrapping through columnWrapLines, widening word
 * gaps, the remaining-characters caption, and reading and writing the notes file with CR LF line
 * ends. justifiedLines trims each line and hands only those with an inner blank to JustifyLine.
 */
#include "settings/InvoiceNotes.h"

#include "platform/os/FileWrite.h"
#include "platform/widgets/ColumnWrap.h"

#include <QFile>

namespace settings {

QString trimControl(const QString& text)
{
    int b = 0, e = int(text.size());
    // Codes up to 32 include the blank, tab, CR and LF; a text made only of these comes back
    // empty.
    while (b < e && text[b].unicode() <= 32)
        ++b;
    while (e > b && text[e - 1].unicode() <= 32)
        --e;
    return text.mid(b, e - b);
}

QStringList displayLines(const QString& text, int columns) { return columnWrapLines(text, columns); }

int blockWidth(const QStringList& lines)
{
    int w = 0;
    for (const QString& l : lines)
        w = std::max(w, int(trimControl(l).size()));
    return w;
}

QStringList justifiedLines(const QStringList& lines, int width)
{
    QStringList out;
    for (const QString& line : lines) {
        const QString t = trimControl(line);
        if (t.isEmpty() || !t.contains(' '))
            out << line;
        else
            out << JustifyLine(line, width);
    }
    return out;
}

// "ab\ncd" is 5 characters plus 1 for the break, so 6.
int memoTextLength(const QString& text) { return int(text.size() + text.count('\n')); }

QString notesCounterCaption(int memoLength)
{
    return QStringLiteral("      Invoice Disclaimer Notes   - Available Characters: ")
        + QString::number(kNotesCapacity - memoLength);
}

bool readNotesFile(const QString& path, QStringList* lines)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = f.readAll();
    // Replacement characters not present in the file as the bytes EF BF BD came from invalid
    // UTF-8, so the bytes are read again as Latin-1.
    QString text = QString::fromUtf8(bytes);
    // Files written in a single-byte code page read as Latin-1.
    if (text.contains(QChar::ReplacementCharacter) && !bytes.contains("\xEF\xBF\xBD"))
        text = QString::fromLatin1(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace('\r', '\n');
    QStringList l = text.split('\n');
    // "a\r\nb\r\n" gives "a" and "b"; an empty file gives no line.
    if (!l.isEmpty() && l.last().isEmpty())
        l.removeLast(); // the ending of the last line
    *lines = l;
    return true;
}

bool writeNotesFile(const QString& path, const QStringList& lines, QString* error)
{
    QByteArray all;
    for (const QString& l : lines)
        all += l.toUtf8() + "\r\n";
    return os::writeFileAtomically(path, all, error);
}

} // namespace settings

QString JustifyLine(const QString& line, int width)
{
    QString s = settings::trimControl(line);
    const int length = int(s.size());
    if (length >= width)
        return s;
    const int needed = width - length;
    QString gap;            // the run of blanks this pass widens
    int from = 1;           // search position, counted from 1
    int inserted = 0;
    bool widenedThisPass = false;
    while (inserted < needed) {
        // The search covers at most 100 characters from the 1-based `from`, and p is the 1-based
        // place of the gap in that window (0 when absent). Take "a b c" to width 7: the gap " " is
        // found at p 2 and one blank is inserted there. `from` then moves past "  " to "b", and
        // the next gap gets the second blank, giving "a  b  c".
        const QString window = s.mid(from - 1, 100);
        const int p = gap.isEmpty() ? 0 : int(window.indexOf(gap)) + 1;
        // A pass that inserted nothing ends the loop. Otherwise the gap grows by one blank and the
        // search starts again at the front.
        if (p == 0) {
            // A pass that found no gap to widen would find none in any later pass either.
            if (!gap.isEmpty() && !widenedThisPass)
                break;
            gap += ' ';
            from = 1;
            widenedThisPass = false;
            continue;
        }
        s.insert(from + p - 1, ' ');
        ++inserted;
        widenedThisPass = true;
        from = from + p + int(gap.size());
    }
    return s;
}
