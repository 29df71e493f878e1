// The behaviour statistics service: page visits as rows of a local SQLite
// table, their upload in compressed batches, login records, recently viewed
// stocks and page rankings.
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "SessionManager/AppInfo.h"
#include "SessionManager/DataService_FW.h"
#include "SessionManager/JobFields.h"
#include "SessionManager/SessionManager.h"
#include "SessionManager/XLog.h"
#include "base/clib/JsonEscape.h"
#include "base/clib/Md5.h"
#include "base/sys/Lock.h"
#include "data/ix/IXForms.h"
#include "data/json/Json.h"
#include "net/engine/base/TAInterfaces.h"
#include "platform/sqlite/SQLiteDb.h"

namespace qim::mobile {

using platform::CSQLiteDb;
using platform::CSQLiteException;
using platform::CSQLiteResetGuard;
using platform::CSQLiteStmt;

// The open database and its statements (see the table below).
struct BehaviorDb {
    // Declared first so that it is destroyed last: members go in reverse order, and SQLite wants
    // every statement finalized before its connection closes. Keep new statements below this
    // member.
    CSQLiteDb db;
    CSQLiteStmt maxIndex;   // the largest op_index
    CSQLiteStmt delOpen;    // rows of a visit still open
    CSQLiteStmt batch;      // the next finished rows
    CSQLiteStmt openVisit;  // the open visit of a page
    CSQLiteStmt insert;
    CSQLiteStmt update;
    CSQLiteStmt delBatch;  // an accepted batch
    CSQLiteStmt finish;    // rows left long enough become finished
    CSQLiteStmt trimDates;
};

namespace {

// Rows per upload of recently viewed entries. The table's own batches take their limit from the
// text of kBatchSql, so a change of size has to be made in both places.
constexpr int kBatchRows = 200;
// Compared with >=, so the table may hold 10000 rows and is emptied once a count pass finds 10001.
constexpr int kTrimRows = 10001;
// At most this many bytes of an upload answer reach the JSON parser; the result code sits at its
// very start.
constexpr int kAnswerPeek = 1024;

// SQLite操作异常(%s,%d)
constexpr char kLogSqlite[] = "SQLite\xb2\xd9\xd7\xf7\xd2\xec\xb3\xa3(%s,%d)";
// 创建表t_behavior_analysis失败
constexpr char kLogCreateFail[] =
    "\xb4\xb4\xbd\xa8\xb1\xed"
    "t_behavior_analysis\xca\xa7\xb0\xdc";
// 表t_behavior_analysis添加字段%s失败
constexpr char kLogAlterFail[] =
    "\xb1\xed"
    "t_behavior_analysis\xcc\xed\xbc\xd3\xd7\xd6\xb6\xce%s\xca\xa7\xb0\xdc";
// 添加%s字段成功
constexpr char kLogAlterDone[] = "\xcc\xed\xbc\xd3%s\xd7\xd6\xb6\xce\xb3\xc9\xb9\xa6";
// 不存在key=%s
constexpr char kLogNoKey[] =
    "\xb2\xbb\xb4\xe6\xd4\xda"
    "key=%s";
// 删除同步完成数据(op_index_start=%d,op_index_end=%d,nChangeItem=%d)
constexpr char kLogDeleted[] =
    "\xc9\xbe\xb3\xfd\xcd\xac\xb2\xbd\xcd\xea\xb3\xc9\xca\xfd\xbe\xdd"
    "(op_index_start=%d,op_index_end=%d,nChangeItem=%d)";
// 删除历史同步数据失败,停止数据统计
constexpr char kLogStopStat[] =
    "\xc9\xbe\xb3\xfd\xc0\xfa\xca\xb7\xcd\xac\xb2\xbd\xca\xfd\xbe\xdd\xca\xa7\xb0\xdc,"
    "\xcd\xa3\xd6\xb9\xca\xfd\xbe\xdd\xcd\xb3\xbc\xc6";
// 数据压缩失败,行为数据同步失败
constexpr char kLogZipFail[] =
    "\xca\xfd\xbe\xdd\xd1\xb9\xcb\xf5\xca\xa7\xb0\xdc,\xd0\xd0\xce\xaa\xca\xfd\xbe\xdd\xcd\xac"
    "\xb2\xbd\xca\xa7\xb0\xdc";
// 同步数据=%s
constexpr char kLogBehaviorUpload[] = "\xcd\xac\xb2\xbd\xca\xfd\xbe\xdd=%s";

// Two flags carry the life of a row. cur_state is 0 while the page is on screen and 1 once it was
// left; end_flag is 1 when the row is finished and may be uploaded. A page left and reopened goes
// back to cur_state 0 and goes on counting in the same row. op_index is not assigned by SQLite but
// comes from m_iCurMaxIndex, so that counter must stay above every stored index.
constexpr char kCreateTable[] =
    "CREATE TABLE t_behavior_analysis (op_index INTEGER NOT NULL,qimid TEXT NOT "
    "NULL,count_start_time TEXT DEFAULT '',op_date TEXT DEFAULT '',op_time TEXT DEFAULT "
    "'',static_info TEXT DEFAULT '',page_id TEXT DEFAULT '',func_id TEXT DEFAULT '',func_type "
    "TEXT DEFAULT '',operation TEXT DEFAULT '',stay_time INTEGER DEFAULT 0,op_param TEXT "
    "DEFAULT '' ,op_num INTEGER DEFAULT 1 ,end_flag INTEGER DEFAULT 0 ,cur_state INTEGER "
    "DEFAULT 0 ,PRIMARY KEY (\"op_index\"));";

// The added columns, in the order they are added.
struct AddedColumn {
    // Looked up in the existing table first, because SQLite refuses to add a column that is
    // already there.
    const char* pszName;
    const char* pszAlter;
};
// A newly created table lacks these columns too and gets them through the same loop as an old
// file. Append further columns here and leave kCreateTable alone, so that both kinds of file end
// up alike.
constexpr AddedColumn kAddedColumns[] = {
    {"pug_count", "alter table t_behavior_analysis add column pug_count INTEGER DEFAULT 1;"},
    {"page_name", "alter table t_behavior_analysis add column page_name TEXT DEFAULT '';"},
    {"oper_type", "alter table t_behavior_analysis add column oper_type TEXT DEFAULT '';"},
};

// Rows are read by named columns, so the order the columns were added in
// (which differs between old and new files) does not matter.
constexpr char kBatchSql[] =
    "SELECT op_index,qimid,op_date,op_time,static_info,page_id,page_name,func_id,op_param,"
    "op_num,operation,stay_time FROM t_behavior_analysis WHERE op_index < :op_index AND "
    "end_flag=1 ORDER BY op_index ASC limit 0,200;";
// Finds the row a page visit continues in. A visit is the same one when page, function and
// parameter all match and the row is not finished; operation is a TEXT column, hence the quoted
// '1'. The column order is relied on by the numeric reads in AddClientOperInfo.
constexpr char kOpenVisitSql[] =
    "SELECT op_index,op_date,op_time,count_start_time,stay_time,op_num FROM "
    "t_behavior_analysis WHERE page_id=:page_id and func_id=:func_id and op_param=:op_param "
    "and end_flag=0 and operation='1';";
// The names after the colons are bound one by one in AddClientOperInfo; a column added here needs
// its bind there as well.
constexpr char kInsertSql[] =
    "INSERT INTO t_behavior_analysis (op_index, qimid,count_start_time,op_date, op_time, "
    "static_info, page_id,page_name,func_id,func_type,operation, "
    "stay_time,op_param,op_num,end_flag,cur_state,pug_count,oper_type)values "
    "(:op_index,:qimid,:count_start_time,:op_date,:op_time,:static_info,:page_id,:page_name,:"
    "func_id,:func_type,:operation,:stay_time,:op_param,:op_num,:end_flag,:cur_state,:pug_count,"
    ":oper_type);";
// Leaves count_start_time alone: the age of a row is measured from its first opening, however
// often the page is reopened.
constexpr char kUpdateSql[] =
    "UPDATE t_behavior_analysis SET stay_time=:stay_time "
    ",op_date=:op_date,op_time=:op_time,op_num=:op_num,end_flag=:end_flag,cur_state=:cur_state "
    "WHERE op_index=:op_index;";
// end_flag=1 matters because the range may span rows that were not in the batch. If rows 5, 7 and
// 9 went up while 6 is still an open visit, deleting 5 to 9 leaves 6 in place.
constexpr char kDelBatchSql[] =
    "DELETE FROM t_behavior_analysis WHERE op_index >= :op_index_start AND op_index <= "
    ":op_index_end AND end_flag=1;";
// Closes the books on rows that were left but not finished at that moment. julianday counts days,
// so times 86400 gives seconds; count_start_time is stored in local time, hence 'localtime' on the
// other side. Rows with cur_state 0 are skipped, as their page is still being viewed.
constexpr char kFinishSql[] =
    "UPDATE t_behavior_analysis SET end_flag=1 where cur_state=1 and "
    "julianday('now','localtime')*86400 - julianday(count_start_time)*86400 > :gap";
// The inner query lists the distinct dates newest first and skips :keep of them. With :keep = 2
// and the dates 9, 8, 7 and 6 of a month it yields the 7th, so the 6th is deleted and three dates
// remain. With too few dates it yields NULL, the comparison is not true for any row, and nothing
// is deleted.
constexpr char kTrimDatesSql[] =
    "DELETE FROM t_behavior_analysis WHERE op_date < (SELECT DISTINCT op_date FROM "
    "t_behavior_analysis ORDER BY op_date DESC LIMIT :keep,1);";
// Also removes finished rows that were not uploaded yet. The index counter is left as it is, so
// numbers do not start over.
constexpr char kClearSql[] = "DELETE FROM t_behavior_analysis;";
// The prefix is bound with its "%", "_" and "\" escaped.
constexpr char kRankByTimeSql[] =
    "select op_date,op_time,page_id,page_name,sum(op_num) as all_op_num,op_param,static_info "
    "from t_behavior_analysis WHERE oper_type='PageChange' AND page_id like :pre_name ESCAPE "
    "'\\' group by page_id ORDER BY op_date||op_time DESC;";
// Same columns in the same order as kRankByTimeSql, since Ranking reads both results by position.
// Rows written before oper_type existed hold '' there and stay out of the ranking.
constexpr char kRankByNumSql[] =
    "select op_date,op_time,page_id,page_name,sum(op_num) as all_op_num,op_param,static_info "
    "from t_behavior_analysis WHERE oper_type='PageChange' AND page_id like :pre_name ESCAPE "
    "'\\' group by page_id ORDER BY all_op_num DESC;";

// The handlers of this service log and carry on: a failing database costs statistics but does not
// disturb the caller.
void LogSqlite(const CSQLiteException& e) {
    XLOG(XLOG_WARN, 0, kLogSqlite, e.what(), e.Code());
}

// Lets option texts and JSON texts that may be null go straight into std::string and strcmp-like
// calls, which do not accept null.
const char* Safe(const char* psz) {
    return psz != nullptr ? psz : "";
}

// Hands out the seconds and the broken-down time of one and the same instant. Two separate clock
// reads could fall on either side of a second or of midnight, and the stored date would not fit
// the computed stay.
struct tm LocalNow(time_t* pNow = nullptr) {
    time_t now = time(nullptr);
    if (pNow != nullptr) *pNow = now;
    struct tm t {};
    localtime_r(&now, &t);
    return t;
}

// Serves three numbers and a short result only: snprintf cuts whatever does not fit into the 32
// bytes.
std::string Format(const char* pszFormat, int a, int b, int c) {
    char sz[32];
    snprintf(sz, sizeof(sz), pszFormat, a, b, c);
    return sz;
}
// Zero-padded with the year first, so that comparing these texts, as the SQL does with op_date,
// also orders the dates.
std::string DateOf(const struct tm& t) {
    return Format("%04d-%02d-%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
}
std::string TimeOf(const struct tm& t) {
    return Format("%02d:%02d:%02d", t.tm_hour, t.tm_min, t.tm_sec);
}

// Seconds since 1970 of a local "YYYY-MM-DD" and "HH:MM:SS" (-1 when
// unreadable).
int64_t SecondsOf(const std::string& date, const std::string& time) {
    // Zeroed first because sscanf fills only six of the fields and mktime reads the others too.
    struct tm t {};
    if (sscanf(date.c_str(), "%d-%d-%d", &t.tm_year, &t.tm_mon, &t.tm_mday) != 3) return -1;
    if (sscanf(time.c_str(), "%d:%d:%d", &t.tm_hour, &t.tm_min, &t.tm_sec) != 3) return -1;
    // struct tm counts years from 1900 and months from 0, so "2024-03-05" becomes 124 and 2.
    t.tm_year -= 1900;
    t.tm_mon -= 1;
    // Leaves it to mktime to find out whether summer time applied at that moment; a 0 here would
    // shift summer times by the offset.
    t.tm_isdst = -1;
    return static_cast<int64_t>(mktime(&t));
}

// Turns stored dates and times into the upload form: "2024-03-05" without '-' gives "20240305",
// and "09:07:00" without ':' gives "090700".
std::string Without(std::string text, char c) {
    std::string out;
    for (char ch : text)
        if (ch != c) out += ch;
    return out;
}

// The prefix as a LIKE pattern that matches exactly the texts starting
// with it.
std::string LikePrefix(const char* pszPrefix) {
    std::string out;
    for (const char* p = Safe(pszPrefix); *p != '\0'; ++p) {
        // The backslash itself has to be escaped as well, since the ranking queries declare it as
        // their ESCAPE character. The prefix A_B gives A\_B% and so does not match the page AXB1.
        // An empty or null prefix gives a bare %, which matches every page.
        if (*p == '%' || *p == '_' || *p == '\\') out += '\\';
        out += *p;
    }
    return out + "%";
}

// The batch logged and compressed as it goes up; false (logged) when
// compressing failed.
bool ZipBatch(const std::string& json, std::string* pZipped) {
    // Logged before compressing, because the text can no longer be read from the job afterwards.
    XLOG(XLOG_INFO, 0, kLogBehaviorUpload, json.c_str());
    // Room for any text: a small batch may not shrink.
    uLongf nZip = compressBound(static_cast<uLong>(json.size()));
    pZipped->resize(nZip);
    // nZip goes in as the room available and comes back as the bytes written, which is why the
    // string is cut to it below. Without that cut the unused tail of the buffer would be sent
    // along.
    if (compress(reinterpret_cast<Bytef*>(pZipped->data()), &nZip,
                 reinterpret_cast<const Bytef*>(json.data()),
                 static_cast<uLong>(json.size())) != Z_OK) {
        XLOG(XLOG_WARN, 0, kLogZipFail);
        // Leaves no half-filled buffer behind for a caller that looks at the text after a failure.
        pZipped->clear();
        return false;
    }
    pZipped->resize(nZip);
    return true;
}

// A compact JSON object written member by member (texts in GBK).
class CJsonObjectText {
public:
    void Text(const char* pszKey, const std::string& value) {
        Key(pszKey);
        std::vector<char> buffer(value.size() * 6 + 8);
        const int n = clibJsonEscapeN(value.data(), static_cast<int>(value.size()), buffer.data(),
                                      static_cast<int>(buffer.size()), CP_GBK);
        m_text += '"';
        // An empty value, or one the escaper returns nothing for, is written as "", so the object
        // stays valid JSON and keeps its member.
        if (n > 0) m_text.append(buffer.data(), static_cast<size_t>(n));
        m_text += '"';
    }
    void Int(const char* pszKey, int64_t nValue) {
        // The key goes in first and brings its own comma, so every member writer has to start with
        // it.
        Key(pszKey);
        m_text += std::to_string(nValue);
    }
    // Adds the braces to a copy, so the members stay as they are and more could still follow.
    std::string Done() const { return "{" + m_text + "}"; }

private:
    // Puts the comma in front of every member but the first, judged by whether anything was
    // written yet. The key is not escaped and must therefore be plain text without quotes or
    // backslashes.
    void Key(const char* pszKey) {
        if (!m_text.empty()) m_text += ',';
        m_text += '"';
        m_text += pszKey;
        m_text += "\":";
    }
    std::string m_text;
};

using ixforms::CJsonRef;

std::string BehaviorMemberText(JsonNode* h, const char* pszName) {
    CJsonRef child(JsonGetChild(h, pszName, FALSE));
    // A missing member and a JSON null both read as empty text, so callers need only one test for
    // "not given".
    if (child.Get() == nullptr || JsonGetType(child.Get()) == JT_NULL) return {};
    return Safe(JsonGetText(child.Get(), TRUE));
}

// The element of an array at the index (null when none).
CJsonRef ElementAt(JsonNode* h, int nIndex) {
    // Accepts null, so lookups into nested arrays can be chained and tested once at the end.
    if (h == nullptr || JsonGetType(h) != JT_ARRAY) return {};
    TClibPosition pos = JsonGetFirstPos(h);
    for (int i = 0; pos != nullptr; ++i) {
        // JsonGetNext also moves the position on. Each element is put into a CJsonRef, including
        // those passed over on the way to the index, so that its reference is released.
        CJsonRef e(JsonGetNext(h, pos));
        if (i == nIndex) return e;
    }
    return {};
}

// Like BehaviorMemberText for arrays: an element that is absent or null gives empty text. Each
// call walks the array from its start, which is fine for the few fields of an entry.
std::string ElementText(JsonNode* h, int nIndex) {
    CJsonRef e(ElementAt(h, nIndex));
    if (e.Get() == nullptr || JsonGetType(e.Get()) == JT_NULL) return {};
    return Safe(JsonGetText(e.Get(), TRUE));
}

int ElementInt(JsonNode* h, int nIndex) {
    CJsonRef e(ElementAt(h, nIndex));
    return JsonAsInteger(e.Get());
}

// The recently viewed entries: key "%d#%s#%s" -> view count.
struct RecentState {
    // MD5 of the last text whose entries were uploaded; an identical text is then dropped before
    // it is parsed.
    std::string strMD5;
    // Highest count reported so far for each entry. Only the growth beyond it is reported next
    // time.
    std::map<std::string, int> mapReported;
    // Makes the saved file be read at most once per process; later calls work with the map in
    // memory.
    bool bLoaded = false;
};
RecentState& Recent() {
    static RecentState state;  // process-wide; main thread only
    return state;
}

}  // namespace

// Expects an array whose first element is an array starting with the numeric result: [[0,"OK"]]
// gives 0. Anything else returns false and leaves *pnCode untouched, so the caller can tell an
// unreadable answer from a refusal.
bool ReadUploadAnswerCode(const BYTE* pBody, int nLength, int* pnCode) {
    if (pBody == nullptr || nLength <= 0) return false;
    CJsonRef root(JsonParseBuffer(pBody, std::min(nLength, kAnswerPeek), CP_GBK, CP_GBK));
    CJsonRef first(ElementAt(root.Get(), 0));
    CJsonRef code(ElementAt(first.Get(), 0));
    // Insists on a number, so that a text or an object is not turned into 0, which would count as
    // success and delete rows.
    if (code.Get() == nullptr || JsonGetType(code.Get()) != JT_NUMBER) return false;
    *pnCode = JsonAsInteger(code.Get());
    return true;
}

// False means the text is no JSON at all; JSON that is not an array is accepted as a list without
// entries. An entry [1,"A","B","09:31",3] becomes the key "1#A#B", the time "09:31" and the count
// 3.
bool ReadRecentEntries(const char* pszText, int nLength, std::vector<RecentEntry>* pEntries) {
    pEntries->clear();
    CJsonRef list(JsonParseBuffer(pszText, nLength, CP_GBK, CP_GBK));
    if (list.Get() == nullptr) return false;
    if (JsonGetType(list.Get()) != JT_ARRAY) return true;
    TClibPosition pos = JsonGetFirstPos(list.Get());
    while (pos != nullptr) {
        CJsonRef e(JsonGetNext(list.Get(), pos));
        // The position has already moved on, so skipping an empty element does not repeat it.
        if (e.Get() == nullptr) continue;
        RecentEntry entry;
        entry.strKey = std::to_string(ElementInt(e.Get(), 0)) + "#" + ElementText(e.Get(), 1) +
                       "#" + ElementText(e.Get(), 2);
        entry.strTime = ElementText(e.Get(), 3);
        entry.nCount = ElementInt(e.Get(), 4);
        pEntries->push_back(std::move(entry));
    }
    return true;
}

CBehaviorAnalysisSvc::CBehaviorAnalysisSvc(IMBClient* pClient, IAppCore* pAppCore)
    : CDataServiceBase(pClient, pAppCore, "BehaviorAnalysisSvc", kServiceHookFirst) {
    // The lock guards the database, the index counter, the account and the range of the batch
    // under way. It is entered a second time by the same thread when SetUpTable runs inside the
    // constructor, so it has to be recursive.
    clibInitCriticalSection(TRUE, &m_csStatLock);
    if (pAppCore == nullptr) return;
    ILocalCfg* pSys = pAppCore->GetSystemCfg();
    CORE_VERIFY(pSys != NULL);
    if (pSys != nullptr) {
        // The default of -1 makes a missing setting read as off, both here and for PugCount.
        m_bSync = pSys->GetInt("Public", "BehaviorAnalysisSync", -1, FALSE) > 0;
        m_bPugCount = pSys->GetInt("Public", "PugCount", -1, FALSE) == 1;
        const int nCount = pSys->GetInt("Public", "CountGapTime", -1, FALSE);
        const int nUp = pSys->GetInt("Public", "UpGapTime", -1, FALSE);
        m_nCountGap = nCount > 0 ? static_cast<unsigned>(nCount) : 1;
        // The gaps are in seconds, as OnTimer compares this one with a difference of time()
        // values. Missing, zero or negative settings fall back to 480 here and 1 above, which also
        // keeps the modulo by m_nUpGap further down from dividing by zero.
        m_nUpGap = nUp > 0 ? static_cast<unsigned>(nUp) : 480;
    }
    TClibStr strTmp = pAppCore->GetTmpPath();
    m_pState = pAppCore->OpenCfg("datacache.json", 0, strTmp.Str(), FALSE);
    // Switched off, the service opens no database, hooks no events and starts no timer. The
    // methods below therefore have to cope with m_pDb being null.
    if (!IsOn()) return;

    {
        CAutoLock lock(&m_csStatLock);
        m_pDb = std::make_unique<BehaviorDb>();
        try {
            m_pDb->db.Open(std::string(strTmp.Str()) + DbFileName(), 5000);
            // SQLite no longer waits for the disk on each write. A crash of the process does no
            // harm, but a power cut can cost recent rows or damage the file, which is acceptable
            // for statistics.
            m_pDb->db.Exec("PRAGMA synchronous = OFF; ");
            // Has to come before the statements are prepared, since SQLite checks table and column
            // names at that point and several of them name the added columns.
            SetUpTable();
            m_pDb->maxIndex.Prepare(m_pDb->db,
                                    "SELECT max(op_index) AS op_index FROM t_behavior_analysis;");
            m_pDb->delOpen.Prepare(m_pDb->db, "DELETE FROM t_behavior_analysis WHERE cur_state=0;");
            m_pDb->batch.Prepare(m_pDb->db, kBatchSql);
            m_pDb->openVisit.Prepare(m_pDb->db, kOpenVisitSql);
            m_pDb->insert.Prepare(m_pDb->db, kInsertSql);
            m_pDb->update.Prepare(m_pDb->db, kUpdateSql);
            m_pDb->delBatch.Prepare(m_pDb->db, kDelBatchSql);
            m_pDb->finish.Prepare(m_pDb->db, kFinishSql);
            m_pDb->trimDates.Prepare(m_pDb->db, kTrimDatesSql);
            {
                // Resets the statement when the block ends, so the read is over before rows are
                // deleted below.
                CSQLiteResetGuard guard(m_pDb->maxIndex);
                if (m_pDb->maxIndex.Step())
                    m_iCurMaxIndex = static_cast<int>(m_pDb->maxIndex.ColumnInt64(0));
            }
            // A row with cur_state 0 at start belongs to a page that was open when the process
            // last ended. When it was left is unknown, so the row is dropped. The largest index is
            // read beforehand, so the numbers of the dropped rows are not given out again.
            m_pDb->delOpen.Execute();
            m_pDb->delOpen.Reset();
        } catch (const CSQLiteException& e) {
            LogSqlite(e);
        }
        // An empty or new table says nothing about numbers used earlier, so the saved maximum is
        // taken when it is higher. With nothing stored and 57 saved, the next row gets 58.
        if (m_iCurMaxIndex <= 1 && m_pState != nullptr) {
            const int nLast = m_pState->GetInt("Public", "BehaviorAnalysisLastMaxID", -1, FALSE);
            if (nLast > m_iCurMaxIndex) m_iCurMaxIndex = nLast;
        }
        // From here on the counter holds the next free index and not the last one used.
        ++m_iCurMaxIndex;
    }
    // Follows the database set-up, so that an event arriving at once finds the service ready.
    pAppCore->AddGlobalEventHook(this);
    m_bHooked = true;
    if (m_bSync) {
        srand(static_cast<unsigned>(time(nullptr)));
        // Spreads the uploads of many devices started together: the default 480 becomes a value
        // from 480 to 959. The changed gap is used both as the timer period and as the minimum age
        // in OnTimer.
        m_nUpGap += static_cast<unsigned>(rand()) % m_nUpGap;
        m_nUploadTimer.store(SetServiceTimer(static_cast<int>(m_nUpGap), this));
    }
    // Runs even with uploads switched off, because the count pass also keeps the table from
    // growing without limit.
    m_nCountTimer.store(SetServiceTimer(static_cast<int>(m_nCountGap), this));
    if (m_pState != nullptr) {
        m_nLastSyncTime.store(
            m_pState->GetInt("Public", "BehaviorAnalysisLastSyncTime", -1, FALSE));
        m_nLastPost = m_pState->GetInt("Public", "BehaviorAnalysisLastSyncPost", -1, FALSE);
        m_nBatchStart = m_nLastPost;
    }
}

CBehaviorAnalysisSvc::~CBehaviorAnalysisSvc() {
    // No timer call or answer may reach the service once its database goes.
    if (const uint32_t nId = m_nUploadTimer.exchange(0)) KillServiceTimer(nId);
    if (const uint32_t nId = m_nCountTimer.exchange(0)) KillServiceTimer(nId);
    // Mirrors the constructor, which hooks only after its early returns; without the flag a hook
    // that was never added would be removed.
    if (m_bHooked && GetAppCore() != nullptr) GetAppCore()->DelGlobalEventHook(this);
    {
        CAutoLock lock(&m_csStatLock);
        // Done under the lock, so a call still working on the database on another thread finishes
        // first.
        m_pDb.reset();
    }
    DeleteCriticalSection(&m_csStatLock);
}

const ServiceClassRecord* CBehaviorAnalysisSvc::GetClassRecord() {
    static const ServiceClassRecord record = {"CBehaviorAnalysisSvc", "BehaviorAnalysisSvc",
                                              &CreateServiceOf<CBehaviorAnalysisSvc>};
    return &record;
}

void CBehaviorAnalysisSvc::SetUpTable() {
    CAutoLock lock(&m_csStatLock);
    // Table creation and column checks both start from what the file holds, so running this on
    // every start changes nothing in an up-to-date file.
    if (!m_pDb->db.TableExists("t_behavior_analysis")) {
        try {
            m_pDb->db.Exec(kCreateTable);
        } catch (const CSQLiteException&) {
            XLOG(XLOG_WARN, 0, kLogCreateFail);
            return;
        }
    }
    for (const AddedColumn& column : kAddedColumns) {
        if (platform::SQLiteTableHasColumn(m_pDb->db, "t_behavior_analysis", column.pszName))
            continue;
        try {
            m_pDb->db.Exec(column.pszAlter);
        } catch (const CSQLiteException&) {
            XLOG(XLOG_WARN, 0, kLogAlterFail, column.pszName);
            // Stops at the first failure. The columns already added stay, and the next start finds
            // the missing ones again and retries from there.
            return;
        }
        XLOG(XLOG_INFO, 0, kLogAlterDone, column.pszName);
    }
}

void CBehaviorAnalysisSvc::SetState(const char* pszKey, int nValue) {
    if (m_pState != nullptr) m_pState->SetInt("Public", pszKey, nValue, -1, TRUE);
}

// Returns a copy made under the lock, so the caller can use it while SetOptV stores another
// account.
std::string CBehaviorAnalysisSvc::Account() {
    CAutoLock lock(&m_csStatLock);
    return m_strAccount;
}

// Empty when there is no client. The client is held only for the length of this call.
std::string CBehaviorAnalysisSvc::LoginName() {
    std::string name;
    if (const IMBClientPtr pClient = TakeClient()) {
        TClibStr str = pClient->GetUserID();
        name = str.Str();
    }
    return name;
}

std::string CBehaviorAnalysisSvc::DeviceID() {
    IAppInfo* pInfo = GetAppCore() != nullptr ? GetAppCore()->GetAppInfo() : nullptr;
    if (pInfo == nullptr) return {};
    TClibStr str = pInfo->GetMachineInfo();
    std::string text = str.Str();
    size_t nAt = 0;
    // Steps over twelve semicolons to reach the thirteenth field of the machine text. With fewer
    // separators the search ends at npos and the device id stays empty.
    for (int i = 0; i < 12 && nAt != std::string::npos; ++i) {
        nAt = text.find(';', nAt);
        if (nAt != std::string::npos) ++nAt;
    }
    if (nAt == std::string::npos) return {};
    // If no semicolon follows, find gives npos; the length is then larger than the rest, and
    // substr simply takes everything to the end.
    std::string field = text.substr(nAt, text.find(';', nAt) - nAt);
    return field.substr(0, 127);
}

// ---- Options ----------------------------------------------------------------

int CBehaviorAnalysisSvc::SetOptV(const char* pszKey, va_list args) {
    if (pszKey == nullptr) return 1;
    const std::string key = pszKey;
    const bool bOurs = key == "ClientOperInfo" || key == "ClientLoginInfo" ||
                       key == "PCClientOperInfo" || key == "Account" || key == "Clear" ||
                       key == "RecentBrowsing";
    // Off, the service still claims its own keys with 0, without reading their arguments. Keys it
    // does not know go on to the base class in either state.
    if (!IsOn() && (bOurs || key == "SetCurClient")) return 0;
    // Captures the argument list by reference, so every call moves it on by one text. The calls
    // below must therefore stay in the order the caller passes the values, each as its own
    // statement, as the order inside one argument list is not fixed.
    auto text = [&args]() { return Safe(va_arg(args, const char*)); };
    if (key == "ClientOperInfo") {
        const char* pszPageID = text();
        const char* pszPageName = text();
        const char* pszFuncID = text();
        const char* pszFuncName = text();
        const char* pszOper = text();
        const char* pszParam = text();
        // Read and dropped: the value is not used here, but the list has to move past it to reach
        // the action.
        va_arg(args, int);
        const int nAction = va_arg(args, int);
        const char* pszOther = text();
        // The bridge passes nine values; its visits count (pug count 1).
        ClientOperInfo(pszPageID, pszPageName, pszFuncID, pszFuncName, pszOper, pszParam, nAction,
                       pszOther, 1);
        return 0;
    }
    if (key == "ClientLoginInfo") {
        const char* pszFuncID = text();
        // Skips the second text so that the next call gets the parameter.
        text();
        const char* pszParam = text();
        LoginRecord("login", pszFuncID, pszParam);
        return 0;
    }
    if (key == "PCClientOperInfo") {
        PCClientOperInfo(text());
        return 0;
    }
    if (key == "Account") {
        // Held while the member is assigned, as Account() may be copying it.
        CAutoLock lock(&m_csStatLock);
        m_strAccount = text();
        return 0;
    }
    if (key == "Clear") {
        ClearTable();
        return 0;
    }
    if (key == "RecentBrowsing") {
        const char* pszText = text();
        const int nLength = va_arg(args, int);
        return RecentBrowsing(pszText, nLength);
    }
    return CDataServiceBase::SetOptV(pszKey, args);
}

int CBehaviorAnalysisSvc::GetOpt(const char* pszKey, ...) {
    const std::string key = Safe(pszKey);
    if (key == "QueryPugByTime" || key == "QueryPugByOpNum") {
        va_list args;
        va_start(args, pszKey);
        // The callers pass the prefix, the output buffer and its size, in this order and after the
        // key.
        const char* pszPrefix = va_arg(args, const char*);
        char* pszOut = va_arg(args, char*);
        const int nSize = va_arg(args, int);
        va_end(args);
        Ranking(key == "QueryPugByTime", pszPrefix, pszOut, nSize);
        return 0;
    }
    // A null key arrives here as empty text and is logged like any unknown one. The result is 0 in
    // every case, so it does not tell whether a key exists.
    XLOG(XLOG_WARN, 0, kLogNoKey, key.c_str());
    return 0;
}

void CBehaviorAnalysisSvc::ClearTable() {
    CAutoLock lock(&m_csStatLock);
    if (m_pDb == nullptr) return;
    try {
        m_pDb->db.Exec(kClearSql);
    } catch (const CSQLiteException& e) {
        LogSqlite(e);
    }
}

void CBehaviorAnalysisSvc::ClientOperInfo(const char* pszPageID, const char* pszPageName,
                                          const char* pszFuncID, const char* pszFuncName,
                                          const char* pszOper, const char* pszParam, int nAction,
                                          const char* pszOtherParam, int nPugCount) {
    // Commands and Init are single events without a stay. They are stored at once and leave the
    // remembered page alone, so its visit goes on.
    if (strcasecmp(pszOper, "CMD") == 0 || strcasecmp(pszOper, "Init") == 0) {
        AddClientOperInfo("Phone", pszPageID, pszPageName, pszFuncID, pszOper, pszParam, 0,
                          pszOtherParam, 1);
        return;
    }
    // Slot 0 holds the plain page id and slot 7 the id its row was stored under, which may carry
    // the previous page in front. The other slots hold the remaining texts of the last page.
    std::string* last = m_aLastPage;
    if (!last[0].empty() && !last[1].empty()) {
        // Action 1 closes the visit of the last page before the new one opens. It has to use slot
        // 7 and the old function and parameter, as the open row is looked up by exactly these.
        // This must happen before the slots are overwritten below.
        AddClientOperInfo("Phone", last[7].c_str(), last[1].c_str(), last[2].c_str(),
                          last[4].c_str(), last[5].c_str(), 1, last[6].c_str(), 1);
    }
    const std::string previous = last[0];
    std::string pageID = pszPageID;
    // With action 1 the page is stored together with where it was reached from: coming from A to B
    // gives "A|B". Slot 0 still gets the plain "B", so the next id reads "B|C" and the chain does
    // not grow.
    if (!previous.empty() && nAction == 1) pageID = previous + "|" + pszPageID;
    last[0] = pszPageID;
    last[1] = pszPageName;
    last[2] = pszFuncID;
    last[3] = pszFuncName;
    last[4] = pszOper;
    last[5] = pszParam;
    last[6] = pszOtherParam;
    last[7] = pageID;
    AddClientOperInfo("Phone", pageID.c_str(), pszPageName, pszFuncID, pszOper, pszParam, 0,
                      pszOtherParam, nPugCount == 1 ? 1 : 0);
}

void CBehaviorAnalysisSvc::AddClientOperInfo(const char* pszFuncType, const char* pszPageID,
                                             const char* pszPageName, const char* pszFuncID,
                                             const char* pszOper, const char* pszParam, int nAction,
                                             const char* pszOtherParam, int nPugCount) {
    if (!IsOn()) return;
    // Held from the lookup to the insert, so that no other thread can open the same visit or take
    // the same index in between.
    CAutoLock lock(&m_csStatLock);
    if (m_pDb == nullptr) return;
    XLOG(XLOG_INFO, 0,
         "AddClientOperInfo(pageid=%s;funcid=%s;Oper=%s,Param=%s,Action=%d,OtherParam=%s,"
         "m_iCurMaxIndex=%d)",
         pszPageID, pszFuncID, pszOper, pszParam, nAction, pszOtherParam, m_iCurMaxIndex);
    time_t now = 0;
    const struct tm t = LocalNow(&now);
    try {
        bool bDone = false;
        // Only page changes have a row that can be continued; everything else goes straight to the
        // insert.
        if (strstr(pszOper, "PageChange") != nullptr) {
            CSQLiteStmt& find = m_pDb->openVisit;
            CSQLiteResetGuard guard(find);
            find.BindText(":page_id", pszPageID);
            find.BindText(":func_id", pszFuncID);
            find.BindText(":op_param", pszParam);
            if (find.Step()) {
                const int nIndex = static_cast<int>(find.ColumnInt64(0));
                std::string date = find.ColumnText(1);
                std::string time = find.ColumnText(2);
                const std::string start = find.ColumnText(3);
                int64_t nStay = find.ColumnInt64(4);
                int64_t nNum = find.ColumnInt64(5);
                int nEnd = 0;
                // Leaving a page adds the time since it was last opened. Opened at 10:00:00 and
                // left at 10:00:30 gives 30; reopened at 10:05:00 and left at 10:05:10 gives 40,
                // in the same row. op_date and op_time are not moved here.
                if (nAction == 1) {
                    const int64_t nSince = SecondsOf(date, time);
                    // An unreadable time (-1) or a clock set back adds nothing, so the stay cannot
                    // shrink or jump to a huge value.
                    if (nSince >= 0 && now > nSince) nStay += now - nSince;
                    const int64_t nStart = SecondsOf(start.substr(0, 10), start.substr(11));
                    // Once the row is older than the count gap it is finished on leaving and the
                    // next visit starts a new row. A younger one stays open to be continued, and
                    // CountPass finishes it later if nobody returns.
                    if (nStart >= 0 && now - nStart > static_cast<int64_t>(m_nCountGap)) nEnd = 1;
                } else if (nAction == 0) {
                    // Reopening restarts the clock for the stay and counts one more visit. nEnd
                    // stays 0 and cur_state goes back to 0, which keeps CountPass away from the
                    // row.
                    date = DateOf(t);
                    time = TimeOf(t);
                    ++nNum;
                }
                CSQLiteStmt& update = m_pDb->update;
                CSQLiteResetGuard guardUpdate(update);
                update.BindInt64(":stay_time", nStay);
                update.BindText(":op_date", date);
                update.BindText(":op_time", time);
                update.BindInt64(":op_num", nNum);
                update.BindInt(":end_flag", nEnd);
                // Works as the state directly because the callers pass 0 for opening and 1 for
                // leaving.
                update.BindInt(":cur_state", nAction);
                update.BindInt(":op_index", nIndex);
                update.Execute();
                bDone = true;
            }
        }
        // Leaving a page that has no open row is ignored, as there is no opening time to measure
        // from.
        if (!bDone && nAction != 1) {
            const bool bCmd = strcasecmp(pszOper, "Cmd") == 0;
            const bool bInit = strcasecmp(pszOper, "Init") == 0;
            const bool bFinished = bCmd || bInit;
            CSQLiteStmt& insert = m_pDb->insert;
            CSQLiteResetGuard guard(insert);
            // The counter is raised only after the insert succeeded, so a failed insert leaves its
            // number for the next row.
            insert.BindInt(":op_index", m_iCurMaxIndex);
            insert.BindText(":qimid", LoginName());
            insert.BindText(":count_start_time", DateOf(t) + " " + TimeOf(t));
            insert.BindText(":op_date", DateOf(t));
            insert.BindText(":op_time", TimeOf(t));
            insert.BindText(":static_info", pszOtherParam);
            insert.BindText(":page_id", pszPageID);
            insert.BindText(":page_name", pszPageName);
            insert.BindText(":func_id", pszFuncID);
            insert.BindText(":func_type", pszFuncType);
            // "1" is what the lookup of open visits asks for; commands get "2" and Init "3", so
            // they are not found as a visit.
            insert.BindText(":operation", bCmd ? "2" : bInit ? "3" : "1");
            insert.BindInt(":stay_time", bFinished ? 1 : 0);
            insert.BindText(":op_param", pszParam);
            insert.BindInt(":op_num", 1);
            // Commands and Init are born finished, with a stay of 1, and go up with the next
            // batch. Page rows start open with a stay of 0.
            insert.BindInt(":end_flag", bFinished ? 1 : 0);
            insert.BindInt(":cur_state", bFinished ? 1 : 0);
            insert.BindInt(":pug_count", nPugCount != 0 ? 1 : 0);
            insert.BindText(":oper_type", pszOper);
            insert.Execute();
            ++m_iCurMaxIndex;
        }
    } catch (const CSQLiteException& e) {
        LogSqlite(e);
    }
    XLOG(XLOG_INFO, 0,
         "AddClientOperInfo End(pageid=%s;funcid=%s;Oper=%s,Param=%s,Action=%d,OtherParam=%s,"
         "m_iCurMaxIndex=%d)",
         pszPageID, pszFuncID, pszOper, pszParam, nAction, pszOtherParam, m_iCurMaxIndex);
}

void CBehaviorAnalysisSvc::PCClientOperInfo(const char* pszJson) {
    CJsonRef root(JsonParseText(pszJson, CP_GBK, CP_GBK));
    if (root.Get() == nullptr || JsonGetType(root.Get()) != JT_OBJECT) return;
    auto member = [](JsonNode* h, const char* pszName) { return BehaviorMemberText(h, pszName); };
    const std::string oper = member(root.Get(), "OperType");
    const std::string funcType = member(root.Get(), "FuncType");
    // Takes every field from the JSON object it is given but the operation from the caller, so the
    // same code can close the old page and open the new one.
    auto add = [&](JsonNode* h, const char* pszOper, int nAction) {
        AddClientOperInfo(member(h, "FuncType").c_str(), member(h, "PageID").c_str(),
                          member(h, "PageName").c_str(), member(h, "FuncID").c_str(), pszOper,
                          member(h, "OperParam").c_str(), nAction, member(h, "StaticInfo").c_str(),
                          1);
    };
    if (strcasecmp(oper.c_str(), "CMD") == 0 || strcasecmp(oper.c_str(), "Init") == 0) {
        add(root.Get(), oper.c_str(), 0);
        return;
    }
    if (funcType == "Login") {
        LoginRecord(member(root.Get(), "PageID").c_str(), member(root.Get(), "FuncID").c_str(),
                    member(root.Get(), "OperParam").c_str());
        return;
    }
    // Each FuncType has its own last page, so switching pages in one part does not end the visit
    // in another.
    auto it = m_mapLastDesktopPage.find(funcType);
    if (it != m_mapLastDesktopPage.end()) {
        // The previous message was kept as text and is parsed again here, which yields exactly the
        // page, function and parameter its row was opened with.
        CJsonRef previous(JsonParseText(it->second.c_str(), CP_GBK, CP_GBK));
        if (previous.Get() != nullptr) add(previous.Get(), "PageChange", 1);
    }
    add(root.Get(), "PageChange", 0);
    // Stored after the old entry was used; the other way round the new page would be closed at
    // once.
    m_mapLastDesktopPage[funcType] = pszJson;
}

// ---- Uploads ------------------------------------------------------------------

void CBehaviorAnalysisSvc::SendUbaJob(const char* pszName, const std::string& body) {
    const ISessionPtr pSession = TakeSession();
    if (pSession == nullptr) return;
    if (const IJobPtr pJob =
            IJobPtr::Adopt(pSession->CreateJob("CTAJob_InetTQL", 0, kJobTypeRequest))) {
        pJob->Set("Name", pszName);
        // The size is passed along because compressed data may contain zero bytes and cannot be
        // measured as a C string.
        pJob->Set("Body", body.data(), static_cast<int>(body.size()));
        SendJob(pJob.Get(), 0);
    }
}

void CBehaviorAnalysisSvc::LoginRecord(const char* pszPageID, const char* pszFuncID,
                                       const char* pszParam) {
    IMBClientPtr pClient = TakeClient();
    ISessionPtr pSession = TakeSession();
    const bool bReady = pClient != nullptr && pSession != nullptr;
    // Client and session were taken only to see that both exist. They are released before the
    // record is built; LoginName and SendUbaJob take them again for themselves.
    pClient.Reset();
    pSession.Reset();
    if (!bReady || GetAppCore() == nullptr) return;

    const struct tm t = LocalNow();
    IAppInfo* pInfo = GetAppCore()->GetAppInfo();
    std::string machine;
    if (pInfo != nullptr) {
        TClibStr str = pInfo->GetMachineInfo();
        machine = str.Str();
    }
    CJsonObjectText info;
    info.Text("MachineInfo", machine);
    info.Int("network_status", GetAppCore()->GetNetType());
    info.Int("IfReConnect", m_nReConnect.load());

    std::string account;
    {
        CJsonRef param(JsonParseText(pszParam, CP_GBK, CP_GBK));
        if (param.Get() != nullptr && JsonGetType(param.Get()) == JT_OBJECT)
            account = BehaviorMemberText(param.Get(), "account");
    }
    // An account named in the parameter wins over the one set through the "Account" option, which
    // serves as the fallback.
    if (account.empty()) account = Account();
    auto region = [this](const char* pszKey) {
        // Starts as an empty text, so without a state file the region fields go up empty.
        char sz[128] = "";
        if (m_pState != nullptr) m_pState->GetString("Region", pszKey, sz, sizeof(sz), -1, FALSE);
        return std::string(sz);
    };
    CJsonObjectText row;
    {
        CAutoLock lock(&m_csStatLock);
        // Login records do not go into the table, but they share its numbering, so an index is
        // used once across both. The stored rows may therefore have gaps in their indexes.
        row.Int("op_index", m_iCurMaxIndex++);
    }
    row.Text("qimid", LoginName());
    row.Text("op_date", Without(DateOf(t), '-'));
    row.Text("op_time", Without(TimeOf(t), ':'));
    row.Text("static_info", info.Done());
    row.Text("page_id", pszPageID);
    row.Text("func_id", pszFuncID);
    row.Text("operation", "1");
    row.Int("stay_time", 0);
    row.Text("op_param", pszParam);
    row.Text("account", account);
    row.Text("DeviceID", DeviceID());
    row.Text("Area", region("region"));
    row.Text("City", region("city"));
    row.Text("Country", region("country"));
    row.Text("ISP", region("isp"));
    // One row, wrapped as an array like the batches, but sent uncompressed.
    SendUbaJob("UBA:client_login_info", "[" + row.Done() + "]");
}

void CBehaviorAnalysisSvc::CollectBatch() {
    if (GetAppCore() == nullptr || GetAppCore()->GetNetType() != 1 || !m_bSync) return;
    IMBClientPtr pClient = TakeClient();
    ISessionPtr pSession = TakeSession();
    const bool bReady = pClient != nullptr && pSession != nullptr;
    pClient.Reset();
    pSession.Reset();
    if (!bReady) return;

    std::string zipped;
    const int nRows = BuildBatch(&zipped);
    // The next batch is not asked for here but by OnUploadAnswer, once the server accepted this
    // one. 450 finished rows thus go up as 200, 200 and 50.
    if (nRows > 0) {
        SendUbaJob("UBA:client_op_info", zipped);
        return;
    }
    if (nRows < 0) return;
    const int64_t nNow = time(nullptr);
    // Only an empty result counts as synchronised. While rows are waiting or a batch failed to
    // build, the old time stays, so the next timer call tries again and does not wait for another
    // full gap.
    m_nLastSyncTime.store(nNow);
    SetState("BehaviorAnalysisLastSyncTime", static_cast<int>(nNow));
}

int CBehaviorAnalysisSvc::BuildBatch(std::string* pZipped) {
    pZipped->clear();
    if (GetAppCore() == nullptr) return -1;
    const std::string loginName = LoginName();
    // Account, device and machine texts are collected before the lock is taken, so it is held only
    // for the database work.
    std::string account = Account();
    if (account.empty()) account = loginName;
    const std::string device = DeviceID();
    std::string machine;
    if (IAppInfo* pInfo = GetAppCore()->GetAppInfo()) {
        TClibStr str = pInfo->GetMachineInfo();
        machine = str.Str();
    }
    std::string json;
    int nRows = 0;
    {
        CAutoLock lock(&m_csStatLock);
        if (m_pDb == nullptr) return -1;
        try {
            CSQLiteStmt& batch = m_pDb->batch;
            CSQLiteResetGuard guard(batch);
            // Bound to the next free index, so every stored row lies below it and the limit of 200
            // decides the size of the batch.
            batch.BindInt(":op_index", m_iCurMaxIndex);
            while (batch.Step()) {
                const int nIndex = static_cast<int>(batch.ColumnInt64(0));
                // First and last index are kept for OnUploadAnswer, which deletes by this range.
                // The rows come in ascending order, so the last one read is also the largest.
                if (nRows == 0) m_nBatchStart = nIndex;
                m_nBatchEnd = nIndex;
                CJsonObjectText row;
                // Machine and network are the same for the whole batch and are written into its
                // first row only.
                if (nRows == 0) {
                    row.Text("machine_info", machine);
                    row.Int("network_status", GetAppCore()->GetNetType());
                }
                // The numbers are positions in the select list of kBatchSql: 9 is op_num, 10
                // operation, 11 stay_time. Changing that list means changing them here.
                const std::string operation = batch.ColumnText(10);
                const std::string num = batch.ColumnText(9);
                const std::string qimid = batch.ColumnText(1);
                row.Int("stay_time", batch.ColumnInt64(11));
                row.Int("op_index", nIndex);
                row.Int("operation", operation.empty() ? 1 : atoi(operation.c_str()));
                // A row written while no user was known takes the present login name.
                row.Text("qimid", qimid.empty() ? loginName : qimid);
                row.Text("account", account);
                row.Text("op_date", Without(batch.ColumnText(2), '-'));
                row.Text("op_time", Without(batch.ColumnText(3), ':'));
                row.Text("static_info", batch.ColumnText(4));
                row.Text("page_id", batch.ColumnText(5));
                row.Text("page_name", batch.ColumnText(6));
                row.Text("func_id", batch.ColumnText(7));
                row.Text("op_param", batch.ColumnText(8));
                row.Int("op_num", num.empty() ? 1 : atoi(num.c_str()));
                row.Text("DeviceID", device);
                json += nRows == 0 ? '[' : ',';
                json += row.Done();
                ++nRows;
            }
        } catch (const CSQLiteException& e) {
            LogSqlite(e);
            return -1;
        }
    }
    if (nRows == 0) return 0;
    // 0 stands for nothing to send and -1 for a failure; CollectBatch treats the two differently.
    return ZipBatch(json + "]", pZipped) ? nRows : -1;
}

void CBehaviorAnalysisSvc::UploadBatch(const std::string& json) {
    std::string zipped;
    if (ZipBatch(json, &zipped)) SendUbaJob("UBA:client_op_info", zipped);
}

void CBehaviorAnalysisSvc::OnJobData(qim::verav::IJob*, const char*, const char* pszName,
                                     const BYTE* pBody, int nLength, uint64_t) {
    // Answers to other jobs, such as login records, have nothing to delete and are passed over.
    if (pszName != nullptr && strcmp(pszName, "UBA:client_op_info") == 0)
        OnUploadAnswer(pBody, nLength);
}

// Needs no clean-up: the rows of a failed upload were not deleted, so a later timer call sends
// them again.
bool CBehaviorAnalysisSvc::OnJobError(qim::verav::IJob*, const char*, const char*, int, const char*,
                                      uint64_t) {
    return true;
}

void CBehaviorAnalysisSvc::OnUploadAnswer(const BYTE* pBody, int nLength) {
    int nCode = -1;
    // Any refusal or unreadable answer leaves the rows in the table for another attempt.
    if (!ReadUploadAnswerCode(pBody, nLength, &nCode) || nCode != 0) return;
    int nStart = 0, nEnd = 0, nDeleted = 0;
    bool bFailed = false;
    {
        CAutoLock lock(&m_csStatLock);
        m_nLastPost = m_nBatchStart;
        nStart = m_nBatchStart;
        nEnd = m_nBatchEnd;
        SetState("BehaviorAnalysisLastSyncPost", m_nLastPost);
        // With PugCount on, uploaded rows are kept for the rankings and CountPass trims them by
        // date. No further batch is started from here in that case.
        if (m_bPugCount || m_pDb == nullptr) return;
        try {
            CSQLiteStmt& del = m_pDb->delBatch;
            CSQLiteResetGuard guard(del);
            del.BindInt(":op_index_start", nStart);
            del.BindInt(":op_index_end", nEnd);
            del.Execute();
            // Read while the lock is still held, as another statement on the same connection would
            // replace the number.
            nDeleted = m_pDb->db.Changes();
        } catch (const CSQLiteException& e) {
            LogSqlite(e);
            bFailed = true;
        }
    }
    if (bFailed) {
        // Rows that cannot be deleted would go up again with every batch. Uploading and both
        // timers are therefore stopped for the rest of this run and the table is emptied.
        m_bSync = false;
        if (const uint32_t nId = m_nUploadTimer.exchange(0)) KillServiceTimer(nId);
        if (const uint32_t nId = m_nCountTimer.exchange(0)) KillServiceTimer(nId);
        XLOG(XLOG_WARN, 0, kLogStopStat);
        ClearTable();
        return;
    }
    XLOG(XLOG_INFO, 0, kLogDeleted, nStart, nEnd, nDeleted);
    // Outside the lock, since it builds and sends the next batch. If nothing was deleted the same
    // rows would be collected again, so the chain ends here and does not run in circles.
    if (nDeleted > 0) CollectBatch();
}

// ---- Recently viewed, ranking, timers -------------------------------------------

int CBehaviorAnalysisSvc::RecentBrowsing(const char* pszText, int nLength) {
    if (nLength < 0) nLength = 0;
    // Ends at the given length or at the first zero byte, whichever comes first, so the text need
    // not be terminated.
    const std::string received(pszText, strnlen(pszText, static_cast<size_t>(nLength)));
    RecentState& state = Recent();
    char szMD5[40] = "";
    clibMD5HexOfBuffer(received.data(), static_cast<int>(received.size()), szMD5);
    if (strcasecmp(szMD5, state.strMD5.c_str()) == 0) return 0;

    const std::string path =
        std::string(GetAppCore() != nullptr ? GetAppCore()->GetTmpPath().Str() : "") +
        "RecentBrowsingLast.dat";
    if (!state.bLoaded && m_pState != nullptr) {
        state.bLoaded = true;
        const time_t nLast = m_pState->GetInt("Public", "RecentBrowsingLastSyncTime", -1, FALSE);
        struct tm last {};
        localtime_r(&nLast, &last);
        // The saved counts are restored only if they were written today. After a restart on a
        // later day the map starts empty and every entry counts as new.
        if (nLast > 0 && DateOf(last) == DateOf(LocalNow())) {
            TClibArray<BYTE> data;
            std::vector<RecentEntry> saved;
            if (ReadWholeFile(data, path.c_str()) && data.GetSize() > 0 &&
                ReadRecentEntries(reinterpret_cast<const char*>(data.GetData()),
                                  static_cast<int>(data.GetSize()), &saved)) {
                for (const RecentEntry& e : saved)
                    state.mapReported[e.strKey] = e.nCount;
            }
        }
    }
    std::vector<RecentEntry> entries;
    if (!ReadRecentEntries(received.data(), static_cast<int>(received.size()), &entries)) return 1;

    const struct tm t = LocalNow();
    const std::string loginName = LoginName();
    std::string account = Account();
    if (account.empty()) account = loginName;
    const std::string device = DeviceID();
    std::string batch;
    for (size_t i = 0; i < entries.size(); ++i) {
        const std::string& key = entries[i].strKey;
        const int nCount = entries[i].nCount;
        auto it = state.mapReported.find(key);
        // Only entries that are new or whose count grew are reported; equal and lower counts are
        // passed over and do not lower the remembered value.
        if (it == state.mapReported.end() || it->second < nCount) {
            const int nPrevious = it == state.mapReported.end() ? 0 : it->second;
            state.mapReported[key] = nCount;
            CJsonObjectText row;
            // An entry seen for the first time goes up with 0, a known one with its growth: 3
            // reported before and 5 now gives 2. The iterator was taken before the map was
            // changed, and inserting into a std::map leaves it valid.
            row.Int("stay_time", it == state.mapReported.end() ? 0 : nCount - nPrevious);
            {
                CAutoLock lock(&m_csStatLock);
                row.Int("op_index", m_iCurMaxIndex++);
            }
            row.Text("qimid", loginName);
            row.Text("account", account);
            row.Text("op_date", Without(DateOf(t), '-'));
            // The list gives hours and minutes; the added "00" supplies the seconds, so "09:31"
            // becomes "093100".
            row.Text("op_time", Without(entries[i].strTime, ':') + "00");
            row.Text("static_info", "");
            row.Text("page_id", "HQGG");
            row.Text("func_id", "HQGG");
            row.Int("operation", 1);
            row.Text("op_param", key);
            row.Int("op_num", 1);
            row.Text("DeviceID", device);
            batch += (batch.empty() ? "[" : ",") + row.Done();
            if (i != 0 && i % kBatchRows == 0) {
                UploadBatch(batch + "]");
                batch.clear();
            }
        }
    }
    if (!batch.empty()) {
        UploadBatch(batch + "]");
        // Digest, time and file are written only after rows went out at the end. A text that
        // brings nothing new leaves them as they were, and walking it again yields no rows because
        // of the map.
        state.strMD5 = szMD5;
        SetState("RecentBrowsingLastSyncTime", static_cast<int>(time(nullptr)));
        WriteWholeFile(path, received);
    }
    return 0;
}

void CBehaviorAnalysisSvc::Ranking(bool bByTime, const char* pszPrefix, char* pszOut, int nSize) {
    if (pszOut == nullptr || nSize <= 0) return;
    std::string json = "[";
    {
        CAutoLock lock(&m_csStatLock);
        if (m_pDb != nullptr) {
            try {
                // Prepared per call, as rankings are asked for on demand, and local to the block,
                // so it is finalized while the lock is still held.
                CSQLiteStmt query;
                query.Prepare(m_pDb->db, bByTime ? kRankByTimeSql : kRankByNumSql);
                query.BindText(":pre_name", LikePrefix(pszPrefix));
                bool bFirst = true;
                while (query.Step()) {
                    CJsonObjectText row;
                    row.Text("op_date", query.ColumnText(0));
                    row.Text("op_time", query.ColumnText(1));
                    row.Text("page_id", query.ColumnText(2));
                    row.Text("page_name", query.ColumnText(3));
                    row.Int("all_op_num", query.ColumnInt64(4));
                    row.Text("op_param", query.ColumnText(5));
                    row.Text("static_info", query.ColumnText(6));
                    if (!bFirst) json += ',';
                    json += row.Done();
                    bFirst = false;
                }
            } catch (const CSQLiteException& e) {
                // The rows read before the error are kept, and the array is still closed properly
                // below.
                LogSqlite(e);
            }
        }
    }
    json += "]";
    // One byte is kept for the terminating zero, so the result is a valid C string even with nSize
    // 1. A longer ranking is cut at that point, so the caller has to provide enough room to get
    // complete JSON.
    const size_t n = std::min(json.size(), static_cast<size_t>(nSize - 1));
    std::memcpy(pszOut, json.data(), n);
    pszOut[n] = '\0';
}

void CBehaviorAnalysisSvc::CountPass() {
    CAutoLock lock(&m_csStatLock);
    if (m_pDb == nullptr) return;
    try {
        {
            CSQLiteResetGuard guard(m_pDb->finish);
            // The same gap that AddClientOperInfo applies when a page is left; this pass catches
            // the rows that were too young at that time.
            m_pDb->finish.BindInt64(":gap", m_nCountGap);
            m_pDb->finish.Execute();
        }
        if (m_bPugCount) {
            CSQLiteResetGuard guard(m_pDb->trimDates);
            m_pDb->trimDates.BindInt64(":keep", static_cast<int64_t>(m_nCountGap) - 1);
            m_pDb->trimDates.Execute();
        } else if (m_pDb->db.QueryInt(
                       "SELECT COUNT(op_index) as count FROM t_behavior_analysis;") >= kTrimRows) {
            // The way to bound the table when rows are normally deleted after upload: if uploads
            // have not kept up, everything is dropped, open visits included.
            m_pDb->db.Exec("delete from t_behavior_analysis;");
        }
    } catch (const CSQLiteException& e) {
        LogSqlite(e);
    }
}

void CBehaviorAnalysisSvc::OnTimer(uint32_t nTimerId) {
    // A stopped timer leaves 0 in its member, so an id of 0 must not be taken for a match.
    if (nTimerId != 0 && nTimerId == m_nUploadTimer.load()) {
        // The last sync time is saved between runs, so a restart shortly after an empty batch does
        // not upload at once. With a gap of 700 and a last sync 500 seconds ago nothing happens
        // yet.
        if (static_cast<int64_t>(m_nUpGap) <
            static_cast<int64_t>(time(nullptr)) - m_nLastSyncTime.load())
            CollectBatch();
    } else if (nTimerId != 0 && nTimerId == m_nCountTimer.load()) {
        CountPass();
    }
}

int CBehaviorAnalysisSvc::OnSessionLoginSuccess(ISession* pSession) {
    if (pSession == nullptr) return 0;
    // Login records made from now on carry IfReConnect 1. Logins of sessions with other names do
    // not change it.
    if (strcasecmp(Safe(pSession->GetName()), "HQSession") == 0) m_nReConnect.store(1);
    return 0;
}

}  // namespace qim::mobile
