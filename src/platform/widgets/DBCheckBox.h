#pragma once
// A data-aware check box. On a Boolean field it stores true or false; on a text field it
// stores its checked or unchecked value ("True" / "False" unless set otherwise). An empty
// field shows unchecked. Clicking the box of a browsed record starts an edit first; when
// the edit is refused the box does not change.

#include "platform/widgets/DataLink.h"

#include <QCheckBox>

class DBCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit DBCheckBox(QWidget* parent = nullptr);

    void setDataSource(db::DataSource* source);
    db::DataSource* dataSource() const { return m_link.dataSource(); }
    void setDataField(const QString& fieldName);
    QString dataField() const { return m_link.fieldName(); }
    db::Field* field() const { return m_link.field(); }

    void setValueChecked(const QString& v) { m_valueChecked = v; showField(); }
    void setValueUnchecked(const QString& v) { m_valueUnchecked = v; showField(); }
    const QString& valueChecked() const { return m_valueChecked; }
    const QString& valueUnchecked() const { return m_valueUnchecked; }
    void setReadOnly(bool on) { m_readOnly = on; }
    bool isReadOnly() const { return m_readOnly; }

protected:
    void nextCheckState() override;

private:
    void showField();

    FieldDataLink m_link;
    QString m_valueChecked = QStringLiteral("True");
    QString m_valueUnchecked = QStringLiteral("False");
    bool m_readOnly = false;
};
