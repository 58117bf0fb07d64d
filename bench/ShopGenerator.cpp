/*
 * Builds a synthetic car-repair-shop SQLite database for the benchmarks from a fixed seed, so
 * every run at the same size writes the same rows, and keeps finished files in a cache folder
 * named after the generator version, the scale and a hash of the table definitions. A small
 * deterministic generator feeds record builders for customers, vehicles and parts, and Insert
 * wraps one prepared INSERT per table whose fields are checked against the schema first.
 * generateShop fills a freshly made file in one transaction, with indexes dropped and rebuilt
 * afterwards, and deletes the file on any exception; shopDatabase runs it under a per-process name
 * and renames the result into place. The order of draws fixes the content, so adding, removing or
 * reordering a draw changes every row after it.
 */
#include "ShopGenerator.h"

#include "data/Schema.h"
#include "platform/db/Sqlite.h"
#include "platform/db/TableDef.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>

namespace bench {

namespace {

// Every error in the generator leaves through here, so callers catch one type, std::runtime_error,
// with the message converted to UTF-8.
[[noreturn]] void fail(const QString& what)
{
    throw std::runtime_error(what.toStdString());
}

// ---- randomness: a fixed seed, the same rows on every machine ----------------------------

struct Rng {
    // The whole generator state; the same seed gives the same sequence, and each call to next()
    // advances it once.
    uint64_t state;
    explicit Rng(uint64_t seed) : state(seed) {}
    // Adds a fixed odd increment to the state, then scrambles a copy with xor-shifts and
    // multiplications so that neighbouring states give unrelated outputs.
    uint64_t next()
    {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Keeps the top 53 bits of a draw and divides by 2^53, so the result lies in [0, 1) and is
    // exact as a double.
    double unit() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }
    // Uniform over 0 to n-1; for n of 0 or 1 it returns 0 without consuming a draw, which shifts
    // the sequence compared with larger n.
    int below(int n) { return n <= 1 ? 0 : int(unit() * n); }
    // Inclusive at both ends: between(1, 4) calls below(4) and can give 1, 2, 3 or 4.
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }
    // chance(0) is never true and chance(1) always is, since unit() stays below 1.
    bool chance(double p) { return unit() < p; }
    // Small indexes far more often than large ones (common names, popular groups).
    int skewed(int n)
    {
        // Squaring a uniform value piles results toward zero: an index below n/4 needs u below
        // 0.5, so it comes up half of the time.
        const double u = unit();
        return std::min(n - 1, int(u * u * n));
    }
    // The array length comes from its type, so the draw always matches the list it picks from.
    template <typename T, size_t N>
    const T& pick(const T (&list)[N]) { return list[below(int(N))]; }
    // Earlier entries win more often, so the order of any list passed here is part of the
    // generated data.
    template <typename T, size_t N>
    const T& pickSkewed(const T (&list)[N]) { return list[skewed(int(N))]; }
};

// ---- dates as the schema stores them -------------------------------------------------------

// Days since 1970-01-01 of a civil date, and back.
int daysFromCivil(int y, int m, int d)
{
    // Counts in a year that starts in March, so the leap day falls last and January and February
    // belong to the year before. Trace for 1970-01-01: y becomes 1969, era 4, yoe 369, doy 306,
    // doe 135080, and 4 * 146097 + 135080 - 719468 gives 0.
    y -= m <= 2;
    // Floor division, so years below zero still fall into 400-year eras counted downward.
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    // Day within the March-based year: March 1 is 0 and the 153/5 step gives months of 31 and 30
    // days; January, as month 10 of the shifted year, starts at (153 * 10 + 2) / 5 = 306.
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    // 365 days a year plus a leap day every fourth year, less every hundredth, within an era of
    // 146097 days.
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void civilFromDays(int z, int& y, int& m, int& d)
{
    // Reverses daysFromCivil with the same March-based count; day 0 traces to era 4, doe 135080,
    // yoe 369, doy 306, mp 10, so day 1 of month 1, and the January shift turns 1969 into 1970.
    z += 719468;
    const int era = (z >= 0 ? z : z - 146096) / 146097;
    const int doe = z - era * 146097;
    // Takes out the leap days before dividing by 365, so the last day of a leap year stays in its
    // own year.
    const int yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = yoe + era * 400;
    const int doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    // mp 0 to 9 are March to December, 10 and 11 are January and February of the following civil
    // year, which the next line adds.
    m = mp + (mp < 10 ? 3 : -9);
    y += m <= 2;
}

// The YYYY-MM-DD text in which the generator writes every date it stores.
std::string isoDate(int day)
{
    int y, m, d;
    civilFromDays(day, y, m, d);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
    return buf;
}

// Day 0, 1970-01-01, was a Thursday, so adding 4 makes Sunday 0 and Saturday 6.
int weekday(int day) { return (day + 4) % 7; } // 0 = Sunday

// Rounds to cents with halves away from zero: 19.996 becomes 20.00.
double money(double v) { return std::round(v * 100.0) / 100.0; }

// The format must hold exactly one conversion for a long long, such as %06lld; int arguments are
// widened by the parameter, so fmt("%05lld", 7) gives 00007.
std::string fmt(const char* format, long long n)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, format, n);
    return buf;
}

// Shortens to at most n bytes so the text fits a column; shorter text passes unchanged.
std::string cut(std::string s, size_t n)
{
    if (s.size() > n)
        s.resize(n);
    return s;
}

// Lowers each capital that follows another capital, so only the first of each run of capitals
// stays: SMITH JOHN A. becomes Smith John A. and A/C stays A/C.
std::string mixedCase(const std::string& s)
{
    std::string out = s;
    bool start = true;
    for (char& c : out) {
        // Only A to Z count; a lowercase letter, digit, space or sign resets start, so the next
        // capital is kept.
        if (c >= 'A' && c <= 'Z') {
            if (!start)
                c = char(c - 'A' + 'a');
            start = false;
        } else {
            start = true;
        }
    }
    return out;
}

// ---- raw SQLite ----------------------------------------------------------------------------

class Connection {
public:
    explicit Connection(const QString& fileName)
    {
        const QByteArray path = QFile::encodeName(fileName);
        // Read-write without the create flag, so the file must exist already; generateShop makes
        // it through the schema first.
        if (sqlite3_open_v2(path.constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            // The message is read before closing, because SQLite may hand back a handle even when
            // opening fails and the text belongs to it; the destructor does not run for a
            // constructor that throws.
            const QString msg = QString::fromUtf8(sqlite3_errmsg(m_db));
            sqlite3_close(m_db);
            m_db = nullptr;
            fail(QStringLiteral("Cannot open %1: %2").arg(fileName, msg));
        }
    }
    // Closing a null handle does nothing in SQLite.
    ~Connection() { sqlite3_close(m_db); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    sqlite3* handle() const { return m_db; }
    // Runs one or more statements that return no rows; the error text gives the SQL first, then
    // SQLite's message.
    void exec(const std::string& sql)
    {
        char* err = nullptr;
        if (sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
            const QString msg = QString::fromUtf8(err ? err : "?");
            // SQLite allocated the message, so it is freed here before the exception is thrown.
            sqlite3_free(err);
            fail(QStringLiteral("%1: %2").arg(QString::fromStdString(sql), msg));
        }
    }

private:
    sqlite3* m_db = nullptr;
};

// A prepared insert into the named fields of a table of the schema; values are bound in
// field order, then run() adds the row.
class Insert {
public:
    Insert(Connection& conn, const char* table, std::initializer_list<const char*> fields)
        : m_table(table), m_count(int(fields.size()))
    {
        // Each field is looked up in the schema before anything is prepared, so a field the schema
        // no longer has fails with the table and field named.
        const db::TableDef& def = schema::table(QString::fromLatin1(table));
        QStringList names, marks;
        for (const char* f : fields) {
            if (!def.field(QString::fromLatin1(f)))
                fail(QStringLiteral("The generator writes %1.%2, which the schema lacks").arg(table, f));
            names << db::quoteName(QString::fromLatin1(f));
            marks << QStringLiteral("?");
        }
        // One ? per field, in the order given, which is the order the binders fill: three fields
        // give VALUES (?, ?, ?).
        const QByteArray sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                   .arg(db::quoteName(def.name), names.join(QStringLiteral(", ")),
                                        marks.join(QStringLiteral(", ")))
                                   .toUtf8();
        if (sqlite3_prepare_v2(conn.handle(), sql.constData(), -1, &m_st, nullptr) != SQLITE_OK)
            fail(QStringLiteral("%1: %2").arg(QString::fromUtf8(sql), QString::fromUtf8(sqlite3_errmsg(conn.handle()))));
    }
    // Finalizing a null statement does nothing in SQLite.
    ~Insert() { sqlite3_finalize(m_st); }
    Insert(const Insert&) = delete;
    Insert& operator=(const Insert&) = delete;

    // Each binder takes the next parameter number, 1 for the first value of a row, and returns the
    // insert so a row reads as one chain ending in run().
    Insert& i(long long v) { sqlite3_bind_int64(m_st, ++m_n, v); return *this; }
    // Booleans go in as 0 or 1.
    Insert& b(bool v) { return i(v ? 1 : 0); }
    Insert& d(double v) { sqlite3_bind_double(m_st, ++m_n, v); return *this; }
    Insert& t(std::string_view v)
    {
        // SQLITE_TRANSIENT makes SQLite copy the text at bind time, so the view need not outlive
        // this call.
        sqlite3_bind_text(m_st, ++m_n, v.data(), int(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Insert& null() { sqlite3_bind_null(m_st, ++m_n); return *this; }

    void run()
    {
        // A row must bind exactly as many values as there are fields; reset keeps the previous
        // row's values bound, so without this check a missing binder would reuse an old value.
        if (m_n != m_count)
            fail(QStringLiteral("%1: %2 values bound for %3 fields").arg(m_table).arg(m_n).arg(m_count));
        const int rc = sqlite3_step(m_st);
        if (rc != SQLITE_DONE)
            fail(QStringLiteral("Insert into %1: %2").arg(m_table, QString::fromUtf8(sqlite3_errstr(rc))));
        // Reset lets the same statement take the next row; together with m_n = 0 it starts the
        // next chain at parameter 1.
        sqlite3_reset(m_st);
        m_n = 0;
        ++m_rows;
    }
    long long rows() const { return m_rows; }

private:
    sqlite3_stmt* m_st = nullptr;
    QString m_table;
    int m_count = 0;
    int m_n = 0;
    long long m_rows = 0;
};

// ---- what a shop's records look like -------------------------------------------------------

const char* const kLastNames[] = {
    "SMITH", "JOHNSON", "WILLIAMS", "BROWN", "JONES", "GARCIA", "MILLER", "DAVIS", "RODRIGUEZ",
    "MARTINEZ", "HERNANDEZ", "LOPEZ", "GONZALEZ", "WILSON", "ANDERSON", "THOMAS", "TAYLOR",
    "MOORE", "JACKSON", "MARTIN", "LEE", "PEREZ", "THOMPSON", "WHITE", "HARRIS", "SANCHEZ",
    "CLARK", "RAMIREZ", "LEWIS", "ROBINSON", "WALKER", "YOUNG", "ALLEN", "KING", "WRIGHT",
    "SCOTT", "TORRES", "NGUYEN", "HILL", "FLORES", "GREEN", "ADAMS", "NELSON", "BAKER", "HALL",
    "RIVERA", "CAMPBELL", "MITCHELL", "CARTER", "ROBERTS", "GOMEZ", "PHILLIPS", "EVANS",
    "TURNER", "DIAZ", "PARKER", "CRUZ", "EDWARDS", "COLLINS", "REYES", "STEWART", "MORRIS",
    "MORALES", "MURPHY", "COOK", "ROGERS", "GUTIERREZ", "ORTIZ", "MORGAN", "COOPER", "PETERSON",
    "BAILEY", "REED", "KELLY", "HOWARD", "RAMOS", "KIM", "COX", "WARD", "RICHARDSON", "WATSON",
    "BROOKS", "CHAVEZ", "WOOD", "JAMES", "BENNETT", "GRAY", "MENDOZA", "RUIZ", "HUGHES", "PRICE",
    "ALVAREZ", "CASTILLO", "SANDERS", "PATEL", "MYERS", "LONG", "ROSS", "FOSTER", "JIMENEZ",
    "POWELL", "JENKINS", "PERRY", "RUSSELL", "SULLIVAN", "BELL", "COLEMAN", "BUTLER",
    "HENDERSON", "BARNES", "FISHER", "VASQUEZ", "SIMMONS", "ROMERO", "JORDAN", "PATTERSON",
    "ALEXANDER", "HAMILTON", "GRAHAM", "REYNOLDS", "GRIFFIN", "WALLACE", "MORENO", "WEST",
    "COLE", "HAYES", "BRYANT", "HERRERA", "GIBSON", "ELLIS", "TRAN", "MEDINA", "AGUILAR",
    "STEVENS", "MURRAY", "FORD", "CASTRO", "MARSHALL", "OWENS", "HARRISON", "FERNANDEZ",
    "MCDONALD", "WOODS", "WASHINGTON", "KENNEDY", "WELLS", "VARGAS", "HENRY", "CHEN", "FREEMAN",
    "WEBB", "TUCKER", "GUZMAN", "BURNS", "CRAWFORD", "OLSON", "SIMPSON", "PORTER", "HUNTER",
    "GORDON", "MENDEZ", "SILVA", "SHAW", "SNYDER", "MASON", "DIXON", "MUNOZ", "HUNT", "HICKS",
    "HOLMES", "PALMER", "WAGNER", "BLACK", "ROBERTSON", "BOYD", "ROSE", "STONE", "SALAZAR", "FOX",
    "WARREN", "MILLS", "MEYER", "RICE", "SCHMIDT", "GARZA", "DANIELS", "FERGUSON", "NICHOLS",
    "STEPHENS", "SOTO", "WEAVER", "RYAN", "GARDNER", "PAYNE", "GRANT", "DUNN", "SPENCER",
    "HAWKINS", "ARNOLD", "PIERCE", "HANSEN", "PETERS", "SANTOS", "HART", "BRADLEY", "KNIGHT",
    "ELLIOTT", "CUNNINGHAM", "DUNCAN", "ARMSTRONG", "HUDSON", "CARROLL", "LANE", "RILEY",
    "ANDREWS", "ALVARADO", "RAY", "DELGADO", "BERRY", "PERKINS", "HOFFMAN", "JOHNSTON",
    "MATTHEWS", "PENA", "RICHARDS", "CONTRERAS", "WILLIS", "CARPENTER", "LAWRENCE", "SANDOVAL",
};

// Drawn skewed for customers, so the earlier names are the commonest; employees draw from it
// uniformly.
const char* const kFirstNames[] = {
    "JAMES", "MARY", "JOHN", "PATRICIA", "ROBERT", "JENNIFER", "MICHAEL", "LINDA", "WILLIAM",
    "ELIZABETH", "DAVID", "BARBARA", "RICHARD", "SUSAN", "JOSEPH", "JESSICA", "THOMAS", "SARAH",
    "CHARLES", "KAREN", "CHRISTOPHER", "NANCY", "DANIEL", "LISA", "MATTHEW", "BETTY", "ANTHONY",
    "MARGARET", "MARK", "SANDRA", "DONALD", "ASHLEY", "STEVEN", "KIMBERLY", "PAUL", "EMILY",
    "ANDREW", "DONNA", "JOSHUA", "MICHELLE", "KENNETH", "DOROTHY", "KEVIN", "CAROL", "BRIAN",
    "AMANDA", "GEORGE", "MELISSA", "EDWARD", "DEBORAH", "RONALD", "STEPHANIE", "TIMOTHY",
    "REBECCA", "JASON", "SHARON", "JEFFREY", "LAURA", "RYAN", "CYNTHIA", "JACOB", "KATHLEEN",
    "GARY", "AMY", "NICHOLAS", "SHIRLEY", "ERIC", "ANGELA", "JONATHAN", "HELEN", "STEPHEN",
    "ANNA", "LARRY", "BRENDA", "JUSTIN", "PAMELA", "SCOTT", "NICOLE", "BRANDON", "EMMA", "CARLOS",
    "JUAN", "LUIS", "JOSE", "MIGUEL", "ROSA", "MARIA", "ANA",
};

// Used only for the few customers that are businesses, drawn uniformly.
const char* const kBusinessWords[] = {
    "TRUCKING", "CONSTRUCTION", "PLUMBING", "LANDSCAPING", "DELIVERY", "RENTALS", "ELECTRIC",
    "ROOFING", "TAXI", "PAINTING", "MOVERS", "FLOORING",
};

// Street names, types and cities are drawn uniformly for customers and suppliers alike.
const char* const kStreets[] = {
    "MAIN", "OAK", "PINE", "MAPLE", "CEDAR", "ELM", "WASHINGTON", "LAKE", "HILL", "PARK", "WALNUT",
    "SUNSET", "RIVER", "CHURCH", "HIGHLAND", "MILL", "FOREST", "JACKSON", "LINCOLN", "MADISON",
    "FRANKLIN", "SPRING", "CENTER", "BROADWAY", "VALLEY", "MEADOW", "RIDGE", "CHESTNUT",
};
const char* const kStreetTypes[] = {"ST", "AVE", "RD", "DR", "LN", "BLVD", "CT", "WAY"};
const char* const kCities[] = {
    "SPRINGFIELD", "RIVERSIDE", "FAIRVIEW", "GREENVILLE", "FRANKLIN", "CLINTON", "MADISON",
    "GEORGETOWN", "SALEM", "MARION", "ASHLAND", "OXFORD", "BRISTOL", "DOVER", "MILTON",
    "NEWPORT", "CLAYTON", "HUDSON", "BURLINGTON", "LEXINGTON",
};

// makeVehicle draws the model with below(7), so each maker must fill all seven model slots.
struct Make {
    const char* mark;
    const char* models[7];
};
// Drawn skewed for vehicles, so earlier makers own more of them; part names that mention a maker
// draw uniformly.
const Make kMakes[] = {
    {"FORD", {"F-150", "FOCUS", "ESCAPE", "EXPLORER", "FUSION", "RANGER", "MUSTANG"}},
    {"CHEVROLET", {"SILVERADO", "MALIBU", "EQUINOX", "IMPALA", "TAHOE", "CRUZE", "S-10"}},
    {"TOYOTA", {"CAMRY", "COROLLA", "RAV4", "TACOMA", "HIGHLANDER", "PRIUS", "SIENNA"}},
    {"HONDA", {"ACCORD", "CIVIC", "CR-V", "PILOT", "ODYSSEY", "FIT", "ELEMENT"}},
    {"NISSAN", {"ALTIMA", "SENTRA", "ROGUE", "FRONTIER", "MAXIMA", "PATHFINDER", "VERSA"}},
    {"DODGE", {"RAM 1500", "CHARGER", "CARAVAN", "DURANGO", "DAKOTA", "NEON", "JOURNEY"}},
    {"JEEP", {"WRANGLER", "CHEROKEE", "GRAND CHEROKEE", "LIBERTY", "COMPASS", "PATRIOT", "RENEGADE"}},
    {"HYUNDAI", {"ELANTRA", "SONATA", "SANTA FE", "TUCSON", "ACCENT", "GENESIS", "KONA"}},
    {"VOLKSWAGEN", {"JETTA", "PASSAT", "GOLF", "BEETLE", "TIGUAN", "ATLAS", "GTI"}},
    {"SUBARU", {"OUTBACK", "FORESTER", "IMPREZA", "LEGACY", "CROSSTREK", "ASCENT", "WRX"}},
    {"KIA", {"OPTIMA", "SORENTO", "SOUL", "FORTE", "SPORTAGE", "RIO", "SEDONA"}},
    {"GMC", {"SIERRA", "YUKON", "ACADIA", "CANYON", "TERRAIN", "ENVOY", "SAVANA"}},
    {"MAZDA", {"MAZDA3", "CX-5", "MAZDA6", "MX-5", "CX-9", "TRIBUTE", "B2300"}},
    {"BMW", {"328I", "X3", "X5", "530I", "335I", "X1", "M3"}},
};
const char* const kMotors[] = {"1.8L I4", "2.0L I4", "2.4L I4", "2.5L I4", "3.0L V6", "3.5L V6",
                               "3.6L V6", "4.6L V8", "5.0L V8", "5.3L V8", "5.7L V8", "2.0L TURBO"};
const char* const kColors[] = {"WHITE", "BLACK", "SILVER", "GRAY", "RED", "BLUE", "GREEN",
                               "BEIGE", "BROWN", "GOLD", "MAROON"};
// The digits and the capitals without I, O and Q: 33 characters, which is the bound makeVehicle
// draws below, leaving out the closing null.
const char kVinChars[] = "0123456789ABCDEFGHJKLMNPRSTUVWXYZ";

// Service groups: a job and, for some, a kind of vehicle.
const char* const kJobs[] = {
    "OIL CHANGE", "OIL CHANGE SYNTHETIC", "BRAKES FRONT", "BRAKES REAR", "TUNE UP",
    "A/C SERVICE", "TIMING BELT", "WATER PUMP", "ALTERNATOR", "STARTER", "BATTERY",
    "TRANSMISSION SERVICE", "CLUTCH", "FRONT SUSPENSION", "REAR SUSPENSION", "ALIGNMENT",
    "TIRES", "EXHAUST", "DIAGNOSTIC", "COOLING SYSTEM", "FUEL SYSTEM", "IGNITION", "STEERING",
    "CV AXLE", "WHEEL BEARING", "HEAD GASKET", "ELECTRICAL", "STATE INSPECTION", "BELTS & HOSES",
    "RADIATOR", "THERMOSTAT", "HEATER CORE", "SPARK PLUGS", "FUEL PUMP", "O2 SENSOR",
    "CATALYTIC CONVERTER", "SHOCKS & STRUTS", "BRAKE FLUSH", "COOLANT FLUSH", "DIFFERENTIAL",
};
// Added to a job name: the first pass over the jobs adds nothing, the second and third add a
// vehicle kind.
const char* const kVehicleKinds[] = {"", " - LIGHT TRUCK", " - HEAVY DUTY"};

// Part descriptions, drawn uniformly; six in ten parts then get a maker appended.
const char* const kPartNames[] = {
    "OIL FILTER", "MOTOR OIL 5W30 QT", "MOTOR OIL 5W20 QT", "SYNTHETIC OIL 0W20 QT", "AIR FILTER",
    "CABIN AIR FILTER", "FUEL FILTER", "BRAKE PAD SET FRONT", "BRAKE PAD SET REAR", "ROTOR FRONT",
    "ROTOR REAR", "BRAKE CALIPER", "BRAKE FLUID DOT3", "SPARK PLUG", "IGNITION COIL",
    "SPARK PLUG WIRE SET", "TIMING BELT KIT", "WATER PUMP", "THERMOSTAT", "RADIATOR",
    "RADIATOR HOSE UPPER", "RADIATOR HOSE LOWER", "COOLANT GAL", "SERPENTINE BELT", "ALTERNATOR",
    "STARTER MOTOR", "BATTERY GROUP 24", "BATTERY GROUP 65", "ATF QT", "TRANSMISSION FILTER KIT",
    "CLUTCH KIT", "STRUT ASSEMBLY FRONT", "SHOCK ABSORBER REAR", "TIE ROD END", "BALL JOINT",
    "CONTROL ARM", "SWAY BAR LINK", "CV AXLE ASSEMBLY", "WHEEL BEARING HUB", "HEAD GASKET SET",
    "VALVE COVER GASKET", "OXYGEN SENSOR", "CATALYTIC CONVERTER", "MUFFLER", "EXHAUST PIPE",
    "FUEL PUMP ASSEMBLY", "A/C COMPRESSOR", "R134A REFRIGERANT", "A/C CONDENSER", "WIPER BLADE",
    "HEADLIGHT BULB", "TIRE 205/55R16", "TIRE 225/65R17", "TIRE 265/70R17", "VALVE STEM",
    "WHEEL WEIGHT", "GEAR OIL 75W90 QT", "POWER STEERING FLUID", "HEATER CORE", "PCV VALVE",
};
// The head of each part code, drawn uniformly; a code reads head, dash, six digits.
const char* const kPartPrefixes[] = {"AC", "BO", "DE", "FR", "GA", "MO", "NA", "WA", "WI", "CH"};

// Verbs put in front of job or group names in labor lines and group templates.
const char* const kLaborWords[] = {
    "REPLACE", "INSPECT", "REMOVE AND REPLACE", "DIAGNOSE", "ADJUST", "FLUSH AND FILL", "TEST",
    "REPAIR", "RESURFACE", "CLEAN AND LUBRICATE",
};

// Repeats weight the uniform pick: cash three times in eight, a check twice, each card once; a
// check text later gets a number appended.
const char* const kPaymentTexts[] = {"CASH", "CASH", "CASH", "CHECK : ", "CHECK : ", "CREDIT CARD : VISA",
                                     "CREDIT CARD : MASTERCARD", "CREDIT CARD : AMEX"};
// Repeats weight the pick, so three invoices in five are black.
const char* const kInvoiceColors[] = {"clBLACK", "clBLACK", "clBLACK", "clBLUE", "clGRAY"};

// Kept in memory so that each order can copy its owner's name, address and phone into its own row.
struct Customer {
    std::string name, address, city, zip, phone;
};

// Kept so each order can copy the vehicle's details; customer is a zero-based index, stored in the
// tables as index + 1.
struct Vehicle {
    std::string vin, plate, model, mark, year, factoryDate, motor, color;
    int miles = 0;
    bool automatic = true, fourByFour = false, airCond = true;
    int customer = 0; // index into the customers
};

// Kept for group templates, order lines and returns, which repeat the code, name, supplier name
// and sell price.
struct Part {
    std::string code, name, supplier;
    double sell = 0;
};

std::string phoneNumber(Rng& r)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "(%03d) %03d-%04d", r.between(201, 989), r.between(200, 999), r.below(10000));
    return buf;
}

Customer makeCustomer(Rng& r)
{
    // The draws here run in a fixed order that decides every later customer; one more chance()
    // call shifts them all.
    Customer c;
    const std::string last = r.pickSkewed(kLastNames);
    // About 4% are businesses, half of them with LLC; the rest are last name then first name, 15%
    // with an initial such as SMITH JOHN Q.
    if (r.chance(0.04)) {
        c.name = last + " " + r.pick(kBusinessWords);
        if (r.chance(0.5))
            c.name += " LLC";
    } else {
        c.name = last + " " + r.pickSkewed(kFirstNames);
        if (r.chance(0.15))
            c.name += std::string(" ") + char('A' + r.below(26)) + ".";
    }
    // Records carried over from the previous version kept the case they were typed in.
    if (r.chance(0.05))
        c.name = mixedCase(c.name);
    c.address = std::to_string(r.between(1, 9999)) + " " + r.pick(kStreets) + " " + r.pick(kStreetTypes);
    c.city = r.pick(kCities);
    // between already gives five digits, so the padding never adds any.
    c.zip = fmt("%05lld", r.between(10000, 99999));
    c.phone = phoneNumber(r);
    // Three in ten list a second number after " / ", so a phone text reaches 31 characters; orders
    // cut it to 60.
    if (r.chance(0.3))
        c.phone += " / " + phoneNumber(r);
    return c;
}

Vehicle makeVehicle(Rng& r, int serial, int customer)
{
    Vehicle v;
    const Make& make = r.pickSkewed(kMakes);
    v.mark = make.mark;
    v.model = make.models[r.below(7)];
    // Model year 1988 to 2024; the factory date is MM/YYYY in the model year or the one before.
    const int year = r.between(1988, 2024);
    v.year = std::to_string(year);
    v.factoryDate = fmt("%02lld/", r.between(1, 12)) + std::to_string(year - r.below(2));
    v.motor = r.pick(kMotors);
    v.color = r.pick(kColors);
    v.miles = r.between(5000, 150000);
    v.automatic = r.chance(0.85);
    v.fourByFour = r.chance(0.25);
    v.airCond = r.chance(0.9);
    v.customer = customer;
    // World maker, descriptor, check digit, year, plant, then a serial that keeps it unique.
    for (int i = 0; i < 11; ++i)
        v.vin += kVinChars[r.below(33)];
    // The tail 100000 + serial differs for every vehicle, so VINs stay distinct even when the 11
    // random characters repeat; it stays six digits, giving 17 characters, while serial is below
    // 900000.
    v.vin += fmt("%06lld", 100000 + serial);
    // Three capitals then four digits, as ABC0042; plates may repeat.
    for (int i = 0; i < 3; ++i)
        v.plate += char('A' + r.below(26));
    v.plate += fmt("%04lld", r.below(10000));
    return v;
}

} // namespace

// ---- sizes ---------------------------------------------------------------------------------

ShopSize ShopSize::scaled(double factor)
{
    // Starts from the default sizes and scales the counts, each with a floor; years is left as it
    // is.
    ShopSize s;
    // Rounds to the nearest count and never goes below least: scale(1000, 20) at 0.01 gives
    // max(20, 10) = 20.
    auto scale = [factor](int n, int least) { return std::max(least, int(std::lround(n * factor))); };
    s.customers = scale(s.customers, 20);
    // Never fewer vehicles than customers, since generateShop gives vehicle v to customer v for
    // every v below the customer count.
    s.vehicles = std::max(s.customers, scale(s.vehicles, 30));
    s.orders = scale(s.orders, 200);
    s.deletedOrders = scale(s.deletedOrders, 2);
    // NEW orders are capped at a tenth of the orders: with 200 orders, at most 20.
    s.newOrders = std::min(s.newOrders, s.orders / 10);
    s.groups = scale(s.groups, 12);
    s.parts = scale(s.parts, 60);
    s.suppliers = scale(s.suppliers, 5);
    s.supplierBills = scale(s.supplierBills, 20);
    return s;
}

// ---- generation ----------------------------------------------------------------------------

void generateShop(const QString& fileName, const ShopSize& size, const Progress& progress)
{
    // A run never writes on top of an older file; shopDatabase clears its working name before
    // calling this.
    if (QFileInfo::exists(fileName))
        fail(QStringLiteral("%1 exists already").arg(fileName));
    // The schema code makes the file; a non-empty return is its error text.
    const QString made = schema::makeDatabaseFile(fileName, false);
    if (!made.isEmpty())
        fail(made);

    auto say = [&](const QString& text) {
        if (progress)
            progress(text);
    };

    try {
        // The connection lives inside the try, so it is closed during unwinding before the catch
        // deletes the file.
        Connection conn(fileName);
        // Nothing else sees the file until it is complete: no journal, no syncs.
        conn.exec("PRAGMA journal_mode=OFF");
        // With the journal off a failure cannot be rolled back; the catch deletes the whole file
        // instead, and a rollback journal is set again at the end.
        conn.exec("PRAGMA synchronous=OFF");
        // The connection keeps its lock once it has written instead of releasing it after each
        // transaction.
        conn.exec("PRAGMA locking_mode=EXCLUSIVE");
        // A negative cache size is counted in KiB, so this asks for a 256 MiB page cache.
        conn.exec("PRAGMA cache_size=-262144");
        conn.exec("PRAGMA temp_store=MEMORY");

        // The indexes are made again after the rows are in: far faster than keeping them up.
        std::vector<std::string> indexSql;
        {
            sqlite3_stmt* st = nullptr;
            // Indexes with NULL sql are the ones SQLite makes itself for UNIQUE and PRIMARY KEY
            // constraints; they cannot be dropped and stay in place.
            sqlite3_prepare_v2(conn.handle(),
                               "SELECT name, sql FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL",
                               -1, &st, nullptr);
            std::vector<std::string> names;
            while (sqlite3_step(st) == SQLITE_ROW) {
                names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
                indexSql.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
            }
            sqlite3_finalize(st);
            // Dropped only after the statement reading sqlite_master is finalized, so the schema
            // is not changed while it is being read.
            for (const auto& n : names)
                conn.exec("DROP INDEX \"" + n + "\"");
        }

        // Every row goes into one transaction, so the file is not committed once per insert.
        conn.exec("BEGIN");
        // The fixed seed gives the same file for the same size and schema, which the cache relies
        // on when it reuses a file.
        Rng r(0x4B56'3433'2024'0001ull);

        // The period ends on 2024-12-31 and covers size.years whole calendar years: 20 years run
        // from 2005-01-01, 7305 days.
        const int lastDay = daysFromCivil(2024, 12, 31);
        const int firstDay = daysFromCivil(2024 - size.years + 1, 1, 1);
        const int days = lastDay - firstDay + 1;

        // The shop itself.
        {
            // The single company row, key 1.
            Insert ins(conn, "My_Company", {"COD_COMPANY", "COMPANY_NAME", "COMPANY_ADDRESS", "COMPANY_CITY",
                                            "COMPANY_ZIP_CODE", "COMPANY_STATE", "COMPANY_COUNTRY",
                                            "COMPANY_PHONE", "COMPANY_EMAIL"});
            ins.i(1).t("RIVERSIDE AUTO REPAIR").t("1200 INDUSTRIAL PKWY").t("RIVERSIDE").t("92501")
                .t("CA").t("USA").t("(951) 555-0100").t("service@riverside-auto.example").run();
        }
        {
            Insert ins(conn, "Employee", {"COD_EMPLOYEE", "EMP_NAME", "EMP_PHONE", "EMP_SALARY"});
            // Twelve employees, keys 1 to 12, with whole-number salaries from 2400 to 6200.
            for (int e = 1; e <= 12; ++e) {
                ins.i(e).t(std::string(r.pick(kLastNames)) + " " + r.pick(kFirstNames)).t(phoneNumber(r))
                    .d(money(r.between(2400, 6200))).run();
            }
        }
        {
            Insert ins(conn, "To_Do_List", {"COD_TRANSACTION", "DESCRIPTION"});
            const char* const todo[] = {"ORDER SHOP TOWELS", "CALL BACK MR. GARCIA ABOUT ESTIMATE",
                                        "RENEW STATE INSPECTION LICENSE", "SERVICE THE AIR COMPRESSOR",
                                        "PICK UP ROTORS FROM SUPPLIER", "PAY ELECTRIC BILL",
                                        "CHECK LIFT 2 HYDRAULICS", "UPDATE LABOR RATES"};
            // Keys 1 to 8 in list order.
            int n = 0;
            for (const char* t : todo)
                ins.i(++n).t(t).run();
        }

        // Suppliers and the parts price list.
        std::vector<std::string> suppliers;
        {
            say(QStringLiteral("suppliers and parts"));
            Insert ins(conn, "Suppliers", {"COD_SUPPLIER", "SUPPLIER_NAME", "SUPPLIER_ADDRESS", "SUPPLIER_CITY",
                                           "SUPPLIER_ZIP_CODE", "SUPPLIER_PHONE"});
            const char* const kinds[] = {"AUTO PARTS", "PARTS SUPPLY", "WAREHOUSE DISTRIBUTORS",
                                         "TIRE CO", "AUTOMOTIVE", "PARTS & EQUIPMENT"};
            // Supplier s has key s and sits at index s - 1 of suppliers, which later code turns
            // back into a key by adding 1.
            for (int s = 1; s <= size.suppliers; ++s) {
                std::string name = std::string(r.pick(kLastNames)) + " " + r.pick(kinds);
                // From the 21st supplier on, half get " #<key>" appended, so names repeat less
                // once the lists wrap.
                if (s > 20 && r.chance(0.5))
                    name += " #" + std::to_string(s);
                suppliers.push_back(name);
                ins.i(s).t(name).t(std::to_string(r.between(1, 9999)) + " " + r.pick(kStreets) + " "
                                   + r.pick(kStreetTypes))
                    .t(r.pick(kCities)).t(fmt("%05lld", r.between(10000, 99999))).t(phoneNumber(r)).run();
            }
        }
        std::vector<Part> parts;
        {
            Insert ins(conn, "Parts", {"COD_TRANSACTION", "COD_PART", "COD_SUPPLIER", "BILL_NUMBER",
                                       "DATE_TRANSACTION", "DESCRIPTION_PART", "COST_PRICE", "SELL_PRICE"});
            for (int p = 1; p <= size.parts; ++p) {
                Part part;
                // Zero-based index, skewed toward the first suppliers; written as supplier + 1.
                const int supplier = r.skewed(int(suppliers.size()));
                part.name = std::string(r.pick(kPartNames));
                if (r.chance(0.6)) {
                    const Make& m = r.pick(kMakes);
                    part.name += std::string(" ") + m.mark;
                }
                // Cut to 50; codes and names are cut again to each target column when copied.
                part.name = cut(part.name, 50);
                part.code = std::string(r.pick(kPartPrefixes)) + "-" + fmt("%06lld", r.between(1000, 999999));
                part.supplier = suppliers[size_t(supplier)];
                // Cost runs from 2.00 to about 402.00, mostly low because of the squared draw;
                // sell is cost times 1.35 to 1.75, so cost 10.00 with a draw of 0.5 sells at
                // 15.50.
                const double cost = money(2.0 + r.unit() * r.unit() * 400.0);
                part.sell = money(cost * (1.35 + r.unit() * 0.4));
                parts.push_back(part);
                // Bill numbers are B and seven digits; purchase dates fall anywhere in the period.
                ins.i(p).t(part.code).i(supplier + 1).t(fmt("B%07lld", r.below(10000000)))
                    .t(isoDate(firstDay + r.below(days))).t(part.name).d(cost).d(part.sell).run();
            }
        }

        // Service groups and their templates.
        std::vector<std::string> groups;
        {
            Insert ins(conn, "Group", {"COD_GROUP", "GROUP_NAME"});
            Insert tpl(conn, "GroupAutoFill", {"COD", "COD_GROUP", "COD_NUMBER", "QTY", "DESCRIPTION", "PRICE"});
            // cod numbers template rows across all groups: each group adds two part rows then two
            // labor rows, so group g owns keys 4g + 1 to 4g + 4.
            long long cod = 0;
            const int jobs = int(std::size(kJobs));
            for (int g = 0; g < size.groups; ++g) {
                // Names cycle through the 40 jobs: group 0 is OIL CHANGE, group 40 OIL CHANGE -
                // LIGHT TRUCK, group 80 OIL CHANGE - HEAVY DUTY and group 120 OIL CHANGE 2.
                std::string name = kJobs[g % jobs];
                name += kVehicleKinds[(g / jobs) % 3];
                if (g >= jobs * 3)
                    name += " " + std::to_string(g / (jobs * 3) + 1);
                name = cut(name, 30);
                groups.push_back(name);
                ins.i(g + 1).t(name).run();
                for (int k = 0; k < 2; ++k) {
                    const Part& p = parts[size_t(r.below(int(parts.size())))];
                    // A part template copies a random part, code cut to 20, with quantity 1 to 4.
                    tpl.i(++cod).i(g + 1).t(cut(p.code, 20)).i(r.between(1, 4)).t(p.name).d(p.sell).run();
                }
                for (int k = 0; k < 2; ++k) {
                    // A labor template has a NULL part code and a rate of 65 to 110.
                    tpl.i(++cod).i(g + 1).null().i(r.between(1, 3))
                        .t(std::string(r.pick(kLaborWords)) + " " + kJobs[g % jobs]).d(money(r.between(65, 110))).run();
                }
            }
        }

        // Customers and their vehicles.
        say(QStringLiteral("customers and vehicles"));
        std::vector<Customer> customers;
        customers.reserve(size_t(size.customers));
        {
            Insert ins(conn, "Cust", {"COD_CUST", "CUST_NAME", "CUST_ADDRESS", "CUST_CITY", "CUST_ZIP_CODE", "CUST_PHONE"});
            for (int c = 0; c < size.customers; ++c) {
                customers.push_back(makeCustomer(r));
                const Customer& cu = customers.back();
                // Customer c has key c + 1, the vehicles' owner index plus one.
                ins.i(c + 1).t(cu.name).t(cu.address).t(cu.city).t(cu.zip).t(cu.phone).run();
            }
        }
        std::vector<Vehicle> vehicles;
        vehicles.reserve(size_t(size.vehicles));
        {
            Insert ins(conn, "Vehicles", {"COD", "VEHICLE_VIN", "VEHICLE_PLATE", "VEHICLE_MODEL", "VEHICLE_MARK",
                                          "VEHICLE_YEAR", "VEHICLE_FACTORY_DATE", "VEHICLE_MOTOR", "VEHICLE_COLOR",
                                          "VEHICLE_MILES", "VEHICLE_TRANSM_TYPE", "VEHICLE_FOUR_BY_FOUR",
                                          "VEHICLE_AIR_COND", "COD_CUST"});
            for (int v = 0; v < size.vehicles; ++v) {
                // The first vehicles go one to each customer, the rest to random owners, so some
                // customers own several.
                const int owner = v < size.customers ? v : r.below(size.customers);
                vehicles.push_back(makeVehicle(r, v, owner));
                const Vehicle& ve = vehicles.back();
                ins.i(v + 1).t(ve.vin).t(ve.plate).t(ve.model).t(ve.mark).t(ve.year).t(ve.factoryDate)
                    .t(ve.motor).t(ve.color).i(ve.miles).b(ve.automatic).b(ve.fourByFour).b(ve.airCond)
                    .i(owner + 1).run();
            }
        }

        // Twenty years of service orders, their groups and lines, invoices and payments.
        say(QStringLiteral("service orders"));
        {
            // DeletedServices holds every field of Services but the invoice title.
#define KV_SERVICE_FIELDS                                                                            \
    "COD_SERVICE", "COD_CUST", "CUST_NAME", "CUST_ADDRESS", "CUST_CITY", "CUST_ZIP_CODE",            \
        "CUST_PHONE", "VEHICLE_VIN", "VEHICLE_PLATE", "VEHICLE_MODEL", "VEHICLE_MARK",                \
        "VEHICLE_YEAR", "VEHICLE_FACTORY_DATE", "VEHICLE_MOTOR", "VEHICLE_COLOR",                     \
        "VEHICLE_AIR_COND", "VEHICLE_FOUR_BY_FOUR", "VEHICLE_TRANSM_TYPE", "VEHICLE_MILES",           \
        "SERVICE_TOTAL", "SERVICE_DATE", "LABOR_TOTAL", "PARTS_TOTAL", "DUE_TOTAL", "TAX_TOTAL",      \
        "DISCOUNT", "STATUS_BILL", "NOTES", "PRINT_NOTES", "TAX_PAR_PERC", "TAX_LAB_PERC",            \
        "PRINT_SUBTOTAL", "INVOICE_COLOR"
            // INVOICE_TITLE comes last, so the shared binder chain below serves both tables and
            // adds the title only for live orders.
            Insert services(conn, "Services", {KV_SERVICE_FIELDS, "INVOICE_TITLE"});
            Insert deleted(conn, "DeletedServices", {KV_SERVICE_FIELDS});
#undef KV_SERVICE_FIELDS
            // Gets one row for every order number, deleted or not.
            Insert lastService(conn, "Last_Service", {"LAST_SERVICE", "STATUS"});
            Insert serviceGroup(conn, "Service_Group", {"COD_TRANSACTION", "COD_SERVICE", "COD_GROUP"});
            Insert partLine(conn, "Parts_By_Group", {"COD_TRANSACTION", "COD_GROUP", "COD_PART", "COD_SERVICE",
                                                     "QTY_PART", "DESCRIPTION_PART", "SELL_PRICE", "SUPPLIER_NAME"});
            Insert laborLine(conn, "Labor_By_Group", {"COD_TRANSACTION", "COD_GROUP", "COD_SERVICE",
                                                      "LABOR_DESCRIPTION", "QTY_HOURS", "HOUR_PRICE"});
            Insert account(conn, "Account_Cust", {"COD_TRANSACTION", "COD_SERVICE", "COD_CUST", "VEHICLE_VIN",
                                                  "TRANSACTION_DATE", "INVOICE_PAYM", "CASH_CHECK_CARD",
                                                  "TOTAL_VALUE"});
            Insert cashBook(conn, "Account_My_Company", {"COD_TRANSACTION", "TOTAL_VALUE", "DEPOSIT_DRAWL",
                                                         "TRANSACTION_DATE", "TRANSACTION", "NOTES",
                                                         "COD_TRANS_CUST", "COD_TRANS_SUPP"});

            // Deleted orders are spread evenly over the numbers: 200 orders and 2 deleted give 202
            // numbers and deleteEvery 101, so numbers 101 and 202 are deleted.
            const int numbers = size.orders + size.deletedOrders;
            const int deleteEvery = size.deletedOrders > 0 ? numbers / size.deletedOrders : 0;
            int deletedLeft = size.deletedOrders;
            int liveIssued = 0;
            // Running keys of the line tables, each counting from 1 across all orders.
            long long groupKey = 0, partKey = 0, laborKey = 0, accountKey = 0;
            long long cashKey = 0;
            // The first eighth of the vehicles are the regulars: with 800 vehicles, indexes 0 to
            // 99; never fewer than one.
            const int regulars = std::max(1, int(vehicles.size()) / 8);

            for (int number = 1; number <= numbers; ++number) {
                const bool isDeleted = deletedLeft > 0 && deleteEvery > 0 && number % deleteEvery == 0;
                if (isDeleted)
                    --deletedLeft;
                // Dates rise with the number: number 1 falls on firstDay and the last number on or
                // before lastDay; the product is taken in long long so it cannot overflow an int.
                const int day = firstDay + int((long long)(number - 1) * days / numbers);
                // Fleet and regular customers bring their vehicles back more often.
                const int vi = r.chance(0.25) ? r.below(regulars) : r.below(int(vehicles.size()));
                // A quarter of the orders go to a regular vehicle, the rest to any vehicle,
                // regulars included.
                const Vehicle& v = vehicles[size_t(vi)];
                const Customer& c = customers[size_t(v.customer)];
                // The order key is its number, so Services and DeletedServices never share a key.
                const int order = number;

                // Deleted orders stay CLOSED; the last newOrders live orders are NEW, with 200
                // orders and 20 new that is live orders 181 to 200, and about 1% of the others are
                // ESTIMATE.
                std::string status = "CLOSED";
                if (!isDeleted) {
                    ++liveIssued;
                    if (liveIssued > size.orders - size.newOrders)
                        status = "NEW";
                    else if (r.chance(0.01))
                        status = "ESTIMATE";
                }

                // Groups of the order and their lines.
                int groupIds[4];
                // One to four 1-based group keys for the order.
                const int nGroups = r.between(1, 4);
                for (int g = 0; g < nGroups; ++g) {
                    int id;
                    bool again;
                    // A repeated group is drawn again only while there are more groups than
                    // wanted, so a short group list cannot keep it looping; there a repeat may
                    // stay.
                    do {
                        id = r.skewed(int(groups.size())) + 1;
                        again = std::find(groupIds, groupIds + g, id) != groupIds + g;
                    } while (again && int(groups.size()) > nGroups);
                    groupIds[g] = id;
                }
                double partsTotal = 0, laborTotal = 0;
                // 0 to 10 part lines and 1 to 9 labor lines; deleted orders draw the counts too
                // but write no lines.
                const int nParts = r.below(11);
                const int nLabor = r.between(1, 9);
                if (!isDeleted) {
                    for (int g = 0; g < nGroups; ++g)
                        serviceGroup.i(++groupKey).i(order).i(groupIds[g]).run();
                    for (int k = 0; k < nParts; ++k) {
                        const Part& p = parts[size_t(r.skewed(int(parts.size())))];
                        // Four in five quantities are whole, 1 to 4; the rest are a fraction below
                        // 6 in cents.
                        const double qty = r.chance(0.8) ? r.between(1, 4) : money(r.unit() * 6.0);
                        // Each line is rounded to cents before it is added, as a printed invoice
                        // would show it.
                        partsTotal += money(qty * p.sell);
                        // Each part line goes under one of the order's groups.
                        partLine.i(++partKey).i(groupIds[r.below(nGroups)]).t(cut(p.code, 30)).i(order).d(qty)
                            .t(p.name).d(p.sell).t(p.supplier).run();
                    }
                    // The labor rate climbs from 55.00 on the first day toward 105.00: halfway
                    // through the period it is 80.00.
                    const double rate = money(55.0 + 50.0 * double(day - firstDay) / days);
                    for (int k = 0; k < nLabor; ++k) {
                        const int gid = groupIds[r.below(nGroups)];
                        // Hours in half-hour steps from 0.5 to 4.0.
                        const double hours = money(0.5 * r.between(1, 8));
                        laborTotal += money(hours * rate);
                        laborLine.i(++laborKey).i(gid).i(order)
                            .t(std::string(r.pick(kLaborWords)) + " - " + groups[size_t(gid - 1)]).d(hours).d(rate).run();
                    }
                } else {
                    // Deleted orders have no lines but still carry totals.
                    partsTotal = money(r.unit() * 600.0);
                    laborTotal = money(r.unit() * 500.0);
                }
                const double taxParts = 7.25, taxLabor = 0.0;
                // Tax is 7.25% on parts and none on labor: parts 100.00 and labor 200.00 give tax
                // 7.25 and, without discount, due 307.25.
                const double tax = money(partsTotal * taxParts / 100.0 + laborTotal * taxLabor / 100.0);
                // One order in twenty gets a whole discount of 5 to 50.
                const double discount = r.chance(0.05) ? money(r.between(5, 50)) : 0.0;
                const double due = money(partsTotal + laborTotal + tax - discount);
                // Mileage grows by 30 a day from the vehicle's base, plus up to 499.
                const int miles = v.miles + (day - firstDay) * 30 + r.below(500);

                // One binder chain serves both tables; only the target differs.
                Insert& target = isDeleted ? deleted : services;
                // The order copies customer and vehicle text as it stands, cut to the widths of
                // its own columns.
                target.i(order).i(v.customer + 1).t(cut(c.name, 40)).t(cut(c.address, 40)).t(cut(c.city, 30))
                    .t(c.zip).t(cut(c.phone, 60)).t(v.vin).t(v.plate).t(v.model).t(v.mark).t(v.year)
                    .t(v.factoryDate).t(v.motor).t(v.color).t(v.airCond ? "EQUIPED" : "NOT EQUIPED")
                    .t(v.fourByFour ? "EQUIPED" : "NOT EQUIPED").t(v.automatic ? "AUTOMATIC" : "MANUAL")
                    .i(miles).d(due).t(isoDate(day)).d(laborTotal).d(partsTotal).d(due).d(tax).d(discount)
                    .t(status);
                // One order in ten carries a note; the others bind NULL so the value count stays
                // right.
                if (r.chance(0.1))
                    target.t("CUSTOMER DECLINED REAR BRAKES");
                else
                    target.null();
                // PRINT_NOTES is always set, PRINT_SUBTOTAL for one order in five.
                target.b(true).d(taxParts).d(taxLabor).b(r.chance(0.2)).t(r.pick(kInvoiceColors));
                // Only Services has INVOICE_TITLE; binding it for a deleted order would fail the
                // count check in run().
                if (!isDeleted)
                    target.t(status == "ESTIMATE" ? "ESTIMATE" : "INVOICE");
                target.run();
                // Every number gets a Last_Service row, DELETED or POST.
                lastService.i(order).t(isDeleted ? "DELETED" : "POST").run();

                // NEW, ESTIMATE and deleted orders get no invoice and no payment.
                if (isDeleted || status != "CLOSED")
                    continue;

                // The invoice and its payment (now and then in two parts), each payment
                // mirrored in the cash book.
                account.i(++accountKey).i(order).i(v.customer + 1).t(v.vin).t(isoDate(day)).b(true)
                    .t(fmt("SERVICE ORDER %06lld", order) + " - " + v.mark + " " + v.model).d(due).run();
                // One order in fifty is paid in two parts; the second is due minus the first, so
                // the parts add up to due even when halving leaves half a cent.
                const int payments = r.chance(0.02) ? 2 : 1;
                for (int k = 0; k < payments; ++k) {
                    // Four payments in five come on the order's day, the rest 1 to 30 days later,
                    // never past lastDay.
                    const int payDay = std::min(lastDay, day + (r.chance(0.8) ? 0 : r.between(1, 30)));
                    const double amount = payments == 1 ? due : (k == 0 ? money(due / 2) : due - money(due / 2));
                    std::string text = r.pick(kPaymentTexts);
                    if (text == "CHECK : ")
                        text += std::to_string(r.between(100, 9999));
                    // A payment row has COD_SERVICE 0, a NULL VIN and INVOICE_PAYM false, where
                    // the invoice row has the order, the VIN and true.
                    account.i(++accountKey).i(0).i(v.customer + 1).null().t(isoDate(payDay)).b(false).t(text)
                        .d(amount).run();
                    // The cash book row points at the payment just written through accountKey; its
                    // supplier key is 0.
                    cashBook.i(++cashKey).d(amount).b(true).t(isoDate(payDay)).t("CUST PAYM")
                        .t(cut(text + " " + c.name, 100)).i(accountKey).i(0).run();
                }
                // Progress every 20000 numbers, counted over deleted and live orders together.
                if (number % 20000 == 0)
                    say(QStringLiteral("service orders: %1 of %2").arg(number).arg(numbers));
            }

            // The supplier ledger and the shop's own movements.
            say(QStringLiteral("supplier ledger and cash book"));
            Insert supp(conn, "Account_Supp", {"COD_TRANSACTION", "COD_SUPPLIER", "TRANSACTION_DATE", "TOTAL_VALUE",
                                               "INVOICE_PAYM", "BILL_NOTES"});
            long long suppKey = 0;
            for (int b = 0; b < size.supplierBills; ++b) {
                // Bills spread evenly over the period; b starts at 0, so the first falls on
                // firstDay.
                const int day = firstDay + int((long long)b * days / size.supplierBills);
                const int s = r.skewed(int(suppliers.size()));
                // 20.00 to 2520.00, mostly small because of the squared draw.
                const double amount = money(20.0 + r.unit() * r.unit() * 2500.0);
                const std::string bill = fmt("BILL %06lld", r.below(1000000));
                // Each bill, and its payment for nine in ten, is mirrored in the cash book, which
                // refers to the supplier ledger row just written through suppKey.
                supp.i(++suppKey).i(s + 1).t(isoDate(day)).d(amount).b(true).t(bill).run();
                cashBook.i(++cashKey).d(amount).b(false).t(isoDate(day)).t("SUPP PURCHASE")
                    .t(cut("PURCHASE - " + bill + " - " + suppliers[size_t(s)], 100)).i(0).i(suppKey).run();
                if (r.chance(0.9)) {
                    // Paid 0 to 45 days after the bill, never past lastDay; six in ten by check.
                    const int payDay = std::min(lastDay, day + r.between(0, 45));
                    const std::string how = r.chance(0.6) ? "CHECK : " + std::to_string(r.between(1000, 9999)) : "CASH";
                    supp.i(++suppKey).i(s + 1).t(isoDate(payDay)).d(amount).b(false).t(how).run();
                    cashBook.i(++cashKey).d(amount).b(false).t(isoDate(payDay)).t("SUPP PAYM")
                        .t(cut("PAYMENT - " + how + " - " + suppliers[size_t(s)], 100)).i(0).i(suppKey).run();
                }
            }
            const char* const monthly[] = {"RENT", "ELECTRIC BILL", "PHONE BILL", "PAYROLL", "INSURANCE"};
            // Walks every day and keeps the first of each month, which gets five outgoing payments
            // of 300 to 9300 and, three months in ten, a scrap-metal receipt.
            for (int day = firstDay; day <= lastDay; ++day) {
                int y, m, d;
                civilFromDays(day, y, m, d);
                if (d != 1)
                    continue;
                for (const char* what : monthly)
                    cashBook.i(++cashKey).d(money(300.0 + r.unit() * 9000.0)).b(false).t(isoDate(day))
                        .t("OTHER PAYMENT").t(what).i(0).i(0).run();
                if (r.chance(0.3))
                    cashBook.i(++cashKey).d(money(50.0 + r.unit() * 500.0)).b(true).t(isoDate(day))
                        .t("OTHER RECEIVEMENT").t("SCRAP METAL").i(0).i(0).run();
            }
        }

        // Backups, one a working day, and part returns.
        {
            Insert ins(conn, "Backup", {"COD_TRANSACTION", "DATE_TRANSACTION", "STATUS_BACKUP", "HOURS_BACKUP"});
            long long key = 0;
            // One backup each day but Sunday, at 18:MM:00.
            for (int day = firstDay; day <= lastDay; ++day) {
                if (weekday(day) == 0)
                    continue;
                ins.i(++key).t(isoDate(day)).t("BACKUP DONE").t(fmt("18:%02lld:00", r.below(60))).run();
            }
            Insert ret(conn, "Return", {"Cod", "Cod_part", "Description", "Cod_Supplier", "DateReturn",
                                        "Returned", "Qty", "Reason"});
            const char* const reasons[] = {"WRONG PART", "DEFECTIVE", "NOT NEEDED", "CORE RETURN"};
            // A twelfth of the parts, but never fewer than 5 returns.
            const int returns = std::max(5, size.parts / 12);
            for (int k = 1; k <= returns; ++k) {
                const Part& p = parts[size_t(r.below(int(parts.size())))];
                // Return dates step through the period as firstDay + k * days / returns.
                ret.i(k).t(cut(p.code, 20)).t(cut(p.name, 20)).i(r.below(int(suppliers.size())) + 1)
                    .t(isoDate(firstDay + int((long long)k * days / returns))).b(r.chance(0.9)).i(r.between(1, 4))
                    .t(r.pick(reasons)).run();
            }
        }

        // Committed before the indexes are rebuilt, so each CREATE INDEX reads every row at once.
        conn.exec("COMMIT");
        say(QStringLiteral("indexes"));
        // The saved statements recreate exactly the indexes dropped at the start.
        for (const auto& sql : indexSql)
            conn.exec(sql);
        // Back to a rollback journal, so the finished file is opened with normal journaling.
        conn.exec("PRAGMA journal_mode=DELETE");
    } catch (...) {
        // The file is half made; deleting it keeps the cache and the rename in shopDatabase from
        // taking it, and the error goes on to the caller.
        QFile::remove(fileName);
        throw;
    }
}

// ---- the cache -----------------------------------------------------------------------------

QString defaultCacheFolder()
{
    // KV_BENCH_CACHE, when set and not empty, wins; otherwise kv-bench under the system temporary
    // folder.
    const QString env = qEnvironmentVariable("KV_BENCH_CACHE");
    if (!env.isEmpty())
        return env;
    return QDir::tempPath() + QStringLiteral("/kv-bench");
}

namespace {

// A short fingerprint of the schema: a file made before the tables changed is not reused.
QString schemaFingerprint()
{
    // SHA-1 over every CREATE TABLE statement of every table in schema order, kept to its first 8
    // hex digits; a change to any table definition gives a new cache folder.
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (const auto& t : schema::tables())
        for (const QString& sql : db::createTableSql(t))
            hash.addData(sql.toUtf8());
    return QString::fromLatin1(hash.result().toHex().left(8));
}

QString withSlash(const QString& folder)
{
    // Adds a trailing slash only when missing, so names can be appended directly.
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

void removeDatabaseFiles(const QString& file)
{
    // The file and the side files a run may leave; a file that is absent is skipped without error.
    for (const char* suffix : {"", "-journal", ".lck", ".new", ".new-journal"})
        QFile::remove(file + QLatin1String(suffix));
}

} // namespace

ShopFile shopDatabase(const QString& cacheFolder, double scale, bool regenerate, const Progress& progress)
{
    // Written as !(scale > 0) so NaN is refused along with zero and negative scales.
    if (!(scale > 0))
        fail(QStringLiteral("The scale must be above zero"));
    ShopFile out;
    // Scale 0.5 gives shop-v<version>-x0.5-<fingerprint>/; six significant digits keep equal
    // scales on one name.
    out.folder = withSlash(QDir(cacheFolder).absoluteFilePath(
        QStringLiteral("shop-v%1-x%2-%3").arg(kShopGeneratorVersion).arg(scale, 0, 'g', 6).arg(schemaFingerprint())));
    out.fileName = out.folder + QStringLiteral("Kestrovane43.abs");
    // A file already there is reused as it is unless regenerate is set.
    if (!regenerate && QFileInfo(out.fileName).isFile())
        return out;

    if (!QDir().mkpath(out.folder))
        fail(QStringLiteral("Cannot make the folder %1").arg(out.folder));
    // Clears the final name first, so a failed rename later means another run put a file there.
    removeDatabaseFiles(out.fileName);
    // Made under a name of this process, so that a stopped run never leaves a file that
    // looks whole, and two runs that generate at once do not write into one file.
    const QString work = out.folder + QStringLiteral("generating-%1.abs").arg(QCoreApplication::applicationPid());
    // Clears what an earlier process with the same id may have left under the working name.
    removeDatabaseFiles(work);
    QElapsedTimer timer;
    timer.start();
    generateShop(work, ShopSize::scaled(scale), progress);
    // QFile::rename does not overwrite; if the rename fails but the file is there, another run
    // finished first and its file is kept.
    if (!QFile::rename(work, out.fileName)) {
        QFile::remove(work);
        // Another run that generated at the same time put its (identical) file there first.
        if (!QFileInfo(out.fileName).isFile())
            fail(QStringLiteral("Cannot write %1").arg(out.fileName));
    }
    out.generated = true;
    // Wall-clock seconds of generation and rename.
    out.seconds = double(timer.nsecsElapsed()) / 1e9;
    return out;
}

ShopFile emptyDatabase(const QString& cacheFolder)
{
    ShopFile out;
    // One folder per process, so parallel runs never share the empty file.
    out.folder = withSlash(QDir(cacheFolder).absoluteFilePath(
        QStringLiteral("empty-%1").arg(QCoreApplication::applicationPid())));
    out.fileName = out.folder + QStringLiteral("Kestrovane43.abs");
    if (!QDir().mkpath(out.folder))
        fail(QStringLiteral("Cannot make the folder %1").arg(out.folder));
    removeDatabaseFiles(out.fileName);
    QElapsedTimer timer;
    timer.start();
    // Made directly under its final name, with no rows added; a non-empty return is the error
    // text.
    const QString error = schema::makeDatabaseFile(out.fileName, true);
    if (!error.isEmpty())
        fail(error);
    out.generated = true;
    out.seconds = double(timer.nsecsElapsed()) / 1e9;
    return out;
}

void removeProgramFolder(const ShopFile& file)
{
    // A QDir on an empty path is the current folder, so the check keeps an empty ShopFile from
    // removing it.
    if (!file.folder.isEmpty())
        QDir(file.folder).removeRecursively();
}

std::vector<std::pair<QString, long long>> tableRowCounts(const QString& fileName)
{
    std::vector<std::pair<QString, long long>> out;
    sqlite3* h = nullptr;
    const QByteArray path = QFile::encodeName(fileName);
    // SQLite may return a handle even when opening fails, so it is closed before the exception.
    if (sqlite3_open_v2(path.constData(), &h, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(h);
        fail(QStringLiteral("Cannot open %1").arg(fileName));
    }
    for (const auto& t : schema::tables()) {
        const QByteArray sql = (QStringLiteral("SELECT count(*) FROM ") + db::quoteName(t.name)).toUtf8();
        sqlite3_stmt* st = nullptr;
        // -1 marks a table that could not be counted, such as one the file lacks.
        long long n = -1;
        if (sqlite3_prepare_v2(h, sql.constData(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            n = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
        // One entry per schema table, in schema order, including those whose count failed.
        out.emplace_back(t.name, n);
    }
    sqlite3_close(h);
    return out;
}

} // namespace bench
