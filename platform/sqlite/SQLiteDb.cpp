#include "platform/sqlite/SQLiteDb.h"

#include <sqlite3.h>

namespace platform {

namespace {

[[noreturn]] void Throw(sqlite3* pDb, int nResult) {
    const char* pszText = pDb != nullptr ? sqlite3_errmsg(pDb) : sqlite3_errstr(nResult);
    throw CSQLiteException(pszText != nullptr ? pszText : "unknown SQLite error", nResult);
}

// sqlite3_mprintf's result as a std::string, freed again.
std::string Printf(const char* pszFormat, const char* pszA, const char* pszB) {
    char* pszSql = sqlite3_mprintf(pszFormat, pszA, pszB);
    if (pszSql == nullptr) throw CSQLiteException("out of memory", SQLITE_NOMEM);
    std::string strSql(pszSql);
    sqlite3_free(pszSql);
    return strSql;
}

}  // namespace

bool SQLiteUseSerialized() {
    if (sqlite3_config(SQLITE_CONFIG_SERIALIZED) == SQLITE_OK) return true;
    return sqlite3_threadsafe() != 0;
}

void CSQLiteDb::Open(const std::string& strPath, int nBusyTimeoutMs) {
    Close();
    sqlite3* pDb = nullptr;
    int nResult = sqlite3_open_v2(
        strPath.c_str(), &pDb, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
        nullptr);
    if (nResult != SQLITE_OK) {
        std::string strText = pDb != nullptr ? sqlite3_errmsg(pDb) : sqlite3_errstr(nResult);
        sqlite3_close(pDb);
        throw CSQLiteException(strText, nResult);
    }
    sqlite3_busy_timeout(pDb, nBusyTimeoutMs);
    m_pDb = pDb;
}

void CSQLiteDb::Close() {
    if (m_pDb == nullptr) return;
    sqlite3_close_v2(m_pDb);
    m_pDb = nullptr;
}

void CSQLiteDb::Check(int nResult) const {
    if (nResult == SQLITE_OK || nResult == SQLITE_ROW || nResult == SQLITE_DONE) return;
    Throw(m_pDb, nResult);
}

void CSQLiteDb::Exec(const std::string& strSql) {
    if (m_pDb == nullptr) throw CSQLiteException("database not open", SQLITE_MISUSE);
    char* pszError = nullptr;
    int nResult = sqlite3_exec(m_pDb, strSql.c_str(), nullptr, nullptr, &pszError);
    if (nResult != SQLITE_OK) {
        std::string strText = pszError != nullptr ? pszError : sqlite3_errstr(nResult);
        sqlite3_free(pszError);
        throw CSQLiteException(strText, nResult);
    }
}

int CSQLiteDb::Changes() const {
    return m_pDb != nullptr ? sqlite3_changes(m_pDb) : 0;
}

int64_t CSQLiteDb::QueryInt(const std::string& strSql) {
    CSQLiteStmt stmt;
    stmt.Prepare(*this, strSql);
    return stmt.Step() ? stmt.ColumnInt64(0) : 0;
}

bool CSQLiteDb::TableExists(const std::string& strTable) {
    CSQLiteStmt stmt;
    stmt.Prepare(*this, "SELECT count(*) FROM sqlite_master WHERE type='table' AND name=:Name;");
    stmt.BindText(":Name", strTable);
    return stmt.Step() && stmt.ColumnInt64(0) > 0;
}

void CSQLiteStmt::Prepare(CSQLiteDb& db, const std::string& strSql) {
    Finalize();
    if (!db.IsOpen()) throw CSQLiteException("database not open", SQLITE_MISUSE);
    sqlite3_stmt* pStmt = nullptr;
    int nResult = sqlite3_prepare_v2(db.Handle(), strSql.c_str(),
                                     static_cast<int>(strSql.size()) + 1, &pStmt, nullptr);
    if (nResult != SQLITE_OK) {
        sqlite3_finalize(pStmt);
        Throw(db.Handle(), nResult);
    }
    m_pDb = &db;
    m_pStmt = pStmt;
}

void CSQLiteStmt::Finalize() {
    if (m_pStmt != nullptr) sqlite3_finalize(m_pStmt);
    m_pStmt = nullptr;
    m_pDb = nullptr;
}

std::string CSQLiteStmt::Sql() const {
    const char* pszSql = m_pStmt != nullptr ? sqlite3_sql(m_pStmt) : nullptr;
    return pszSql != nullptr ? pszSql : "";
}

int CSQLiteStmt::Index(const char* pszName) const {
    if (m_pStmt == nullptr) throw CSQLiteException("statement not prepared", SQLITE_MISUSE);
    int nIndex = sqlite3_bind_parameter_index(m_pStmt, pszName);
    if (nIndex == 0) throw CSQLiteException(std::string("no parameter ") + pszName, SQLITE_RANGE);
    return nIndex;
}

void CSQLiteStmt::BindText(const char* pszName, const std::string& strValue) {
    int nIndex = Index(pszName);
    m_pDb->Check(sqlite3_bind_text(m_pStmt, nIndex, strValue.data(),
                                   static_cast<int>(strValue.size()), SQLITE_TRANSIENT));
}

void CSQLiteStmt::BindBlob(const char* pszName, const void* pData, int nLength) {
    int nIndex = Index(pszName);
    // A zero-length blob stays a blob (not NULL), as a stored empty answer is.
    static const uint8_t kEmpty = 0;
    m_pDb->Check(sqlite3_bind_blob(m_pStmt, nIndex, pData != nullptr ? pData : &kEmpty,
                                   nLength > 0 ? nLength : 0, SQLITE_TRANSIENT));
}

void CSQLiteStmt::BindInt(const char* pszName, int32_t nValue) {
    int nIndex = Index(pszName);
    m_pDb->Check(sqlite3_bind_int(m_pStmt, nIndex, nValue));
}

void CSQLiteStmt::BindInt64(const char* pszName, int64_t nValue) {
    int nIndex = Index(pszName);
    m_pDb->Check(sqlite3_bind_int64(m_pStmt, nIndex, nValue));
}

bool CSQLiteStmt::Step() {
    if (m_pStmt == nullptr) throw CSQLiteException("statement not prepared", SQLITE_MISUSE);
    int nResult = sqlite3_step(m_pStmt);
    if (nResult == SQLITE_ROW) return true;
    if (nResult == SQLITE_DONE) return false;
    Throw(m_pDb->Handle(), nResult);
}

void CSQLiteStmt::Execute() {
    while (Step()) {
    }
}

void CSQLiteStmt::Reset() {
    if (m_pStmt == nullptr) return;
    sqlite3_reset(m_pStmt);
    sqlite3_clear_bindings(m_pStmt);
}

int64_t CSQLiteStmt::ColumnInt64(int nColumn) const {
    return sqlite3_column_int64(m_pStmt, nColumn);
}

std::string CSQLiteStmt::ColumnText(int nColumn) const {
    const unsigned char* pszText = sqlite3_column_text(m_pStmt, nColumn);
    int nLength = sqlite3_column_bytes(m_pStmt, nColumn);
    return pszText != nullptr ? std::string(reinterpret_cast<const char*>(pszText), nLength)
                              : std::string();
}

int CSQLiteStmt::ColumnBlobInto(int nColumn, const uint8_t** ppData) const {
    const void* pData = sqlite3_column_blob(m_pStmt, nColumn);
    int nLength = sqlite3_column_bytes(m_pStmt, nColumn);
    *ppData = static_cast<const uint8_t*>(pData);
    return pData != nullptr ? nLength : 0;
}

std::vector<uint8_t> CSQLiteStmt::ColumnBlob(int nColumn) const {
    const uint8_t* pData = nullptr;
    int nLength = ColumnBlobInto(nColumn, &pData);
    return nLength > 0 ? std::vector<uint8_t>(pData, pData + nLength) : std::vector<uint8_t>();
}

CSQLiteTransaction::CSQLiteTransaction(CSQLiteDb& db) : m_db(db), m_bOpen(false) {
    m_db.Exec("BEGIN;");
    m_bOpen = true;
}

CSQLiteTransaction::~CSQLiteTransaction() {
    try {
        Rollback();
    } catch (const CSQLiteException&) {
        // The transaction ends with the connection's error state; nothing to add.
    }
}

void CSQLiteTransaction::Commit() {
    if (!m_bOpen) return;
    m_db.Exec("COMMIT;");
    m_bOpen = false;
}

void CSQLiteTransaction::Rollback() {
    if (!m_bOpen) return;
    m_bOpen = false;
    m_db.Exec("ROLLBACK;");
}

std::string SQLiteQuote(const std::string& strText) {
    return Printf("%q", strText.c_str(), "");
}

bool SQLiteTableHasColumn(CSQLiteDb& db, const char* pszTable, const char* pszColumn) {
    std::string strSql =
        Printf("select count(*) from sqlite_master where name = '%q' and sql like '%%%q%%'",
               pszTable != nullptr ? pszTable : "", pszColumn != nullptr ? pszColumn : "");
    return db.QueryInt(strSql) > 0;
}

}  // namespace platform
