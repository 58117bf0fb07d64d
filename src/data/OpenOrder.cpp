#include "data/OpenOrder.h"

#include "data/DataModule1.h"
#include "platform/db/DataSource.h"
#include "platform/db/Dataset.h"

namespace data {

namespace {

std::optional<qint64> currentCode(db::Dataset* ds, const char* field)
{
    if (!ds || !ds->active())
        return std::nullopt;
    // A row being inserted is the current one, with what was set so far.
    if (!ds->isEditing() && !ds->hasCurrent())
        return std::nullopt;
    const db::Field* f = ds->findField(QString::fromLatin1(field));
    if (!f || f->isNull())
        return std::nullopt;
    bool ok = false;
    const qint64 v = f->value().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return v;
}

// A line left in edit goes back to browsing without being written.
void release(db::Dataset* ds)
{
    if (ds && ds->active() && ds->state() == db::DataSetState::Edit)
        ds->cancel();
}

void refresh(db::Dataset* ds)
{
    if (ds && ds->active())
        ds->refresh();
}

} // namespace

std::optional<qint64> openOrderNumber()
{
    if (!DataModule1 || !DataModule1->Services)
        return std::nullopt;
    return currentCode(DataModule1->Services->dataSet(), "COD_SERVICE");
}

std::optional<qint64> openOrderGroup()
{
    if (!DataModule1)
        return std::nullopt;
    return currentCode(DataModule1->Table16, "COD_GROUP");
}

void refreshOpenOrderLines(std::optional<qint64> groupCode)
{
    if (!DataModule1)
        return;
    // The lines first: any move of their master would post a line left in edit.
    release(DataModule1->Table19);
    release(DataModule1->Table18);
    db::Dataset* groups = DataModule1->Table16;
    if (groups && groups->active() && !groups->isEditing()) {
        groups->refresh();
        if (groupCode)
            groups->locate(QStringLiteral("COD_GROUP"), *groupCode);
    }
    refresh(DataModule1->Table19);
    refresh(DataModule1->Table18);
}

} // namespace data
