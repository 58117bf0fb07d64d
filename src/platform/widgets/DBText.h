#pragma once
// A data-aware label: shows its field's display text; it never edits.

#include "platform/widgets/DataLink.h"

#include <QLabel>

class DBText : public QLabel {
    Q_OBJECT
public:
    explicit DBText(QWidget* parent = nullptr);

    void setDataSource(db::DataSource* source);
    db::DataSource* dataSource() const { return m_link.dataSource(); }
    void setDataField(const QString& fieldName);
    QString dataField() const { return m_link.fieldName(); }
    db::Field* field() const { return m_link.field(); }

private:
    void showField();
    FieldDataLink m_link;
};
