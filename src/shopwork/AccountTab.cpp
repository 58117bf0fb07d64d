/*
 * Binds an account tab's bars, grid and edits to one data source and routes the bars' callbacks
 * through browseBefore and browseClicked, saveBefore and saveClicked, where a refusal ends in
 * db::abort() inside refusableAction. The unbound date box is kept in step with the row by
 * followRowDate, with m_showing telling showDate's own writes apart from typing. The free
 * functions beside it give cursors their filters, refuse a window's close while a row is pending,
 * open the period dialog and check a payment's text against its type.
 */
#include "shopwork/AccountTab.h"

#include "data/CardNumbers.h"
#include "data/WindowRegistry.h"
#include "platform/db/DataSource.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"
#include "platform/db/Format.h"
#include "platform/widgets/DBEdit.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DragMode.h"
#include "platform/widgets/MaskEdit.h"
#include "data/OtherWindows.h"
#include "shopwork/CashBookMirror.h"
#include "platform/widgets/WindowHelpers.h"
#include "shopwork/RecordEdits.h"

#include <QLabel>
#include <QRadioButton>

namespace shopwork {

namespace {

const QString kDateField = QStringLiteral("TRANSACTION_DATE");
const QString kAmountField = QStringLiteral("TOTAL_VALUE");

} // namespace

// A null or inactive dataset is left alone. The same filter set again would not read the rows
// anew, so refresh does that; otherwise the text is set before filtering is switched on, so an
// unfiltered cursor goes straight to the new filter.
void applyFilter(db::Dataset* dataset, const QString& filter)
{
    if (!dataset || !dataset->active())
        return;
    if (dataset->filtered() && dataset->filter() == filter) {
        dataset->refresh();
        return;
    }
    dataset->setFilter(filter);
    dataset->setFiltered(true);
}

// Only active datasets are looked at, and the first tab found inserting or editing gives its
// message and ends the loop, so later tabs are not checked.
bool mayCloseTabs(std::initializer_list<const AccountTab*> tabs, const QString& caption)
{
    for (const AccountTab* tab : tabs) {
        db::Dataset* ds = tab->dataSet();
        if (!ds || !ds->active())
            continue;
        if (ds->state() == db::DataSetState::Insert) {
            say(MessageKind::MessageBox, insertingCloseText(), caption);
            return false;
        }
        if (ds->state() == db::DataSetState::Edit) {
            say(MessageKind::MessageBox,
                QStringLiteral("You are editing informations. Please click save our cancel and then exit"), caption);
            return false;
        }
    }
    return true;
}

// Nothing happens when no FormPeriod window is registered; otherwise its Label2 takes the mode
// word before it is shown.
void openPeriodDialog(const QString& modeWord)
{
    if (!FindWindow(QStringLiteral("FormPeriod")))
        return;
    SetControlText(QStringLiteral("FormPeriod"), QStringLiteral("Label2"), modeWord);
    windows::showPlaced(QStringLiteral("FormPeriod"));
}

AccountTab::AccountTab(RecordWindow* window, const Controls& controls, const QString& textField)
    : QObject(window), m_window(window), m_c(controls), m_source(controls.source), m_textField(textField)
{
    for (DBNavigator* bar : {m_c.browse, m_c.save}) {
        QFont f = bar->font();
        f.setBold(true);
        bar->setFont(f);
        bar->setDataSource(m_c.source);
    }
    m_c.browse->setVisibleButtons({nbInsert, nbDelete, nbEdit});
    m_c.browse->setCaption(nbInsert, QStringLiteral("Add"));
    m_c.browse->setCaption(nbDelete, QStringLiteral("Erase"));
    m_c.browse->setCaption(nbEdit, QStringLiteral("Edit"));
    // Erase on an empty list says that there is nothing to erase, as Edit does.
    m_c.browse->setDeleteOnEmpty(true);
    m_c.save->setVisibleButtons({nbPost, nbCancel});
    m_c.save->setCaption(nbPost, QStringLiteral("Save"));
    m_c.save->setCaption(nbCancel, QStringLiteral("Cancel"));
    m_c.save->setEnabled(false);
    // The before-action handlers are set as they are, while the click handlers run inside
    // widgets::guarded.
    m_c.browse->beforeAction = [this](NavigateBtn b) { browseBefore(b); };
    m_c.browse->onClick = [this](NavigateBtn b) { widgets::guarded([&] { browseClicked(b); }); };
    m_c.save->beforeAction = [this](NavigateBtn b) { saveBefore(b); };
    m_c.save->onClick = [this](NavigateBtn b) { widgets::guarded([&] { saveClicked(b); }); };

    m_c.grid->setDataSource(m_c.source);
    // (A window built without the data module has no source: its tab only shows.)
    m_c.date->setEditMask(QStringLiteral("##/##/####"));
    m_c.dateField->setDataSource(m_c.source);
    m_c.dateField->setDataField(kDateField);
    m_c.dateField->setEnabled(false);
    m_c.dateField->lower();
    m_c.text->setDataSource(m_c.source);
    m_c.text->setDataField(m_textField);
    m_c.text->setCharCase(widgets::CharCase::Upper);
    // A browsed row stored before card numbers were masked shows them masked.
    connect(m_c.text, &QLineEdit::textChanged, this, [this](const QString& text) {
        // A pending row is not rewritten while it is typed; its text is masked at Save instead.
        if (pending())
            return;
        const QString masked = ::data::maskCardNumbers(text);
        if (masked != text)
            m_c.text->setText(masked);
    });
    m_c.amount->setDataSource(m_c.source);
    m_c.amount->setDataField(kAmountField);
    // A text that is no plain amount ("1,000", letters) never reaches the field.
    m_c.amount->setPlainAmount(true);

    // The flag is passed through a lambda so that followRowDate reads its value at each edit;
    // showDate then runs once for the row current at construction.
    followRowDate(this, dataSet(), kDateField, m_c.date, [this] { showDate(); }, [this] { return m_showing; });
    showDate();
}

db::Dataset* AccountTab::dataSet() const { return m_source ? m_source->dataSet() : nullptr; }

bool AccountTab::pending() const
{
    db::Dataset* ds = dataSet();
    // True only for an active dataset that is editing.
    return ds && ds->active() && ds->isEditing();
}

void AccountTab::showDate()
{
    // The flag stays raised while the box is written, so followRowDate does not take this write
    // for typing.
    m_showing = true;
    m_c.dateOrder->setText(QLatin1Char('(') + db::shortDateFormat() + QLatin1Char(')'));
    m_c.date->setText(rowDateText(dataSet(), kDateField));
    m_showing = false;
}

void followRowDate(QObject* context, db::Dataset* dataset, const QString& dateField, MaskEdit* box,
                   const std::function<void()>& show, const std::function<bool()>& showing)
{
    // The dataset is held through a QPointer so that each handler tests it; once the dataset is
    // gone they do nothing.
    QPointer<db::Dataset> ds = dataset;
    if (ds) {
        QObject::connect(ds, &db::Dataset::scrolled, context, show);
        QObject::connect(ds, &db::Dataset::dataSetChanged, context, show);
        QObject::connect(ds, &db::Dataset::activeChanged, context, show);
        QObject::connect(ds, &db::Dataset::fieldChanged, context, [show, dateField](db::Field* f) {
            if (f && f->fieldName() == dateField)
                show();
        });
        // The date is shown again when the state becomes anything but Edit, for example after a
        // post or a cancel; entering Edit does not show it, so typing that began the edit keeps
        // its text.
        QObject::connect(ds, &db::Dataset::stateChanged, context, [ds, show] {
            if (ds && ds->state() != db::DataSetState::Edit)
                show();
        });
    }
    QObject::connect(box, &QLineEdit::textEdited, context, [ds, show, showing] {
        widgets::guarded([&] {
            // Typing begins an edit only for the current row of an active, browsing dataset, and
            // never during the tab's own showing.
            if (showing() || !ds || !ds->active() || ds->state() != db::DataSetState::Browse || !ds->hasCurrent())
                return;
            try {
                ds->edit();
            } catch (...) {
                show(); // the row could not be edited: its own date again
                throw;
            }
        });
    });
}

QString rowDateText(db::Dataset* ds, const QString& dateField)
{
    QDate date;
    // An inserting or editing row is read even when there is no current row; a null or invalid
    // date gives an empty text.
    if (ds && ds->active() && (ds->isEditing() || ds->hasCurrent()))
        date = ds->fieldByName(dateField)->asDate();
    return date.isValid() ? db::formatDate(date) : QString();
}

std::optional<QDate> wholeTypedDate(const QString& typed)
{
    // A blank left in the mask means a place still unfilled; after that the text must parse by the
    // short date format and be a date a field can store.
    if (typed.contains(QLatin1Char(' ')))
        return std::nullopt; // a place left unfilled
    const std::optional<QDate> d = db::parseDate(typed);
    if (!d || !db::isStorableDate(*d))
        return std::nullopt;
    return d;
}

std::optional<QDate> AccountTab::typedDate() const { return wholeTypedDate(m_c.date->text()); }

void AccountTab::setPendingLook(bool pending)
{
    // Both changes are undone by saveClicked at Save or Cancel.
    setDragMode(m_c.grid, pending ? DragMode::Automatic : DragMode::Manual);
    for (QWidget* w : m_c.locked)
        w->setEnabled(!pending);
}

void AccountTab::browseBefore(NavigateBtn button)
{
    // Add passes unchecked. An empty list shows its message and aborts before the window's guard
    // runs; Erase then asks its question, and a no aborts.
    refusableAction([&] {
        if (button != nbDelete && button != nbEdit)
            return;
        db::Dataset* ds = dataSet();
        if (!ds || !ds->active() || !ds->hasCurrent()) {
            say(MessageKind::MessageBox, emptyListMessage, messageCaption);
            db::abort();
        }
        if (guard)
            guard(button);
        if (button == nbDelete && !say(MessageKind::Confirmation, eraseQuestion))
            db::abort();
    });
}

void AccountTab::browseClicked(NavigateBtn button)
{
    if (button == nbInsert) {
        // The bar began the insert at the position; the new row goes to the end.
        if (db::Dataset* ds = dataSet())
            ds->append();
        // The mark stays until saveClicked clears it.
        m_adding = true;
    }
    if (button == nbEdit) {
        // Nor does its edit bring them back in the clear.
        if (db::Dataset* ds = dataSet()) {
            db::Field* text = ds->fieldByName(m_textField);
            // A null text is left as it is, and so is one that holds no card number in the clear.
            const QString masked = ::data::maskCardNumbers(text->asString());
            if (!text->isNull() && masked != text->asString())
                text->setAsString(masked);
        }
    }
    if (button == nbInsert || button == nbEdit) {
        setPendingLook(true);
        if (started)
            started(button);
    }
    // The focus goes to the date box after every button, Erase included.
    m_c.date->setFocus(Qt::OtherFocusReason);
}

void AccountTab::checkDateAndAmount()
{
    // A typed but invalid date is refused first, with its message, the focus on the box and the
    // box emptied; a blank date and an empty amount are refused after it.
    if (!m_c.date->isBlank() && !typedDate()) {
        say(MessageKind::MessageBox, m_messages.invalidDate, messageCaption);
        m_c.date->setFocus(Qt::OtherFocusReason);
        m_c.date->setText(QString());
        db::abort();
    }
    if (m_c.date->isBlank())
        m_window->refuse(m_c.date, m_messages.dateRequired, messageCaption);
    if (m_c.amount->text().isEmpty())
        m_window->refuse(m_c.amount, m_messages.amountRequired, messageCaption);
}

void AccountTab::saveBefore(NavigateBtn button)
{
    // Only Save is checked; Cancel passes.
    if (button != nbPost)
        return;
    refusableAction([&] {
        checkDateAndAmount();
        if (checks)
            checks();
        // The amount must be a number the money type holds ("1,000", letters and values
        // beyond its range are refused with the conversion message, nothing stored).
        takeAmounts({m_c.amount});
        db::Dataset* ds = dataSet();
        if (!ds || !ds->isEditing())
            db::abort();
        // A value is taken here on the grounds that the checks above refused a blank or invalid
        // date.
        ds->fieldByName(kDateField)->setAsDate(*typedDate());
        // The amount goes through db::Currency and roundToCents and back to a double; a null
        // amount stays null.
        if (roundAmountToCents) {
            db::Field* amount = ds->fieldByName(kAmountField);
            if (!amount->isNull())
                amount->setValue(QVariant::fromValue(
                    roundToCents(db::Currency::fromDouble(amount->asFloat())).toDouble()));
        }
        if (fill)
            fill(*ds);
        // Card numbers are never stored in the clear, whatever the text is for.
        db::Field* text = ds->fieldByName(m_textField);
        // Masking comes after fill, so a text that fill sets is masked too.
        if (!text->isNull())
            text->setAsString(::data::maskCardNumbers(text->asString()));
    });
}

void AccountTab::saveClicked(NavigateBtn button)
{
    // Only Save and Cancel end the pending state.
    if (button != nbPost && button != nbCancel)
        return;
    // The mark is cleared before ended runs, so the hook already sees adding() as false.
    m_adding = false;
    setPendingLook(false);
    if (ended)
        ended(button);
}

QString paymentWord(PaymentType type)
{
    switch (type) {
    case PaymentType::Check: return QStringLiteral("CHECK :");
    case PaymentType::Card: return QStringLiteral("CREDIT CARD :");
    case PaymentType::Cash: return QStringLiteral("CASH");
    }
    // Reached only by a value outside the enum.
    return {};
}

std::optional<PaymentType> paymentTypeIn(const QString& text)
{
    // Later matches override earlier ones, so "CASH" wins over both and "CREDIT CARD" over
    // "CHECK": a text holding "CHECK" and "CASH" names Cash.
    std::optional<PaymentType> type;
    if (text.contains(QLatin1String("CHECK")))
        type = PaymentType::Check;
    if (text.contains(QLatin1String("CREDIT CARD")))
        type = PaymentType::Card;
    if (text.contains(QLatin1String("CASH")))
        type = PaymentType::Cash;
    return type;
}

std::optional<PaymentProblem> paymentProblem(bool check, bool card, bool cash, const QString& text)
{
    // More than one flag may be set here; the checks look at check, then card, then cash. A text
    // that is empty or only the word fails as missing information before any word check; cash has
    // no such check and needs only its word.
    if (!check && !card && !cash)
        return PaymentProblem::TypeRequired;
    if (check && (text.isEmpty() || text == paymentWord(PaymentType::Check)))
        return PaymentProblem::CheckInfo;
    if (card && (text.isEmpty() || text == paymentWord(PaymentType::Card)))
        return PaymentProblem::CardInfo;
    if (cash && !text.contains(paymentWord(PaymentType::Cash)))
        return PaymentProblem::CashWord;
    if (card && !text.contains(paymentWord(PaymentType::Card)))
        return PaymentProblem::CardWord;
    if (check && !text.contains(paymentWord(PaymentType::Check)))
        return PaymentProblem::CheckWord;
    return std::nullopt;
}

std::optional<PaymentType> PaymentButtons::typeOf(const QObject* button) const
{
    if (button == check)
        return PaymentType::Check;
    if (button == card)
        return PaymentType::Card;
    if (button == cash)
        return PaymentType::Cash;
    return std::nullopt;
}

void PaymentButtons::followText(const QString& text) const
{
    // A text that names no type leaves every button as it is.
    if (const auto type = paymentTypeIn(text))
        (*type == PaymentType::Check ? check : *type == PaymentType::Card ? card : cash)->setChecked(true);
}

std::optional<PaymentProblem> PaymentButtons::problem(const QString& text) const
{
    return paymentProblem(check->isChecked(), card->isChecked(), cash->isChecked(), text);
}

QString paymentProblemMessage(PaymentProblem problem)
{
    switch (problem) {
    case PaymentProblem::TypeRequired: return QStringLiteral("Type of payment is required!                      ");
    case PaymentProblem::CheckInfo: return QStringLiteral("Check information required!                      ");
    case PaymentProblem::CardInfo: return QStringLiteral("Credit card information required!                      ");
    case PaymentProblem::CashWord: return QStringLiteral("Word CASH Must be present in this field!                      ");
    case PaymentProblem::CardWord:
        return QStringLiteral("Word CREDIT CARD : Must be present in this field!                      ");
    case PaymentProblem::CheckWord:
        return QStringLiteral("Word CHECK : Must be present in this field!                      ");
    }
    return {};
}

} // namespace shopwork
