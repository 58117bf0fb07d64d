// The supplier window: its checks, modes and captions, the erase guard over what a supplier
// owns (whatever the main window shows), and what it stores of bad input.

#include "SupplierPartsFixture.h"

#include "shopwork/UnitParts.h"
#include "shopwork/UnitSupplier.h"

using namespace supptest;

namespace {

const char* const kPartsRefusal =
    "WARNING! This supplier can not be deleted. This Supplier sold some parts for us. If you have to delete this "
    "supplier, first delete all Supplier's part.";
const char* const kLedgerRefusal =
    "WARNING! This supplier can not be deleted. Exist purchases, payments or part returns registered for this "
    "supplier. If you have to delete this supplier, first delete all Supplier's account records and part returns.";
const char* const kQuestion = "Delete supplier?                                               ";

class SupplierWindow : public WindowFixture<TFormSupplier, &shopwork::createFormSupplier> {
protected:
    db::Dataset* suppliers() const { return DataModule1->Table21; }

    // Add, then the five texts typed (an empty text is not typed).
    void addWith(const QStringList& texts)
    {
        addAndType(form->DBNavigator1, suppliers(),
                   {form->EditSUPPLIER_NAME, form->EditSUPPLIER_ADDRESS, form->EditSUPPLIER_CITY,
                    form->EditSUPPLIER_ZIP_CODE, form->EditSUPPLIER_PHONE},
                   texts);
    }
};

} // namespace

TEST_F(SupplierWindow, SaveChecksInTheirOrder)
{
    struct Case {
        QStringList typed;      // name, address, city, ZIP, phone
        const char* message;    // nullptr: saved
        const char* focus;      // the control at fault
    };
    const Case cases[] = {
        {{"", "", "", "", ""}, "Supplier name required!                            ", "EditSUPPLIER_NAME"},
        {{"AB", "", "", "", ""}, "Supplier name required with minimal 3 caracters!   ", "EditSUPPLIER_NAME"},
        {{"ABC", "", "TOWN", "", "555"}, "Supplier address required!                         ", "EditSUPPLIER_ADDRESS"},
        {{"ABC", "AB", "TOWN", "", "555"}, "Supplier address required with minimal 3 caracters!",
         "EditSUPPLIER_ADDRESS"},
        {{"ABC", "MAIN ST", "", "", "555"}, "Supplier city required!                            ", "EditSUPPLIER_CITY"},
        {{"ABC", "MAIN ST", "NY", "", "555"}, "Supplier city required with minimal 3 caracters!   ",
         "EditSUPPLIER_CITY"},
        {{"ABC", "MAIN ST", "TOWN", "12345", ""}, "Supplier phone required!                           ",
         "EditSUPPLIER_PHONE"},
        {{"ABC", "MAIN ST", "TOWN", "", "55"}, "Supplier phone required with minimal 3 caracters!  ",
         "EditSUPPLIER_PHONE"},
        // Three characters, blanks counted, are enough everywhere; the ZIP code is free.
        {{"ABC", "ABC", "NYC", "", "555"}, nullptr, ""},
        {{"A B", "  A", "N Y", "", "5 5"}, nullptr, ""},
    };
    showActive(form);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.join('|').toStdString());
        ui::script()->clear();
        addWith(c.typed);
        form->DBNavigator2->btnClick(nbPost);
        if (c.message) {
            expectRefusedSave(form, suppliers(), c.message, "Supplier Informations", c.focus, "NEW SUPPLIER");
            form->DBNavigator2->btnClick(nbCancel);
        } else {
            EXPECT_TRUE(boxes().isEmpty());
            EXPECT_EQ(suppliers()->state(), db::DataSetState::Browse);
            EXPECT_EQ(fileValue("SELECT SUPPLIER_ADDRESS FROM Suppliers WHERE SUPPLIER_NAME = ?", {c.typed[0]}),
                      c.typed[1]);
            EXPECT_EQ(fileValue("SELECT SUPPLIER_ZIP_CODE FROM Suppliers WHERE SUPPLIER_NAME = ?", {c.typed[0]}),
                      "<null>");
        }
    }
    EXPECT_EQ(count("Suppliers"), 7);
}

TEST_F(SupplierWindow, BarsCaptionsAndModes)
{
    // As made: the design caption, all nine bold captions, the save bar off.
    EXPECT_EQ(form->windowTitle(), "Suppliers Records");
    EXPECT_EQ(barCaptions(form->DBNavigator1), QStringList({"First", "Prior", "Next", "Last", "Add", "Erase", "Edit"}));
    EXPECT_EQ(barCaptions(form->DBNavigator2), QStringList({"Save", "Cancel"}));
    EXPECT_TRUE(form->DBNavigator1->font().bold());
    EXPECT_FALSE(form->DBNavigator2->isEnabled());
    EXPECT_TRUE(form->DBNavigator1->isEnabled());

    // The main window in its customers view: Add still begins a new supplier, at the end.
    FormMain->SpeedButton2Click();
    showActive(form);
    ASSERT_TRUE(suppliers()->locate("SUPPLIER_NAME", "BOLT TRADE"));
    form->DBNavigator1->btnClick(nbInsert);
    EXPECT_EQ(form->windowTitle(), "NEW SUPPLIER");
    EXPECT_EQ(suppliers()->state(), db::DataSetState::Insert);
    EXPECT_EQ(focusName(), "EditSUPPLIER_NAME");
    EXPECT_TRUE(form->DBNavigator2->isEnabled());
    EXPECT_FALSE(form->DBNavigator1->isEnabled());

    // Closing while inserting is refused.
    form->close();
    EXPECT_TRUE(form->isVisible());
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_EQ(boxes().last().caption, "Supplier Records");
    EXPECT_EQ(boxes().last().text, "You are inserting informations. Please click save our cancel and then exit");

    // A refused Save keeps the mode; Cancel ends it with the other browse caption.
    form->DBNavigator2->btnClick(nbPost);
    EXPECT_EQ(form->windowTitle(), "NEW SUPPLIER");
    form->DBNavigator2->btnClick(nbCancel);
    EXPECT_EQ(form->windowTitle(), "Supplier Records");
    EXPECT_EQ(focusName(), "EditSUPPLIER_NAME");
    EXPECT_EQ(count("Suppliers"), 5);

    // Add and Save: stored, browsing, the focus on the name.
    addWith({"FOX GEARS", "ELM ST", "TOWN", "", "555"});
    form->DBNavigator2->btnClick(nbPost);
    EXPECT_EQ(form->windowTitle(), "Supplier Records");
    EXPECT_EQ(suppliers()->fieldValue("SUPPLIER_NAME").toString(), "FOX GEARS");
    EXPECT_EQ(focusName(), "EditSUPPLIER_NAME");

    // Typing into a browsed supplier edits it; closing now has the window's own text.
    ui::script()->clear();
    type(form->EditSUPPLIER_CITY, "X");
    EXPECT_EQ(suppliers()->state(), db::DataSetState::Edit);
    EXPECT_EQ(form->windowTitle(), "Supplier Records");
    form->close();
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_EQ(boxes().last().caption, "Supplier Records");
    EXPECT_EQ(boxes().last().text, "You are changing informations. Please click save our cancel and then exit");
    form->DBNavigator2->btnClick(nbPost);
    EXPECT_EQ(fileValue("SELECT SUPPLIER_CITY FROM Suppliers WHERE SUPPLIER_NAME = 'FOX GEARS'"), "TOWNX");
    form->close();
    EXPECT_FALSE(form->isVisible());
}

// The guard asks the file what the supplier owns, parts first; it reads no grid and moves no
// cursor, so the main window's view changes nothing, and the parts cursor stays on its row.
TEST_F(SupplierWindow, EraseGuardOverWhatTheSupplierOwnsAndTheMainWindowsViews)
{
    struct Case {
        const char* supplier;
        int answer;              // to the question, when asked
        QStringList asked;
        bool kept;
    };
    const Case cases[] = {
        {"ACME PARTS", ui::Yes, {kPartsRefusal}, true},
        {"BOLT TRADE", ui::Yes, {kLedgerRefusal}, true},   // a purchase
        {"CROWN SUPPLY", ui::Yes, {kLedgerRefusal}, true}, // a payment
        {"DELTA MOTORS", ui::Yes, {kLedgerRefusal}, true}, // a part return
        {"ECHO TOOLS", ui::No, {kQuestion}, true},         // nothing: the question, No keeps
    };
    struct View {
        const char* name;
        std::function<void()> open;
    };
    const View views[] = {
        {"no view", [] {}},
        {"customers", [] { FormMain->SpeedButton2Click(); }},
        {"suppliers", [] { FormMain->SpeedButton5Click(); }},
        {"parts", [] { FormMain->SpeedButton3Click(); }},
    };
    showActive(form);
    for (const View& v : views) {
        v.open();
        // The main window's parts cursors on the second part.
        ASSERT_TRUE(DataModule1->Table4->locate("DESCRIPTION_PART", "BRAKE PAD"));
        ASSERT_TRUE(DataModule1->Table14->locate("COD_PART", "P-200"));
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(v.name) + " / " + c.supplier);
            ui::script()->clear();
            ASSERT_TRUE(suppliers()->locate("SUPPLIER_NAME", c.supplier));
            ui::script()->answer(c.answer);
            form->DBNavigator1->btnClick(nbDelete);
            EXPECT_EQ(boxTexts(), c.asked);
            const ui::Request& r = boxes().first();
            EXPECT_EQ(r.kind, ui::Kind::MessageDlg);
            EXPECT_EQ(r.icon, c.asked.first() == kQuestion ? ui::Icon::Question : ui::Icon::Information);
            EXPECT_EQ(fileValue("SELECT COUNT(*) FROM Suppliers WHERE SUPPLIER_NAME = ?", {c.supplier}), "1");
            EXPECT_EQ(suppliers()->fieldValue("SUPPLIER_NAME").toString(), c.supplier);
            EXPECT_EQ(DataModule1->Table4->fieldValue("DESCRIPTION_PART").toString(), "BRAKE PAD");
            EXPECT_EQ(DataModule1->Table14->fieldValue("COD_PART").toString(), "P-200");
        }
    }

    // Parts are asked about first: a supplier with parts and a return gets the parts text.
    sql("INSERT INTO \"Return\" (Cod_part, Cod_Supplier, Qty) VALUES ('P-100', ?, 1)", {acme});
    ui::script()->clear();
    ASSERT_TRUE(suppliers()->locate("SUPPLIER_NAME", "ACME PARTS"));
    form->DBNavigator1->btnClick(nbDelete);
    EXPECT_EQ(boxTexts(), QStringList{kPartsRefusal});

    // A supplier that owns nothing is erased after Yes.
    ui::script()->clear();
    ASSERT_TRUE(suppliers()->locate("SUPPLIER_NAME", "ECHO TOOLS"));
    ui::script()->answer(ui::Yes);
    form->DBNavigator1->btnClick(nbDelete);
    EXPECT_EQ(boxTexts(), QStringList{kQuestion});
    EXPECT_EQ(fileValue("SELECT COUNT(*) FROM Suppliers WHERE SUPPLIER_NAME = 'ECHO TOOLS'"), "0");
    EXPECT_EQ(count("Suppliers"), 4);
    EXPECT_EQ(DataModule1->Table4->fieldValue("DESCRIPTION_PART").toString(), "BRAKE PAD");
}

// Quotes, % and _ are stored as typed; a paste longer than the field is cut at its width.
TEST_F(SupplierWindow, BadInputIsStoredLiterallyWithinTheFieldWidths)
{
    showActive(form);
    addWith({});
    paste(form->EditSUPPLIER_NAME, "O'HARA \"100%\" _PARTS_");
    paste(form->EditSUPPLIER_ADDRESS, QString(70, 'A'));
    paste(form->EditSUPPLIER_CITY, "'; DROP TABLE Suppliers; --");
    paste(form->EditSUPPLIER_ZIP_CODE, "12345-67890-XYZ");
    paste(form->EditSUPPLIER_PHONE, QString(120, '9'));
    form->DBNavigator2->btnClick(nbPost);
    ASSERT_TRUE(boxes().isEmpty()) << boxTexts().join('|').toStdString();
    const QString name = "O'HARA \"100%\" _PARTS_";
    EXPECT_EQ(fileValue("SELECT SUPPLIER_ADDRESS FROM Suppliers WHERE SUPPLIER_NAME = ?", {name}), QString(50, 'A'));
    EXPECT_EQ(fileValue("SELECT SUPPLIER_CITY FROM Suppliers WHERE SUPPLIER_NAME = ?", {name}),
              "'; DROP TABLE Suppliers; --"); // pasted, not typed: as it was
    EXPECT_EQ(fileValue("SELECT SUPPLIER_ZIP_CODE FROM Suppliers WHERE SUPPLIER_NAME = ?", {name}), "12345-6789");
    EXPECT_EQ(fileValue("SELECT SUPPLIER_PHONE FROM Suppliers WHERE SUPPLIER_NAME = ?", {name}), QString(100, '9'));
    EXPECT_EQ(count("Suppliers"), 6);
    // The erase guard binds the key too: the new supplier owns nothing, and is asked about.
    ui::script()->clear();
    form->DBNavigator1->btnClick(nbDelete);
    EXPECT_EQ(boxTexts(), QStringList{kQuestion});
}

// Enter moves on from every edit; the Enter maximum of an edit is not its width.
TEST_F(SupplierWindow, EnterMovesToTheNextEdit)
{
    showActive(form);
    addWith({});
    const char* order[] = {"EditSUPPLIER_NAME", "EditSUPPLIER_ADDRESS", "EditSUPPLIER_CITY", "EditSUPPLIER_ZIP_CODE",
                           "EditSUPPLIER_PHONE"};
    form->EditSUPPLIER_NAME->setFocus();
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(focusName(), order[i]);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(focusName(), order[i + 1]);
    }
    // The city takes 30 characters, its Enter maximum: Enter at 30 still moves on.
    type(form->EditSUPPLIER_CITY, QString(35, 'C'));
    EXPECT_EQ(form->EditSUPPLIER_CITY->text(), QString(30, 'C'));
    QTest::keyClick(form->EditSUPPLIER_CITY, Qt::Key_Return);
    EXPECT_EQ(focusName(), "EditSUPPLIER_ZIP_CODE");
    EXPECT_EQ(suppliers()->state(), db::DataSetState::Insert);
}

// A double click on the main window's top grid opens the supplier window in the suppliers view
// and the parts window in the parts view, each placed below the main window's top left.
TEST_F(SupplierWindow, OpenedFromTheMainWindowsGrid)
{
    TFormParts* parts = window(shopwork::createFormParts());
    struct Case {
        std::function<void()> view;
        QWidget* opened;
    };
    const Case cases[] = {
        {[] { FormMain->SpeedButton5Click(); }, form},
        {[] { FormMain->SpeedButton3Click(); }, parts},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opened->objectName().toStdString());
        c.view();
        ui::script()->clear();
        FormMain->DBGrid1DblClick();
        ASSERT_EQ(modalWindows(), QStringList{c.opened->objectName()});
        EXPECT_EQ(ui::script()->requests().first().window, c.opened);
        EXPECT_EQ(c.opened->pos(), FormMain->pos() + QPoint(3, 75));
    }
}

// Another station records a part, a purchase or a return of the supplier while the question
// is open: Yes then refuses with the guard's message, and nothing is left without its
// supplier.
TEST_F(SupplierWindow, RowsRecordedWhileTheQuestionIsOpenStillRefuse)
{
    // Answers the question after the other station's write; every other box with OK.
    class OtherStation : public ui::Responder {
    public:
        std::function<void()> write;
        QStringList texts;
        ui::Answer respond(const ui::Request& r) override
        {
            texts << r.text;
            ui::Answer a;
            if (r.text == kQuestion) {
                write();
                a.button = ui::Yes;
            }
            return a;
        }
    };
    struct Case {
        const char* what;
        const char* sql;
        const char* refusal;
    };
    const Case cases[] = {
        {"a part", "INSERT INTO Parts (COD_PART, DESCRIPTION_PART, COD_SUPPLIER) VALUES ('P-900', 'HOSE', ?)",
         kPartsRefusal},
        {"a purchase", "INSERT INTO Account_Supp (COD_SUPPLIER, TOTAL_VALUE, INVOICE_PAYM) VALUES (?, 10, 1)",
         kLedgerRefusal},
        {"a return", "INSERT INTO \"Return\" (Cod_part, Cod_Supplier, Qty) VALUES ('P-900', ?, 1)", kLedgerRefusal},
    };
    ui::Responder* saved = ui::responder();
    struct Restore {
        ui::Responder* r;
        ~Restore() { ui::setResponder(r); }
    } restore{saved};
    showActive(form);
    // A supplier that owns nothing when Erase is pressed.
    sql("INSERT INTO Suppliers (SUPPLIER_NAME) VALUES ('GOLF SPARES')");
    const qint64 golf = conn().lastInsertRowId();
    suppliers()->refresh();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(suppliers()->locate("SUPPLIER_NAME", "GOLF SPARES"));
        OtherStation other;
        other.write = [&] { sql(c.sql, {golf}); };
        ui::setResponder(&other);
        form->DBNavigator1->btnClick(nbDelete);
        ui::setResponder(saved);
        EXPECT_EQ(other.texts, QStringList({kQuestion, c.refusal}));
        EXPECT_EQ(fileValue("SELECT COUNT(*) FROM Suppliers WHERE COD_SUPPLIER = ?", {golf}), "1");
        EXPECT_EQ(suppliers()->fieldValue("SUPPLIER_NAME").toString(), "GOLF SPARES");
        // Free it for the next case.
        sql("DELETE FROM Parts WHERE COD_PART = 'P-900'");
        sql("DELETE FROM Account_Supp WHERE COD_SUPPLIER = ?", {golf});
        sql("DELETE FROM \"Return\" WHERE Cod_Supplier = ?", {golf});
    }
    // Nothing written meanwhile: Yes deletes that supplier alone.
    ui::script()->clear();
    ASSERT_TRUE(suppliers()->locate("SUPPLIER_NAME", "GOLF SPARES"));
    const qint64 before = count("Suppliers");
    ui::script()->answer(ui::Yes);
    form->DBNavigator1->btnClick(nbDelete);
    EXPECT_EQ(boxTexts(), QStringList{kQuestion});
    EXPECT_EQ(count("Suppliers"), before - 1);
    EXPECT_EQ(fileValue("SELECT COUNT(*) FROM Suppliers WHERE COD_SUPPLIER = ?", {golf}), "0");
    EXPECT_EQ(focusName(), "EditSUPPLIER_NAME");
}
