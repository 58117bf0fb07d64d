// The lookup box: a car's owner key shown and chosen as the owner's name.

#include "platform/widgets/DBLookupComboBox.h"
#include "platform/widgets/PeopleFixture.h"

#include <QAbstractItemView>
#include <QScrollBar>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <memory>
#include <sqlite3.h>

namespace {

// Counts the statements the connection runs and the rows they return.
struct ReadCounter {
    explicit ReadCounter(db::Database& db) : handle(db.connection().handle())
    {
        sqlite3_trace_v2(handle, SQLITE_TRACE_STMT | SQLITE_TRACE_ROW, &ReadCounter::traced, this);
    }
    ~ReadCounter() { sqlite3_trace_v2(handle, 0, nullptr, nullptr); }
    static int traced(unsigned what, void* self, void*, void*)
    {
        auto* counter = static_cast<ReadCounter*>(self);
        ++(what == SQLITE_TRACE_STMT ? counter->statements : counter->rows);
        return 0;
    }
    sqlite3* handle;
    int statements = 0, rows = 0;
};

void addPeople(const QString& file, int count)
{
    db::SqliteConnection c;
    c.open(file);
    c.exec("BEGIN");
    c.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                          "INSERT INTO Person (NAME) SELECT 'P' || printf('%05d', i) FROM n")
               .arg(count));
    c.exec("COMMIT");
}

// The rows of the open list that lie in its view, wholly or in part.
int rowsInView(QComboBox* box)
{
    QAbstractItemView* view = box->view();
    int rows = 0;
    for (int r = 0; r < box->count(); ++r)
        if (view->visualRect(box->model()->index(r, 0)).intersects(view->viewport()->rect()))
            ++rows;
    return rows;
}

class DBLookupComboBoxTest : public peoplefixture::PeopleFixture {
protected:
    void SetUp() override
    {
        PeopleFixture::SetUp();
        box = new DBLookupComboBox(&window);
        (new QVBoxLayout(&window))->addWidget(box);
        box->setDataSource(&carsSource);
        box->setDataField("OWNER");
        box->setListSource(&peopleSource);
        box->setKeyField("ID");
        box->setListField("NAME");
        window.show();
        QApplication::setActiveWindow(&window);
        box->setFocus();
        cars.first(); // VIN-1, owned by ANN
    }
    QString owner() const { return cars.fieldByName("OWNER")->asString(); }
    QStringList listed() const
    {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i);
        return out;
    }

    DBLookupComboBox* box = nullptr;
};

TEST_F(DBLookupComboBoxTest, ShowsTheNameOfTheKey)
{
    EXPECT_EQ(box->text(), "ANN");
    cars.next(); // VIN-2, CARL's
    EXPECT_EQ(box->text(), "CARL");
    cars.edit();
    cars.fieldByName("OWNER")->setValue(99); // no such person
    EXPECT_EQ(box->text(), "");
    cars.fieldByName("OWNER")->setValue(QVariant());
    EXPECT_EQ(box->text(), "");
    EXPECT_TRUE(box->keyValue().isNull());
}

// Choosing a row of a browsed record starts its edit and stores the row's key.
TEST_F(DBLookupComboBoxTest, ChoosingARowStoresItsKey)
{
    box->showPopup();
    EXPECT_EQ(listed(), QStringList({"ANN", "BOB", "CARL", "DORA"}));
    emit box->activated(3);
    box->hidePopup();
    EXPECT_EQ(cars.state(), db::DataSetState::Edit);
    EXPECT_EQ(owner(), "1");
    EXPECT_EQ(box->text(), "DORA");
    cars.post();
    EXPECT_EQ(cars.fieldByName("OWNER")->asString(), "1");

    // Code sets the key the same way.
    EXPECT_TRUE(box->setKeyValue(4));
    EXPECT_EQ(cars.state(), db::DataSetState::Edit);
    EXPECT_EQ(box->text(), "BOB");
    cars.cancel();
    EXPECT_EQ(box->text(), "DORA");
}

// A record that cannot be edited (another copy holds it) keeps its key and name.
TEST_F(DBLookupComboBoxTest, ARefusedEditChangesNothing)
{
    db::Database other;
    other.setFileName(file);
    other.open();
    ASSERT_TRUE(other.lockRecord("Car", cars.currentRowId()));
    cars.onEditError = [](db::Dataset&, const db::DbError&, db::DataAction& action) { action = db::DataAction::Abort; };
    box->showPopup();
    emit box->activated(3);
    box->hidePopup();
    EXPECT_FALSE(box->setKeyValue(4));
    EXPECT_EQ(cars.state(), db::DataSetState::Browse);
    EXPECT_EQ(owner(), "2");
    EXPECT_EQ(box->text(), "ANN");
    other.unlockRecord("Car", cars.currentRowId());
}

// Opened again, the list holds the rows posted meanwhile through any dataset of the table.
TEST_F(DBLookupComboBoxTest, TheListFollowsItsDataset)
{
    box->showPopup();
    box->hidePopup();
    db::Dataset others;
    others.setDatabase(&database);
    others.setTableDef(&testtables::person());
    others.open();
    others.append();
    others.fieldByName("NAME")->setValue("AARON");
    others.post();
    box->showPopup();
    EXPECT_EQ(listed(), QStringList({"AARON", "ANN", "BOB", "CARL", "DORA"}));
    emit box->activated(0);
    box->hidePopup();
    EXPECT_EQ(owner(), "5");
    EXPECT_EQ(box->text(), "AARON");
}

// Typing chooses the first row whose name begins with what was typed; no match, no change.
TEST_F(DBLookupComboBoxTest, TypingChoosesByName)
{
    struct Case {
        const char* typed;
        const char* owner;
        const char* name;
    };
    const Case cases[] = {
        {"c", "3", "CARL"},
        {"bo", "4", "BOB"},
        {"x", "2", "ANN"},    // no name begins with X
        {"%", "2", "ANN"},    // typed literally, no wildcard
        {"do", "1", "DORA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        QTest::qWait(1100); // a pause of over a second starts a new search: the time is what is tested
        QTest::keyClicks(box, c.typed);
        EXPECT_EQ(owner(), c.owner);
        EXPECT_EQ(box->text(), c.name);
        cars.cancel();
    }
}

TEST_F(DBLookupComboBoxTest, KeyPressHandlerEnterAndWheel)
{
    QList<QChar> seen;
    box->onKeyPress = [&](QChar& key) {
        seen << key;
        if (key == 'd')
            key = QChar(0);
    };
    QTest::keyClick(box, Qt::Key_D);
    EXPECT_EQ(seen, QList<QChar>{QChar('d')});
    EXPECT_EQ(cars.state(), db::DataSetState::Browse); // swallowed

    // Enter goes on to the window.
    struct EnterSeen : QObject {
        int count = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Return)
                ++count;
            return false;
        }
    } enter;
    window.installEventFilter(&enter);
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(enter.count, 1);

    QWheelEvent wheel(QPointF(5, 5), box->mapToGlobal(QPointF(5, 5)), {}, QPoint(0, -120), Qt::NoButton, {},
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(box, &wheel);
    EXPECT_EQ(cars.state(), db::DataSetState::Browse);
    EXPECT_EQ(owner(), "2");
}

// A list of 25,000 opens with one page read; scrolling to its end reads the next.
TEST_F(DBLookupComboBoxTest, ALongListOpensAtOnce)
{
    addPeople(file, 25000);
    people.refresh();
    {
        ReadCounter reads(database);
        box->showPopup();
        EXPECT_LT(reads.rows, 1000) << "a page is read, not the list";
    }
    const int first = box->count();
    EXPECT_GT(first, 20);
    EXPECT_LT(first, 1000);
    QScrollBar* bar = box->view()->verticalScrollBar();
    bar->setValue(bar->maximum());
    QApplication::processEvents();
    EXPECT_GT(box->count(), first);
    EXPECT_EQ(box->itemText(4), "P00001"); // after the four of the small file
    box->hidePopup();

    // A key far down the list, not read into it, shows its name all the same.
    EXPECT_TRUE(box->setKeyValue(20004));
    EXPECT_EQ(box->text(), "P20000");
    EXPECT_EQ(box->currentIndex(), -1);
}

// Opening a long list reads the rows it shows and a row or two below them, in one statement
// besides the owner's name, and nothing more until it is scrolled: in a list drawn as a menu
// (as tall as the screen lets it be) and in one of a fixed number of rows.
TEST_F(DBLookupComboBoxTest, OpeningReadsTheRowsItShows)
{
    addPeople(file, 25000);
    people.refresh();
    for (const char* styleName : {"Fusion", "Windows"}) {
        SCOPED_TRACE(styleName);
        std::unique_ptr<QStyle> style(QStyleFactory::create(QString::fromLatin1(styleName)));
        ASSERT_TRUE(style);
        box->setStyle(style.get());
        box->view()->setStyle(style.get());
        for (int open = 0; open < 2; ++open) { // the second time with the rows' height known
            ReadCounter reads(database);
            box->showPopup();
            QApplication::processEvents();
            const int shown = rowsInView(box);
            EXPECT_GT(shown, 10);
            EXPECT_GE(box->count(), shown);
            EXPECT_LE(box->count(), shown + 3);
            EXPECT_LE(reads.statements, 2);
            EXPECT_LE(reads.rows, box->count() + 1);
            box->hidePopup();
        }
        box->setStyle(nullptr);
        box->view()->setStyle(nullptr);
    }
}

} // namespace
