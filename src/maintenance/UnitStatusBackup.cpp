/*
 * Builds the last-backup window in code: an icon, plus three rows, each a bold caption and a
 * DBText bound to a field of DataModule1->Backup. Each show and each activation move Table22 to
 * its last row. An event filter installed on the whole application gives the window a key preview.
 * Every key press or shortcut check aimed at a widget of this window goes through FormKeyDown
 * first, which clears Alt+F4.
 */
#include "maintenance/UnitStatusBackup.h"

#include "data/DataModule1.h"
#include "data/WindowRegistry.h"
#include "maintenance/UnitCopiaBackup.h"
#include "platform/widgets/DBText.h"
#include "platform/widgets/WindowHelpers.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QStyle>

TFormStatusBackup* FormStatusBackup = nullptr;

namespace {
const QString kGlobalName = QStringLiteral("FormStatusBackup");
} // namespace

TFormStatusBackup::TFormStatusBackup(QWidget* parent) : QDialog(parent)
{
    // Client area 815 by 155: the rows start at 30 and step by 34 (tops 30, 64 and 98), so with a
    // height of 22 the last row ends at 120, inside the window.
    maintenance::setUpFixedWindow(this, kGlobalName, QStringLiteral("Last Backup"), QSize(815, 155));

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(16, 16, 120, 120);
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setPixmap(style()->standardIcon(QStyle::SP_DriveHDIcon).pixmap(96, 96));

    QFont bold = font();
    bold.setBold(true);
    // One entry per row: where to store the caption and value widgets, their object names, the
    // caption text and the data field.
    const struct {
        QLabel** caption;
        const char* captionName;
        const char* text;
        DBText** value;
        const char* valueName;
        const char* field;
    } lines[] = {
        {&Label1, "Label1", "Processed date:", &DBText1, "DBText1", "DATE_TRANSACTION"},
        {&Label2, "Label2", "Status:", &DBText2, "DBText2", "STATUS_BACKUP"},
        {&Label3, "Label3", "Hours:", &DBText3, "DBText3", "HOURS_BACKUP"},
    };
    int top = 30;
    for (const auto& l : lines) {
        auto* caption = new QLabel(QString::fromLatin1(l.text), this);
        caption->setObjectName(QString::fromLatin1(l.captionName));
        caption->setGeometry(150, top, 120, 22);
        caption->setFont(bold);
        *l.caption = caption;
        auto* value = new DBText(this);
        value->setObjectName(QString::fromLatin1(l.valueName));
        value->setGeometry(275, top, 525, 22);
        // Without DataModule1, the value controls get only their field names and no data source.
        if (DataModule1)
            value->setDataSource(DataModule1->Backup);
        value->setDataField(QString::fromLatin1(l.field));
        *l.value = value;
        top += 34;
    }
    // The filter sees events of every widget in the application; eventFilter acts only on those
    // whose top-level window is this one.
    qApp->installEventFilter(this);
    RegisterWindow(kGlobalName, this);
}

TFormStatusBackup::~TFormStatusBackup()
{
    // Unregisters only while the registry still names this window, so a newer window under the
    // same name stays registered.
    if (FindWindow(kGlobalName) == this)
        UnregisterWindow(kGlobalName);
    if (FormStatusBackup == this)
        FormStatusBackup = nullptr;
}

void TFormStatusBackup::FormActivate()
{
    // Does nothing while DataModule1 is missing or Table22 is closed.
    if (DataModule1 && DataModule1->Table22->active())
        DataModule1->Table22->last();
}

void TFormStatusBackup::FormKeyDown(int& key, Qt::KeyboardModifiers shift)
{
    // Setting key to 0 is how this guard drops a key.
    if (widgets::isAltF4(key, shift))
        key = 0;
}

void TFormStatusBackup::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Runs on show as well as on activation, so the cursor reaches the last row as soon as the
    // window appears.
    widgets::guarded([this] { FormActivate(); });
}

bool TFormStatusBackup::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate)
        widgets::guarded([this] { FormActivate(); });
    return QDialog::event(event);
}

bool TFormStatusBackup::eventFilter(QObject* watched, QEvent* event)
{
    // Key preview: the window's key guard sees every key of the window first.
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && w->window() == this
            && widgets::keyDropped(static_cast<QKeyEvent*>(event), this, &TFormStatusBackup::FormKeyDown)) {
            event->accept();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

namespace maintenance {

TFormStatusBackup* createFormStatusBackup(QWidget* parent)
{
    // Sets the global pointer that the destructor clears.
    FormStatusBackup = new TFormStatusBackup(parent);
    return FormStatusBackup;
}

} // namespace maintenance
