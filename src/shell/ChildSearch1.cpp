#include "shell/ChildSearch1.h"
#include "ui_ChildSearch1.h"

#include "data/DataModule1.h"
#include "data/ServiceTotals.h"
#include "data/WindowRegistry.h"
#include "platform/db/DbError.h"
#include "platform/ui/Dialogs.h"
#include "platform/widgets/DataLink.h"
#include "data/OtherWindows.h"
#include "shell/ShellHelpers.h"
#include "shell/UnitMain.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QTimer>

#include <algorithm>

using widgets::guarded;

namespace {
const QColor kNavy(0, 0, 128);
} // namespace

TFormSearchCust::TFormSearchCust(QWidget* owner) : TChildForm(owner), m_ui(std::make_unique<Ui_TFormSearchCust>())
{
    m_ui->setupUi(this);
    Label1 = m_ui->Label1;
    Edit1 = m_ui->Edit1;
    Label2 = m_ui->Label2;
    Edit2 = m_ui->Edit2;
    Panel1 = m_ui->Panel1;
    Button1 = m_ui->Button1;
    Bevel1 = m_ui->Bevel1;
    shell::paintBarBackground(this);
    m_hintPlace = Panel1->geometry();
    m_bevelPlace = Bevel1->geometry();
    m_panelPlace = Button1->geometry();
    for (QLineEdit* e : {Edit1, Edit2}) {
        e->setValidator(new widgets::UpperCaseValidator(e));
        e->installEventFilter(this);
    }
    Button1->installEventFilter(this);
    Button1->setMouseTracking(true);
    Button1MouseMove();

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    startAgain();
}

void TFormSearchCust::startAgain()
{
    Edit1->clear();
    Edit2->clear();
    // White text on navy, raised, and the blink from its start.
    QPalette p = Button1->palette();
    p.setColor(QPalette::Window, kNavy);
    p.setColor(QPalette::WindowText, Qt::white);
    Button1->setPalette(p);
    Button1->setFrameShape(QFrame::Panel);
    Button1->setFrameShadow(QFrame::Raised);
    Timer1->start();
}

bool TFormSearchCust::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(event);
        if (widgets::keyDropped(ke, this, &TFormSearchCust::FormKeyDown))
            return true;
        if (watched == Edit1 || watched == Edit2) {
            QChar c = widgets::keyChar(ke);
            if (c.isNull())
                return false;
            guarded([&] { watched == Edit1 ? Edit1KeyPress(c) : Edit2KeyPress(c); });
            return c.isNull();
        }
    } else if (watched == Button1) {
        if (event->type() == QEvent::MouseMove) {
            Button1MouseMove();
        } else if (event->type() == QEvent::MouseButtonRelease
                   && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            guarded([&] { Button1Click(); });
            return true;
        }
    }
    return TChildForm::eventFilter(watched, event);
}

void TFormSearchCust::resizeEvent(QResizeEvent* event)
{
    TChildForm::resizeEvent(event);
    fitToWidth();
}

void TFormSearchCust::fitToWidth()
{
    const int margin = m_bevelPlace.left() - m_hintPlace.right() - 1; // the design's gap
    const int shift = std::max(0, m_bevelPlace.right() + 1 + margin - width());
    // The hint gives up no more than the room of its own second line.
    const int hintWidth = std::max(m_hintPlace.width() / 2 + margin, m_hintPlace.width() - shift);
    const int moved = m_hintPlace.width() - hintWidth;
    const bool narrow = moved > 0;
    Panel1->setWordWrap(narrow);
    Panel1->setGeometry(narrow ? QRect(m_hintPlace.left(), m_bevelPlace.top(), hintWidth, m_bevelPlace.height())
                               : m_hintPlace);
    Bevel1->setGeometry(m_bevelPlace.translated(-moved, 0));
    Button1->setGeometry(m_panelPlace.translated(-moved, 0));
}

void TFormSearchCust::FormKeyDown(int& key, Qt::KeyboardModifiers shift)
{
    if (widgets::isAltF4(key, shift))
        key = 0;
}

void TFormSearchCust::Edit1KeyPress(QChar& key)
{
    if (key != QLatin1Char('\r') || Edit1->text().isEmpty())
        return;
    TDataModule1* dm = DataModule1;
    if (!dm || !FormMain || FormMain->DBGrid1->dataSource() != dm->CustByName)
        return;
    // A literal, case-sensitive prefix: quotes, "%" and "_" find only names that begin
    // with them.
    dm->Table25->locate(QStringLiteral("CUST_NAME"), Edit1->text(), db::PartialKey);
}

void TFormSearchCust::Edit2KeyPress(QChar& key)
{
    if (key != QLatin1Char('\r') || Edit2->text().isEmpty())
        return;
    const QString typed = Edit2->text();
    TDataModule1* dm = DataModule1;
    bool found = false;
    if (dm && FormMain && FormMain->DBGrid2->dataSource() == dm->VehiclesByCust) {
        // Of all vehicles whose plate begins with the text, the last one in the vehicle
        // cursor's order wins. Moving the customer and vehicle cursors only for that one
        // leaves them where moving them at each match would; the vehicle cursor ends on its
        // last row, as a walk through every vehicle leaves it.
        db::Dataset* vehicles = dm->Table5;
        db::Field* owner = vehicles->fieldByName(QStringLiteral("COD_CUST"));
        QVariant ownerCode;
        found = vehicles->locate(QStringLiteral("VEHICLE_PLATE"), typed, db::PartialKey | db::FromEnd);
        if (found)
            ownerCode = owner->value();
        vehicles->last();
        if (found) {
            // The owner by its code, in the name order the grid shows: the customer cursor is
            // never re-ordered.
            db::Dataset* customers = dm->Table25;
            if (customers->indexName() != QLatin1String("BYNAME"))
                customers->setIndexName(QStringLiteral("BYNAME"));
            // A vehicle whose owner is gone moves nothing more.
            if (customers->locate(QStringLiteral("COD_CUST"), ownerCode)) {
                if (db::Dataset* ownersVehicles = FormMain->DBGrid2->dataSet())
                    ownersVehicles->locate(QStringLiteral("VEHICLE_PLATE"), typed, db::PartialKey);
            }
        }
    }
    if (!found)
        ui::showMessage(QStringLiteral("Licence plate not found"));
    key = QChar(); // Enter goes no further
}

void TFormSearchCust::Button1Click()
{
    TDataModule1* dm = DataModule1;
    if (!dm || !FormMain)
        return;
    db::Dataset* vehicles = FormMain->DBGrid2->dataSet();
    const QString vin = widgets::fieldText(vehicles, "VEHICLE_VIN");
    if (vin.isEmpty()) {
        ui::messageBox(QStringLiteral("First select vehicle!") + QString(24, QLatin1Char(' ')), QStringLiteral("Vehicle"),
                       ui::Icon::Information, ui::Ok);
        db::abort();
    }
    // The owner is the customer whose vehicles the vehicle grid shows (the customer cursor),
    // whatever the top grid shows at the moment.
    const QString owner = widgets::fieldText(dm->Table25, "CUST_NAME");
    const QString question = QStringLiteral("Are you sure you want new service order to ") + QLatin1Char('\n')
        + QStringLiteral("Vin Number: ") + vin + QLatin1Char('\n') + QStringLiteral("Plate: ")
        + widgets::fieldText(vehicles, "VEHICLE_PLATE") + QLatin1Char('\n') + QStringLiteral("Owner: ") + owner
        + QStringLiteral(" ?");
    if (ui::messageDlg(question, ui::Icon::Question, ui::Yes | ui::No) != ui::Yes)
        return;
    const QString window = OrderWindowForScreen();
    PassToWindow(window, QStringLiteral("NEW SERVICE"));
    windows::showModal(window);
}

void TFormSearchCust::Button1MouseMove() { Button1->setCursor(Qt::PointingHandCursor); }

void TFormSearchCust::Timer1Timer()
{
    QPalette p = Button1->palette();
    if (p.color(QPalette::WindowText) == QColor(Qt::white)) {
        p.setColor(QPalette::WindowText, kNavy);
        p.setColor(QPalette::Window, Qt::white);
        Button1->setFrameShape(QFrame::NoFrame);
    } else {
        p.setColor(QPalette::WindowText, Qt::white);
        p.setColor(QPalette::Window, kNavy);
        Button1->setFrameShape(QFrame::Panel);
        Button1->setFrameShadow(QFrame::Raised);
    }
    Button1->setPalette(p);
}

TFormSearchCust::~TFormSearchCust() = default;
