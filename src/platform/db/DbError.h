#pragma once
// The engine error of the database layer: a native code and a text, as the error handlers
// of the program expect them, and the silent abort of a refused action.

#include <QString>
#include <exception>
#include <string>

namespace db {

// Native error codes.
namespace code {
constexpr int General = -1;
constexpr int UpdateModified = -4;   // updating: the record was modified by another process
constexpr int DeleteModified = -5;   // deleting: the record was modified by another process
constexpr int UpdateDeleted = -6;    // updating: the record was deleted by another process
constexpr int DeleteDeleted = -7;    // deleting: the record was deleted by another process
constexpr int Constraint = -8;       // a constraint is not satisfied
constexpr int RecordLocked = -12;
constexpr int TableLocked = -13;
constexpr int NotADatabase = -20;
constexpr int TableNotFound = -21;
constexpr int FieldNotFound = -22;
constexpr int FilterError = -30;
constexpr int FieldError = -31;      // a value that does not fit its field
constexpr int DatasetState = -32;    // the operation is not possible in the dataset's state
// The database file itself, checked by the database component before the engine sees it.
constexpr int FileMissing = -40;     // there is no database file
constexpr int FileUnreadable = -41;  // the file cannot be read
constexpr int FileReadOnly = -42;    // the file cannot be written
constexpr int FolderReadOnly = -43;  // the file's folder cannot be written (the journal lives there)
constexpr int LockFileUnusable = -44; // the record lock file cannot be opened for writing or locked
constexpr int FileReplaced = -45;    // the file was deleted or replaced while it was open
constexpr int DiskFull = -46;        // the disk that holds the file is full
constexpr int LockFileReplaced = -47; // the record lock file is not the one the other copies use
constexpr int CopyInProgress = -48;  // another process is making the backup copy of that name
constexpr int JournalLink = -49;     // a link stands in the place of the database file's journal
}

class DbError : public std::exception {
public:
    DbError(int nativeCode, QString text, int engineCode = 0);
    int nativeCode() const { return m_code; }
    const QString& text() const { return m_text; }
    // The engine's primary result code (SQLITE_CORRUPT, SQLITE_BUSY, ...) when the engine
    // raised the error; 0 when it did not.
    int engineCode() const { return m_engineCode; }
    // Whether the engine raised it (as opposed to a value that does not convert, an
    // operation the dataset's state forbids, a filter that does not parse or a database
    // file that cannot be used).
    bool isEngineError() const;
    // The exception's message: an engine error reads the code and the text; the others
    // read their own text.
    QString message() const;
    const char* what() const noexcept override { return m_what.c_str(); }
private:
    int m_code;
    int m_engineCode;
    QString m_text;
    std::string m_what;
};

// The silent abort: the operation is abandoned and no message is shown.
class AbortException : public std::exception {
public:
    const char* what() const noexcept override { return "Operation aborted"; }
};

[[noreturn]] inline void abort() { throw AbortException(); }

} // namespace db
