/*
 * Lets the user attach a group from the group list to the open service order. The list is
 * DataModule1's Table20, reached through this window's own GroupByName source. Each activation
 * repaints the window and rebuilds Memo1 from the order's group cursor, Table16. A cell click
 * copies the current group into the order through copyGroupToOrder, retrying on database errors
 * when the post-error handler asks for it. It then appends the group's name, refreshes the order's
 * cursors and recomputes the totals.
 */
#include "shopwork/UnitServiceGroup.h"

#include "ui_UnitServiceGroup.h"

#include "data/DataModule1.h"
#include "data/OpenOrder.h"
#include "data/ServiceTotals.h"
#include "data/WindowRegistry.h"
#include "platform/db/DataSource.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"
#include "platform/widgets/DBGrid.h"
#include "data/OtherWindows.h"
#include "platform/widgets/WindowHelpers.h"
#include "shopwork/GroupCopy.h"

#include <QPlainTextEdit>
#include <QPushButton>

TFormServiceGroup* FormServiceGroup = nullptr;

namespace {

const QString kGlobalName = QStringLiteral("FormServiceGroup");

// The full name of a group, from the group list's cursor (without moving it).
QString groupName(qint64 code)
{
    return DataModule1->Table20->lookup(QStringLiteral("COD_GROUP"), {code}, QStringLiteral("GROUP_NAME")).toString();
}

} // namespace

TFormServiceGroup::TFormServiceGroup(QWidget* parent)
    : RecordWindow(parent), m_ui(std::make_unique<Ui_TFormServiceGroup>())
{
    m_ui->setupUi(this);
    setObjectName(kGlobalName);
    DBGrid1 = m_ui->DBGrid1;
    Memo1 = m_ui->Memo1;
    Button1 = m_ui->Button1;
    Button2 = m_ui->Button2;

    // The picker's own data source on the group list's cursor.
    GroupByName = new db::DataSource(this);
    GroupByName->setObjectName(QStringLiteral("GroupByName"));
    if (DataModule1)
        GroupByName->setDataSet(DataModule1->Table20);
    DBGrid1->setDataSource(GroupByName);
    DBGrid1->setColumns({{QStringLiteral("GROUP_NAME"), QStringLiteral("GROUP NAME"), 240, true},
                         {QStringLiteral("COD_GROUP"), QStringLiteral("COD."), -1, false}});
    connect(DBGrid1, &QAbstractItemView::clicked, this, [this] { widgets::guarded([this] { groupClicked(); }); });
    connect(Button1, &QPushButton::clicked, this, [this] { close(); });
    connect(Button2, &QPushButton::clicked, this, [] { windows::showModal(QStringLiteral("FormGroup")); });

    setupRecord(nullptr, nullptr, nullptr);
    setNoTitleBarButtons();
    RegisterWindow(kGlobalName, this);
}

TFormServiceGroup::~TFormServiceGroup()
{
    if (FindWindow(kGlobalName) == this)
        UnregisterWindow(kGlobalName);
    if (FormServiceGroup == this)
        FormServiceGroup = nullptr;
}

void TFormServiceGroup::becameActive()
{
    setStyleSheet(QStringLiteral("TFormServiceGroup { background-color: aqua; }"));
    listOrderGroups();
}

void TFormServiceGroup::listOrderGroups()
{
    // Cleared first, so with no open order, no DataModule1 or an inactive group cursor the list
    // stays empty.
    Memo1->clear();
    const auto order = data::openOrderNumber();
    if (!order || !DataModule1)
        return;
    // The order's groups as its group grid lists them, read without moving that grid.
    db::Dataset* groups = DataModule1->Table16;
    if (!groups->active())
        return;
    QStringList names;
    constexpr int kBatch = 50;
    // Reads 50 rows at a time, each batch starting after the last row of the one before. For 120
    // groups that is 50, 50 and 20, and the short batch ends the loop. For exactly 100 groups a
    // third read comes back empty and ends it.
    std::vector<db::Record> rows = groups->rowsAfter(nullptr, kBatch);
    while (!rows.empty()) {
        for (const db::Record& row : rows) {
            QVariant code;
            // withRecord makes the field read as that row's value; rows with a null COD_GROUP are
            // left out.
            groups->withRecord(row, [&] { code = groups->fieldByName(QStringLiteral("COD_GROUP"))->value(); });
            if (!code.isNull())
                names << groupName(code.toLongLong());
        }
        if (int(rows.size()) < kBatch)
            break;
        const db::Record last = rows.back();
        rows = groups->rowsAfter(&last, kBatch);
    }
    Memo1->setPlainText(names.join(QLatin1Char('\n')));
}

void TFormServiceGroup::groupClicked()
{
    db::Dataset* list = GroupByName->dataSet();
    if (!list || !list->active() || !list->hasCurrent())
        return;
    const QVariant code = list->fieldByName(QStringLiteral("COD_GROUP"))->value();
    const auto order = data::openOrderNumber();
    if (code.isNull() || !order)
        return;
    const qint64 group = code.toLongLong();

    shopwork::GroupCopyResult result;
    // Loops until the copy succeeds. After an error the post-error handler may set Retry; any
    // other answer, Abort by default, returns without changing anything here.
    for (;;) {
        try {
            result = shopwork::copyGroupToOrder(*DataModule1->ABSDatabase, *order, group);
            break;
        } catch (const db::DbError& e) {
            // Rolled back by now: the question waits with no write lock held, and a retry
            // copies the group again from the start.
            db::DataAction action = db::DataAction::Abort;
            DataModule1->Table1PostError(*DataModule1->Table16, e, action);
            if (action != db::DataAction::Retry)
                return;
        }
    }
    // A false attached means the order already has this group: only the message shows, and Memo1
    // and the cursors are left as they were.
    if (!result.attached) {
        shopwork::say(shopwork::MessageKind::MessageBox,
                      QStringLiteral("Group already exist in your service!                    "),
                      QStringLiteral("Service Group"));
        return;
    }
    // The totals are recomputed after the order's lines have been refreshed with the new group
    // current.
    Memo1->appendPlainText(groupName(group));
    data::refreshOpenOrderLines(group);
    RecalcServiceTotals();
}

namespace shopwork {

// The window is made once; later calls return the same one.
TFormServiceGroup* createFormServiceGroup(QWidget* parent)
{
    if (!FormServiceGroup)
        FormServiceGroup = new TFormServiceGroup(parent);
    return FormServiceGroup;
}

} // namespace shopwork
