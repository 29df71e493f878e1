/*
 * Runs the SQLite wrapper against a database file in a scratch directory, with a table t created
 * before each test. Bound values must come back unchanged, errors must surface as exceptions, and
 * a transaction must undo its work unless Commit was called. A statement is prepared once, then
 * bound, run and Reset before it is bound again.
 */
#include "platform/sqlite/SQLiteDb.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/ScratchDir.h"

using platform::CSQLiteDb;
using platform::CSQLiteException;
using platform::CSQLiteStmt;

namespace {

class SQLiteDbTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_db.Open(m_dir / "t.db", 1000);
        m_db.Exec("CREATE TABLE t(k TEXT NOT NULL, n INTEGER, b BLOB, PRIMARY KEY(k));");
    }
    // Declared before m_db and so destroyed after it: the connection goes first, then the
    // directory object.
    ScratchDir m_dir;
    CSQLiteDb m_db;
};

TEST_F(SQLiteDbTest, NamedParametersRoundTripTextsBlobsAndWideIntegers) {
    CSQLiteStmt insert;
    insert.Prepare(m_db, "INSERT INTO t(k,n,b) values (:k,:n,:b);");
    const std::string key = "it's; DROP TABLE t;--";  // stays a value
    // The explicit length keeps all four bytes; built from the literal alone, the string would end
    // at the zero byte after "a".
    const std::string blob("a\0b\xff", 4);
    insert.BindText(":k", key);
    // Too wide for 32 bits, so a narrowing anywhere on the way in or out would show.
    insert.BindInt64(":n", 1700000000123LL);
    insert.BindBlob(":b", blob.data(), static_cast<int>(blob.size()));
    insert.Execute();
    EXPECT_EQ(m_db.Changes(), 1);
    insert.Reset();

    CSQLiteStmt select;
    select.Prepare(m_db, "SELECT k,n,b FROM t WHERE k=:k;");
    select.BindText(":k", key);
    ASSERT_TRUE(select.Step());
    EXPECT_EQ(select.ColumnText(0), key);
    EXPECT_EQ(select.ColumnInt64(1), 1700000000123LL);
    std::vector<uint8_t> got = select.ColumnBlob(2);
    EXPECT_EQ(std::string(got.begin(), got.end()), blob);
    EXPECT_FALSE(select.Step());
    EXPECT_TRUE(m_db.TableExists("t"));
}

TEST_F(SQLiteDbTest, FailuresThrowWithSQLiteCodeAndLeaveStatementsUsable) {
    CSQLiteStmt insert;
    insert.Prepare(m_db, "INSERT INTO t(k,n) values (:k,:n);");
    insert.BindText(":k", "a");
    insert.BindInt(":n", 1);
    insert.Execute();
    insert.Reset();
    // The same key again breaks the primary key. The column n accepts NULL, so :n cannot be what
    // fails.
    insert.BindText(":k", "a");
    try {
        insert.Execute();
        FAIL() << "duplicate key accepted";
    } catch (const CSQLiteException& e) {
        // The low byte holds the primary code, so the check passes with extended codes too: 1555 &
        // 0xff is 19.
        EXPECT_EQ(e.Code() & 0xff, 19);  // SQLITE_CONSTRAINT
    }
    insert.Reset();
    insert.BindText(":k", "b");
    EXPECT_NO_THROW(insert.Execute());
    EXPECT_THROW(insert.BindText(":nope", "x"), CSQLiteException);
    CSQLiteStmt bad;
    EXPECT_THROW(bad.Prepare(m_db, "SELEC nothing"), CSQLiteException);
    CSQLiteDb closed;
    EXPECT_THROW(closed.Exec("SELECT 1;"), CSQLiteException);
    EXPECT_THROW(closed.Open(m_dir / "missing/dir/x.db", 10), CSQLiteException);
    EXPECT_FALSE(closed.IsOpen());
}

TEST_F(SQLiteDbTest, TransactionRollsBackUnlessCommitted) {
    {
        platform::CSQLiteTransaction tx(m_db);
        m_db.Exec("INSERT INTO t(k) values ('gone');");
    }
    // The block ended without Commit, so the destructor of tx has already rolled the insert back.
    EXPECT_EQ(m_db.QueryInt("SELECT count(*) FROM t;"), 0);
    {
        platform::CSQLiteTransaction tx(m_db);
        m_db.Exec("INSERT INTO t(k) values ('kept');");
        tx.Commit();
    }
    EXPECT_EQ(m_db.QueryInt("SELECT count(*) FROM t;"), 1);
}

TEST_F(SQLiteDbTest, TableHasColumnMatchesInsideCreateTextAndQuotesNames) {
    struct Case {
        const char* pszTable;
        const char* pszColumn;
        bool bExpected;
    } cases[] = {
        {"t", "n", true},
        {"t", "b BLOB", true},
        {"t", "missing", false},
        {"x", "k", false},
        // A quote in either name is a value, not SQL.
        {"t' OR '1'='1", "k", false},
        {"t", "k' OR '1'='1", false},
    };
    // The name is matched as text of the CREATE statement: "b BLOB" is found although no column is
    // called that.
    for (const Case& c : cases)
        EXPECT_EQ(platform::SQLiteTableHasColumn(m_db, c.pszTable, c.pszColumn), c.bExpected)
            << c.pszTable << " / " << c.pszColumn;
    EXPECT_EQ(platform::SQLiteQuote("a'b"), "a''b");
}

}  // namespace
