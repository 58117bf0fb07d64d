#pragma once
// The invoice disclaimer notes: the memo's displayed lines, the justified block that a save
// writes, the character counter and the two notes files.

#include <QString>
#include <QStringList>

namespace settings {

// The notes memo wraps its text at this many characters of its fixed-pitch font; its lines,
// as a save and the invoice printout take them, are the lines as displayed.
constexpr int kNotesColumns = 62;
// The counter's reference length.
constexpr int kNotesCapacity = 740;

inline const QString kNotesFileName = QStringLiteral("INVNOTES.txt");
inline const QString kDefaultNotesFileName = QStringLiteral("INVNOTESDEF.txt");

// Removes every character whose code is 32 or less from both ends.
QString trimControl(const QString& text);

// The lines of a text as the memo shows them, word-wrapped at `columns` characters by the
// memo's own routine (columnWrapLines): a line breaks only after the last blank that fits (the
// blanks and tabs at a break stay at the end of the upper line); a word longer than a line is
// cut. An empty text, and an empty last line, count as no line.
QStringList displayLines(const QString& text, int columns = kNotesColumns);

// The width of the block: the greatest length of a trimmed line (0 for none).
int blockWidth(const QStringList& lines);

// The justified copy of the lines: blank lines and one-word lines stay as they are, every
// other line is widened by JustifyLine to `width`.
QStringList justifiedLines(const QStringList& lines, int width);

// The length of a memo text with each line break counted as two characters.
int memoTextLength(const QString& text);
// The heading caption that shows the characters still available.
QString notesCounterCaption(int memoLength);

// Reads a notes file into lines (CR LF, LF or CR end a line). False when it can't be read.
bool readNotesFile(const QString& path, QStringList* lines);
// Writes lines, each ended by CR LF, through a temporary file; on failure the former file is
// kept and `error` holds the message.
bool writeNotesFile(const QString& path, const QStringList& lines, QString* error);

} // namespace settings

// Widens the trimmed line to `width` characters by inserting blanks into its word gaps, the
// leftmost gaps first, one blank per gap and pass. A line already as long or longer comes
// back trimmed and unchanged; a line with no gap to widen comes back as it is.
QString JustifyLine(const QString& line, int width);
