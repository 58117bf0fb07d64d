/*
 * Keeps one customer's account: payments on the first tab and invoice rows on the second, each
 * filtered from the ledger by the customer's code and by whether the row is an invoice. Each time
 * the window becomes active it takes its customer from a pending payment hand-over, or else from
 * Table25's current row. It then refilters both cursors and, with a hand-over, opens a new cash
 * payment filled with the order's date and total. The date is typed into an unbound masked edit
 * that showDate fills from the row and validateRecord checks and writes back before posting. Write
 * hooks on the payment cursor mask card numbers, round amounts to cents and keep the cash-book
 * mirror in step with each payment row posted or deleted through it. Saving or cancelling ends a
 * hand-over and clears the paying mark on the order window that set it.
 */
#include "shopwork/UnitAccountCust.h"

#include "ui_UnitAccountCust.h"

#include "data/CardNumbers.h"
#include "data/DataModule1.h"
#include "data/PaymentHandOver.h"
#include "data/WindowRegistry.h"
#include "platform/db/DbError.h"
#include "platform/db/Format.h"
#include "platform/db/Money.h"
#include "platform/db/TextWidth.h"
#include "platform/widgets/DBEdit.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DragMode.h"
#include "platform/widgets/MaskEdit.h"
#include "settings/LiveSettings.h"
#include "data/OtherWindows.h"
#include "platform/widgets/WindowHelpers.h"
#include "shopwork/AccountTab.h"
#include "shopwork/CashBookMirror.h"
#include "shopwork/EnterMoves.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

// The one instance: createFormAccountCust creates it and the destructor resets it to null.
TFormAccountCust* FormAccountCust = nullptr;

namespace {

using shopwork::MessageKind;

const QString kGlobalName = QStringLiteral("FormAccountCust");
const QString kCaption = QStringLiteral("Customers Account");
const QString kFirstCaption = QStringLiteral("Customers Payment");
const QString kNewCaption = QStringLiteral("NEW TRANSACTION");
// Longest payment text stored: validateRecord cuts the typed text to this many characters before
// masking it.
constexpr int kTextMax = 100;

// The mark of a payment handed over, on the order window that set it.
void clearPayingMark(const QString& orderWindow)
{
    // An empty name means the hand-over named no order window, so no mark is cleared.
    if (!orderWindow.isEmpty())
        SetControlText(orderWindow, QStringLiteral("Label24"), QString());
}

// Zero-padded to six digits, as the code box and the filters show it: 42 gives "000042"; a longer
// code is not cut.
QString sixDigits(qint64 code) { return QStringLiteral("%1").arg(code, 6, 10, QLatin1Char('0')); }

// The masked date edit holds no digit.
bool dateBlank(const QString& text)
{
    // Only '/' and spaces count as empty, so an empty string is blank too, while "12/  /    "
    // holds digits and is not.
    for (QChar c : text)
        if (c != QLatin1Char('/') && c != QLatin1Char(' '))
            return false;
    return true;
}

} // namespace

// The last six steps map one to one onto PaymentProblem and take its shared message.
QString TFormAccountCust::saveMessage(SaveStep step)
{
    switch (step) {
    case SaveStep::InvalidDate: return QStringLiteral("Invalid date!                                  ");
    case SaveStep::DateRequired: return QStringLiteral("Date Required!                                     ");
    case SaveStep::AmountRequired: return QStringLiteral("Value of payment is required!                      ");
    case SaveStep::AmountNotNumber: return QStringLiteral("The value of payment is not a valid amount!");
    case SaveStep::TypeRequired: return shopwork::paymentProblemMessage(shopwork::PaymentProblem::TypeRequired);
    case SaveStep::CheckInfo: return shopwork::paymentProblemMessage(shopwork::PaymentProblem::CheckInfo);
    case SaveStep::CardInfo: return shopwork::paymentProblemMessage(shopwork::PaymentProblem::CardInfo);
    case SaveStep::CashWord: return shopwork::paymentProblemMessage(shopwork::PaymentProblem::CashWord);
    case SaveStep::CardWord: return shopwork::paymentProblemMessage(shopwork::PaymentProblem::CardWord);
    case SaveStep::CheckWord: return shopwork::paymentProblemMessage(shopwork::PaymentProblem::CheckWord);
    }
    return {};
}

// Returns the first failure in a fixed order: date, then amount, then payment type and text. A
// date left as shown is not parsed again, so a stored row's date passes as it is. A non-blank date
// is parsed before the blank test, which is why InvalidDate comes before DateRequired:
// "13/45/2020" fails parsing and gives InvalidDate, while "  /  /    " skips the parse and gives
// DateRequired.
std::optional<TFormAccountCust::SaveStep> TFormAccountCust::failingStep(const SaveInput& in)
{
    const bool blank = dateBlank(in.date);
    if (!blank && !in.dateUnchanged) {
        const auto date = db::parseDate(in.date);
        if (!date || !db::isStorableDate(*date))
            return SaveStep::InvalidDate;
    }
    if (blank)
        return SaveStep::DateRequired;
    if (in.amount.trimmed().isEmpty())
        return SaveStep::AmountRequired;
    if (!db::storableAmount(in.amount))
        return SaveStep::AmountNotNumber;
    // With date and amount accepted, the checked type button and the text decide; no problem means
    // the payment may be saved.
    const auto problem = shopwork::paymentProblem(in.check, in.card, in.cash, in.text);
    if (!problem)
        return std::nullopt;
    switch (*problem) {
    case shopwork::PaymentProblem::TypeRequired: return SaveStep::TypeRequired;
    case shopwork::PaymentProblem::CheckInfo: return SaveStep::CheckInfo;
    case shopwork::PaymentProblem::CardInfo: return SaveStep::CardInfo;
    case shopwork::PaymentProblem::CashWord: return SaveStep::CashWord;
    case shopwork::PaymentProblem::CardWord: return SaveStep::CardWord;
    case shopwork::PaymentProblem::CheckWord: return SaveStep::CheckWord;
    }
    return std::nullopt;
}

TFormAccountCust::TFormAccountCust(QWidget* parent) : RecordWindow(parent), m_ui(std::make_unique<Ui_TFormAccountCust>())
{
    m_ui->setupUi(this);
    setObjectName(kGlobalName);
    EditCOD_CUST = m_ui->EditCOD_CUST;
    Label1 = m_ui->Label1;
    Label4 = m_ui->Label4;
    Label9 = m_ui->Label9;
    DBNavigator1 = m_ui->DBNavigator1;
    DBNavigator2 = m_ui->DBNavigator2;
    DBNavigator3 = m_ui->DBNavigator3;
    Button1 = m_ui->Button1;
    Button2 = m_ui->Button2;
    PageControl1 = m_ui->PageControl1;
    TabSheet1 = m_ui->TabSheet1;
    TabSheet2 = m_ui->TabSheet2;
    DBGrid1 = m_ui->DBGrid1;
    DBGrid2 = m_ui->DBGrid2;
    EditTRANSACTION_DATE = m_ui->EditTRANSACTION_DATE;
    EditTRANSACTION_DAT = m_ui->EditTRANSACTION_DAT;
    EditCK_CARD_CASH = m_ui->EditCK_CARD_CASH;
    EditTOTAL = m_ui->EditTOTAL;
    RB1 = m_ui->RB1;
    RB2 = m_ui->RB2;
    RB3 = m_ui->RB3;

    TDataModule1* dm = DataModule1;
    db::DataSource* payments = dm ? dm->AccountCust1 : nullptr;

    // Both grids show the same columns; the payment grid reads AccountCust1 and the invoice grid
    // reads AccountCust2.
    const std::vector<DBGridColumn> columns = {
        {QStringLiteral("TRANSACTION_DATE"), QStringLiteral("DATE"), 90},
        {QStringLiteral("NOTES_COMPLETE"), QStringLiteral("NOTES"), 450},
        {QStringLiteral("TOTAL_VALUE"), QStringLiteral("TOTAL VALUE"), 110},
        {QStringLiteral("COD_TRANSACTION"), QString(), -1, false},
    };
    DBGrid2->setColumns(columns);
    DBGrid2->setDataSource(payments);
    DBGrid1->setColumns(columns);
    DBGrid1->setDataSource(dm ? dm->AccountCust2 : nullptr);

    EditTRANSACTION_DAT->setDataSource(payments);
    EditTRANSACTION_DAT->setDataField(QStringLiteral("TRANSACTION_DATE"));
    // The bound date edit is lowered beneath its siblings; the masked EditTRANSACTION_DATE is not
    // bound, and it is what the user types into, filled by showDate and read by validateRecord.
    EditTRANSACTION_DAT->lower();
    EditTRANSACTION_DATE->setEditMask(QStringLiteral("##/##/####;1;_"));
    EditCK_CARD_CASH->setDataSource(payments);
    EditCK_CARD_CASH->setDataField(QStringLiteral("CASH_CHECK_CARD"));
    EditCK_CARD_CASH->setCharCase(widgets::CharCase::Upper);
    EditTOTAL->setDataSource(payments);
    EditTOTAL->setDataField(QStringLiteral("TOTAL_VALUE"));

    setupRecord(payments, DBNavigator1, DBNavigator2);
    setupBars(false);
    // Erase on an empty list says that there is nothing to erase, as Edit does.
    DBNavigator1->setDeleteOnEmpty(true);
    // Starts with the payment caption; afterSaveOrCancel switches to the account caption.
    setCaptions(kFirstCaption, kNewCaption);
    setValidation(MessageKind::MessageBox, kCaption);
    setCloseMessages(kCaption, QStringLiteral("You are editing informations. Please click save or cancel and then exit"));

    // The header's navigator: another customer, whose account then shows at once.
    DBNavigator3->setDataSource(dm ? dm->CustByName : nullptr);
    DBNavigator3->setVisibleButtons({nbFirst, nbPrior, nbNext, nbLast});
    DBNavigator3->onClick = [this](NavigateBtn) { activate(); };

    // The type buttons stay hidden until a payment is entered (setEntering); the filter catches
    // their focus-in to write the type's word into the text.
    for (QRadioButton* rb : {RB1, RB2, RB3}) {
        rb->setVisible(false);
        rb->installEventFilter(this);
    }

    // Keys: Enter goes from the date to the text to the amount; the amount takes digits and
    // one "." only.
    shopwork::enterMovesTo(EditTRANSACTION_DATE, EditCK_CARD_CASH, Qt::TabFocusReason);
    shopwork::enterMovesTo(EditCK_CARD_CASH, EditTOTAL, Qt::TabFocusReason);
    bindAmount(EditTOTAL, 15);
    connect(EditTOTAL, &QLineEdit::textChanged, this, [this] { Label9->setText(QStringLiteral("Paym Total")); });
    connect(EditCK_CARD_CASH, &QLineEdit::textChanged, this, [this](const QString& t) {
        paymentTextChanged(t);
        maskShownText();
    });
    // textEdited fires only on typing, not on setText, so showDate's own writes to the box never
    // start an edit.
    connect(EditTRANSACTION_DATE, &QLineEdit::textEdited, this, [this] { widgets::guarded([&] { dateTyped(); }); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { close(); });

    // Without a dataset neither the signals nor the hooks are installed; removeHooks checks for it
    // the same way.
    if (db::Dataset* ds = dataSet()) {
        auto follow = [this] {
            widgets::guarded([&] {
                showDate();
                maskShownText();
            });
        };
        // Moving to another row or reloading shows that row's date and masks its text.
        connect(ds, &db::Dataset::scrolled, this, follow);
        connect(ds, &db::Dataset::dataSetChanged, this, follow);
        connect(ds, &db::Dataset::fieldChanged, this, [this](db::Field* f) {
            if (f && f->fieldName() == QLatin1String("TRANSACTION_DATE"))
                widgets::guarded([&] { showDate(); });
        });
        connect(ds, &db::Dataset::stateChanged, this, [this] { followState(); });
        installHooks();
    }
    // Fills the date box and its format hint before the window is first shown.
    showDate();
    RegisterWindow(kGlobalName, this);
}

TFormAccountCust::~TFormAccountCust()
{
    // The hooks capture this window, so they are removed before it goes and the cursor cannot call
    // them afterwards.
    removeHooks();
    // Unregistered only while the name still maps to this window, so another window registered
    // under the name stays.
    if (FindWindow(kGlobalName) == this)
        UnregisterWindow(kGlobalName);
    if (FormAccountCust == this)
        FormAccountCust = nullptr;
}

// ---- the payment and its mirror, in one write transaction ----

void TFormAccountCust::installHooks()
{
    db::Dataset* ds = dataSet();
    // Invoice rows (INVOICE_PAYM true) pass through all three hooks untouched.
    auto isPayment = [](db::Dataset& d) { return !d.fieldByName(QStringLiteral("INVOICE_PAYM"))->asBoolean(); };
    // Whatever posts a payment stores its text masked and its amount in cents.
    ds->beforePostWrite = [this, isPayment](db::Dataset& d) {
        // Recorded before the post because the state is no longer Insert once it is written;
        // afterPostWrite hands it to storeLedgerMirror.
        m_postWasInsert = d.state() == db::DataSetState::Insert;
        if (!isPayment(d))
            return;
        db::Field* text = d.fieldByName(QStringLiteral("CASH_CHECK_CARD"));
        if (!text->isNull())
            text->setAsString(data::maskCardNumbers(text->asString()));
        db::Field* total = d.fieldByName(QStringLiteral("TOTAL_VALUE"));
        // The stored amount is the cents-rounded value, whichever code posts the row.
        if (!total->isNull())
            total->setValue(shopwork::roundToCents(db::Currency::fromDouble(total->asFloat())).toDouble());
    };
    ds->afterPostWrite = [this, isPayment](db::Dataset& d) {
        if (!isPayment(d))
            return;
        // The mirror carries the customer's name looked up by the row's code; a code with no name
        // gives an empty one.
        shopwork::storeLedgerMirror(d, shopwork::MirrorKind::CustPayment, QStringLiteral("CASH_CHECK_CARD"),
                                    customerName(d.fieldByName(QStringLiteral("COD_CUST"))->value()), m_postWasInsert);
    };
    // Runs before the delete is written, while the payment row is still current.
    ds->beforeDeleteWrite = [isPayment](db::Dataset& d) {
        if (isPayment(d))
            shopwork::removeLedgerMirror(d, shopwork::MirrorKind::CustPayment);
    };
}

void TFormAccountCust::removeHooks()
{
    if (db::Dataset* ds = dataSet()) {
        ds->beforePostWrite = nullptr;
        ds->afterPostWrite = nullptr;
        ds->beforeDeleteWrite = nullptr;
    }
}

// Reads the name from Table32 by COD_CUST; empty when the module or table is missing or closed,
// the code is null, or the lookup gives null.
QString TFormAccountCust::customerName(const QVariant& code) const
{
    TDataModule1* dm = DataModule1;
    if (!dm || !dm->Table32 || !dm->Table32->active() || code.isNull())
        return QString();
    const QVariant name = dm->Table32->lookup(QStringLiteral("COD_CUST"), {code}, QStringLiteral("CUST_NAME"));
    return name.isNull() ? QString() : name.toString();
}

// ---- becoming active ----

void TFormAccountCust::showCustomer()
{
    QString name;
    // With neither a hand-over nor a current Table25 row the code stays 0, so the box shows
    // "000000" and the filters select code 000000.
    m_codCust = 0;
    if (const auto handOver = data::paymentHandOver()) {
        // The order's customer, read by key: the main window's customer cursor stays where
        // it is (the open order's datasets follow it).
        m_codCust = handOver->codCust;
        name = customerName(m_codCust);
    } else if (TDataModule1* dm = DataModule1; dm && dm->Table25 && dm->Table25->active() && dm->Table25->hasCurrent()) {
        m_codCust = dm->Table25->fieldByName(QStringLiteral("COD_CUST"))->value().toLongLong();
        name = dm->Table25->fieldByName(QStringLiteral("CUST_NAME"))->displayText();
    }
    Label1->setText(name);
    EditCOD_CUST->setText(sixDigits(m_codCust));
}

// Needs m_codCust, so showCustomer must run first. Payments (INVOICE_PAYM False) go to Table11 and
// DBGrid2, invoice rows to Table1 and DBGrid1; a closed cursor is skipped.
void TFormAccountCust::applyFilters()
{
    TDataModule1* dm = DataModule1;
    if (!dm)
        return;
    const QString code = sixDigits(m_codCust);
    const struct {
        db::Dataset* ds;
        const char* invoices;
        DBGrid* grid;
    } cursors[] = {{dm->Table11, "False", DBGrid2}, {dm->Table1, "True", DBGrid1}};
    for (const auto& c : cursors) {
        if (!c.ds || !c.ds->active())
            continue;
        // One change of filter, never the whole ledger unfiltered in between (its grid would
        // count every row); the same filter again reads the rows afresh.
        const QString filter =
            QStringLiteral("(COD_CUST  = %1)and(INVOICE_PAYM = %2)").arg(code, QLatin1String(c.invoices));
        // For code 42 the payment filter is "(COD_CUST  = 000042)and(INVOICE_PAYM = False)"; while
        // exactly that filter is set, a refresh to the first row replaces re-filtering.
        if (c.ds->filtered() && c.ds->filter() == filter) {
            // The window's controls are told once, at the first row: the grid reads its rows
            // from the first row's read-ahead rather than around the old row and again.
            db::DataSource* source = c.grid->dataSet() == c.ds ? c.grid->dataSource() : nullptr;
            // Quieted only when the grid reads this very cursor and its source was enabled, so a
            // source already disabled stays disabled.
            const bool quiet = source && source->enabled();
            struct Tell {
                db::DataSource* source;
                // Re-enables the source when the block ends, also when refreshToFirst throws.
                ~Tell()
                {
                    if (source)
                        source->setEnabled(true);
                }
            } tell{quiet ? source : nullptr};
            if (quiet)
                source->setEnabled(false);
            c.ds->refreshToFirst();
        } else {
            // A different filter is set before filtering is switched on, so the cursor goes
            // straight from one customer's rows to the next.
            c.ds->setFilter(filter);
            c.ds->setFiltered(true);
        }
    }
}

// Order matters: the customer decides the filters, the filters move the cursor whose row showDate
// and maskShownText read, and only then is a handed-over payment appended to the filtered list.
void TFormAccountCust::becameActive()
{
    showCustomer();
    applyFilters();
    showDate();
    maskShownText();
    if (data::paymentHandOver())
        startHandedOverPayment();
}

void TFormAccountCust::startHandedOverPayment()
{
    const auto handOver = data::paymentHandOver();
    db::Dataset* ds = dataSet();
    // Does nothing while a payment is open, so an activation during editing never replaces it; the
    // hand-over stays until afterSaveOrCancel clears it.
    if (!handOver || !ds || !ds->active() || ds->isEditing())
        return;
    PageControl1->setCurrentWidget(TabSheet1);
    // A new payment as by Add.
    ds->append();
    // Record mode and afterBrowseAction(nbInsert) give the same state the bar's Add gives: the
    // automatic drag, the date box, the type buttons and the focus.
    setNewRecordMode(true);
    afterBrowseAction(nbInsert);
    ds->fieldByName(QStringLiteral("CASH_CHECK_CARD"))->setAsString(shopwork::paymentWord(shopwork::PaymentType::Cash));
    // Checked directly: checking it gives no focus-in, so the filter does not write the word
    // again.
    RB3->setChecked(true);
    // A date outside the storable range is not set, and the date is left for the user to type.
    if (db::isStorableDate(handOver->date))
        ds->fieldByName(QStringLiteral("TRANSACTION_DATE"))->setAsDate(handOver->date);
    // The order's total, rounded to cents like every stored amount.
    ds->fieldByName(QStringLiteral("TOTAL_VALUE"))->setValue(shopwork::roundToCents(handOver->total).toDouble());
    // Focus moves off the date box that afterBrowseAction focused, onto DBNavigator2.
    DBNavigator2->setFocus(Qt::OtherFocusReason);
}

// ---- dates and texts on display ----

void TFormAccountCust::showDate()
{
    // The format hint in lower case: a short format of "MM/dd/yyyy" shows "(mm/dd/yyyy)".
    Label4->setText(QLatin1Char('(') + db::shortDateFormat().toLower() + QLatin1Char(')'));
    db::Dataset* ds = dataSet();
    QDate date;
    // A row being inserted or edited counts even without a current row; in any other case, or with
    // a null date, the box is emptied.
    if (ds && ds->active() && (ds->isEditing() || ds->hasCurrent())) {
        db::Field* f = ds->findField(QStringLiteral("TRANSACTION_DATE"));
        if (f && !f->isNull())
            date = f->asDate();
    }
    EditTRANSACTION_DATE->setText(date.isValid() ? db::formatDate(date) : QString());
    // Kept so that validateRecord can tell an untouched date and reuse m_shownDate instead of
    // parsing the text.
    m_shownDate = date;
    m_shownDateText = EditTRANSACTION_DATE->text();
}

void TFormAccountCust::maskShownText()
{
    // An older row may hold a card number in the clear: the edit shows it masked.
    if (pending())
        return;
    // While pending() holds, the text is left as typed; the post masks it anyway.
    const QString shown = EditCK_CARD_CASH->text();
    const QString masked = data::maskCardNumbers(shown);
    // Setting the masked text fires textChanged, which calls this again; by then the text is
    // already masked, so nothing changes and it stops.
    if (masked != shown)
        EditCK_CARD_CASH->setText(masked);
}

void TFormAccountCust::paymentTextChanged(const QString& text)
{
    shopwork::PaymentButtons{RB1, RB2, RB3}.followText(text);
}

void TFormAccountCust::dateTyped()
{
    // Typing a date into a browsed payment edits it.
    db::Dataset* ds = dataSet();
    // Only a browsed current row is put into edit; an insert or edit already under way keeps the
    // typed text as it is.
    if (!ds || !ds->active() || ds->state() != db::DataSetState::Browse || !ds->hasCurrent())
        return;
    // Kept because edit() can make the dataset's signals call showDate, which would put the stored
    // date back in the box.
    const QString typed = EditTRANSACTION_DATE->text();
    try {
        ds->edit();
    } catch (...) {
        // When the edit is refused the box shows the last shown date again, and the error goes on
        // to widgets::guarded.
        EditTRANSACTION_DATE->setText(m_shownDateText);
        throw;
    }
    EditTRANSACTION_DATE->setText(typed);
}

void TFormAccountCust::setEntering(bool on)
{
    // While a payment is entered, print and close are disabled and the type buttons shown;
    // afterSaveOrCancel turns this off.
    Button1->setEnabled(!on);
    Button2->setEnabled(!on);
    for (QRadioButton* rb : {RB1, RB2, RB3})
        rb->setVisible(on);
}

void TFormAccountCust::followState()
{
    // While a payment is open the header cannot move to another customer.
    DBNavigator3->setEnabled(!pending());
}

bool TFormAccountCust::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        // Only focus-in on one of the three type buttons matters, and nothing is written outside
        // edit.
        if (const auto type = shopwork::PaymentButtons{RB1, RB2, RB3}.typeOf(watched)) {
            // Entering a payment type puts its word in place of the text.
            widgets::guarded([&] {
                db::Dataset* ds = dataSet();
                if (!ds || !ds->isEditing())
                    return;
                ds->fieldByName(QStringLiteral("CASH_CHECK_CARD"))->setAsString(shopwork::paymentWord(*type));
            });
        }
    }
    // The event always goes on to the base filter, so the button still takes the focus.
    return RecordWindow::eventFilter(watched, event);
}

// ---- the bars ----

void TFormAccountCust::beforeBrowseAction(NavigateBtn button)
{
    // Only Delete and Edit are checked. A row without a date counts as no row, like an empty list,
    // which setDeleteOnEmpty lets reach this check for Erase.
    if (button != nbDelete && button != nbEdit)
        return;
    db::Dataset* ds = dataSet();
    db::Field* date = ds && ds->active() && ds->hasCurrent() ? ds->findField(QStringLiteral("TRANSACTION_DATE")) : nullptr;
    if (!date || date->isNull())
        refuse(nullptr, QStringLiteral("Any record available for updates!                  "));
}

QString TFormAccountCust::eraseQuestion()
{
    return QStringLiteral("WARNING! CUSTOMER PAYMENT DELETE! Are you sure?         ");
}

void TFormAccountCust::afterBrowseAction(NavigateBtn button)
{
    db::Dataset* ds = dataSet();
    // A new row gets the cash word as its default text and an empty date box; DBGrid2 drags
    // automatically until afterSaveOrCancel sets it back to manual.
    if (button == nbInsert) {
        setDragMode(DBGrid2, DragMode::Automatic);
        if (ds && ds->isEditing())
            ds->fieldByName(QStringLiteral("CASH_CHECK_CARD"))->setAsString(shopwork::paymentWord(shopwork::PaymentType::Cash));
        showDate();
    }
    if (button == nbInsert || button == nbEdit)
        setEntering(true);
    // Every bar action ends with the focus on the date box.
    EditTRANSACTION_DATE->setFocus(Qt::OtherFocusReason);
}

void TFormAccountCust::validateRecord()
{
    db::Dataset* ds = dataSet();
    if (!ds || !ds->isEditing())
        return;
    const QString typedDate = EditTRANSACTION_DATE->text();
    // Untouched means a date was shown and the text is exactly what showDate wrote; a new row's
    // blank box is never untouched.
    const bool dateUnchanged = m_shownDate.isValid() && typedDate == m_shownDateText;
    const QString text = EditCK_CARD_CASH->text();
    const SaveInput input{typedDate, dateUnchanged, EditTOTAL->text(), RB1->isChecked(), RB2->isChecked(),
                          RB3->isChecked(), text};
    if (const auto step = failingStep(input)) {
        switch (*step) {
        case SaveStep::InvalidDate:
            shopwork::say(MessageKind::MessageBox, saveMessage(*step), kCaption);
            EditTRANSACTION_DATE->setFocus(Qt::OtherFocusReason);
            // The wrong date is emptied after the message, with the focus already in its box.
            EditTRANSACTION_DATE->setText(QString());
            db::abort();
        case SaveStep::DateRequired: refuse(EditTRANSACTION_DATE, saveMessage(*step));
        case SaveStep::AmountRequired: refuse(EditTOTAL, saveMessage(*step));
        case SaveStep::AmountNotNumber:
            // The one refusal of such an amount (leaving the edit said nothing): its whole
            // text selected, so that what is typed next replaces it.
            shopwork::say(MessageKind::MessageBox, saveMessage(*step), kCaption);
            EditTOTAL->setFocus(Qt::OtherFocusReason);
            EditTOTAL->selectAll();
            db::abort();
        case SaveStep::TypeRequired: refuse(RB1, saveMessage(*step));
        default: refuse(EditCK_CARD_CASH, saveMessage(*step));
        }
    }
    // Both dereferences rely on failingStep having passed: a changed, non-blank date parsed, and
    // the amount is storable.
    const QDate date = dateUnchanged ? m_shownDate : *db::parseDate(typedDate);
    const db::Currency amount = shopwork::roundToCents(*db::Currency::fromText(EditTOTAL->text()));

    // The row as a payment is stored: one amount in cents, the card number masked.
    ds->fieldByName(QStringLiteral("COD_CUST"))->setValue(m_codCust);
    ds->fieldByName(QStringLiteral("TRANSACTION_DATE"))->setAsDate(date);
    ds->fieldByName(QStringLiteral("COD_SERVICE"))->setValue(0);
    ds->fieldByName(QStringLiteral("VEHICLE_VIN"))->setAsString(QStringLiteral("000000"));
    ds->fieldByName(QStringLiteral("INVOICE_PAYM"))->setAsBoolean(false);
    // Cut to kTextMax characters first, then masked.
    ds->fieldByName(QStringLiteral("CASH_CHECK_CARD"))->setAsString(data::maskCardNumbers(db::leftChars(text, kTextMax)));
    ds->fieldByName(QStringLiteral("TOTAL_VALUE"))->setValue(amount.toDouble());
    // The post writes the mirror in its own transaction (the hooks above); a failure has been
    // shown by the data module's error handler and leaves the payment open as typed.
    ds->post();
}

void TFormAccountCust::afterSaveOrCancel(NavigateBtn button, bool wasNew)
{
    setEntering(false);
    // A hand-over ends on save and on cancel alike, so the next activation starts no further
    // payment, and the order window's Label24 mark is cleared.
    if (const auto handOver = data::paymentHandOver()) {
        data::clearPaymentHandOver();
        clearPayingMark(handOver->orderWindow);
    }
    // From here on the window carries the account caption instead of the first payment caption.
    setCaptions(kCaption, kNewCaption);
    setDragMode(DBGrid2, DragMode::Manual);
    showDate();
    maskShownText();
    EditTOTAL->setFocus(Qt::OtherFocusReason);
}

// ---- print ----

void TFormAccountCust::Button1Click()
{
    // The report runs from the period dialog; any failure on the way is swallowed.
    try {
        const QString period = QStringLiteral("FormPeriod");
        if (QWidget* dialog = FindWindow(period))
            windows::placeAtMainWindow(dialog);
        SetControlText(period, QStringLiteral("Label2"), QStringLiteral("Cust Account"));
        // The invoices tab is shown before the period dialog runs modally.
        PageControl1->setCurrentWidget(TabSheet2);
        windows::showModal(period);
    } catch (...) {
    }
}

namespace shopwork {

// Creates the window on the first call only; later calls return the same window and ignore parent.
TFormAccountCust* createFormAccountCust(QWidget* parent)
{
    if (!FormAccountCust)
        FormAccountCust = new TFormAccountCust(parent);
    return FormAccountCust;
}

} // namespace shopwork
