/*
 * Builds the cash-book window from one loop that makes two tabs: money in over DataModule1's
 * AccountMyCompany1 and money out over AccountMyCompany2. Each tab has its own entry panel, text
 * edit and print/exit pair. Before a tab's action, its guard checks the current row and aborts the
 * action on mirror rows, which are rows whose customer or supplier link is not 0. New rows are
 * filled as own entries with both links 0. Each activation filters money out again, refreshes
 * money in and puts the company name in the title.
 */
#include "shopwork/UnitAccountMyCompany.h"

#include "ui_UnitAccountMyCompany.h"

#include "data/CardNumbers.h"
#include "data/DataModule1.h"
#include "platform/db/DataSource.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"
#include "platform/widgets/DBEdit.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/MaskEdit.h"
#include "platform/widgets/WindowHelpers.h"
#include "shopwork/EnterMoves.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

TFormAccountMyCompany* FormAccountMyCompany = nullptr;

namespace {

using shopwork::MessageKind;

const QString kGlobalName = QStringLiteral("FormAccountMyCompany");
const QString kCaption = QStringLiteral("My Company Account");
// Money out lists only withdrawals (DEPOSIT_DRAWL false) that carry no customer link. The money-in
// cursor is only refreshed here and gets no filter.
const QString kMoneyOutFilter = QStringLiteral("(DEPOSIT_DRAWL = FALSE)and(COD_TRANS_CUST = 0)");

// A mirror row carries a link to its source; an empty link counts as one (only 0 is none).
bool isLinked(const db::Field* link) { return link->isNull() || link->asInteger() != 0; }

} // namespace

TFormAccountMyCompany::TFormAccountMyCompany(QWidget* parent)
    : AccountWindow(parent, kGlobalName, kCaption), m_ui(std::make_unique<Ui_TFormAccountMyCompany>())
{
    m_ui->setupUi(this);
    takeSheetControls(*m_ui);
    Button1 = m_ui->Button1;
    Button2 = m_ui->Button2;
    Button3 = m_ui->Button3;
    Button4 = m_ui->Button4;
    Panel1 = m_ui->Panel1;
    Panel2 = m_ui->Panel2;
    Label2 = m_ui->Label2;
    EditNOTES1 = m_ui->EditNOTES1;
    EditNOTES2 = m_ui->EditNOTES2;

    const shopwork::DateAmountMessages messages{
        QStringLiteral("Invalid date!                                    "),
        QStringLiteral("Date Required!                                       "),
        QStringLiteral("Total paid required!                                 ")};
    // in true builds tab 1 (money in), with Button3/Button4 in its locked list; false builds tab 2
    // (money out), with Button1/Button2.
    for (const bool in : {true, false}) {
        Sheet own;
        own.source = DataModule1 ? (in ? DataModule1->AccountMyCompany1 : DataModule1->AccountMyCompany2) : nullptr;
        own.dateOrder = in ? Label2 : Label6;
        own.text = in ? EditNOTES1 : EditNOTES2;
        own.textField = QStringLiteral("NOTES");
        own.locked = in ? std::vector<QWidget*>{Button3, Button4} : std::vector<QWidget*>{Button1, Button2};
        own.textColumn = {QStringLiteral("NOTES_SHOWN"), QStringLiteral("TRANSACTION DESCRIPTION"), 440, true};
        own.emptyListMessage = QStringLiteral("Any record available for updates                   ");
        own.eraseQuestion = QStringLiteral("WARNING! DELETE RECORD! Are you sure?                   ");
        shopwork::AccountTab* tab = addTab(in ? 1 : 2, own, messages);
        (in ? m_in : m_out) = tab;
        QFrame* panel = in ? Panel1 : Panel2;
        // The direction is passed on so that the refusal names the window that owns the row:
        // Customers Account for money in, Suppliers Account for money out.
        tab->guard = [this, in](NavigateBtn) { refuseMirrorRow(in); };
        tab->started = [panel, tab](NavigateBtn) {
            panel->setVisible(true);
            tab->controls().date->setFocus(Qt::OtherFocusReason);
        };
        tab->ended = [panel](NavigateBtn) { panel->setVisible(false); };
        // Both links are set to 0 so that refuseMirrorRow never blocks a new own entry.
        // DEPOSIT_DRAWL is true for money in and false for money out, which is what
        // kMoneyOutFilter selects.
        tab->fill = [in](db::Dataset& ds) {
            ds.fieldByName(QStringLiteral("COD_TRANS_CUST"))->setAsInteger(0);
            ds.fieldByName(QStringLiteral("COD_TRANS_SUPP"))->setAsInteger(0);
            ds.fieldByName(QStringLiteral("DEPOSIT_DRAWL"))->setAsBoolean(in);
            ds.fieldByName(QStringLiteral("TRANSACTION"))
                ->setAsString(in ? QStringLiteral("OTHER RECEIVEMENT") : QStringLiteral("OTHER PAYMENT"));
        };
        const auto& c = tab->controls();
        // Enter moves date to amount to text. In the text, Enter (13) is replaced by a null key,
        // so the chain ends there.
        shopwork::enterMovesTo(c.date, c.amount);
        shopwork::enterMovesTo(c.amount, c.text);
        c.text->onKeyPress = [](QChar& key) {
            if (key == QChar(13))
                key = QChar(0);
        };
        // The panel starts hidden and is shown only between the tab's started and ended callbacks.
        panel->setVisible(false);
    }
    // Both tabs' print buttons open the same "My Account" period dialog, and both exit buttons
    // close the window.
    connect(Button3, &QPushButton::clicked, this, [] { widgets::guarded([] { shopwork::openPeriodDialog(QStringLiteral("My Account")); }); });
    connect(Button1, &QPushButton::clicked, this, [] { widgets::guarded([] { shopwork::openPeriodDialog(QStringLiteral("My Account")); }); });
    connect(Button4, &QPushButton::clicked, this, [this] { close(); });
    connect(Button2, &QPushButton::clicked, this, [this] { close(); });

    finishSetup(QStringLiteral("My Money Manager"));
}

TFormAccountMyCompany::~TFormAccountMyCompany()
{
    // The global is cleared only when it still points here, so createFormAccountMyCompany can
    // build a new window later.
    if (FormAccountMyCompany == this)
        FormAccountMyCompany = nullptr;
}

void TFormAccountMyCompany::refuseMirrorRow(bool in)
{
    // The current row of the chosen tab is the one the action would touch. If both links are 0,
    // the row is an own entry and nothing is refused.
    db::Dataset* ds = (in ? m_in : m_out)->dataSet();
    if (!isLinked(ds->fieldByName(QStringLiteral("COD_TRANS_CUST")))
        && !isLinked(ds->fieldByName(QStringLiteral("COD_TRANS_SUPP"))))
        return;
    // Card numbers in NOTES are masked before the text is shown in the message.
    const QString notes = data::maskCardNumbers(ds->fieldByName(QStringLiteral("NOTES"))->asString());
    shopwork::say(MessageKind::MessageBox,
                  in ? QStringLiteral("This receivement ") + notes
                           + QStringLiteral(" can not be modified or deleted using this screen. Go in Customers "
                                            "Account for updates.")
                     : QStringLiteral("This payment ") + notes
                           + QStringLiteral(" can not be modified or deleted using this screen. Go in Suppliers "
                                            "Account for updates."),
                  kCaption);
    // The action that ran the guard stops here, so a mirror row is neither edited nor erased from
    // this window.
    db::abort();
}

void TFormAccountMyCompany::becameActive()
{
    // Nothing is filtered or re-read while a tab has a pending row.
    if (!DataModule1 || tabPending())
        return;
    // The money-out filter, set again (or the rows re-read under it); the money-in rows
    // re-read: the account windows may have written mirror rows meanwhile.
    shopwork::applyFilter(m_out->dataSet(), kMoneyOutFilter);
    if (db::Dataset* in = m_in->dataSet(); in && in->active())
        in->refresh();
    // With no active company row, the name stays empty and the title is just "  -  My Money
    // Manager".
    db::Dataset* company = DataModule1->Table8;
    QString name;
    if (company->active() && company->hasCurrent())
        name = company->fieldByName(QStringLiteral("COMPANY_NAME"))->asString();
    setWindowTitle(name + QStringLiteral("  -  My Money Manager"));
    showDates();
}

bool TFormAccountMyCompany::eventFilter(QObject* watched, QEvent* event)
{
    // Alt+F4 closes this window, under the same refusal as Exit.
    if (event->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(event);
        auto* w = qobject_cast<QWidget*>(watched);
        // Only key presses in widgets of this window count. Returning true consumes the key, so
        // Alt+F4 reaches nothing else.
        if (w && w->window() == this && widgets::isAltF4(ke->key(), ke->modifiers())) {
            close();
            return true;
        }
    }
    return AccountWindow::eventFilter(watched, event);
}

namespace shopwork {

TFormAccountMyCompany* createFormAccountMyCompany(QWidget* parent)
{
    // Later calls return the same window until its destructor clears the global.
    if (!FormAccountMyCompany)
        FormAccountMyCompany = new TFormAccountMyCompany(parent);
    return FormAccountMyCompany;
}

} // namespace shopwork
