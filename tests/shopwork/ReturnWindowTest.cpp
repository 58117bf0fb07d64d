// The part returns window and its supplier picker: the button bar, Save's checks, the date
// box under both date orders, the tabs' entries, the picker on both tabs, the Search tab's
// keys and period check, the pending row across the reports, and a second copy of the program
// on the same file.

#include "SupplierPartsFixture.h"
#include "ShopworkFixture.h"

#include "platform/db/Format.h"
#include "platform/report/OutputOptions.h"
#include "platform/report/Report.h"
#include "platform/widgets/DBComboBox.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/Edit.h"
#include "platform/widgets/MaskEdit.h"
#include "shopwork/UnitReturn.h"
#include "shopwork/UnitReturnSupp.h"
#include "support/PeerProcess.h"

#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

using namespace supptest;

namespace {

QString blanks(const char* text, int n) { return QString::fromLatin1(text) + QString(n, QLatin1Char(' ')); }

class ReturnWindow : public SupplierPartsFixture {
protected:
    void SetUp() override
    {
        SupplierPartsFixture::SetUp();
        if (HasFatalFailure())
            return;
        db::setShortDateFormat("dd/mm/yyyy");
        // Two more returns besides DELTA MOTORS' PUMP of 03/03/2024.
        sql("INSERT INTO \"Return\" (Cod_part, Description, Cod_Supplier, DateReturn, Returned, Qty, Reason) "
            "VALUES ('A-1', 'BELT', ?, '2023-12-25', 1, 2, 'WRONG SIZE')", {acme});
        sql("INSERT INTO \"Return\" (Cod_part, Description, Cod_Supplier, DateReturn, Returned, Qty, Reason) "
            "VALUES ('B-2', 'FILTER', ?, '2024-01-31', 0, 4, 'DAMAGED')", {bolt});
        ds = DataModule1->Table38;
        ds->refresh();
        ds->first();
        picker = window(shopwork::createFormSuppRetSelect());
        form = window(shopwork::createFormReturn());
        showActive(form);
        ui::script()->clear();
    }

    // The row whose part code is that one becomes the current row.
    void goTo(const char* codPart) { ASSERT_TRUE(ds->locate("Cod_part", QString::fromLatin1(codPart))); }

    QString field(const char* name) const { return ds->fieldByName(QString::fromLatin1(name))->asString(); }

    // The next opening of the picker: the user clicks the supplier's row (an empty name closes
    // the picker with its close box). Whether the picker was shown placed and closed itself.
    void pickNext(const QString& name)
    {
        ui::script()->onModal([this, name](QWidget* w) {
            EXPECT_EQ(w, picker);
            pickerOpened = true;
            picker->show();
            if (name.isEmpty()) {
                picker->close();
                return 0;
            }
            DBGrid* grid = picker->DBGrid1;
            EXPECT_TRUE(DataModule1->Table21->locate("SUPPLIER_NAME", name));
            const int row = grid->currentRow();
            const QRect cell = grid->visualRect(grid->model()->index(row, 1));
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
            pickerClosedItself = !picker->isVisible();
            picker->hide();
            return 1;
        });
    }

    // Add, then a whole row typed (the supplier picked), as the user fills it.
    void addRow()
    {
        form->Button1->click();
        ASSERT_EQ(ds->state(), db::DataSetState::Insert);
        type(form->DBEdit1, "p-9");
        type(form->DBEdit2, "valve");
        type(form->DBEdit3, "3");
        pickNext("ECHO TOOLS");
        form->EditCod_Supplier->setFocus();
        QTest::mouseClick(form->EditCod_Supplier, Qt::LeftButton);
        typeDate(form->EditDATE, "05032024");
        type(form->DBEdit4, "worn");
    }

    bool browsingBar() const
    {
        return form->Button1->isEnabled() && form->Button2->isEnabled() && form->Button3->isEnabled()
            && !form->Button4->isEnabled() && !form->Button5->isEnabled();
    }
    bool editingBar() const
    {
        return !form->Button1->isEnabled() && !form->Button2->isEnabled() && !form->Button3->isEnabled()
            && form->Button4->isEnabled() && form->Button5->isEnabled();
    }

    // The user clicks a tab.
    void clickTab(int index)
    {
        QTabBar* bar = form->PageControl1->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
        ASSERT_EQ(form->PageControl1->currentIndex(), index);
    }

    qint64 returns() { return count("\"Return\""); }

    // Digits typed into a date box reached as the user reaches it (Tab or Enter select its
    // text, so typing starts at its first place).
    static void typeDate(MaskEdit* box, const QString& digits)
    {
        box->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(box, digits);
    }

    db::Dataset* ds = nullptr;
    TFormReturn* form = nullptr;
    TFormSuppRetSelect* picker = nullptr;
    bool pickerOpened = false;
    bool pickerClosedItself = false;
};

TEST_F(ReturnWindow, LayoutAndTheMenuOpensItPlaced)
{
    EXPECT_EQ(form->windowTitle(), "Part Return");
    EXPECT_EQ(form->size(), QSize(756, 450));
    EXPECT_EQ(form->minimumSize(), form->maximumSize());
    EXPECT_EQ(form->PageControl1->tabText(0), "Parts return");
    EXPECT_EQ(form->PageControl1->tabText(1), "Search");
    EXPECT_EQ(QStringList({form->Button1->text(), form->Button2->text(), form->Button3->text(), form->Button4->text(),
                           form->Button5->text()}),
              QStringList({"Add ", "Edit", "Delete", "Save", "Cancel"}));
    EXPECT_TRUE(browsingBar());
    QStringList titles;
    for (int c = 0; c < form->DBGrid1->columnCount(); ++c)
        titles << form->DBGrid1->columnTitle(c);
    EXPECT_EQ(titles, QStringList({"Date ", "Cod Part", "Description", "Returned", "Supplier name"}));
    EXPECT_EQ(QStringList({form->DBComboBox1->itemText(0), form->DBComboBox1->itemText(1)}), QStringList({"TRUE", "FALSE"}));
    for (MaskEdit* m : {form->EditDATE, form->MaskEdit1, form->MaskEdit2})
        EXPECT_EQ(m->editMask(), "##/##/####");
    EXPECT_EQ(form->EditDATE->toolTip(), "Repair date");
    EXPECT_EQ(QStringList({form->Panel6->title(), form->Panel4->title(), form->Panel3->title(), form->Panel2->title()}),
              QStringList({"Search BY PERIOD", "Search BY SUPPLIER / REASON", "Search by PART NAME",
                           "Search by PARTS NOT RETURNED"}));
    // The fields in their tab order; no hidden date edit among them.
    QStringList chain;
    QWidget* w = form->DBEdit1;
    for (int i = 0; i < 7; ++i, w = w->nextInFocusChain()) {
        while (!(w->focusPolicy() & Qt::TabFocus))
            w = w->nextInFocusChain();
        chain << w->objectName();
    }
    EXPECT_EQ(chain, QStringList({"DBEdit1", "DBEdit2", "DBEdit3", "EditCod_Supplier", "DBComboBox1", "EditDATE", "DBEdit4"}));
    EXPECT_EQ(form->findChildren<QLineEdit*>("EditDAT").size(), 0);

    EXPECT_EQ(picker->windowTitle(), "Supplier Select");
    EXPECT_EQ(picker->size(), QSize(363, 452));
    EXPECT_EQ(picker->DBGrid1->columnTitle(0), "COD SUPPLIER");
    // The name's column has the field's own title.
    EXPECT_EQ(picker->DBGrid1->columnTitle(1), DataModule1->Table21->fieldByName("SUPPLIER_NAME")->displayLabel());

    form->hide();
    FormMain->Listofpartsreturn1Click();
    EXPECT_EQ(modalWindows(), QStringList({"FormReturn"}));
    EXPECT_EQ(form->pos(), FormMain->pos() + QPoint(3, 75));
}

TEST_F(ReturnWindow, SaveChecksInTheirOrder)
{
    struct Case {
        const char* codPart;
        const char* description;
        const char* qty;       // typed; "=" pasted "1X"
        const char* supplier;  // picked ("" none)
        int returned;          // item chosen; -1 none
        const char* date;      // digits typed
        const char* reason;
        QString message;       // empty: saved
        const char* focus;
    };
    const Case cases[] = {
        {"", "", "", "", 1, "", "", blanks("Part code required!", 36), "DBEdit1"},
        {"P1", "", "", "", 1, "", "", blanks("Part description required!", 29), "DBEdit2"},
        {"P1", "GASKET", "", "", 1, "", "", blanks("Qty parts returned required!", 27), "DBEdit3"},
        {"P1", "GASKET", "2", "", 1, "", "", blanks("Supplier of this part required!", 24), "EditCod_Supplier"},
        {"P1", "GASKET", "2", "ACME PARTS", -1, "", "", blanks("Part returned required!", 32), "DBComboBox1"},
        {"P1", "GASKET", "2", "ACME PARTS", 1, "", "", blanks("Valid date required!", 33), "EditDATE"},
        {"P1", "GASKET", "2", "ACME PARTS", 1, "3102200", "", blanks("Valid date required!", 33), "EditDATE"},
        {"P1", "GASKET", "2", "ACME PARTS", 1, "31022007", "", blanks("Valid date required!", 33), "EditDATE"},
        {"P1", "GASKET", "2", "ACME PARTS", 1, "28022007", "", blanks("Reason for part return required!", 27), "DBEdit4"},
        {"P1", "GASKET", "=", "ACME PARTS", 1, "28022007", "LEAK", "'1X' is not a valid integer value", "DBEdit3"},
        {"p1", "gasket", "2", "ACME PARTS", 1, "28022007", "leak", QString(), "DBGrid1"},
        {"P2", "GASKET", "2", "ACME PARTS", 0, "28022007", "LEAK", QString(), "DBGrid1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString() + " / " + c.codPart);
        ASSERT_TRUE(browsingBar());
        const qint64 before = returns();
        form->Button1->click();
        EXPECT_EQ(form->DBComboBox1->text(), "FALSE");
        EXPECT_EQ(form->EditDATE->text(), "  /  /    ");
        type(form->DBEdit1, c.codPart);
        type(form->DBEdit2, c.description);
        const bool pastedQty = QByteArray(c.qty) == "=";
        if (!pastedQty)
            type(form->DBEdit3, c.qty);
        if (*c.supplier) {
            pickNext(c.supplier);
            form->EditCod_Supplier->setFocus();
            QTest::keyClick(form->EditCod_Supplier, Qt::Key_A);
        }
        if (c.returned == 0)
            form->DBComboBox1->setCurrentIndex(0);
        else if (c.returned < 0)
            form->DBComboBox1->setCurrentIndex(-1);
        typeDate(form->EditDATE, c.date);
        type(form->DBEdit4, c.reason);
        if (pastedQty)
            paste(form->DBEdit3, "1X"); // the edit keeps a text its field refuses
        ui::script()->clear();
        form->Button4->click();
        EXPECT_EQ(focusName(), c.focus);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(boxes().isEmpty()) << boxTexts().join('|').toStdString();
            EXPECT_EQ(ds->state(), db::DataSetState::Browse);
            EXPECT_TRUE(browsingBar());
            EXPECT_EQ(returns(), before + 1);
            const qint64 cod = ds->fieldByName("Cod")->value().toLongLong();
            EXPECT_EQ(fileValue("SELECT Cod_part || '|' || Description || '|' || Qty || '|' || Cod_Supplier || '|' || "
                                "DateReturn || '|' || Returned || '|' || Reason FROM \"Return\" WHERE Cod = ?",
                                {cod}),
                      QString("%1|GASKET|2|%2|2007-02-28|%3|LEAK")
                          .arg(QString(c.codPart).toUpper())
                          .arg(acme)
                          .arg(c.returned == 0 ? 1 : 0));
            continue;
        }
        ASSERT_EQ(boxes().size(), 1) << boxTexts().join('|').toStdString();
        const ui::Request r = boxes().first();
        EXPECT_EQ(r.text, c.message);
        if (!pastedQty) {
            EXPECT_EQ(r.kind, ui::Kind::MessageBox);
            EXPECT_EQ(r.caption, "Part Returns");
            EXPECT_EQ(r.icon, ui::Icon::Information);
        }
        if (QByteArray(c.focus) == "EditDATE")
            EXPECT_TRUE(form->EditDATE->isBlank());
        EXPECT_EQ(ds->state(), db::DataSetState::Insert);
        EXPECT_TRUE(editingBar());
        EXPECT_EQ(returns(), before);
        form->Button5->click();
    }
}

TEST_F(ReturnWindow, TheBarFollowsTheRowWhoeverStartsIt)
{
    goTo("B-2");
    const QString cod = field("Cod");
    // Edit, then Cancel.
    form->Button2->click();
    EXPECT_EQ(ds->state(), db::DataSetState::Edit);
    EXPECT_TRUE(editingBar());
    EXPECT_EQ(focusName(), "DBEdit1");
    form->Button5->click();
    EXPECT_TRUE(browsingBar());
    EXPECT_EQ(focusName(), "DBGrid1");

    // Typing into a browsed row starts its edit; the grid then keeps the row.
    type(form->DBEdit4, "X");
    EXPECT_EQ(ds->state(), db::DataSetState::Edit);
    EXPECT_TRUE(editingBar());
    form->DBGrid1->setFocus();
    QTest::keyClick(form->DBGrid1, Qt::Key_Up);
    EXPECT_EQ(field("Cod"), cod);
    form->Button4->click();
    EXPECT_TRUE(browsingBar());
    EXPECT_EQ(fileValue("SELECT Reason FROM \"Return\" WHERE Cod = ?", {cod}), "DAMAGEDX");

    // Typing a date into a browsed row starts its edit as well.
    typeDate(form->EditDATE, "0");
    EXPECT_EQ(ds->state(), db::DataSetState::Edit);
    EXPECT_TRUE(editingBar());
    form->Button5->click();
    EXPECT_EQ(form->EditDATE->text(), "31/01/2024");

    // Delete: at once, without a question; the bar stays browsing.
    const qint64 before = returns();
    form->Button3->click();
    EXPECT_TRUE(boxes().isEmpty());
    EXPECT_EQ(returns(), before - 1);
    EXPECT_EQ(fileValue("SELECT COUNT(*) FROM \"Return\" WHERE Cod = ?", {cod}), "0");
    EXPECT_TRUE(browsingBar());
}

TEST_F(ReturnWindow, EnterGoesThroughTheFieldsAndLongTextsAreCut)
{
    form->Button1->click();
    const char* const order[] = {"DBEdit1", "DBEdit2", "DBEdit3", "EditCod_Supplier", "DBComboBox1", "EditDATE",
                                 "DBEdit4", "DBEdit1"};
    for (size_t i = 0; i + 1 < std::size(order); ++i) {
        ASSERT_EQ(focusName(), order[i]);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(focusName(), order[i + 1]);
    }
    EXPECT_FALSE(pickerOpened);
    EXPECT_TRUE(boxes().isEmpty());

    // Typed or pasted, a text is cut to its field's width, in characters.
    const QString longText = QString(40, QChar('W')) + QString::fromUtf8("\U0001F527");
    for (auto [edit, width] : {std::pair{form->DBEdit1, 20}, std::pair{form->DBEdit2, 20}, std::pair{form->DBEdit4, 30}}) {
        paste(edit, longText);
        EXPECT_EQ(edit->text(), QString(width, QChar('W'))) << edit->objectName().toStdString();
    }
    form->Button5->click();
}

TEST_F(ReturnWindow, NoCloseWhileARowIsPendingAndNoKeyClosesIt)
{
    for (bool inserting : {true, false}) {
        SCOPED_TRACE(inserting);
        (inserting ? form->Button1 : form->Button2)->click();
        ui::script()->clear();
        form->close();
        EXPECT_TRUE(form->isVisible());
        ASSERT_EQ(boxes().size(), 1);
        EXPECT_EQ(boxes().first().caption, "Return Records");
        EXPECT_EQ(boxes().first().text,
                  inserting ? "You are inserting informations. Please click save our cancel and then exit"
                            : "You are editing informations. Please click save or cancel and then exit");
        for (auto [key, mods] : {std::pair{Qt::Key_Escape, Qt::NoModifier}, std::pair{Qt::Key_F4, Qt::AltModifier}}) {
            QTest::keyClick(form->DBEdit2, key, mods);
            EXPECT_TRUE(form->isVisible());
        }
        form->Button5->click();
    }
    // Ctrl+Delete in the grid does nothing.
    const qint64 before = returns();
    form->DBGrid1->setFocus();
    QTest::keyClick(form->DBGrid1, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(returns(), before);
    ui::script()->clear();
    form->close();
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(boxes().isEmpty());
}

TEST_F(ReturnWindow, EnteringTheFirstTabCancelsButARefusedSaveDoesNot)
{
    {
        // Real boxes that take the activation, as the user's do.
        shopworktest::RealBoxes real;
        form->Button1->click();
        type(form->DBEdit1, "Q-1");
        form->Button4->click();
        ASSERT_EQ(real.texts.size(), 1);
        EXPECT_EQ(real.texts.first(), blanks("Part description required!", 29));
        QApplication::setActiveWindow(form);
        QApplication::processEvents();
    }
    EXPECT_EQ(ds->state(), db::DataSetState::Insert);
    EXPECT_EQ(form->DBEdit1->text(), "Q-1");
    EXPECT_EQ(focusName(), "DBEdit2");

    // The picker closed with its close box leaves the row as it is too.
    pickNext("");
    QTest::mouseClick(form->EditCod_Supplier, Qt::LeftButton);
    EXPECT_TRUE(pickerOpened);
    EXPECT_EQ(ds->state(), db::DataSetState::Insert);
    EXPECT_TRUE(form->EditCod_Supplier->text().isEmpty());

    // The Search tab keeps it; coming back to the first tab cancels it.
    clickTab(1);
    EXPECT_EQ(ds->state(), db::DataSetState::Insert);
    EXPECT_EQ(focusName(), "Button10");
    clickTab(0);
    EXPECT_EQ(ds->state(), db::DataSetState::Browse);
    EXPECT_TRUE(browsingBar());
    EXPECT_EQ(focusName(), "DBEdit1");
    EXPECT_EQ(fileValue("SELECT COUNT(*) FROM \"Return\" WHERE Cod_part = 'Q-1'"), "0");
}

TEST_F(ReturnWindow, TheSearchTabsDatesComeBackAtEveryVisit)
{
    clickTab(1);
    EXPECT_EQ(form->MaskEdit1->text(), "01/01/2000");
    EXPECT_EQ(form->MaskEdit2->text(), "01/01/2010");
    form->MaskEdit1->setText("05052005");
    form->MaskEdit2->setText("06062006");
    clickTab(0);
    clickTab(1);
    EXPECT_EQ(form->MaskEdit1->text(), "01/01/2000");
    EXPECT_EQ(form->MaskEdit2->text(), "01/01/2010");
    // Opening the window on the Search tab is a visit too.
    form->MaskEdit1->setText("05052005");
    form->hide();
    showActive(form);
    EXPECT_EQ(form->MaskEdit1->text(), "01/01/2000");

    // Enter goes from one date to the other, then to its Start button, without a message.
    ui::script()->clear();
    QTest::keyClick(form->MaskEdit1, Qt::Key_Return);
    EXPECT_EQ(focusName(), "MaskEdit2");
    QTest::keyClick(form->MaskEdit2, Qt::Key_Return);
    EXPECT_EQ(focusName(), "Button10");
    EXPECT_EQ(form->PageControl1->currentIndex(), 1);
    EXPECT_TRUE(ui::script()->requests().isEmpty());
}

TEST_F(ReturnWindow, ThePickerOnBothTabs)
{
    // On a browsed row of the first tab: the row goes into its edit with the new supplier;
    // Cancel brings the old one back.
    goTo("X-1");
    const QString old = form->EditCod_Supplier->text();
    EXPECT_EQ(form->Label5->text(), "DELTA MOTORS");
    pickNext("ACME PARTS");
    QTest::mouseClick(form->EditCod_Supplier, Qt::LeftButton);
    EXPECT_TRUE(pickerClosedItself);
    EXPECT_EQ(ds->state(), db::DataSetState::Edit);
    EXPECT_TRUE(editingBar());
    EXPECT_EQ(form->EditCod_Supplier->text(), QString("%1").arg(acme, 6, 10, QChar('0')));
    EXPECT_EQ(form->Label5->text(), "ACME PARTS");
    EXPECT_EQ(picker->pos(), FormMain->pos() + QPoint(3, 75));
    form->Button5->click();
    EXPECT_EQ(form->EditCod_Supplier->text(), old);
    EXPECT_EQ(form->Label5->text(), "DELTA MOTORS");

    // Enter in the supplier code goes on to the returned mark, without the picker.
    pickerOpened = false;
    form->EditCod_Supplier->setFocus();
    QTest::keyClick(form->EditCod_Supplier, Qt::Key_Return);
    EXPECT_FALSE(pickerOpened);
    EXPECT_EQ(focusName(), "DBComboBox1");
    ui::script()->clear();

    // On the Search tab: the code in six digits and the name; the rows stay as they are. A
    // key typed into the code opens the picker and is dropped.
    clickTab(1);
    pickNext("BOLT TRADE");
    form->Edit2->setFocus();
    QTest::keyClick(form->Edit2, Qt::Key_B);
    EXPECT_TRUE(pickerClosedItself);
    const QString code = QString("%1").arg(bolt, 6, 10, QChar('0'));
    EXPECT_EQ(form->Edit2->text(), code);
    EXPECT_EQ(form->Label8->text(), "BOLT TRADE");
    EXPECT_EQ(ds->state(), db::DataSetState::Browse);
    EXPECT_EQ(form->reportInputs().supplierCode, code);
    EXPECT_EQ(form->reportInputs().supplierName, "BOLT TRADE");
    // The report by supplier, on what the tab holds, lists BOLT TRADE's return.
    report::Report canvas;
    shopwork::prepareReturnReport(canvas, shopwork::ReturnReport::BySupplier, form->reportInputs());
    QStringList printed;
    for (const report::Page& page : canvas.record().pages)
        for (const report::Op& op : page.ops())
            if (op.kind == report::Op::Text)
                printed << op.text;
    EXPECT_TRUE(printed.contains("FILTER")) << printed.join('|').toStdString();
    EXPECT_FALSE(printed.contains("PUMP"));
    EXPECT_TRUE(printed.contains("RECORDS QTY: 1")) << printed.join('|').toStdString();
    // Pasting or Enter changes nothing; Enter opens nothing.
    pickerOpened = false;
    paste(form->Edit2, "9");
    QTest::keyClick(form->Edit2, Qt::Key_Return);
    EXPECT_FALSE(pickerOpened);
    EXPECT_EQ(form->Edit2->text(), code);
    ui::script()->clear();
    // A click opens it too; its close box picks nothing.
    pickNext("");
    QTest::mouseClick(form->Edit2, Qt::LeftButton);
    EXPECT_TRUE(pickerOpened);
    EXPECT_EQ(form->Edit2->text(), code);
    EXPECT_EQ(form->Label8->text(), "BOLT TRADE");
}

TEST_F(ReturnWindow, TheDateBoxUnderEachDateOrder)
{
    struct Case {
        const char* format;
        const char* shownB2;   // FILTER of 31/01/2024
        const char* typed;     // typed over it
        const char* stored;
    };
    const Case cases[] = {
        {"dd/mm/yyyy", "31/01/2024", "02032024", "2024-03-02"},
        {"mm/dd/yyyy", "01/31/2024", "02032024", "2024-02-03"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        db::setShortDateFormat(c.format);
        sql("UPDATE \"Return\" SET DateReturn = '2024-01-31' WHERE Cod_part = 'B-2'");
        ds->refresh();
        // The order changes while the window is closed (the settings window is modal).
        form->hide();
        showActive(form);
        goTo("B-2");
        EXPECT_EQ(form->EditDATE->text(), c.shownB2);
        goTo("X-1");
        EXPECT_EQ(form->EditDATE->text(), db::formatDate(QDate(2024, 3, 3)));
        goTo("B-2");
        form->Button2->click();
        typeDate(form->EditDATE, c.typed);
        form->Button4->click();
        EXPECT_TRUE(boxes().isEmpty()) << boxTexts().join('|').toStdString();
        EXPECT_EQ(fileValue("SELECT DateReturn FROM \"Return\" WHERE Cod_part = 'B-2'"), c.stored);
        EXPECT_EQ(form->EditDATE->text(), db::formatDate(QDate::fromString(c.stored, Qt::ISODate)));
    }

    // A row without a date shows none, and Save does not take the previous row's date.
    sql("UPDATE \"Return\" SET DateReturn = NULL WHERE Cod_part = 'A-1'");
    ds->refresh();
    goTo("B-2");
    goTo("A-1");
    EXPECT_TRUE(form->EditDATE->isBlank());
    form->Button2->click();
    ui::script()->clear();
    form->Button4->click();
    ASSERT_EQ(boxTexts(), QStringList({blanks("Valid date required!", 33)}));
    EXPECT_EQ(ds->state(), db::DataSetState::Edit);
    // The box has the focus, and what is typed now fills it from its first place.
    EXPECT_EQ(focusName(), "EditDATE");
    QTest::keyClicks(form->EditDATE, "01022024");
    EXPECT_EQ(form->EditDATE->text(), "01/02/2024");
    form->Button5->click();
    EXPECT_EQ(fileValue("SELECT DateReturn FROM \"Return\" WHERE Cod_part = 'A-1'"), "<null>");
}

TEST_F(ReturnWindow, ThePeriodIsCheckedBeforeTheReport)
{
    clickTab(1);
    struct Case {
        const char* from;
        const char* until;
        const char* focus;
    };
    const Case cases[] = {{"3102200", "01012010", "MaskEdit1"}, {"01012000", "31022010", "MaskEdit2"},
                          {"", "01012010", "MaskEdit1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.focus);
        form->MaskEdit1->setText(c.from);
        form->MaskEdit2->setText(c.until);
        ui::script()->clear();
        form->Button10->click();
        ASSERT_EQ(ui::script()->requests().size(), 1) << "no output dialog";
        const ui::Request r = ui::script()->requests().first();
        EXPECT_EQ(r.kind, ui::Kind::MessageBox);
        EXPECT_EQ(r.text, blanks("Valid date required!", 33));
        EXPECT_EQ(r.caption, "Part Returns");
        EXPECT_EQ(r.icon, ui::Icon::Information);
        EXPECT_EQ(focusName(), c.focus);
    }
    // Whole dates go on to the report.
    form->MaskEdit1->setText("01012000");
    form->MaskEdit2->setText("01012010");
    ui::script()->clear();
    form->Button10->click();
    for (const ui::Request& r : ui::script()->requests())
        EXPECT_NE(r.kind, ui::Kind::MessageBox) << r.text.toStdString();
}

// Sends every report to a PDF file, as a user who chose "File" would; every other request is
// answered as the test's script says.
class ToFile : public ui::ScriptedResponder {
public:
    explicit ToFile(const QString& pdf) : m_pdf(pdf), m_saved(ui::responder()) { ui::setResponder(this); }
    ~ToFile() override { ui::setResponder(m_saved); }
    ui::Answer respond(const ui::Request& r) override
    {
        ui::Answer a;
        if (auto* o = qobject_cast<report::OutputOptions*>(r.window); o && r.kind == ui::Kind::Modal) {
            reportDialogs << r;
            o->setDestination(report::Destination::File);
            a.button = int(QDialog::Accepted);
            return a;
        }
        if (r.kind == ui::Kind::SaveFile) {
            reportDialogs << r;
            a.text = m_pdf;
            return a;
        }
        return ui::ScriptedResponder::respond(r);
    }
    QList<ui::Request> reportDialogs;

private:
    QString m_pdf;
    ui::Responder* m_saved;
};

TEST_F(ReturnWindow, APendingRowSurvivesEveryReport)
{
    ToFile toFile(dir.file("returns.pdf"));
    const std::pair<const char*, QPushButton*> starts[] = {
        {"by period", form->Button10}, {"by supplier", form->Button8},
        {"by part name", form->Button7}, {"not returned", form->Button6}};
    for (const auto& [name, start] : starts) {
        SCOPED_TRACE(name);
        // A new row, half typed.
        addRow();
        const int row = form->DBGrid1->currentRow();
        clickTab(1);
        pickNext("ACME PARTS");
        QTest::mouseClick(form->Edit2, Qt::LeftButton);
        form->Edit1->setText("BELT");
        const auto dialogs = toFile.reportDialogs.size();
        start->click();
        EXPECT_EQ(toFile.reportDialogs.size(), dialogs + 2) << "the report went to its file";
        // The report's status window has gone; the window system activates this one again.
        QApplication::setActiveWindow(form);
        EXPECT_EQ(ds->state(), db::DataSetState::Insert);
        EXPECT_EQ(field("Cod_part"), "P-9");
        EXPECT_EQ(field("Description"), "VALVE");
        EXPECT_EQ(field("Qty"), "3");
        EXPECT_EQ(field("Cod_Supplier"), QString::number(echo));
        EXPECT_EQ(field("Reason"), "WORN");
        EXPECT_EQ(form->EditDATE->text(), "05/03/2024");
        EXPECT_EQ(form->DBComboBox1->text(), "FALSE");
        EXPECT_TRUE(editingBar());
        EXPECT_EQ(form->DBGrid1->currentRow(), row);
        clickTab(0); // cancels it

        // An edit of a row in the middle of the grid.
        goTo("B-2");
        const QString cod = field("Cod");
        const int editedRow = form->DBGrid1->currentRow();
        type(form->DBEdit4, "!");
        clickTab(1);
        start->click();
        QApplication::setActiveWindow(form);
        EXPECT_TRUE(QFile::exists(dir.file("returns.pdf")));
        EXPECT_EQ(ds->state(), db::DataSetState::Edit);
        EXPECT_EQ(field("Cod"), cod);
        EXPECT_EQ(field("Reason"), "DAMAGED!");
        EXPECT_TRUE(editingBar());
        EXPECT_EQ(form->DBGrid1->currentRow(), editedRow);
        clickTab(0);
        EXPECT_EQ(field("Cod"), cod);
        EXPECT_EQ(field("Reason"), "DAMAGED");
    }
    EXPECT_EQ(returns(), 3);
}

// ---- a second copy of the program on the same file ----

TEST_F(ReturnWindow, AnotherCopysLocksAndDeletesGetTheDataModulesQuestions)
{
    testsupport::PeerProcess peer("kvpeer", database, 200);
    DataModule1->ABSDatabase->setBusyTimeout(300);
    goTo("B-2");
    const QString b2 = field("Cod");
    const qint64 total = returns();

    struct Case {
        const char* peer;       // what the other copy does first with B-2
        QPushButton* button;
        QStringList texts;      // the boxes, in order (answered No / OK)
        bool b2Remains;
    };
    const QString lockedEdit = "The record you are trying to edit is locked. Do you want to try again?";
    const QString lockedDelete = "The record is locked! Try delete this record again?";
    const Case cases[] = {
        {"edit", form->Button2, {lockedEdit}, true},
        {"edit", form->Button3, {lockedDelete}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.texts.join('|').toStdString());
        ASSERT_EQ(peer.send(QString("%1 Return Cod %2").arg(c.peer, b2)), "ok");
        goTo("B-2");
        ui::script()->clear();
        ui::script()->answer(ui::No);
        c.button->click();
        EXPECT_EQ(boxTexts(), c.texts);
        EXPECT_EQ(ds->state(), db::DataSetState::Browse);
        EXPECT_TRUE(browsingBar());
        EXPECT_EQ(returns(), total);
        EXPECT_EQ(fileValue("SELECT Reason FROM \"Return\" WHERE Cod = ?", {b2}), "DAMAGED");
        ASSERT_EQ(peer.send("cancel"), "ok");
    }

    // Save while the other copy holds the file: asked to post again; No keeps the row open.
    form->Button2->click();
    type(form->DBEdit4, "?");
    ASSERT_EQ(peer.send("begin"), "ok");
    ui::script()->clear();
    ui::script()->answer(ui::No);
    form->Button4->click();
    EXPECT_EQ(boxTexts(), QStringList({"The table is locked. Do you want to try to post this record again?"}));
    EXPECT_EQ(ds->state(), db::DataSetState::Edit);
    EXPECT_TRUE(editingBar());
    ASSERT_EQ(peer.send("commit"), "ok");
    form->Button5->click();

    // The other copy deletes B-2: Delete here is told and the rows are read again; Edit is
    // told, and edits the row that is current after the reading.
    ASSERT_EQ(peer.send("delete Return Cod " + b2), "ok");
    ui::script()->clear();
    form->Button3->click();
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_EQ(boxes().first().text,
              "The record you are trying to delete has been deleted by another user The table will now be refreshed");
    EXPECT_EQ(returns(), total - 1);
    EXPECT_FALSE(ds->locate("Cod", b2));

    sql("INSERT INTO \"Return\" (Cod_part, Description, Cod_Supplier, DateReturn, Returned, Qty, Reason) "
        "VALUES ('C-3', 'HOSE', ?, '2024-02-02', 0, 1, 'CRACKED')", {acme});
    ds->refresh();
    goTo("C-3");
    const QString c3 = field("Cod");
    ASSERT_EQ(peer.send("delete Return Cod " + c3), "ok");
    ui::script()->clear();
    form->Button2->click();
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_EQ(boxes().first().text,
              "The record you are trying to edit has been deleted by another user The table will now be refreshed");
    EXPECT_NE(field("Cod"), c3);
    form->Button5->click();
    EXPECT_EQ(returns(), total - 1);
    EXPECT_EQ(fileValue("SELECT COUNT(*) FROM \"Return\" WHERE Reason LIKE '%?%' OR Reason LIKE '%!%'"), "0");
}

} // namespace
