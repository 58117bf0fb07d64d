#pragma once
// The reports on the small shop: a recording read back as lines of text.

#include "platform/db/Format.h"
#include "platform/report/Report.h"
#include "reports/ReportRun.h"
#include "shopwork/ShopworkFixture.h"

#include <QStringList>
#include <map>

namespace reportstest {

// The texts of one page, line by line (top to bottom); on a line each text as
// "<L|C|R><x>:<text>" from left to right.
inline QStringList pageLines(const report::Page& page)
{
    std::map<long, std::multimap<double, QString>> rows;
    for (const report::Op& op : page.ops()) {
        if (op.kind != report::Op::Text)
            continue;
        const char a = op.align == report::Align::Left ? 'L' : op.align == report::Align::Right ? 'R' : 'C';
        const QString x = op.align == report::Align::Center ? QString() : QString::number(op.x);
        rows[std::lround(op.y * 1000)].emplace(op.x, QStringLiteral("%1%2:%3").arg(QChar::fromLatin1(a), x, op.text));
    }
    QStringList out;
    for (const auto& [y, texts] : rows) {
        QStringList line;
        for (const auto& [x, t] : texts)
            line << t;
        out << line.join(QStringLiteral(" | "));
    }
    return out;
}

// The body lines of a page: those after the line holding `lastTitle` (the column titles).
inline QStringList bodyLines(const report::Page& page, const QString& lastTitle)
{
    QStringList all = pageLines(page);
    for (int i = 0; i < all.size(); ++i)
        if (all[i].contains(lastTitle))
            return all.mid(i + 1);
    return {};
}

class ReportsFixture : public shopworktest::ShopworkFixture {
protected:
    void SetUp() override
    {
        ShopworkFixture::SetUp();
        db::setShortDateFormat("dd/mm/yyyy");
    }

    reports::ReportRequest request(int number, const QString& start = "01/01/2024", const QString& end = "31/12/2024")
    {
        reports::ReportRequest r;
        r.number = number;
        r.startText = start;
        r.endText = end;
        r.colour = QColor(0, 0, 255);
        return r;
    }

    void addRows(const QStringList& statements) { shopfile::exec(file, statements); }
};

} // namespace reportstest
