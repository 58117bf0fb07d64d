/*
 * Shows a field's text as the selected item of a non-editable combo box: showField picks the
 * matching item, and a user's choice, reported by activated, is written into the field by
 * itemChosen. m_showing is set while showField changes the index, so that change is never taken
 * for a choice.
 */
#include "platform/widgets/DBComboBox.h"

#include "platform/db/DbError.h"
#include "platform/db/Field.h"

#include <QKeyEvent>

DBComboBox::DBComboBox(QWidget* parent) : QComboBox(parent), m_link(this)
{
    setEditable(false);
    connect(&m_link, &FieldDataLink::dataChanged, this, &DBComboBox::showField);
    connect(&m_link, &FieldDataLink::stateChanged, this, &DBComboBox::showField);
    connect(this, &QComboBox::activated, this, &DBComboBox::itemChosen);
    // Items given or taken after the binding: the box shows the field again, so that it never
    // keeps the item that Qt selects on its own when the first one arrives.
    connect(model(), &QAbstractItemModel::rowsInserted, this, &DBComboBox::showField);
    connect(model(), &QAbstractItemModel::rowsRemoved, this, &DBComboBox::showField);
    connect(model(), &QAbstractItemModel::modelReset, this, &DBComboBox::showField);
}

void DBComboBox::setDataSource(db::DataSource* source) { m_link.setDataSource(source); }
void DBComboBox::setDataField(const QString& fieldName) { m_link.setFieldName(fieldName); }

void DBComboBox::showField()
{
    db::Field* f = m_link.field();
    const QString t = f ? f->text() : QString();
    // Matching ignores case; an empty or unmatched text gives -1, which clears the selection.
    const int i = t.isEmpty() ? -1 : findText(t, Qt::MatchFixedString);
    if (i == currentIndex())
        return;
    m_showing = true;
    setCurrentIndex(i);
    m_showing = false;
}

void DBComboBox::itemChosen(int index)
{
    if (m_showing)
        return;
    db::Field* f = m_link.field();
    if (!f)
        return;
    // A browsed record is put into edit first; when that is refused, the box goes back to the
    // field's item.
    if (!m_link.editing() && !m_link.edit()) {
        showField();
        return;
    }
    f = m_link.field();
    try {
        f->setAsString(index < 0 ? QString() : itemText(index));
    } catch (const db::DbError& e) {
        widgets::showError(e);
        showField();
    }
}

void DBComboBox::keyPressEvent(QKeyEvent* event)
{
    QChar key = widgets::runKeyPress(onKeyPress, event);
    // A typed character that the handler turned into null is swallowed; keys without a character
    // always reach the combo box.
    if (!widgets::keyChar(event).isNull() && key.isNull())
        return;
    QComboBox::keyPressEvent(event);
}
