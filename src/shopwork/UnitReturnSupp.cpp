/*
 * Shows the suppliers in name order in a grid on DataModule1's SupplierByName source, and hands a
 * clicked row to a callback. pickFor stores the callback, shows the window through its registry
 * name, and drops the callback again when that call returns. A cell click reads the current row
 * into a PickedSupplier, passes it to the stored callback and closes the window.
 */
#include "shopwork/UnitReturnSupp.h"

#include "ui_UnitReturnSupp.h"

#include "data/DataModule1.h"
#include "data/WindowRegistry.h"
#include "platform/db/DataSource.h"
#include "platform/db/Dataset.h"
#include "platform/widgets/DBGrid.h"
#include "data/OtherWindows.h"
#include "platform/widgets/WindowHelpers.h"

TFormSuppRetSelect* FormSuppRetSelect = nullptr;

namespace {

const QString kGlobalName = QStringLiteral("FormSuppRetSelect");

} // namespace

TFormSuppRetSelect::TFormSuppRetSelect(QWidget* parent)
    : RecordWindow(parent), m_ui(std::make_unique<Ui_TFormSuppRetSelect>())
{
    m_ui->setupUi(this);
    setObjectName(kGlobalName);
    DBGrid1 = m_ui->DBGrid1;

    DBGrid1->setDataSource(DataModule1 ? DataModule1->SupplierByName : nullptr);
    DBGrid1->setColumns({{QStringLiteral("COD_SUPPLIER"), QStringLiteral("COD SUPPLIER"), 87, true},
                         {QStringLiteral("SUPPLIER_NAME"), QString(), 222, true}});
    // Only a data cell picks: the headers and the empty part of the grid do not.
    connect(DBGrid1, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            DBGrid1CellClick();
    });

    // No record is changed here: the window only browses, and closes freely.
    setupRecord(nullptr, nullptr, nullptr);
    setWindowTitle(QStringLiteral("Supplier Select"));
    RegisterWindow(kGlobalName, this);
}

TFormSuppRetSelect::~TFormSuppRetSelect()
{
    // Only this window's own registration and global pointer are cleared, so a newer instance
    // keeps its own.
    if (FindWindow(kGlobalName) == this)
        UnregisterWindow(kGlobalName);
    if (FormSuppRetSelect == this)
        FormSuppRetSelect = nullptr;
}

void TFormSuppRetSelect::pickFor(Target target)
{
    m_target = std::move(target);
    // Clears m_target however pickFor ends, including by an exception, so a click after this call
    // returns reaches no old callback.
    struct Forget {
        Target& t;
        ~Forget() { t = nullptr; }
    } forget{m_target};
    windows::showPlaced(kGlobalName);
}

void TFormSuppRetSelect::DBGrid1CellClick()
{
    widgets::guarded([this] {
        // The picker closes whatever the target makes of the pick.
        struct CloseAfter {
            TFormSuppRetSelect* w;
            ~CloseAfter() { w->close(); }
        } closeAfter{this};
        // The close also runs on each early return below: no dataset, no current row or a null
        // code close the picker with nothing picked.
        db::Dataset* ds = DBGrid1->dataSet();
        if (!ds || !ds->active() || !ds->hasCurrent())
            return;
        shopwork::PickedSupplier picked;
        db::Field* code = ds->fieldByName(QStringLiteral("COD_SUPPLIER"));
        picked.code = code->value();
        picked.codeText = code->displayText();
        picked.name = ds->fieldByName(QStringLiteral("SUPPLIER_NAME"))->asString();
        if (picked.code.isNull())
            return;
        // The callback is copied first, so the one being called stays whole even if it changes
        // m_target while it runs.
        if (Target target = m_target)
            target(picked);
    });
}

namespace shopwork {

TFormSuppRetSelect* createFormSuppRetSelect(QWidget* parent)
{
    if (!FormSuppRetSelect)
        FormSuppRetSelect = new TFormSuppRetSelect(parent);
    return FormSuppRetSelect;
}

} // namespace shopwork
