// The customer window: its checks, modes and captions, the hand-over to the vehicle window,
// the erase guard, and what it stores of bad input.

#include "CustVehiclesFixture.h"

#include "support/PeerProcess.h"

using namespace shoptest;

namespace {

// Adds one helper to the shared fixture, so every test below starts a new customer the same way
// before checking what Save, Cancel or Erase do with it.
class CustomerWindow : public CustVehiclesFixture {
protected:
    // Add, then the five texts typed (an empty text is not typed).
    void addWith(const QStringList& texts)
    {
        // Add is on the browse bar, DBNavigator1, while Save and Cancel are on DBNavigator2. The
        // assertion makes sure the table really is in Insert before anything is typed, so the text
        // lands in the new record.
        cust->DBNavigator1->btnClick(nbInsert);
        ASSERT_EQ(DataModule1->Table25->state(), db::DataSetState::Insert);
        // The order of the edits matches the order of the texts: name, address, city, ZIP, phone.
        DBEdit* edits[] = {cust->EditCUST_NAME, cust->EditCUST_ADDRESS, cust->EditCUST_CITY, cust->EditCUST_ZIP_CODE,
                           cust->EditCUST_PHONE};
        // texts.value(i) gives an empty string past the end of the list. So addWith({"AB"}) types
        // only the name and leaves the other four edits empty.
        for (int i = 0; i < 5; ++i)
            if (!texts.value(i).isEmpty())
                type(edits[i], texts[i]);
    }
};

// The erase question and its two refusals, with their blanks.
const QString vehiclesText =
    "WARNING! This customer can not be deleted. Exist vehicles registered for this customer. If you really need to "
    "delete this customer, first delete all vehicles and services associated.";
// Shown both for an invoice and for a payment; the vehicles refusal has its own text.
const QString ledgerText =
    "WARNING! This customer can not be deleted. Exist invoices or payments registered for this customer. If you "
    "really need to delete this customer, first delete all payments and services associated.";
// The trailing blanks are part of the text and are compared exactly, as in every message of these
// tests.
const QString question = "WARNING! Delete customer?                                       ";

} // namespace

// Each case fills the fields before the one at fault with valid text, so exactly one check fails,
// and fails at the expected step.
TEST_F(CustomerWindow, SaveChecksInTheirOrder)
{
    struct Case {
        QStringList typed;      // name, address, city, ZIP, phone
        const char* message;    // nullptr: saved
        const char* focus;      // the control at fault
    };
    // Twelve cases, of which the last two are saved. The phone case types a ZIP code to show that
    // the ZIP never stops a Save.
    const Case cases[] = {
        {{"", "", "", "", ""}, "Customer name required!                            ", "EditCUST_NAME"},
        {{"AB", "MAIN ST", "TOWN", "", "555"}, "Customer name is required with minimal 3 caracters!", "EditCUST_NAME"},
        {{"ABC", "", "TOWN", "", "555"}, "Customer address required!                         ", "EditCUST_ADDRESS"},
        {{"ABC", "AB", "TOWN", "", "555"}, "Customer address required with minimal 3 caracters!", "EditCUST_ADDRESS"},
        {{"ABC", "NONE", "TOWN", "", "555"}, "\"NONE\" Customer address isn't valid!              ", "EditCUST_ADDRESS"},
        {{"ABC", "none", "TOWN", "", "555"}, "\"NONE\" Customer address isn't valid!              ", "EditCUST_ADDRESS"},
        {{"ABC", "MAIN ST", "", "", "555"}, "Customer city required!                            ", "EditCUST_CITY"},
        {{"ABC", "MAIN ST", "NY", "", "555"}, "Customer city is required with minimal 3 caracters!", "EditCUST_CITY"},
        {{"ABC", "MAIN ST", "TOWN", "12345", ""}, "Customer phone required!                           ", "EditCUST_PHONE"},
        {{"ABC", "MAIN ST", "TOWN", "", "55"}, "Customer phone required with minimal 3 caracters!  ", "EditCUST_PHONE"},
        // Boundaries: three characters, blanks counted; an address that only begins with NONE;
        // a free ZIP code.
        {{"ABC", "ABC", "NYC", "", "555"}, nullptr, ""},
        {{"A  ", "NONE ST", "N Y", "", "5 5"}, nullptr, ""},
    };
    showActive(cust);
    // Clearing the script at the start of each round leaves requests() holding only that round's
    // boxes.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.join('|').toStdString());
        ui::script()->clear();
        addWith(c.typed);
        // A saved customer is followed by the vehicles question; answering No keeps the vehicle
        // window shut.
        ui::script()->answer(ui::No); // the vehicles question of a saved customer
        cust->DBNavigator2->btnClick(nbPost);
        if (c.message) {
            // Exactly one box, because the first failed check ends the Save.
            ASSERT_EQ(ui::script()->requests().size(), 1);
            const ui::Request& r = ui::script()->requests().first();
            EXPECT_EQ(r.kind, ui::Kind::MessageBox);
            EXPECT_EQ(r.caption, "Customer Informations");
            EXPECT_EQ(r.icon, ui::Icon::Information);
            EXPECT_EQ(r.text, QString::fromUtf8(c.message));
            EXPECT_EQ(focusName(), c.focus);
            // A refused Save leaves the record in Insert, so the Cancel below must discard it
            // before the next case adds another.
            EXPECT_EQ(DataModule1->Table25->state(), db::DataSetState::Insert);
            EXPECT_EQ(cust->windowTitle(), "NEW CUSTOMER");
            cust->DBNavigator2->btnClick(nbCancel);
        } else {
            EXPECT_EQ(boxTexts(), QStringList{"Do you want insert some vehicles for this customer?         "});
            EXPECT_EQ(DataModule1->Table25->state(), db::DataSetState::Browse);
            // The name is bound as a parameter, so names with blanks are looked up as typed.
            EXPECT_EQ(fileValue("SELECT CUST_ADDRESS FROM Cust WHERE CUST_NAME = ?", {c.typed[0]}), c.typed[1]);
        }
    }
    // The fixture holds 4 customers, and the two saved cases make 6.
    EXPECT_EQ(count("Cust"), 6);
}

TEST_F(CustomerWindow, CaptionFollowsAddSaveCancelAndRefusedSave)
{
    showActive(cust);
    EXPECT_EQ(cust->windowTitle(), "Customer Records");
    // Add, refused Save: still a new customer.
    addWith({"AB"});
    EXPECT_EQ(cust->windowTitle(), "NEW CUSTOMER");
    EXPECT_TRUE(cust->isNewRecordMode());
    cust->DBNavigator2->btnClick(nbPost);
    EXPECT_EQ(cust->windowTitle(), "NEW CUSTOMER");
    // Cancel: browsing again, no question.
    ui::script()->clear();
    cust->DBNavigator2->btnClick(nbCancel);
    EXPECT_EQ(cust->windowTitle(), "Customer Records");
    EXPECT_FALSE(cust->isNewRecordMode());
    EXPECT_TRUE(ui::script()->requests().isEmpty());
    // Still 4: the refused Add stored nothing.
    EXPECT_EQ(count("Cust"), 4);
    // Add and Save, No to the vehicles: browsing, focus on the name.
    addWith({"EVANS", "ELM ST", "TOWN", "", "555"});
    ui::script()->answer(ui::No);
    cust->DBNavigator2->btnClick(nbPost);
    EXPECT_EQ(cust->windowTitle(), "Customer Records");
    EXPECT_EQ(QApplication::focusWidget(), cust->EditCUST_NAME);
    EXPECT_EQ(DataModule1->Table25->fieldValue("CUST_NAME").toString(), "EVANS") << "the new customer is current";
    // A changed existing customer: no question.
    ui::script()->clear();
    // Typing into an existing record puts the table into Edit, but the caption stays: only a new
    // record changes it. The text is appended, so "TOWN" becomes "TOWNX".
    type(cust->EditCUST_CITY, "X");
    EXPECT_EQ(DataModule1->Table25->state(), db::DataSetState::Edit);
    EXPECT_EQ(cust->windowTitle(), "Customer Records");
    cust->DBNavigator2->btnClick(nbPost);
    EXPECT_TRUE(ui::script()->requests().isEmpty());
    EXPECT_EQ(fileValue("SELECT CUST_CITY FROM Cust WHERE CUST_NAME = 'EVANS'"), "TOWNX");
}

TEST_F(CustomerWindow, NewCustomerHandsOverToANewVehicleOfHis)
{
    showActive(cust);
    // The position is set first, to prove that the hand-over shows the vehicle window where it
    // already stands.
    const QPoint vehiclesAt(40, 50);
    vehicles->move(vehiclesAt);
    addWith({"EVANS", "ELM ST", "TOWN", "", "555"});
    ui::script()->answer(ui::Yes);
    QVariant ownerDuringShow;
    QString custCaptionDuringShow, vehiclesCaption;
    bool vinOpen = false;
    // Runs when the vehicle window is shown modally. It notes the captions and the new vehicle's
    // owner key while the window is up, then cancels the vehicle and hides the window.
    ui::script()->onModal([&](QWidget* w) {
        EXPECT_EQ(w, vehicles);
        vehiclesCaption = vehicles->windowTitle();
        custCaptionDuringShow = cust->windowTitle();
        EXPECT_EQ(vehicles->pos(), vehiclesAt) << "shown where it stands";
        showActive(vehicles);
        EXPECT_EQ(DataModule1->Table6->state(), db::DataSetState::Insert);
        ownerDuringShow = DataModule1->Table6->fieldValue("COD_CUST");
        vinOpen = vehicles->vinOpen();
        EXPECT_EQ(QApplication::focusWidget(), vehicles->EditVEHICLE_VIN);
        vehicles->DBNavigator2->btnClick(nbCancel);
        vehicles->hide();
        return 0;
    });
    // Save stores the customer, asks the vehicles question (answered Yes) and opens the vehicle
    // window.
    cust->DBNavigator2->btnClick(nbPost);
    // The key is read only after the modal callback has run, and is compared as text with the
    // owner the new vehicle was given.
    const QVariant key = fileValue("SELECT COD_CUST FROM Cust WHERE CUST_NAME = 'EVANS'");
    EXPECT_EQ(vehiclesCaption, "NEW VEHICLE");
    EXPECT_EQ(custCaptionDuringShow, "NEW CUSTOMER");
    EXPECT_EQ(ownerDuringShow.toString(), key.toString());
    EXPECT_TRUE(vinOpen);
    EXPECT_EQ(cust->windowTitle(), "Customer Records") << "after the vehicle window has closed";
    EXPECT_EQ(vehicles->windowTitle(), "Vehicle Records");
    // Exactly one window, the vehicle window, was shown modally during the test.
    EXPECT_EQ(modalWindows(), QStringList{"FormVehicles"});
}

TEST_F(CustomerWindow, EraseGuardAsksTheFileWhateverTheMainWindowShows)
{
    struct Case {
        const char* customer;
        QString shown;
    };
    // One customer for each kind of owned row, plus DAVIS MAY, who owns nothing and so gets the
    // question.
    const Case cases[] = {
        {"ADAMS JOHN", vehiclesText}, // vehicles, orders and all
        {"BAKER ANN", ledgerText},    // an invoice only
        {"CARTER LEE", ledgerText},   // a payment only
        {"DAVIS MAY", question},      // nothing: the question, answered No
    };
    // Each main-window view is tried in turn, and a null entry keeps the current one. The guard
    // must give the same answer whatever the main window shows.
    for (const auto& [viewName, view] : mainViews()) {
        if (view)
            (FormMain->*view)(nullptr);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(viewName) + " / " + c.customer);
            selectCustomer(c.customer);
            ui::script()->clear();
            ui::script()->answer(ui::No);
            cust->DBNavigator1->btnClick(nbDelete);
            // One box per case: either a refusal or the question, never both, since every answer
            // here is No.
            ASSERT_EQ(boxTexts(), QStringList{c.shown});
            const ui::Request& r = ui::script()->requests().first();
            EXPECT_EQ(r.kind, ui::Kind::MessageDlg);
            EXPECT_EQ(r.icon, c.shown == question ? ui::Icon::Question : ui::Icon::Information);
            // Neither a refusal nor a No deletes anyone, so the count stays at 4.
            EXPECT_EQ(count("Cust"), 4);
            EXPECT_EQ(DataModule1->Table25->fieldValue("CUST_NAME").toString(), c.customer) << "the cursor stays";
        }
    }
    // Yes deletes the customer who owns nothing.
    selectCustomer("DAVIS MAY");
    ui::script()->clear();
    ui::script()->answer(ui::Yes);
    cust->DBNavigator1->btnClick(nbDelete);
    // Yes removes DAVIS MAY, so 4 becomes 3.
    EXPECT_EQ(count("Cust"), 3);
    EXPECT_EQ(fileValue("SELECT COUNT(*) FROM Cust WHERE CUST_NAME = 'DAVIS MAY'"), "0");
}

// Another station adds a vehicle, an invoice or a payment of the customer while the question
// shows: Yes then refuses with the guard's message and deletes nothing, so no row is left
// without its customer.
TEST_F(CustomerWindow, RowsAddedByAnotherStationWhileTheQuestionShowsStillRefuse)
{
    showActive(cust);
    // A second process works on the same database and plays the other station, writing rows
    // between the question and the answer.
    testsupport::PeerProcess peer("kvpeer", database);
    const QString owner = QString::number(davis);
    struct Case {
        const char* what;
        QStringList commands;
        QString refusal;
        const char* table;
    };
    // Each case appends one row owned by DAVIS MAY. The invoice and the payment differ only in
    // INVOICE_PAYM, 1 and 0.
    const Case cases[] = {
        {"a vehicle", {"append Vehicles", "set VEHICLE_VIN PEER-VIN-00000001", "set VEHICLE_PLATE PE-1",
                       "set COD_CUST " + owner, "post"}, vehiclesText, "Vehicles"},
        {"an invoice", {"append Account_Cust", "set COD_CUST " + owner, "set INVOICE_PAYM 1",
                        "set TOTAL_VALUE 25", "post"}, ledgerText, "Account_Cust"},
        {"a payment", {"append Account_Cust", "set COD_CUST " + owner, "set INVOICE_PAYM 0",
                       "set TOTAL_VALUE 25", "post"}, ledgerText, "Account_Cust"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        selectCustomer("DAVIS MAY");
        // The peer's commands run while the box with the question text is showing; other then
        // holds the boxes it saw.
        WriteWhileAsked other(question, [&] {
            for (const QString& command : c.commands)
                ASSERT_EQ(peer.send(command), "ok") << command.toStdString();
        });
        clickAnswered(cust->DBNavigator1, nbDelete, &other);
        // The question is answered Yes, yet the guard checks again and shows the refusal after it.
        ASSERT_EQ(other.texts(), (QStringList{question, c.refusal}));
        EXPECT_EQ(other.boxes.last().kind, ui::Kind::MessageDlg);
        EXPECT_EQ(other.boxes.last().icon, ui::Icon::Information);
        // Both the customer and the peer's row remain, one each, so no row is left without its
        // owner.
        EXPECT_EQ(fileValue("SELECT COUNT(*) FROM Cust WHERE COD_CUST = ?", {davis}), "1");
        EXPECT_EQ(fileValue(QString("SELECT COUNT(*) FROM %1 WHERE COD_CUST = ?").arg(c.table), {davis}), "1");
        EXPECT_EQ(DataModule1->Table25->fieldValue("CUST_NAME").toString(), "DAVIS MAY") << "the cursor stays";
        // No transaction is left open after the refused delete.
        EXPECT_FALSE(DataModule1->ABSDatabase->inTransaction());
        // Free him for the next case.
        sql(QString("DELETE FROM %1 WHERE COD_CUST = ?").arg(c.table), {davis});
    }
    // Nothing written meanwhile: Yes deletes him, and him alone.
    selectCustomer("DAVIS MAY");
    // Nothing is written while this question shows, so Yes goes through.
    WriteWhileAsked nobody(question, [] {});
    clickAnswered(cust->DBNavigator1, nbDelete, &nobody);
    EXPECT_EQ(nobody.texts(), QStringList{question});
    EXPECT_EQ(fileValue("SELECT COUNT(*) FROM Cust WHERE COD_CUST = ?", {davis}), "0");
    // Only DAVIS MAY goes: 4 becomes 3.
    EXPECT_EQ(count("Cust"), 3);
}

TEST_F(CustomerWindow, ActivationHidesTheEmptyDatabaseOffer)
{
    FormMain->Panel5->show();
    // isVisibleTo checks the panel against FormMain, so the result holds whether or not FormMain
    // itself is on screen.
    ASSERT_TRUE(FormMain->Panel5->isVisibleTo(FormMain));
    showActive(cust);
    EXPECT_FALSE(FormMain->Panel5->isVisibleTo(FormMain));
}

TEST_F(CustomerWindow, CloseIsRefusedWhileInsertingOrEditing)
{
    showActive(cust);
    struct Case {
        bool insert;
        const char* text;
    };
    const Case cases[] = {
        {true, "You are inserting informations. Please click save our cancel and then exit"},
        {false, "You are editing informations. Please click save or cancel and then exit"},
    };
    for (const Case& c : cases) {
        ui::script()->clear();
        // Inserting comes from Add, and editing from typing one digit into the phone of the
        // current customer.
        if (c.insert)
            cust->DBNavigator1->btnClick(nbInsert);
        else
            type(cust->EditCUST_PHONE, "9");
        // close() returns false when it is refused, and the window stays up after showing one box.
        EXPECT_FALSE(cust->close());
        EXPECT_TRUE(cust->isVisible());
        ASSERT_EQ(ui::script()->requests().size(), 1);
        EXPECT_EQ(ui::script()->requests().first().caption, "Customer Records");
        EXPECT_EQ(ui::script()->requests().first().text, c.text);
        // Cancel returns the table to Browse, so the next case starts clean and the last close
        // succeeds.
        cust->DBNavigator2->btnClick(nbCancel);
    }
    EXPECT_TRUE(cust->close());
}

TEST_F(CustomerWindow, BadInputIsStoredLiterallyAndCutAtTheFieldWidth)
{
    showActive(cust);
    // A single quote, a double quote, % and _ all in one name.
    const QString quoted = "O'HARA \"BIG\" 100% A_B";
    // "LONG-NAME-" has 10 characters, so 8 copies make 80, and the first 50 are stored.
    const QString longName = QString("LONG-NAME-").repeated(8); // 80 characters into 50
    // 140 fives, of which the first 100 are stored.
    const QString longPhone = QString("5").repeated(140);      // 140 into 100
    struct Case {
        QString name, phone;
        QString storedName, storedPhone;
    };
    const Case cases[] = {
        {quoted, "555", quoted, "555"},
        {longName, longPhone, longName.left(50), longPhone.left(100)},
        {"%", "_%_", "%", "_%_"}, // shorter than 3: refused, nothing stored
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        ui::script()->clear();
        cust->DBNavigator1->btnClick(nbInsert);
        // The name and phone are pasted rather than typed, so the whole text arrives at once.
        paste(cust->EditCUST_NAME, c.name);
        type(cust->EditCUST_ADDRESS, "MAIN ST");
        type(cust->EditCUST_CITY, "TOWN");
        paste(cust->EditCUST_PHONE, c.phone);
        ui::script()->answer(ui::No);
        cust->DBNavigator2->btnClick(nbPost);
        // "%" has one character, so the name check refuses it. The record stays in Insert and must
        // be cancelled.
        if (c.name.size() < 3) {
            EXPECT_EQ(DataModule1->Table25->state(), db::DataSetState::Insert);
            cust->DBNavigator2->btnClick(nbCancel);
            continue;
        }
        // The stored row is found by its cut phone, and its name must be the cut name.
        EXPECT_EQ(fileValue("SELECT CUST_NAME FROM Cust WHERE CUST_PHONE = ?", {c.storedPhone}), c.storedName);
    }
    // 4 customers plus the two saved cases make 6.
    EXPECT_EQ(count("Cust"), 6);
    // A name with % or _ is itself and nothing else: the erase guard's bound queries match
    // only the customer's own key.
    ASSERT_TRUE(DataModule1->Table25->locate("CUST_NAME", quoted));
    ui::script()->clear();
    ui::script()->answer(ui::No);
    // The quoted customer owns nothing, so the guard asks its question rather than refusing.
    cust->DBNavigator1->btnClick(nbDelete);
    EXPECT_EQ(boxTexts(), QStringList{"WARNING! Delete customer?                                       "});
}

TEST_F(CustomerWindow, EnterMovesThroughTheEditsByTheirMaxima)
{
    showActive(cust);
    struct Case {
        // A pointer to a member of TFormCust, so each case names one edit of the window under
        // test.
        DBEdit* TFormCust::*edit;
        int enterMax;
        const char* next;
    };
    const Case cases[] = {
        {&TFormCust::EditCUST_NAME, 50, "EditCUST_ADDRESS"},
        {&TFormCust::EditCUST_ADDRESS, 50, "EditCUST_CITY"},
        {&TFormCust::EditCUST_CITY, 30, "EditCUST_ZIP_CODE"},
        {&TFormCust::EditCUST_ZIP_CODE, 10, "EditCUST_PHONE"},
        {&TFormCust::EditCUST_PHONE, 100, "EditCUST_NAME"},
    };
    for (const Case& c : cases) {
        DBEdit* edit = cust->*c.edit;
        SCOPED_TRACE(edit->objectName().toStdString());
        // The Enter maximum found by the edit's name equals the edit's own maxLength.
        EXPECT_EQ(TFormCust::enterMaximum(edit->objectName()), c.enterMax);
        EXPECT_EQ(edit->maxLength(), c.enterMax) << "the field's width";
        edit->setFocus();
        // Return moves the focus to the next edit; from the phone it wraps back to the name.
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_EQ(focusName(), c.next);
    }
    // Walking through all five edits with Enter leaves the current customer unchanged.
    EXPECT_EQ(DataModule1->Table25->state(), db::DataSetState::Browse) << "Enter changes no record";
}
