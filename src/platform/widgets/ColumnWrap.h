#pragma once
// Wrapping at a fixed number of characters, breaking only after blanks: the routine that says
// where a paragraph's lines end, and a text edit layout that shows its text with exactly those
// lines. Code that stores or prints an edit's lines takes them from the same routine, so what
// the screen shows is what is saved and printed.

#include <QAbstractTextDocumentLayout>
#include <QList>
#include <QStringView>

class QTextEdit;

// The lengths, in UTF-16 units, of the lines that one paragraph (a text without line breaks)
// shows at `columns` characters a line. A line ends after the last blank that keeps it within
// `columns` characters; the blanks and tabs that follow the end of a line stay at the end of
// that line; a word longer than a line is cut after `columns` characters. Nothing else
// ("-", "/", "?", a tab) breaks a line. An empty paragraph is one empty line. Characters are
// counted, not UTF-16 units.
QList<int> columnWrapLengths(QStringView paragraph, int columns);

// The lines of a text (paragraphs end at "\n") as columnWrapLengths cuts them. An empty text
// has no line.
QStringList columnWrapLines(const QString& text, int columns);

// A document layout for plain text that lays every paragraph out in the lines of
// columnWrapLengths, whatever the width of the view.
class ColumnWrapLayout : public QAbstractTextDocumentLayout {
    Q_OBJECT
public:
    ColumnWrapLayout(QTextDocument* document, int columns);

    int columns() const { return m_columns; }

    void draw(QPainter* painter, const PaintContext& context) override;
    int hitTest(const QPointF& point, Qt::HitTestAccuracy accuracy) const override;
    int pageCount() const override { return 1; }
    QSizeF documentSize() const override { return m_size; }
    QRectF frameBoundingRect(QTextFrame* frame) const override;
    QRectF blockBoundingRect(const QTextBlock& block) const override;

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;

private:
    void layoutBlock(const QTextBlock& block);
    void placeBlocks();

    int m_columns;
    QSizeF m_size;
};

// Makes the edit show its text wrapped by columnWrapLengths at `columns` characters of its
// (fixed-pitch) font.
void setColumnWrap(QTextEdit* edit, int columns);
