#pragma once
// A data-aware memo: a multi-line text bound to a text field. Typing into the memo of a
// browsed record starts an edit of that record; the field takes at most its width.

#include "platform/widgets/DataLink.h"

#include <QPlainTextEdit>

class DBMemo : public QPlainTextEdit {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)
public:
    explicit DBMemo(QWidget* parent = nullptr);

    void setDataSource(db::DataSource* source);
    db::DataSource* dataSource() const { return m_link.dataSource(); }
    void setDataField(const QString& fieldName);
    QString dataField() const { return m_link.fieldName(); }
    db::Field* field() const { return m_link.field(); }

    QString text() const { return toPlainText(); }
    void setText(const QString& text) { setPlainText(text); }

    KeyPressEvent onKeyPress;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    void showField();
    void textWasChanged();

    FieldDataLink m_link;
    bool m_showing = false;
};
