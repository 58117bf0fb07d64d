/*
 * Tests Dataset against a real SQLite file that each test gets fresh from the fixture. Datasets
 * are built closed through make, ordered, linked as master and detail through DataSource, and
 * filled either by posting (addPerson) or by raw SQL on the database's connection. After raw SQL
 * the tests call bumpGeneration or refresh before the datasets read again. Some tests count the
 * statements that a refresh or a detail read sends, by tracing the connection with
 * StatementCounter. Others rank rows through a second connection to get a reference order for
 * placeOf and moveToPlace.
 */
#include "platform/db/DataSource.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Format.h"
#include "platform/db/Sqlite.h"
#include "platform/db/TestTables.h"
#include "support/TempDir.h"

#include <QHash>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace db;

namespace {

// Each test gets its own temporary file, made with the test tables, and one Database opened on it.
// Datasets are made per test.
class DatasetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        file = dir.file("shop.db");
        testtables::makeFile(file);
        database.setFileName(file);
        database.open();
    }

    // The dataset is bound to the fixture's database and the definition but left closed. It is
    // given the definition's address.
    std::unique_ptr<Dataset> make(const TableDef& def, const QString& name = "ds")
    {
        auto ds = std::make_unique<Dataset>();
        ds->setObjectName(name);
        ds->setDatabase(&database);
        ds->setTableDef(&def);
        return ds;
    }

    // Appends and posts one person. The default empty QVariants store nulls; the filter test finds
    // BOB by "CITY is null".
    void addPerson(Dataset& ds, const QVariant& name, const QVariant& city = {}, const QVariant& age = {})
    {
        ds.append();
        ds.fieldByName("NAME")->setValue(name);
        ds.fieldByName("CITY")->setValue(city);
        ds.fieldByName("AGE")->setValue(age);
        ds.post();
    }

    // The people by name, with the cars of the current person as their detail.
    static void linkPeopleAndCars(Dataset& people, DataSource& peopleSrc, Dataset& cars)
    {
        peopleSrc.setDataSet(&people);
        people.setIndexName("BYNAME");
        cars.setIndexFieldNames("OWNER");
        cars.setMasterSource(&peopleSrc);
        // The master's ID is matched to the detail's OWNER, and the detail is ordered by OWNER.
        cars.setMasterFields("ID", "OWNER");
    }

    // The walk stops with eof set, so callers that need a particular row afterwards must move
    // there again.
    QStringList walk(Dataset& ds, const QString& field = "NAME")
    {
        QStringList out;
        for (ds.first(); !ds.eof(); ds.next())
            out << ds.fieldByName(field)->asString();
        return out;
    }

    testsupport::TempDir dir;
    QString file;
    Database database;
};

TEST_F(DatasetTest, OpenFailsForMissingFileAndNonDatabase)
{
    Database missing;
    missing.setFileName(dir.file("nothere.db"));
    EXPECT_THROW(missing.open(), DbError);
    EXPECT_FALSE(QFile::exists(dir.file("nothere.db"))) << "opening never creates the file";

    QFile junk(dir.file("junk.db"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // 4096 bytes of 'x' carry no SQLite header, so the open must fail rather than treat the file
    // as an empty database.
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    Database bad;
    bad.setFileName(junk.fileName());
    EXPECT_THROW(bad.open(), DbError);
}

TEST_F(DatasetTest, OpeningChecksTableAndFields)
{
    TableDef extra = testtables::person();
    // An extra field that the table lacks: open checks each defined field and names the missing
    // one. An unknown table fails with its own code, naming the table.
    extra.fields.push_back({"MISSING", FieldType::Integer, 0});
    auto ds = make(extra);
    try {
        ds->open();
        // Reached only if open did not throw.
        FAIL() << "a missing field must fail the open";
    } catch (const DbError& e) {
        EXPECT_EQ(e.nativeCode(), code::FieldNotFound);
        EXPECT_TRUE(e.text().contains("MISSING"));
    }
    TableDef nosuch{"Nosuch", {{"A", FieldType::Integer, 0}}, {}};
    auto ds2 = make(nosuch);
    try {
        ds2->open();
        FAIL();
    } catch (const DbError& e) {
        EXPECT_EQ(e.nativeCode(), code::TableNotFound);
        EXPECT_TRUE(e.text().contains("Nosuch"));
    }
}

TEST_F(DatasetTest, OrdersByIndexAndFieldListAndKeepsRowOnReorder)
{
    auto ds = make(testtables::person());
    ds->open();
    addPerson(*ds, "bravo", "ZED");
    addPerson(*ds, "Alpha", "YORK");
    addPerson(*ds, "charlie", "XAN");
    // With no order set, rows come back in the order they were inserted.
    EXPECT_EQ(walk(*ds), QStringList({"bravo", "Alpha", "charlie"})); // natural order

    ds->setIndexName("byname"); // index names match without regard to case
    EXPECT_EQ(walk(*ds), QStringList({"Alpha", "bravo", "charlie"})) << "case-insensitive index";

    ds->setIndexFieldNames("CITY");
    // Ordered by CITY: XAN, YORK, ZED gives charlie, Alpha, bravo.
    EXPECT_EQ(walk(*ds), QStringList({"charlie", "Alpha", "bravo"}));

    // Changing the order keeps the current row. Alpha is first by name, so recNo, which counts
    // from 0, becomes 0.
    ASSERT_TRUE(ds->locate("NAME", "Alpha"));
    ds->setIndexName("BYNAME");
    EXPECT_EQ(ds->fieldByName("NAME")->asString(), "Alpha") << "the current row stays current";
    EXPECT_EQ(ds->recNo(), 0);

    EXPECT_THROW(ds->setIndexName("NOSUCH"), DbError);
}

TEST_F(DatasetTest, NavigatesAcrossBatchesWithEmptyOrderValues)
{
    auto ds = make(testtables::person());
    ds->open();
    database.startTransaction();
    // 150 rows. Every tenth one (15 in all) has an empty name, and the rest cycle through N000 to
    // N036, so many names tie. The posts share one transaction.
    for (int i = 0; i < 150; ++i)
        addPerson(*ds, i % 10 == 0 ? QVariant() : QVariant(QString("N%1").arg(i % 37, 3, 10, QChar('0'))));
    database.commit();
    ds->setIndexName("BYNAME");
    EXPECT_EQ(ds->recordCount(), 150);

    // forward walk: empty names first, then names ascending, ties by insertion
    QList<qint64> forward;
    QString prevName;
    for (ds->first(); !ds->eof(); ds->next()) {
        forward << ds->currentRowId();
        QString n = ds->fieldByName("NAME")->asString();
        // The text comparison checks that names never decrease; empty names read as empty text and
        // so come first.
        EXPECT_LE(prevName, n);
        prevName = n;
    }
    ASSERT_EQ(forward.size(), 150);
    EXPECT_TRUE(ds->eof());

    QList<qint64> backward;
    // Walking backward must give the same rowids in the same order as walking forward.
    for (ds->last(); !ds->bof(); ds->prior())
        backward.prepend(ds->currentRowId());
    EXPECT_EQ(backward, forward);

    // setRecNo counts from 0, matching the index into the forward list.
    ds->setRecNo(97);
    EXPECT_EQ(ds->currentRowId(), forward[97]);
    EXPECT_EQ(ds->recNo(), 97);
    ds->next();
    EXPECT_EQ(ds->currentRowId(), forward[98]);
    ASSERT_TRUE(ds->locate("NAME", "N036"));
    EXPECT_EQ(forward.indexOf(ds->currentRowId()), ds->recNo());
    // rowAt takes positions 0 to 149; position 150 lies past the end and gives null.
    ASSERT_NE(ds->rowAt(149), nullptr);
    EXPECT_EQ(ds->rowAt(149)->rowid, forward[149]);
    EXPECT_EQ(ds->rowAt(150), nullptr);
    // moveBy returns how many rows it actually moved; a negative number means it moved backward.
    EXPECT_EQ(ds->moveBy(-3), -3);
}

// Only so many rows are kept on either side of the current one: a walk forward past those kept
// behind, back past those kept ahead and forward again meets each row at its place and
// position, and stops on the last.
TEST_F(DatasetTest, WalksBackAndForthPastTheRowsKeptAroundTheCurrentOne)
{
    // The three-digit padding makes text order match number order (N009 < N010).
    const auto name = [](int i) { return QString("N%1").arg(i, 3, 10, QChar('0')); };
    auto ds = make(testtables::person());
    ds->open();
    database.startTransaction();
    for (int i = 0; i < 150; ++i)
        addPerson(*ds, name(i));
    database.commit();
    ds->setIndexName("BYNAME");

    ds->first();
    // From the first row, moving by 140 lands at position 140.
    ASSERT_EQ(ds->moveBy(140), 140);
    ASSERT_EQ(ds->recNo(), 140);
    // Back to position 10, then forward to 149: both runs go well past the rows that were held
    // around where the cursor started.
    for (int i = 139; i >= 10; --i) {
        ds->prior();
        ASSERT_EQ(ds->fieldByName("NAME")->asString(), name(i));
        ASSERT_EQ(ds->recNo(), i);
    }
    for (int i = 11; i < 150; ++i) {
        ds->next();
        ASSERT_FALSE(ds->eof()) << "at " << i;
        ASSERT_EQ(ds->fieldByName("NAME")->asString(), name(i));
        ASSERT_EQ(ds->recNo(), i);
    }
    // A next from the last row sets eof but leaves the cursor on that last row.
    ds->next();
    EXPECT_TRUE(ds->eof());
    EXPECT_EQ(ds->fieldByName("NAME")->asString(), name(149));
}

TEST_F(DatasetTest, FilterLanguage)
{
    auto ds = make(testtables::person());
    ds->open();
    addPerson(*ds, "ANN", "ROME", 42);
    addPerson(*ds, "BOB", QVariant(), 7);
    addPerson(*ds, "O'HARA", "ROME", 42);
    // Edit works on the row just posted, so O'HARA is the only active person.
    ds->edit();
    ds->fieldByName("ACTIVE")->setValue(true);
    ds->post();

    struct Case { const char* filter; QStringList names; };
    const Case cases[] = {
        {"AGE = 42", {"ANN", "O'HARA"}},
        {"AGE = 000042", {"ANN", "O'HARA"}},
        {"  AGE   =  42 ", {"ANN", "O'HARA"}},
        {"CITY = 'ROME'", {"ANN", "O'HARA"}},
        {"CITY is null", {"BOB"}},
        {"CITY is not null", {"ANN", "O'HARA"}},
        {"(CITY = 'ROME')and(AGE = 42)", {"ANN", "O'HARA"}},
        {"(AGE  = 7)and(CITY is null)", {"BOB"}},
        {"ACTIVE = True", {"O'HARA"}},
        {"ACTIVE = TRUE", {"O'HARA"}},
        {"ACTIVE = true", {"O'HARA"}},
        {"NAME = 'O''HARA'", {"O'HARA"}},
        {"name = 'ann'", {}},                        // text compares with case
        {"NAME = 'x''; DROP TABLE Person; --'", {}}, // hostile texts are values, nothing else
        {"NAME = '%'", {}},
        {"NAME = '_NN'", {}},
    };
    // Each filter is turned on after it is set and off again afterwards, so the next case starts
    // unfiltered.
    for (const auto& c : cases) {
        ds->setFilter(c.filter);
        ds->setFiltered(true);
        EXPECT_EQ(walk(*ds), c.names) << c.filter;
        ds->setFiltered(false);
    }
    // Filtering only hides rows; unfiltered, all 3 remain.
    EXPECT_EQ(ds->recordCount(), 3) << "nothing was dropped";

    // Each bad filter (an unknown field, a missing value, text given for a number, an unclosed
    // parenthesis, a second statement, an unterminated quote, "is" with a value) is refused with
    // DbError when it is turned on, and no row is touched.
    for (const char* bad : {"NOSUCH = 1", "AGE = ", "AGE = 'x'", "(AGE = 1", "AGE = 1; DELETE FROM Person",
                            "CITY = 'unterminated", "AGE is 1"}) {
        ds->setFilter(bad);
        EXPECT_THROW(ds->setFiltered(true), DbError) << bad;
        ds->setFiltered(false);
    }
    EXPECT_EQ(ds->recordCount(), 3);
}

TEST_F(DatasetTest, SwitchingFilterMovesToFirstRow)
{
    auto ds = make(testtables::person());
    ds->open();
    addPerson(*ds, "A", "X");
    addPerson(*ds, "B", "Y");
    addPerson(*ds, "C", "X");
    // Turning the filter on or off moves to the first row of the new set, whatever row was
    // current: A both times, at recNo 0.
    ds->setFilter("CITY = 'X'");
    ds->last();
    ds->setFiltered(true);
    EXPECT_EQ(ds->fieldByName("NAME")->asString(), "A");
    ds->last();
    ds->setFiltered(false);
    EXPECT_EQ(ds->fieldByName("NAME")->asString(), "A");
    EXPECT_EQ(ds->recNo(), 0);
}

TEST_F(DatasetTest, LocateAndFindKey)
{
    auto ds = make(testtables::person());
    ds->open();
    for (const char* n : {"smith", "Smithers", "SMITH", "50% OFF", "A_B", "AxB", "O'Brien"})
        addPerson(*ds, n);
    // BYNAME ignores case, giving the order 50% OFF, A_B, AxB, O'Brien, smith, SMITH, Smithers.
    // smith and SMITH tie and keep their insertion order.
    ds->setIndexName("BYNAME");

    // The options are bit flags combined with |. A null found means the locate must fail.
    struct Case { const char* value; int options; const char* found; };
    const Case cases[] = {
        {"SMITH", 0, "SMITH"},
        {"smith", 0, "smith"},
        {"Smith", 0, nullptr},
        {"Smith", CaseInsensitive, "smith"},        // first in the order (ties by insertion)
        {"Smit", PartialKey, "Smithers"},           // case-sensitive prefix
        {"smit", PartialKey, "smith"},
        {"sMIT", PartialKey | CaseInsensitive, "smith"},
        {"50%", PartialKey, "50% OFF"},
        {"5%", PartialKey, nullptr},                // % is no wildcard
        {"A_", PartialKey, "A_B"},
        {"A_B", PartialKey, "A_B"},
        {"Ax", PartialKey, "AxB"},
        {"A_x", PartialKey, nullptr},               // _ is no wildcard
        {"O'B", PartialKey, "O'Brien"},
        {"", PartialKey, "50% OFF"},                // an empty prefix: the first row in order
        {"smith", PartialKey | CaseInsensitive | FromEnd, "Smithers"}, // the last match in order
        {"SMITH", CaseInsensitive | FromEnd, "SMITH"},
    };
    for (const auto& c : cases) {
        // Each case starts from the first row, so no case depends on where the previous one left
        // the cursor.
        ds->first();
        bool ok = ds->locate("NAME", QVariant(QString(c.value)), c.options);
        EXPECT_EQ(ok, c.found != nullptr) << c.value;
        if (c.found && ok)
            EXPECT_EQ(ds->fieldByName("NAME")->asString(), QString(c.found)) << c.value;
    }
    // findKey searches on the current index's fields. The index ignores case, so "smithers" finds
    // Smithers.
    EXPECT_TRUE(ds->findKey({"smithers"})) << "key lookup on a case-insensitive index";
    EXPECT_EQ(ds->fieldByName("NAME")->asString(), "Smithers");
    EXPECT_FALSE(ds->findKey({"nobody"}));
    EXPECT_EQ(ds->fieldByName("NAME")->asString(), "Smithers") << "a failed lookup does not move";
    // AxB was the sixth person added, so its ID is 6. When no row matches, the result is null.
    EXPECT_EQ(ds->lookup("NAME", {"AxB"}, "ID").toInt(), 6);
    EXPECT_TRUE(ds->lookup("NAME", {"zzz"}, "ID").isNull());
}

TEST_F(DatasetTest, MasterDetailChainFollowsMasterAndOpensLate)
{
    auto people = make(testtables::person(), "people");
    auto cars = make(testtables::car(), "cars");
    auto jobs = make(testtables::job(), "jobs");
    DataSource peopleSrc, carsSrc;
    linkPeopleAndCars(*people, peopleSrc, *cars);
    carsSrc.setDataSet(cars.get());
    // jobs links to cars by VIN, giving one field name that is the same on both sides.
    jobs->setIndexFieldNames("VIN");
    jobs->setMasterSource(&carsSrc);
    jobs->setMasterFields("VIN");

    // details open before their master: empty until the master opens
    jobs->open();
    cars->open();
    EXPECT_TRUE(cars->isEmpty());
    people->open();

    addPerson(*people, "ANN");
    addPerson(*people, "BOB");
    SqliteConnection& c = database.connection();
    c.exec("INSERT INTO Car (OWNER, VIN) VALUES (1, 'V1'), (1, 'V2'), (2, 'V3')");
    // Job 14's VIN is lower-case 'v1' and must not join V1. The raw inserts are followed by
    // bumpGeneration and a refresh so that the datasets read them.
    c.exec("INSERT INTO Job (JOB, VIN) VALUES (10, 'V1'), (11, 'V1'), (12, 'V2'), (13, 'V3'), (14, 'v1')");
    database.bumpGeneration();
    people->refresh();

    ASSERT_TRUE(people->locate("NAME", "ANN"));
    EXPECT_EQ(walk(*cars, "VIN"), QStringList({"V1", "V2"}));
    // The jobs follow the current car, so the cars are moved to V1 first.
    cars->first();
    EXPECT_EQ(walk(*jobs, "JOB"), QStringList({"10", "11"})) << "exact link, not case-insensitive";
    ASSERT_TRUE(people->locate("NAME", "BOB"));
    // BOB has one car, V3, and it becomes current as the master moves.
    EXPECT_EQ(cars->fieldByName("VIN")->asString(), "V3");
    EXPECT_EQ(walk(*jobs, "JOB"), QStringList({"13"}));

    int scrolls = 0;
    cars->afterScroll = [&](Dataset&) { ++scrolls; };
    people->first();
    EXPECT_GE(scrolls, 1) << "a detail scrolls when its master moves";

    // A master row being inserted has no ID yet, so its detail is empty. Cancel returns to the
    // previous master row, which has cars.
    people->insert();
    EXPECT_TRUE(cars->isEmpty()) << "a new master row has no details";
    people->cancel();
    EXPECT_FALSE(cars->isEmpty());

    // a new detail row starts with the master's link value and belongs to it
    ASSERT_TRUE(people->locate("NAME", "BOB"));
    // Append on the detail fills OWNER from the master's ID (BOB is 2), and this does not count as
    // a change.
    cars->append();
    EXPECT_EQ(cars->fieldByName("OWNER")->asInteger(), 2);
    EXPECT_FALSE(cars->modified());
    cars->fieldByName("VIN")->setAsString("V4");
    cars->post();
    EXPECT_EQ(walk(*cars, "VIN"), QStringList({"V3", "V4"}));
}

TEST_F(DatasetTest, StatesEventsAndAbort)
{
    auto ds = make(testtables::person());
    ds->open();
    // The expected log holds two beforePost entries with only one afterPost between them, because
    // the first post aborts before writing.
    QStringList log;
    ds->beforeInsert = [&](Dataset&) { log << "beforeInsert"; };
    ds->beforeEdit = [&](Dataset&) { log << "beforeEdit"; };
    ds->beforePost = [&](Dataset& d) {
        log << "beforePost";
        if (d.fieldByName("NAME")->isNull())
            db::abort();
    };
    ds->afterPost = [&](Dataset&) { log << "afterPost"; };
    ds->afterCancel = [&](Dataset&) { log << "afterCancel"; };
    ds->beforeDelete = [&](Dataset&) { log << "beforeDelete"; };
    ds->afterDelete = [&](Dataset&) { log << "afterDelete"; };

    EXPECT_EQ(ds->state(), DataSetState::Browse);
    ds->insert();
    EXPECT_EQ(ds->state(), DataSetState::Insert);
    EXPECT_THROW(ds->post(), AbortException);
    EXPECT_EQ(ds->state(), DataSetState::Insert) << "an aborted post stays in insert";
    ds->fieldByName("NAME")->setAsString("ANN");
    ds->post();
    EXPECT_EQ(ds->state(), DataSetState::Browse);
    ds->edit();
    ds->fieldByName("CITY")->setAsString("ROME");
    ds->cancel();
    EXPECT_TRUE(ds->fieldByName("CITY")->isNull());
    ds->edit();
    ds->fieldByName("CITY")->setAsString("ROME");
    ds->next(); // a move posts a pending edit
    EXPECT_EQ(ds->state(), DataSetState::Browse);
    EXPECT_EQ(ds->fieldByName("CITY")->asString(), "ROME");
    // Deleting the only row leaves the dataset empty.
    ds->deleteRecord();
    EXPECT_TRUE(ds->isEmpty());
    EXPECT_EQ(log, QStringList({"beforeInsert", "beforePost", "beforePost", "afterPost", "beforeEdit",
                                "afterCancel", "beforeEdit", "beforePost", "afterPost", "beforeDelete",
                                "afterDelete"}));

    // An edit refused in beforeEdit leaves the dataset browsing, and setting a field while
    // browsing throws.
    ds->beforeEdit = [](Dataset&) { db::abort(); };
    addPerson(*ds, "BOB");
    EXPECT_THROW(ds->edit(), AbortException);
    EXPECT_EQ(ds->state(), DataSetState::Browse);
    EXPECT_THROW(ds->fieldByName("NAME")->setAsString("X"), DbError) << "no writes while browsing";
}

TEST_F(DatasetTest, FieldsCutWidthsFormatAndStoreEmptyAsNull)
{
    auto ds = make(testtables::person());
    FieldSpec id{"ID"};
    id.displayFormat = "000000";
    FieldSpec name{"NAME"};
    FieldSpec city{"CITY"};
    city.size = 4; // a component narrower than the table
    FieldSpec paid{"PAID"};
    paid.displayFormat = "0.00";
    paid.currency = true;
    FieldSpec active{"ACTIVE"};
    active.displayValues = "AUTOMATIC;MANUAL";
    FieldSpec born{"BORN"};
    ds->setFieldSpecs({id, name, city, paid, active, born});
    ds->open();
    EXPECT_EQ(ds->findField("AGE"), nullptr) << "only declared fields are visible";

    // With this format "03/04/2001" is 3 April 2001, and it is stored in the file as 2001-04-03.
    setShortDateFormat("dd/mm/yyyy");
    ds->append();
    // Thirty characters are cut to the table's width for NAME, which the check shows is 20.
    ds->fieldByName("NAME")->setAsString(QString(30, 'N'));
    ds->fieldByName("CITY")->setAsString("LONDON");
    ds->fieldByName("PAID")->setAsString("12.345");
    ds->fieldByName("ACTIVE")->setValue(false);
    ds->fieldByName("BORN")->setAsString("03/04/2001");
    ds->post();
    EXPECT_EQ(ds->fieldByName("NAME")->asString().size(), 20);
    EXPECT_EQ(ds->fieldByName("CITY")->asString(), "LOND");
    // The display format pads ID 1 to 000001, while asString stays "1".
    EXPECT_EQ(ds->fieldByName("ID")->displayText(), "000001");
    EXPECT_EQ(ds->fieldByName("ID")->asString(), "1");
    EXPECT_EQ(ds->fieldByName("PAID")->displayText(), "12.35");
    // false shows the second of the two display texts.
    EXPECT_EQ(ds->fieldByName("ACTIVE")->displayText(), "MANUAL");
    EXPECT_EQ(ds->fieldByName("BORN")->asDate(), QDate(2001, 4, 3));
    EXPECT_EQ(database.connection().scalar("SELECT BORN FROM Person").toString(), "2001-04-03");

    ds->edit();
    // Empty text is stored as NULL.
    ds->fieldByName("CITY")->setAsString("");
    ds->post();
    EXPECT_TRUE(database.connection().scalar("SELECT CITY IS NULL FROM Person").toBool());
    ds->edit();
    // An invalid number and a date that does not exist (31 February) are refused when set. The
    // cancel drops the edit.
    EXPECT_THROW(ds->fieldByName("PAID")->setAsString("abc"), DbError);
    EXPECT_THROW(ds->fieldByName("BORN")->setAsString("31/02/2001"), DbError);
    ds->cancel();
}

TEST_F(DatasetTest, CalculatedAndLookupFields)
{
    auto people = make(testtables::person(), "people");
    people->open();
    addPerson(*people, "ANN");
    auto cars = make(testtables::car(), "cars");
    FieldSpec owner{"OWNER"};
    FieldSpec vin{"VIN"};
    // OWNER_NAME, 2 wide, takes NAME from the person whose ID equals the car's OWNER. LABEL, 8
    // wide, is filled in by onCalcFields.
    FieldSpec ownerName{"OWNER_NAME", FieldKind::Lookup, FieldType::String, 2};
    ownerName.keyFields = "OWNER";
    ownerName.lookupDataSet = people.get();
    ownerName.lookupKeyFields = "ID";
    ownerName.lookupResultField = "NAME";
    FieldSpec label{"LABEL", FieldKind::Calculated, FieldType::String, 8};
    cars->setFieldSpecs({owner, vin, ownerName, label});
    int calcs = 0;
    cars->onCalcFields = [&](Dataset& d) {
        ++calcs;
        d.fieldByName("LABEL")->setAsString("CAR - " + d.fieldByName("VIN")->asString());
    };
    cars->open();
    cars->append();
    cars->fieldByName("OWNER")->setAsInteger(1);
    cars->fieldByName("VIN")->setAsString("V1");
    cars->post();
    EXPECT_EQ(cars->fieldByName("OWNER_NAME")->asString(), "AN") << "cut to the lookup field's width";
    EXPECT_EQ(cars->fieldByName("LABEL")->asString(), "CAR - V1");
    cars->append();
    // No person has ID 99, so the lookup is null, and "CAR - V123" is cut to 8 characters, "CAR -
    // V1".
    cars->fieldByName("OWNER")->setAsInteger(99);
    cars->fieldByName("VIN")->setAsString("V123");
    cars->post();
    EXPECT_TRUE(cars->fieldByName("OWNER_NAME")->isNull());
    EXPECT_EQ(cars->fieldByName("LABEL")->asString(), "CAR - V1") << "cut to 8";
    EXPECT_GT(calcs, 0);
    // withRecord lets the callback read the fields of a held row; row 0 is the first car in
    // natural order.
    const Record* r = cars->rowAt(0);
    ASSERT_NE(r, nullptr);
    QString shown;
    cars->withRecord(*r, [&] { shown = cars->fieldByName("LABEL")->asString(); });
    EXPECT_EQ(shown, "CAR - V1");
}

// The rows held around the current one are worked out once, however often a grid asks for
// them, and keep their values when the cursor steps onto them.
TEST_F(DatasetTest, HeldRowsAreCalculatedOnceHoweverOftenTheyAreAskedFor)
{
    auto cars = make(testtables::car(), "cars");
    FieldSpec owner{"OWNER"};
    FieldSpec vin{"VIN"};
    // A width of 10 fits "CAR V4" whole.
    FieldSpec label{"LABEL", FieldKind::Calculated, FieldType::String, 10};
    cars->setFieldSpecs({owner, vin, label});
    int calcs = 0;
    cars->onCalcFields = [&](Dataset& d) {
        ++calcs;
        d.fieldByName("LABEL")->setAsString("CAR " + d.fieldByName("VIN")->asString());
    };
    database.connection().exec("INSERT INTO Car (OWNER, VIN) VALUES (1, 'V1'), (1, 'V2'), (1, 'V3'), (1, 'V4')");
    cars->open();
    cars->first();
    const int atFirst = calcs;
    for (int read = 0; read < 3; ++read) {
        // From the first of the four cars, this call returns the three rows after it, so rows[2]
        // is V4.
        const auto rows = cars->rowsBeside(*cars->currentRecord(), true, 10);
        ASSERT_EQ(rows.size(), 3u);
        QString shown;
        cars->withRecord(rows[2], [&] { shown = cars->fieldByName("LABEL")->asString(); });
        EXPECT_EQ(shown, "CAR V4");
    }
    // Three reads of the three held rows add only 3 calculations.
    EXPECT_EQ(calcs - atFirst, 3) << "each row held after the first once, not once per read";
    cars->next();
    // Stepping onto V2 uses the held row's values, with no new calculation.
    EXPECT_EQ(cars->fieldByName("LABEL")->asString(), "CAR V2");
    EXPECT_EQ(calcs - atFirst, 3) << "the row stepped onto keeps its values";
}

TEST_F(DatasetTest, RefreshKeepsRowWhereItStillExists)
{
    auto ds = make(testtables::person());
    ds->open();
    for (const char* n : {"A", "B", "C"})
        addPerson(*ds, n);
    ds->setIndexName("BYNAME");
    ASSERT_TRUE(ds->locate("NAME", "B"));
    // The change is made past the dataset; the refresh reads the current row again and picks it
    // up.
    database.connection().exec("UPDATE Person SET CITY = 'NEW' WHERE NAME = 'B'");
    ds->refresh();
    EXPECT_EQ(ds->fieldByName("CITY")->asString(), "NEW");
    database.connection().exec("DELETE FROM Person WHERE NAME = 'B'");
    ds->refresh();
    EXPECT_EQ(ds->fieldByName("NAME")->asString(), "C") << "the next row takes a deleted row's place";
}

TEST_F(DatasetTest, ConstraintErrorHasItsCode)
{
    // N carries the true flag and is left empty in the post below, so the insert breaks a
    // constraint. COD is the auto key.
    TableDef req{"Req", {{"COD", FieldType::AutoInc, 0, true}, {"G", FieldType::Integer, 0}, {"N", FieldType::Integer, 0, true}}, {}};
    for (const QString& sql : createTableSql(req))
        database.connection().exec(sql);
    auto ds = make(req);
    ds->open();
    DataAction seen = DataAction::Fail;
    int code = 0;
    // The handler sees the action it was given, then switches it to Abort, which makes post throw
    // AbortException.
    ds->onPostError = [&](Dataset&, const DbError& e, DataAction& a) {
        code = e.nativeCode();
        seen = a;
        a = DataAction::Abort;
    };
    ds->append();
    ds->fieldByName("G")->setAsInteger(1);
    EXPECT_THROW(ds->post(), AbortException);
    EXPECT_EQ(code, code::Constraint);
    EXPECT_EQ(seen, DataAction::Fail) << "handlers start from fail";
    ds->fieldByName("N")->setAsInteger(2);
    ds->post();
    // Once N is filled, the post stores the first row, which gets COD 1.
    EXPECT_EQ(ds->fieldByName("COD")->asInteger(), 1);
}

} // namespace

namespace {

TEST_F(DatasetTest, DatabaseClosesAndReopensItsDatasets)
{
    auto people = make(testtables::person(), "people");
    auto cars = make(testtables::car(), "cars");
    DataSource peopleSrc;
    peopleSrc.setDataSet(people.get());
    cars->setIndexFieldNames("OWNER");
    cars->setMasterSource(&peopleSrc);
    cars->setMasterFields("ID", "OWNER");
    people->open();
    cars->open();
    addPerson(*people, "ANN");
    database.connection().exec("INSERT INTO Car (OWNER, VIN) VALUES (1, 'V1')");

    database.close(); // as a backup does before it copies the file
    EXPECT_FALSE(database.isOpen());
    EXPECT_FALSE(people->active());
    EXPECT_FALSE(cars->active());
    // While the database is closed, every dataset open fails.
    EXPECT_THROW(people->open(), DbError) << "no dataset opens on a closed database";

    database.open();
    // The detail is opened before its master again; the link still works.
    cars->open();
    people->open();
    EXPECT_EQ(people->fieldByName("NAME")->asString(), "ANN");
    EXPECT_EQ(walk(*cars, "VIN"), QStringList({"V1"})) << "the master link works again";
    cars->first();
    cars->edit(); // record locks work again
    cars->cancel();
}

} // namespace

namespace {

// Counts the statements that the connection runs on one table.
struct StatementCounter {
    // Installs a statement trace on the connection's handle. sqlite3_trace_v2 keeps one callback
    // per connection, so only one counter may live on a connection at a time, and the destructor
    // removes the trace.
    StatementCounter(Database& db, const char* table) : handle(db.connection().handle()), table(table)
    {
        sqlite3_trace_v2(handle, SQLITE_TRACE_STMT, &StatementCounter::traced, this);
    }
    ~StatementCounter() { sqlite3_trace_v2(handle, 0, nullptr, nullptr); }
    static int traced(unsigned, void* self, void* st, void*)
    {
        auto* c = static_cast<StatementCounter*>(self);
        const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(st));
        // Counts only statements whose text names the table in double quotes, as in FROM "Car".
        // For example, raw SQL written as FROM Car without quotes is not counted.
        if (sql && QString::fromUtf8(sql).contains(QString("FROM \"%1\"").arg(c->table)))
            ++c->count;
        // SQLite ignores the return value for statement traces.
        return 0;
    }
    sqlite3* handle;
    QString table;
    int count = 0;
};

TEST_F(DatasetTest, DetailsAreReadWhenLookedAtWithTheMasterRowOfThatMoment)
{
    auto people = make(testtables::person(), "people");
    auto cars = make(testtables::car(), "cars");
    DataSource peopleSrc, carsSrc;
    linkPeopleAndCars(*people, peopleSrc, *cars);
    carsSrc.setDataSet(cars.get());
    people->open();
    for (const char* n : {"ANN", "BOB", "CY"})
        addPerson(*people, n);
    // Cars are added with raw SQL and bumpGeneration before the detail opens.
    database.connection().exec("INSERT INTO Car (OWNER, VIN) VALUES (1, 'V1'), (2, 'V2'), (3, 'V3'), (3, 'V4')");
    database.bumpGeneration();
    cars->open();
    int scrolls = 0, changes = 0;
    cars->afterScroll = [&](Dataset&) { ++scrolls; };
    QObject::connect(&carsSrc, &DataSource::dataChanged, [&] { ++changes; });

    // The counter is installed after the opens, so only reads caused by the moves and the walk are
    // counted.
    StatementCounter carReads(database, "Car");
    people->first();
    people->next();
    people->next();
    EXPECT_EQ(people->fieldByName("NAME")->asString(), "CY");
    EXPECT_EQ(carReads.count, 0) << "nobody looked at the cars";
    // Moving the master does not read the detail, yet each of the three moves still sends
    // afterScroll and dataChanged.
    EXPECT_EQ(scrolls, 3) << "the detail still scrolls with every move of its master";
    EXPECT_EQ(changes, 3);

    // The first look reads once, with CY as the master row, giving V3 and V4.
    EXPECT_EQ(walk(*cars, "VIN"), QStringList({"V3", "V4"})) << "the rows of the master's row when read";
    EXPECT_EQ(carReads.count, 1);

    // A detail whose master is being inserted has no rows; after the cancel, the master's row's.
    people->insert();
    EXPECT_TRUE(cars->isEmpty());
    people->cancel();
    EXPECT_EQ(cars->fieldByName("VIN")->asString(), "V3");

    // A closed and reopened dataset stands on its first row again, read when needed.
    const int before = carReads.count;
    cars->close();
    cars->open();
    // The open alone reads nothing; eof and the field read below cause the read.
    EXPECT_EQ(carReads.count, before) << "an open reads nothing";
    EXPECT_FALSE(cars->eof());
    EXPECT_EQ(cars->fieldByName("VIN")->asString(), "V3");
}

// A refresh reads the current row and the rows after it in one read when the row still
// stands where it stood; whatever another copy did to the rows, it ends on the right row with
// the right rows on both sides of it.
TEST_F(DatasetTest, RefreshReadsItsRowAndTheRowsAfterItAtOnceAndFollowsOtherCopiesChanges)
{
    // The expected reads grow with the change: 1 when the row stands where it stood, 2 when it has
    // moved, 3 when it is gone.
    struct Case {
        const char* what;
        const char* otherCopy;   // what another copy did meanwhile
        const char* current;     // the row current after the refresh
        QStringList order;       // every row, as a walk from the first shows them
        int reads;               // statements of the refresh
    } cases[] = {
        {"nothing changed", "", "M3", {"M1", "M2", "M3", "M4", "M5"}, 1},
        {"a row added before it", "INSERT INTO Person (NAME) VALUES ('M25')", "M3",
         {"M1", "M2", "M25", "M3", "M4", "M5"}, 1},
        {"its name changed, its place not", "UPDATE Person SET NAME = 'M35' WHERE NAME = 'M3'", "M35",
         {"M1", "M2", "M35", "M4", "M5"}, 1},
        {"its name moved it on", "UPDATE Person SET NAME = 'M45' WHERE NAME = 'M3'", "M45",
         {"M1", "M2", "M4", "M45", "M5"}, 2},
        {"its name moved it back", "UPDATE Person SET NAME = 'M15' WHERE NAME = 'M3'", "M15",
         {"M1", "M15", "M2", "M4", "M5"}, 2},
        {"it was erased", "DELETE FROM Person WHERE NAME = 'M3'", "M4", {"M1", "M2", "M4", "M5"}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty table and a new dataset.
        database.connection().exec("DELETE FROM Person");
        auto ds = make(testtables::person());
        ds->setIndexName("BYNAME");
        ds->open();
        for (const char* n : {"M1", "M2", "M3", "M4", "M5"})
            addPerson(*ds, n);
        // The cursor stands on M3, the third row by name.
        ds->first();
        ds->next();
        ds->next();
        ASSERT_EQ(ds->fieldByName("NAME")->asString(), "M3");
        if (*c.otherCopy) {
            // Another connection: this copy's caches know nothing of it.
            sqlite3* other = nullptr;
            ASSERT_EQ(sqlite3_open(file.toUtf8().constData(), &other), SQLITE_OK);
            ASSERT_EQ(sqlite3_exec(other, c.otherCopy, nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(other);
        }
        {
            // The counter covers only the refresh and is gone before the walks.
            StatementCounter reads(database, "Person");
            ds->refresh();
            EXPECT_EQ(reads.count, c.reads);
        }
        EXPECT_EQ(ds->fieldByName("NAME")->asString(), c.current);
        // The rows on both sides of it, stepping from it.
        QStringList after, before;
        // The neighbours are checked from the current row in both directions, and then with a full
        // walk.
        const qint64 at = ds->currentRowId();
        for (ds->next(); !ds->eof(); ds->next())
            after << ds->fieldByName("NAME")->asString();
        ASSERT_TRUE(ds->moveToRow(at));
        for (ds->prior(); !ds->bof(); ds->prior())
            before.prepend(ds->fieldByName("NAME")->asString());
        EXPECT_EQ(before + QStringList{c.current} + after, c.order);
        EXPECT_EQ(walk(*ds), c.order);
    }
}

// Read again from the first row: one read, the events of a refresh and of a move.
TEST_F(DatasetTest, RefreshToFirstReadsOnceAndTellsBothTheRefreshAndTheMove)
{
    auto ds = make(testtables::person());
    ds->setIndexName("BYNAME");
    ds->open();
    for (const char* n : {"M2", "M3", "M4"})
        addPerson(*ds, n);
    ds->last();
    // M1 is inserted past the dataset and sorts before M2, so the refresh lands on it.
    database.connection().exec("INSERT INTO Person (NAME) VALUES ('M1')");
    int refreshes = 0, scrolls = 0;
    ds->afterRefresh = [&](Dataset&) { ++refreshes; };
    ds->afterScroll = [&](Dataset&) { ++scrolls; };
    {
        StatementCounter reads(database, "Person");
        ds->refreshToFirst();
        EXPECT_EQ(reads.count, 1);
        EXPECT_EQ(ds->fieldByName("NAME")->asString(), "M1");
        ds->first();
        ds->next();
        EXPECT_EQ(ds->fieldByName("NAME")->asString(), "M2");
        EXPECT_EQ(reads.count, 1) << "the rows after the first were read with it";
    }
    EXPECT_EQ(refreshes, 1);
    // The refresh, the first and the next each scroll once, giving 3; the cursor ends at position
    // 1.
    EXPECT_EQ(scrolls, 3);
    EXPECT_TRUE(ds->recNo() == 1);
}

TEST_F(DatasetTest, TextsOfARowReadFromTheFileCanBeClearedAndKept)
{
    auto ds = make(testtables::person());
    ds->open();
    addPerson(*ds, "ANN", "PARIS", 30);
    // After the refresh the row is exactly as read from the file.
    ds->refresh();

    // Cleared: empty at once and once stored, while the untouched text stays.
    ds->edit();
    ds->fieldByName("NAME")->clear();
    EXPECT_TRUE(ds->fieldByName("NAME")->isNull());
    EXPECT_EQ(ds->fieldByName("CITY")->asString(), "PARIS");
    ds->post();
    ds->close();
    ds->open();
    EXPECT_TRUE(ds->fieldByName("NAME")->isNull());
    EXPECT_EQ(ds->fieldByName("CITY")->asString(), "PARIS");

    // A cancelled change leaves the row as read.
    ds->edit();
    ds->fieldByName("CITY")->setAsString("ROME");
    ds->cancel();
    EXPECT_EQ(ds->fieldByName("CITY")->asString(), "PARIS");
    EXPECT_EQ(ds->fieldByName("AGE")->asInteger(), 30);
}

TEST_F(DatasetTest, SumOfProductsRoundsEachStepIntoTheCurrencyType)
{
    auto jobs = make(testtables::job(), "jobs");
    jobs->open();
    database.connection().exec(
        "INSERT INTO Job (JOB, VIN, PRICE, QTY) VALUES (1, 'A', 0.00005, 1), (2, 'A', 0.00005, 1), "
        "(3, 'A', NULL, 5), (4, 'B', 100, 2), (5, 'A', 0.333, 1.0), (6, 'A', 0.333, 1.0)");
    database.bumpGeneration();
    jobs->setFilter("VIN = 'A'");
    jobs->setFiltered(true);
    const qint64 row = jobs->currentRowId();
    // 0.00005 twice: each step rounds to the even 0.0000 (the exact sum would be 0.0001); an
    // empty price counts 0; 0.333 twice is 0.6660; the row of B is filtered out.
    EXPECT_EQ(jobs->sumOfProducts("PRICE", "QTY").units(), 6660);
    EXPECT_EQ(jobs->currentRowId(), row) << "the cursor stays";
    jobs->setFiltered(false);
    EXPECT_EQ(jobs->sumOfProducts("PRICE", "QTY").units(), 2006660);
    EXPECT_THROW(jobs->sumOfProducts("VIN", "QTY"), DbError) << "a text field is no number";
}

// `n` rows numbered 0 to n - 1 (as i) made by the statement's select, which names them from i.
QString rowsOf(int n, const QString& columns, const QString& select)
{
    // The recursive select yields i from 0 while i + 1 < n. For example, rowsOf(3, "NAME", "'A'")
    // inserts three people named A. The 0 is always produced, so n of 0 or 1 both insert one row.
    return QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < %1) "
                          "INSERT INTO Person (%2) SELECT %3 FROM n")
        .arg(n)
        .arg(columns, select);
}

// Where a row stands in a long list, and the row at a place: placeOf tells the row's rank
// over the list's length, and moveToPlace goes to the row that placeOf puts at the place,
// whatever the spread of the order values (empty ones, values crowded together, numbers
// kept as text, dates, amounts, gaps in the rowids).
TEST_F(DatasetTest, PlaceOfTheRowAtAPlaceIsThatPlaceForEverySpread)
{
    struct Case {
        const char* what;
        QStringList fill;      // statements that make the rows
        const char* index;     // the dataset's index, or
        const char* fields;    // its order fields
        const char* orderSql;  // the same order for the file, to rank the rows by
        double soundness;      // how far a row's rank may be from its place, as part of the list
    };
    // In the rowid case, the later 3000 rows take rowids after 1000000, leaving a large gap. The
    // 150000-row case may be off by 3% of the list.
    const Case cases[] = {
        {"names spread evenly",
         {rowsOf(6000, "NAME", "'N' || printf('%05d', i)")}, "BYNAME", "", "NAME COLLATE NOCASE", 0},
        {"one empty name at the head",
         {rowsOf(1, "NAME", "NULL"), rowsOf(5000, "NAME", "'N' || printf('%05d', i)")}, "BYNAME", "",
         "NAME COLLATE NOCASE", 0},
        {"many empty names at the head",
         {rowsOf(1500, "NAME", "NULL"), rowsOf(4500, "NAME", "'N' || printf('%05d', i)")}, "BYNAME", "",
         "NAME COLLATE NOCASE", 0},
        {"empty names at the tail (the last town's people have none)",
         {rowsOf(5000, "CITY, NAME", "'BERN', 'N' || printf('%05d', i)"), rowsOf(900, "CITY, NAME", "'ZUG', NULL")},
         "", "CITY;NAME", "CITY, NAME COLLATE NOCASE", 0},
        {"most names starting with one letter",
         {rowsOf(6000, "NAME",
                 "CASE WHEN i % 20 = 0 THEN char(65 + (i / 20) % 26) ELSE 'SMITH' END "
                 "|| printf('%05d', (i * 7919) % 100000)")},
         "BYNAME", "", "NAME COLLATE NOCASE", 0},
        {"numbers kept as text",
         {rowsOf(6000, "NAME", "printf('%d', (i * i) % 1000003)")}, "BYNAME", "", "NAME COLLATE NOCASE", 0},
        {"dates, most of them in the last two years",
         {rowsOf(6000, "BORN",
                 "CASE WHEN i % 5 = 0 THEN date('1950-01-01', '+' || (i * 37 % 25000) || ' days') "
                 "ELSE date('2023-01-01', '+' || (i % 730) || ' days') END"),
          "CREATE INDEX PersonBorn ON Person (BORN)"},
         "", "BORN", "BORN", 0},
        {"amounts, many alike and a few large",
         {rowsOf(6000, "PAID", "CASE WHEN i % 50 = 0 THEN 10000.0 + i * 3.5 ELSE (i % 40) * 1.25 END"),
          "CREATE INDEX PersonPaid ON Person (PAID)"},
         "", "PAID", "PAID", 0},
        {"rowids in two far runs (natural order)",
         {rowsOf(3000, "NAME", "'A'"), rowsOf(1, "ID, NAME", "1000000, 'B'"), rowsOf(3000, "NAME", "'C'")}, "", "",
         "", 0},
        {"a list longer than the map counts, most names starting with one letter",
         {rowsOf(150000, "NAME",
                 "CASE WHEN i % 20 = 0 THEN char(65 + (i / 20) % 26) ELSE 'SMITH' END "
                 "|| printf('%06d', (i * 7919) % 1000000)")},
         "BYNAME", "", "NAME COLLATE NOCASE", 0.03},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case clears the table, drops the indexes made by earlier cases, fills the rows in
        // one transaction and calls bumpGeneration before the dataset reads.
        database.connection().exec("DELETE FROM Person");
        database.connection().exec("DROP INDEX IF EXISTS PersonBorn");
        database.connection().exec("DROP INDEX IF EXISTS PersonPaid");
        database.connection().exec("BEGIN");
        for (const QString& sql : c.fill)
            database.connection().exec(sql);
        database.connection().exec("COMMIT");
        database.bumpGeneration();

        // Every row's rank, as the file orders them.
        QHash<qint64, qint64> rankOf;
        {
            // A separate connection ranks the rows in the same order as the dataset, with ties
            // broken by rowid. Each rowid's rank is the hash size before its insert: 0, 1, 2 and
            // so on.
            SqliteConnection check;
            check.open(file);
            const QString order = QString::fromLatin1(c.orderSql);
            Statement st(check, QStringLiteral("SELECT rowid FROM Person ORDER BY %1rowid")
                                    .arg(order.isEmpty() ? QString() : order + QStringLiteral(", ")));
            while (st.step())
                rankOf.insert(st.columnInt64(0), rankOf.size());
        }
        const qint64 n = rankOf.size();
        ASSERT_GT(n, 5000);
        // One row's share of the place range; for 6000 rows it is 1/5999.
        const double rowShare = 1.0 / double(n - 1);

        Dataset ds;
        ds.setDatabase(&database);
        ds.setTableDef(&testtables::person());
        // Either a named index or a list of fields separated by ";".
        if (*c.index)
            ds.setIndexName(QString::fromLatin1(c.index));
        else
            ds.setIndexFieldNames(QString::fromLatin1(c.fields));
        ds.open();

        // The first row is at place 0 and the last at place 1, and the last also matches the
        // file's last rank.
        ds.first();
        EXPECT_EQ(ds.placeOf(*ds.currentRecord()), 0.0);
        ds.last();
        EXPECT_EQ(ds.placeOf(*ds.currentRecord()), 1.0);
        EXPECT_EQ(rankOf.value(ds.currentRowId()), n - 1);

        for (double p : {0.0005, 0.01, 0.1, 0.25, 0.37, 0.5, 0.63, 0.75, 0.9, 0.99, 0.9995}) {
            SCOPED_TRACE(p);
            ASSERT_TRUE(ds.moveToPlace(p));
            const Record row = *ds.currentRecord();
            const double rank = double(rankOf.value(row.rowid, -1));
            // placeOf and moveToPlace are each other's inverse: no other row is placed nearer
            // (in a list the map counted, each row's share is one row of the list).
            const double at = ds.placeOf(row);
            // The exact check, within one row, applies only to cases with soundness 0.
            if (c.soundness == 0)
                EXPECT_NEAR(at, p, rowShare);
            // The neighbours' places bound p, so no other row is nearer. For example, with before
            // 0.4, at 0.5 and after 0.6, p must lie in [0.45, 0.55]. moveToRow returns to the row
            // after prior, and 1e-9 allows for rounding.
            ds.prior();
            const double before = ds.placeOf(*ds.currentRecord());
            ASSERT_TRUE(ds.moveToRow(row.rowid));
            ds.next();
            const double after = ds.placeOf(*ds.currentRecord());
            EXPECT_LE(before, at);
            EXPECT_LE(at, after);
            EXPECT_GE(p, (before + at) / 2 - 1e-9);
            EXPECT_LE(p, (at + after) / 2 + 1e-9);
            // And the row is the one at that place of the list.
            EXPECT_NEAR(rank / double(n - 1), p, c.soundness + rowShare);
        }
        // A row at a known rank is placed there.
        for (double p : {0.02, 0.3, 0.5, 0.7, 0.98}) {
            SCOPED_TRACE(p);
            // Finds the rowid with that rank. The product is cut down, not rounded: with 6000
            // rows, 0.3 × 5999 = 1799.7 gives rank 1799.
            const qint64 rowid = rankOf.key(qint64(p * double(n - 1)));
            ASSERT_TRUE(ds.moveToRow(rowid));
            EXPECT_NEAR(ds.placeOf(*ds.currentRecord()), double(rankOf.value(rowid)) / double(n - 1),
                        c.soundness + rowShare);
        }
    }
}

} // namespace
