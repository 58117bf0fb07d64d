#pragma once
// A dataset over one table of the database: an order (index or field list), a filter in the
// engine's filter language, an optional master link, a current row with browse, insert and
// edit states, declared field components, the dataset events, and the engine's error codes.
// Rows are read in small ordered batches; no operation reads a whole table unless it is asked
// to walk it. Reading waits until someone needs a row: an open, or a move of the master,
// leaves the dataset on its first row, which is read when a row, a position or a value is
// first asked for. Statements stay prepared for the dataset's life (open and close included);
// texts become QStrings, and calculated fields get their values, only when they are used.

#include "platform/db/DbError.h"
#include "platform/db/Field.h"
#include "platform/db/Money.h"
#include "platform/db/TableDef.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace db {

class Database;
class DataSource;
class FilterExpr;
class Statement;

enum class DataSetState { Inactive, Browse, Insert, Edit, CalcFields };
enum class DataAction { Fail, Abort, Retry };
// What a dataSetChanged was about, for views that keep rows of their own: the rows may all
// be others (All), none of them changed (None: an insert begun or a pending row dropped), or
// only the current row was written and read again, its place in the order unchanged or not
// (Current).
enum class RowsChange { All, None, Current };

// FromEnd finds the last matching row in the dataset's order instead of the first;
// FromCurrent looks only at the current row and those after it (none when there is no row).
enum LocateOption { CaseInsensitive = 0x1, PartialKey = 0x2, FromEnd = 0x4, FromCurrent = 0x8 };

// The texts of one row as the file returned them (UTF-8), by field index.
struct RecordText {
    QByteArray bytes;
    std::vector<std::pair<int, int>> spans; // offset and length; offset -1: no text
};

// One row as read: its rowid and the values of every field (data fields, then calculated and
// lookup fields, in declaration order). A text becomes a QString when it is first read.
class Record {
public:
    qint64 rowid = 0;

    int size() const { return int(m_values.size()); }
    const QVariant& value(int index) const
    {
        if (m_text && !m_values[size_t(index)].isValid() && m_text->spans[size_t(index)].first >= 0)
            decode(index);
        return m_values[size_t(index)];
    }
    // The value to write: from now on it no longer comes from the row as read.
    QVariant& at(int index);

private:
    friend class Dataset;
    void decode(int index) const;
    mutable std::vector<QVariant> m_values;
    std::shared_ptr<const RecordText> m_text;
    bool m_calculated = false;
};

class Dataset : public QObject {
    Q_OBJECT
public:
    using Event = std::function<void(Dataset&)>;
    using ErrorEvent = std::function<void(Dataset&, const DbError&, DataAction&)>;

    explicit Dataset(QObject* parent = nullptr);
    ~Dataset() override;

    // ---- definition ----
    void setDatabase(Database* database);
    Database* database() const { return m_db; }
    void setTableDef(const TableDef* def);      // the table's stored definition
    const TableDef* tableDef() const { return m_def; }
    QString tableName() const;
    // Declares the field components; without a call every table field is one.
    void setFieldSpecs(const std::vector<FieldSpec>& specs);

    // ---- order, filter, master link ----
    void setIndexName(const QString& name);       // "" = natural order
    QString indexName() const { return m_indexName; }
    void setIndexFieldNames(const QString& fields); // "A;B"
    QString indexFieldNames() const { return m_indexFieldNames; }
    QStringList orderFields() const;
    void setFilter(const QString& filter);        // parsed when active; errors throw DbError
    QString filter() const { return m_filterText; }
    void setFiltered(bool on);
    bool filtered() const { return m_filtered; }
    // Shows only rows whose detail fields equal the master fields of the master's current row.
    void setMasterSource(DataSource* source);
    DataSource* masterSource() const { return m_master; }
    void setMasterFields(const QString& masterFields, const QString& detailFields = {});
    QString masterFields() const { return m_masterFields.join(';'); }

    // ---- open and close ----
    void open();
    void close();
    bool active() const { return m_state != DataSetState::Inactive; }
    void setActive(bool on) { on ? open() : close(); }
    DataSetState state() const { return m_state; }
    bool isEditing() const { return m_state == DataSetState::Insert || m_state == DataSetState::Edit; }

    // ---- navigation ----
    void first();
    void last();
    void next();
    void prior();
    int moveBy(int distance);
    bool bof() const { ensureRead(); return m_bof; }
    bool eof() const { ensureRead(); return m_eof; }
    bool isEmpty();
    int recordCount();
    int recNo();                 // 0-based position of the current row; -1 when none
    void setRecNo(int position); // moves to the row at that position
    bool locate(const QString& fields, const QVariantList& values, int options = 0);
    bool locate(const QString& field, const QVariant& value, int options = 0)
    { return locate(field, QVariantList{value}, options); }
    // Key lookup on the current order: moves to the row whose order fields equal the values.
    bool findKey(const QVariantList& values);
    // The result fields of the first row matching, without moving; null when none. The
    // options are locate's (a prefix, without case).
    QVariant lookup(const QString& keyFields, const QVariantList& keyValues, const QString& resultField,
                    int options = 0);
    // Reads the rows again, on the same row where it is still there (else the next one in
    // order, else the last). Both ends follow what it read: eof() holds only when no row
    // follows the row it stands on, bof() only when none comes before it.
    void refresh();
    // Reads the rows again from the first one: refresh and first in one read.
    void refreshToFirst();
    qint64 currentRowId() const { ensureRead(); return m_hasCurrent ? m_current.rowid : 0; }
    bool hasCurrent() const { ensureRead(); return m_hasCurrent; }

    // ---- editing ----
    void insert();
    void append();
    void edit();
    // Writes first what the controls on the dataset's data sources hold and their fields
    // have not taken yet (DataSource::writeRecord): a text a field refuses refuses the post,
    // with the field's error, and the row stays open.
    void post();
    void cancel();
    void deleteRecord();
    // Posts or cancels a pending insert or edit (as any move does); a control's text not yet
    // taken counts as a change.
    void checkBrowseMode();
    bool modified() const { return m_modified; }

    // ---- fields ----
    const std::vector<std::unique_ptr<Field>>& fields() const { return m_fields; }
    Field* findField(const QString& name) const;
    Field* fieldByName(const QString& name) const; // throws DbError when absent
    QVariant fieldValue(const QString& name) const { return fieldByName(name)->value(); }

    // ---- rows by position, for grids ----
    // Rows of the dataset by position, read through a page cache; calculated fields filled.
    const Record* rowAt(int position);
    // Up to limit rows in the dataset's order that follow the given one (from the first row
    // when there is none), read from that row on, without moving the cursor.
    std::vector<Record> rowsAfter(const Record* after, int limit);
    // Makes a record the active one while fn runs (fields then read that record).
    void withRecord(const Record& record, const std::function<void()>& fn);
    // The sum over every row of the dataset, in its order, of a × b: each field's value as a
    // floating value (empty 0), each product in floating point, each step of the sum rounded
    // into the currency type. One query; the cursor does not move. Numeric data fields only.
    Currency sumOfProducts(const QString& a, const QString& b);

    // ---- rows around a record, by key (for grids that show the rows near the current one) ----
    // Up to count rows that follow the record (after) or precede it in the dataset's order,
    // nearest first. Read by key from the record, never by position; the current row's
    // read-ahead serves when it holds them. Calculated fields are filled.
    std::vector<Record> rowsBeside(const Record& record, bool after, int count);
    // The current row as read (its stored values, also while it is being edited); nullptr
    // when there is none.
    const Record* currentRecord() const
    {
        ensureRead();
        return m_hasCurrent ? &m_current : nullptr;
    }
    // Moves to the row with that rowid when it is still one of the dataset's rows (read
    // again); false, without moving, when it is not.
    bool moveToRow(qint64 rowid);

    // ---- where a row stands in the whole list, without counting the list ----
    // The rows after (or before) the record in the dataset's order, counted up to limit: the
    // count stops there, so it costs at most limit rows of the order's index.
    qint64 countBeside(const Record& record, bool after, qint64 limit);
    // The record's place between the first row (0) and the last one (1): its rank in the list
    // over the rank of the last row. The ranks come from a map of the list made once for each
    // state of the file and of the query: rows of the list taken by key (split at the middle
    // of the order values between two of them) with the rows between each two counted, each
    // count stopping at a small limit. Where the map's budget ends first, the rows between two
    // of its rows are estimated from rows taken at random by rowid (a chunk each in a filtered
    // list), and spread evenly between them. So a list of some tens of thousands of rows is
    // placed exactly, whatever its values (empty ones included), and a longer one about as
    // closely as the sample allows; no call costs more than the map's budget.
    double placeOf(const Record& record);
    // Moves to the row that placeOf puts nearest that place (0: the first row, 1: the last
    // one), so that placeOf of the row reached is the place within one row's share of the
    // list; false, without moving, when there is no row.
    bool moveToPlace(double place);
    // What the dataSetChanged being sent is about; All outside of one.
    RowsChange rowsChange() const { return m_rowsChange; }
    // After a post: the database's generation before it when the post's own writes were the
    // only ones since (no hook or other dataset wrote in its transaction); 0 otherwise.
    quint64 soleWriteFrom() const { return m_soleWriteFrom; }
    // Whether two rows have the same values in the fields of the dataset's order (so a row
    // that became the other one keeps its place among the rows around it).
    bool sameOrderValues(const Record& a, const Record& b) const;

    // ---- events (one handler each, as the original components have) ----
    Event beforeOpen, afterOpen, beforeClose, afterClose;
    Event beforeInsert, afterInsert, beforeEdit, afterEdit;
    Event beforePost, afterPost, beforeCancel, afterCancel;
    Event beforeDelete, afterDelete, beforeScroll, afterScroll, afterRefresh;
    Event onCalcFields;
    ErrorEvent onEditError, onPostError, onDeleteError;

    // Hooks inside the write transaction of a post and of a delete, for checks and writes
    // that must see and change the file together with the row (another station cannot
    // write in between):
    //   beforePostWrite: before the row is written; the record being posted is the one the
    //     fields read (and may still set);
    //   afterPostWrite: after the row is written; the fields read the row as stored, so a
    //     new row's automatic key is readable;
    //   beforeDeleteWrite: after the record lock and the check that nobody changed the row,
    //     before it is deleted.
    // A hook that throws rolls the whole transaction back and the exception leaves the post
    // or delete (a DbError through the dataset's error handler, after the rollback): the
    // dataset stays as it was, inserting or editing with what was typed, or on the row it
    // was to delete. A hook shows no message (the write lock is held while it runs); it
    // throws, and the caller shows the message once the post or delete has failed. Other
    // datasets a hook posts join the same transaction.
    Event beforePostWrite, afterPostWrite, beforeDeleteWrite;

    // The data sources that show this dataset.
    void attachSource(DataSource* source);
    void detachSource(DataSource* source);

    // Internal: the active record that fields read and write.
    Record* activeRecord() const
    {
        if (m_active == &m_current)
            ensureRead();
        return m_active;
    }
    void setFieldValue(Field* field, const QVariant& value); // converts, cuts, recalculates
    QVariant activeValue(int index) const;

signals:
    void activeChanged();
    void stateChanged();
    void scrolled();           // the current row is another one
    void dataSetChanged();     // rows were re-read (refresh, post, delete, new order or filter)
    void fieldChanged(db::Field* field);

private:
    friend class Database;
    struct OrderCol { QString field; bool nocase; };

    void requireActive() const;
    void buildFields();
    Record emptyRecord() const;
    // The query's order, select list and filter (checked at once); the master link's values
    // are taken when rows are next read.
    void buildQuery();
    void buildShape();
    void buildLink();
    void ensureQuery();
    // Reads the first row when the dataset stands on it unread.
    void ensureRead() const { if (m_unread) const_cast<Dataset*>(this)->readFirstNow(); }
    void readFirstNow();
    void dropStatements();
    Statement& selectStatement(const QString& extraWhere, bool descending);
    void reorder();
    void applyFilter();
    void invalidate();
    void syncCache();
    void loadFirst();
    Statement& statement(const QString& sql);
    std::vector<Record> fetch(const QString& extraWhere, const QVariantList& extraBinds,
                              bool descending, int limit, int offset = 0);
    qint64 count(const QString& extraWhere, const QVariantList& extraBinds);
    // count(*) of head + the table + the query's where (and extraWhere) + tail, with the
    // query's values, extraBinds and tailBinds bound in that order.
    qint64 countRows(const QString& head, const QString& extraWhere, const QVariantList& extraBinds,
                     const QString& tail, const QVariantList& tailBinds);
    Record readRow(Statement& st);
    QVariant columnValue(Statement& st, int column, const Field& field) const;
    std::optional<Record> readStored(qint64 rowid);
    void calculate(Record& rec);
    bool usesLookupSource(const Dataset* source) const;
    void recalculateRows();
    QVariant lookupValue(const Field& field, const Record& rec);
    QVariant lookupRaw(const QString& keyFields, const QVariantList& keyValues, const QString& resultField);
    void setCurrent(Record rec);
    void clearCurrent();
    bool fetchCurrentByRowid(qint64 rowid, Record& out);
    bool rereadFrom(const Record& old);
    void readEnds();
    qint64 countUpTo(const QString& extraWhere, const QVariantList& extraBinds, bool descending, qint64 limit);
    // ---- the map of the list's places (DatasetPlace.cpp) ----
    struct PlaceMap;
    // The map for the file's state and the query, made when either changed.
    PlaceMap& placeMap();
    void buildPlaceMap(PlaceMap& map);
    // The rows after the map's row i - 1 up to row i, counted when first needed (at most one
    // walk); -1 when more than a walk reaches.
    int rowsBetween(PlaceMap& map, size_t i);
    // The rank of the record in the list by the map (rows before it).
    double rankOf(PlaceMap& map, const Record& record);
    // The first order field in which the rows differ; the rowid (m_order.size()) when none does.
    int placeColumn(const Record& a, const Record& b) const;
    // The order of two rows in the dataset's order, as the file sorts them: <0, 0 or >0.
    int compareOrder(const Record& a, const Record& b) const;
    // Where x stands between a and b by its order values (0 at a, 1 at b); and the row values
    // that stand at t between them, as a row to read the first row at or after.
    double orderFraction(const Record& a, const Record& b, const Record& x) const;
    Record orderProbe(const Record& a, const Record& b, double t) const;
    // Rowids of up to limit rows after the record, in order (one walk of the order's index).
    std::vector<qint64> rowidsAfter(const Record& from, int limit);
    // A row strictly between a and b, near the middle of their values; none when none is.
    std::optional<Record> rowBetween(const Record& a, const Record& b);
    std::optional<Record> firstRowFrom(const Record& probe);
    std::pair<QString, QVariantList> keysetWhere(const Record& rec, bool after, bool withNulls) const;
    int fieldIndexOf(const QString& name) const;
    void afterMove();
    bool stepStart(bool& edge);
    void stepTo(std::deque<Record>& from, std::deque<Record>& to, int step);
    void jumpTo(Record rec);   // makes a row found by key the current one
    void masterChanged();
    QVariantList masterValues(bool* ok) const;
    void notifyScroll();
    void notifyDataChanged(RowsChange change = RowsChange::All);
    void setState(DataSetState s);
    void startInsert(bool append);
    void lockCurrent();
    void unlockCurrent();
    // The texts the controls hold and the fields have not taken yet, written (DataSource::writeRecord).
    void writeControls();
    void endEditing(RowsChange change);
    void verifyUnchanged(const Record& as, int goneCode, int changedCode);
    bool handleError(const ErrorEvent& handler, const DbError& e);
    void retryLocked(const ErrorEvent& handler, const std::function<void()>& step);
    void doPost();
    void runAfterPostWrite(qint64 rowid);
    void doDelete();
    // Makes the row after `old` in the order current, else the last row; no row when none is
    // left. Tells which it took.
    enum class RowTaken { Next, Last, None };
    RowTaken takeRowAfter(const Record& old);
    QString columnSql(const QString& field, bool nocase) const;
    bool hasNocaseIndex(const QString& field) const;
    QString equalsSql(const QString& field, bool caseInsensitive) const;
    void bindEquals(const QString& field, bool caseInsensitive, const QVariant& v, QVariantList& binds) const;
    std::pair<QString, QVariantList> matchWhere(const QStringList& fields, const QVariantList& values,
                                                int options) const;
    bool fileHasExactIndex(const QString& field);
    bool prefixSurelyMissing(const QStringList& fields, const QVariantList& values, int options);
    std::vector<DataSource*> sources() const;

    Database* m_db = nullptr;
    const TableDef* m_def = nullptr;
    std::vector<FieldSpec> m_specs;
    bool m_specsSet = false;
    std::vector<std::unique_ptr<Field>> m_fields;
    std::vector<int> m_dataColumns;   // indexes of the data fields, in select-list order
    int m_calcCount = 0;

    QString m_indexName, m_indexFieldNames;
    QString m_filterText;
    bool m_filtered = false;
    std::shared_ptr<FilterExpr> m_filterExpr;
    DataSource* m_master = nullptr;
    QStringList m_masterFields, m_detailFields;
    QMetaObject::Connection m_masterConn[4];

    // the query built from order, filter and master values
    QString m_filterSql;
    QVariantList m_filterBinds;
    QString m_where;
    QVariantList m_whereBinds;
    bool m_linkStale = false;    // the master link's values are taken at the next read
    bool m_linkTextStale = true; // the filter changed: the where text is built again
    QString m_linkKey;           // which master values the where text was built for
    std::vector<OrderCol> m_order;
    QString m_shape;             // the order settings that m_order and the SQL below were built for
    QString m_orderSql, m_orderSqlDesc;
    QString m_selectSql;
    QString m_keysetSql[2][2];   // [after][withNulls], one order field with a value
    std::map<QString, std::unique_ptr<Statement>> m_statements;
    QHash<QString, Statement*> m_selects;     // by extra condition and direction
    mutable QHash<QString, QString> m_matchSql; // locate conditions by fields, options, empty values
    quint64 m_statementsOpen = 0;             // the database's open count they were prepared in
    QHash<QString, bool> m_exactIndexInFile;  // by field: the file has an index of its exact texts
    quint64 m_exactIndexOpen = 0;             // the open count that m_exactIndexInFile was read in

    DataSetState m_state = DataSetState::Inactive;
    bool m_unread = false;       // on the first row, which is read when first needed
    Record m_current;
    bool m_hasCurrent = false;
    bool m_bof = true, m_eof = true;
    int m_recNo = -1;
    Record m_editBuffer;     // the row being inserted or edited
    Record m_original;       // the row as it was read before the edit
    bool m_modified = false;
    bool m_locked = false;
    qint64 m_lockedRowid = 0;
    Record* m_active = nullptr;
    Record m_savedBeforeInsert;
    bool m_hadCurrentBeforeInsert = false;
    bool m_inCalc = false;
    bool m_inMasterChange = false;
    bool m_freshFirst = false;   // the current row is the first one, just read
    bool m_aheadToEnd = false;   // m_ahead holds every row after the current one

    std::deque<Record> m_ahead, m_behind;
    int m_textSizeHint = 128;    // bytes of text a row has held so far
    quint64 m_cacheGen = 0;
    int m_count = -1;
    std::map<int, std::vector<Record>> m_pages;
    std::map<QString, QVariant> m_lookupCache;
    quint64 m_lookupGen = 0;

    std::shared_ptr<PlaceMap> m_placeMap; // for placeOf and moveToPlace

    std::vector<DataSource*> m_sources;
    RowsChange m_rowsChange = RowsChange::All;
    quint64 m_soleWriteFrom = 0;
};

} // namespace db
