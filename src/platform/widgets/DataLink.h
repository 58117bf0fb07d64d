#pragma once
// What a data-aware control keeps of its binding: the data source, the field it shows, and
// the dataset behind them. The link passes on the changes that make a control show its
// field again, and starts an edit when the user types into a browsed record.

#include "platform/db/DataSource.h"
#include "platform/db/Dataset.h"
#include "platform/db/Field.h"

#include <QChar>
#include <QObject>
#include <QPointer>
#include <QString>
#include <exception>
#include <functional>

class QKeyEvent;


// A key-press handler of an edit, as the windows write them: it may change the typed
// character, or set it to QChar(0) to swallow the key. Enter arrives as '\r' (13),
// Backspace as '\b' (8), Escape as 27. A silent abort (db::abort()) swallows the key too.
using KeyPressEvent = std::function<void(QChar& key)>;

namespace widgets {

// The character a key event types, as a key-press handler sees it; QChar(0) when the key
// types none (arrows, function keys, Tab, shortcuts).
QChar keyChar(const QKeyEvent* event);

// Runs a key-press handler on a key event. Returns the character to type: the handler's
// changed key, or QChar(0) when the key is swallowed. Without a handler the key is unchanged.
QChar runKeyPress(const KeyPressEvent& handler, const QKeyEvent* event);

// Shows an error that reached a control: an engine error with its message and the error
// icon; a silent abort shows nothing.
void showError(const std::exception& error);

// How a control's typed letters are turned (the data windows type capitals).
enum class CharCase { Normal, Upper, Lower };
QChar applyCharCase(QChar c, CharCase charCase);

} // namespace widgets

class FieldDataLink : public QObject {
    Q_OBJECT
public:
    explicit FieldDataLink(QObject* parent = nullptr);

    void setDataSource(db::DataSource* source);
    db::DataSource* dataSource() const { return m_source; }
    void setFieldName(const QString& name);
    const QString& fieldName() const { return m_fieldName; }

    db::Dataset* dataSet() const;
    // The field shown; nullptr while the dataset is closed or has no such field.
    db::Field* field() const;
    bool active() const;
    // The dataset is inserting or editing a record.
    bool editing() const;
    // Starts an edit of the current record when the dataset is only browsing. False when
    // it cannot: no active field, a read-only or calculated field, or the edit was refused
    // (the error handlers answered, or a silent abort); other errors are shown.
    bool edit();

    // What the control writes at every post of the dataset (a text its field has not taken
    // yet); it throws the field's error when the field still refuses it.
    void setRecordWriter(std::function<void()> writer);

signals:
    // The control should show its field again: the record moved, rows were re-read, the
    // dataset opened or closed, the data source changed, or the field's value changed.
    void dataChanged();
    // The dataset's state changed (browse, insert, edit, closed).
    void stateChanged();

private:
    void connectSource();

    QPointer<db::DataSource> m_source;
    QString m_fieldName;
    QMetaObject::Connection m_conns[5];
    std::function<void()> m_writer;
};
