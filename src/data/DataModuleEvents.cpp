// The data module's table events and its shared database error handlers.
//
// The events keep the windows in step with the data: navigator pairs, refreshes of the main
// window's and the group manager's grids, the service-order window's lock, calculated
// fields, the order totals after a line changes, and the archive of a deleted order. The
// windows are not known here at compile time: each registers itself under its global name
// (WindowRegistry.h) and its controls are found by their object names. A window that does
// not exist yet is not switched.

#include "data/DataModule1.h"

#include "data/CardNumbers.h"
#include "data/LedgerTexts.h"
#include "data/ServiceOrderData.h"
#include "data/ServiceTotals.h"
#include "data/UnitProcedureFunction.h"
#include "data/WindowRegistry.h"
#include "platform/db/DbError.h"
#include "platform/ui/Dialogs.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DBNavigator.h"
#include "platform/widgets/DragMode.h"

namespace {

using Member = db::Dataset* TDataModule1::*;

// ---- grids of other windows ----

// The dataset a grid of a window shows, when the grid exists and shows an open one.
db::Dataset* gridDataSet(const char* window, const char* grid)
{
    auto* g = FindControl<DBGrid>(QString::fromLatin1(window), QString::fromLatin1(grid));
    if (!g)
        return nullptr;
    db::Dataset* ds = g->dataSet();
    return ds && ds->active() ? ds : nullptr;
}

// Re-reads the dataset a grid shows; the current row stays where it still exists.
void refreshGrid(const char* window, const char* grid)
{
    if (db::Dataset* ds = gridDataSet(window, grid))
        ds->refresh();
}

// The main window's services grid, only while it is shown in the open view.
void refreshMainServicesIfVisible()
{
    QWidget* main = FindWindow(QStringLiteral("FormMain"));
    auto* g = FindControl<DBGrid>(QStringLiteral("FormMain"), QStringLiteral("DBGrid3"));
    if (main && g && g->isVisibleTo(main))
        refreshGrid("FormMain", "DBGrid3");
}

void refreshGroupGrid() { refreshGrid("FormGroup", "DBGrid1"); }

// ---- navigator pairs ----

enum class Extra { None, MainServicesIfVisible, GroupGrid, GroupGridFirst };

struct NavigatorPair {
    Member dataSet;
    const char* window;
    const char* browse;
    const char* save;
    Extra extra;
};

// clang-format off
const NavigatorPair kPairs[] = {
    {&TDataModule1::Table25, "FormCust",             "DBNavigator1", "DBNavigator2", Extra::MainServicesIfVisible},
    {&TDataModule1::Table6,  "FormVehicles",         "DBNavigator1", "DBNavigator2", Extra::None},
    {&TDataModule1::Table21, "FormSupplier",         "DBNavigator1", "DBNavigator2", Extra::GroupGrid},
    {&TDataModule1::Table4,  "FormParts",            "DBNavigator1", "DBNavigator2", Extra::GroupGrid},
    {&TDataModule1::Table39, "FormEmployee",         "DBNavigator1", "DBNavigator2", Extra::None},
    {&TDataModule1::Table20, "FormGroup",            "DBNavigator1", "DBNavigator2", Extra::GroupGridFirst},
    {&TDataModule1::Table11, "FormAccountCust",      "DBNavigator1", "DBNavigator2", Extra::None},
    {&TDataModule1::Table31, "FormAccountSupplier",  "DBNavigator1", "DBNavigator2", Extra::None},
    {&TDataModule1::Table34, "FormAccountSupplier",  "DBNavigator3", "DBNavigator4", Extra::None},
    {&TDataModule1::Table36, "FormAccountMyCompany", "DBNavigator1", "DBNavigator2", Extra::None},
    {&TDataModule1::Table9,  "FormAccountMyCompany", "DBNavigator3", "DBNavigator4", Extra::None},
};
// clang-format on

DBNavigator* navigator(const char* window, const char* name)
{
    return FindControl<DBNavigator>(QString::fromLatin1(window), QString::fromLatin1(name));
}

// BeforeInsert and BeforeEdit.
void pairToEdit(const NavigatorPair& p)
{
    EnableEditNavigator(navigator(p.window, p.browse), navigator(p.window, p.save));
}

// The navigators back to browsing, without the extra refresh.
void pairToBrowse(const NavigatorPair& p)
{
    EnableBrowseNavigator(navigator(p.window, p.browse), navigator(p.window, p.save));
}

// AfterPost and AfterCancel.
void pairAfterPost(const NavigatorPair& p)
{
    if (p.extra == Extra::GroupGridFirst)
        refreshGroupGrid();
    pairToBrowse(p);
    if (p.extra == Extra::MainServicesIfVisible)
        refreshMainServicesIfVisible();
    else if (p.extra == Extra::GroupGrid)
        refreshGroupGrid();
}

// ---- the service-order window's lock ----

// The order window's controls that its lock switches: the navigators, the buttons enabled
// only while the order is inserted or edited, the buttons enabled only while it is browsed,
// and the order's fields and grids, which clicks reach only while it is inserted or edited.
constexpr int kEditOnlyFirst = 2, kEditOnlyEnd = 10, kBrowseOnlyEnd = 13;
WindowControls& orderLockControls()
{
    static WindowControls controls{
        "DBNavigator1", "DBNavigator2",
        "ButtonADD_GROUP", "ButtonDELETE_GROUP", "ButtonADD_PART", "ButtonEDIT_PART", "ButtonDELETE_PART",
        "ButtonADD_LABOR", "ButtonEDIT_LABOR", "ButtonDELETE_LABOR",
        "ButtonPRINT_INVOICE", "ButtonINSERT_CUST_PAYM", "ButtonCUSTOMER_ACCOUNT",
        "EditSERVICE_DATE", "EditVEHICLE_MILES", "DBGrid1", "DBGrid4", "DBGrid3", "MemoNOTES", "EDITBILL_STATUS",
        "EDIT_INVOICE_COLOR", "CB1", "CB2", "DBEdit1", "EditPerTaxParts", "EditPerTaxLabor", "EditDISCOUNT",
    };
    return controls;
}

// Sets the order window on screen (either layout) for an order being inserted or edited
// (editing) or only browsed. With no order window on screen nothing is switched. The
// controls are found once for each window, not at every switch.
void switchOrderWindow(bool editing)
{
    const QString window = OrderWindowOnScreen();
    if (window.isEmpty())
        return;
    WindowControls& c = orderLockControls();
    if (!c.bind(window))
        return;
    auto enable = [&](int i, bool on) {
        if (QWidget* w = c.at(i))
            w->setEnabled(on);
    };
    enable(0, !editing);
    enable(1, editing);
    for (int i = kEditOnlyFirst; i < kEditOnlyEnd; ++i)
        enable(i, editing);
    for (int i = kEditOnlyEnd; i < kBrowseOnlyEnd; ++i)
        enable(i, !editing);
    for (int i = kBrowseOnlyEnd; i < c.size(); ++i)
        if (QWidget* w = c.at(i))
            setDragMode(w, editing ? DragMode::Manual : DragMode::Automatic);
}

// ---- calculated fields ----

// A field of the lines, found by its name once and afterwards at its place: the line totals
// are worked out for every line a grid is given, and the fields of a dataset keep their places.
class LineField {
public:
    explicit LineField(const char* name) : m_name(QString::fromLatin1(name)) {}
    db::Field* in(db::Dataset& ds)
    {
        const auto& fields = ds.fields();
        if (m_index >= 0 && m_index < int(fields.size()) && fields[size_t(m_index)]->fieldName() == m_name)
            return fields[size_t(m_index)].get();
        db::Field* f = ds.fieldByName(m_name);
        m_index = f->index();
        m_name = f->fieldName();
        return f;
    }

private:
    QString m_name;
    int m_index = -1;
};

void partLineTotal(db::Dataset& ds)
{
    static LineField total("PART_TOTAL"), price("SELL_PRICE"), quantity("QTY_PART");
    total.in(ds)->setAsFloat(price.in(ds)->asFloat() * quantity.in(ds)->asFloat());
}

void laborLineTotal(db::Dataset& ds)
{
    static LineField total("LABOR_TOTAL"), price("HOUR_PRICE"), hours("QTY_HOURS");
    total.in(ds)->setAsFloat(price.in(ds)->asFloat() * hours.in(ds)->asFloat());
}

// Ledger texts show their card numbers masked (rows stored before they were masked at Save).
void notesComplete(db::Dataset& ds)
{
    ds.fieldByName(QStringLiteral("NOTES_COMPLETE"))
        ->setAsString(data::notesCompleteText(ds.fieldByName(QStringLiteral("INVOICE_PAYM"))->asBoolean(),
                                              ds.fieldByName(QStringLiteral("CASH_CHECK_CARD"))->asString()));
}

void invoicePayment(db::Dataset& ds)
{
    db::Field* kind = ds.fieldByName(QStringLiteral("INVOICE_PAYM"));
    ds.fieldByName(QStringLiteral("INVOICPAYM"))
        ->setAsString(
            data::invoicPaymText(kind->displayText(), ds.fieldByName(QStringLiteral("BILL_NOTES"))->asString()));
}

// The cash book's description as shown: no row shows a card number (rows stored before they
// were masked at Save hold them in the clear).
void cashBookNotes(db::Dataset& ds)
{
    ds.fieldByName(QStringLiteral("NOTES_SHOWN"))
        ->setAsString(data::maskCardNumbers(ds.fieldByName(QStringLiteral("NOTES"))->asString()));
}

// ---- messages of the error handlers ----

int warning(const QString& text, int buttons) { return ui::messageDlg(text, ui::Icon::Warning, buttons); }
void ownMessage(const db::DbError& e) { ui::messageDlg(e.message(), ui::Icon::Error, ui::Ok); }

} // namespace

QString data::notesCompleteText(bool invoice, const QString& cashCheckCard)
{
    const QString masked = data::maskCardNumbers(cashCheckCard);
    return invoice ? masked : QStringLiteral("CUST PAYMENT - ") + masked;
}

QString data::invoicPaymText(const QString& kindShown, const QString& billNotes)
{
    return kindShown + QStringLiteral(" - ") + data::maskCardNumbers(billNotes);
}

void SwitchOrderWindowLock(bool editing) { switchOrderWindow(editing); }

void TDataModule1::bindTableEvents()
{
    for (const NavigatorPair& p : kPairs) {
        db::Dataset* ds = this->*p.dataSet;
        ds->beforeInsert = [&p](db::Dataset&) { pairToEdit(p); };
        ds->beforeEdit = ds->beforeInsert;
        ds->afterPost = [&p](db::Dataset&) { pairAfterPost(p); };
        ds->afterCancel = ds->afterPost;
    }

    // A vehicle given to another owner leaves the current customer's vehicles at once: the
    // list is read again and stands on the customer's next vehicle; the customer stays
    // selected. The new owner's list has it when that owner is selected.
    Table6->afterPost = [this, pairStep = Table6->afterPost](db::Dataset& ds) {
        pairStep(ds);
        if (!ds.active() || !ds.hasCurrent() || !Table25->active() || !Table25->hasCurrent())
            return;
        const QVariant owner = ds.fieldByName(QStringLiteral("COD_CUST"))->value();
        const QVariant listed = Table25->fieldByName(QStringLiteral("COD_CUST"))->value();
        if (owner.isNull() != listed.isNull() || owner.toLongLong() != listed.toLongLong())
            ds.refresh();
    };

    // Further refreshes.
    Table25->afterDelete = [](db::Dataset&) { refreshGrid("FormMain", "DBGrid3"); };
    Table4->afterDelete = [](db::Dataset&) { refreshGroupGrid(); };
    Table6->afterScroll = [this](db::Dataset& ds) {
        auto* g = FindControl<DBGrid>(QStringLiteral("FormMain"), QStringLiteral("DBGrid3"));
        if (ds.active() && g && g->dataSource() == Services)
            refreshGrid("FormMain", "DBGrid3");
    };
    Table25->afterScroll = [this](db::Dataset& ds) {
        auto* g = FindControl<DBGrid>(QStringLiteral("FormMain"), QStringLiteral("DBGrid1"));
        if (ds.active() && g && g->dataSource() == CustByName)
            refreshGrid("FormMain", "DBGrid2");
    };

    // The order window's lock.
    // A new order row only where a new order is opened: an Edit with no order to edit (a
    // vehicle without orders) would otherwise start one.
    Table15->beforeInsert = [](db::Dataset&) {
        if (!orders::newOrderStarting())
            db::abort();
        switchOrderWindow(true);
    };
    Table15->beforeEdit = [](db::Dataset&) { switchOrderWindow(true); };
    // No order row is stored without its number and its customer, whatever posts it.
    Table15->beforePostWrite = orders::requireNumberAndCustomer;
    Table15->afterPost = [](db::Dataset&) { switchOrderWindow(false); };
    Table15->afterCancel = Table15->afterPost;

    // The archive of a deleted order, one transaction with the delete.
    Table15->beforeDelete = [this](db::Dataset& ds) { archiveDeletedService(ds); };
    Table15->afterDelete = [this](db::Dataset&) { endArchive(true); };

    // Calculated fields.
    Table19->onCalcFields = partLineTotal;
    Table18->onCalcFields = laborLineTotal;
    for (db::Dataset* ds : {Table11, Table1, Table26})
        ds->onCalcFields = notesComplete;
    for (db::Dataset* ds : {Table31, Table34, Table13})
        ds->onCalcFields = invoicePayment;
    for (db::Dataset* ds : {Table36, Table9})
        ds->onCalcFields = cashBookNotes;

    // The open order's totals follow every change of its lines.
    for (db::Dataset* ds : {Table19, Table18}) {
        ds->afterPost = [](db::Dataset&) { RecalcServiceTotals(); };
        ds->afterDelete = ds->afterPost;
    }

    // The shared error handlers, on every dataset.
    for (db::Dataset* ds : m_dataSets) {
        ds->onDeleteError = [this](db::Dataset& d, const db::DbError& e, db::DataAction& a) { Table1DeleteError(d, e, a); };
        ds->onPostError = [this](db::Dataset& d, const db::DbError& e, db::DataAction& a) { Table1PostError(d, e, a); };
        ds->onEditError = [this](db::Dataset& d, const db::DbError& e, db::DataAction& a) { Table1EditError(d, e, a); };
    }
}

// ---------------------------------------------------------------------------------------------
// archive of a deleted service order

void TDataModule1::archiveDeletedService(db::Dataset& services)
{
    const QVariant number = services.fieldByName(QStringLiteral("COD_SERVICE"))->value();
    // 1. The register row of the order's number; without one nothing is archived.
    if (number.isNull() || !Table17->locate(QStringLiteral("LAST_SERVICE"), number))
        return;
    // 2. Its record lock first (the user may be asked), then the writes in one transaction
    //    that the delete of the order joins and that ends after it.
    Table17->edit();
    for (;;) {
        try {
            ABSDatabase->startTransaction();
            break;
        } catch (const db::DbError& e) {
            // The write lock held elsewhere: answered as the delete's own error would be.
            db::DataAction action = db::DataAction::Abort;
            try {
                Table1DeleteError(services, e, action);
            } catch (...) {
                Table17->cancel();
                throw;
            }
            if (action != db::DataAction::Retry) {
                Table17->cancel();
                throw db::AbortException();
            }
        } catch (...) {
            Table17->cancel();
            throw;
        }
    }
    m_archiving = true;
    try {
        Table17->fieldByName(QStringLiteral("STATUS"))->setAsString(QStringLiteral("DELETED"));
        Table17->post();
        // 3. The archive copy, field by field as the order's fields show them when edited:
        //    money with two decimals, dates in the current format, booleans as their text.
        Table10->append();
        for (const auto& f : Table10->fields()) {
            if (!f->isData())
                continue;
            if (db::Field* from = services.findField(f->fieldName()))
                f->setText(from->text());
        }
        // 4. Its post; the engine's delete of the order follows.
        Table10->post();
    } catch (...) {
        endArchive(false);
        throw;
    }
}

void TDataModule1::endArchive(bool commit)
{
    if (!m_archiving)
        return;
    m_archiving = false;
    if (commit) {
        try {
            ABSDatabase->commit();
            return;
        } catch (...) {
            // Not committed: undone below, and the caller hears of it.
            try { ABSDatabase->rollback(); } catch (...) {}
            for (db::Dataset* ds : {Table17, Table10, Table15})
                if (ds->active() && !ds->isEditing())
                    ds->refresh();
            throw;
        }
    }
    try { ABSDatabase->rollback(); } catch (...) {}
    // Nothing of the archive stays pending in a dataset: the register and the archive show
    // the file as it is again.
    for (db::Dataset* ds : {Table17, Table10}) {
        if (!ds->active())
            continue;
        if (ds->isEditing())
            ds->cancel();
        ds->refresh();
    }
}

// ---------------------------------------------------------------------------------------------
// the shared error handlers

void TDataModule1::Table1DeleteError(db::Dataset& dataSet, const db::DbError& error, db::DataAction& action)
{
    action = db::DataAction::Abort;
    // An archive of this delete is undone before anyone is asked: no write lock is held while
    // a question waits, and a retry archives again.
    const bool archived = m_archiving && &dataSet == Table15;
    if (archived)
        endArchive(false);
    switch (error.nativeCode()) {
    case db::code::TableLocked:
    case db::code::RecordLocked:
        if (warning(QStringLiteral("The record is locked! Try delete this record again?"), ui::Yes | ui::No) == ui::Yes)
            action = db::DataAction::Retry;
        break;
    case db::code::DeleteDeleted:
        warning(QStringLiteral("The record you are trying to delete has been deleted by another user The table will now be refreshed"),
                ui::Ok);
        dataSet.refresh();
        break;
    case db::code::DeleteModified:
        warning(QStringLiteral("The record you are trying to delete has been modified by another user. The table will now be "
                               "refreshed. If you want to delete this record, try again later."),
                ui::Ok);
        dataSet.refresh();
        break;
    default:
        ownMessage(error);
        break;
    }
    if (archived && action == db::DataAction::Retry)
        archiveDeletedService(dataSet);
}

void TDataModule1::Table1PostError(db::Dataset& dataSet, const db::DbError& error, db::DataAction& action)
{
    action = db::DataAction::Abort;
    switch (error.nativeCode()) {
    case db::code::Constraint:
        ui::messageDlg(error.text() + QStringLiteral(". Please change the record to make the constraint satisfied ")
                           + QStringLiteral("and re-post the record."),
                       ui::Icon::Error, ui::Ok);
        break;
    case db::code::TableLocked:
        if (warning(QStringLiteral("The table is locked. Do you want to try to post this record again?"), ui::Yes | ui::No)
            == ui::Yes)
            action = db::DataAction::Retry;
        break;
    default:
        ownMessage(error);
        break;
    }
    // A post inside the archive of a deleted order is never tried again alone: the failure
    // has undone the archive's transaction, which the delete then abandons as a whole.
    if (m_archiving)
        action = db::DataAction::Abort;
    (void)dataSet;
}

void TDataModule1::Table1EditError(db::Dataset& dataSet, const db::DbError& error, db::DataAction& action)
{
    action = db::DataAction::Abort;
    switch (error.nativeCode()) {
    case db::code::TableLocked:
        if (warning(QStringLiteral("The table you are trying to edit is locked. Do you want to try again?"), ui::Yes | ui::No)
            == ui::Yes)
            action = db::DataAction::Retry;
        break;
    case db::code::RecordLocked:
        if (warning(QStringLiteral("The record you are trying to edit is locked. Do you want to try again?"), ui::Yes | ui::No)
            == ui::Yes)
            action = db::DataAction::Retry;
        break;
    case db::code::UpdateDeleted:
        // The row is gone: after the refresh another row is current, and an edit now would
        // put the user's changes into it. The edit is abandoned.
        warning(QStringLiteral("The record you are trying to edit has been deleted by another user The table will now be refreshed"),
                ui::Ok);
        dataSet.refresh();
        break;
    case db::code::UpdateModified:
        // The same row with fresh data: the edit starts again on it.
        warning(QStringLiteral("The record you are trying to edit has been modified by another user. The table will now be refreshed"),
                ui::Ok);
        dataSet.refresh();
        action = db::DataAction::Retry;
        break;
    default:
        ownMessage(error);
        break;
    }
    // An edit that does not start leaves the dataset browsing: its window browses too (the
    // navigators were switched for editing before the edit was tried).
    if (action == db::DataAction::Abort) {
        for (const NavigatorPair& p : kPairs)
            if (this->*p.dataSet == &dataSet)
                pairToBrowse(p);
        if (&dataSet == Table15)
            switchOrderWindow(false);
    }
}
