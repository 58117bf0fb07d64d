#include "shopwork/RecordEdits.h"

#include "platform/db/DbError.h"
#include "platform/widgets/DBEdit.h"
#include "platform/widgets/DataLink.h"
#include "shopwork/RecordWindow.h"

#include <stdexcept>
#include <string>

namespace shopwork {

void bindEdits(RecordWindow& window, db::DataSource* source, const std::vector<EditSpec>& edits)
{
    for (const EditSpec& spec : edits) {
        auto* edit = window.findChild<DBEdit*>(QString::fromLatin1(spec.edit));
        if (!edit)
            throw std::logic_error(std::string("no edit ") + spec.edit);
        edit->setDataSource(source);
        edit->setDataField(edit->objectName().mid(4));
        if (spec.enterMax <= 0)
            continue; // a display
        if (spec.amount) {
            window.bindAmount(edit, spec.enterMax);
        } else {
            edit->setCharCase(widgets::CharCase::Upper);
            window.bindEnter(edit, spec.enterMax);
        }
    }
}

void takeAmounts(const std::vector<DBEdit*>& amounts)
{
    // A text the field has not taken (amount edits take plain amounts only, not "1,000")
    // shows the field's own message here.
    for (DBEdit* edit : amounts) {
        if (!edit->updateRecord()) {
            edit->setFocus(Qt::OtherFocusReason);
            db::abort();
        }
    }
}

} // namespace shopwork
