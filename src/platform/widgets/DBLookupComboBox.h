#pragma once
// A data-aware lookup box: a key field of the record (a customer's or supplier's code) shown
// as the name of the row that the key finds in a list source (the customer's name).
//
//   box->setDataSource(vehicles);  box->setDataField("COD_CUST");
//   box->setListSource(customers); box->setKeyField("COD_CUST"); box->setListField("CUST_NAME");
//
// The list shows the list source's rows in their order: opening it reads the rows it can
// show, and scrolling reads the rest page by page (a list of any length opens at once). It
// follows its dataset: opened again, it shows the rows as the file holds them now, rows just
// posted by any dataset included. Choosing a row stores its key in the field, starting an
// edit of a browsed record first (a refused edit leaves the field as it was); code can set
// the key the same way (setKeyValue). Typing letters chooses the first row, in the list's
// order, whose name begins with what was typed; when none does, nothing changes. A key that
// finds no row shows an empty box.
//
// Keys: the key-press handler (onKeyPress) sees every typed character first; Enter is left
// to the window. The wheel over the closed box changes nothing.

#include "platform/widgets/DataLink.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QPointer>
#include <QVariant>

class DBLookupListModel;

class DBLookupComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit DBLookupComboBox(QWidget* parent = nullptr);
    ~DBLookupComboBox() override;

    // The record's key field.
    void setDataSource(db::DataSource* source);
    db::DataSource* dataSource() const { return m_link.dataSource(); }
    void setDataField(const QString& fieldName);
    QString dataField() const { return m_link.fieldName(); }
    db::Field* field() const { return m_link.field(); }

    // The list: its source, the field matched with the key, the field shown.
    void setListSource(db::DataSource* source);
    db::DataSource* listSource() const { return m_listSource; }
    void setKeyField(const QString& fieldName);
    QString keyField() const { return m_keyField; }
    void setListField(const QString& fieldName);
    QString listField() const { return m_listField; }

    // The key of the record (null when none), and setting it as choosing a row does; false
    // when the record could not be edited or the key not stored.
    QVariant keyValue() const;
    bool setKeyValue(const QVariant& key);
    // The name shown for the key ("" when the key finds no row).
    QString text() const { return m_text; }

    void showPopup() override;

    KeyPressEvent onKeyPress;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    // The wheel over the closed box chooses nothing.
    void wheelEvent(QWheelEvent* event) override;

private:
    void showField();
    void rowChosen(int index);
    void search(QChar c);
    QString nameOf(const QVariant& key) const;
    // The rows the open list can show, and a little more.
    int rowsShown() const;

    FieldDataLink m_link;
    QPointer<db::DataSource> m_listSource;
    QString m_keyField, m_listField;
    DBLookupListModel* m_model;
    QString m_text;
    bool m_showing = false;
    QString m_typed;
    QElapsedTimer m_typedAt;
    QMetaObject::Connection m_listConns[2];
};
