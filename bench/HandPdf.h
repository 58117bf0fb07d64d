/*
 * Draws each page of a recording into a PDF at 1200 dpi, with no margins and a portrait page of
 * the recording's paper size. Positions are converted from centimetres to device units; each line
 * gets a pen of its own, while texts reuse a font made once per style index and are shifted by
 * their measured width for right or centred alignment.
 */
#pragma once
// The baseline of the PDF figures: a recording's text and line operations drawn by hand with
// QPdfWriter, as a careful hand would (one QFont a style, made once; one drawText a text).

#include "platform/report/Report.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>

#include <memory>
#include <utility>
#include <vector>

namespace bench {

inline void handPdf(const report::Recording& rec, const QString& file)
{
    QPdfWriter writer(file);
    // The 1200 here must match the scale at 467 and the pen width at 477.
    writer.setResolution(1200);
    writer.setPageLayout(QPageLayout(QPageSize(rec.paperCm * 10, QPageSize::Millimeter), QPageLayout::Portrait,
                                     QMarginsF(0, 0, 0, 0)));
    QPainter painter(&writer);
    // Device units per centimetre, about 472.4: a point 2 cm in lands at about 945.
    const double s = 1200 / 2.54;
    // Indexed by style number; a slot stays null until the first text of that style, and pointers
    // keep each entry where it was made when the vector grows.
    std::vector<std::unique_ptr<std::pair<QFont, QFontMetricsF>>> fonts;
    for (qsizetype p = 0; p < rec.pages.size(); ++p) {
        // The writer starts with one page, so a new page is only needed before the second and
        // later ones.
        if (p > 0)
            writer.newPage();
        const report::Page& page = rec.pages.at(p);
        for (const report::PackedOp& op : page.packed) {
            const report::Style& style = page.tables->styles.at(op.style);
            if (op.kind == report::Op::Line) {
                QPen pen(style.color);
                // The pen width is taken in 1/96-inch units: 1 becomes 12.5 device units.
                pen.setWidthF(style.penWidth * 1200 / 96.0);
                painter.setPen(pen);
                painter.drawLine(QPointF(op.xCm() * s, op.yCm() * s),
                                 QPointF(report::PackedOp::toCm(op.line.x2) * s, report::PackedOp::toCm(op.line.y2) * s));
                continue;
            }
            // Operations that are neither lines nor texts are skipped.
            if (op.kind != report::Op::Text)
                continue;
            if (size_t(op.style) >= fonts.size())
                fonts.resize(op.style + 1);
            auto& f = fonts[op.style];
            if (!f) {
                QFont font(style.fontName);
                font.setPointSizeF(style.fontSize);
                font.setBold(style.bold);
                font.setItalic(style.italic);
                font.setKerning(false);
                // The font is resolved for the PDF device, so the widths measured below match what
                // is drawn at 1200 dpi.
                QFont onDevice(font, &writer);
                f = std::make_unique<std::pair<QFont, QFontMetricsF>>(onDevice, QFontMetricsF(onDevice, &writer));
            }
            painter.setFont(f->first);
            painter.setPen(style.color);
            const QString text = page.textOf(op).toString();
            double x = op.xCm() * s;
            // For right alignment, x is the text's right edge, so the full advance is taken off;
            // for centre alignment, half of it.
            if (report::Align(op.align) == report::Align::Right)
                x -= f->second.horizontalAdvance(text);
            else if (report::Align(op.align) == report::Align::Center)
                x -= f->second.horizontalAdvance(text) / 2;
            // The y is the text's baseline.
            painter.drawText(QPointF(x, op.yCm() * s), text);
        }
    }
}


} // namespace bench
