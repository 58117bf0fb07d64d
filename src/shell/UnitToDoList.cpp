#include "shell/UnitToDoList.h"

#include "data/DataModule1.h"
#include "data/WindowRegistry.h"
#include "platform/db/DataSource.h"
#include "platform/db/Dataset.h"
#include "platform/db/TextWidth.h"
#include "platform/ui/Dialogs.h"
#include "platform/widgets/DBMemo.h"
#include "platform/widgets/DBNavigator.h"
#include "platform/widgets/WindowHelpers.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

TFormToDoList* FormToDoList = nullptr;

namespace {
const QString kGlobalName = QStringLiteral("FormToDoList");
} // namespace

TFormToDoList::TFormToDoList(QWidget* parent) : GuardedDialog(parent)
{
    setObjectName(kGlobalName);
    setWindowTitle(QStringLiteral("MY TO-DO-LIST "));
    // A single border and the system menu only.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(274, 447);
    QPalette silver = palette();
    silver.setColor(QPalette::Window, QColor(192, 192, 192));
    setPalette(silver);
    setAutoFillBackground(true);

    db::DataSource* source = DataModule1 ? DataModule1->ToDoList : nullptr;

    DBNavigator1 = new DBNavigator(this);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    DBNavigator1->setVisibleButtons({nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbPost, nbCancel});
    DBNavigator1->setDataSource(source);
    // The bar's pictures, as signs that fit nine buttons in the window's width; the hints
    // name each button.
    const std::pair<NavigateBtn, const char16_t*> signs[] = {
        {nbFirst, u"|\u25C0"}, {nbPrior, u"\u25C0"}, {nbNext, u"\u25B6"},  {nbLast, u"\u25B6|"}, {nbInsert, u"+"},
        {nbDelete, u"\u2212"}, {nbEdit, u"\u25B2"},  {nbPost, u"\u2713"}, {nbCancel, u"\u2717"},
    };
    for (const auto& [button, sign] : signs)
        DBNavigator1->setCaption(button, QString::fromUtf16(sign));

    Label1 = new QLabel(QStringLiteral("DESCRIPTION"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);

    DBMemo1 = new DBMemo(this);
    DBMemo1->setObjectName(QStringLiteral("DBMemo1"));
    DBMemo1->setFixedSize(257, 360);
    QPalette tip = DBMemo1->palette();
    tip.setColor(QPalette::Base, tip.color(QPalette::ToolTipBase));
    tip.setColor(QPalette::Text, tip.color(QPalette::ToolTipText));
    DBMemo1->setPalette(tip);
    DBMemo1->setDataSource(source);
    DBMemo1->setDataField(QStringLiteral("DESCRIPTION"));
    // Called for each key typed into the memo; the key is passed by reference but is left as it
    // is.
    DBMemo1->onKeyPress = [this](QChar& key) { DBMemo1KeyPress(key); };
    Label1->setBuddy(DBMemo1);

    Label2 = new QLabel(QStringLiteral("Don't Forget..."), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setAlignment(Qt::AlignCenter);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->setSpacing(4);
    layout->addWidget(DBNavigator1);
    layout->addWidget(Label1);
    layout->addWidget(DBMemo1, 0, Qt::AlignHCenter);
    layout->addWidget(Label2);

    // Key preview: the window sees every key of its controls first.
    qApp->installEventFilter(this);
    RegisterWindow(kGlobalName, this);
}

TFormToDoList::~TFormToDoList()
{
    qApp->removeEventFilter(this);
    // Only if the registry still names this window, so another window registered under the same
    // name stays registered.
    if (FindWindow(kGlobalName) == this)
        UnregisterWindow(kGlobalName);
    if (FormToDoList == this)
        FormToDoList = nullptr;
}

void TFormToDoList::DBMemo1KeyPress(QChar& key)
{
    Q_UNUSED(key); // the memo's own limit refuses a further character
    // The test is for equality, so the message appears only once the note is full: with 499
    // characters a typed key passes silently, and with 500 each further key brings the message.
    if (db::charCount(DBMemo1->text()) == kMaxChars)
        ui::messageBox(QStringLiteral("The minimal space is consumed! You have 500 caracters for use."),
                       QStringLiteral("To do List"), ui::Icon::Information, ui::Ok);
}

bool TFormToDoList::FormCloseQuery()
{
    db::Dataset* notes = DBMemo1->dataSource() ? DBMemo1->dataSource()->dataSet() : nullptr;
    // A missing source or dataset counts as Inactive; any state other than Insert or Edit lets the
    // window close.
    const db::DataSetState state = notes ? notes->state() : db::DataSetState::Inactive;
    if (state == db::DataSetState::Insert) {
        ui::messageBox(QStringLiteral("You are inserting new informations. Please click save our cancel and then exit"),
                       QStringLiteral("TO DO LIST"), ui::Icon::Information, ui::Ok);
        return false;
    }
    if (state == db::DataSetState::Edit) {
        ui::messageBox(QStringLiteral("You are changing informations. Please click save or cancel and then exit"),
                       QStringLiteral("TO DO LIST"), ui::Icon::Information, ui::Ok);
        return false;
    }
    return true;
}

void TFormToDoList::FormKeyDown(int& key, Qt::KeyboardModifiers shift)
{
    // Zeroing the key through the reference is how a dropped key is reported back to keyDropped in
    // eventFilter.
    if (widgets::isAltF4(key, shift))
        key = 0;
}

bool TFormToDoList::eventFilter(QObject* watched, QEvent* event)
{
    // ShortcutOverride is filtered as well as KeyPress, so a key bound to a shortcut reaches the
    // guard before the shortcut acts.
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return false;
    auto* w = qobject_cast<QWidget*>(watched);
    // Objects that are not widgets, and widgets of other windows, pass on untouched.
    if (!w || w->window() != this)
        return false;
    if (widgets::keyDropped(static_cast<QKeyEvent*>(event), this, &TFormToDoList::FormKeyDown)) {
        // Accepted and answered true, so the event goes no further, neither to the widget nor to a
        // shortcut.
        event->accept();
        return true;
    }
    return false;
}
