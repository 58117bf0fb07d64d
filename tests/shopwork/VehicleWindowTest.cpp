// The vehicle window: its checks and defaults, the boolean lists, the VIN lock and the
// duplicate test (also between two processes), the erase guard, and its keys.

#include "CustVehiclesFixture.h"

#include "data/CustVehicleQueries.h"
#include "platform/widgets/DBGrid.h"
#include "support/PeerProcess.h"

using namespace shoptest;

namespace {

class VehicleWindow : public CustVehiclesFixture {
protected:
    // A new vehicle of the current customer, begun by Add, with every field that the checks
    // test filled; then the changes of the case.
    struct Typed {
        QString vin = "NEW-VIN-000000001", plate = "NEW-1", model = "FOCUS", mark = "FORD", year = "2010",
                factory = "", motor = "2.0", color = "", miles = "";
        QString transm = "MANUAL", fourByFour = "NOT EQUIPED", airCond = "EQUIPED";
    };
    void addVehicle(const Typed& t)
    {
        vehicles->DBNavigator1->btnClick(nbInsert);
        ASSERT_EQ(DataModule1->Table6->state(), db::DataSetState::Insert);
        const std::pair<DBEdit*, QString> edits[] = {
            {vehicles->EditVEHICLE_VIN, t.vin},     {vehicles->EditVEHICLE_PLATE, t.plate},
            {vehicles->EditVEHICLE_MODEL, t.model}, {vehicles->EditVEHICLE_MARK, t.mark},
            {vehicles->EditVEHICLE_YEAR, t.year},   {vehicles->EditVEHICLE_FACTORY_DATE, t.factory},
            {vehicles->EditVEHICLE_MOTOR, t.motor}, {vehicles->EditVEHICLE_COLOR, t.color},
            {vehicles->EditVEHICLE_MILES, t.miles},
        };
        for (const auto& [edit, text] : edits)
            if (!text.isEmpty())
                type(edit, text);
        const std::pair<DBComboBox*, QString> lists[] = {
            {vehicles->EditVEHICLE_TRANSM_TYPE, t.transm},
            {vehicles->EditVEHICLE_FOUR_BY_FOUR, t.fourByFour},
            {vehicles->EditVEHICLE_AIR_COND, t.airCond},
        };
        for (const auto& [list, item] : lists)
            if (!item.isNull())
                choose(list, item);
    }
    void save() { vehicles->DBNavigator2->btnClick(nbPost); }
    qint64 vehiclesWithVin(const QString& vin)
    {
        return conn().scalar("SELECT COUNT(*) FROM Vehicles WHERE VEHICLE_VIN = ?", {vin}).toLongLong();
    }
    // What the window shows and allows: caption, mode, the record's state, every control's
    // text and lock, the bars' buttons, and the vehicles stored.
    QStringList windowState()
    {
        QStringList out{vehicles->windowTitle(), QString::number(vehicles->isNewRecordMode()),
                        QString::number(int(DataModule1->Table6->state())), QString::number(vehicles->vinOpen())};
        for (DBEdit* e : vehicles->findChildren<DBEdit*>())
            out << e->objectName() + "=" + e->text() + (e->isReadOnly() ? " locked" : "");
        for (QComboBox* c : vehicles->findChildren<QComboBox*>())
            out << c->objectName() + "=" + c->currentText();
        for (DBNavigator* bar : {vehicles->DBNavigator1, vehicles->DBNavigator2})
            for (int i = 0; i < kNavigateBtnCount; ++i)
                out << QString("%1 %2 %3").arg(bar->objectName()).arg(i).arg(bar->button(NavigateBtn(i))->isEnabled());
        out << QString::number(count("Vehicles"));
        return out;
    }
    const QString duplicateOfOne = QStringLiteral(
        "This vehicle VIN already registered for: \nPlate: AB-100\n Model: CIVIC\n Year: 2004");
};

} // namespace

TEST_F(VehicleWindow, SaveChecksInTheirOrder)
{
    selectCustomer("DAVIS MAY");
    showActive(vehicles);
    struct Case {
        const char* name;
        std::function<void(Typed&)> change;
        const char* message;           // nullptr: saved
        const char* focus;             // the control at fault
    };
    const Case cases[] = {
        {"VIN empty", [](Typed& t) { t.vin = ""; t.plate = ""; }, "VIN Number required!                                           ", "EditVEHICLE_VIN"},
        {"VIN of 14", [](Typed& t) { t.vin = "ABCDEFGHIJKLMN"; }, "Valid VIN Number required!                                     ", "EditVEHICLE_VIN"},
        {"plate empty", [](Typed& t) { t.plate = ""; t.model = ""; }, "Licence plate required!                                        ", "EditVEHICLE_PLATE"},
        {"plate of 3", [](Typed& t) { t.plate = "A-1"; }, "Valid licence plate required!                                  ", "EditVEHICLE_PLATE"},
        {"model empty", [](Typed& t) { t.model = ""; }, "Model required!                                                ", "EditVEHICLE_MODEL"},
        {"mark empty", [](Typed& t) { t.mark = ""; }, "Mark required!                                                 ", "EditVEHICLE_MARK"},
        {"year empty", [](Typed& t) { t.year = ""; }, "Year required", "EditVEHICLE_YEAR"},
        {"year of 2", [](Typed& t) { t.year = "98"; }, "The year is required with 4 caracters!                     ", "EditVEHICLE_YEAR"},
        {"motor empty", [](Typed& t) { t.motor = ""; }, "Engine size is required!                                       ", "EditVEHICLE_MOTOR"},
        {"no transmission", [](Typed& t) { t.transm = QString(); }, "Type transmission is required!                                 ", "EditVEHICLE_TRANSM_TYPE"},
        {"no 4x4", [](Typed& t) { t.fourByFour = QString(); }, "This vehicle is equiped with 4x4?                              ", "EditVEHICLE_FOUR_BY_FOUR"},
        {"4x4 empty item", [](Typed& t) { t.fourByFour = ""; }, "This vehicle is equiped with 4x4?                              ", "EditVEHICLE_FOUR_BY_FOUR"},
        {"no A/C", [](Typed& t) { t.airCond = QString(); }, "This vehicle is equiped with A/C?                              ", "EditVEHICLE_AIR_COND"},
        // Boundaries: a VIN of 15, a plate of 4, any four-character year.
        {"VIN of 15", [](Typed& t) { t.vin = "ABCDEFGHIJKLMNO"; t.plate = "AB-1"; t.year = "MMIV"; }, nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui::script()->clear();
        Typed t;
        c.change(t);
        addVehicle(t);
        if (QTest::currentTestFailed())
            return;
        save();
        if (c.message) {
            ASSERT_EQ(ui::script()->requests().size(), 1);
            const ui::Request& r = ui::script()->requests().first();
            EXPECT_EQ(r.kind, ui::Kind::ShowMessage);
            EXPECT_EQ(r.text, QString::fromUtf8(c.message));
            EXPECT_EQ(focusName(), c.focus);
            EXPECT_EQ(DataModule1->Table6->state(), db::DataSetState::Insert);
            EXPECT_EQ(vehicles->windowTitle(), "NEW VEHICLE");
            EXPECT_TRUE(vehicles->vinOpen());
            vehicles->DBNavigator2->btnClick(nbCancel);
        } else {
            EXPECT_TRUE(ui::script()->requests().isEmpty()) << boxTexts().join('|').toStdString();
            EXPECT_EQ(vehiclesWithVin("ABCDEFGHIJKLMNO"), 1);
            EXPECT_EQ(fileValue("SELECT COD_CUST FROM Vehicles WHERE VEHICLE_VIN = 'ABCDEFGHIJKLMNO'"),
                      QString::number(davis));
        }
        EXPECT_EQ(vehicles->windowTitle(), c.message ? "Vehicle Records" : "Vehicle Records");
        EXPECT_FALSE(vehicles->vinOpen());
        EXPECT_EQ(QApplication::focusWidget(), vehicles->EditVEHICLE_PLATE);
    }
    EXPECT_EQ(count("Vehicles"), 4);
}

TEST_F(VehicleWindow, OwnerMatchingNoCustomerIsNothingChosen)
{
    selectCustomer("DAVIS MAY");
    showActive(vehicles);
    addVehicle({});
    DataModule1->Table6->fieldByName("COD_CUST")->setValue(987654); // no such customer
    EXPECT_EQ(vehicles->EditCUST_NAME->text(), "");
    save();
    EXPECT_EQ(boxTexts(), QStringList{"Owner required!                                                "});
    EXPECT_EQ(QApplication::focusWidget(), vehicles->EditCUST_NAME);
    EXPECT_EQ(DataModule1->Table6->state(), db::DataSetState::Insert);
}

TEST_F(VehicleWindow, EmptyDateColourAndMilesGetTheirDefaults)
{
    selectCustomer("DAVIS MAY");
    showActive(vehicles);
    Typed t;
    t.model = ""; // refused after the defaults are written
    addVehicle(t);
    save();
    EXPECT_EQ(boxTexts(), QStringList{"Model required!                                                "});
    EXPECT_EQ(vehicles->EditVEHICLE_FACTORY_DATE->text(), "N/A");
    EXPECT_EQ(vehicles->EditVEHICLE_COLOR->text(), "N/A");
    EXPECT_EQ(vehicles->EditVEHICLE_MILES->text(), "0");
    type(vehicles->EditVEHICLE_MODEL, "FOCUS");
    save();
    EXPECT_EQ(fileValue("SELECT VEHICLE_FACTORY_DATE || '|' || VEHICLE_COLOR || '|' || VEHICLE_MILES FROM Vehicles "
                        "WHERE VEHICLE_VIN = 'NEW-VIN-000000001'"),
              "N/A|N/A|0");
    // Typed values are kept.
    Typed typed;
    typed.vin = "NEW-VIN-000000002";
    typed.factory = "01/2010";
    typed.color = "RED";
    typed.miles = "123456";
    addVehicle(typed);
    save();
    EXPECT_EQ(fileValue("SELECT VEHICLE_FACTORY_DATE || '|' || VEHICLE_COLOR || '|' || VEHICLE_MILES FROM Vehicles "
                        "WHERE VEHICLE_VIN = 'NEW-VIN-000000002'"),
              "01/2010|RED|123456");
}

TEST_F(VehicleWindow, BooleanListsUseTheDisplayTexts)
{
    auto items = [](DBComboBox* list) {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->itemText(i);
        return out;
    };
    EXPECT_EQ(items(vehicles->EditVEHICLE_TRANSM_TYPE), (QStringList{"AUTOMATIC", "MANUAL"}));
    EXPECT_EQ(items(vehicles->EditVEHICLE_FOUR_BY_FOUR), (QStringList{"EQUIPED", "NOT EQUIPED", ""}));
    EXPECT_EQ(items(vehicles->EditVEHICLE_AIR_COND), (QStringList{"EQUIPED", "NOT EQUIPED"}));
    // A stored vehicle shows its values (automatic, no 4x4, A/C).
    selectVehicle("ADAMS JOHN", "VIN-ADAMS-ONE-0001");
    EXPECT_EQ(vehicles->EditVEHICLE_TRANSM_TYPE->text(), "AUTOMATIC");
    EXPECT_EQ(vehicles->EditVEHICLE_FOUR_BY_FOUR->text(), "NOT EQUIPED");
    EXPECT_EQ(vehicles->EditVEHICLE_AIR_COND->text(), "EQUIPED");
    // The first text is true, the second false.
    selectCustomer("DAVIS MAY");
    showActive(vehicles);
    struct Case {
        const char* transm;
        const char* fourByFour;
        const char* airCond;
        const char* stored;
    };
    const Case cases[] = {
        {"AUTOMATIC", "EQUIPED", "NOT EQUIPED", "1|1|0"},
        {"MANUAL", "NOT EQUIPED", "EQUIPED", "0|0|1"},
    };
    int n = 0;
    for (const Case& c : cases) {
        Typed t;
        t.vin = QString("LIST-VIN-00000%1").arg(++n);
        t.transm = c.transm;
        t.fourByFour = c.fourByFour;
        t.airCond = c.airCond;
        addVehicle(t);
        save();
        EXPECT_EQ(fileValue("SELECT VEHICLE_TRANSM_TYPE || '|' || VEHICLE_FOUR_BY_FOUR || '|' || VEHICLE_AIR_COND "
                            "FROM Vehicles WHERE VEHICLE_VIN = ?",
                            {t.vin}),
                  c.stored);
    }
}

// The window is made, as at start-up, while a vehicle is current, and the main window shows
// it (menu or double click) with nothing moved in between: each list shows what is stored.
TEST_F(VehicleWindow, ListsShowTheStoredValuesAtTheFirstShow)
{
    struct Case {
        int transm, fourByFour, airCond;
        QStringList shown;
    };
    const Case cases[] = {
        {0, 0, 0, {"MANUAL", "NOT EQUIPED", "NOT EQUIPED"}},
        {1, 0, 1, {"AUTOMATIC", "NOT EQUIPED", "EQUIPED"}},
        {0, 1, 0, {"MANUAL", "EQUIPED", "NOT EQUIPED"}},
        {1, 1, 1, {"AUTOMATIC", "EQUIPED", "EQUIPED"}},
    };
    auto vinOf = [](int n) { return QString("SHOWN-VIN-00000%1").arg(n); };
    int n = 0;
    for (const Case& c : cases) {
        ++n;
        sql("INSERT INTO Vehicles (VEHICLE_VIN, VEHICLE_PLATE, VEHICLE_TRANSM_TYPE, VEHICLE_FOUR_BY_FOUR, "
            "VEHICLE_AIR_COND, COD_CUST) VALUES (?, ?, ?, ?, ?, ?)",
            {vinOf(n), QString("SH-%1").arg(n), c.transm, c.fourByFour, c.airCond, davis});
    }
    FormMain->SpeedButton2Click();
    n = 0;
    for (const Case& c : cases) {
        const QString vin = vinOf(++n);
        SCOPED_TRACE(vin.toStdString());
        delete FormVehicles;
        selectCustomer("BAKER ANN"); // DAVIS's vehicles are read again below
        selectVehicle("DAVIS MAY", vin);
        vehicles = shopwork::createFormVehicles();
        QStringList shown;
        ui::script()->clear();
        ui::script()->onModal([&](QWidget* w) {
            showActive(w);
            shown = QStringList{vehicles->EditVEHICLE_TRANSM_TYPE->text(), vehicles->EditVEHICLE_FOUR_BY_FOUR->text(),
                                vehicles->EditVEHICLE_AIR_COND->text()};
            w->hide();
            return 0;
        });
        if (n % 2)
            FormMain->MenuVehiclesClick();
        else
            FormMain->DBGrid2DblClick();
        EXPECT_EQ(modalWindows(), QStringList{"FormVehicles"});
        EXPECT_EQ(shown.join(" | ").toStdString(), c.shown.join(" | ").toStdString());
        EXPECT_EQ(vehicles->EditVEHICLE_VIN->text(), vin);
    }
}

// A refused duplicate leaves the window as it was before Save, for a customer with vehicles
// and for one without: the new vehicle is still open with what was typed, and another VIN
// typed into it is saved.
TEST_F(VehicleWindow, DuplicateVinRefusalLeavesTheWindowAsBeforeSave)
{
    for (const char* owner : {"DAVIS MAY", "ADAMS JOHN"}) {
        SCOPED_TRACE(owner);
        selectCustomer(owner);
        showActive(vehicles);
        Typed t;
        t.vin = "VIN-ADAMS-ONE-0001"; // ADAMS's vehicle
        t.plate = "";                 // the duplicate is told before any check
        addVehicle(t);
        ui::script()->clear();
        const std::string before = windowState().join('\n').toStdString();
        save();
        ASSERT_EQ(ui::script()->requests().size(), 1);
        EXPECT_EQ(ui::script()->requests().first().kind, ui::Kind::ShowMessage);
        EXPECT_EQ(ui::script()->requests().first().text, duplicateOfOne);
        EXPECT_EQ(windowState().join('\n').toStdString(), before);
        EXPECT_EQ(QApplication::focusWidget(), vehicles->EditVEHICLE_VIN);
        EXPECT_EQ(count("Vehicles"), 3);

        // Another VIN is typed over the refused one, and the vehicle is saved.
        vehicles->EditVEHICLE_VIN->selectAll();
        type(vehicles->EditVEHICLE_VIN, "FIXED-VIN-000001");
        type(vehicles->EditVEHICLE_PLATE, "NEW-2");
        ui::script()->clear();
        save();
        EXPECT_TRUE(boxTexts().isEmpty()) << boxTexts().join('|').toStdString();
        EXPECT_EQ(fileValue("SELECT VEHICLE_PLATE || '|' || VEHICLE_MODEL || '|' || VEHICLE_FOUR_BY_FOUR FROM Vehicles "
                            "WHERE VEHICLE_VIN = 'FIXED-VIN-000001'"),
                  "NEW-2|FOCUS|0");
        EXPECT_EQ(vehicles->windowTitle(), "Vehicle Records");
        EXPECT_FALSE(vehicles->vinOpen());
        sql("DELETE FROM Vehicles WHERE VEHICLE_VIN = 'FIXED-VIN-000001'");
        vehicles->hide();
    }
}

// Edit for a customer without vehicles begins a new one (there is none to edit): its VIN is
// open and typed like Add's, also after a refused duplicate was cancelled.
TEST_F(VehicleWindow, EditWithNoVehicleBeginsANewVehicleWithAnOpenVin)
{
    selectCustomer("DAVIS MAY");
    showActive(vehicles);
    Typed t;
    t.vin = "VIN-ADAMS-ONE-0001";
    addVehicle(t);
    save();
    EXPECT_EQ(boxTexts(), QStringList{duplicateOfOne});
    EXPECT_FALSE(vehicles->DBNavigator1->button(nbEdit)->isEnabled()) << "the new vehicle is still open";
    vehicles->DBNavigator2->btnClick(nbCancel);
    EXPECT_EQ(vehicles->windowTitle(), "Vehicle Records");

    ui::script()->clear();
    vehicles->DBNavigator1->btnClick(nbEdit);
    EXPECT_TRUE(boxTexts().isEmpty()) << boxTexts().join('|').toStdString();
    ASSERT_EQ(DataModule1->Table6->state(), db::DataSetState::Insert);
    EXPECT_EQ(vehicles->windowTitle(), "NEW VEHICLE");
    EXPECT_TRUE(vehicles->vinOpen());
    EXPECT_EQ(QApplication::focusWidget(), vehicles->EditVEHICLE_VIN);
    type(vehicles->EditVEHICLE_VIN, "EDIT-VIN-0000001");
    EXPECT_EQ(vehicles->EditVEHICLE_VIN->text(), "EDIT-VIN-0000001");
    // A stored VIN is still refused there.
    vehicles->EditVEHICLE_VIN->selectAll();
    type(vehicles->EditVEHICLE_VIN, "VIN-ADAMS-ONE-0001");
    save();
    EXPECT_EQ(boxTexts(), QStringList{duplicateOfOne});
    EXPECT_EQ(DataModule1->Table6->state(), db::DataSetState::Insert);
    vehicles->DBNavigator2->btnClick(nbCancel);
    EXPECT_EQ(vehicles->windowTitle(), "Vehicle Records");
    EXPECT_FALSE(vehicles->vinOpen());
    EXPECT_EQ(count("Vehicles"), 3);
}

TEST_F(VehicleWindow, DuplicateTestIsExact)
{
    selectCustomer("DAVIS MAY");
    showActive(vehicles);
    // Another text than any stored VIN, even one that differs only by a blank or a letter's
    // case (the latter only reachable through an old file: the edit types capitals).
    sql("INSERT INTO Vehicles (VEHICLE_VIN, VEHICLE_PLATE, COD_CUST) VALUES ('old-small-vin-0001', 'OLD', ?)", {davis});
    for (const char* vin : {"VIN-ADAMS-ONE-000", "VIN-ADAMS-ONE-0001 ", "OLD-SMALL-VIN-0001"}) {
        SCOPED_TRACE(vin);
        ui::script()->clear();
        Typed t;
        t.vin = vin;
        addVehicle(t);
        save();
        EXPECT_TRUE(boxTexts().isEmpty()) << boxTexts().join('|').toStdString();
        EXPECT_EQ(vehiclesWithVin(vin), 1);
    }
}

TEST_F(VehicleWindow, EditAndSaveOfAStoredVehicleIsNoDuplicate)
{
    selectVehicle("ADAMS JOHN", "VIN-ADAMS-ONE-0001");
    showActive(vehicles);
    EXPECT_FALSE(vehicles->vinOpen());
    vehicles->DBNavigator1->btnClick(nbEdit);
    EXPECT_EQ(QApplication::focusWidget(), vehicles->EditVEHICLE_PLATE);
    vehicles->EditVEHICLE_PLATE->end(false);
    type(vehicles->EditVEHICLE_PLATE, "9");
    EXPECT_FALSE(vehicles->vinOpen()) << "the VIN stays locked while editing";
    save();
    EXPECT_TRUE(ui::script()->requests().isEmpty()) << boxTexts().join('|').toStdString();
    EXPECT_EQ(fileValue("SELECT VEHICLE_PLATE FROM Vehicles WHERE VEHICLE_VIN = 'VIN-ADAMS-ONE-0001'"), "AB-1009");
    // Its orders stay with it.
    EXPECT_EQ(fileValue("SELECT COUNT(*) FROM Services WHERE VEHICLE_VIN = 'VIN-ADAMS-ONE-0001'"), "2");
}

TEST_F(VehicleWindow, TwoProcessesSavingOneNewVinMakeOneRow)
{
    selectCustomer("DAVIS MAY");
    showActive(vehicles);
    DataModule1->ABSDatabase->setBusyTimeout(200);
    testsupport::PeerProcess peer("kvpeer", database);
    const QString vin = "RACE-VIN-00000001";

    // The other station saves the same VIN while this one types: its row is written but not
    // committed yet, and it holds the file's write lock.
    ASSERT_EQ(peer.send("begin"), "ok");
    ASSERT_EQ(peer.send("savevehicle " + vin + " PEER-1 " + QString::number(adams)), "ok");
    Typed t;
    t.vin = vin;
    addVehicle(t);

    // This station's Save: the read before the checks does not see the other's row yet; the
    // post waits for the write lock and is told it is held (while no lock of this station is
    // held); the other station commits; the post is tried again and its own test, inside
    // its write transaction, finds the row.
    struct CommitOnLockQuestion : ui::ScriptedResponder {
        testsupport::PeerProcess* peer = nullptr;
        bool lockHeldHere = false;
        ui::Answer respond(const ui::Request& r) override
        {
            ui::Answer a = ScriptedResponder::respond(r);
            if (r.text == "The table is locked. Do you want to try to post this record again?") {
                lockHeldHere = DataModule1->ABSDatabase->inTransaction();
                EXPECT_EQ(peer->send("commit"), "ok");
                a.button = ui::Yes;
            }
            return a;
        }
    } responder;
    responder.peer = &peer;
    ui::Responder* const scripted = ui::responder();
    ui::setResponder(&responder);
    save();
    ui::setResponder(scripted);
    QStringList texts;
    for (const ui::Request& r : responder.requests())
        texts << r.text;
    EXPECT_EQ(texts, (QStringList{"The table is locked. Do you want to try to post this record again?",
                                  "This vehicle VIN already registered for: \nPlate: PEER-1\n Model: \n Year: "}));
    EXPECT_FALSE(responder.lockHeldHere);
    EXPECT_FALSE(DataModule1->ABSDatabase->inTransaction());
    EXPECT_EQ(vehiclesWithVin(vin), 1);
    EXPECT_EQ(fileValue("SELECT VEHICLE_PLATE FROM Vehicles WHERE VEHICLE_VIN = ?", {vin}), "PEER-1");
    // This station's vehicle stays open as it was typed.
    EXPECT_EQ(DataModule1->Table6->state(), db::DataSetState::Insert);
    EXPECT_EQ(vehicles->EditVEHICLE_VIN->text(), vin);
    EXPECT_EQ(vehicles->EditVEHICLE_PLATE->text(), t.plate);
    vehicles->DBNavigator2->btnClick(nbCancel);

    // The other way round: this station's vehicle is stored, the other station's is refused.
    t.vin = "RACE-VIN-00000002";
    addVehicle(t);
    save();
    EXPECT_EQ(vehiclesWithVin(t.vin), 1);
    EXPECT_EQ(peer.send("savevehicle " + t.vin + " PEER-2 " + QString::number(adams)), "duplicate");
    EXPECT_EQ(vehiclesWithVin(t.vin), 1);
}

TEST_F(VehicleWindow, EraseGuardCountsTheOrdersOfTheVinWhateverTheMainWindowShows)
{
    const QString guardText =
        "WARNING! This vehicle can not be deleted. Exist services registered for this vehicle. If you really need to "
        "delete this vehicle delete all services associated.";
    struct Case {
        const char* vin;
        const char* plate;
        bool guarded;
    };
    const Case cases[] = {
        {"VIN-ADAMS-ONE-0001", "AB-100", true},  // a NEW and a CLOSED order
        {"VIN-ADAMS-TWO-0002", "AB-200", true},  // an ESTIMATE
        {"VIN-ADAMS-FREE-003", "AB-300", false}, // none (an order of its text in small letters is another's)
    };
    showActive(vehicles);
    for (const auto& [viewName, view] : mainViews()) {
        if (view)
            (FormMain->*view)(nullptr);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(viewName) + " / " + c.vin);
            selectVehicle("ADAMS JOHN", c.vin);
            ui::script()->clear();
            ui::script()->answer(ui::No);
            vehicles->DBNavigator1->btnClick(nbDelete);
            ASSERT_EQ(ui::script()->requests().size(), 1);
            const ui::Request& r = ui::script()->requests().first();
            if (c.guarded) {
                EXPECT_EQ(r.kind, ui::Kind::MessageBox);
                EXPECT_EQ(r.caption, "Vehicle Records");
                EXPECT_EQ(r.text, guardText);
                ui::script()->clear(); // the unused No
            } else {
                EXPECT_EQ(r.kind, ui::Kind::MessageDlg);
                EXPECT_EQ(r.icon, ui::Icon::Question);
                EXPECT_EQ(r.text, QString("WARNING VEHICLE DELETE! Are you sure? \nVin: %1\n Plate: %2\n Owner: ADAMS JOHN ?")
                                      .arg(c.vin, c.plate));
            }
            EXPECT_EQ(count("Vehicles"), 3);
            EXPECT_TRUE(vehicles->isVisible());
            EXPECT_EQ(DataModule1->Table6->fieldValue("VEHICLE_VIN").toString(), c.vin);
        }
    }
    // Yes: the window closes and the vehicle is deleted.
    selectVehicle("ADAMS JOHN", "VIN-ADAMS-FREE-003");
    ui::script()->clear();
    ui::script()->answer(ui::Yes);
    vehicles->DBNavigator1->btnClick(nbDelete);
    EXPECT_FALSE(vehicles->isVisible());
    EXPECT_EQ(vehiclesWithVin("VIN-ADAMS-FREE-003"), 0);
    EXPECT_EQ(count("Services"), 4) << "no order is touched";
}

// Another station opens an order, or an estimate, for the vehicle while the question shows:
// Yes then refuses with the guard's message, deletes nothing and keeps the window open, so
// no order is left without its vehicle.
TEST_F(VehicleWindow, OrderOpenedByAnotherStationWhileTheQuestionShowsStillRefuses)
{
    const QString guardText =
        "WARNING! This vehicle can not be deleted. Exist services registered for this vehicle. If you really need to "
        "delete this vehicle delete all services associated.";
    const QString vin = "VIN-ADAMS-FREE-003";
    const QString question =
        QString("WARNING VEHICLE DELETE! Are you sure? \nVin: %1\n Plate: AB-300\n Owner: ADAMS JOHN ?").arg(vin);
    showActive(vehicles);
    testsupport::PeerProcess peer("kvpeer", database);
    for (const char* status : {"NEW", "ESTIMATE"}) {
        SCOPED_TRACE(status);
        selectVehicle("ADAMS JOHN", vin);
        WriteWhileAsked other(question, [&] {
            for (const QString& command :
                 {QString("append Services"), QString("set COD_SERVICE 90"), "set VEHICLE_VIN " + vin,
                  "set COD_CUST " + QString::number(adams), QString("set STATUS_BILL ") + status, QString("post")})
                ASSERT_EQ(peer.send(command), "ok") << command.toStdString();
        });
        clickAnswered(vehicles->DBNavigator1, nbDelete, &other);
        ASSERT_EQ(other.texts(), (QStringList{question, guardText}));
        EXPECT_EQ(other.boxes.last().kind, ui::Kind::MessageBox);
        EXPECT_EQ(other.boxes.last().caption, "Vehicle Records");
        EXPECT_EQ(vehiclesWithVin(vin), 1);
        EXPECT_TRUE(vehicles->isVisible()) << "the window stays open, as after the guard";
        EXPECT_EQ(DataModule1->Table6->fieldValue("VEHICLE_VIN").toString(), vin);
        EXPECT_FALSE(DataModule1->ABSDatabase->inTransaction());
        sql("DELETE FROM Services WHERE COD_SERVICE = 90");
    }
    // Nothing written meanwhile: Yes closes the window and deletes the vehicle.
    selectVehicle("ADAMS JOHN", vin);
    WriteWhileAsked nobody(question, [] {});
    clickAnswered(vehicles->DBNavigator1, nbDelete, &nobody);
    EXPECT_EQ(nobody.texts(), QStringList{question});
    EXPECT_FALSE(vehicles->isVisible());
    EXPECT_EQ(vehiclesWithVin(vin), 0);
    EXPECT_EQ(count("Vehicles"), 2) << "the other vehicles stay";
}

TEST_F(VehicleWindow, StoredVinIsLockedWithItsWarning)
{
    selectVehicle("ADAMS JOHN", "VIN-ADAMS-ONE-0001");
    showActive(vehicles);
    EXPECT_TRUE(vehicles->EditVEHICLE_VIN->isReadOnly());
    const QString warning = QString::fromUtf8(
        "WARNING! All fields can be changed, except the primary key VIN NUMBER. If you really need to change this VIN "
        "NUMBER, you have two options:\n1º (delete this record and insert NEW VIN NUMBER)\n2º (keep this record and "
        "insert NEW VIN NUMBER).");
    // A click on it.
    QTest::mouseClick(vehicles->EditVEHICLE_VIN, Qt::LeftButton);
    ASSERT_EQ(ui::script()->requests().size(), 1);
    EXPECT_EQ(ui::script()->requests().first().kind, ui::Kind::MessageBox);
    EXPECT_EQ(ui::script()->requests().first().caption, "Vehicle Records");
    EXPECT_EQ(ui::script()->requests().first().text, warning);
    EXPECT_EQ(QApplication::focusWidget(), vehicles->EditVEHICLE_PLATE);
    // Edit while it has the focus (reached by Tab).
    ui::script()->clear();
    vehicles->EditVEHICLE_VIN->setFocus();
    vehicles->DBNavigator1->btnClick(nbEdit);
    EXPECT_EQ(boxTexts(), QStringList{warning});
    EXPECT_EQ(QApplication::focusWidget(), vehicles->EditVEHICLE_PLATE);
    EXPECT_EQ(DataModule1->Table6->state(), db::DataSetState::Edit);
    // Typed keys do not reach it.
    type(vehicles->EditVEHICLE_VIN, "ZZ");
    vehicles->DBNavigator2->btnClick(nbPost);
    EXPECT_EQ(vehiclesWithVin("VIN-ADAMS-ONE-0001"), 1);
    // While a new vehicle is typed it is open, white, and a click on it says nothing.
    // Black on white also under a skin of light texts.
    ui::script()->clear();
    const QPalette plain = QApplication::palette();
    QPalette lightTexts = plain;
    lightTexts.setColor(QPalette::Text, QColor(Qt::white));
    QApplication::setPalette(lightTexts);
    vehicles->DBNavigator1->btnClick(nbInsert);
    EXPECT_FALSE(vehicles->EditVEHICLE_VIN->isReadOnly());
    EXPECT_EQ(vehicles->EditVEHICLE_VIN->palette().color(QPalette::Base), QColor(Qt::white));
    EXPECT_EQ(vehicles->EditVEHICLE_VIN->palette().color(QPalette::Text), QColor(Qt::black));
    QApplication::setPalette(plain);
    QTest::mouseClick(vehicles->EditVEHICLE_VIN, Qt::LeftButton);
    EXPECT_TRUE(ui::script()->requests().isEmpty());
    vehicles->DBNavigator2->btnClick(nbCancel);
    EXPECT_NE(vehicles->EditVEHICLE_VIN->palette().color(QPalette::Base), QColor(Qt::white));
}

TEST_F(VehicleWindow, EnterMovesThroughEditsListsAndOwner)
{
    selectVehicle("ADAMS JOHN", "VIN-ADAMS-ONE-0001");
    showActive(vehicles);
    struct Case {
        QWidget* from;
        QWidget* to;
    };
    const Case cases[] = {
        {vehicles->EditVEHICLE_PLATE, vehicles->EditVEHICLE_MODEL},
        {vehicles->EditVEHICLE_MILES, vehicles->EditVEHICLE_TRANSM_TYPE},
        {vehicles->EditVEHICLE_TRANSM_TYPE, vehicles->EditVEHICLE_FOUR_BY_FOUR},
        {vehicles->EditVEHICLE_FOUR_BY_FOUR, vehicles->EditVEHICLE_AIR_COND},
        {vehicles->EditVEHICLE_AIR_COND, vehicles->EditCUST_NAME},
        {vehicles->EditCUST_NAME, vehicles->EditVEHICLE_PLATE}, // the VIN is locked
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from->objectName().toStdString());
        c.from->setFocus();
        QTest::keyClick(c.from, Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), c.to);
    }
    EXPECT_EQ(DataModule1->Table6->fieldValue("VEHICLE_TRANSM_TYPE").toBool(), true) << "Enter chose nothing";
    // With the VIN open, the owner box leads to it.
    vehicles->DBNavigator1->btnClick(nbInsert);
    vehicles->EditCUST_NAME->setFocus();
    QTest::keyClick(vehicles->EditCUST_NAME, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), vehicles->EditVEHICLE_VIN);
    vehicles->DBNavigator2->btnClick(nbCancel);
    // The edits' Enter maxima.
    const std::pair<const char*, int> maxima[] = {
        {"EditVEHICLE_VIN", 30}, {"EditVEHICLE_PLATE", 10}, {"EditVEHICLE_MODEL", 20},
        {"EditVEHICLE_MARK", 15}, {"EditVEHICLE_YEAR", 4}, {"EditVEHICLE_FACTORY_DATE", 7},
        {"EditVEHICLE_MOTOR", 20}, {"EditVEHICLE_COLOR", 8}, {"EditVEHICLE_MILES", 10},
    };
    for (const auto& [edit, most] : maxima)
        EXPECT_EQ(TFormVehicles::enterMaximum(edit), most) << edit;
}

TEST_F(VehicleWindow, CloseIsRefusedWhileChanging)
{
    selectVehicle("ADAMS JOHN", "VIN-ADAMS-ONE-0001");
    showActive(vehicles);
    type(vehicles->EditVEHICLE_COLOR, "B");
    EXPECT_FALSE(vehicles->close());
    ASSERT_EQ(ui::script()->requests().size(), 1);
    EXPECT_EQ(ui::script()->requests().first().caption, "Customer Vehicle");
    EXPECT_EQ(ui::script()->requests().first().text,
              "You are changing informations. Please click save or cancel and then exit");
    vehicles->DBNavigator2->btnClick(nbCancel);
    EXPECT_TRUE(vehicles->close());
}

// The miles hold a whole number. Typed or pasted, a text that is none ("12.5" is never cut
// down to 125) is left without a word, and Save, wherever the focus stands then, refuses it
// once with the field's message; the record stays open and nothing is stored.
TEST_F(VehicleWindow, MilesTypedOrPastedAreReadByTheirField)
{
    struct Case {
        bool pasted;
        const char* text;
        const char* stored;   // nullptr: refused with the message
        const char* message;
    };
    const Case cases[] = {
        {false, "12.5", nullptr, "'12.5' is not a valid integer value"},
        {true, "12.5", nullptr, "'12.5' is not a valid integer value"},
        {false, "12AB", nullptr, "'12AB' is not a valid integer value"},
        {true, "12ab", nullptr, "'12ab' is not a valid integer value"},
        {false, "125000", "125000", nullptr},
        {true, " 98 ", "98", nullptr},
    };
    selectCustomer("DAVIS MAY");
    showActive(vehicles);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pasted ? "pasted " : "typed ") + c.text);
        Typed t;
        t.vin = QString("NEW-VIN-00000000%1").arg(++n);
        addVehicle(t);
        vehicles->EditVEHICLE_MILES->setFocus();
        if (c.pasted)
            paste(vehicles->EditVEHICLE_MILES, c.text);
        else
            type(vehicles->EditVEHICLE_MILES, c.text);
        ui::script()->clear();
        vehicles->EditVEHICLE_PLATE->setFocus();   // leaving the edit
        QApplication::processEvents();
        EXPECT_TRUE(ui::script()->texts().isEmpty()) << ui::script()->texts().join('|').toStdString();
        EXPECT_EQ(QApplication::focusWidget(), vehicles->EditVEHICLE_PLATE);
        ui::script()->clear();
        save();
        if (c.message) {
            EXPECT_EQ(ui::script()->texts(), QStringList{c.message});
            EXPECT_EQ(ui::script()->requests().first().icon, ui::Icon::Error);
            EXPECT_EQ(QApplication::focusWidget(), vehicles->EditVEHICLE_MILES);
            EXPECT_EQ(vehicles->EditVEHICLE_MILES->selectedText(), c.text);
            EXPECT_EQ(DataModule1->Table6->state(), db::DataSetState::Insert);
            EXPECT_EQ(vehiclesWithVin(t.vin), 0);
            vehicles->DBNavigator2->btnClick(nbCancel);
        } else {
            EXPECT_TRUE(ui::script()->texts().isEmpty()) << ui::script()->texts().join('|').toStdString();
            EXPECT_EQ(conn().scalar("SELECT VEHICLE_MILES FROM Vehicles WHERE VEHICLE_VIN = ?", {t.vin}).toString(),
                      c.stored);
        }
    }
}

TEST_F(VehicleWindow, AnotherOwnerMovesTheVehicleButNotItsOrders)
{
    selectVehicle("ADAMS JOHN", "VIN-ADAMS-ONE-0001");
    showActive(vehicles);
    ASSERT_TRUE(vehicles->EditCUST_NAME->setKeyValue(baker));
    EXPECT_EQ(DataModule1->Table6->state(), db::DataSetState::Edit) << "choosing an owner edits the vehicle";
    EXPECT_EQ(vehicles->EditCUST_NAME->text(), "BAKER ANN");
    save();
    EXPECT_TRUE(ui::script()->requests().isEmpty()) << boxTexts().join('|').toStdString();
    EXPECT_EQ(fileValue("SELECT COD_CUST FROM Vehicles WHERE VEHICLE_VIN = 'VIN-ADAMS-ONE-0001'"), QString::number(baker));
    EXPECT_EQ(fileValue("SELECT COUNT(*) FROM Services WHERE VEHICLE_VIN = 'VIN-ADAMS-ONE-0001' AND COD_CUST = ?",
                        {adams}),
              "2");
    selectCustomer("BAKER ANN");
    EXPECT_TRUE(DataModule1->Table6->locate("VEHICLE_VIN", "VIN-ADAMS-ONE-0001"));
}

// A vehicle given to another owner in the window opened from the main window's vehicle grid
// leaves the listed customer's vehicles at once: the customer stays selected, the grid lists
// the others, and the new owner's list has it.
TEST_F(VehicleWindow, AVehicleGivenToAnotherOwnerLeavesTheListedOwnersGridAtOnce)
{
    FormMain->SpeedButton2Click();
    DBGrid* grid = FormMain->DBGrid2;
    ASSERT_EQ(grid->dataSource(), DataModule1->VehiclesByCust);
    int vinColumn = -1;
    for (int c = 0; c < grid->columnCount(); ++c)
        if (grid->columnField(c) && grid->columnField(c)->fieldName() == "VEHICLE_VIN")
            vinColumn = c;
    ASSERT_GE(vinColumn, 0);
    auto listed = [&] {
        QStringList vins;
        for (int r = 0; r < grid->rowCount(); ++r)
            vins << grid->cellText(r, vinColumn);
        vins.sort();
        return vins;
    };
    selectVehicle("ADAMS JOHN", "VIN-ADAMS-TWO-0002");
    ASSERT_EQ(listed(), (QStringList{"VIN-ADAMS-FREE-003", "VIN-ADAMS-ONE-0001", "VIN-ADAMS-TWO-0002"}));

    ui::script()->onModal([&](QWidget* w) {
        EXPECT_EQ(w, vehicles);
        showActive(vehicles);
        EXPECT_EQ(vehicles->EditVEHICLE_VIN->text(), "VIN-ADAMS-TWO-0002");
        EXPECT_TRUE(vehicles->EditCUST_NAME->setKeyValue(baker));
        save();
        vehicles->hide();
        return 0;
    });
    FormMain->DBGrid2DblClick();
    EXPECT_EQ(ui::script()->pending(), 0) << "the vehicle window was not opened";
    EXPECT_TRUE(boxTexts().isEmpty()) << boxTexts().join('|').toStdString();
    EXPECT_EQ(fileValue("SELECT COD_CUST FROM Vehicles WHERE VEHICLE_VIN = 'VIN-ADAMS-TWO-0002'"), QString::number(baker));

    // ADAMS stays selected; his grid no longer lists the vehicle and stands on one of his.
    EXPECT_EQ(DataModule1->Table25->fieldValue("CUST_NAME").toString(), "ADAMS JOHN");
    EXPECT_EQ(listed(), (QStringList{"VIN-ADAMS-FREE-003", "VIN-ADAMS-ONE-0001"}));
    EXPECT_EQ(DataModule1->Table6->fieldValue("COD_CUST").toLongLong(), adams);
    EXPECT_GE(grid->currentRow(), 0);
    // The new owner's list has it.
    selectCustomer("BAKER ANN");
    EXPECT_EQ(listed(), (QStringList{"VIN-ADAMS-TWO-0002"}));
}
