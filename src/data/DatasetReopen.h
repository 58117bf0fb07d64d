#pragma once
// Re-reading every dataset after the database file's content was replaced as a whole (a
// restore, an import): each open dataset of the database is closed, the details first, then
// the data module's are opened again in the start-up order and the other open ones (windows'
// own datasets) after them. The grids and controls bound to their data sources follow the
// datasets' state and show the new rows.

class TDataModule1;

namespace data {

// Throws db::DbError when a dataset cannot be opened again; the datasets opened until then
// stay open.
void reopenAllDatasets(TDataModule1& dm);

} // namespace data
