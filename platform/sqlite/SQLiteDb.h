// SQLiteDb: a thin object layer over SQLite 3's C API. A database opened on
// a file with its busy time-out, statements prepared once and used with
// named parameters (bind, step, read the row's columns, reset), a scoped
// transaction and two table queries.
//
// Every failure throws CSQLiteException carrying SQLite's text and result
// code; the stores above catch it, log it and go on. Values passed to
// statements are always bound as parameters, never formatted into the SQL.
//
// Threads: a CSQLiteDb opened with the full-mutex flag may be shared by
// threads; one CSQLiteStmt must be used by one thread at a time (the caller
// holds its own lock around bind-step-reset).
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace platform {

class CSQLiteException : public std::runtime_error {
public:
    CSQLiteException(const std::string& strText, int nCode)
        : std::runtime_error(strText), m_nCode(nCode) {}
    // SQLite's result code (SQLITE_ERROR, SQLITE_BUSY, ...).
    int Code() const { return m_nCode; }

private:
    int m_nCode;
};

// Sets SQLite to its serialized threading mode; true when it is (the call
// fails once SQLite is in use, and then the mode it already has counts).
bool SQLiteUseSerialized();

class CSQLiteDb {
public:
    CSQLiteDb() = default;
    ~CSQLiteDb() { Close(); }
    CSQLiteDb(const CSQLiteDb&) = delete;
    CSQLiteDb& operator=(const CSQLiteDb&) = delete;

    // Opens (creating when missing) the file for reading and writing with
    // the full-mutex flag and sets the busy time-out. Throws on failure and
    // stays closed.
    void Open(const std::string& strPath, int nBusyTimeoutMs);
    void Close();
    bool IsOpen() const { return m_pDb != nullptr; }
    // Runs one or more statements without parameters.
    void Exec(const std::string& strSql);
    // Rows changed by the last insert, update or delete.
    int Changes() const;
    // True when sqlite_master holds a table of that name.
    bool TableExists(const std::string& strTable);
    // The first column of the first row of a query without parameters as an
    // integer (0 without a row).
    int64_t QueryInt(const std::string& strSql);
    sqlite3* Handle() const { return m_pDb; }
    // Throws the database's last error when nResult is not one of the
    // success codes.
    void Check(int nResult) const;

private:
    sqlite3* m_pDb = nullptr;  // owned, closed in the destructor
};

class CSQLiteStmt {
public:
    CSQLiteStmt() = default;
    ~CSQLiteStmt() { Finalize(); }
    CSQLiteStmt(const CSQLiteStmt&) = delete;
    CSQLiteStmt& operator=(const CSQLiteStmt&) = delete;

    // Prepares the text on the open database (not owned; it must outlive the
    // statement or see Finalize first). Throws on failure.
    void Prepare(CSQLiteDb& db, const std::string& strSql);
    void Finalize();
    bool IsPrepared() const { return m_pStmt != nullptr; }
    // The statement's text as prepared.
    std::string Sql() const;

    // Binders by parameter name (":Key"); an unknown name throws.
    void BindText(const char* pszName, const std::string& strValue);
    void BindBlob(const char* pszName, const void* pData, int nLength);
    void BindInt(const char* pszName, int32_t nValue);
    void BindInt64(const char* pszName, int64_t nValue);

    // One step: true with a row to read, false when done. Throws on failure.
    bool Step();
    // Steps a statement that returns no rows (throws on failure).
    void Execute();
    // Back to the start, with the bindings cleared; never throws.
    void Reset();

    // Columns of the current row.
    int64_t ColumnInt64(int nColumn) const;
    std::string ColumnText(int nColumn) const;
    // The blob's bytes (empty for NULL or an empty blob).
    std::vector<uint8_t> ColumnBlob(int nColumn) const;
    // Points *ppData at the blob's bytes (valid until the next step or
    // reset) and returns its length; no copy.
    int ColumnBlobInto(int nColumn, const uint8_t** ppData) const;

private:
    int Index(const char* pszName) const;

    CSQLiteDb* m_pDb = nullptr;       // not owned
    sqlite3_stmt* m_pStmt = nullptr;  // owned, finalized in the destructor
};

// Resets the statement when the scope ends, so a throw never leaves it busy.
class CSQLiteResetGuard {
public:
    explicit CSQLiteResetGuard(CSQLiteStmt& stmt) : m_stmt(stmt) {}
    ~CSQLiteResetGuard() { m_stmt.Reset(); }
    CSQLiteResetGuard(const CSQLiteResetGuard&) = delete;
    CSQLiteResetGuard& operator=(const CSQLiteResetGuard&) = delete;

private:
    CSQLiteStmt& m_stmt;
};

// "BEGIN;" at construction, "ROLLBACK;" at the end of the scope unless
// Commit ran.
class CSQLiteTransaction {
public:
    explicit CSQLiteTransaction(CSQLiteDb& db);
    ~CSQLiteTransaction();
    CSQLiteTransaction(const CSQLiteTransaction&) = delete;
    CSQLiteTransaction& operator=(const CSQLiteTransaction&) = delete;
    void Commit();
    // "ROLLBACK;" now (does nothing after Commit or a rollback).
    void Rollback();

private:
    CSQLiteDb& m_db;
    bool m_bOpen;
};

// True when the table's CREATE text in sqlite_master holds the column name
// anywhere (so a name that is part of another column's name counts too).
// Both names are quoted as SQL literals. Throws on a SQLite failure.
bool SQLiteTableHasColumn(CSQLiteDb& db, const char* pszTable, const char* pszColumn);

// The text as a quoted SQL literal body ("%q": each ' doubled).
std::string SQLiteQuote(const std::string& strText);

}  // namespace platform
