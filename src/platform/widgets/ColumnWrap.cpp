#include "platform/widgets/ColumnWrap.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <vector>

namespace {

// Blanks and tabs that follow the end of a line hang at its end (as a text layout keeps them).
bool hangs(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }

} // namespace

QList<int> columnWrapLengths(QStringView para, int columns)
{
    if (columns < 1)
        columns = 1;
    // The UTF-16 offset of every character, and the end.
    std::vector<int> at;
    at.reserve(size_t(para.size()) + 1);
    for (int i = 0; i < int(para.size()); ++i) {
        at.push_back(i);
        if (para[i].isHighSurrogate() && i + 1 < int(para.size()) && para[i + 1].isLowSurrogate())
            ++i;
    }
    const int n = int(at.size());
    at.push_back(int(para.size()));
    auto ch = [&](int k) { return para[at[size_t(k)]]; };

    QList<int> lengths;
    int pos = 0; // in characters
    while (n - pos > columns) {
        // The last blank that ends a line of at most `columns` characters (the blank may be
        // the character just past them).
        int end = -1;
        for (int k = pos + columns; k > pos; --k) {
            if (ch(k) == QLatin1Char(' ')) {
                end = k;
                break;
            }
        }
        if (end < 0)
            end = pos + columns; // a word longer than a line
        while (end < n && hangs(ch(end)))
            ++end;
        lengths << at[size_t(end)] - at[size_t(pos)];
        pos = end;
    }
    if (pos < n || lengths.isEmpty())
        lengths << at[size_t(n)] - at[size_t(pos)];
    return lengths;
}

QStringList columnWrapLines(const QString& text, int columns)
{
    QStringList out;
    if (text.isEmpty())
        return out;
    for (const QString& para : text.split(QLatin1Char('\n'))) {
        int start = 0;
        for (int length : columnWrapLengths(para, columns)) {
            out << para.mid(start, length);
            start += length;
        }
    }
    if (!out.isEmpty() && out.last().isEmpty())
        out.removeLast();
    return out;
}

// ---------------------------------------------------------------------------------------

ColumnWrapLayout::ColumnWrapLayout(QTextDocument* document, int columns)
    : QAbstractTextDocumentLayout(document), m_columns(std::max(columns, 1))
{
}

void ColumnWrapLayout::layoutBlock(const QTextBlock& block)
{
    QTextLayout* layout = block.layout();
    // The text as the document's plain text gives it: a no-break space is a blank there, and a
    // line separator (Shift+Enter) ends a paragraph.
    QString text = block.text();
    text.replace(QChar::Nbsp, QLatin1Char(' '));
    QList<int> wanted;
    const QStringList parts = text.split(QChar::LineSeparator);
    for (int i = 0; i < parts.size(); ++i) {
        QList<int> lengths = columnWrapLengths(parts[i], m_columns);
        if (i + 1 < parts.size())
            lengths.last() += 1; // the separator ends that line
        wanted += lengths;
    }

    QTextOption option = document()->defaultTextOption();
    option.setWrapMode(QTextOption::WrapAnywhere);
    option.setAlignment(Qt::AlignLeft);
    // A tab is one character of the line, as the routine counts it: it takes one column.
    option.setTabStopDistance(QFontMetricsF(document()->defaultFont()).horizontalAdvance(QLatin1Char('x')));
    layout->setTextOption(option);
    layout->setFont(document()->defaultFont());
    const qreal margin = document()->documentMargin();
    qreal y = 0;
    int start = 0;
    layout->beginLayout();
    for (int length : wanted) {
        QTextLine line = layout->createLine();
        if (!line.isValid())
            break;
        // A line takes a count of glyphs, where a tab counts as several and hanging blanks
        // come by themselves: the least count that ends the line where the routine does.
        const int target = std::min(length, int(text.size()) - start);
        int low = 1, high = 32 * target + 32;
        while (low < high) {
            const int mid = (low + high) / 2;
            line.setNumColumns(mid);
            if (line.textLength() >= target)
                high = mid;
            else
                low = mid + 1;
        }
        line.setNumColumns(low);
        line.setPosition(QPointF(margin, y));
        y += line.height();
        start = line.textStart() + line.textLength();
        if (start >= int(text.size()))
            break;
    }
    // Whatever text is left (none, when the lines came out as wanted) goes on lines of its own.
    while (start < int(text.size())) {
        QTextLine line = layout->createLine();
        if (!line.isValid())
            break;
        line.setNumColumns(m_columns);
        line.setPosition(QPointF(margin, y));
        y += line.height();
        start = line.textStart() + line.textLength();
    }
    layout->endLayout();
    if (layout->lineCount() == 0) {
        // An empty paragraph still has its line, for the cursor.
        layout->beginLayout();
        QTextLine line = layout->createLine();
        line.setNumColumns(1);
        line.setPosition(QPointF(margin, 0));
        layout->endLayout();
    }
}

void ColumnWrapLayout::placeBlocks()
{
    const qreal margin = document()->documentMargin();
    qreal y = margin;
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) {
        QTextLayout* layout = b.layout();
        layout->setPosition(QPointF(0, y));
        for (int i = 0; i < layout->lineCount(); ++i)
            y += layout->lineAt(i).height();
    }
    const qreal advance = QFontMetricsF(document()->defaultFont()).horizontalAdvance(QLatin1Char('x'));
    const QSizeF size((m_columns + 1) * advance + 2 * margin, y + margin);
    if (size != m_size) {
        m_size = size;
        emit documentSizeChanged(m_size);
    }
}

void ColumnWrapLayout::documentChanged(int from, int charsRemoved, int charsAdded)
{
    Q_UNUSED(charsRemoved);
    QTextDocument* doc = document();
    QTextBlock block = doc->findBlock(from);
    if (!block.isValid())
        block = doc->begin();
    const QTextBlock last = doc->findBlock(std::max(from + charsAdded, from));
    for (; block.isValid(); block = block.next()) {
        layoutBlock(block);
        if (last.isValid() && block == last)
            break;
    }
    // A block that was never laid out (a document filled before this layout came) has none.
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        if (b.layout()->lineCount() == 0)
            layoutBlock(b);
    placeBlocks();
    emit update();
}

void ColumnWrapLayout::draw(QPainter* painter, const PaintContext& context)
{
    const int cursorWidth = property("cursorWidth").isValid() ? property("cursorWidth").toInt() : 1;
    painter->save();
    painter->setPen(context.palette.color(QPalette::Text));
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) {
        const QRectF r = blockBoundingRect(b);
        if (context.clip.isValid() && !r.intersects(context.clip)) {
            if (r.top() > context.clip.bottom())
                break;
            continue;
        }
        const int bpos = b.position();
        const int blen = b.length();
        QList<QTextLayout::FormatRange> selections;
        for (const Selection& s : context.selections) {
            const int start = s.cursor.selectionStart() - bpos;
            const int end = s.cursor.selectionEnd() - bpos;
            if (end <= 0 || start >= blen)
                continue;
            QTextLayout::FormatRange range;
            range.start = std::max(start, 0);
            range.length = std::min(end, blen) - range.start;
            range.format = s.format;
            selections << range;
        }
        QTextLayout* layout = b.layout();
        layout->draw(painter, QPointF(0, 0), selections, context.clip);
        if (context.cursorPosition >= bpos && context.cursorPosition < bpos + blen)
            layout->drawCursor(painter, QPointF(0, 0), context.cursorPosition - bpos, cursorWidth);
    }
    painter->restore();
}

int ColumnWrapLayout::hitTest(const QPointF& point, Qt::HitTestAccuracy accuracy) const
{
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) {
        QTextLayout* layout = b.layout();
        const QPointF origin = layout->position();
        const bool lastBlock = !b.next().isValid();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            const bool lastLine = lastBlock && i + 1 == layout->lineCount();
            if (point.y() >= origin.y() + line.y() + line.height() && !lastLine)
                continue;
            if (accuracy == Qt::ExactHit && !line.naturalTextRect().translated(origin).contains(point))
                return -1;
            return b.position() + line.xToCursor(point.x() - origin.x());
        }
    }
    return accuracy == Qt::ExactHit ? -1 : 0;
}

QRectF ColumnWrapLayout::frameBoundingRect(QTextFrame*) const { return QRectF(QPointF(0, 0), m_size); }

QRectF ColumnWrapLayout::blockBoundingRect(const QTextBlock& block) const
{
    const QTextLayout* layout = block.layout();
    qreal height = 0;
    for (int i = 0; i < layout->lineCount(); ++i)
        height += layout->lineAt(i).height();
    return QRectF(layout->position(), QSizeF(m_size.width(), height));
}

void setColumnWrap(QTextEdit* edit, int columns)
{
    edit->setLineWrapMode(QTextEdit::NoWrap);
    QTextDocument* doc = edit->document();
    auto* layout = new ColumnWrapLayout(doc, columns);
    doc->setDocumentLayout(layout);
    layout->setProperty("cursorWidth", edit->cursorWidth());
    doc->markContentsDirty(0, doc->characterCount()); // lays out what the edit holds
}
