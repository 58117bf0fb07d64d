/*
 * Turns a ledger source row into its cash-book row and writes it to Account_My_Company with bound
 * SQL on the database's connection. mirrorRow builds the fields: the masked text, the rounded
 * amount, the kind's transaction text and the direction. rowValues converts them to stored values
 * in the placeholder order shared by the INSERT and UPDATE statements. Each CashBookMirror method
 * checks for an open transaction first and moves the database's write generation after it writes.
 * storeLedgerMirror and removeLedgerMirror read a dataset's current row and call append, rewrite
 * or remove.
 */
#include "shopwork/CashBookMirror.h"

#include "data/CardNumbers.h"
#include "data/Schema.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"
#include "platform/db/Filter.h"
#include "platform/db/TextWidth.h"

namespace shopwork {

namespace {

const char* linkField(MirrorKind kind)
{
    // The returned name is spliced into the SQL text rather than bound, and it is always one of
    // these two constants; any kind other than CustPayment links through COD_TRANS_SUPP.
    return kind == MirrorKind::CustPayment ? "COD_TRANS_CUST" : "COD_TRANS_SUPP";
}

// A value as the file stores it for the cash book's field of that name.
QVariant stored(const char* field, const QVariant& value)
{
    // The schema's field definition decides the storage conversion; an unknown field name throws
    // before any SQL runs.
    const db::FieldDef* def = schema::table(QStringLiteral("Account_My_Company")).field(QLatin1String(field));
    if (!def)
        throw db::DbError(db::code::FieldNotFound, QStringLiteral("Field '%1' not found").arg(QLatin1String(field)));
    return db::toStorageValue(def->type, value);
}

// The fields every write sets, with their stored values, in this order.
QVariantList rowValues(const CashBookRow& row)
{
    // This order is ?1 to ?5 of both statements: append adds the two links as ?6 and ?7, and
    // rewrite adds the source key as ?6.
    return {stored("TRANSACTION_DATE", row.date), stored("TOTAL_VALUE", row.total.toDouble()),
            stored("TRANSACTION", row.transaction), stored("NOTES", row.notes),
            stored("DEPOSIT_DRAWL", row.deposit)};
}

} // namespace

QString mirrorTransaction(MirrorKind kind)
{
    switch (kind) {
    case MirrorKind::CustPayment: return QStringLiteral("CUST PAYM");
    case MirrorKind::SuppPayment: return QStringLiteral("SUPP PAYM");
    case MirrorKind::SuppPurchase: return QStringLiteral("SUPP PURCHASE");
    }
    // Reached only for a value outside the three enumerators; the row's TRANSACTION is then empty.
    return {};
}

db::Currency roundToCents(db::Currency amount)
{
    // For example, 12.345 gives the mantissa 1235 and so 12.35, and -12.345 gives -12.35.
    const __int128 cents = amount.toDecimal().roundedMantissa(2, db::Decimal::Half::AwayFromZero);
    return db::Currency::fromDecimal(db::Decimal(cents, 2));
}

CashBookRow mirrorRow(const MirrorSource& source)
{
    // Masking happens before any cut, so a card number is masked even when the 60- or
    // 100-character cut later passes through it.
    const QString text = data::maskCardNumbers(source.text);
    CashBookRow row;
    row.date = source.date;
    row.total = roundToCents(source.amount);
    row.transaction = mirrorTransaction(source.kind);
    switch (source.kind) {
    case MirrorKind::CustPayment:
        row.deposit = true;
        // A customer text is not cut to 60 characters; only the final 100-character cut applies to
        // it.
        row.notes = text + QLatin1Char(' ') + source.name;
        row.codTransCust = source.key;
        break;
    case MirrorKind::SuppPayment:
    case MirrorKind::SuppPurchase:
        row.deposit = false;
        // For a 70-character text and a 30-character name: 10 + 60 + 3 + 30 = 103 characters, so
        // the cut below drops the name's last 3 characters.
        row.notes = (source.kind == MirrorKind::SuppPayment ? QStringLiteral("PAYMENT - ") : QStringLiteral("PURCHASE - "))
                    + db::leftChars(text, kSupplierTextMax) + QStringLiteral(" - ") + source.name;
        row.codTransSupp = source.key;
        break;
    }
    row.notes = db::leftChars(row.notes, kCashBookNotesMax);
    return row;
}

CashBookMirror::CashBookMirror(db::Database& database) : m_db(database) {}

void CashBookMirror::requireTransaction() const
{
    // A closed database and a database with no open transaction both throw here, before any
    // statement is prepared.
    if (!m_db.isOpen() || !m_db.inTransaction())
        throw db::DbError(db::code::DatasetState,
                          QStringLiteral("The cash book is written only inside the transaction of its source row"));
}

std::vector<qint64> CashBookMirror::find(MirrorKind kind, qint64 key)
{
    requireTransaction();
    std::vector<qint64> keys;
    // The transaction check still runs for such a key; only the query is skipped.
    if (key < 1)
        return keys;
    db::Statement st(m_db.connection(),
                     QStringLiteral("SELECT COD_TRANSACTION FROM Account_My_Company WHERE %1 = ?1 ORDER BY COD_TRANSACTION")
                         .arg(QLatin1String(linkField(kind))));
    st.bind(1, key);
    while (st.step())
        keys.push_back(st.columnInt64(0));
    return keys;
}

qint64 CashBookMirror::append(const MirrorSource& source)
{
    requireTransaction();
    if (source.key < 1)
        throw db::DbError(db::code::General, QStringLiteral("A mirror row needs the key of its source row"));
    const CashBookRow row = mirrorRow(source);
    QVariantList values = rowValues(row);
    // Only the INSERT writes the links. The one the kind does not use keeps CashBookRow's default
    // 0, converted by the schema.
    values << stored("COD_TRANS_CUST", row.codTransCust) << stored("COD_TRANS_SUPP", row.codTransSupp);
    m_db.connection().exec(
        QStringLiteral("INSERT INTO Account_My_Company (TRANSACTION_DATE, TOTAL_VALUE, \"TRANSACTION\", NOTES, "
                       "DEPOSIT_DRAWL, COD_TRANS_CUST, COD_TRANS_SUPP) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)"),
        values);
    // The key is read straight after the INSERT, before anything else runs on the connection.
    const qint64 key = m_db.connection().lastInsertRowId();
    m_db.bumpGeneration();
    return key;
}

int CashBookMirror::rewrite(const MirrorSource& source)
{
    requireTransaction();
    if (source.key < 1)
        throw db::DbError(db::code::General, QStringLiteral("A mirror row needs the key of its source row"));
    QVariantList values = rowValues(mirrorRow(source));
    // The key is matched against the kind's link column; the links are not in the SET list, so
    // they never change.
    values << source.key;
    m_db.connection().exec(QStringLiteral("UPDATE Account_My_Company SET TRANSACTION_DATE = ?1, TOTAL_VALUE = ?2, "
                                          "\"TRANSACTION\" = ?3, NOTES = ?4, DEPOSIT_DRAWL = ?5 WHERE %1 = ?6")
                               .arg(QLatin1String(linkField(source.kind))),
                           values);
    // If nothing matched, for example because the mirror row was deleted, append writes a new one
    // and 0 is returned.
    const int changed = m_db.connection().changes();
    m_db.bumpGeneration();
    if (changed == 0)
        append(source);
    return changed;
}

int CashBookMirror::remove(MirrorKind kind, qint64 key)
{
    requireTransaction();
    if (key < 1)
        return 0;
    m_db.connection().exec(
        QStringLiteral("DELETE FROM Account_My_Company WHERE %1 = ?1").arg(QLatin1String(linkField(kind))), {key});
    const int removed = m_db.connection().changes();
    // The generation moves even when no row was deleted.
    m_db.bumpGeneration();
    return removed;
}

void storeLedgerMirror(db::Dataset& row, MirrorKind kind, const QString& textField, const QString& name,
                       bool inserted)
{
    MirrorSource source;
    source.kind = kind;
    // This runs in afterPostWrite, where an inserted row's key is already readable.
    source.key = row.fieldByName(QStringLiteral("COD_TRANSACTION"))->value().toLongLong();
    source.date = row.fieldByName(QStringLiteral("TRANSACTION_DATE"))->asDate();
    // The amount is only converted here; the rounding to cents happens in mirrorRow.
    source.amount = db::Currency::fromDouble(row.fieldByName(QStringLiteral("TOTAL_VALUE"))->asFloat());
    source.text = row.fieldByName(textField)->asString();
    source.name = name;
    // The mirror uses the dataset's own database, so its writes fall inside the transaction of the
    // dataset's post.
    CashBookMirror mirror(*row.database());
    if (inserted)
        mirror.append(source);
    else
        mirror.rewrite(source);
}

void removeLedgerMirror(db::Dataset& row, MirrorKind kind)
{
    CashBookMirror(*row.database()).remove(kind, row.fieldByName(QStringLiteral("COD_TRANSACTION"))->value().toLongLong());
}

} // namespace shopwork
