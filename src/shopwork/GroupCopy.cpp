/*
 * Copies a service group's template lines into a service order. It uses four dataset cursors on
 * one database inside a single db::Transaction. The Service_Group cursor first looks for an
 * existing (order, group) row and then receives the new one. The GroupAutoFill cursor, filtered to
 * the group, is walked from first to last, and each line is appended to the parts or the labor
 * cursor depending on whether its part number is empty. The result counts the lines written.
 */
#include "shopwork/GroupCopy.h"

#include "data/Schema.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Money.h"

#include <memory>

namespace shopwork {

namespace {

// The cursor is returned unopened, so a filter can still be set before it is opened.
std::unique_ptr<db::Dataset> cursor(db::Database& database, const char* table)
{
    auto ds = std::make_unique<db::Dataset>();
    ds->setDatabase(&database);
    ds->setTableDef(&schema::table(QString::fromLatin1(table)));
    return ds;
}

// A template price as the order line takes it: rounded to the two decimals of money texts.
QVariant twoDecimals(const db::Field* price)
{
    // A null template price stays null on the order line rather than becoming 0.
    if (price->isNull())
        return {};
    const db::Decimal exact = db::Currency::fromDouble(price->asFloat()).toDecimal();
    // For example, a price of 19.999 gives the mantissa 2000 and is stored as 20.0.
    const __int128 cents = exact.roundedMantissa(2, db::Decimal::Half::AwayFromZero);
    return db::Currency::fromDecimal(db::Decimal(cents, 2)).toDouble();
}

void set(db::Dataset& ds, const char* field, const QVariant& value)
{
    ds.fieldByName(QString::fromLatin1(field))->setValue(value);
}

QVariant value(const db::Dataset& ds, const char* field)
{
    return ds.fieldByName(QString::fromLatin1(field))->value();
}

} // namespace

GroupCopyResult copyGroupToOrder(db::Database& database, qint64 order, qint64 group)
{
    GroupCopyResult result;
    auto groups = cursor(database, "Service_Group");
    auto templates = cursor(database, "GroupAutoFill");
    auto parts = cursor(database, "Parts_By_Group");
    auto labor = cursor(database, "Labor_By_Group");
    // The filter is set before open, so the loop below sees only this group's template lines.
    templates->setFilter(QStringLiteral("COD_GROUP = %1").arg(group));
    templates->setFiltered(true);

    // The transaction starts before Service_Group is opened, so the existence test and the writes
    // belong to one transaction.
    db::Transaction tx(database);
    groups->open();
    // This early return leaves the transaction uncommitted, and attached stays false.
    if (!groups->lookup(QStringLiteral("COD_SERVICE;COD_GROUP"), {order, group}, QStringLiteral("COD_GROUP")).isNull())
        return result; // rolled back: nothing was written

    groups->append();
    set(*groups, "COD_SERVICE", order);
    set(*groups, "COD_GROUP", group);
    groups->post();

    templates->open();
    parts->open();
    labor->open();
    for (templates->first(); !templates->eof(); templates->next()) {
        const QVariant number = value(*templates, "COD_NUMBER");
        const QVariant quantity = value(*templates, "QTY");
        const QVariant description = value(*templates, "DESCRIPTION");
        const QVariant price = twoDecimals(templates->fieldByName(QStringLiteral("PRICE")));
        // A null COD_NUMBER converts to an empty string and gives a labor line; any non-empty
        // text, even "0", gives a part line.
        if (!number.toString().isEmpty()) {
            parts->append();
            set(*parts, "COD_SERVICE", order);
            set(*parts, "COD_GROUP", group);
            set(*parts, "COD_PART", number);
            set(*parts, "QTY_PART", quantity);
            set(*parts, "SELL_PRICE", price);
            set(*parts, "DESCRIPTION_PART", description);
            parts->post();
            ++result.partLines;
        } else {
            labor->append();
            set(*labor, "COD_SERVICE", order);
            set(*labor, "COD_GROUP", group);
            set(*labor, "LABOR_DESCRIPTION", description);
            set(*labor, "QTY_HOURS", quantity);
            set(*labor, "HOUR_PRICE", price);
            labor->post();
            ++result.laborLines;
        }
    }
    // The commit comes only after every line is posted; an exception before it leaves the
    // transaction uncommitted and the result is never returned.
    tx.commit();
    result.attached = true;
    return result;
}

} // namespace shopwork
