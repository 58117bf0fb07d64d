// The parts window: its checks (the supplier box first), modes and captions with both bars
// enabled at creation, amounts, the erase question, the supplier list, and bad input.

#include "SupplierPartsFixture.h"

#include "platform/widgets/DBLookupComboBox.h"
#include "shopwork/UnitParts.h"
#include "shopwork/UnitSupplier.h"

using namespace supptest;

namespace {

class PartsWindow : public WindowFixture<TFormParts, &shopwork::createFormParts> {
protected:
    db::Dataset* parts() const { return DataModule1->Table4; }

    // Chooses a supplier in the box as the user does: opens the list and picks the name.
    void choose(const QString& supplier)
    {
        DBLookupComboBox* box = form->EditSUPPLIER_NAME;
        box->setFocus();
        box->showPopup();
        const int i = box->findText(supplier, Qt::MatchExactly);
        ASSERT_GE(i, 0) << supplier.toStdString();
        emit box->activated(i);
        box->hidePopup();
    }
    // The names the box lists.
    QStringList listed()
    {
        DBLookupComboBox* box = form->EditSUPPLIER_NAME;
        box->showPopup();
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i);
        box->hidePopup();
        return out;
    }

    // Add, then the four texts typed and the supplier chosen (empty ones are left alone).
    void addWith(const QStringList& values)
    {
        addAndType(form->DBNavigator1, parts(),
                   {form->EditCOD_PART, form->EditDESCRIPTION_PART, form->EditCOST_PRICE, form->EditSELL_PRICE},
                   values.mid(1));
        if (!values.value(0).isEmpty())
            choose(values[0]);
    }
};

} // namespace

TEST_F(PartsWindow, SaveChecksInTheirOrder)
{
    struct Case {
        QStringList values;     // supplier chosen, part number, description, cost, sell
        const char* boxTyped;   // typed into the supplier box first
        const char* message;    // nullptr: saved
        const char* focus;
    };
    const Case cases[] = {
        {{"", "", "", "", ""}, "", "Supplier name required!                              ", "EditSUPPLIER_NAME"},
        // Before any other test, however complete the rest is.
        {{"", "P-9", "GASKET", "1", "2"}, "", "Supplier name required!                              ",
         "EditSUPPLIER_NAME"},
        // Typed letters that begin no supplier's name choose nothing.
        {{"", "P-9", "GASKET", "1", "2"}, "QQ", "Supplier name required!                              ",
         "EditSUPPLIER_NAME"},
        {{"ACME PARTS", "", "GASKET", "1", "2"}, "", "Part Number required!                              ", "EditCOD_PART"},
        {{"ACME PARTS", "P-9", "", "1", "2"}, "", "Part description required!                         ",
         "EditDESCRIPTION_PART"},
        {{"ACME PARTS", "P-9", "GA", "1", "2"}, "", "Part description required with minimal 3 caracters!",
         "EditDESCRIPTION_PART"},
        {{"ACME PARTS", "P-9", "GASKET", "", "2"}, "", "Cost price required!                               ",
         "EditCOST_PRICE"},
        {{"ACME PARTS", "P-9", "GASKET", "1", ""}, "", "Sell price required!                               ",
         "EditSELL_PRICE"},
        // Three characters, blanks counted; a supplier chosen by typing the start of its name.
        {{"", "P-9", "G T", "1", "2"}, "ec", nullptr, ""},
    };
    showActive(form);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.values.join('|').toStdString() + " / " + c.boxTyped);
        ui::script()->clear();
        addWith(c.values);
        if (*c.boxTyped) {
            QTest::qWait(1100); // a pause starts a new search of the box
            type(form->EditSUPPLIER_NAME, c.boxTyped);
        }
        form->DBNavigator2->btnClick(nbPost);
        if (c.message) {
            expectRefusedSave(form, parts(), c.message, "Parts Informations", c.focus, "NEW PART");
            form->DBNavigator2->btnClick(nbCancel);
        } else {
            EXPECT_TRUE(boxes().isEmpty()) << boxTexts().join('|').toStdString();
            EXPECT_EQ(parts()->state(), db::DataSetState::Browse);
            EXPECT_EQ(fileValue("SELECT COD_SUPPLIER FROM Parts WHERE COD_PART = 'P-9'").toLongLong(), echo);
            EXPECT_EQ(fileValue("SELECT DESCRIPTION_PART FROM Parts WHERE COD_PART = 'P-9'"), "G T");
        }
    }
    EXPECT_EQ(count("Parts"), 4);
}

TEST_F(PartsWindow, BarsCaptionsAndModes)
{
    // As made: both bars enabled, only Add, Erase and Edit on the browse bar.
    EXPECT_EQ(form->windowTitle(), "PART RECORDS");
    EXPECT_TRUE(form->DBNavigator1->isEnabled());
    EXPECT_TRUE(form->DBNavigator2->isEnabled());
    EXPECT_EQ(barCaptions(form->DBNavigator1), QStringList({"Add", "Erase", "Edit"}));
    EXPECT_EQ(barCaptions(form->DBNavigator2), QStringList({"Save", "Cancel"}));
    EXPECT_TRUE(form->DBNavigator2->font().bold());

    // Becoming active puts the focus on the supplier box.
    FormMain->SpeedButton3Click();
    showActive(form);
    EXPECT_EQ(focusName(), "EditSUPPLIER_NAME");

    form->EditCOD_PART->setFocus();
    form->DBNavigator1->btnClick(nbInsert);
    EXPECT_EQ(form->windowTitle(), "NEW PART");
    EXPECT_EQ(focusName(), "EditSUPPLIER_NAME");
    EXPECT_FALSE(form->DBNavigator1->isEnabled()); // the data module's switch from now on
    form->close();
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_EQ(boxes().last().caption, "Part Records");
    EXPECT_EQ(boxes().last().text, "You are inserting informations. Please click save our cancel and then exit");
    form->DBNavigator2->btnClick(nbPost); // refused: no supplier
    EXPECT_EQ(form->windowTitle(), "NEW PART");
    form->EditCOD_PART->setFocus();
    form->DBNavigator2->btnClick(nbCancel);
    EXPECT_EQ(form->windowTitle(), "Part Records");
    EXPECT_EQ(focusName(), "EditSUPPLIER_NAME");
    EXPECT_TRUE(form->DBNavigator1->isEnabled());
    EXPECT_FALSE(form->DBNavigator2->isEnabled());

    // A sale price typed as 12.5 is stored as 12.5 and shown as 12.50; a second point is
    // not taken.
    addWith({"BOLT TRADE", "P-50", "FILTER", "3", "12.5.0"});
    EXPECT_EQ(form->EditSELL_PRICE->text(), "12.50");
    form->DBNavigator2->btnClick(nbPost);
    EXPECT_EQ(form->windowTitle(), "Part Records");
    EXPECT_EQ(focusName(), "EditSUPPLIER_NAME");
    EXPECT_EQ(fileValue("SELECT SELL_PRICE FROM Parts WHERE COD_PART = 'P-50'").toDouble(), 12.5);
    EXPECT_EQ(form->EditSELL_PRICE->text(), "12.50");
    EXPECT_EQ(parts()->fieldValue("COD_PART").toString(), "P-50");

    // Editing a stored part: choosing another supplier begins the edit.
    ui::script()->clear();
    choose("CROWN SUPPLY");
    EXPECT_EQ(parts()->state(), db::DataSetState::Edit);
    form->close();
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_EQ(boxes().last().text, "You are editing informations. Please click save our cancel and then exit");
    form->DBNavigator2->btnClick(nbPost);
    EXPECT_EQ(fileValue("SELECT COD_SUPPLIER FROM Parts WHERE COD_PART = 'P-50'").toLongLong(), crown);
}

// Enter moves on from every control, the supplier box included.
TEST_F(PartsWindow, EnterMovesToTheNextControl)
{
    showActive(form);
    form->DBNavigator1->btnClick(nbInsert);
    const char* order[] = {"EditSUPPLIER_NAME", "EditCOD_PART", "EditDESCRIPTION_PART", "EditCOST_PRICE",
                           "EditSELL_PRICE"};
    ASSERT_EQ(focusName(), order[0]);
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(focusName(), order[i + 1]);
    }
    EXPECT_EQ(parts()->state(), db::DataSetState::Insert);
    EXPECT_TRUE(boxes().isEmpty());
}

TEST_F(PartsWindow, EraseAsksOnlyItsQuestion)
{
    showActive(form);
    for (int answer : {ui::No, ui::Yes}) {
        ui::script()->clear();
        ASSERT_TRUE(parts()->locate("COD_PART", "P-100"));
        ui::script()->answer(answer);
        form->DBNavigator1->btnClick(nbDelete);
        EXPECT_EQ(boxTexts(), QStringList{"WARNING! Delete Part?                                           "});
        EXPECT_EQ(fileValue("SELECT COUNT(*) FROM Parts WHERE COD_PART = 'P-100'"), answer == ui::Yes ? "0" : "1");
    }
}

// A supplier saved a moment ago in the supplier window is in the box's list; a part of it is
// saved, and the supplier can no longer be erased.
TEST_F(PartsWindow, TheSupplierListFollowsTheSuppliers)
{
    EXPECT_EQ(listed(), QStringList({"ACME PARTS", "BOLT TRADE", "CROWN SUPPLY", "DELTA MOTORS", "ECHO TOOLS"}));
    TFormSupplier* suppliers = window(shopwork::createFormSupplier());
    showActive(suppliers);
    suppliers->DBNavigator1->btnClick(nbInsert);
    type(suppliers->EditSUPPLIER_NAME, "AAA BEARINGS");
    type(suppliers->EditSUPPLIER_ADDRESS, "DOCK 4");
    type(suppliers->EditSUPPLIER_CITY, "PORT");
    type(suppliers->EditSUPPLIER_PHONE, "555");
    suppliers->DBNavigator2->btnClick(nbPost);
    ASSERT_TRUE(boxes().isEmpty());
    suppliers->hide();

    showActive(form);
    EXPECT_EQ(listed().value(0), "AAA BEARINGS");
    addWith({"AAA BEARINGS", "B-1", "BEARING", "4", "9"});
    form->DBNavigator2->btnClick(nbPost);
    ASSERT_TRUE(boxes().isEmpty()) << boxTexts().join('|').toStdString();
    EXPECT_EQ(fileValue("SELECT s.SUPPLIER_NAME FROM Parts p JOIN Suppliers s USING (COD_SUPPLIER) "
                        "WHERE p.COD_PART = 'B-1'"),
              "AAA BEARINGS");

    showActive(suppliers);
    ASSERT_TRUE(DataModule1->Table21->locate("SUPPLIER_NAME", "AAA BEARINGS"));
    suppliers->DBNavigator1->btnClick(nbDelete);
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_TRUE(boxes().first().text.contains("This Supplier sold some parts for us."));
}

// A price pasted as "1,000" or as letters: the field's conversion message at Save, the part
// still open and nothing stored. Texts are stored literally, cut at the field's width; the
// Enter maximum of an edit is not its width.
TEST_F(PartsWindow, BadInput)
{
    showActive(form);
    for (DBEdit* price : {form->EditCOST_PRICE, form->EditSELL_PRICE}) {
        for (const char* bad : {"1,000", "ABC", "1.2.3"}) {
            SCOPED_TRACE(price->objectName().toStdString() + " " + bad);
            ui::script()->clear();
            addWith({"ACME PARTS", "P-9", "GASKET", "1", "2"});
            paste(price, bad);
            form->DBNavigator2->btnClick(nbPost);
            ASSERT_EQ(boxes().size(), 1);
            EXPECT_EQ(boxes().first().icon, ui::Icon::Error);
            EXPECT_TRUE(boxes().first().text.contains(bad)) << boxes().first().text.toStdString();
            EXPECT_EQ(parts()->state(), db::DataSetState::Insert);
            EXPECT_EQ(focusName(), price->objectName());
            EXPECT_EQ(count("Parts"), 3);
            form->DBNavigator2->btnClick(nbCancel);
        }
    }

    ui::script()->clear();
    addWith({"ACME PARTS"});
    paste(form->EditCOD_PART, "50%_OFF'\"" + QString(40, 'X'));
    paste(form->EditDESCRIPTION_PART, QString(45, 'D')); // beyond its Enter maximum of 30
    type(form->EditCOST_PRICE, "1");
    type(form->EditSELL_PRICE, "2");
    EXPECT_EQ(form->EditDESCRIPTION_PART->text(), QString(45, 'D'));
    form->EditDESCRIPTION_PART->setFocus();
    QTest::keyClick(form->EditDESCRIPTION_PART, Qt::Key_Return);
    EXPECT_EQ(focusName(), "EditCOST_PRICE");
    form->DBNavigator2->btnClick(nbPost);
    ASSERT_TRUE(boxes().isEmpty()) << boxTexts().join('|').toStdString();
    const QString code = QString("50%_OFF'\"" + QString(40, 'X')).left(35);
    EXPECT_EQ(fileValue("SELECT DESCRIPTION_PART FROM Parts WHERE COD_PART = ?", {code}), QString(45, 'D'));
    EXPECT_EQ(fileValue("SELECT COUNT(*) FROM Parts WHERE COD_PART LIKE '50%'"), "1");
}
