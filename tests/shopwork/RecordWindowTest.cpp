// The record-window rules, on a small record window of customers built the way the program's
// record windows are built (it is also the example to follow for a new one).

#include "shopwork/ShopworkFixture.h"

#include "platform/widgets/DBEdit.h"
#include <QClipboard>
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DBLookupComboBox.h"
#include "platform/widgets/DBNavigator.h"
#include "shopwork/RecordWindow.h"

#include <QCloseEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWindow>

using shopwork::MessageKind;
using shopworktest::RealBoxes;

namespace {

// ---- the example window ----------------------------------------------------------------

class TFormSample : public shopwork::RecordWindow {
public:
    TFormSample()
    {
        // The controls (a .ui file makes them in a real window).
        setObjectName("FormSample");
        resize(420, 320);
        auto* layout = new QVBoxLayout(this);
        DBNavigator1 = add<DBNavigator>("DBNavigator1", layout);
        DBNavigator2 = add<DBNavigator>("DBNavigator2", layout);
        EditCUST_NAME = add<DBEdit>("EditCUST_NAME", layout);
        EditCUST_CITY = add<DBEdit>("EditCUST_CITY", layout);
        DBGrid1 = add<DBGrid>("DBGrid1", layout);
        EditOWN_NAME = add<DBLookupComboBox>("EditOWN_NAME", layout);
        Button1 = add<QPushButton>("Button1", layout);
        Button1->setText("Other");
        for (DBEdit* e : {EditCUST_NAME, EditCUST_CITY}) {
            e->setDataSource(DataModule1->CustByName);
            e->setCharCase(widgets::CharCase::Upper);
        }
        EditCUST_NAME->setDataField("CUST_NAME");
        EditCUST_CITY->setDataField("CUST_CITY");
        DBGrid1->setDataSource(DataModule1->CustByName);
        // A lookup box: the record's key shown as a name of the list source.
        EditOWN_NAME->setDataSource(DataModule1->CustByName);
        EditOWN_NAME->setDataField("COD_CUST");
        EditOWN_NAME->setListSource(DataModule1->Cust);
        EditOWN_NAME->setKeyField("COD_CUST");
        EditOWN_NAME->setListField("CUST_NAME");

        // The rules, with this window's values.
        setupRecord(DataModule1->CustByName, DBNavigator1, DBNavigator2);
        setupBars();
        setCaptions("Sample Records", "NEW SAMPLE");
        setValidation(MessageKind::MessageBox, "Sample Informations");
        setCloseMessages("Sample Close", "You are editing informations. Please click save or cancel and then exit");
        bindEnter(EditCUST_NAME, 50);
        bindEnter(EditCUST_CITY, 30);
        DBGrid1->onKeyDown = [this](int& key, Qt::KeyboardModifiers) {
            if (!isModifier(key))
                gridKeys << key;
        };
        connect(Button1, &QPushButton::clicked, this, [this] { ++buttonClicks; });
    }

    DBNavigator* DBNavigator1 = nullptr;
    DBNavigator* DBNavigator2 = nullptr;
    DBEdit* EditCUST_NAME = nullptr;
    DBEdit* EditCUST_CITY = nullptr;
    DBGrid* DBGrid1 = nullptr;
    DBLookupComboBox* EditOWN_NAME = nullptr;
    QPushButton* Button1 = nullptr;

    // What the handlers saw.
    int activations = 0;
    int buttonClicks = 0;
    QList<int> gridKeys, previewKeys; // keys other than the modifiers alone
    QList<QPair<NavigateBtn, bool>> afterSaves;
    bool guardRefuses = false;

protected:
    void validateRecord() override
    {
        runChecks({
            {EditCUST_NAME, [this] { return shopwork::text(EditCUST_NAME).isEmpty(); }, "Name required!"},
            {EditCUST_CITY, [this] { return shopwork::textLength(EditCUST_CITY) < 3; },
             "City with minimal 3 caracters!", "Sample City"},
        });
    }
    // In its new-record mode the window starts a new record each time it becomes active.
    void becameActive() override
    {
        ++activations;
        if (isNewRecordMode())
            dataSet()->append();
    }
    void afterSaveOrCancel(NavigateBtn button, bool wasNew) override { afterSaves << qMakePair(button, wasNew); }
    void deleteGuard() override
    {
        if (guardRefuses) {
            shopwork::say(MessageKind::InformationDialog, "Guarded!");
            db::abort();
        }
    }
    QString eraseQuestion() override { return "Delete sample?"; }
    void formKeyDown(int& key, Qt::KeyboardModifiers) override
    {
        if (!isModifier(key))
            previewKeys << key;
    }
    static bool isModifier(int key)
    {
        return key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Shift || key == Qt::Key_Meta;
    }

private:
    template <class T>
    T* add(const char* name, QVBoxLayout* layout)
    {
        auto* w = new T(this);
        w->setObjectName(name);
        layout->addWidget(w);
        return w;
    }
};

// A window whose Save also refuses a name that is stored already, tested inside the post's
// write transaction; a refused new record is dropped and the new-record mode stays.
class TFormUnique : public TFormSample {
public:
    struct Duplicate {
        QString name;
    };
    bool lockHeldDuringMessage = false;

protected:
    void validateRecord() override
    {
        TFormSample::validateRecord();
        shopwork::PostWriteCheck check(dataSet(), [](db::Dataset& d) {
            const QString name = d.fieldByName("CUST_NAME")->asString();
            if (d.database()->connection().scalar("SELECT count(*) FROM Cust WHERE CUST_NAME = ?", {name}).toInt() > 0)
                throw Duplicate{name};
        });
        try {
            dataSet()->post();
        } catch (const Duplicate& d) {
            lockHeldDuringMessage = DataModule1->ABSDatabase->inTransaction();
            shopwork::say(MessageKind::PlainMessage, "Already registered: " + d.name);
            dataSet()->cancel();
            db::abort();
        }
    }
};

class RecordWindowTest : public shopworktest::ShopworkFixture {
protected:
    void SetUp() override
    {
        ShopworkFixture::SetUp();
        form = std::make_unique<TFormSample>();
        // Registered as the customer window, the data module switches its bars.
        RegisterWindow("FormCust", form.get());
    }
    void TearDown() override
    {
        UnregisterWindow("FormCust");
        form.reset();
        ShopworkFixture::TearDown();
    }
    db::Dataset* cust() const { return DataModule1->Table25; }
    static void press(QWidget* w, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(w, key, mods);
    }

    std::unique_ptr<TFormSample> form;
};

// ---- closing ------------------------------------------------------------------------------

// Every kind of close request is refused while the record is pending, with the message of
// its state, and the record keeps its state and what was typed.
TEST_F(RecordWindowTest, EveryCloseRequestIsRefusedWhilePending)
{
    struct Request {
        const char* name;
        std::function<void(TFormSample&)> send;
    };
    const Request requests[] = {
        {"close box", [](TFormSample& w) { w.close(); }},
        {"window manager close", [](TFormSample& w) { w.windowHandle()->close(); }},
        {"Alt+F4 (a close on Linux)", [](TFormSample& w) {
             QTest::keyClick(w.EditCUST_CITY, Qt::Key_F4, Qt::AltModifier);
             w.close();
         }},
    };
    struct State {
        db::DataSetState state;
        const char* text;
    };
    const State states[] = {
        {db::DataSetState::Insert, "You are inserting informations. Please click save our cancel and then exit"},
        {db::DataSetState::Edit, "You are editing informations. Please click save or cancel and then exit"},
    };
    ASSERT_TRUE(showActive(form.get()));
    for (const State& s : states) {
        for (const Request& r : requests) {
            SCOPED_TRACE(r.name);
            if (s.state == db::DataSetState::Insert)
                form->DBNavigator1->btnClick(nbInsert);
            else
                form->DBNavigator1->btnClick(nbEdit);
            form->EditCUST_CITY->setFocus();
            QTest::keyClicks(form->EditCUST_CITY, "AB");
            ui::script()->clear();
            r.send(*form);
            EXPECT_TRUE(form->isVisible());
            EXPECT_EQ(cust()->state(), s.state);
            EXPECT_EQ(form->EditCUST_CITY->text().right(2), "AB");
            ASSERT_EQ(ui::script()->requests().size(), 1);
            EXPECT_EQ(ui::script()->last()->caption, "Sample Close");
            EXPECT_EQ(ui::script()->last()->text, s.text);
            EXPECT_EQ(ui::script()->last()->icon, ui::Icon::Information);
            cust()->cancel();
        }
    }
    // Browsing, a close request closes.
    ui::script()->clear();
    form->close();
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(ui::script()->requests().isEmpty());
}

// A window manager may offer a minimise button on the modal window anyway: the window comes
// back, so the program is never left blocked with nothing visible.
TEST_F(RecordWindowTest, AMinimisedWindowComesBack)
{
    ASSERT_TRUE(showActive(form.get()));
    form->DBNavigator1->btnClick(nbEdit);
    form->setWindowState(form->windowState() | Qt::WindowMinimized);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !(form->windowState() & Qt::WindowMinimized); }, 120000));
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(cust()->state(), db::DataSetState::Edit);
    cust()->cancel();
}

TEST_F(RecordWindowTest, AltF4AndCtrlDeleteInTheGridAreSwallowed)
{
    ASSERT_TRUE(showActive(form.get()));
    form->DBGrid1->setFocus();
    const int rows = cust()->recordCount();
    press(form->DBGrid1, Qt::Key_Delete, Qt::ControlModifier);
    press(form->DBGrid1, Qt::Key_F4, Qt::AltModifier);
    EXPECT_TRUE(form->gridKeys.isEmpty()); // neither reached the grid
    EXPECT_TRUE(form->previewKeys.isEmpty());
    EXPECT_EQ(cust()->recordCount(), rows);
    EXPECT_TRUE(form->isVisible());
    // Other keys are seen by the window first, then by the grid.
    press(form->DBGrid1, Qt::Key_Delete);
    EXPECT_EQ(form->previewKeys, QList<int>{Qt::Key_Delete});
    EXPECT_EQ(form->gridKeys, QList<int>{Qt::Key_Delete});
}

TEST_F(RecordWindowTest, EscapeNeverCloses)
{
    ASSERT_TRUE(showActive(form.get()));
    for (QWidget* w : std::initializer_list<QWidget*>{form->Button1, form->EditCUST_NAME, form->DBGrid1}) {
        w->setFocus();
        press(w, Qt::Key_Escape);
        EXPECT_TRUE(form->isVisible()) << w->objectName().toStdString();
    }
    form->reject();
    EXPECT_TRUE(form->isVisible());
}

// Enter moves to the next control; no button is a default button that Enter would press.
TEST_F(RecordWindowTest, EnterMovesToTheNextControlAndPressesNoButton)
{
    ASSERT_TRUE(showActive(form.get()));
    form->Button1->setFocus(); // a focused button would become the default one
    form->EditCUST_NAME->setFocus();
    press(form->EditCUST_NAME, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), form->EditCUST_CITY);
    EXPECT_EQ(form->buttonClicks, 0);
    for (QPushButton* b : form->findChildren<QPushButton*>()) {
        EXPECT_FALSE(b->autoDefault());
        EXPECT_FALSE(b->isDefault());
    }
}

// ---- the bars ------------------------------------------------------------------------------

TEST_F(RecordWindowTest, BarsAreBoldWithTheirCaptions)
{
    EXPECT_TRUE(form->DBNavigator1->font().bold());
    EXPECT_TRUE(form->DBNavigator2->font().bold());
    QStringList browse, save;
    for (int b = nbFirst; b <= nbCancel; ++b) {
        if (form->DBNavigator1->isButtonVisible(NavigateBtn(b)))
            browse << form->DBNavigator1->caption(NavigateBtn(b));
        if (form->DBNavigator2->isButtonVisible(NavigateBtn(b)))
            save << form->DBNavigator2->caption(NavigateBtn(b));
    }
    EXPECT_EQ(browse, QStringList({"First", "Prior", "Next", "Last", "Add", "Erase", "Edit"}));
    EXPECT_EQ(save, QStringList({"Save", "Cancel"}));
}

// Add appends at the end in the new-record mode; a refused Save keeps mode and record;
// Cancel and Save end the mode after the window's own after-save handler.
TEST_F(RecordWindowTest, ModesAndCaptionsThroughAddSaveCancel)
{
    ASSERT_TRUE(showActive(form.get()));
    EXPECT_EQ(form->windowTitle(), "Sample Records");
    cust()->first(); // ADAMS, the first by name
    form->DBNavigator1->btnClick(nbInsert);
    EXPECT_TRUE(form->isNewRecordMode());
    EXPECT_EQ(form->windowTitle(), "NEW SAMPLE");
    EXPECT_EQ(cust()->state(), db::DataSetState::Insert);
    EXPECT_FALSE(form->DBNavigator1->isEnabled()); // the data module's pair switch
    EXPECT_TRUE(form->DBNavigator2->isEnabled());

    // A refused Save: the message of the first failing check, the focus on its control.
    form->EditCUST_NAME->setFocus();
    QTest::keyClicks(form->EditCUST_NAME, "zed");
    form->DBNavigator2->btnClick(nbPost);
    ASSERT_NE(ui::script()->last(), nullptr);
    EXPECT_EQ(ui::script()->last()->text, "City with minimal 3 caracters!");
    EXPECT_EQ(ui::script()->last()->caption, "Sample City");
    EXPECT_EQ(form->focusWidget(), form->EditCUST_CITY);
    EXPECT_TRUE(form->isNewRecordMode());
    EXPECT_EQ(form->windowTitle(), "NEW SAMPLE");
    EXPECT_EQ(cust()->state(), db::DataSetState::Insert);
    EXPECT_TRUE(form->afterSaves.isEmpty());

    QTest::keyClicks(form->EditCUST_CITY, "ROME");
    form->DBNavigator2->btnClick(nbPost);
    EXPECT_EQ(cust()->state(), db::DataSetState::Browse);
    EXPECT_EQ(form->windowTitle(), "Sample Records");
    EXPECT_FALSE(form->isNewRecordMode());
    EXPECT_EQ(fileValue("SELECT CUST_CITY FROM Cust WHERE CUST_NAME = 'ZED'"), "ROME");
    ASSERT_EQ(form->afterSaves.size(), 1);
    EXPECT_EQ(form->afterSaves[0], qMakePair(nbPost, true));

    // Edit and Cancel: the handler hears that no new record was open; Cancel is not checked.
    form->DBNavigator1->btnClick(nbEdit);
    form->EditCUST_CITY->clear();
    ui::script()->clear();
    form->DBNavigator2->btnClick(nbCancel);
    EXPECT_TRUE(ui::script()->requests().isEmpty());
    EXPECT_EQ(form->afterSaves.last(), qMakePair(nbCancel, false));
}

// The guard runs first and refuses without a question; then only Yes deletes.
TEST_F(RecordWindowTest, EraseGuardThenQuestion)
{
    struct Case {
        bool guard;
        int answer;
        QStringList asked;
        const char* count;
    };
    const Case cases[] = {
        {true, ui::Yes, {"Guarded!"}, "3"},
        {false, ui::No, {"Delete sample?"}, "3"},
        {false, ui::Yes, {"Delete sample?"}, "2"},
    };
    for (const Case& c : cases) {
        ui::script()->clear();
        cust()->first();
        form->guardRefuses = c.guard;
        if (!c.guard)
            ui::script()->answer(c.answer);
        form->DBNavigator1->btnClick(nbDelete);
        EXPECT_EQ(ui::script()->texts(), c.asked);
        EXPECT_EQ(fileValue("SELECT count(*) FROM Cust"), c.count);
    }
    EXPECT_EQ(ui::script()->requests().last().icon, ui::Icon::Question);
    EXPECT_EQ(ui::script()->requests().last().caption, ui::standardCaption(ui::Icon::Question));
}

TEST_F(RecordWindowTest, ACheckInsideThePostsTransaction)
{
    UnregisterWindow("FormCust");
    form = std::make_unique<TFormUnique>();
    RegisterWindow("FormCust", form.get());
    auto* unique = static_cast<TFormUnique*>(form.get());
    ASSERT_TRUE(showActive(form.get()));
    form->DBNavigator1->btnClick(nbInsert);
    form->EditCUST_NAME->setFocus();
    QTest::keyClicks(form->EditCUST_NAME, "adams");
    QTest::keyClicks(form->EditCUST_CITY, "ROME");
    form->DBNavigator2->btnClick(nbPost);
    EXPECT_EQ(ui::script()->texts(), QStringList{"Already registered: ADAMS"});
    EXPECT_FALSE(unique->lockHeldDuringMessage);
    EXPECT_EQ(cust()->state(), db::DataSetState::Browse); // the typed record is dropped
    EXPECT_TRUE(form->isNewRecordMode());
    EXPECT_TRUE(form->afterSaves.isEmpty());
    EXPECT_EQ(fileValue("SELECT count(*) FROM Cust"), "3");

    form->DBNavigator1->btnClick(nbInsert);
    QTest::keyClicks(form->EditCUST_NAME, "EVANS");
    QTest::keyClicks(form->EditCUST_CITY, "ROME");
    form->DBNavigator2->btnClick(nbPost);
    EXPECT_EQ(fileValue("SELECT count(*) FROM Cust WHERE CUST_NAME = 'EVANS'"), "1");
    EXPECT_FALSE(form->isNewRecordMode());
    EXPECT_EQ(form->afterSaves, (QList<QPair<NavigateBtn, bool>>{qMakePair(nbPost, true)}));
    EXPECT_FALSE(cust()->beforePostWrite);
}

// ---- activation ----------------------------------------------------------------------------

// A validation message that takes and gives back the activation runs no activation: no
// second new record, and the focus stays on the control at fault. Coming back from another
// window of the program does run it.
TEST_F(RecordWindowTest, ActivationRunsOnShowAndOnReturnFromAnotherWindowOnly)
{
    RealBoxes boxes;

    // Opened in the new-record mode: the show starts the new record.
    form->setNewRecordMode(true);
    ASSERT_TRUE(showActive(form.get()));
    EXPECT_EQ(form->activations, 1);
    EXPECT_EQ(cust()->state(), db::DataSetState::Insert);
    form->EditCUST_NAME->setFocus();
    QTest::keyClicks(form->EditCUST_NAME, "NEWMAN");

    form->DBNavigator2->btnClick(nbPost); // refused: the city is empty
    ASSERT_EQ(boxes.texts, QStringList{"City with minimal 3 caracters!"});
    ASSERT_TRUE(boxes.tookActivation);
    // The window system gives the activation back once the box has gone.
    ASSERT_TRUE(showActive(form.get()));
    EXPECT_EQ(form->activations, 1);
    EXPECT_EQ(cust()->state(), db::DataSetState::Insert);
    EXPECT_EQ(form->EditCUST_NAME->text(), "NEWMAN");
    EXPECT_EQ(form->focusWidget(), form->EditCUST_CITY);

    // While the record is pending, coming back runs nothing either.
    QWidget other;
    other.resize(100, 100);
    ASSERT_TRUE(showActive(&other));
    ASSERT_TRUE(showActive(form.get()));
    EXPECT_EQ(form->activations, 1);

    // Browsing, coming back from another window runs it.
    form->DBNavigator2->btnClick(nbCancel);
    EXPECT_EQ(form->windowTitle(), "Sample Records");
    ASSERT_TRUE(showActive(&other));
    ASSERT_TRUE(showActive(form.get()));
    EXPECT_EQ(form->activations, 2);
    EXPECT_EQ(cust()->state(), db::DataSetState::Browse);

    // Browsing, a message (the Erase guard's) runs nothing when it closes.
    form->guardRefuses = true;
    form->DBNavigator1->btnClick(nbDelete);
    ASSERT_EQ(boxes.texts.last(), "Guarded!");
    ASSERT_TRUE(showActive(form.get()));
    EXPECT_EQ(form->activations, 2);
}

// The checks read what a control shows: a lookup box's name, an edit's text.
TEST_F(RecordWindowTest, ChecksReadTheTextShown)
{
    cust()->first();
    EXPECT_EQ(shopwork::text(form->EditOWN_NAME), "ADAMS");
    EXPECT_EQ(shopwork::text(form->EditCUST_NAME), "ADAMS");
    EXPECT_EQ(shopwork::textLength(form->EditCUST_NAME), 5);
}

// ---- keys of the edits ---------------------------------------------------------------------

// An amount edit takes plain amounts only: a pasted "1,000", which the field itself would
// read as 1000, never reaches the field, neither while typing nor when the edit is left or
// the record saved; the text stays for correction with the conversion message.
TEST_F(RecordWindowTest, AmountEditsNeverStoreAGroupedPaste)
{
    ASSERT_TRUE(showActive(form.get()));
    auto* price = new DBEdit(form.get());
    price->setDataSource(DataModule1->PartsByNam);
    price->setDataField("SELL_PRICE");
    form->bindAmount(price, 10);
    price->show();
    db::Dataset* parts = DataModule1->PartsByNam->dataSet();
    parts->first();
    const QVariant before = parts->fieldByName("SELL_PRICE")->value();

    QApplication::clipboard()->setText("1,000");
    price->setFocus();
    price->selectAll();
    QTest::keySequence(price, QKeySequence::Paste);
    EXPECT_EQ(price->text(), "1,000");
    EXPECT_EQ(parts->state(), db::DataSetState::Edit);
    EXPECT_EQ(parts->fieldByName("SELL_PRICE")->value(), before);

    ui::script()->clear();
    EXPECT_FALSE(price->updateRecord());
    ASSERT_EQ(ui::script()->requests().size(), 1);
    EXPECT_EQ(ui::script()->last()->text, "'1,000' is not a valid floating point value");
    EXPECT_EQ(parts->fieldByName("SELL_PRICE")->value(), before);
    EXPECT_EQ(price->text(), "1,000");

    // A plain amount is taken.
    price->selectAll();
    QTest::keyClicks(price, "1000.5");
    EXPECT_TRUE(price->updateRecord());
    EXPECT_EQ(parts->fieldByName("SELL_PRICE")->asFloat(), 1000.5);
    parts->cancel();
}

TEST(RecordWindowKeys, AmountKeys)
{
    struct Case {
        const char* current;
        QChar key;
        QChar result;
    };
    const Case cases[] = {
        {"", '5', '5'},          {"12", '0', '0'},       {"", '.', QChar(0)},
        {"12", '.', '.'},        {"12.5", '.', QChar(0)}, {"12", 'a', QChar(0)},
        {"12", ',', QChar(0)},   {"12", '-', QChar(0)},  {"12", QChar(8), QChar(8)},
        {"12", QChar(13), QChar(13)}, {"12", QChar(0x0663), QChar(0)}, // an Arabic-Indic digit
    };
    for (const Case& c : cases) {
        QChar key = c.key;
        shopwork::RecordWindow::amountKey(c.current, key);
        EXPECT_EQ(key, c.result) << c.current << " + U+" << std::hex << int(c.key.unicode());
    }
}

TEST(RecordWindowKeys, TextLengthCountsCharacters)
{
    EXPECT_EQ(shopwork::textLength(QString("A B")), 3);
    EXPECT_EQ(shopwork::textLength(QString::fromUtf8("\xF0\x9F\x9A\x97" "AB")), 3); // a car, then AB
}

} // namespace
