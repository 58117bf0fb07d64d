#include "shopwork/SaveChecks.h"

#include "platform/widgets/DBEdit.h"

#include <stdexcept>

namespace shopwork {

void bindTextEdits(RecordWindow* window, db::DataSource* source, const std::vector<EditEnter>& edits)
{
    for (const EditEnter& e : edits) {
        auto* edit = window->findChild<DBEdit*>(QString::fromLatin1(e.edit));
        if (!edit)
            throw std::logic_error(std::string("no edit ") + e.edit);
        edit->setDataSource(source);
        edit->setDataField(edit->objectName().mid(4));
        edit->setCharCase(widgets::CharCase::Upper);
        window->bindEnter(edit, e.enterMax);
    }
}

int enterMaximum(const std::vector<EditEnter>& edits, const QString& edit)
{
    for (const EditEnter& e : edits)
        if (edit == QLatin1String(e.edit))
            return e.enterMax;
    return 0;
}

bool fails(const TextCheck& check, const QString& text)
{
    switch (check.when) {
    case Refuse::Empty:
        return text.isEmpty();
    case Refuse::ShorterThan:
        return textLength(text) < check.length;
    case Refuse::EqualTo:
        return text == QString::fromUtf8(check.refused);
    }
    return false;
}

std::vector<Check> textChecks(QWidget* window, const std::vector<TextCheck>& table)
{
    std::vector<Check> out;
    out.reserve(table.size());
    for (const TextCheck& row : table) {
        auto* control = window->findChild<QWidget*>(QString::fromLatin1(row.control));
        if (!control)
            throw std::logic_error(std::string("no control ") + row.control);
        out.push_back({control, [control, row] { return fails(row, text(control)); }, QString::fromUtf8(row.message), {}});
    }
    return out;
}

} // namespace shopwork
