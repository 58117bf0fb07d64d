/*
 * Builds the service group manager. The top grid lists the groups, and EditGROUP edits a group's
 * name under the record window's bars. Two lower grids show the current group's part and labor
 * template lines. Those lines are edited on Panel2. addLine and editLine open the panel on the
 * part or labor cursor, saveLine posts, and exitLine cancels; both then close the panel and bring
 * the group grid back. Which kind of line the panel holds is read back from Label4's visibility,
 * which openPanel sets, so openPanel must run before saveLine or exitLine. Enter steps through the
 * panel's fields and, on SAVE, saves.
 */
#include "shopwork/UnitGroup.h"

#include "ui_UnitGroup.h"

#include "data/DataModule1.h"
#include "data/WindowRegistry.h"
#include "platform/db/DataSource.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"
#include "platform/widgets/DBEdit.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/ScreenFit.h"
#include "platform/widgets/WindowHelpers.h"
#include "shopwork/RecordEdits.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

TFormGroup* FormGroup = nullptr;

namespace {

using shopwork::MessageKind;

const QString kGlobalName = QStringLiteral("FormGroup");

// Both the main Return key and the keypad Enter count.
bool isEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

} // namespace

TFormGroup::TFormGroup(QWidget* parent) : RecordWindow(parent), m_ui(std::make_unique<Ui_TFormGroup>())
{
    m_ui->setupUi(this);
    setObjectName(kGlobalName);
    DBNavigator1 = m_ui->DBNavigator1;
    DBNavigator2 = m_ui->DBNavigator2;
    DBGrid1 = m_ui->DBGrid1;
    DBGrid2 = m_ui->DBGrid2;
    DBGrid3 = m_ui->DBGrid3;
    EditGROUP = m_ui->EditGROUP;
    ButtonADD_PART = m_ui->ButtonADD_PART;
    ButtonEDIT_PART = m_ui->ButtonEDIT_PART;
    ButtonDELETE_PART = m_ui->ButtonDELETE_PART;
    ButtonADD_LABOR = m_ui->ButtonADD_LABOR;
    ButtonEDIT_LABOR = m_ui->ButtonEDIT_LABOR;
    ButtonDELETE_LABOR = m_ui->ButtonDELETE_LABOR;
    Panel2 = m_ui->Panel2;
    Label4 = m_ui->Label4;
    DBEdit1 = m_ui->DBEdit1;
    DBEdit2 = m_ui->DBEdit2;
    DBEdit3 = m_ui->DBEdit3;
    DBEdit4 = m_ui->DBEdit4;
    Button1 = m_ui->Button1;
    Button2 = m_ui->Button2;

    TDataModule1* dm = DataModule1;
    db::DataSource* groups = dm ? dm->GroupByName : nullptr;
    DBGrid1->setDataSource(groups);
    DBGrid1->setColumns({{QStringLiteral("GROUP_NAME"), QStringLiteral("GROUP NAME"), 230, true},
                         {QStringLiteral("COD_GROUP"), QString(), -1, false}});
    DBGrid2->setDataSource(dm ? dm->GroupAutFillPart : nullptr);
    DBGrid2->setColumns({{QStringLiteral("COD_NUMBER"), QStringLiteral("PART NUMBER"), 130, true},
                         {QStringLiteral("QTY"), QString(), 60, true},
                         {QStringLiteral("DESCRIPTION"), QString(), 300, true},
                         {QStringLiteral("PRICE"), QString(), 80, true}});
    DBGrid3->setDataSource(dm ? dm->GroupAutFillLab : nullptr);
    DBGrid3->setColumns({{QStringLiteral("QTY"), QString(), 60, true},
                         {QStringLiteral("DESCRIPTION"), QString(), 430, true},
                         {QStringLiteral("PRICE"), QString(), 80, true}});

    EditGROUP->setDataSource(groups);
    EditGROUP->setDataField(QStringLiteral("GROUP_NAME"));
    EditGROUP->setCharCase(widgets::CharCase::Upper);
    // All four panel edits force upper case, as the group name does.
    for (DBEdit* e : {DBEdit1, DBEdit2, DBEdit3, DBEdit4})
        e->setCharCase(widgets::CharCase::Upper);
    // The quantity and the price take plain amounts only, typed or pasted.
    DBEdit2->setPlainAmount(true);
    DBEdit4->setPlainAmount(true);
    // Only the fields are fixed here; openPanel gives the edits their data source each time the
    // panel opens.
    DBEdit1->setDataField(QStringLiteral("COD_NUMBER"));
    DBEdit2->setDataField(QStringLiteral("QTY"));
    DBEdit3->setDataField(QStringLiteral("DESCRIPTION"));
    DBEdit4->setDataField(QStringLiteral("PRICE"));

    // run turns a member function pointer into a slot that calls it on this window inside
    // widgets::guarded; SAVE and EXIT use it because they take no argument, while the other
    // buttons pass part as true or false.
    const auto run = [this](auto f) { return [this, f] { widgets::guarded([this, f] { (this->*f)(); }); }; };
    connect(ButtonADD_PART, &QPushButton::clicked, this, [this] { widgets::guarded([this] { addLine(true); }); });
    connect(ButtonADD_LABOR, &QPushButton::clicked, this, [this] { widgets::guarded([this] { addLine(false); }); });
    connect(ButtonEDIT_PART, &QPushButton::clicked, this, [this] { widgets::guarded([this] { editLine(true); }); });
    connect(ButtonEDIT_LABOR, &QPushButton::clicked, this, [this] { widgets::guarded([this] { editLine(false); }); });
    connect(ButtonDELETE_PART, &QPushButton::clicked, this, [this] { widgets::guarded([this] { deleteLine(true); }); });
    connect(ButtonDELETE_LABOR, &QPushButton::clicked, this,
            [this] { widgets::guarded([this] { deleteLine(false); }); });
    connect(Button1, &QPushButton::clicked, this, run(&TFormGroup::saveLine));
    connect(Button2, &QPushButton::clicked, this, run(&TFormGroup::exitLine));

    setupRecord(groups, DBNavigator1, DBNavigator2);
    // Wider than an 800-pixel screen: there it opens inside the work area, and scrolls.
    widgets::fitToScreenWhenShown(this);
    setupBars(false);
    // The first bar shows only Insert and Delete.
    DBNavigator1->setVisibleButtons({nbInsert, nbDelete});
    setCaptions(QStringLiteral("Service Groups"), QStringLiteral("NEW GROUP"));
    // The caption the window is made with; Save and Cancel set the one above.
    setWindowTitle(QStringLiteral("GROUP MANAGER"));
    setValidation(MessageKind::MessageBox, QStringLiteral("Service group"));
    setCloseMessages(QStringLiteral("Service Group Records"),
                     QStringLiteral("You are editing informations. Please click save or cancel and then exit"));
    // Both bars start enabled; the data module switches them from the first insert or edit.
    DBNavigator1->setEnabled(true);
    DBNavigator2->setEnabled(true);
    RegisterWindow(kGlobalName, this);
}

TFormGroup::~TFormGroup()
{
    if (FindWindow(kGlobalName) == this)
        UnregisterWindow(kGlobalName);
    if (FormGroup == this)
        FormGroup = nullptr;
}

db::Dataset* TFormGroup::partLines() const { return DataModule1 ? DataModule1->Table41 : nullptr; }
db::Dataset* TFormGroup::laborLines() const { return DataModule1 ? DataModule1->Table42 : nullptr; }
// openPanel hides Label4 only for a labor line, and closePanel shows it again, so with the panel
// closed this returns the part lines.
db::Dataset* TFormGroup::openLines() const { return Label4->isVisibleTo(Panel2) ? partLines() : laborLines(); }

// ---- the groups ----

void TFormGroup::becameActive()
{
    // The six line buttons are enabled only for a current group with a non-empty name; an empty
    // table or a blank new group disables them.
    db::Dataset* ds = dataSet();
    const bool named = ds && ds->active() && ds->hasCurrent()
        && !ds->fieldByName(QStringLiteral("GROUP_NAME"))->asString().isEmpty();
    for (QPushButton* b : {ButtonADD_PART, ButtonEDIT_PART, ButtonDELETE_PART, ButtonADD_LABOR, ButtonEDIT_LABOR,
                           ButtonDELETE_LABOR})
        b->setEnabled(named);
}

void TFormGroup::afterBrowseAction(NavigateBtn button)
{
    // Only Insert unlocks the name edit; afterSaveOrCancel locks it again, so the name can be
    // typed only between an Insert from the bar and its Save or Cancel.
    if (button != nbInsert)
        return;
    EditGROUP->setEnabled(true);
    EditGROUP->setFocus(Qt::OtherFocusReason);
}

void TFormGroup::validateRecord()
{
    if (EditGROUP->text().isEmpty())
        refuse(EditGROUP, QStringLiteral("Group required!                                    "));
}

void TFormGroup::afterSaveOrCancel(NavigateBtn, bool) { EditGROUP->setEnabled(false); }

void TFormGroup::deleteGuard()
{
    db::Dataset* ds = dataSet();
    // Without a current group there is nothing to delete, and the delete is aborted.
    if (!ds || !ds->hasCurrent())
        db::abort();
    const QVariant code = ds->fieldByName(QStringLiteral("COD_GROUP"))->value();
    // Any order that uses the group keeps it.
    if (!DataModule1->Table29->lookup(QStringLiteral("COD_GROUP"), {code}, QStringLiteral("COD_GROUP")).isNull()) {
        shopwork::say(MessageKind::InformationDialog,
                      ds->fieldByName(QStringLiteral("GROUP_NAME"))->asString() + QLatin1Char('\n')
                          + QStringLiteral("WARNING! This group can not be deleted. Exist services using this group. If "
                                           "you really need to delete this group, first delete all services associated "
                                           "with this group."));
        db::abort();
    }
}

QString TFormGroup::eraseQuestion()
{
    // The question takes the group name from the edit and puts it on a line of its own.
    return QStringLiteral("WARNING! Are you sure you want to delete the group ") + QLatin1Char('\n')
        + EditGROUP->text() + QStringLiteral(" ? ");
}

bool TFormGroup::mayClose()
{
    // A template line left open on the panel is dropped first, as EXIT drops it.
    if (linePanelOpen())
        exitLine();
    return RecordWindow::mayClose();
}

// ---- the template lines ----

bool TFormGroup::linePanelOpen() const { return Panel2->isVisibleTo(this); }

void TFormGroup::openPanel(bool part)
{
    // The four panel edits are switched to the chosen source together, so no edit stays bound to
    // the other kind of line.
    db::DataSource* source = part ? DataModule1->GroupAutFillPart : DataModule1->GroupAutFillLab;
    for (DBEdit* e : {DBEdit1, DBEdit2, DBEdit3, DBEdit4})
        e->setDataSource(source);
    // A labor line has no part number, so the label and its edit are hidden. That visibility is
    // what openLines and saveLine later read.
    Label4->setVisible(part);
    DBEdit1->setVisible(part);
    // At the left edge of the parts grid, where the group list stood.
    Panel2->move(DBGrid2->x() - Panel2->width() - 12, DBGrid1->y());
    // The focus goes to the panel before the group list hides, so that it never passes
    // through another control on the way.
    Panel2->show();
    (part ? DBEdit1 : DBEdit2)->setFocus(Qt::OtherFocusReason);
    DBGrid1->hide();
}

void TFormGroup::closePanel()
{
    // Restores the label and the part number edit for the next opening. The focus moves to the
    // group grid before the panel hides, the same order openPanel uses.
    Label4->show();
    DBEdit1->show();
    DBGrid1->show();
    DBGrid1->setFocus(Qt::OtherFocusReason);
    Panel2->hide();
}

void TFormGroup::addLine(bool part)
{
    db::Dataset* groups = dataSet();
    db::Dataset* lines = part ? partLines() : laborLines();
    // Returns silently when either cursor is missing or not open, before the panel is shown.
    if (!groups || !lines || !groups->active() || !lines->active())
        return;
    // The group code is read before the panel opens and the append; with no current group it stays
    // a null value.
    const QVariant group = groups->hasCurrent() ? groups->fieldByName(QStringLiteral("COD_GROUP"))->value() : QVariant();
    openPanel(part);
    // The new line gets the current group's code. A labor line's part number is cleared.
    lines->append();
    lines->fieldByName(QStringLiteral("COD_GROUP"))->setValue(group);
    if (!part)
        lines->fieldByName(QStringLiteral("COD_NUMBER"))->clear();
}

void TFormGroup::editLine(bool part)
{
    db::Dataset* lines = part ? partLines() : laborLines();
    if (!lines || !lines->active() || !lines->hasCurrent())
        return;
    // A grid without a current line shows an empty part number (labor: quantity).
    if (lines->fieldByName(part ? QStringLiteral("COD_NUMBER") : QStringLiteral("QTY"))->asString().isEmpty())
        return;
    openPanel(part);
    // The panel is opened first, then the cursor goes into edit on the current line.
    lines->edit();
}

void TFormGroup::deleteLine(bool part)
{
    db::Dataset* lines = part ? partLines() : laborLines();
    if (!lines || !lines->active() || !lines->hasCurrent())
        return;
    // Both cursors are refreshed, then hasCurrent is asked again; nothing is deleted if the cursor
    // has no current line after the refresh.
    partLines()->refresh();
    laborLines()->refresh();
    if (lines->hasCurrent())
        lines->deleteRecord();
}

void TFormGroup::saveLine()
{
    // The part number is required only while the panel holds a part line; the other three fields
    // are always required.
    const bool part = Label4->isVisibleTo(Panel2);
    struct Required {
        DBEdit* edit;
        bool applies;
    };
    for (const Required& r : {Required{DBEdit1, part}, Required{DBEdit2, true}, Required{DBEdit3, true},
                              Required{DBEdit4, true}}) {
        if (r.applies && r.edit->text().isEmpty()) {
            // One message serves for any empty field, and then the save is aborted.
            shopwork::say(MessageKind::PlainMessage, QStringLiteral("Field required"));
            db::abort();
        }
    }
    // A pasted text that is no number is refused with the field's message before the post.
    shopwork::takeAmounts({DBEdit2, DBEdit4});
    // After the post the panel closes, and both line cursors are refreshed so the two grids show
    // the saved line.
    db::Dataset* lines = openLines();
    lines->post();
    closePanel();
    partLines()->refresh();
    laborLines()->refresh();
}

void TFormGroup::exitLine()
{
    db::Dataset* lines = openLines();
    // Cancel is called only while the cursor is inserting or editing; the panel closes either way.
    if (lines && lines->active() && lines->isEditing())
        lines->cancel();
    closePanel();
}

// With the panel open, Enter moves DBEdit1, DBEdit2, DBEdit3, DBEdit4, then SAVE. Setting key to 0
// swallows it. On a labor line the chain starts at DBEdit2, where openPanel put the focus. Enter
// on SAVE saves; on EXIT it is left alone.
void TFormGroup::formKeyDown(int& key, Qt::KeyboardModifiers)
{
    if (!isEnter(key) || !linePanelOpen())
        return;
    QWidget* at = focusWidget();
    QWidget* next = nullptr;
    if (at == DBEdit1)
        next = DBEdit2;
    else if (at == DBEdit2)
        next = DBEdit3;
    else if (at == DBEdit3)
        next = DBEdit4;
    else if (at == DBEdit4)
        next = Button1;
    if (next) {
        next->setFocus(Qt::TabFocusReason);
        key = 0;
    } else if (at == Button1) {
        key = 0;
        saveLine();
    }
}

namespace shopwork {

TFormGroup* createFormGroup(QWidget* parent)
{
    // Made once; later calls return the same window and ignore their parent argument.
    if (!FormGroup)
        FormGroup = new TFormGroup(parent);
    return FormGroup;
}

} // namespace shopwork
