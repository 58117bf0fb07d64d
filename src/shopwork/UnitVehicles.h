#pragma once
// The vehicle window: the record window of table Vehicles, on the vehicles of the main
// window's current customer (DataModule1.VehiclesByCust). The VIN links a vehicle to its
// service orders: it is typed only while a vehicle is new, and a new vehicle's VIN must not
// be stored yet (tested again inside the insert's own write transaction, so that two
// stations cannot both store one VIN).

#include "shopwork/RecordWindow.h"
#include "shopwork/SaveChecks.h"

#include <QVariant>
#include <memory>
#include <vector>

class DBComboBox;
class DBEdit;
class DBLookupComboBox;
class Ui_TFormVehicles;

namespace records {
struct StoredVehicle;
}

class TFormVehicles : public shopwork::RecordWindow {
    Q_OBJECT
public:
    explicit TFormVehicles(QWidget* parent = nullptr);
    ~TFormVehicles() override;

    // The checks of Save, in their order (after the duplicate test and the defaults).
    static const std::vector<shopwork::TextCheck>& saveChecks();
    // Each edit's Enter maximum, by the edit's object name.
    static int enterMaximum(const QString& edit);
    // "WARNING! All fields can be changed, except the primary key VIN NUMBER. ..."
    static QString vinText();
    // The message that names the stored vehicle bearing a new vehicle's VIN.
    static QString duplicateText(const records::StoredVehicle& vehicle);

    // The hand-over from the customer window: a new vehicle for that customer. The window
    // is shown where it was last placed, already in its new-vehicle mode; the new record's
    // owner is that customer. Returns the modal result.
    int showNewVehicleFor(const QVariant& codCust);

    // The VIN is open for typing (only in the new-vehicle mode).
    bool vinOpen() const;

    DBNavigator* DBNavigator1 = nullptr;
    DBNavigator* DBNavigator2 = nullptr;
    DBEdit* EditVEHICLE_VIN = nullptr;
    DBEdit* EditVEHICLE_PLATE = nullptr;
    DBEdit* EditVEHICLE_MODEL = nullptr;
    DBEdit* EditVEHICLE_MARK = nullptr;
    DBEdit* EditVEHICLE_YEAR = nullptr;
    DBEdit* EditVEHICLE_FACTORY_DATE = nullptr;
    DBEdit* EditVEHICLE_MOTOR = nullptr;
    DBEdit* EditVEHICLE_COLOR = nullptr;
    DBEdit* EditVEHICLE_MILES = nullptr;
    DBComboBox* EditVEHICLE_TRANSM_TYPE = nullptr;
    DBComboBox* EditVEHICLE_FOUR_BY_FOUR = nullptr;
    DBComboBox* EditVEHICLE_AIR_COND = nullptr;
    DBLookupComboBox* EditCUST_NAME = nullptr;
    DBEdit* EditCOD_CUST = nullptr;

protected:
    void validateRecord() override;
    void becameActive() override;
    void beforeBrowseAction(NavigateBtn button) override;
    void afterBrowseAction(NavigateBtn button) override;
    void afterSaveOrCancel(NavigateBtn button, bool wasNew) override;
    void deleteGuard() override;
    QString eraseQuestion() override;
    void eraseConfirmed() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void setVinOpen(bool open);
    void startNewVehicle();
    void fillBooleanLists(db::Dataset* ds);
    // Enter in a list moves to the next control and goes no further.
    void bindListEnter(DBComboBox* list, QWidget* next);
    // A new vehicle whose VIN is stored already: the message; the record stays open.
    [[noreturn]] void refuseDuplicate(const records::StoredVehicle& vehicle);
    void writeDefaults();

    std::unique_ptr<Ui_TFormVehicles> m_ui;
    QVariant m_presetOwner;
};

extern TFormVehicles* FormVehicles;

namespace shopwork {
// Creates the one vehicle window (the start-up sequence calls this once).
TFormVehicles* createFormVehicles(QWidget* parent = nullptr);
} // namespace shopwork
