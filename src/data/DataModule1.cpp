/*
 * Builds every dataset and data source of the module from the declaration tables below, and ties
 * each to the one shared database, its schema table, its order, its master link, its field
 * components and its filter. The constructor makes the database, builds the components and then
 * binds their events. Until DataModuleCreate runs, nothing is open. DataModuleCreate points the
 * database at the program folder's file and waits longer than usual for a file another copy holds.
 * It then opens every dataset in a fixed order, and any failure closes the database and reports
 * false. The destructor undoes this in reverse: it closes the datasets and unlinks masters,
 * deletes the data sources, then the datasets, and then the database.
 */
#include "data/DataModule1.h"

#include "data/DatabaseFile.h"
#include "data/Schema.h"
#include "platform/db/DbError.h"
#include "platform/os/Paths.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/WaitCursor.h"

#include <stdexcept>

// Starts null. The destructor resets it to null only while it still points at the module being
// destroyed.
TDataModule1* DataModule1 = nullptr;

namespace {

using Member = db::Dataset* TDataModule1::*;
using SourceMember = db::DataSource* TDataModule1::*;

// None keeps the table's own order. Index names an index that buildComponents checks against the
// schema. Fields passes a field list to setIndexFieldNames without any check.
enum class OrderKind { None, Index, Fields };
struct Order {
    OrderKind kind = OrderKind::None;
    const char* value = nullptr;
};
// Kind None with a null value, so buildComponents sets no order at all.
constexpr Order natural{};
constexpr Order byIndex(const char* name) { return {OrderKind::Index, name}; }
constexpr Order byFields(const char* fields) { return {OrderKind::Fields, fields}; }

// A detail's link to its master. source is the name of a data source, not of a dataset; it is
// resolved through dataSource() after every source exists.
struct Master {
    const char* source = nullptr; // data source name
    // The link fields, handed unchanged to setMasterFields.
    const char* fields = nullptr;
};
// A null source makes buildComponents skip the master link entirely.
constexpr Master noMaster{};

// One dataset component: its table, order, filter (active from the start), master link and
// the data source that shows it.
struct DatasetDecl {
    // Pointer to the module's member that receives the created dataset.
    Member member;
    // Becomes the dataset's object name and its key in the name map; dataSet(), lookups and tweaks
    // find it by this exact text.
    const char* name;
    const char* table;
    Order order;
    // Null leaves the dataset unfiltered. Otherwise the filter is set and switched on before the
    // dataset is ever opened.
    const char* filter;
    Master master;
    // Null means no data source is created, and no master link or grid can name this dataset
    // through one.
    SourceMember source;
    // Object name of the data source and its key for dataSource(); master links name datasets by
    // this text.
    const char* sourceName;
};

// Expands to the member pointer and the member's own name as text, so object names always match
// members: COMPONENT(Table1) gives &TDataModule1::Table1, "Table1".
#define COMPONENT(n) &TDataModule1::n, #n
#define SOURCE(n) &TDataModule1::n, #n
// A null pointer and a null name, so d.source tests false and no data source is made.
#define NO_SOURCE nullptr, nullptr

// clang-format off
const DatasetDecl kDatasets[] = {
//  component           table                 order                          filter                     master                                 data source
    {COMPONENT(Table1),  "Account_Cust",       byIndex("byDate"),             "INVOICE_PAYM = True",     noMaster,                              SOURCE(AccountCust2)},
    {COMPONENT(Table2),  "Suppliers",          byFields("SUPPLIER_NAME"),     nullptr,                   noMaster,                              SOURCE(Suppliers)},
    {COMPONENT(Table4),  "Parts",              byIndex("BYNAME"),             nullptr,                   noMaster,                              SOURCE(PartsByNam)},
    {COMPONENT(Table5),  "Vehicles",           natural,                       nullptr,                   noMaster,                              NO_SOURCE},
    {COMPONENT(Table6),  "Vehicles",           byFields("COD_CUST"),          nullptr,                   {"CustByName", "COD_CUST"},            SOURCE(VehiclesByCust)},
    {COMPONENT(Table7),  "Services",           natural,                       "STATUS_BILL = 'NEW'",     noMaster,                              SOURCE(StartedServices)},
    {COMPONENT(Table8),  "My_Company",         natural,                       nullptr,                   noMaster,                              SOURCE(MyCompany)},
    {COMPONENT(Table9),  "Account_My_Company", byIndex("byDate"),             "DEPOSIT_DRAWL = FALSE",   noMaster,                              SOURCE(AccountMyCompany2)},
    {COMPONENT(Table10), "DeletedServices",    natural,                       nullptr,                   noMaster,                              SOURCE(DeletedServices)},
    {COMPONENT(Table11), "Account_Cust",       byIndex("byDate"),             "INVOICE_PAYM = False",    noMaster,                              SOURCE(AccountCust1)},
    {COMPONENT(Table12), "To_Do_List",         natural,                       nullptr,                   noMaster,                              SOURCE(ToDoList)},
    {COMPONENT(Table13), "Account_Supp",       byIndex("byDATE"),             nullptr,                   noMaster,                              NO_SOURCE},
    {COMPONENT(Table14), "Parts",              natural,                       nullptr,                   noMaster,                              SOURCE(Parts)},
    {COMPONENT(Table15), "Services",           byFields("VEHICLE_VIN"),       nullptr,                   {"VehiclesByCust", "VEHICLE_VIN"},     SOURCE(Services)},
    {COMPONENT(Table16), "Service_Group",      byFields("COD_SERVICE"),       nullptr,                   {"Services", "COD_SERVICE"},           SOURCE(GroupByService)},
    {COMPONENT(Table17), "Last_Service",       byIndex("STATUS"),             nullptr,                   noMaster,                              SOURCE(LastService)},
    {COMPONENT(Table18), "Labor_By_Group",     byFields("COD_GROUP"),         nullptr,                   {"GroupByService", "COD_GROUP"},       SOURCE(LaborByGroup)},
    {COMPONENT(Table19), "Parts_By_Group",     byFields("COD_GROUP"),         nullptr,                   {"GroupByService", "COD_GROUP"},       SOURCE(PartsByGroup)},
    {COMPONENT(Table20), "Group",              byFields("GROUP_NAME"),        nullptr,                   noMaster,                              SOURCE(GroupByName)},
    {COMPONENT(Table21), "Suppliers",          byIndex("BYNAME"),             nullptr,                   noMaster,                              SOURCE(SupplierByName)},
    {COMPONENT(Table22), "Backup",             byFields("COD_TRANSACTION"),   nullptr,                   noMaster,                              SOURCE(Backup)},
    {COMPONENT(Table25), "Cust",               byIndex("BYNAME"),             nullptr,                   noMaster,                              SOURCE(CustByName)},
    {COMPONENT(Table26), "Account_Cust",       byIndex("byDate"),             nullptr,                   noMaster,                              NO_SOURCE},
    {COMPONENT(Table27), "Parts_By_Group",     natural,                       nullptr,                   noMaster,                              NO_SOURCE},
    {COMPONENT(Table28), "Labor_By_Group",     natural,                       nullptr,                   noMaster,                              NO_SOURCE},
    {COMPONENT(Table29), "Service_Group",      byIndex("BYGROUP"),            nullptr,                   noMaster,                              NO_SOURCE},
    {COMPONENT(Table31), "Account_Supp",       byIndex("byDATE"),             "INVOICE_PAYM = False",    noMaster,                              SOURCE(AccountSupplier1)},
    {COMPONENT(Table32), "Cust",               byFields("COD_CUST"),          nullptr,                   noMaster,                              SOURCE(Cust)},
    {COMPONENT(Table33), "Suppliers",          byIndex("BYNAME"),             nullptr,                   noMaster,                              NO_SOURCE},
    {COMPONENT(Table34), "Account_Supp",       byIndex("byDATE"),             "INVOICE_PAYM = true",     noMaster,                              SOURCE(AccountSupplier2)},
    {COMPONENT(Table36), "Account_My_Company", byIndex("byDate"),             "DEPOSIT_DRAWL = TRUE",    noMaster,                              SOURCE(AccountMyCompany1)},
    {COMPONENT(Table37), "Employee",           natural,                       nullptr,                   noMaster,                              SOURCE(Employee)},
    {COMPONENT(Table38), "Return",             natural,                       nullptr,                   noMaster,                              SOURCE(Returns)},
    {COMPONENT(Table39), "Employee",           byIndex("ByName"),             nullptr,                   noMaster,                              SOURCE(EmployeeByName)},
    {COMPONENT(Table40), "GroupAutoFill",      natural,                       nullptr,                   noMaster,                              SOURCE(GroupAutFill)},
    {COMPONENT(Table41), "GroupAutoFill",      byFields("COD_GROUP"),         "COD_NUMBER is not null",  {"GroupByName", "COD_GROUP"},          SOURCE(GroupAutFillPart)},
    {COMPONENT(Table42), "GroupAutoFill",      byFields("COD_GROUP"),         "COD_NUMBER is null",      {"GroupByName", "COD_GROUP"},          SOURCE(GroupAutFillLab)},
    {COMPONENT(Table43), "Cust",               byIndex("BYNAME"),             nullptr,                   noMaster,                              SOURCE(CustbyNames)},
    {COMPONENT(Table44), "Account_Cust",       byFields("COD_SERVICE"),       nullptr,                   noMaster,                              NO_SOURCE},
    {COMPONENT(Table45), "Cust",               byFields("COD_CUST"),          nullptr,                   noMaster,                              NO_SOURCE},
    {COMPONENT(Table46), "Service_Group",      natural,                       nullptr,                   noMaster,                              NO_SOURCE},
    {COMPONENT(Table47), "Labor_By_Group",     byFields("COD_GROUP"),         nullptr,                   noMaster,                              NO_SOURCE},
    {COMPONENT(Table48), "Parts_By_Group",     byFields("COD_GROUP"),         nullptr,                   noMaster,                              NO_SOURCE},
    {COMPONENT(Table49), "Vehicles",           byFields("VEHICLE_VIN"),       nullptr,                   noMaster,                              NO_SOURCE},
};
// clang-format on

#undef COMPONENT
#undef SOURCE
#undef NO_SOURCE

// The order in which the creation handler opens the datasets.
const char* const kOpeningOrder[] = {
    "Table8",  "Table9",  "Table2",  "Table1",  "Table4",  "Table5",  "Table13", "Table6",
    "Table25", "Table15", "Table7",  "Table10", "Table11", "Table12", "Table14", "Table16",
    "Table17", "Table18", "Table19", "Table20", "Table21", "Table22", "Table26", "Table27",
    "Table28", "Table29", "Table31", "Table32", "Table33", "Table34", "Table36", "Table37",
    "Table38", "Table39", "Table40", "Table41", "Table42", "Table43", "Table44", "Table45",
    "Table46", "Table47", "Table48", "Table49",
};

// Stored fields that no dataset of the module shows (only the import writes them).
struct TableFieldsLeftOut {
    // Compared exactly with the schema table's name.
    const char* table;
    // Each word is matched case-sensitively against the schema field names, and a matching field
    // gets no component at all.
    const char* fields; // blank-separated
};
// Both Parts datasets, Table4 and Table14, are built without these two fields.
const TableFieldsLeftOut kLeftOut[] = {
    {"Parts", "BILL_NUMBER DATE_TRANSACTION"},
};

// Field components differ from the defaults as listed. By default every stored field has a
// component; key and code fields (AutoInc, and Integer fields named COD_...) show "000000",
// Currency fields "0.00", every other field no format.
enum class Tweak {
    // Besides clearing any default format such as "000000", this also sets the spec's noFormat
    // flag.
    NoFormat,      // shown without format
    DisplayValues, // text: "TRUE TEXT;FALSE TEXT"
    // Replaces the size of the spec, whether that came from the table or from an extra field.
    Size,          // number: the most characters the component shows and takes
    // Sets displayLabel from text and displayWidth from number. Entries that give no number pass
    // the default -1.
    Title,         // text: grid column title; number: its width in characters (-1 = field's)
    Hidden,        // not shown by grids without a column list
};
// One tweak applied to the named fields of the named components.
struct FieldTweak {
    // With "*", a component that lacks the field is skipped silently. With named components, a
    // missing field is a declaration error.
    const char* components; // blank-separated; "*" = every component that has the field
    const char* fields;     // blank-separated
    Tweak tweak;
    const char* text = nullptr;
    // -1 unless the entry gives a number, which is what Title entries without a width rely on.
    int number = -1;
};

// clang-format off
const FieldTweak kFieldTweaks[] = {
    // Shown without format.
    {"*",                       "VEHICLE_MILES",            Tweak::NoFormat},
    {"Table6 Table49",          "COD COD_CUST",             Tweak::NoFormat},
    {"Table38",                 "Cod Qty",                  Tweak::NoFormat},
    {"Table40 Table41 Table42", "COD QTY PRICE",            Tweak::NoFormat},
    {"Table41 Table42",         "COD_GROUP",                Tweak::NoFormat},
    {"Table43 Table44",         "COD_CUST",                 Tweak::NoFormat},
    {"Table44",                 "TOTAL_VALUE",              Tweak::NoFormat},
    {"Table37",                 "EMP_SALARY",               Tweak::NoFormat},

    // Boolean display values.
    {"Table5 Table6 Table49",   "VEHICLE_TRANSM_TYPE",      Tweak::DisplayValues, "AUTOMATIC;MANUAL"},
    {"Table5 Table6 Table49",   "VEHICLE_FOUR_BY_FOUR VEHICLE_AIR_COND", Tweak::DisplayValues, "EQUIPED;NOT EQUIPED"},
    {"Table31 Table34",         "INVOICE_PAYM",             Tweak::DisplayValues, "PURCHASE;PAYMENT"},
    {"Table13",                 "INVOICE_PAYM",             Tweak::DisplayValues, "INVOICE;PAYMENT"},

    // Widths other than the table's.
    {"Table27",                 "DESCRIPTION_PART SUPPLIER_NAME", Tweak::Size, nullptr, 30},
    {"Table28",                 "LABOR_DESCRIPTION",        Tweak::Size, nullptr, 100},
    {"Table37 Table39",         "EMP_NAME",                 Tweak::Size, nullptr, 50},
    {"Table37 Table39",         "EMP_PHONE",                Tweak::Size, nullptr, 100},
    {"Table8",                  "COMPANY_ADDRESS",          Tweak::Size, nullptr, 30},

    // Titles and widths for grids without a column list of their own.
    {"Table25", "CUST_NAME",        Tweak::Title, "CUSTOMER NAME", 60},
    {"Table25", "CUST_ADDRESS",     Tweak::Title, "ADDRESS", 30},
    {"Table25", "CUST_CITY",        Tweak::Title, "CITY", 22},
    {"Table25", "CUST_ZIP_CODE",    Tweak::Title, "ZIP CODE", 10},
    {"Table25", "CUST_PHONE",       Tweak::Title, "PHONE", 80},
    {"Table25", "COD_CUST",         Tweak::Hidden},

    {"Table21", "SUPPLIER_NAME",     Tweak::Title, "SUPPLIER NAME"},
    {"Table21", "SUPPLIER_ADDRESS",  Tweak::Title, "ADDRESS"},
    {"Table21", "SUPPLIER_CITY",     Tweak::Title, "CITY"},
    {"Table21", "SUPPLIER_ZIP_CODE", Tweak::Title, "ZIP CODE"},
    {"Table21", "SUPPLIER_PHONE",    Tweak::Title, "PHONE"},
    {"Table21", "COD_SUPPLIER",      Tweak::Hidden},

    {"Table4", "DESCRIPTION_PART",   Tweak::Title, "PART NAME", 30},
    {"Table4", "COD_PART",           Tweak::Title, "COD PART"},
    {"Table4", "SUPPLIER_NAME",      Tweak::Title, "SUPPLIER NAME", 28},
    {"Table4", "SELL_PRICE",         Tweak::Title, "SELL PRICE"},
    {"Table4", "COST_PRICE",         Tweak::Title, "COST PRICE"},
    {"Table4", "COD_TRANSACTION COD_SUPPLIER", Tweak::Hidden},

    {"Table6 Table49", "VEHICLE_VIN",          Tweak::Title, "VIN NUMBER"},
    {"Table6 Table49", "VEHICLE_PLATE",        Tweak::Title, "PLATE"},
    {"Table6 Table49", "VEHICLE_MODEL",        Tweak::Title, "MODEL"},
    {"Table6 Table49", "VEHICLE_MARK",         Tweak::Title, "MARK"},
    {"Table6 Table49", "VEHICLE_YEAR",         Tweak::Title, "YEAR"},
    {"Table6 Table49", "VEHICLE_FACTORY_DATE", Tweak::Title, "FACTORY DATE"},
    {"Table6 Table49", "VEHICLE_MOTOR",        Tweak::Title, "MOTOR"},
    {"Table6 Table49", "VEHICLE_COLOR",        Tweak::Title, "COLOR"},
    {"Table6 Table49", "VEHICLE_MILES",        Tweak::Title, "MILES"},
    {"Table6 Table49", "VEHICLE_TRANSM_TYPE",  Tweak::Title, "TRANSM TYPE"},
    {"Table6 Table49", "VEHICLE_FOUR_BY_FOUR", Tweak::Title, "FOUR BY FOUR"},
    {"Table6 Table49", "VEHICLE_AIR_COND",     Tweak::Title, "AIR COND"},
    {"Table6 Table49", "COD_CUST",             Tweak::Title, "COD CUST"},
    {"Table6 Table49", "COD VEHICLE_FACTORY_DATE VEHICLE_MILES VEHICLE_TRANSM_TYPE "
                       "VEHICLE_FOUR_BY_FOUR VEHICLE_AIR_COND COD_CUST", Tweak::Hidden},
};
// clang-format on

// Components whose fields stand in an order of their own (listed fields first).
struct FieldOrder {
    const char* component;
    const char* fields;
};
// Table4's listed fields come first in this order, and its other fields follow in their previous
// relative order.
const FieldOrder kFieldOrders[] = {
    {"Table4", "DESCRIPTION_PART COD_PART SUPPLIER_NAME SELL_PRICE COST_PRICE"},
};

// Calculated and lookup fields: computed for each row, never stored.
struct ExtraField {
    // Blank-separated component names, each matched exactly against a dataset's object name.
    const char* components;
    const char* name;
    db::FieldKind kind;
    db::FieldType type;
    // Copied into the spec's size, so a later Size tweak can still override it.
    int size;                    // text width; -1 for numbers
    const char* format;          // display format
    // Lookup fields: this dataset's key field, the lookup component, its key and result field.
    const char* keyField = nullptr;
    // Resolved through dataSet(). Every dataset exists after the first pass, so this may name a
    // component declared later in kDatasets.
    const char* lookupComponent = nullptr;
    const char* lookupKey = nullptr;
    const char* lookupResult = nullptr;
};

using db::FieldKind;
using db::FieldType;
// clang-format off
const ExtraField kExtraFields[] = {
    {"Table19",                 "PART_TOTAL",     FieldKind::Calculated, FieldType::Currency, -1,  "0.00"},
    {"Table18",                 "LABOR_TOTAL",    FieldKind::Calculated, FieldType::Currency, -1,  "0.00"},
    {"Table1 Table11 Table26",  "NOTES_COMPLETE", FieldKind::Calculated, FieldType::String,   100, ""},
    {"Table13 Table31 Table34", "INVOICPAYM",     FieldKind::Calculated, FieldType::String,   100, ""},
    {"Table9 Table36",          "NOTES_SHOWN",    FieldKind::Calculated, FieldType::String,   100, ""},
    {"Table44",                 "Cust_Name",      FieldKind::Calculated, FieldType::String,   60,  ""},
    {"Table16", "GROUP_NAME",    FieldKind::Lookup, FieldType::String, 20, "", "COD_GROUP",    "Table20", "COD_GROUP",    "GROUP_NAME"},
    {"Table4",  "SUPPLIER_NAME", FieldKind::Lookup, FieldType::String, 20, "", "COD_SUPPLIER", "Table2",  "COD_SUPPLIER", "SUPPLIER_NAME"},
    {"Table38", "Supplier_name", FieldKind::Lookup, FieldType::String, 40, "", "Cod_Supplier", "Table2",  "COD_SUPPLIER", "SUPPLIER_NAME"},
};
// clang-format on

QStringList words(const char* text)
{
    // Splits on single blanks and drops the empty pieces, so "A  B" still gives two words.
    return QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// A key or code field gets the "000000" default format.
bool isCodeField(const db::FieldDef& f)
{
    // Any AutoInc field qualifies. So does an Integer field whose name starts with "COD_" in any
    // case, for example "cod_cust". An Integer field named "COD" does not, because it lacks the
    // underscore.
    return f.type == FieldType::AutoInc
        || (f.type == FieldType::Integer && f.name.startsWith(QLatin1String("COD_"), Qt::CaseInsensitive));
}

// Reached only while buildComponents runs. The exception leaves the constructor, so a malformed
// declaration table stops the module from being built at all.
[[noreturn]] void declarationError(const QString& what)
{
    throw std::logic_error(("Data module declaration: " + what).toStdString());
}

// Returns the first spec whose name matches ignoring case, so "Cod" finds "COD". The pointer is
// into the vector and is used before anything is added to it.
db::FieldSpec* findSpec(std::vector<db::FieldSpec>& specs, const QString& name)
{
    for (auto& s : specs)
        if (s.name.compare(name, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

} // namespace

TDataModule1::TDataModule1(QObject* owner) : QObject(owner)
{
    setObjectName(QStringLiteral("DataModule1"));
    // The database is parented to the module but deleted explicitly in the destructor, after every
    // dataset that refers to it.
    ABSDatabase = new db::Database(this);
    ABSDatabase->setObjectName(QStringLiteral("ABSDatabase"));
    ABSDatabase->setDatabaseName(QStringLiteral("KestrovaneDataBase"));
    // Multi-user, non-exclusive mode with a connection cap of 500, so other copies of the program
    // can share the file.
    ABSDatabase->setMultiUser(true);
    ABSDatabase->setMaxConnections(500);
    ABSDatabase->setExclusive(false);
    // While a read or a save waits for a lock that another copy holds, the program shows it.
    ABSDatabase->onWaitingChanged = [](bool waiting) { ui::showWaitCursor(waiting); };
    // Runs before bindTableEvents, so every dataset member is already set when events are bound.
    buildComponents();
    bindTableEvents();
}

TDataModule1::~TDataModule1()
{
    // Details let go of their masters before any component goes.
    for (db::Dataset* ds : m_dataSets) {
        // A failing close is swallowed, because a destructor must not throw, and the loop goes on
        // closing the rest.
        try { ds->close(); } catch (...) {}
        // Every link to a master is cut before any data source is deleted.
        ds->setMasterSource(nullptr);
    }
    // Data sources go first, in reverse order of creation, since each one refers to a dataset
    // deleted just after.
    for (auto it = m_dataSources.rbegin(); it != m_dataSources.rend(); ++it)
        delete *it;
    for (auto it = m_dataSets.rbegin(); it != m_dataSets.rend(); ++it)
        delete *it;
    // The database goes last, when no dataset refers to it any more.
    delete ABSDatabase;
    if (DataModule1 == this)
        DataModule1 = nullptr;
}

void TDataModule1::buildComponents()
{
    // Every component first, so that master links and lookups can name any other.
    for (const DatasetDecl& d : kDatasets) {
        // Created with the module as parent; the destructor deletes it explicitly.
        auto* ds = new db::Dataset(this);
        ds->setObjectName(QString::fromLatin1(d.name));
        // Stores the new dataset through the pointer-to-member from the declaration.
        this->*d.member = ds;
        m_dataSets.push_back(ds);
        m_dataSetByName.insert(ds->objectName(), ds);
        // A data source is created only when the declaration names one.
        if (d.source) {
            auto* src = new db::DataSource(this);
            src->setObjectName(QString::fromLatin1(d.sourceName));
            src->setDataSet(ds);
            this->*d.source = src;
            m_dataSources.push_back(src);
            m_dataSourceByName.insert(src->objectName(), src);
        }
    }

    // Second pass: everything that refers to other components by name runs here, once the first
    // pass has created them all.
    for (const DatasetDecl& d : kDatasets) {
        db::Dataset* ds = this->*d.member;
        const QString name = ds->objectName();
        const db::TableDef& def = schema::table(QString::fromLatin1(d.table));
        ds->setDatabase(ABSDatabase);
        ds->setTableDef(&def);

        // The order is set before the field specs and the filter.
        switch (d.order.kind) {
        case OrderKind::None: break;
        case OrderKind::Index:
            // An index name missing from the schema stops construction here, instead of failing
            // later when the dataset opens.
            if (!def.index(QString::fromLatin1(d.order.value)))
                declarationError(name + ": no index " + d.order.value);
            ds->setIndexName(QString::fromLatin1(d.order.value));
            break;
        // Field lists are not checked here.
        case OrderKind::Fields: ds->setIndexFieldNames(QString::fromLatin1(d.order.value)); break;
        }

        if (d.master.source) {
            // For example, Table6's master "CustByName" is the data source of Table25.
            db::DataSource* master = dataSource(QString::fromLatin1(d.master.source));
            if (!master)
                declarationError(name + ": no data source " + d.master.source);
            ds->setMasterSource(master);
            ds->setMasterFields(QString::fromLatin1(d.master.fields));
        }

        // Field components: the stored fields, less those the module never shows.
        std::vector<db::FieldSpec> specs;
        QStringList leftOut;
        for (const auto& lo : kLeftOut)
            if (def.name == QLatin1String(lo.table))
                leftOut += words(lo.fields);
        // Specs follow the schema's field order unless a FieldOrder entry rearranges them
        // afterwards.
        for (const db::FieldDef& f : def.fields) {
            if (leftOut.contains(f.name))
                continue;
            db::FieldSpec s;
            s.name = f.name;
            s.kind = FieldKind::Data;
            s.type = f.type;
            // Code fields take precedence over the Currency format; the currency flag below is set
            // from the type alone.
            if (isCodeField(f))
                s.displayFormat = QStringLiteral("000000");
            else if (f.type == FieldType::Currency)
                s.displayFormat = QStringLiteral("0.00");
            s.currency = f.type == FieldType::Currency;
            specs.push_back(s);
        }
        // Extra fields are appended after the stored ones, so tweaks and field orders below can
        // target lookup and calculated fields too, such as Table4's SUPPLIER_NAME.
        for (const ExtraField& x : kExtraFields) {
            if (!words(x.components).contains(name))
                continue;
            db::FieldSpec s;
            s.name = QString::fromLatin1(x.name);
            s.kind = x.kind;
            s.type = x.type;
            s.size = x.size;
            s.displayFormat = QString::fromLatin1(x.format);
            s.currency = x.type == FieldType::Currency;
            if (x.kind == FieldKind::Lookup) {
                s.keyFields = QString::fromLatin1(x.keyField);
                s.lookupDataSet = dataSet(QString::fromLatin1(x.lookupComponent));
                s.lookupKeyFields = QString::fromLatin1(x.lookupKey);
                s.lookupResultField = QString::fromLatin1(x.lookupResult);
                // Checked only after assignment, so a lookup component missing from kDatasets
                // shows up as a null lookupDataSet and stops construction.
                if (!s.lookupDataSet)
                    declarationError(name + ": no lookup component " + x.lookupComponent);
                // The key field is checked against the schema table definition, not against the
                // specs built above.
                if (!def.field(s.keyFields))
                    declarationError(name + ": no key field " + x.keyField);
            }
            specs.push_back(s);
        }

        // Tweaks run in declaration order, each on the specs as the earlier ones left them.
        // Table6's VEHICLE_MILES first loses its format through "*", then gets the title "MILES",
        // then is hidden.
        for (const FieldTweak& t : kFieldTweaks) {
            const bool everywhere = QLatin1String(t.components) == QLatin1String("*");
            if (!everywhere && !words(t.components).contains(name))
                continue;
            for (const QString& fieldName : words(t.fields)) {
                db::FieldSpec* s = findSpec(specs, fieldName);
                if (!s) {
                    // "*" reaches datasets that lack the field. VEHICLE_MILES, for instance,
                    // exists only in the vehicle tables, so the others are skipped.
                    if (everywhere)
                        continue;
                    declarationError(name + ": no field " + fieldName);
                }
                switch (t.tweak) {
                case Tweak::NoFormat:
                    // Clears the default format as well, for example the "000000" that COD_CUST
                    // would get in Table6.
                    s->displayFormat.clear();
                    s->noFormat = true;
                    break;
                case Tweak::DisplayValues: s->displayValues = QString::fromLatin1(t.text); break;
                // Replaces the size with the tweak's number, for example 100 for LABOR_DESCRIPTION
                // in Table28.
                case Tweak::Size: s->size = t.number; break;
                case Tweak::Title:
                    s->displayLabel = QString::fromLatin1(t.text);
                    s->displayWidth = t.number;
                    break;
                case Tweak::Hidden: s->visible = false; break;
                }
            }
        }

        // Applied last, after the tweaks, so the rearranged specs keep their titles, widths and
        // hidden flags.
        for (const FieldOrder& o : kFieldOrders) {
            if (name != QLatin1String(o.component))
                continue;
            std::vector<db::FieldSpec> ordered;
            for (const QString& fieldName : words(o.fields)) {
                db::FieldSpec* s = findSpec(specs, fieldName);
                if (!s)
                    declarationError(name + ": no field " + fieldName);
                // Takes a copy of the listed spec.
                ordered.push_back(*s);
                // An empty name marks the original as taken. The loop below then skips it, and
                // findSpec no longer finds it, so a field listed twice fails as missing.
                s->name.clear();
            }
            for (auto& s : specs)
                if (!s.name.isEmpty())
                    ordered.push_back(s);
            specs = std::move(ordered);
        }

        // The dataset receives the full list only once all tweaks and orders are applied.
        ds->setFieldSpecs(specs);

        // The filter is set and switched on before any open, so the dataset's first read is
        // already filtered.
        if (d.filter) {
            ds->setFilter(QString::fromLatin1(d.filter));
            ds->setFiltered(true);
        }
    }
}

// Returns null for a name that is not declared; the lookup is exact.
db::Dataset* TDataModule1::dataSet(const QString& component) const
{
    return m_dataSetByName.value(component, nullptr);
}

db::DataSource* TDataModule1::dataSource(const QString& name) const
{
    return m_dataSourceByName.value(name, nullptr);
}

// Builds a new list of names on each call, in the order openTables uses.
QStringList TDataModule1::openingOrder()
{
    QStringList out;
    for (const char* n : kOpeningOrder)
        out << QString::fromLatin1(n);
    return out;
}

// Each name here must be declared in kDatasets, because the result of dataSet() is opened without
// a check. The first failure throws and leaves the datasets before it open.
void TDataModule1::openTables()
{
    // Opening a dataset checks that the file holds its table and every field.
    for (const char* n : kOpeningOrder)
        dataSet(QString::fromLatin1(n))->open();
}

// Returns true only when the file and every dataset are open. Each failure shows its own message
// and returns false.
bool TDataModule1::DataModuleCreate()
{
    // The file is always the fixed name in the program folder, whatever file name the database
    // held before.
    ABSDatabase->setFileName(os::programFolder() + QStringLiteral("Kestrovane43.abs"));
    // While the program starts, a file that another copy holds is waited for.
    const int normalWait = ABSDatabase->busyTimeout();
    const int wait = startWaitMs;
    ABSDatabase->setBusyTimeout(wait);
    // Set only when a caller installed onStartWait. Each waiting report then passes the elapsed
    // time together with the full start-up wait.
    if (onStartWait)
        ABSDatabase->onWaiting = [this, wait](int elapsed) { onStartWait(elapsed, wait); };
    // Restores the normal time-out and removes the waiting hook on every way out: each false
    // return, the final true and any exception. The lambda capturing this never outlives the call.
    struct RestoreWait {
        db::Database* database;
        int ms;
        ~RestoreWait()
        {
            database->setBusyTimeout(ms);
            database->onWaiting = nullptr;
        }
    } restore{ABSDatabase, normalWait};

    try {
        ABSDatabase->open();
    } catch (const db::DbError& e) {
        ui::showMessage(data::openFailureText(e, ABSDatabase->fileName(), wait));
        return false;
    } catch (const std::exception&) {
        ui::showMessage(QStringLiteral("DataBase not Found, Reinstall the program."));
        return false;
    }
    // A file that lacks a table or field of the schema must not leave the program running
    // half-open: the engine's error names what is missing, and the program ends.
    try {
        openTables();
    } catch (const db::DbError& e) {
        // A lock held by another copy gets the same open-failure text as a failed open. Other
        // engine errors show the engine's own message, which names what is missing.
        if (e.nativeCode() == db::code::TableLocked)
            ui::showMessage(data::openFailureText(e, ABSDatabase->fileName(), wait));
        else
            ui::messageDlg(e.message(), ui::Icon::Error, ui::Ok);
        // The database is closed before returning, so a failed start leaves no open connection
        // behind.
        ABSDatabase->close();
        return false;
    } catch (const std::exception& e) {
        ui::messageDlg(QString::fromLocal8Bit(e.what()), ui::Icon::Error, ui::Ok);
        ABSDatabase->close();
        return false;
    }
    // The guard restores the normal time-out here too, after a successful start.
    return true;
}
