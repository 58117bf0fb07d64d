#include "platform/db/Field.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"
#include "platform/db/Filter.h"
#include "platform/db/Format.h"
#include "platform/db/TextWidth.h"

#include <cmath>

namespace db {

Field::Field(Dataset* dataset, int index, const FieldSpec& spec, const FieldDef* def)
    : m_dataset(dataset), m_index(index), m_spec(spec), m_def(def)
{
    // The table definition's type wins; the spec's type serves fields that have no definition,
    // such as calculated and lookup ones.
    m_type = def ? def->type : spec.type;
    // A spec size of 0 or more overrides the table's width; -1 takes the definition's width, or 0
    // when there is none.
    if (spec.size >= 0)
        m_size = spec.size;
    else
        m_size = def ? def->size : 0;
}

int Field::displayWidth() const
{
    if (m_spec.displayWidth >= 0)
        return m_spec.displayWidth;
    switch (m_type) {
    case FieldType::String: return m_size > 0 ? m_size : 10;
    case FieldType::Date: return 10;
    case FieldType::Time: return 8;
    // The width is the length of the whole display values text, separator included: "Yes;No" gives
    // 6.
    case FieldType::Boolean: return m_spec.displayValues.isEmpty() ? 5 : int(m_spec.displayValues.size());
    default: return 10;
    }
}

bool Field::isNumeric() const
{
    return m_type == FieldType::AutoInc || m_type == FieldType::Integer || m_type == FieldType::Currency;
}

QVariant Field::value() const
{
    QVariant raw = m_dataset->activeValue(m_index);
    if (raw.isNull() || !raw.isValid())
        return QVariant();
    switch (m_type) {
    case FieldType::AutoInc:
    // Integers are narrowed to 32 bits here.
    case FieldType::Integer: return QVariant(qint32(raw.toLongLong()));
    case FieldType::Currency: return QVariant(raw.toDouble());
    case FieldType::Boolean: return QVariant(raw.toLongLong() != 0);
    case FieldType::Date: {
        // A stored text that is no ISO date reads as null, not as text.
        QDate d = QDate::fromString(raw.toString(), Qt::ISODate);
        return d.isValid() ? QVariant(d) : QVariant();
    }
    case FieldType::Time: {
        // Times are stored as "HH:mm:ss"; any other text reads as null.
        QTime t = QTime::fromString(raw.toString(), QStringLiteral("HH:mm:ss"));
        return t.isValid() ? QVariant(t) : QVariant();
    }
    case FieldType::String: return QVariant(raw.toString());
    }
    return raw;
}

void Field::setValue(const QVariant& v) { m_dataset->setFieldValue(this, v); }

bool Field::isNull() const
{
    QVariant raw = m_dataset->activeValue(m_index);
    return raw.isNull() || !raw.isValid();
}

void Field::clear() { setValue(QVariant()); }

QVariant Field::convert(const QVariant& v) const
{
    // Throws DbError(FieldError) for a value that does not fit, so nothing is returned.
    QVariant s = toStorageValue(m_type, v);
    if (m_type == FieldType::String && !s.isNull()) {
        QString t = s.toString();
        // An empty string becomes null, as setAsString stores it.
        if (t.isEmpty())
            return QVariant();
        // The width counts characters: a character beyond the basic plane is never split.
        if (m_size > 0 && t.size() > m_size)
            t = leftChars(t, m_size);
        return QVariant(t);
    }
    return s;
}

QString Field::formatValue(const QVariant& raw, bool forDisplay) const
{
    // The flag is ignored, so text() and displayText() give the same string.
    Q_UNUSED(forDisplay);
    if (raw.isNull() || !raw.isValid())
        return QString();
    switch (m_type) {
    case FieldType::AutoInc:
    case FieldType::Integer:
        if (!m_spec.displayFormat.isEmpty())
            return formatFloat(double(raw.toLongLong()), m_spec.displayFormat);
        return QString::number(raw.toLongLong());
    case FieldType::Currency:
        return formatFloat(raw.toDouble(), m_spec.displayFormat);
    case FieldType::Boolean: {
        bool b = raw.toLongLong() != 0;
        if (!m_spec.displayValues.isEmpty()) {
            // The display values are split at the first ';': "Yes;No" gives "Yes" for true and
            // "No" for false. With no ';', false shows as empty.
            QString t = m_spec.displayValues.section(';', 0, 0);
            QString f = m_spec.displayValues.section(';', 1, 1);
            return b ? t : f;
        }
        return b ? QStringLiteral("True") : QStringLiteral("False");
    }
    case FieldType::Date: {
        QDate d = QDate::fromString(raw.toString(), Qt::ISODate);
        // A stored date that does not parse is shown as its raw text, whereas asString gives an
        // empty string for it.
        return d.isValid() ? formatDate(d) : raw.toString();
    }
    case FieldType::Time:
        return raw.toString();
    case FieldType::String:
        return raw.toString();
    }
    return raw.toString();
}

QString Field::asString() const
{
    QVariant raw = m_dataset->activeValue(m_index);
    if (raw.isNull() || !raw.isValid())
        return QString();
    switch (m_type) {
    case FieldType::AutoInc:
    case FieldType::Integer: return QString::number(raw.toLongLong());
    case FieldType::Currency: return floatToText(raw.toDouble());
    case FieldType::Boolean: return raw.toLongLong() ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::Date: {
        QDate d = QDate::fromString(raw.toString(), Qt::ISODate);
        return d.isValid() ? formatDate(d) : QString();
    }
    default: return raw.toString();
    }
}

void Field::setAsString(const QString& s)
{
    // Empty text clears the field before any type is considered.
    if (s.isEmpty()) {
        setValue(QVariant());
        return;
    }
    if (m_type == FieldType::Boolean && !m_spec.displayValues.isEmpty()) {
        // The display texts are accepted as values too.
        if (s.compare(m_spec.displayValues.section(';', 0, 0), Qt::CaseInsensitive) == 0) {
            setValue(true);
            return;
        }
        if (s.compare(m_spec.displayValues.section(';', 1, 1), Qt::CaseInsensitive) == 0) {
            setValue(false);
            return;
        }
    }
    setValue(QVariant(s));
}

qint32 Field::asInteger() const
{
    QVariant v = value();
    if (v.isNull())
        return 0;
    // A value that is no whole number of the 32-bit range is refused, never cut.
    auto notInteger = [&]() -> qint32 {
        // The lambda always throws; its declared return type lets the callers write "return
        // notInteger();".
        throw DbError(code::FieldError, QStringLiteral("'%1' is not a valid integer value").arg(v.toString()));
    };
    if (m_type == FieldType::Currency) {
        // Rounds halves away from zero (2.5 gives 3, -2.5 gives -3), then checks the range.
        const double d = std::round(v.toDouble());
        if (!std::isfinite(d) || d < INT32_MIN || d > INT32_MAX)
            return notInteger();
        return qint32(d);
    }
    if (m_type == FieldType::String) {
        auto n = parseInteger(v.toString());
        if (!n || *n < INT32_MIN || *n > INT32_MAX)
            return notInteger();
        return qint32(*n);
    }
    return v.toInt();
}

// Widened to qint64, the kind that toStorageValue gives integers.
void Field::setAsInteger(qint32 v) { setValue(QVariant(qint64(v))); }

double Field::asFloat() const
{
    QVariant v = value();
    if (v.isNull())
        return 0.0;
    if (m_type == FieldType::String) {
        auto d = parseFloat(v.toString());
        if (!d)
            throw DbError(code::FieldError, QStringLiteral("'%1' is not a valid floating point value").arg(v.toString()));
        return *d;
    }
    return v.toDouble();
}

void Field::setAsFloat(double v) { setValue(QVariant(v)); }

bool Field::asBoolean() const
{
    QVariant v = value();
    // A null value reads as false.
    return !v.isNull() && v.toBool();
}

void Field::setAsBoolean(bool v) { setValue(QVariant(v)); }

QDate Field::asDate() const { return value().toDate(); }
// An invalid date clears the field instead of being refused.
void Field::setAsDate(const QDate& d) { setValue(d.isValid() ? QVariant(d) : QVariant()); }
QTime Field::asTime() const { return value().toTime(); }

// Formats the raw stored value, not the typed one from value().
QString Field::displayText() const { return formatValue(m_dataset->activeValue(m_index), true); }
QString Field::text() const { return formatValue(m_dataset->activeValue(m_index), false); }

void Field::setText(const QString& s)
{
    // Numbers shown with grouping come back through the money module's reading, which
    // takes "," only between groups of three digits ("1,234.50"; "12,34" is no number).
    setAsString(isNumeric() ? s.trimmed() : s);
}

} // namespace db
