// The events: the error events of editing and the data sources told of moves and changes.

#include "platform/db/Dataset.h"
#include "platform/db/DataSource.h"

#include <algorithm>

namespace db {

// ---------------------------------------------------------------------------------------------
// error events

bool Dataset::handleError(const ErrorEvent& handler, const DbError& e)
{
    DataAction action = DataAction::Fail;
    if (handler)
        handler(*this, e, action);
    if (action == DataAction::Retry)
        return true;
    if (action == DataAction::Abort)
        throw AbortException();
    throw e;
}

// ---------------------------------------------------------------------------------------------
// data sources

std::vector<DataSource*> Dataset::sources() const { return m_sources; }

void Dataset::attachSource(DataSource* source)
{
    if (std::find(m_sources.begin(), m_sources.end(), source) == m_sources.end())
        m_sources.push_back(source);
}

void Dataset::detachSource(DataSource* source)
{
    m_sources.erase(std::remove(m_sources.begin(), m_sources.end(), source), m_sources.end());
}

void Dataset::notifyScroll()
{
    emit scrolled();
    for (DataSource* s : sources())
        if (s->enabled())
            emit s->dataChanged();
}

void Dataset::notifyDataChanged(RowsChange change)
{
    // Told only to this notice's own receivers: a notice sent while they answer it (a refresh,
    // say) leaves All for the receivers still to come, which then read every row again.
    m_rowsChange = change;
    struct Reset {
        RowsChange& change;
        ~Reset() { change = RowsChange::All; }
    } reset{m_rowsChange};
    emit dataSetChanged();
    m_rowsChange = RowsChange::All;
    for (DataSource* s : sources())
        if (s->enabled())
            emit s->dataChanged();
}

} // namespace db
