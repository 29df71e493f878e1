/*
 * Runs CDataCache directly on a CacheCore, with no session or peer, and checks what it leaves in
 * its SQLite file through a second connection. Small builders make the bytes of a 4651 request and
 * answer and the key a row is stored under, so the tests can compare rows byte for byte. The
 * damage tests write a file first and build the cache afterwards, because its constructor is what
 * inspects, moves and creates the store. The cache uses the core and the home folder for its whole
 * life, so both are declared before it and outlive it.
 */
#include "SessionManager/DataCache.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "SessionManager/XLog.h"
#include "base/clib/Md5.h"
#include "platform/Clock.h"
#include "tests/SessionManager/CoreRoadFixture.h"
#include "tests/SessionManager/DataCacheFixture.h"

using namespace qim::mobile;

namespace {

// Tests of the key store alone pass an empty "Public" section instead, which leaves the answer
// cache off.
const char kCacheOn[] = "{\"Public\":{\"UserNewCache\":1}}";

// A field-mask answer of the stocks with the masks (two set bits: 8 value
// bytes per stock), cut to nLength when given.
std::string MaskAnswer(const std::vector<std::string>& codes, uint32_t nLow = 0x3,
                       uint32_t nHigh = 0) {
    // The 26-byte head holds the low mask at 0, the high mask at 4 and the stock count at 24. Each
    // record is 68 fixed bytes, with the market at 0, the code from 2 and a name from 24, followed
    // by the values.
    std::string ans(26, '\0');
    std::memcpy(&ans[0], &nLow, 4);
    std::memcpy(&ans[4], &nHigh, 4);
    ans[20] = 1;
    uint16_t nCount = static_cast<uint16_t>(codes.size());
    std::memcpy(&ans[24], &nCount, 2);
    // Each set mask bit adds a 4-byte value. Mask 0x3 gives 8 bytes, a record of 76 and, for three
    // stocks, 26 + 3 * 76 = 254 bytes in all.
    const int nValues = 4 * (__builtin_popcount(nLow) + __builtin_popcount(nHigh));
    for (size_t i = 0; i < codes.size(); ++i) {
        std::string rec(68 + nValues, '\0');
        rec[0] = 1;
        std::memcpy(&rec[2], codes[i].data(), codes[i].size());
        std::memcpy(&rec[24], "NAME", 4);
        // Every stock gets its own run of values, 0 to 7, 16 to 23 and 32 to 39 for three stocks,
        // so a record cut out at a wrong offset does not compare equal.
        for (int v = 0; v < nValues; ++v)
            rec[68 + v] = static_cast<char>(i * 16 + v);
        ans += rec;
    }
    return ans;
}

// The 48-byte single-stock request the split storage files a stock under.
std::string SingleRequest(const std::string& code, uint32_t nLow = 0x3, uint32_t nHigh = 0) {
    // Must equal the request the cache builds for itself in every byte, the zero ones included:
    // the row's key is a hash of it, so a single different byte would make the lookup miss.
    std::string req(48, '\0');
    uint16_t nFunc = 4651, nOne = 1;
    std::memcpy(&req[0], &nFunc, 2);
    std::memcpy(&req[2], &nLow, 4);
    std::memcpy(&req[6], &nHigh, 4);
    std::memcpy(&req[22], &nOne, 2);
    req[24] = 1;
    std::memcpy(&req[26], code.data(), code.size());
    return req;
}

// The key is the MD5 of the request as 32 hex digits, then "_" and the target. Target 0 therefore
// ends in "_0", and the same request for another target has a row of its own.
std::string KeyOf(const std::string& body, int nTarget) {
    char szHex[33] = {};
    clibMD5HexOfBuffer(body.data(), static_cast<int>(body.size()), szHex);
    return std::string(szHex) + "_" + std::to_string(nTarget);
}

// The scratch home lives as long as the test, so several caches built one after another in it open
// the same store.
class DataCacheStore : public ::testing::Test {
protected:
    // Building the core creates tmp/ and log/ and writes the system configuration; the store
    // itself appears only when a cache is built on it.
    std::unique_ptr<CacheCore> MakeCore(const std::string& syscfg = kCacheOn) {
        return std::make_unique<CacheCore>(m_dir.Path(), syscfg);
    }
    ScratchDir m_dir;
};

TEST_F(DataCacheStore, SchemaIndexesAndStatementsOnTheFile) {
    auto core = MakeCore();
    {
        // The inner scope destroys the cache before the hook count is read again and before the
        // file is examined through the reader.
        CDataCache cache(nullptr, core.get());
        EXPECT_TRUE(cache.IsAnswerCacheOn());
        EXPECT_EQ(core->m_nHooks, 1);
        EXPECT_EQ(cache.GetDbPath(), core->DbPath());
    }
    EXPECT_EQ(core->m_nHooks, 0);
    DbReader db(core->DbPath());
    // SQLite keeps the text of each CREATE statement in sqlite_master, so this comparison covers
    // spacing and column order as well. A change to a statement in the cache must be repeated
    // here.
    struct Row {
        const char* pszName;
        const char* pszSql;
    } rows[] = {
        {"t_defcacheNewEx",
         "CREATE TABLE t_defcacheNewEx(MD5 TEXT NOT NULL,ReqNo TEXT NOT NULL,CodeKey TEXT "
         "DEFAULT '',UpdateTime INTEGER DEFAULT 0,FullUpdateTime INTEGER DEFAULT 0,UsesTimes "
         "INTEGER DEFAULT 1,ReqData BLOB,AnsData BLOB,ReqLen INTEGER DEFAULT 0,AnsLen INTEGER "
         "DEFAULT 0,PRIMARY KEY(MD5,ReqNo))"},
        {"index_md5_reqnoEx",
         "CREATE INDEX index_md5_reqnoEx ON t_defcacheNewEx(MD5 ASC,ReqNo ASC)"},
        {"index_CodeKey_reqnoEx",
         "CREATE INDEX index_CodeKey_reqnoEx ON t_defcacheNewEx(CodeKey ASC,ReqNo ASC)"},
        {"t_defcacheNew",
         "CREATE TABLE t_defcacheNew(MD5 TEXT NOT NULL,ReqNo TEXT NOT NULL,UpdateTime TEXT "
         "DEFAULT '',FullUpdateTime TEXT DEFAULT '',UsesTimes INTEGER DEFAULT 1,ReqData "
         "BLOB,AnsData BLOB,PRIMARY KEY(MD5,ReqNo))"},
        {"index_md5_reqno", "CREATE INDEX index_md5_reqno ON t_defcacheNew(MD5 ASC,ReqNo ASC)"},
        {"t_key_cache",
         "CREATE TABLE t_key_cache(Key TEXT NOT NULL,Type TEXT DEFAULT '1',Data BLOB,PRIMARY "
         "KEY(Key,Type))"},
        {"index_key_type", "CREATE INDEX index_key_type ON t_key_cache(Key ASC,Type ASC)"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(
            db.Text(std::string("SELECT sql FROM sqlite_master WHERE name='") + row.pszName + "'"),
            row.pszSql);
    // The legacy table is cleared when a file has it, as the ClearCache test shows, but it is not
    // created in a new file.
    EXPECT_EQ(db.Int("SELECT count(*) FROM sqlite_master WHERE name='t_defcache'"), 0);
}

TEST_F(DataCacheStore, HomeWithAQuoteStillOpensTheFileAndSetsTheTempFolder) {
    const std::string home = m_dir.Path() + "it's home/";
    // The parent has to exist first, since CacheCore makes only the folders directly below its
    // home.
    mkdir(home.c_str(), 0700);
    auto core = std::make_unique<CacheCore>(home, kCacheOn);
    CDataCache cache(nullptr, core.get());
    DbReader db(core->DbPath());
    EXPECT_EQ(db.Int("SELECT count(*) FROM sqlite_master WHERE name='t_defcacheNewEx'"), 1);
    // The temporary folder is SQLite's process-wide setting: readable here.
    EXPECT_EQ(db.Text("PRAGMA temp_store_directory"), home + "tmp");
}

TEST_F(DataCacheStore, ClearCacheEmptiesLegacyAndCurrentTables) {
    // Made by hand because the old file has to be there before the core and the cache are.
    // CacheCore's own mkdir then fails on the existing folder, and its result is not used.
    mkdir((m_dir.Path() + "tmp").c_str(), 0700);
    {
        DbReader old(m_dir.Path() + "tmp/CacheData.db");
        old.Exec(
            "CREATE TABLE t_defcache(MD5 TEXT, AnsData BLOB);"
            "INSERT INTO t_defcache values('a', x'01');"
            "CREATE TABLE t_defcacheNew(MD5 TEXT NOT NULL,ReqNo TEXT NOT NULL,UpdateTime TEXT "
            "DEFAULT '',FullUpdateTime TEXT DEFAULT '',UsesTimes INTEGER DEFAULT 1,ReqData "
            "BLOB,AnsData BLOB,PRIMARY KEY(MD5,ReqNo));"
            "INSERT INTO t_defcacheNew(MD5,ReqNo) values('b','4651');");
    }
    auto core = MakeCore();
    CDataCache cache(nullptr, core.get());
    // Fills the key table, and InsertRequest below fills t_defcacheNewEx with a request that has
    // no answer yet. With the two legacy rows, all four tables then hold something to clear.
    cache.SetOpt("SetKeyDataCache", "k", "1", "v");
    CCacheItem item;
    CCacheInfo info;
    std::strcpy(info.szKey, "abc_0");
    EXPECT_TRUE(cache.InsertRequest(item, info, "4650", reinterpret_cast<const BYTE*>("r"), 1));
    DbReader db(core->DbPath());
    // Opening the file leaves the legacy row alone; only ClearCache removes it.
    EXPECT_EQ(db.Int("SELECT count(*) FROM t_defcache"), 1);
    EXPECT_EQ(cache.SetOpt("ClearCache"), 0);
    for (const char* pszTable : {"t_defcache", "t_defcacheNew", "t_defcacheNewEx", "t_key_cache"})
        EXPECT_EQ(db.Int(std::string("SELECT count(*) FROM ") + pszTable), 0) << pszTable;
}

TEST_F(DataCacheStore, KeyStoreKeepsSecondTextWithoutTerminator) {
    auto core = MakeCore("{\"Public\":{}}");  // the key store works with the cache off
    CDataCache cache(nullptr, core.get());
    EXPECT_FALSE(cache.IsAnswerCacheOn());
    EXPECT_EQ(cache.SetOpt("SetKeyDataCache", "user", "2", "first text"), 0);
    EXPECT_EQ(cache.SetOpt("SetKeyDataCache", "user", "2", "second"), 0);
    DbReader db(core->DbPath());
    // Key and type form the primary key, so the second text replaces the first instead of adding a
    // row.
    EXPECT_EQ(db.Int("SELECT count(*) FROM t_key_cache"), 1);
    struct Case {
        const char* pszType;
        int nSize;
        std::string expected;
    } cases[] = {
        {"2", 16, std::string("second") + std::string(10, '#')},  // no terminator added
        {"2", 3, "sec"},                                          // a short buffer: first bytes
        {"3", 8, std::string(8, '#')},                            // no row: untouched
    };
    for (const Case& c : cases) {
        // The filler shows which bytes were written: "second" takes 6 of 16, and the other 10 must
        // still be '#', with no zero byte after the text.
        std::string buf(c.nSize, '#');
        // The result is 1 in all three cases, also without a row, so a caller cannot tell from it
        // whether the key was found.
        EXPECT_EQ(cache.GetOpt("GetKeyDataCache", "user", c.pszType, &buf[0], c.nSize), 1);
        EXPECT_EQ(buf, c.expected) << c.pszType << "/" << c.nSize;
    }
}

TEST_F(DataCacheStore, HQCacheDataGivesNewestRowWhenItFits) {
    FakeClockScope clock;
    auto core = MakeCore();
    CDataCache cache(nullptr, core.get());
    CCacheItem older, newer;
    const std::vector<uint8_t> req = {1, 2, 3};
    // Both rows have the same code key and function but different row keys, so they exist side by
    // side and the lookup has to choose by time.
    ASSERT_TRUE(cache.InsertFullData(older, "k1_0", "600000,1,0", "4650", req, {1, 1, 1, 1}));
    // Update times are stored as integers; a full second keeps the two apart.
    clock.Advance(1.0);
    ASSERT_TRUE(cache.InsertFullData(newer, "k2_0", "600000,1,0", "4650", req, {2, 2}));
    BYTE buf[8] = {9, 9, 9, 9, 9, 9, 9, 9};
    // The length is the buffer's room on the way in and the size of the data on the way out. One
    // byte is too small for the newest row's two, so the call gives 1 and changes neither the
    // length nor the buffer.
    uint32_t nLength = 1;
    EXPECT_EQ(cache.GetOpt("GetHQCacheData", 4650, "600000,1,0", buf, &nLength), 1);
    EXPECT_EQ(nLength, 1u);
    EXPECT_EQ(buf[0], 9);
    nLength = sizeof(buf);
    EXPECT_EQ(cache.GetOpt("GetHQCacheData", 4650, "600000,1,0", buf, &nLength), 0);
    EXPECT_EQ(nLength, 2u);
    EXPECT_EQ(buf[0], 2);
    // Bytes past the two copied ones stay as they were.
    EXPECT_EQ(buf[2], 9);
    // The same code key under another function has no row, which gives 1 just like a buffer that
    // is too small.
    EXPECT_EQ(cache.GetOpt("GetHQCacheData", 4651, "600000,1,0", buf, &nLength), 1);
}

TEST_F(DataCacheStore, SplitStorageStoresSingleRowsInOneTransaction) {
    auto core = MakeCore();
    CDataCache cache(nullptr, core.get());
    const std::vector<std::string> codes = {"600000", "600036", "601318"};
    const std::string answer = MaskAnswer(codes);
    CCacheItem item;
    // The function decides whether an answer is split at all; with "4650" the next test expects no
    // rows.
    item.strFuncKey = "4651";
    CCacheInfo info;
    info.nTarget = 0;
    cache.StoreSplitAnswer(item, reinterpret_cast<const BYTE*>(answer.data()),
                           static_cast<int>(answer.size()), info);
    for (size_t i = 0; i < codes.size(); ++i) {
        CCacheItem one;
        // Finds the row by the key of the single request, which is how a later request for one
        // stock gets its part of the answer for three.
        ASSERT_TRUE(cache.QueryCache(one, KeyOf(SingleRequest(codes[i]), 0), "4651")) << codes[i];
        std::string single(one.ansData.begin(), one.ansData.end());
        ASSERT_EQ(single.size(), 94u + 8u);
        // The head is taken over with the count changed from 3 to 1, so each row is a complete
        // answer for one stock: 26 + 76 = 102 bytes.
        EXPECT_EQ(single.substr(0, 26), MaskAnswer({codes[i]}).substr(0, 26));
        // Record i starts at 26 + i * 76; for the second stock that is bytes 102 to 177.
        EXPECT_EQ(single.substr(26), answer.substr(26 + i * 76, 76)) << codes[i];
        EXPECT_EQ(std::string(one.reqData.begin(), one.reqData.end()), SingleRequest(codes[i]));
        CCacheItem byCode;
        EXPECT_TRUE(cache.QueryCacheByCodeKey(byCode, codes[i] + ",1,0", "4651"));
    }
    // A later answer of the same stocks updates the rows in place.
    DbReader db(core->DbPath());
    cache.StoreSplitAnswer(item, reinterpret_cast<const BYTE*>(answer.data()),
                           static_cast<int>(answer.size()), info);
    // Three rows after two rounds: the second round meets the same keys.
    EXPECT_EQ(db.Int("SELECT count(*) FROM t_defcacheNewEx"), 3);
}

TEST_F(DataCacheStore, SplitStorageStoresNothingForShortOrSingleAnswers) {
    auto core = MakeCore();
    CDataCache cache(nullptr, core.get());
    const std::string three = MaskAnswer({"600000", "600036", "601318"});
    // The length has to cover the counted records before anything is stored. 26 + 2 * 76 = 178
    // bytes hold two whole records, yet a count of 3 needs 254, so not even those two are kept. An
    // answer for one stock is not split either.
    struct Case {
        const char* pszName;
        const char* pszFunc;
        std::string answer;
    } cases[] = {
        {"covers two of three", "4651", three.substr(0, 26 + 2 * 76)},
        {"one byte short", "4651", three.substr(0, three.size() - 1)},
        {"under 26 bytes", "4651", three.substr(0, 25)},
        {"one stock", "4651", MaskAnswer({"600000"})},
        {"another function", "4650", three},
    };
    DbReader db(core->DbPath());
    for (const Case& c : cases) {
        // A heap copy of exactly the answer: ASan catches reads past it.
        std::vector<BYTE> bytes(c.answer.begin(), c.answer.end());
        CCacheItem item;
        item.strFuncKey = c.pszFunc;
        cache.StoreSplitAnswer(item, bytes.data(), static_cast<int>(bytes.size()), CCacheInfo());
        EXPECT_EQ(db.Int("SELECT count(*) FROM t_defcacheNewEx"), 0) << c.pszName;
    }
}

// The lines of the core's log while the capture lives.
class CoreLogCapture {
public:
    // Lines from an earlier capture are dropped first, so counts start at zero. Declare the
    // capture before the cache, or the lines written by the cache's constructor are missed.
    CoreLogCapture() {
        Lines().clear();
        m_pfnOld = g_XLog.SetLineHook(&CoreLogCapture::Hook);
    }
    // Puts back the hook that was there before, so captures must end in the reverse order of their
    // start.
    ~CoreLogCapture() { g_XLog.SetLineHook(m_pfnOld); }
    CoreLogCapture(const CoreLogCapture&) = delete;
    CoreLogCapture& operator=(const CoreLogCapture&) = delete;
    // The lines that hold the text.
    static std::vector<std::string> With(const std::string& text) {
        // The log may be written from another thread while a test reads the lines; the result is a
        // copy, which needs no lock afterwards.
        std::lock_guard<std::mutex> lock(Lock());
        std::vector<std::string> out;
        for (const std::string& line : Lines())
            if (line.find(text) != std::string::npos) out.push_back(line);
        return out;
    }

private:
    static void Hook(int, const char* pszLine) {
        std::lock_guard<std::mutex> lock(Lock());
        Lines().push_back(pszLine);
    }
    // The hook is a plain function pointer without an object, so the lock and the lines are
    // statics shared by all captures.
    static std::mutex& Lock() {
        static std::mutex s_lock;
        return s_lock;
    }
    static std::vector<std::string>& Lines() {
        static std::vector<std::string> s_lines;
        return s_lines;
    }
    PFN_XLOGLINE m_pfnOld;
};

// The name a store damaged now is moved to.
std::string AsideName(const std::string& dbPath) {
    // Takes the date from the same platform clock that the tests advance, in local time. The eight
    // digits and the terminator need 9 of the 16 bytes.
    const time_t tNow = static_cast<time_t>(platform::CurrentClock().WallSeconds());
    struct tm tmLocal = {};
    localtime_r(&tNow, &tmLocal);
    char szDate[16];
    std::strftime(szDate, sizeof(szDate), "%Y%m%d", &tmLocal);
    return dbPath + ".damaged-" + szDate;
}

// An answer stored and read back, and a key stored and read back.
void ExpectStoreWorks(CDataCache& cache) {
    // Touches both the answer table and the key table, so a store in which only one of them was
    // made anew fails.
    CCacheItem stored;
    const std::vector<uint8_t> req = {1, 2, 3}, ans = {4, 5, 6, 7};
    EXPECT_TRUE(cache.InsertFullData(stored, "k_1", "600000,1,1", "4650", req, ans));
    CCacheItem item;
    EXPECT_TRUE(cache.QueryCache(item, "k_1", "4650"));
    EXPECT_EQ(item.ansData, ans);
    EXPECT_EQ(cache.SetOpt("SetKeyDataCache", "key", "1", "value"), 0);
    // Exactly as long as the text, since no terminator is written.
    std::string buf(5, '#');
    cache.GetOpt("GetKeyDataCache", "key", "1", &buf[0], 5);
    EXPECT_EQ(buf, "value");
}

// A store of answers big enough that a cut through it loses pages.
std::string FilledStore() {
    // 64 answers of 2000 bytes make at least 128,000 bytes. The cache is destroyed before the file
    // is read, so the bytes are those of a closed store. Its rows have the keys "k_0" to "k_63".
    ScratchDir scratch;
    auto core = std::make_unique<CacheCore>(scratch.Path(), kCacheOn);
    {
        CDataCache cache(nullptr, core.get());
        for (int i = 0; i < 64; ++i) {
            CCacheItem item;
            cache.InsertFullData(item, "k_" + std::to_string(i), "c", "4650",
                                 std::vector<uint8_t>(16, 1),
                                 std::vector<uint8_t>(2000, static_cast<uint8_t>(i)));
        }
    }
    return ScratchDir::Read(core->DbPath());
}

// A valid SQLite file of another program.
std::string ForeignDatabase() {
    ScratchDir scratch;
    {
        // The reader creates the file on opening it, and its scope closes it before the bytes are
        // read.
        DbReader db(scratch.Path() + "other.db");
        db.Exec(
            "CREATE TABLE users(id INTEGER PRIMARY KEY, name TEXT);"
            "INSERT INTO users(name) values('alice');");
    }
    return ScratchDir::Read(scratch.Path() + "other.db");
}

// A file of this program's table names with other columns.
std::string OwnNamesOtherColumns() {
    ScratchDir scratch;
    {
        DbReader db(scratch.Path() + "odd.db");
        // A check of table names alone would accept this file, and the key store would fail later
        // on its missing columns.
        db.Exec("CREATE TABLE t_key_cache(Name TEXT, Value TEXT);");
    }
    return ScratchDir::Read(scratch.Path() + "odd.db");
}

// A file that is no store of this program is moved aside at the start, the
// store is made anew with one line in the core's log, and works.
TEST_F(DataCacheStore, DamagedStoreIsMovedAsideAndMadeAnew) {
    // Holds the time still, so the date in the moved file's name cannot change between the move
    // and AsideName.
    FakeClockScope clock;
    const std::string filled = FilledStore();
    // Makes sure the cut to a third below really removes pages. What is left still begins with a
    // valid SQLite header, so looking at the header is not enough to notice the damage.
    ASSERT_GT(filled.size(), 64u * 1024);
    struct Case {
        const char* pszName;
        std::string bytes;
    } cases[] = {
        {"garbage", "this is not a database file at all " + std::string(4096, 'x')},
        {"truncated", filled.substr(0, filled.size() / 3)},
        {"foreign database", ForeignDatabase()},
        {"own names, other columns", OwnNamesOtherColumns()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        ScratchDir home;
        // The core comes first because it creates tmp/, the bad file is written next, and the
        // cache is built last.
        auto core = std::make_unique<CacheCore>(home.Path(), kCacheOn);
        ASSERT_TRUE(ScratchDir::Write(core->DbPath(), c.bytes));
        CoreLogCapture log;
        CDataCache cache(nullptr, core.get());
        const std::string aside = AsideName(core->DbPath());
        // The old file is kept byte for byte and not emptied or repaired.
        EXPECT_EQ(ScratchDir::Read(aside), c.bytes);
        const std::vector<std::string> lines = log.With("CacheData.db");
        // One line for the whole event, however many steps the move takes. ASSERT is needed
        // because lines[0] is read next.
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(aside), std::string::npos) << lines[0];
        DbReader db(core->DbPath());
        EXPECT_EQ(db.Int("SELECT count(*) FROM sqlite_master WHERE name='t_defcacheNewEx'"), 1);
        ExpectStoreWorks(cache);
    }
}

// A store that is fine, empty or of an earlier version stays where it is.
TEST_F(DataCacheStore, SoundStoreStaysWithoutALogLine) {
    // A file of zero bytes is an empty database to SQLite, so the cache must fill it in place and
    // not treat it as damaged.
    for (const std::string& bytes : {std::string(), FilledStore()}) {
        ScratchDir home;
        auto core = std::make_unique<CacheCore>(home.Path(), kCacheOn);
        ASSERT_TRUE(ScratchDir::Write(core->DbPath(), bytes));
        CoreLogCapture log;
        CDataCache cache(nullptr, core.get());
        EXPECT_TRUE(log.With("CacheData.db").empty());
        EXPECT_FALSE(ScratchDir::Exists(AsideName(core->DbPath())));
        CCacheItem item;
        // "k_5" is one of FilledStore's rows. Finding it proves that the old rows were kept; in
        // the empty file it must be absent.
        EXPECT_EQ(cache.QueryCache(item, "k_5", "4650"), !bytes.empty());
    }
}

// Damaged again the next day: the new damaged file replaces the earlier one.
TEST_F(DataCacheStore, SecondDamageKeepsOneMovedAsideGeneration) {
    FakeClockScope clock;
    auto core = MakeCore();
    const std::string garbage = "not a database " + std::string(4096, 'y');
    std::vector<std::string> asides;
    for (int nDay = 0; nDay < 2; ++nDay) {
        SCOPED_TRACE(nDay);
        // The day's digit at the end tells the two damaged files apart. On the second day this
        // overwrites the working store made on the first.
        ASSERT_TRUE(ScratchDir::Write(core->DbPath(), garbage + std::to_string(nDay)));
        // SQLite looks for a journal beside a database by this name when it opens the file, so one
        // left from the damaged store must not stay next to the new one.
        ASSERT_TRUE(ScratchDir::Write(core->DbPath() + "-journal", "stale journal"));
        CoreLogCapture log;
        {
            CDataCache cache(nullptr, core.get());
            ExpectStoreWorks(cache);
        }
        EXPECT_EQ(log.With("CacheData.db").size(), 1u);
        asides.push_back(AsideName(core->DbPath()));
        EXPECT_EQ(ScratchDir::Read(asides.back()), garbage + std::to_string(nDay));
        // A day later the moved file gets another date in its name, so the first one is not simply
        // overwritten and has to be removed.
        clock.Advance(24 * 3600);
    }
    ASSERT_NE(asides[0], asides[1]);
    std::vector<std::string> damaged;
    // Looks for the mark anywhere in the name, so a journal moved aside under such a name would be
    // counted too.
    for (const auto& entry : std::filesystem::directory_iterator(m_dir.Path() + "tmp"))
        if (entry.path().filename().string().find(".damaged-") != std::string::npos)
            damaged.push_back(entry.path().string());
    EXPECT_EQ(damaged, std::vector<std::string>{asides[1]});
    // The damaged file's journal never meets the new store.
    EXPECT_NE(ScratchDir::Read(core->DbPath() + "-journal"), "stale journal");
}

// A temporary folder that takes no files: the store already there still
// keeps and gives keys (SQLite's temp store and journal stay in memory).
// Run in a child without the rights of root, which writes anywhere.
TEST_F(DataCacheStore, ReadOnlyTemporaryFolderKeepsTheKeyStoreWorking) {
    {
        // Creates the store while the folder can still be written to, and closes it again before
        // owners and modes change.
        auto core = MakeCore("{\"Public\":{}}");
        CDataCache cache(nullptr, core.get());
        cache.SetOpt("SetKeyDataCache", "kept", "1", "before");
    }
    constexpr uid_t kNobody = 65534;
    // Root passes permission checks, so the child has to give up its rights; for an ordinary user
    // the mode change below is enough.
    const bool bRoot = geteuid() == 0;
    if (bRoot) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(m_dir.Path()))
            ASSERT_EQ(lchown(entry.path().c_str(), kNobody, kNobody), 0);
        // The iterator gives the entries below the folder but not the folder itself. The child
        // needs it too, because its CacheCore writes syscfg.json there.
        ASSERT_EQ(lchown(m_dir.Path().c_str(), kNobody, kNobody), 0);
    }
    const std::string tmp = m_dir.Path() + "tmp";
    // 0500 allows listing and entering but no new files. The existing database keeps its own mode,
    // so its owner can still write to it.
    ASSERT_EQ(chmod(tmp.c_str(), 0500), 0);
    // Failed expectations in the child would not reach the parent's test result, so the child
    // reports by exit code: 10 rights not given up, 11 folder still writable, 1 old key lost, 2
    // new key lost, 0 success.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The group goes first: once the user id is changed, the process may no longer change its
        // group.
        if (bRoot && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) _exit(10);
        if (access(tmp.c_str(), W_OK) == 0) _exit(11);  // the folder must refuse files
        auto core = std::make_unique<CacheCore>(m_dir.Path(), "{\"Public\":{}}");
        CDataCache cache(nullptr, core.get());
        char szKept[6] = {};
        cache.GetOpt("GetKeyDataCache", "kept", "1", szKept, 6);
        // The buffer has no room for a terminator, so the string is built with its length.
        if (std::string(szKept, 6) != "before") _exit(1);
        // A write needs a journal, and no file for it can be created in this folder.
        cache.SetOpt("SetKeyDataCache", "new", "1", "after");
        char szNew[5] = {};
        cache.GetOpt("GetKeyDataCache", "new", "1", szNew, 5);
        if (std::string(szNew, 5) != "after") _exit(2);
        // _exit skips destructors and exit handlers, so the child does not take down the fixture
        // and its scratch folder, which the parent still uses.
        _exit(0);
    }
    int nStatus = 0;
    ASSERT_EQ(waitpid(pid, &nStatus, 0), pid);
    // Gives the folder its write permission back, without which its entries could not be removed
    // by an ordinary user.
    chmod(tmp.c_str(), 0700);
    // Tells a child killed by a signal from one that ended with a code, since the code means
    // something only in the second case.
    ASSERT_TRUE(WIFEXITED(nStatus));
    EXPECT_EQ(WEXITSTATUS(nStatus), 0);
    // A folder that cannot be written to must not be taken for a damaged store.
    EXPECT_FALSE(ScratchDir::Exists(AsideName(m_dir.Path() + "tmp/CacheData.db")));
}

}  // namespace
