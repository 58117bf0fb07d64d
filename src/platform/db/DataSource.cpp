/*
 * Binds a data source to at most one dataset and keeps the record writers run before a post.
 * setDataSet detaches from the old dataset and attaches to the new one, then emits
 * dataSetReplaced, activeChanged and dataChanged; the destructor detaches.
 */
#include "platform/db/DataSource.h"
#include "platform/db/Dataset.h"

#include <algorithm>

namespace db {

DataSource::DataSource(QObject* parent) : QObject(parent) {}

DataSource::~DataSource()
{
    if (m_dataset)
        m_dataset->detachSource(this);
}

void DataSource::setDataSet(Dataset* dataset)
{
    // Setting the same dataset again emits nothing.
    if (m_dataset == dataset)
        return;
    if (m_dataset)
        m_dataset->detachSource(this);
    m_dataset = dataset;
    if (m_dataset)
        m_dataset->attachSource(this);
    emit dataSetReplaced();
    emit activeChanged();
    emit dataChanged();
}

void DataSource::setEnabled(bool on)
{
    if (m_enabled == on)
        return;
    m_enabled = on;
    emit dataChanged();
}

void DataSource::setRecordWriter(QObject* owner, std::function<void()> writer)
{
    removeRecordWriter(owner);
    if (owner && writer)
        m_writers.push_back({owner, std::move(writer)});
}

void DataSource::removeRecordWriter(QObject* owner)
{
    // Also drops every writer whose owner was destroyed, since its QPointer is then null.
    m_writers.erase(std::remove_if(m_writers.begin(), m_writers.end(),
                                   [owner](const Writer& w) { return !w.owner || w.owner == owner; }),
                    m_writers.end());
}

void DataSource::writeRecord()
{
    // A writer may add or remove writers (a control shown again): the ones of now run.
    const std::vector<Writer> writers = m_writers;
    // A writer whose owner was destroyed after the copy was taken is skipped.
    for (const Writer& w : writers)
        if (w.owner)
            w.write();
}

} // namespace db
