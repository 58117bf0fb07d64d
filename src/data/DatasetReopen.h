#pragma once
// Re-reading every dataset after the database file's content was replaced as a whole (a
// restore, an import): each open dataset of the database is closed, the details first, then
// the data module's are opened again in the start-up order and the other open ones (windows'
// own datasets) after them. The grids and controls bound to their data sources follow the
// datasets' state and show the new rows.

#include "platform/db/Dataset.h"

#include <QPointer>
#include <vector>

class TDataModule1;

namespace data {

// The open datasets outside the data module that closeAllDatasets closed, in the order to
// open them again.
using ClosedDatasets = std::vector<QPointer<db::Dataset>>;

// Closes every open dataset of the database, the details first.
ClosedDatasets closeAllDatasets(TDataModule1& dm);
// Opens the database if need be, the data module's datasets in the start-up order, then the
// others that closeAllDatasets closed. Throws db::DbError as reopenAllDatasets does.
void openAllDatasets(TDataModule1& dm, const ClosedDatasets& others);

// Throws db::DbError when a dataset cannot be opened again; the datasets opened until then
// stay open.
void reopenAllDatasets(TDataModule1& dm);

} // namespace data
