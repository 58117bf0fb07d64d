#pragma once
// A data source: what grids, data-aware controls and detail datasets bind to. It passes on
// the dataset's changes of data, state and fields.

#include <QObject>
#include <QPointer>
#include <functional>
#include <vector>

namespace db {

class Dataset;
class Field;

class DataSource : public QObject {
    Q_OBJECT
public:
    explicit DataSource(QObject* parent = nullptr);
    ~DataSource() override;
    void setDataSet(Dataset* dataset);
    Dataset* dataSet() const { return m_dataset; }
    void setEnabled(bool on);
    bool enabled() const { return m_enabled; }

    // A control that may hold a text its field has not taken yet (an amount typed with a
    // letter) gives a writer: every post of the dataset runs the writers of its data sources
    // first, and a writer whose field still refuses the text throws the field's error, so
    // that the post is refused and the row stays open. One writer per owner; it goes with
    // its owner.
    void setRecordWriter(QObject* owner, std::function<void()> writer);
    void removeRecordWriter(QObject* owner);
    // Runs the writers, in the order they were given.
    void writeRecord();

signals:
    void dataChanged();        // the current row moved or the rows were re-read
    void stateChanged();
    void fieldChanged(db::Field* field);
    void activeChanged();
    void dataSetReplaced();    // the data source now shows another dataset

private:
    friend class Dataset;
    struct Writer {
        QPointer<QObject> owner;
        std::function<void()> write;
    };
    Dataset* m_dataset = nullptr;
    bool m_enabled = true;
    std::vector<Writer> m_writers;
};

} // namespace db
