#include "shopwork/UnitAccountMyCompany.h"

#include "ui_UnitAccountMyCompany.h"

#include "data/CardNumbers.h"
#include "data/DataModule1.h"
#include "data/WindowRegistry.h"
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
const QString kMoneyOutFilter = QStringLiteral("(DEPOSIT_DRAWL = FALSE)and(COD_TRANS_CUST = 0)");

// A mirror row carries a link to its source; an empty link counts as one (only 0 is none).
bool isLinked(const db::Field* link) { return link->isNull() || link->asInteger() != 0; }

} // namespace

TFormAccountMyCompany::TFormAccountMyCompany(QWidget* parent)
    : RecordWindow(parent), m_ui(std::make_unique<Ui_TFormAccountMyCompany>())
{
    m_ui->setupUi(this);
    setObjectName(kGlobalName);
    PageControl1 = m_ui->PageControl1;
    TabSheet1 = m_ui->TabSheet1;
    TabSheet2 = m_ui->TabSheet2;
    DBGrid1 = m_ui->DBGrid1;
    DBGrid2 = m_ui->DBGrid2;
    DBNavigator1 = m_ui->DBNavigator1;
    DBNavigator2 = m_ui->DBNavigator2;
    DBNavigator3 = m_ui->DBNavigator3;
    DBNavigator4 = m_ui->DBNavigator4;
    Button1 = m_ui->Button1;
    Button2 = m_ui->Button2;
    Button3 = m_ui->Button3;
    Button4 = m_ui->Button4;
    Panel1 = m_ui->Panel1;
    Panel2 = m_ui->Panel2;
    EditTRANSACTION_DATE1 = m_ui->EditTRANSACTION_DATE1;
    EditTRANSACTION_DATE2 = m_ui->EditTRANSACTION_DATE2;
    Label2 = m_ui->Label2;
    Label6 = m_ui->Label6;
    EditTOTAL_VALUE1 = m_ui->EditTOTAL_VALUE1;
    EditTOTAL_VALUE2 = m_ui->EditTOTAL_VALUE2;
    EditNOTES1 = m_ui->EditNOTES1;
    EditNOTES2 = m_ui->EditNOTES2;

    m_in = new shopwork::AccountTab(this,
                                    {DataModule1 ? DataModule1->AccountMyCompany1 : nullptr, DBNavigator1, DBNavigator2, DBGrid1,
                                     EditTRANSACTION_DATE1, Label2, m_ui->EditTRANSACTION_DAT1, EditNOTES1,
                                     EditTOTAL_VALUE1, {Button3, Button4}},
                                    QStringLiteral("NOTES"));
    m_out = new shopwork::AccountTab(this,
                                     {DataModule1 ? DataModule1->AccountMyCompany2 : nullptr, DBNavigator3, DBNavigator4, DBGrid2,
                                      EditTRANSACTION_DATE2, Label6, m_ui->EditTRANSACTION_DAT2, EditNOTES2,
                                      EditTOTAL_VALUE2, {Button1, Button2}},
                                     QStringLiteral("NOTES"));
    const shopwork::DateAmountMessages messages{
        QStringLiteral("Invalid date!                                    "),
        QStringLiteral("Date Required!                                       "),
        QStringLiteral("Total paid required!                                 ")};
    for (shopwork::AccountTab* tab : {m_in, m_out}) {
        const bool in = tab == m_in;
        QFrame* panel = in ? Panel1 : Panel2;
        tab->setMessages(messages);
        tab->messageCaption = kCaption;
        tab->emptyListMessage = QStringLiteral("Any record available for updates                   ");
        tab->eraseQuestion = QStringLiteral("WARNING! DELETE RECORD! Are you sure?                   ");
        tab->guard = [this, in](NavigateBtn) { refuseMirrorRow(in); };
        tab->started = [panel, tab](NavigateBtn) {
            panel->setVisible(true);
            tab->controls().date->setFocus(Qt::OtherFocusReason);
        };
        tab->ended = [panel](NavigateBtn) { panel->setVisible(false); };
        tab->fill = [in](db::Dataset& ds) {
            ds.fieldByName(QStringLiteral("COD_TRANS_CUST"))->setAsInteger(0);
            ds.fieldByName(QStringLiteral("COD_TRANS_SUPP"))->setAsInteger(0);
            ds.fieldByName(QStringLiteral("DEPOSIT_DRAWL"))->setAsBoolean(in);
            ds.fieldByName(QStringLiteral("TRANSACTION"))
                ->setAsString(in ? QStringLiteral("OTHER RECEIVEMENT") : QStringLiteral("OTHER PAYMENT"));
        };
        (in ? DBGrid1 : DBGrid2)
            ->setColumns({{QStringLiteral("TRANSACTION_DATE"), QStringLiteral("DATE"), 90, true},
                          {QStringLiteral("NOTES_SHOWN"), QStringLiteral("TRANSACTION DESCRIPTION"), 440, true},
                          {QStringLiteral("TOTAL_VALUE"), QStringLiteral("TOTAL"), 90, true}});
        const auto& c = tab->controls();
        shopwork::enterMovesTo(c.date, c.amount);
        shopwork::enterMovesTo(c.amount, c.text);
        c.text->onKeyPress = [](QChar& key) {
            if (key == QChar(13))
                key = QChar(0);
        };
        panel->setVisible(false);
    }
    connect(Button3, &QPushButton::clicked, this, [] { widgets::guarded([] { shopwork::openPeriodDialog(QStringLiteral("My Account")); }); });
    connect(Button1, &QPushButton::clicked, this, [] { widgets::guarded([] { shopwork::openPeriodDialog(QStringLiteral("My Account")); }); });
    connect(Button4, &QPushButton::clicked, this, [this] { close(); });
    connect(Button2, &QPushButton::clicked, this, [this] { close(); });

    setupRecord(nullptr, nullptr, nullptr);
    setWindowTitle(QStringLiteral("My Money Manager"));
    PageControl1->setCurrentWidget(TabSheet2);
    RegisterWindow(kGlobalName, this);
}

TFormAccountMyCompany::~TFormAccountMyCompany()
{
    if (FindWindow(kGlobalName) == this)
        UnregisterWindow(kGlobalName);
    if (FormAccountMyCompany == this)
        FormAccountMyCompany = nullptr;
}

void TFormAccountMyCompany::refuseMirrorRow(bool in)
{
    db::Dataset* ds = (in ? m_in : m_out)->dataSet();
    if (!isLinked(ds->fieldByName(QStringLiteral("COD_TRANS_CUST")))
        && !isLinked(ds->fieldByName(QStringLiteral("COD_TRANS_SUPP"))))
        return;
    const QString notes = data::maskCardNumbers(ds->fieldByName(QStringLiteral("NOTES"))->asString());
    shopwork::say(MessageKind::MessageBox,
                  in ? QStringLiteral("This receivement ") + notes
                           + QStringLiteral(" can not be modified or deleted using this screen. Go in Customers "
                                            "Account for updates.")
                     : QStringLiteral("This payment ") + notes
                           + QStringLiteral(" can not be modified or deleted using this screen. Go in Suppliers "
                                            "Account for updates."),
                  kCaption);
    db::abort();
}

void TFormAccountMyCompany::becameActive()
{
    if (!DataModule1 || m_in->pending() || m_out->pending())
        return;
    // The money-out filter, set again (or the rows re-read under it); the money-in rows
    // re-read: the account windows may have written mirror rows meanwhile.
    shopwork::applyFilter(m_out->dataSet(), kMoneyOutFilter);
    if (db::Dataset* in = m_in->dataSet(); in && in->active())
        in->refresh();
    db::Dataset* company = DataModule1->Table8;
    QString name;
    if (company->active() && company->hasCurrent())
        name = company->fieldByName(QStringLiteral("COMPANY_NAME"))->asString();
    setWindowTitle(name + QStringLiteral("  -  My Money Manager"));
    for (shopwork::AccountTab* tab : {m_in, m_out})
        tab->showDate();
}

bool TFormAccountMyCompany::mayClose()
{
    return shopwork::mayCloseTabs({m_in, m_out}, kCaption);
}

bool TFormAccountMyCompany::eventFilter(QObject* watched, QEvent* event)
{
    // Alt+F4 closes this window, under the same refusal as Exit.
    if (event->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(event);
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && w->window() == this && widgets::isAltF4(ke->key(), ke->modifiers())) {
            close();
            return true;
        }
    }
    return RecordWindow::eventFilter(watched, event);
}

namespace shopwork {

TFormAccountMyCompany* createFormAccountMyCompany(QWidget* parent)
{
    if (!FormAccountMyCompany)
        FormAccountMyCompany = new TFormAccountMyCompany(parent);
    return FormAccountMyCompany;
}

} // namespace shopwork
