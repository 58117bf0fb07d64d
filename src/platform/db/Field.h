#pragma once
// A field component of a dataset: one declared field, with its type, width, display format,
// display values and kind (data, calculated or lookup). Values are read from and written to
// the dataset's active record.

#include "platform/db/TableDef.h"

#include <QDate>
#include <QString>
#include <QTime>
#include <QVariant>

namespace db {

class Dataset;

enum class FieldKind { Data, Calculated, Lookup };

// How a dataset declares one of its fields.
struct FieldSpec {
    QString name;
    FieldKind kind = FieldKind::Data;
    FieldType type = FieldType::String;   // for calculated and lookup fields
    int size = -1;                        // -1: the table's width (or none)
    QString displayFormat;                // "000000", "0.00" or empty
    bool noFormat = false;                // shown without format even where a default applies
    QString displayValues;                // booleans: "TRUE TEXT;FALSE TEXT"
    QString displayLabel;                 // grid column title; empty = the field name
    int displayWidth = -1;                // grid column width in characters; -1 = the field's width
    bool visible = true;                  // shown in grids without a column list
    bool currency = false;
    // Lookup fields: this dataset's key field, the lookup dataset, its key and result fields.
    QString keyFields;
    Dataset* lookupDataSet = nullptr;
    QString lookupKeyFields;
    QString lookupResultField;
};

class Field {
public:
    Field(Dataset* dataset, int index, const FieldSpec& spec, const FieldDef* def);

    Dataset* dataSet() const { return m_dataset; }
    int index() const { return m_index; }
    const QString& fieldName() const { return m_spec.name; }
    FieldKind kind() const { return m_spec.kind; }
    bool isData() const { return m_spec.kind == FieldKind::Data; }
    FieldType dataType() const { return m_type; }
    int size() const { return m_size; }
    const QString& displayFormat() const { return m_spec.displayFormat; }
    void setDisplayFormat(const QString& f) { m_spec.displayFormat = f; }
    const QString& displayValues() const { return m_spec.displayValues; }
    void setDisplayValues(const QString& v) { m_spec.displayValues = v; }
    QString displayLabel() const { return m_spec.displayLabel.isEmpty() ? m_spec.name : m_spec.displayLabel; }
    void setDisplayLabel(const QString& l) { m_spec.displayLabel = l; }
    int displayWidth() const;
    void setDisplayWidth(int w) { m_spec.displayWidth = w; }
    bool visible() const { return m_spec.visible; }
    void setVisible(bool v) { m_spec.visible = v; }
    bool isCurrency() const { return m_spec.currency; }
    const FieldSpec& spec() const { return m_spec; }
    const FieldDef* def() const { return m_def; }
    bool isNumeric() const;
    bool isText() const { return m_type == FieldType::String; }

    // The value of the active record (null QVariant when empty).
    QVariant value() const;
    void setValue(const QVariant& v);
    bool isNull() const;
    void clear();

    QString asString() const;            // the plain text, no format
    void setAsString(const QString& s);  // empty text stores null
    qint32 asInteger() const;
    void setAsInteger(qint32 v);
    double asFloat() const;
    void setAsFloat(double v);
    bool asBoolean() const;
    void setAsBoolean(bool v);
    QDate asDate() const;
    void setAsDate(const QDate& d);
    QTime asTime() const;

    // The text a control shows: with the display format or display values applied.
    QString displayText() const;
    // The text that the field shows when edited (the format applies as for display).
    QString text() const;
    void setText(const QString& s);

    // Converts a value of any kind to this field's stored kind; throws DbError(FieldError).
    QVariant convert(const QVariant& v) const;
    // Formats a value of this field as displayText would.
    QString formatValue(const QVariant& v, bool forDisplay) const;

private:
    Dataset* m_dataset;
    int m_index;
    FieldSpec m_spec;
    const FieldDef* m_def;
    FieldType m_type;
    int m_size;
};

} // namespace db
