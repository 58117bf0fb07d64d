/*
 * Keeps the main window's supplier grid in step with the search edit. The validator turns the text
 * to upper case as it is typed. Each change of the text locates the first supplier whose name
 * begins with it, but only while the grid shows the suppliers-by-name source. Key presses of the
 * edit pass through the form's key filter first.
 */
#include "shell/ChildSearch2.h"
#include "ui_ChildSearch2.h"

#include "data/DataModule1.h"
#include "shell/ShellHelpers.h"
#include "shell/UnitMain.h"

#include <QKeyEvent>

TFormSearchSupplier::TFormSearchSupplier(QWidget* owner) : TChildForm(owner), m_ui(std::make_unique<Ui_TFormSearchSupplier>())
{
    m_ui->setupUi(this);
    Label1 = m_ui->Label1;
    Edit1 = m_ui->Edit1;
    shell::paintBarBackground(this);
    Edit1->setValidator(new widgets::UpperCaseValidator(Edit1));
    // The edit's key presses come to eventFilter, so that FormKeyDown can drop Alt+F4 there.
    Edit1->installEventFilter(this);
    connect(Edit1, &QLineEdit::textChanged, this, [this] { widgets::guarded([&] { Edit1Change(); }); });
}

bool TFormSearchSupplier::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress
        && widgets::keyDropped(static_cast<QKeyEvent*>(event), this, &TFormSearchSupplier::FormKeyDown))
        return true;
    return TChildForm::eventFilter(watched, event);
}

void TFormSearchSupplier::FormKeyDown(int& key, Qt::KeyboardModifiers shift)
{
    if (widgets::isAltF4(key, shift))
        key = 0;
}

void TFormSearchSupplier::Edit1Change()
{
    const QString text = Edit1->text();
    TDataModule1* dm = DataModule1;
    // An edit holding text leaves the position alone whenever the main grid shows another source,
    // or when the data module or main window is missing.
    if (text.isEmpty() || !dm || !FormMain || FormMain->DBGrid1->dataSource() != dm->SupplierByName)
        return; // an emptied edit leaves the grid where it is
    // A literal, case-sensitive prefix.
    dm->Table21->locate(QStringLiteral("SUPPLIER_NAME"), text, db::PartialKey);
}

void TFormSearchSupplier::startAgain() { Edit1->clear(); }

TFormSearchSupplier::~TFormSearchSupplier() = default;
