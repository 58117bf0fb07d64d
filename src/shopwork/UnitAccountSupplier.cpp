/*
 * Builds the supplier account window from one loop that makes two tabs: payments over
 * AccountSupplier1 and purchases over AccountSupplier2. Both are filtered on each activation to
 * the supplier current in DataModule1->Table21, with INVOICE_PAYM telling the two kinds apart.
 * Write hooks on each tab's cursor store the cash-book mirror after a post and remove it before a
 * delete. Three radio buttons belong to the payments tab. They follow the payment text, rewrite
 * that text when focused, and are visible only while a payment is being added or edited. The hooks
 * are installed after both tabs exist and cleared in the destructor.
 */
#include "shopwork/UnitAccountSupplier.h"

#include "ui_UnitAccountSupplier.h"

#include "data/CardNumbers.h"
#include "data/DataModule1.h"
#include "platform/db/DataSource.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"
#include "platform/widgets/DBEdit.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/MaskEdit.h"
#include "platform/widgets/WindowHelpers.h"
#include "shopwork/CashBookMirror.h"
#include "shopwork/EnterMoves.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

TFormAccountSupplier* FormAccountSupplier = nullptr;

namespace {

using shopwork::MessageKind;

const QString kGlobalName = QStringLiteral("FormAccountSupplier");
const QString kCaption = QStringLiteral("Suppliers Account");
const QString kNewCaption = QStringLiteral("NEW TRANSACTION");
// BILL_NOTES holds the payment word or notes on both tabs and is the text field handed to the
// mirror.
const QString kTextField = QStringLiteral("BILL_NOTES");

} // namespace

TFormAccountSupplier::TFormAccountSupplier(QWidget* parent)
    : AccountWindow(parent, kGlobalName, kCaption), m_ui(std::make_unique<Ui_TFormAccountSupplier>())
{
    m_ui->setupUi(this);
    takeSheetControls(*m_ui);
    EditCOD_SUPPLIER = m_ui->EditCOD_SUPPLIER;
    Label7 = m_ui->Label7;
    ButtonPrint_Account_Supplier = m_ui->ButtonPrint_Account_Supplier;
    Button4 = m_ui->Button4;
    Label4 = m_ui->Label4;
    EditCK_CARD_CASH1 = m_ui->EditCK_CARD_CASH1;
    EditCK_CARD_CASH2 = m_ui->EditCK_CARD_CASH2;
    RB1 = m_ui->RB1;
    RB2 = m_ui->RB2;
    RB3 = m_ui->RB3;

    const shopwork::DateAmountMessages messages{
        QStringLiteral("Invalid date!                                   "),
        QStringLiteral("Date Required!                                     "),
        QStringLiteral("Total paid required!                               ")};
    // pay true builds tab 1 (payments, INVOICE_PAYM false); false builds tab 2 (purchases,
    // INVOICE_PAYM true).
    for (const bool pay : {true, false}) {
        Sheet own;
        own.source = DataModule1 ? (pay ? DataModule1->AccountSupplier1 : DataModule1->AccountSupplier2) : nullptr;
        own.dateOrder = pay ? Label4 : Label6;
        own.text = pay ? EditCK_CARD_CASH1 : EditCK_CARD_CASH2;
        own.textField = kTextField;
        own.locked = {ButtonPrint_Account_Supplier, Button4};
        own.textColumn = {QStringLiteral("INVOICPAYM"), QStringLiteral("NOTES"), 440, true};
        own.emptyListMessage = pay ? QStringLiteral("Any record available for updates                   ")
                                   : QStringLiteral("Any record available for updates!                   ");
        own.eraseQuestion = pay ? QStringLiteral("WARNING! SUPPLIER PAYMENT DELETE! Are you sure?         ")
                                : QStringLiteral("WARNING! SUPPLIER PURCHASE DELETE! Are you sure?        ");
        shopwork::AccountTab* tab = addTab(pay ? 1 : 2, own, messages);
        (pay ? m_payments : m_purchases) = tab;
        tab->roundAmountToCents = true;
        // Start and end both go to afterTab, which tells them apart by the button.
        tab->started = [this, pay](NavigateBtn b) { afterTab(pay, b); };
        tab->ended = [this, pay](NavigateBtn b) { afterTab(pay, b); };
        // New rows get the INVOICE_PAYM value that becameActive's filter selects for their tab.
        // The supplier code comes from the label text: "000042" becomes 42, and "000000" (no
        // supplier) becomes 0.
        tab->fill = [this, pay](db::Dataset& ds) {
            ds.fieldByName(QStringLiteral("INVOICE_PAYM"))->setAsBoolean(!pay);
            ds.fieldByName(QStringLiteral("COD_SUPPLIER"))->setValue(EditCOD_SUPPLIER->text().toLongLong());
            if (pay) // card numbers are never stored in the clear
                ds.fieldByName(kTextField)->setAsString(::data::maskCardNumbers(EditCK_CARD_CASH1->text()));
        };
    }
    // Only payments have checks on the payment type; purchases are checked only for date and
    // amount.
    m_payments->checks = [this] { paymentChecks(); };
    for (shopwork::AccountTab* tab : {m_payments, m_purchases}) {
        // Enter goes round: date, text, amount, date again.
        const auto& c = tab->controls();
        DBEdit* amount = c.amount;
        amount->onKeyPress = [amount](QChar& key) { amountKey(amount->text(), key); };
        shopwork::enterMovesTo(c.date, c.text);
        shopwork::enterMovesTo(c.text, c.amount);
        shopwork::enterMovesTo(c.amount, c.date);
    }

    // The radios start hidden, and the event filter catches their focus so that entering one sets
    // the payment text.
    for (QRadioButton* rb : {RB1, RB2, RB3}) {
        rb->setVisible(false);
        rb->installEventFilter(this);
    }
    // Each text change re-checks the radios, so typing a payment word selects its button.
    connect(EditCK_CARD_CASH1, &QLineEdit::textChanged, this, [this] { paymentTextChanged(); });
    connect(ButtonPrint_Account_Supplier, &QPushButton::clicked, this, [this] { widgets::guarded([&] { printClicked(); }); });
    connect(Button4, &QPushButton::clicked, this, [this] { close(); });

    // This must come after the loop, because the hooks read both tabs' cursors.
    installWriteHooks();
    finishSetup(QStringLiteral("Suppliers Payment"));
}

TFormAccountSupplier::~TFormAccountSupplier()
{
    // The hooks capture this, so they are cleared before the window goes.
    removeWriteHooks();
    if (FormAccountSupplier == this)
        FormAccountSupplier = nullptr;
}

// ---- the mirror, inside the row's own write transaction ----

void TFormAccountSupplier::installWriteHooks()
{
    for (shopwork::AccountTab* tab : {m_payments, m_purchases}) {
        db::Dataset* ds = tab->dataSet();
        // With no data module, the tab has no cursor and gets no hooks.
        if (!ds)
            continue;
        const bool purchase = tab == m_purchases;
        const auto kind = purchase ? shopwork::MirrorKind::SuppPurchase : shopwork::MirrorKind::SuppPayment;
        // After the row is written (a new row's key is readable), with the row as stored.
        ds->afterPostWrite = [this, tab, kind](db::Dataset& d) {
            // The supplier name comes from Label7 as set at the last activation. adding() tells
            // the mirror code whether to append a new mirror row or rewrite the existing one.
            shopwork::storeLedgerMirror(d, kind, kTextField, Label7->text(), tab->adding());
        };
        // After the record lock, before the row goes.
        ds->beforeDeleteWrite = [kind](db::Dataset& d) { shopwork::removeLedgerMirror(d, kind); };
    }
}

void TFormAccountSupplier::removeWriteHooks()
{
    for (shopwork::AccountTab* tab : {m_payments, m_purchases})
        if (db::Dataset* ds = tab ? tab->dataSet() : nullptr) {
            // Both hooks are set to null, so later posts and deletes on these cursors write no
            // mirror.
            ds->afterPostWrite = nullptr;
            ds->beforeDeleteWrite = nullptr;
        }
}

// ---- activation and closing ----

void TFormAccountSupplier::becameActive()
{
    // Nothing is re-filtered while a tab has a pending row.
    if (!DataModule1 || tabPending())
        return;
    ButtonPrint_Account_Supplier->setFocus(Qt::OtherFocusReason);
    db::Dataset* suppliers = DataModule1->Table21;
    QString code, name;
    if (suppliers->active() && suppliers->hasCurrent()) {
        code = suppliers->fieldByName(QStringLiteral("COD_SUPPLIER"))->displayText();
        name = suppliers->fieldByName(QStringLiteral("SUPPLIER_NAME"))->displayText();
    }
    // With no current supplier, the code shown is "000000", and the filters then select rows with
    // COD_SUPPLIER 0.
    if (code.isEmpty())
        code = QStringLiteral("000000");
    Label7->setText(name);
    EditCOD_SUPPLIER->setText(code);
    // Leading zeros are dropped for the filter. For example, "000042" gives "(COD_SUPPLIER  =
    // 42)and(INVOICE_PAYM = False)" for payments.
    const QString key = QString::number(code.toLongLong());
    for (auto [tab, kind] : {std::pair{m_payments, "False"}, std::pair{m_purchases, "True"}}) {
        shopwork::applyFilter(tab->dataSet(),
                              QStringLiteral("(COD_SUPPLIER  = %1)and(INVOICE_PAYM = %2)").arg(key, QLatin1String(kind)));
        tab->showDate();
    }
}

// ---- the tabs ----

void TFormAccountSupplier::afterTab(bool pay, NavigateBtn button)
{
    // Only Insert and Edit start a row, and every other button ends it. Edit keeps the current
    // title, Insert sets NEW TRANSACTION, and an ending button restores the caption.
    const bool starting = button == nbInsert || button == nbEdit;
    if (pay) {
        for (QRadioButton* rb : {RB1, RB2, RB3})
            rb->setVisible(starting);
        db::Field* text = m_payments->dataSet()->fieldByName(kTextField);
        // A new payment starts as a cash payment. Writing the word fires textChanged, which checks
        // the matching radio.
        if (button == nbInsert)
            text->setAsString(shopwork::paymentWord(shopwork::PaymentType::Cash));
    }
    if (button == nbInsert)
        setWindowTitle(kNewCaption);
    if (!starting)
        setWindowTitle(kCaption);
    (pay ? EditTRANSACTION_DATE1 : EditTRANSACTION_DATE2)->setFocus(Qt::OtherFocusReason);
}

// Only a missing type puts the focus on RB1; every other problem puts it on the payment text.
void TFormAccountSupplier::paymentChecks()
{
    // Each puts the focus on the payment text, but the first.
    if (const auto problem = paymentButtons().problem(EditCK_CARD_CASH1->text()))
        refuse(*problem == shopwork::PaymentProblem::TypeRequired ? static_cast<QWidget*>(RB1) : EditCK_CARD_CASH1,
               shopwork::paymentProblemMessage(*problem), kCaption);
}

void TFormAccountSupplier::paymentTextChanged()
{
    const QString text = EditCK_CARD_CASH1->text();
    // The last word found wins: a text with both CREDIT CARD and CASH leaves Cash checked.
    paymentButtons().followText(text);
}

void TFormAccountSupplier::radioEntered(shopwork::PaymentType type)
{
    // Focus on a radio outside an add or edit leaves the text unchanged.
    if (!m_payments->pending())
        return;
    // The new word fires textChanged on the edit, so the radios follow the text they just wrote.
    m_payments->dataSet()->fieldByName(kTextField)->setAsString(shopwork::paymentWord(type));
}

bool TFormAccountSupplier::eventFilter(QObject* watched, QEvent* event)
{
    // Only focus on one of the three radios maps to a type. Every event, theirs too, still goes on
    // to the base filter.
    if (event->type() == QEvent::FocusIn)
        if (const auto type = paymentButtons().typeOf(watched))
            widgets::guarded([&] { radioEntered(*type); });
    return AccountWindow::eventFilter(watched, event);
}

void TFormAccountSupplier::printClicked() { shopwork::openPeriodDialog(QStringLiteral("Supp Account")); }

namespace shopwork {

TFormAccountSupplier* createFormAccountSupplier(QWidget* parent)
{
    // Later calls return the same window until its destructor clears the global.
    if (!FormAccountSupplier)
        FormAccountSupplier = new TFormAccountSupplier(parent);
    return FormAccountSupplier;
}

} // namespace shopwork
