#include "updater/BlankRunLabel.h"

#include <QPainter>
#include <QTextLayout>

#include <memory>
#include <vector>

namespace updater {

namespace {

struct Piece {
    std::unique_ptr<QTextLayout> layout;
    qreal top = 0;
};

// Lays the text out in lines of that width; stops at the first line that is too wide and
// begins with blanks, and gives its start and the length of its blank run (else -1, 0).
std::unique_ptr<QTextLayout> layOut(const QString& text, const QFont& font, qreal width, qreal* height,
                                    int* cut, int* blanks, qreal* blankHeight)
{
    auto layout = std::make_unique<QTextLayout>(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout->setTextOption(option);
    layout->beginLayout();
    *height = 0;
    *cut = -1;
    *blanks = 0;
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        line.setLineWidth(width);
        int run = 0;
        while (run < line.textLength() && text.at(line.textStart() + run) == QLatin1Char(' '))
            ++run;
        if (line.naturalTextWidth() > width && run > 0 && run < line.textLength()) {
            *cut = line.textStart();
            *blanks = run;
            *blankHeight = line.height();
            break;
        }
        line.setPosition(QPointF(0, *height));
        *height += line.height();
    }
    layout->endLayout();
    return layout;
}

} // namespace

void BlankRunLabel::paintEvent(QPaintEvent* event)
{
    if (!wordWrap() || textFormat() == Qt::RichText) {
        QLabel::paintEvent(event);
        return;
    }
    const QString text = this->text();
    const QRect area = contentsRect();
    std::vector<Piece> pieces;
    qreal height = 0;
    for (int from = 0; from < text.size();) {
        qreal pieceHeight = 0, blankHeight = 0;
        int cut = -1, blanks = 0;
        auto layout = layOut(text.mid(from), font(), area.width(), &pieceHeight, &cut, &blanks, &blankHeight);
        if (cut < 0) {
            pieces.push_back({std::move(layout), height});
            height += pieceHeight;
            break;
        }
        // The lines before the blank run stay as they were laid out; the run takes a line of
        // its own and the word after it begins the next.
        if (cut > 0) {
            int again = -1, none = 0;
            qreal unused = 0;
            pieces.push_back({layOut(text.mid(from, cut), font(), area.width(), &pieceHeight, &again, &none, &unused),
                              height});
        }
        height += pieceHeight + blankHeight;
        from += cut + blanks;
    }

    qreal top = area.top();
    if (alignment() & Qt::AlignVCenter)
        top += (area.height() - height) / 2;
    else if (alignment() & Qt::AlignBottom)
        top += area.height() - height;
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    painter.setClipRect(area);
    for (const Piece& piece : pieces)
        piece.layout->draw(&painter, QPointF(area.left(), top + piece.top));
}

} // namespace updater
