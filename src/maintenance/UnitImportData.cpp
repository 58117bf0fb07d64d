/*
 * Shows the import window and runs the import of the previous version's database into the one this
 * program has open. On each activation FormActivate searches for the old file with
 * maintenance::findOldDatabaseFile and enables START only when that file was found and
 * DataModule1's database is open. When no file is found, it shows two messages and calls
 * db::abort. Button1Click imports through maintenance::importOldDatabase, reopens every dataset,
 * asks the main window to run its SpeedButton2Click handler, reports success and closes. The flags
 * m_activating and m_skipActivate stop FormActivate from running inside itself, or on the
 * activation that follows its own message box.
 */
#include "maintenance/UnitImportData.h"

#include "data/DataModule1.h"
#include "data/DatasetReopen.h"
#include "data/WindowRegistry.h"
#include "platform/widgets/Application.h"
#include "maintenance/OldDataImport.h"
#include "platform/db/DbError.h"
#include "platform/ui/Dialogs.h"
#include "platform/widgets/DataLink.h"
#include "data/OtherWindows.h"
#include "platform/widgets/WindowHelpers.h"

#include "ui_UnitImportData.h"

#include <QEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>

// The one import window: createFormImportData sets it, and the destructor clears it only while it
// still points at that window.
TFormImportData* FormImportData = nullptr;

namespace {

const QString kGlobalName = QStringLiteral("FormImportData");
// The width that FormActivate sets each time the window becomes active; the height stays as laid
// out.
constexpr int kWidth = 719;

QString instructions()
{
    // The red memo text, one entry per line joined with newlines; the second line is a rule of 58
    // '=' signs under the title.
    return QStringList{
        QStringLiteral("STEPS FOR IMPORT DATA FROM 4.2 VERSION TO 4.3 VERSION"),
        QString(58, QLatin1Char('=')),
        QString(),
        QStringLiteral("STEP #1 : INSTALL THE KESTROVANE 4.3 WITH CLEAN DATABASE."),
        QStringLiteral("STEP #2 : IMPORT DATA FROM KESTROVANE 4.2 TO KESTROVANE 4.3"),
        QString(),
        QStringLiteral("QUESTION: CAN I IMPORT DATA FROM KESTROVANE 4.2 TO KESTROVANE 4.3 WITH DATABASE NOT CLEAN?"),
        QStringLiteral("ANSWER: NO."),
        QStringLiteral(" "),
    }.join(QLatin1Char('\n'));
}

// The banner across the top: the two versions on a dark blue band.
void paintBanner(QLabel* banner)
{
    // Drawn once, at the size the label has when the constructor calls this.
    QPixmap pm(banner->size());
    QPainter p(&pm);
    QLinearGradient g(0, 0, pm.width(), 0);
    g.setColorAt(0, QColor(0, 0, 96));
    g.setColorAt(1, QColor(32, 80, 160));
    p.fillRect(pm.rect(), g);
    QFont f = banner->font();
    f.setBold(true);
    f.setPointSize(16);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(pm.rect(), Qt::AlignCenter, QStringLiteral("Kestrovane 4.2   \u2192   Kestrovane 4.3"));
    p.end();
    banner->setPixmap(pm);
}

} // namespace

TFormImportData::TFormImportData(QWidget* parent) : QDialog(parent), m_ui(std::make_unique<Ui_TFormImportData>())
{
    m_ui->setupUi(this);
    // The same kGlobalName is the key that RegisterWindow and UnregisterWindow use.
    setObjectName(kGlobalName);
    // A single border and the system-menu icon only.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    Image1 = m_ui->Image1;
    Memo1 = m_ui->Memo1;
    Button1 = m_ui->Button1;

    paintBanner(Image1);
    QFont red = Memo1->font();
    red.setBold(true);
    Memo1->setFont(red);
    QPalette pal = Memo1->palette();
    pal.setColor(QPalette::Text, Qt::red);
    Memo1->setPalette(pal);
    Memo1->setPlainText(instructions());
    // Disabled until an activation has found both the old file and an open database.
    Button1->setEnabled(false);
    // The click runs inside widgets::guarded rather than throwing straight into Qt's signal
    // dispatch.
    connect(Button1, &QPushButton::clicked, this, [this] { widgets::guarded([this] { Button1Click(); }); });
    RegisterWindow(kGlobalName, this);
}

TFormImportData::~TFormImportData()
{
    UnregisterWindow(kGlobalName);
    if (FormImportData == this)
        FormImportData = nullptr;
}

void TFormImportData::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // In the middle of the screen.
    widgets::centreOnScreen(this);
}

void TFormImportData::hideEvent(QHideEvent* event)
{
    // A skip still pending when the window hides would otherwise swallow the first activation of
    // its next showing.
    m_skipActivate = false;
    QDialog::hideEvent(event);
}

bool TFormImportData::event(QEvent* event)
{
    // Each WindowActivate runs FormActivate, with two exceptions. The one right after the window's
    // own message box only clears m_skipActivate. One that arrives while FormActivate is still
    // running is ignored.
    if (event->type() == QEvent::WindowActivate) {
        if (m_skipActivate)
            m_skipActivate = false;
        else if (!m_activating)
            widgets::guarded([this] { FormActivate(); });
    }
    return QDialog::event(event);
}

void TFormImportData::FormActivate()
{
    m_activating = true;
    // Done clears m_activating however FormActivate leaves, exceptions included, so a failed
    // activation does not block the later ones.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{m_activating};

    resize(kWidth, height());
    // Searched again on every activation, so a file put in place after the window opened is found
    // on its next activation.
    m_oldFile = maintenance::findOldDatabaseFile();
    TDataModule1* dm = DataModule1;
    const bool newOpen = dm && dm->ABSDatabase->isOpen();
    // START only when both sides are there: nothing is emptied without a file to import.
    Button1->setEnabled(newOpen && !m_oldFile.isEmpty());
    if (m_oldFile.isEmpty()) {
        // Set before the message boxes: the activation that follows them must not search again and
        // repeat both messages.
        m_skipActivate = true;
        ui::showMessage(QStringLiteral("Try locate on right side of this screen the directory where the Kestrovane "
                                       "4.2 database are located"));
        ui::showMessage(QStringLiteral("Operation not possible without the Kestrovane 4.2 database"));
        db::abort();
    }
}

void TFormImportData::Button1Click()
{
    TDataModule1* dm = DataModule1;
    // Checked again at the click, because the database may have closed since the button was
    // enabled; the button is then disabled and nothing is imported.
    if (!dm || !dm->ABSDatabase->isOpen() || m_oldFile.isEmpty()) {
        Button1->setEnabled(false);
        return;
    }
    try {
        maintenance::importOldDatabase(*dm->ABSDatabase, m_oldFile);
    } catch (const maintenance::DatabaseNotClean&) {
        ui::showMessage(maintenance::notCleanMessage());
        db::abort();
    }
    // Every dataset shows the imported rows; a failure here leaves the data imported and
    // the program without its data: the error, and the end.
    try {
        data::reopenAllDatasets(*dm);
    } catch (const std::exception& e) {
        widgets::showError(e);
        widgets::terminateProgram(1);
        return;
    }
    // The main window's Panel5 is hidden only when its SpeedButton2Click handler could be called;
    // the message and the close follow either way.
    if (CallHandler(QStringLiteral("FormMain"), QStringLiteral("SpeedButton2Click")))
        windows::setControlVisible(QStringLiteral("FormMain"), QStringLiteral("Panel5"), false);
    ui::showMessage(QStringLiteral("Data imported with sucess!"));
    close();
}

namespace maintenance {

TFormImportData* createFormImportData(QWidget* parent)
{
    FormImportData = new TFormImportData(parent);
    return FormImportData;
}

} // namespace maintenance
