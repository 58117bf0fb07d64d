/*
 * Shows its field's display text in a label, again on every data or state change of the link; the
 * label is empty while the dataset is closed or the field is not found.
 */
#include "platform/widgets/DBText.h"

#include "platform/db/Field.h"

DBText::DBText(QWidget* parent) : QLabel(parent), m_link(this)
{
    connect(&m_link, &FieldDataLink::dataChanged, this, &DBText::showField);
    connect(&m_link, &FieldDataLink::stateChanged, this, &DBText::showField);
}

void DBText::setDataSource(db::DataSource* source) { m_link.setDataSource(source); }
void DBText::setDataField(const QString& fieldName) { m_link.setFieldName(fieldName); }

void DBText::showField()
{
    db::Field* f = m_link.field();
    setText(f ? f->displayText() : QString());
}
