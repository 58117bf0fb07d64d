#include "shopwork/UnitVehicles.h"

#include "ui_UnitVehicles.h"

#include "data/CustVehicleQueries.h"
#include "data/DataModule1.h"
#include "data/WindowRegistry.h"
#include "platform/db/DbError.h"
#include "platform/ui/Dialogs.h"
#include "platform/widgets/DBComboBox.h"
#include "platform/widgets/DBEdit.h"
#include "platform/widgets/DBLookupComboBox.h"
#include "platform/widgets/ScreenFit.h"

#include <QApplication>
#include <QMouseEvent>

TFormVehicles* FormVehicles = nullptr;

namespace {

using shopwork::MessageKind;
using shopwork::Refuse;

const QString kGlobalName = QStringLiteral("FormVehicles");
const QString kBrowseCaption = QStringLiteral("Vehicle Records");

const std::vector<shopwork::EditEnter> kEdits = {
    {"EditVEHICLE_VIN", 30},   {"EditVEHICLE_PLATE", 10},       {"EditVEHICLE_MODEL", 20},
    {"EditVEHICLE_MARK", 15},  {"EditVEHICLE_YEAR", 4},         {"EditVEHICLE_FACTORY_DATE", 7},
    {"EditVEHICLE_MOTOR", 20}, {"EditVEHICLE_COLOR", 8},        {"EditVEHICLE_MILES", 10},
};

const QString kServicesRefusal = QStringLiteral(
    "WARNING! This vehicle can not be deleted. Exist services registered for this vehicle. If you really need to "
    "delete this vehicle delete all services associated.");

// The refusal to show when the vehicle has service orders; empty when it has none.
QString refusalFor(db::Dataset& vehicles)
{
    const QString vin = vehicles.fieldByName(QStringLiteral("VEHICLE_VIN"))->asString();
    return records::vinHasServices(*vehicles.database(), vin) ? kServicesRefusal : QString();
}

// The field an edit or list shows: its object name without "Edit".
QString fieldOf(const QWidget* control) { return control->objectName().mid(4); }

} // namespace

const std::vector<shopwork::TextCheck>& TFormVehicles::saveChecks()
{
    // clang-format off
    static const std::vector<shopwork::TextCheck> checks = {
        {"EditVEHICLE_VIN",          Refuse::Empty,       0,  nullptr, "VIN Number required!                                           "},
        {"EditVEHICLE_VIN",          Refuse::ShorterThan, 15, nullptr, "Valid VIN Number required!                                     "},
        {"EditVEHICLE_PLATE",        Refuse::Empty,       0,  nullptr, "Licence plate required!                                        "},
        {"EditVEHICLE_PLATE",        Refuse::ShorterThan, 4,  nullptr, "Valid licence plate required!                                  "},
        {"EditVEHICLE_MODEL",        Refuse::Empty,       0,  nullptr, "Model required!                                                "},
        {"EditVEHICLE_MARK",         Refuse::Empty,       0,  nullptr, "Mark required!                                                 "},
        {"EditVEHICLE_YEAR",         Refuse::Empty,       0,  nullptr, "Year required"},
        {"EditVEHICLE_YEAR",         Refuse::ShorterThan, 4,  nullptr, "The year is required with 4 caracters!                     "},
        {"EditVEHICLE_MOTOR",        Refuse::Empty,       0,  nullptr, "Engine size is required!                                       "},
        {"EditVEHICLE_TRANSM_TYPE",  Refuse::Empty,       0,  nullptr, "Type transmission is required!                                 "},
        {"EditVEHICLE_FOUR_BY_FOUR", Refuse::Empty,       0,  nullptr, "This vehicle is equiped with 4x4?                              "},
        {"EditVEHICLE_AIR_COND",     Refuse::Empty,       0,  nullptr, "This vehicle is equiped with A/C?                              "},
        {"EditCUST_NAME",            Refuse::Empty,       0,  nullptr, "Owner required!                                                "},
    };
    // clang-format on
    return checks;
}

int TFormVehicles::enterMaximum(const QString& edit) { return shopwork::enterMaximum(kEdits, edit); }

QString TFormVehicles::vinText()
{
    return QStringLiteral("WARNING! All fields can be changed, except the primary key VIN NUMBER. If you really need to "
                          "change this VIN NUMBER, you have two options:")
        + QLatin1Char('\n') + QString::fromUtf8("1º (delete this record and insert NEW VIN NUMBER)") + QLatin1Char('\n')
        + QString::fromUtf8("2º (keep this record and insert NEW VIN NUMBER).");
}

QString TFormVehicles::duplicateText(const records::StoredVehicle& vehicle)
{
    return QStringLiteral("This vehicle VIN already registered for: ") + QLatin1Char('\n') + QStringLiteral("Plate: ")
        + vehicle.plate + QLatin1Char('\n') + QStringLiteral(" Model: ") + vehicle.model + QLatin1Char('\n')
        + QStringLiteral(" Year: ") + vehicle.year;
}

TFormVehicles::TFormVehicles(QWidget* parent) : RecordWindow(parent), m_ui(std::make_unique<Ui_TFormVehicles>())
{
    m_ui->setupUi(this);
    setObjectName(kGlobalName);
    DBNavigator1 = m_ui->DBNavigator1;
    DBNavigator2 = m_ui->DBNavigator2;
    EditVEHICLE_VIN = m_ui->EditVEHICLE_VIN;
    EditVEHICLE_PLATE = m_ui->EditVEHICLE_PLATE;
    EditVEHICLE_MODEL = m_ui->EditVEHICLE_MODEL;
    EditVEHICLE_MARK = m_ui->EditVEHICLE_MARK;
    EditVEHICLE_YEAR = m_ui->EditVEHICLE_YEAR;
    EditVEHICLE_FACTORY_DATE = m_ui->EditVEHICLE_FACTORY_DATE;
    EditVEHICLE_MOTOR = m_ui->EditVEHICLE_MOTOR;
    EditVEHICLE_COLOR = m_ui->EditVEHICLE_COLOR;
    EditVEHICLE_MILES = m_ui->EditVEHICLE_MILES;
    EditVEHICLE_TRANSM_TYPE = m_ui->EditVEHICLE_TRANSM_TYPE;
    EditVEHICLE_FOUR_BY_FOUR = m_ui->EditVEHICLE_FOUR_BY_FOUR;
    EditVEHICLE_AIR_COND = m_ui->EditVEHICLE_AIR_COND;
    EditCUST_NAME = m_ui->EditCUST_NAME;
    EditCOD_CUST = m_ui->EditCOD_CUST;

    TDataModule1* dm = DataModule1;
    db::DataSource* source = dm ? dm->VehiclesByCust : nullptr;
    shopwork::bindTextEdits(this, source, kEdits);
    // The items first, then the binding: each list then shows its field's value from the start.
    fillBooleanLists(source ? source->dataSet() : nullptr);
    for (DBComboBox* list : {EditVEHICLE_TRANSM_TYPE, EditVEHICLE_FOUR_BY_FOUR, EditVEHICLE_AIR_COND}) {
        list->setDataSource(source);
        list->setDataField(fieldOf(list));
    }
    // Enter goes from list to list, then to the owner, then back to the VIN or the plate.
    bindListEnter(EditVEHICLE_TRANSM_TYPE, EditVEHICLE_FOUR_BY_FOUR);
    bindListEnter(EditVEHICLE_FOUR_BY_FOUR, EditVEHICLE_AIR_COND);
    bindListEnter(EditVEHICLE_AIR_COND, EditCUST_NAME);
    EditCUST_NAME->onKeyPress = [this](QChar& key) {
        if (key != QChar(13))
            return;
        key = QChar(0);
        (vinOpen() ? EditVEHICLE_VIN : EditVEHICLE_PLATE)->setFocus(Qt::TabFocusReason);
    };

    // The owner: the customer's key, chosen by name from every customer.
    EditCUST_NAME->setDataSource(source);
    EditCUST_NAME->setDataField(QStringLiteral("COD_CUST"));
    EditCUST_NAME->setListSource(dm ? dm->Cust : nullptr);
    EditCUST_NAME->setKeyField(QStringLiteral("COD_CUST"));
    EditCUST_NAME->setListField(QStringLiteral("CUST_NAME"));
    EditCOD_CUST->setDataSource(dm ? dm->CustByName : nullptr);
    EditCOD_CUST->setDataField(QStringLiteral("COD_CUST"));

    setupRecord(source, DBNavigator1, DBNavigator2);
    // Wider than an 800-pixel screen: there it opens inside the work area, and scrolls.
    widgets::fitToScreenWhenShown(this);
    setupBars(true);
    setCaptions(kBrowseCaption, QStringLiteral("NEW VEHICLE"));
    setValidation(MessageKind::PlainMessage, QString());
    setCloseMessages(QStringLiteral("Customer Vehicle"),
                     QStringLiteral("You are changing informations. Please click save or cancel and then exit"));

    EditVEHICLE_VIN->installEventFilter(this);
    setVinOpen(false);
    // The field in focus when the window first shows.
    EditVEHICLE_PLATE->setFocus(Qt::OtherFocusReason);
    if (db::Dataset* ds = dataSet()) {
        // The VIN is open only while a new vehicle is being inserted; whatever ends the insert
        // locks it again.
        connect(ds, &db::Dataset::stateChanged, this, [this] {
            db::Dataset* d = dataSet();
            if (vinOpen() && (!d || d->state() != db::DataSetState::Insert))
                setVinOpen(false);
        });
        records::guardNewVehicleVin(*ds);
    }
    RegisterWindow(kGlobalName, this);
}

TFormVehicles::~TFormVehicles()
{
    if (FindWindow(kGlobalName) == this)
        UnregisterWindow(kGlobalName);
    if (FormVehicles == this)
        FormVehicles = nullptr;
}

void TFormVehicles::fillBooleanLists(db::Dataset* ds)
{
    // The texts are the fields' own display values: the first means true, the second false.
    for (DBComboBox* list : {EditVEHICLE_TRANSM_TYPE, EditVEHICLE_FOUR_BY_FOUR, EditVEHICLE_AIR_COND}) {
        list->clear();
        db::Field* f = ds ? ds->findField(fieldOf(list)) : nullptr;
        if (f)
            list->addItems(f->displayValues().split(QLatin1Char(';')).mid(0, 2));
    }
    // The 4x4 list also offers an empty item, which counts as nothing chosen.
    EditVEHICLE_FOUR_BY_FOUR->addItem(QString());
}

void TFormVehicles::bindListEnter(DBComboBox* list, QWidget* next)
{
    list->onKeyPress = [next](QChar& key) {
        if (key != QChar(13))
            return;
        key = QChar(0);
        next->setFocus(Qt::TabFocusReason);
    };
}

bool TFormVehicles::vinOpen() const { return !EditVEHICLE_VIN->isReadOnly(); }

void TFormVehicles::setVinOpen(bool open)
{
    EditVEHICLE_VIN->setReadOnly(!open);
    // Its text colour goes with its background, so that it reads under every skin.
    QPalette p = EditVEHICLE_VIN->palette();
    p.setColor(QPalette::Base, open ? QColor(Qt::white) : palette().color(QPalette::Window));
    p.setColor(QPalette::Text, open ? QColor(Qt::black) : palette().color(QPalette::WindowText));
    EditVEHICLE_VIN->setPalette(p);
}

int TFormVehicles::showNewVehicleFor(const QVariant& codCust)
{
    m_presetOwner = codCust;
    setNewRecordMode(true);
    const int result = ui::showModal(this);
    m_presetOwner = QVariant();
    return result;
}

void TFormVehicles::startNewVehicle()
{
    db::Dataset* ds = dataSet();
    if (!ds || !ds->active())
        return;
    ds->append();
    if (!m_presetOwner.isNull()) {
        ds->fieldByName(QStringLiteral("COD_CUST"))->setValue(m_presetOwner);
        m_presetOwner = QVariant();
    }
    setVinOpen(true);
    EditVEHICLE_VIN->setFocus(Qt::OtherFocusReason);
}

void TFormVehicles::becameActive()
{
    if (isNewRecordMode())
        startNewVehicle();
}

void TFormVehicles::beforeBrowseAction(NavigateBtn button)
{
    if (button == nbInsert) {
        EditVEHICLE_VIN->setFocus(Qt::OtherFocusReason);
    } else if (button == nbEdit) {
        if (EditVEHICLE_VIN->hasFocus())
            shopwork::say(MessageKind::MessageBox, vinText(), kBrowseCaption);
        EditVEHICLE_PLATE->setFocus(Qt::OtherFocusReason);
    }
}

void TFormVehicles::afterBrowseAction(NavigateBtn button)
{
    if (button == nbInsert) {
        setVinOpen(true);
        EditVEHICLE_VIN->setFocus(Qt::OtherFocusReason);
    } else if (button == nbEdit) {
        // With no vehicle to edit (a customer without vehicles) the bar begins a new one:
        // a new vehicle like Add's, whose VIN can be typed.
        if (db::Dataset* ds = dataSet(); ds && ds->state() == db::DataSetState::Insert) {
            setNewRecordMode(true);
            setVinOpen(true);
            EditVEHICLE_VIN->setFocus(Qt::OtherFocusReason);
            return;
        }
        EditVEHICLE_PLATE->setFocus(Qt::OtherFocusReason);
    }
}

void TFormVehicles::refuseDuplicate(const records::StoredVehicle& vehicle)
{
    // Nothing is stored, and the window is left as it was before Save: the new vehicle stays
    // open with what was typed, its VIN open for another number and in focus.
    refuse(EditVEHICLE_VIN, duplicateText(vehicle));
}

void TFormVehicles::writeDefaults()
{
    db::Dataset* ds = dataSet();
    const struct {
        DBEdit* edit;
        const char* value;
    } defaults[] = {{EditVEHICLE_FACTORY_DATE, "N/A"}, {EditVEHICLE_COLOR, "N/A"}, {EditVEHICLE_MILES, "0"}};
    for (const auto& d : defaults)
        if (shopwork::text(d.edit).isEmpty())
            ds->fieldByName(fieldOf(d.edit))->setAsString(QString::fromLatin1(d.value));
}

void TFormVehicles::validateRecord()
{
    db::Dataset* ds = dataSet();
    if (!ds || !ds->isEditing())
        return;
    const bool inserting = ds->state() == db::DataSetState::Insert;
    // 1. A new vehicle's VIN must not be stored yet (read here for the message's order; the
    //    test that decides runs again inside the insert's write transaction).
    const QString vin = shopwork::text(EditVEHICLE_VIN);
    if (inserting && !vin.isEmpty()) {
        if (const auto found = records::vehicleWithVin(*ds->database(), vin))
            refuseDuplicate(*found);
    }
    // 2. The defaults, into the record (and so into the edits).
    writeDefaults();
    // 3. The checks.
    runChecks(shopwork::textChecks(this, saveChecks()));
    // 4. A new vehicle is posted here, so that a VIN that another station stored a moment
    //    ago (found inside the post's write transaction, which is then undone) is answered
    //    like any duplicate. No write lock is held while the message shows.
    if (inserting) {
        try {
            ds->post();
        } catch (const records::DuplicateVin& duplicate) {
            refuseDuplicate(duplicate.vehicle());
        }
    }
}

void TFormVehicles::afterSaveOrCancel(NavigateBtn button, bool wasNew)
{
    setVinOpen(false);
    EditVEHICLE_PLATE->setFocus(Qt::OtherFocusReason);
}

void TFormVehicles::deleteGuard() { refuseOwnedDelete(refusalFor, MessageKind::MessageBox, kBrowseCaption); }

QString TFormVehicles::eraseQuestion()
{
    return QStringLiteral("WARNING VEHICLE DELETE! Are you sure? ") + QLatin1Char('\n') + QStringLiteral("Vin: ")
        + shopwork::text(EditVEHICLE_VIN) + QLatin1Char('\n') + QStringLiteral(" Plate: ")
        + shopwork::text(EditVEHICLE_PLATE) + QLatin1Char('\n') + QStringLiteral(" Owner: ")
        + EditCUST_NAME->text() + QStringLiteral(" ?");
}

void TFormVehicles::eraseConfirmed()
{
    // While the question was open another station may have opened an order for the vehicle:
    // the delete asks again inside its write transaction, and the refusal is shown once that
    // transaction has been rolled back; the window then stays open, as after the guard.
    if (!deleteUnlessOwned(refusalFor, MessageKind::MessageBox, kBrowseCaption))
        db::abort();
    close();
    // The vehicle is deleted: the bar's own delete must not take the next one too.
    db::abort();
}

bool TFormVehicles::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == EditVEHICLE_VIN && event->type() == QEvent::MouseButtonPress && !vinOpen()) {
        shopwork::say(MessageKind::MessageBox, vinText(), kBrowseCaption);
        EditVEHICLE_PLATE->setFocus(Qt::OtherFocusReason);
        return true;
    }
    return RecordWindow::eventFilter(watched, event);
}

void TFormVehicles::changeEvent(QEvent* event)
{
    RecordWindow::changeEvent(event);
    // Another look: the VIN takes the colours of the new one.
    if (event->type() == QEvent::PaletteChange)
        setVinOpen(vinOpen());
}

namespace shopwork {

TFormVehicles* createFormVehicles(QWidget* parent)
{
    if (!FormVehicles)
        FormVehicles = new TFormVehicles(parent);
    return FormVehicles;
}

} // namespace shopwork
