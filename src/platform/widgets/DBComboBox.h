#pragma once
// A data-aware drop-down list: its items are fixed texts; choosing one stores that text in
// the field (a Boolean field takes "TRUE"/"FALSE" or its display values). The box shows the
// field's text; a text that is not an item shows no selection. Choosing an item in a browsed
// record starts an edit first; when the edit is refused the choice goes back.

#include "platform/widgets/DataLink.h"

#include <QComboBox>

class DBComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit DBComboBox(QWidget* parent = nullptr);

    void setDataSource(db::DataSource* source);
    db::DataSource* dataSource() const { return m_link.dataSource(); }
    void setDataField(const QString& fieldName);
    QString dataField() const { return m_link.fieldName(); }
    db::Field* field() const { return m_link.field(); }

    // The text shown (the chosen item, or empty).
    QString text() const { return currentText(); }

    KeyPressEvent onKeyPress;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showField();
    void itemChosen(int index);

    FieldDataLink m_link;
    bool m_showing = false;
};
