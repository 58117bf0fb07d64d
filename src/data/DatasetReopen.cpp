/*
 * closeAllDatasets walks the database's datasets in reverse and records the open ones outside the
 * data module; openAllDatasets reopens the module's through openTables, then those records.
 */
#include "data/DatasetReopen.h"

#include "data/DataModule1.h"

#include <algorithm>

namespace data {

ClosedDatasets closeAllDatasets(TDataModule1& dm)
{
    const auto& all = dm.ABSDatabase->dataSets();
    const std::vector<db::Dataset*> datasets(all.rbegin(), all.rend());
    const auto& own = dm.dataSets();
    ClosedDatasets others;
    for (db::Dataset* ds : datasets) {
        if (!ds->active())
            continue;
        if (std::find(own.begin(), own.end(), ds) == own.end())
            others.emplace(others.begin(), ds);
        ds->close();
    }
    return others;
}

void openAllDatasets(TDataModule1& dm, const ClosedDatasets& others)
{
    if (!dm.ABSDatabase->isOpen())
        dm.ABSDatabase->open();
    dm.openTables();
    for (const QPointer<db::Dataset>& ds : others)
        if (ds && !ds->active())
            ds->open();
}

void reopenAllDatasets(TDataModule1& dm) { openAllDatasets(dm, closeAllDatasets(dm)); }

} // namespace data
