#pragma once
// A data source: what grids, data-aware controls and detail datasets bind to. It passes on
// the dataset's changes of data, state and fields.

#include <QObject>
#include <QPointer>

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

signals:
    void dataChanged();        // the current row moved or the rows were re-read
    void stateChanged();
    void fieldChanged(db::Field* field);
    void activeChanged();
    void dataSetReplaced();    // the data source now shows another dataset

private:
    friend class Dataset;
    Dataset* m_dataset = nullptr;
    bool m_enabled = true;
};

} // namespace db
