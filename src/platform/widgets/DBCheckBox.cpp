/*
 * Keeps a check box in step with one field through a FieldDataLink: each data or state change of
 * the link rereads the field in showField, and a click goes through nextCheckState, which writes
 * the field first and only then checks or unchecks the box.
 */
#include "platform/widgets/DBCheckBox.h"

#include "platform/db/DbError.h"
#include "platform/db/Field.h"

DBCheckBox::DBCheckBox(QWidget* parent) : QCheckBox(parent), m_link(this)
{
    connect(&m_link, &FieldDataLink::dataChanged, this, &DBCheckBox::showField);
    connect(&m_link, &FieldDataLink::stateChanged, this, &DBCheckBox::showField);
}

void DBCheckBox::setDataSource(db::DataSource* source) { m_link.setDataSource(source); }
void DBCheckBox::setDataField(const QString& fieldName) { m_link.setFieldName(fieldName); }

void DBCheckBox::showField()
{
    db::Field* f = m_link.field();
    bool on = false;
    // A text field counts as checked only when it equals the checked value, ignoring case: with
    // "True" set, "TRUE" checks the box, while "False" or "yes" leave it unchecked.
    if (f && !f->isNull()) {
        if (f->dataType() == db::FieldType::Boolean)
            on = f->asBoolean();
        else
            on = f->asString().compare(m_valueChecked, Qt::CaseInsensitive) == 0;
    }
    // The window's change handlers run for a change from the field as for a click.
    if (on != isChecked())
        setChecked(on);
}

void DBCheckBox::nextCheckState()
{
    // A click changes the field; the box shows the field.
    db::Field* f = m_link.field();
    // Returning here never toggles the box, since the override replaces the default toggle.
    if (m_readOnly || !f || !m_link.edit())
        return;
    f = m_link.field();
    const bool on = !isChecked();
    try {
        if (f->dataType() == db::FieldType::Boolean)
            f->setAsBoolean(on);
        else
            f->setAsString(on ? m_valueChecked : m_valueUnchecked);
    } catch (const db::DbError& e) {
        widgets::showError(e);
        return;
    }
    if (isChecked() != on)
        setChecked(on);
}
