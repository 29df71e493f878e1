// The cloud service on the real core against usersvc_peer: item keys, cloud
// users and list differences as tables; the state rules with the fake clock;
// the upload preparations and their limits; the request texts as sent; the
// upload answer and its write-back; the queue's order and reports.
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "SessionManager/CloudJson.h"
#include "SessionManager/DataService_FWCloud.h"
#include "SessionManager/HQHelpers.h"
#include "base/clib/Base64.h"
#include "base/clib/Md5.h"
#include "tests/SessionManager/HexText.h"
#include "tests/SessionManager/SelfStockFixture.h"
#include "tests/data/ix/IXCommonFixtures.h"

using qim::mobile::CCloudSvc;
using qim::mobile::CCloudSyncTask;
using qim::mobile::CItemListDiff;

namespace {

// 板块, 自选股, 同步成功
const std::string kBlockName = "\xb0\xe5\xbf\xe9";
// These texts are GBK bytes written as escapes, two bytes to a character, so the three characters
// here are six bytes. Comparisons with answers and reports are made byte for byte, and no
// character conversion takes part.
const std::string kOwnName = "\xd7\xd4\xd1\xa1\xb9\xc9";
const std::string kSynced = "\xcd\xac\xb2\xbd\xb3\xc9\xb9\xa6";
// 板块信息
const std::string kBlockInfo = "\xb0\xe5\xbf\xe9\xd0\xc5\xcf\xa2";

// An answer data set of the function (the requests' package options): the
// return line and one row, as IX text or in the "[[" form.
std::string AnswerSet(const char* pszFunc, int nReturn, const std::string& message,
                      const std::vector<std::pair<std::string, std::string>>& row, bool bMix) {
    // The package is written into this caller-owned buffer, so it is declared before the object
    // that writes to it and outlives it. The result leaves as a std::string copy, never as a
    // pointer into the buffer.
    std::vector<char> buffer(65536);
    CIXCommon ix;
    // A package that cannot be started gives an empty string. The same empty string stands for a
    // failed "[[" conversion below, so a caller that wants to tell a broken answer from a wrong
    // reaction checks for empty first.
    if (!ix.CreateStructToHostWrite(pszFunc, buffer.data(), static_cast<DWORD>(buffer.size()),
                                    0xB12, false))
        return {};
    ix.ModifyPkgOpt(IXPKGOPT_FIELDKEYS, IXPKGOPT_FIELDINFOS);
    if (!row.empty()) {
        // Names and values go in two separate passes over the same row because a value belongs to
        // a field by its position alone. The vector of pairs keeps that order, where a map would
        // sort the names.
        for (const auto& [k, v] : row)
            ix.AddField(k.c_str());
        for (const auto& [k, v] : row)
            ix.AddItemValue(v.c_str());
        ix.AddEOL();
    }
    // The row count has to agree with what was written above: 0 when the field part was skipped,
    // otherwise 1. An answer with no row still carries its return number and message, which is
    // what the refusals in the tables need.
    ix.SetReturn(nReturn, message.c_str(), row.empty() ? 0 : 1);
    // The copy goes by length, not up to the first NUL, so bytes of any value in the package
    // survive.
    if (!bMix) return std::string(ix.GetBufferPtr(), ix.GetDataLength());
    TClibStr str;
    return ix.SaveToJSONMIX(false, pszFunc, str) ? std::string(str.Str()) : std::string();
}

// Plain IX form, used where the fault command plays back an answer to SHARE:clouddata or
// SHARE:deleteclouddata.
std::string IxAnswer(const char* pszFunc, int nReturn, const std::string& message,
                     const std::vector<std::pair<std::string, std::string>>& row) {
    return AnswerSet(pszFunc, nReturn, message, row, false);
}

// The "[[" form of the same data set, used for the answers to PData.SynchCloud.
std::string MixAnswer(const char* pszFunc, int nReturn, const std::string& message,
                      const std::vector<std::pair<std::string, std::string>>& row) {
    return AnswerSet(pszFunc, nReturn, message, row, true);
}

// Seconds as the requests write them (local time).
std::string LocalTimeText(time_t t) {
    // The text depends on the time zone of the machine, so expected requests are built with this
    // helper instead of being spelled out. localtime_r counts years from 1900 and months from 0,
    // hence the two corrections: month index 0 prints as 01.
    struct tm tmLocal {};
    localtime_r(&t, &tmLocal);
    // Six ints of at most 11 characters each and five separators make 71 characters, so with the
    // NUL even absurd field values fit and nothing is cut.
    char sz[80];
    std::snprintf(sz, sizeof(sz), "%04d-%02d-%02d %02d:%02d:%02d", tmLocal.tm_year + 1900,
                  tmLocal.tm_mon + 1, tmLocal.tm_mday, tmLocal.tm_hour, tmLocal.tm_min,
                  tmLocal.tm_sec);
    return sz;
}

// Random printable text: zlib and Base64 make it longer, never shorter.
std::string Incompressible(size_t nSize) {
    // The fixed seed gives the same text in each run. The characters run from '!' to 'z' (33 to
    // 122), so no CR, LF, NUL or '|' turns up. One of 90 characters carries about 6.5 bits while
    // Base64 holds 6 in each, so 1998 of them need roughly 2160 characters once zipped and
    // encoded.
    std::mt19937 gen(7);
    std::string out;
    while (out.size() < nSize)
        out += static_cast<char>('!' + gen() % 90);
    return out;
}

// Binds one logged-in user to the cloud service and gives the tests two ways to look at it: the
// stored item marks under PriChange/Status, and the peer's journal of requests that really
// arrived. Answers come back as messages of the session, so a test that waits for one takes it off
// the session's stream.
class CloudTest : public SelfStockTest {
protected:
    // Order matters here: the core has to run before a user can log in, and the client exists only
    // after the login. The service refuses work while it counts as anonymous, so that mark is
    // cleared last. A failing ASSERT leaves just this function, and the calling test goes on with
    // a null session.
    void StartCloud(const std::string& syscfg = "{\"Public\":{\"QSID\":\"8\"}}") {
        StartAll(syscfg);
        m_pSession = LoggedInUser("u1001");
        ASSERT_NE(m_pSession, nullptr);
        Cloud()->SetOpt("SetCurClient", ClientOf(m_pSession));
        Cloud()->SetOpt("AnonyClient", 0);
    }
    // The service is fetched by name at each use instead of being kept in a member. The tests
    // count on getting the same instance each time, because marks and queue contents set through
    // one call are read back through the next.
    CCloudSvc* Cloud() {
        return dynamic_cast<CCloudSvc*>(m_core.CreateService(nullptr, "CloudSvc"));
    }
    // A task set up (not queued) on the service's client.
    std::unique_ptr<CCloudSyncTask> Task(const std::string& info, int nKind, int* pnResult) {
        // The result is 0 when the description was accepted and 1 when it was refused. The kind is
        // 0 for an upload, 1 for the download of one item, 2 for a download by data types and 3
        // for a delete. Callers that drop the returned pointer destroy the task at once, but marks
        // set during the preparation stay in the service.
        auto task = std::make_unique<CCloudSyncTask>(Cloud(), ClientOf(m_pSession), &m_core, 77);
        *pnResult = task->SetTaskInfo(info.c_str(), nKind, false);
        return task;
    }
    // The body of the last journaled request that holds the function name.
    std::string LastRequest(const std::string& func) {
        // Each match overwrites the one before, so the newest request wins, and an empty string
        // means none was sent. The plain substring search keeps uploads and deletes apart, since
        // "SHARE:clouddata" does not occur inside "SHARE:deleteclouddata".
        std::string found;
        for (const peer::JournalEntry& e : m_users.Journal())
            if (e.body.find(func) != std::string::npos) found = e.body;
        return found;
    }
    // Counts the requests the peer received, which is not the same as tasks queued: a task that
    // was refused or dropped leaves no entry.
    size_t Requests(const std::string& func) {
        size_t n = 0;
        for (const peer::JournalEntry& e : m_users.Journal())
            if (e.body.find(func) != std::string::npos) ++n;
        return n;
    }
    // The next local answer of the cloud service (its name given).
    bool WaitCloudAnswer(const std::string& name, int* pnCode, std::string* pInfo,
                         std::string* pBody = nullptr) {
        // Answers under other names are skipped and are then gone for later waits too. The limit
        // of 20 keeps a chatty service from holding the loop for ever. A false result means that
        // no answer came, that one did not parse, or that 20 foreign ones passed.
        for (int i = 0; i < 20; ++i) {
            TakenMsg taken;
            if (!WaitMsg(m_pSession, qim::mobile::SMK_JobAnswer, &taken)) return false;
            if (taken.strName != name) continue;
            qim::mobile::CZxgAnswer reader;
            // The reader is given this named copy, which lives until the number and the message
            // have been taken out of it.
            const std::string body = taken.strBody;
            if (!reader.Load(name.c_str(), body.data(), static_cast<int>(body.size())))
                return false;
            *pnCode = reader.ReturnNo();
            *pInfo = reader.Message();
            if (pBody != nullptr) *pBody = taken.strBody;
            return true;
        }
        return false;
    }
    // A key that was never written reads as an empty string, the same as one stored empty. Tests
    // therefore check a dropped state by an empty DataID or serverver, and give those keys a value
    // first where the difference counts.
    std::string CloudState(const char* pszItem, const char* pszKey) {
        char sz[256] = "";
        const std::string section = std::string("PriChange/Status/") + pszItem;
        return Cloud()->StateCfg()->GetString(section.c_str(), pszKey, sz, sizeof(sz), -1, FALSE);
    }

    // Plants a mark directly in the state store and so goes round the rules of SetPriInfo: no echo
    // window, no time stamp, no pending mark. That allows combinations such as an old change with
    // two failures, which would otherwise need a long history.
    void SetCloudStatus(const char* pszItem, const char* pszKey, const char* pszValue) {
        const std::string section = std::string("PriChange/Status/") + pszItem;
        Cloud()->StateCfg()->SetString(section.c_str(), pszKey, pszValue, -1, TRUE);
    }

    // Null until StartCloud has run. Task and WaitCloudAnswer both work through it, so neither can
    // be used before that call.
    qim::mobile::ISession* m_pSession = nullptr;
};

// A key is the name plus "_" and a type. "AB_1" with type 3 already ends that way and stays, while
// type 0 appends regardless, so "MA_2" becomes "MA_2_0". The names zxg and blocknew.cfg get their
// own numbers 1 and 2 whatever type is passed, and -1 falls back to 3 for the rest. A lone "_" is
// no suffix and still gets one.
TEST(CloudKeys, ItemKeysFollowTheirRule) {
    const struct {
        const char* pszName;
        int nType;
        const char* pszKey;
    } kCases[] = {
        {"AB_1", 3, "AB_1"},   {"AB_1", 0, "AB_1_0"},
        {"zxg", 3, "zxg_1"},   {"blocknew.cfg", -1, "blocknew.cfg_2"},
        {"AB", -1, "AB_3"},    {"AB", 5, "AB_5"},
        {"_", 3, "__3"},       {"", -1, "_3"},
        {"MA_2", 0, "MA_2_0"},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(qim::mobile::MakeItemKey(c.pszName, c.nType), c.pszKey) << c.pszName;
}

// The match is case-sensitive, as "NA:77" is out while "na:1" is in. An empty id counts as a cloud
// user, so a caller that needs a logged-in user has to check that separately.
TEST(CloudKeys, CloudUsersExcludeGuestsAndAssistants) {
    const struct {
        const char* pszId;
        bool bCloud;
    } kCases[] = {
        {"guest", false},
        {"G123", false},
        {"E9", false},
        {"NA:77", false},
        {"x_QimAssistantDefaultCloudUser", false},
        {"", true},
        {"123456", true},
        {"na:1", true},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(qim::mobile::IsCloudUser(c.pszId), c.bCloud) << c.pszId;
}

// The title comes from the server and becomes a path, so the empty string is the refusal: anything
// with a slash or ".." gives it, and so does a type without a file. "*" is an ordinary character
// here and names the file "*.blk". The own stocks' title is folded to lower case, and type 2
// ignores its title altogether.
TEST(CloudKeys, ServerTitlesNameOnlyTheirOwnFiles) {
    const struct {
        int nType;
        const char* pszTitle;
        const char* pszFile;
    } kCases[] = {
        {3, "ABC", "ABC.blk"},
        {1, "zxg", "zxg.blk"},
        {3, "ZXG", "zxg.blk"},
        {2, "anything", "blocknew.cfg"},
        {0, "MA_2", "ZBSJXXXXXXMA_2.blk"},
        {3, "../x", ""},
        {3, "/etc/passwd", ""},
        {3, "*", "*.blk"},
        {0, "a/b", ""},
        {5, "ABC", ""},
        {3, "..", ""},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(qim::mobile::CloudFileName(c.nType, c.pszTitle), c.pszFile) << c.pszTitle;
}

// When bReordered is set, added stays empty although the current list may hold something new: the
// sender then transmits the whole list and needs no additions. From A B C to A X C, X appears
// nowhere but B is still listed as removed. Empty lines are skipped, so moving one is no change,
// while dropping one of two equal entries counts as a reorder.
TEST(CloudLists, CompareItemListsFindsAddsRemovesAndOrder) {
    using V = std::vector<std::string>;
    const struct {
        V last, current;
        bool bReordered, bFront;
        V added, removed;
    } kCases[] = {
        {{"A", "B", "C"}, {"A", "B", "C", "D"}, false, false, {"D"}, {}},
        {{"A", "B", "C"}, {"D", "A", "B", "C"}, false, true, {"D"}, {}},
        {{"A", "B", "C"}, {"B", "A", "C"}, true, true, {}, {}},
        {{"A", "B", "C"}, {"A", "C"}, false, false, {}, {"B"}},
        // A replaced item breaks the run of survivors: the whole list goes.
        {{"A", "B", "C"}, {"A", "X", "C"}, true, false, {}, {"B"}},
        {{}, {"A", "B"}, false, false, {"A", "B"}, {}},
        {{"A", "B"}, {}, false, false, {}, {"A", "B"}},
        {{"A", "", "B"}, {"A", "B", ""}, false, false, {}, {}},
        {{"A", "A", "B"}, {"A", "B"}, true, false, {}, {}},
    };
    for (const auto& c : kCases) {
        // Names the failing row by its two lengths, which is a hint and no unique id: three of the
        // rows read 3/3.
        SCOPED_TRACE(testing::Message() << c.last.size() << "/" << c.current.size());
        const CItemListDiff diff = qim::mobile::CompareItemLists(c.last, c.current);
        EXPECT_EQ(diff.bReordered, c.bReordered);
        EXPECT_EQ(diff.bFrontAdd, c.bFront);
        EXPECT_EQ(diff.added, c.added);
        EXPECT_EQ(diff.removed, c.removed);
    }
}

// The record holds the name first, the item puts the code first. A missing cloud id becomes an
// empty third member, so each item has three. The 50 trailing bytes do not make up a record and
// produce no item and no error.
TEST(CloudLists, GroupRecordsBecomeItemsOfCodeNameAndCloudId) {
    const std::string index =
        GroupRecord("One", "G1", "c101") + GroupRecord("Two", "G2") + std::string(50, 'x');
    EXPECT_EQ(qim::mobile::GroupIndexItems(index),
              (std::vector<std::string>{"[\"G1\",\"One\",\"c101\"]", "[\"G2\",\"Two\",\"\"]"}));
}

TEST_F(CloudTest, StateRulesFollowChangesDownloadsAndPendingMarks) {
    // Time moves only through Advance, which lets the checks sit exactly on a second boundary.
    // Waits for the peer still take real time.
    FakeClockScope clock;
    StartCloud();
    CCloudSvc* pCloud = Cloud();
    // A local change: changed, not in step, stamped with the server time.
    pCloud->SetOpt("SetPriInfo", "AB", 1, 0, "AB.blk");
    EXPECT_EQ(CloudState("AB_3", "Change"), "1");
    EXPECT_EQ(CloudState("AB_3", "Sync"), "0");
    EXPECT_EQ(CloudState("AB_3", "file"), "AB.blk");
    EXPECT_FALSE(CloudState("AB_3", "LastChangeTime").empty());
    pCloud->SetOpt("SetPriInfo", "AB", 0, 1, "AB.blk");
    EXPECT_EQ(CloudState("AB_3", "Change"), "0");
    EXPECT_EQ(CloudState("AB_3", "Sync"), "1");
    // Within 3 seconds of a download the change notification is an echo.
    pCloud->SetOpt("SetDownTime", "AB_3");
    // The limit is inclusive: at exactly 3 seconds the notification is still ignored and Change
    // keeps the 0 from above; at 4 seconds it counts.
    clock.Advance(3);
    pCloud->SetOpt("SetPriInfo", "AB", 1, 0, "AB.blk");
    EXPECT_EQ(CloudState("AB_3", "Change"), "0");
    clock.Advance(1);
    pCloud->SetOpt("SetPriInfo", "AB", 1, 0, "AB.blk");
    EXPECT_EQ(CloudState("AB_3", "Change"), "1");
    // This flag belongs to the whole service, not to one item. It tells the timer that a rescan of
    // the item states is worthwhile.
    int nLocal = 0;
    pCloud->GetOpt("LocalChange", &nLocal);
    EXPECT_EQ(nLocal, 1);
    // A change while a task waits for its answer keeps the item changed
    // through the task's own "in step".
    ASSERT_EQ(m_users.Command("fault SHARE:deleteclouddata silent"), "ok");
    ASSERT_EQ(
        pCloud->SetOpt("AddSyncTask", "{\"Title\":\"CD\",\"DataType\":3,\"DataID\":\"d9\"}", 3u),
        0);
    EXPECT_EQ(pCloud->QueuedTasks(), 1u);
    // Traced for EF: the change sets Change to 1 and leaves a pending mark because a task is
    // waiting. The first "in step" report uses up that mark and leaves Change at 1; the second
    // finds none and clears it. Without the mark, the end of a running task would hide an edit
    // made while it ran, and that edit would not go up.
    pCloud->SetOpt("SetPriInfo", "EF", 1, 0, "EF.blk");
    pCloud->SetOpt("SetPriInfo", "EF", 0, 1, "EF.blk");
    EXPECT_EQ(CloudState("EF_3", "Change"), "1");
    pCloud->SetOpt("SetPriInfo", "EF", 0, 1, "EF.blk");
    EXPECT_EQ(CloudState("EF_3", "Change"), "0");
    EXPECT_EQ(CloudState("EF_3", "Sync"), "1");
}

TEST_F(CloudTest, UploadsRefuseEchoesDeletesOfOwnUploadsAndUnknownTypes) {
    FakeClockScope clock;
    StartCloud();
    ASSERT_TRUE(ScratchDir::Write(User() + "AB.blk", "0600000\r\n"));
    const std::string upload = "{\"Title\":\"AB\",\"DataType\":3,\"FileName\":\"AB.blk\"}";
    int nResult = -1;
    // The download is only pretended by its time stamp. The upload right after it is refused,
    // since it would send back what has just arrived.
    Cloud()->SetOpt("SetDownTime", "AB_3");
    Task(upload, 0, &nResult);
    EXPECT_EQ(nResult, 1);
    Task("{\"Title\":\"AB\",\"DataType\":3,\"DataID\":\"x\"}", 3, &nResult);
    EXPECT_EQ(nResult, 0);  // deletes are not echoes of downloads
    clock.Advance(4);
    Task(upload, 0, &nResult);
    EXPECT_EQ(nResult, 0);
    // The user's delete just after this client's own upload goes ahead; one
    // within 3 seconds of a delete pushed here is that push's echo.
    Cloud()->SetOpt("SetSyncDataKey", "AB", 3);
    // The description carries a DataID, which is enough for a delete: nothing has been stored for
    // AB_3 by any answer yet.
    Task("{\"Title\":\"AB\",\"DataType\":3,\"DataID\":\"x\"}", 3, &nResult);
    EXPECT_EQ(nResult, 0);
    // The mark is set while the delete is being prepared, before any request goes out. If the
    // answer never comes, the mark is still there and a rescan can send the delete again.
    EXPECT_EQ(CloudState("AB_3", "DelFlag"), "1");
    const std::string pushed =
        R"({"type":4,"content":{"DataType":3,"Title":"AB","DataID":"x","DeleteFlag":1}})";
    // Pushes are acted on only under automatic synchronisation. Without this switch the pushed
    // delete would be swallowed and would open no echo window.
    Cloud()->SetOpt("AutoSyncPriData", 1);
    // The result is the push's own type number, 4 here; it says that the push was recognised, not
    // that something was deleted.
    EXPECT_EQ(Cloud()->OnCloudPush(pushed.c_str(), static_cast<int>(pushed.size())), 4);
    Task("{\"Title\":\"AB\",\"DataType\":3,\"DataID\":\"x\"}", 3, &nResult);
    EXPECT_EQ(nResult, 1);
    clock.Advance(4);
    Task("{\"Title\":\"AB\",\"DataType\":3,\"DataID\":\"x\"}", 3, &nResult);
    EXPECT_EQ(nResult, 0);
    // Without a cloud id anywhere there is nothing to delete.
    Task("{\"Title\":\"ZZ\",\"DataType\":3}", 3, &nResult);
    EXPECT_EQ(nResult, 1);
    // Refused are two data types that cannot go up, a text that does not parse, and two texts that
    // are valid JSON but no object. The last two matter because a parser alone accepts them.
    for (const char* pszInfo : {"{\"Title\":\"P\",\"DataType\":4}",
                                "{\"Title\":\"P\",\"DataType\":6}", "not json", "[1]", "null"}) {
        Task(pszInfo, 0, &nResult);
        EXPECT_EQ(nResult, 1) << pszInfo;
    }
}

TEST_F(CloudTest, PreparationZipsAtTheLimitsAndRefusesWhatCannotGoUp) {
    StartCloud("{\"Public\":{\"QSID\":\"8\",\"AutoSyncPriData\":1}}");
    struct Case {
        size_t nSize;
        bool bIncompressible;
        int nResult;
        const char* pszStorage;
    };
    // The border lies between 1023 and 1024 bytes, line ends included: below it the text goes as
    // it is (StorageType 1), from it on zipped (4). Compressible text of '1's shows the switch
    // itself, random text the case where zipping does not help.
    const Case kCases[] = {
        {1023, false, 0, "1"},
        {1024, false, 0, "4"},
        {2000, true, 1, nullptr},  // the zipped form does not fit: refused, never sent empty
        {0, false, 1, nullptr},    // empty uploads are not allowed here
    };
    for (const Case& c : kCases) {
        // Lists end with CR LF (the reader completes one that does not).
        std::string text = c.nSize == 0        ? std::string()
                           : c.bIncompressible ? Incompressible(c.nSize - 2) + "\r\n"
                                               : std::string(c.nSize - 2, '1') + "\r\n";
        ASSERT_TRUE(ScratchDir::Write(User() + "AB.blk", text));
        // The file was written behind the back of the own-stock store. Without dropping its caches
        // the preparation could read the previous row's text and test the wrong size.
        qim::mobile::CSelfStockDS::InvalidateCaches();
        int nResult = -1;
        auto task = Task("{\"Title\":\"AB\",\"DataType\":3,\"FileName\":\"AB.blk\"}", 0, &nResult);
        EXPECT_EQ(nResult, c.nResult) << c.nSize;
        if (c.pszStorage != nullptr) {
            EXPECT_EQ(task->InfoText("StorageType"), c.pszStorage);
        }
        // A refused upload leaves its item in step, so the timer does not pick the same unsendable
        // list again at each tick.
        if (c.nResult == 1) {
            EXPECT_EQ(CloudState("AB_3", "Sync"), "1") << c.nSize;
        }
    }
    // Set by the third row and still there after the fourth: refusing an empty list does not clear
    // the mark of an oversized one.
    EXPECT_EQ(CloudState("AB_3", "ExceedMax"), "1");
    // A description naming another file than the block's own is refused.
    int nResult = -1;
    Task("{\"Title\":\"AB\",\"DataType\":3,\"FileName\":\"../AB.blk\"}", 0, &nResult);
    EXPECT_EQ(nResult, 1);
    // Here the file name does belong to the title. The refusal is for the group itself, the
    // trading group that a full upload skips as well.
    Task("{\"Title\":\"jy_wdcc\",\"DataType\":3,\"FileName\":\"jy_wdcc.blk\"}", 0, &nResult);
    EXPECT_EQ(nResult, 1);
}

TEST_F(CloudTest, IndicatorsGetTitlesAndZipPastTheDescriptionLimit) {
    StartCloud();
    int nResult = -1;
    // The description has neither title nor data type. The title is put together from acCode and
    // nSet as "MA_2", and the item counts as type 0, which the key appends as a further suffix.
    auto task = Task(
        "{\"Content\":{\"acCode\":\"MA\",\"nSet\":2,\"lpszHelp\":\"h\",\"nType\":1,"
        "\"nDrawMode\":3}}",
        0, &nResult);
    ASSERT_EQ(nResult, 0);
    EXPECT_EQ(task->m_strKey, "MA_2_0");
    EXPECT_EQ(task->InfoText("FileName"), "ZBSJXXXXXXMA_2.blk");
    EXPECT_EQ(task->InfoText("StorageType"), "1");
    EXPECT_EQ(task->InfoText("Explain"), "h");
    // The indicator's content is written out afresh instead of being copied, as the space after
    // each colon shows. The file lies in the tmp folder under Home and not among the user's block
    // files.
    EXPECT_EQ(ScratchDir::Read(Home() + "tmp/ZBSJXXXXXXMA_2.blk"),
              "{\"acCode\": \"MA\",\"nSet\": 2,\"lpszHelp\": \"h\",\"nType\": 1,\"nDrawMode\": 3}");
    // Description lengths around 6144 characters.
    for (size_t nTotal : {size_t{6144}, size_t{6145}}) {
        // The filler is worked out from the two fixed ends, so the whole description has exactly
        // the wanted length. 6144 characters still go plain, 6145 go zipped; the length that
        // counts is that of the full text, not of the filler.
        const std::string head = "{\"Title\":\"T1\",\"Content\":{\"acCode\":\"X\",\"s\":\"";
        const std::string tail = "\"}}";
        const std::string info = head + std::string(nTotal - head.size() - tail.size(), 'a') + tail;
        ASSERT_EQ(info.size(), nTotal);
        auto t = Task(info, 0, &nResult);
        EXPECT_EQ(nResult, 0);
        EXPECT_EQ(t->InfoText("StorageType"), nTotal == 6144 ? "1" : "4");
    }
    // Titles that would leave the temporary folder are refused.
    Task("{\"Title\":\"../x\",\"Content\":{\"acCode\":\"X\"}}", 0, &nResult);
    EXPECT_EQ(nResult, 1);
    EXPECT_FALSE(ScratchDir::Exists(Home() + "ZBSJXXXXXX../x.blk"));
    Task("{\"Content\":{\"nSet\":1}}", 0, &nResult);
    EXPECT_EQ(nResult, 1);  // no acCode, no title
}

TEST_F(CloudTest, GroupDifferencesQueueDeletesOfRemovedGroups) {
    StartCloud();
    // Without an answer the delete stays queued, so the count of queued tasks further down cannot
    // drop to 0 before it is read.
    ASSERT_EQ(m_users.Command("fault SHARE:deleteclouddata silent"), "ok");
    const std::string a = GroupRecord("A", "GA"), b = GroupRecord("B", "GB"),
                      c = GroupRecord("C", "GC");
    ASSERT_EQ(mkdir((User() + "LastSync").c_str(), 0700), 0);
    // LastSync holds the copy both sides last agreed on. The difference is taken between that copy
    // and the current file: A B C against A C leaves B as removed, with no addition and no new
    // order.
    ASSERT_TRUE(ScratchDir::Write(User() + "LastSync/blocknew.cfg", a + b + c));
    ASSERT_TRUE(ScratchDir::Write(User() + "blocknew.cfg", a + c));
    // The delete needs a cloud id, and the group record for GB carries none. It is found through
    // the state of the block's own key.
    SetCloudStatus("GB_3", "DataID", "d-gb");
    int nResult = -1;
    auto task = Task("{\"Title\":\"blocknew.cfg\",\"DataType\":2,\"UseIncrementalSync\":true}", 0,
                     &nResult);
    ASSERT_EQ(nResult, 0);
    // Three layers of JSON lie inside each other: the removed items are an array written as text,
    // that text is a member of the Data object, and Data is again text inside Content. Each layer
    // escapes the quotes of the one below, hence the growing runs of backslashes.
    EXPECT_EQ(
        task->InfoText("Content"),
        "{\"FileName\": \"blocknew.cfg\",\"Data\": \"{\\\"sort\\\": \\\"\\\",\\\"add\\\": \\\"\\\","
        "\\\"del\\\": \\\"[[\\\\\\\"GB\\\\\\\",\\\\\\\"B\\\\\\\",\\\\\\\"\\\\\\\"]]\\\"}\"}");
    EXPECT_EQ(task->InfoText("frontAdd"), "false");
    // The removed group's block is deleted in the cloud too.
    EXPECT_EQ(Cloud()->QueuedTasks(), 1u);
    // Polls for up to 200 times 20 ms, 4 seconds, because the request reaches the peer's journal
    // some time after the task was queued.
    for (int i = 0; i < 200 && Requests("SHARE:deleteclouddata") == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_NE(LastRequest("SHARE:deleteclouddata").find("d-gb"), std::string::npos);
}

TEST_F(CloudTest, WholeUploadRecordsTheAnswersIdVersionAndMd5) {
    StartCloud();
    ASSERT_TRUE(ScratchDir::Write(User() + "AB.blk", "0600000\r\n"));
    ASSERT_TRUE(ScratchDir::Write(User() + "blocknew.cfg", GroupRecord("Name", "AB")));
    // Both Verson and Version are in the row with different values, so the check on serverver can
    // tell which one is read: v3 from Verson is recorded. The broker test with a Version field
    // only shows the fallback.
    const std::string answer = IxAnswer("SHARE:clouddata", 0, "",
                                        {{"DataID", "c77"}, {"Verson", "v3"}, {"Version", "v9"}});
    {
        // Reads the prepared answer with the same reader the service's answers are read with. A
        // malformed answer then fails here and not as a puzzling missing state later.
        qim::mobile::CZxgAnswer reader;
        ASSERT_TRUE(reader.Load("SHARE:clouddata", answer.data(), static_cast<int>(answer.size())));
        ASSERT_EQ(reader.ReturnNo(), 0);
    }
    // The answer travels to the peer in hex, because the command is a text line and the package
    // holds line ends and other separators.
    ASSERT_EQ(m_users.Command("fault SHARE:clouddata raw=" + Hex(answer)), "ok");
    ASSERT_EQ(Cloud()->SetOpt("AddSyncTask",
                              "{\"Title\":\"AB\",\"DataType\":3,\"FileName\":\"AB.blk\"}", 0u),
              0);
    // Starts at a value no case expects, so the 0 checked below must come from the answer.
    int nCode = -9;
    std::string info, body;
    ASSERT_TRUE(WaitCloudAnswer("Local:CloudSvc", &nCode, &info, &body));
    EXPECT_EQ(nCode, 0);
    EXPECT_EQ(info, kBlockName + "[AB]" + kSynced);
    EXPECT_EQ(CloudState("AB_3", "DataID"), "c77");
    EXPECT_EQ(CloudState("AB_3", "serverver"), "v3");
    EXPECT_EQ(CloudState("AB_3", "LastSyncMD5"), "b026ffd208473b3f3278c1d38fb63fd8");
    EXPECT_EQ(CloudState("AB_3", "Sync"), "1");
    // Fields are numbered in one line and filled by position in the next, so an empty value still
    // needs its bar. The Explain value "Name" comes from the group index entry for AB. No change
    // was ever recorded for the item, so its change time is 0 and prints as the epoch in local
    // time. The list's CR LF is escaped twice, once as JSON and once for the package.
    EXPECT_NE(
        LastRequest("SHARE:clouddata")
            .find(HeaderLine(2834, "SHARE:clouddata") +
                  "1,DataType|2,Title|3,Explain|"
                  "4,DetailType|5,Application|6,QIMID|7,PrivateFlag|8,StorageType|9,DataID|"
                  "10,Version|11,Change|12,FroceUpAll|13,Content|\r\n3|AB|Name||0|u1001|1|1|||"
                  "0||{\"Data\": \"0600000\\\\r\\\\n\",\"FileName\": \"AB.blk\",\"Files\": [],"
                  "\"LastChangeTime\": \"" +
                  LocalTimeText(0) + "\"}|\r\n"),
        std::string::npos);
}

TEST_F(CloudTest, FailedUploadIsReportedWithMessageAndNumber) {
    StartCloud("{\"Public\":{\"QSID\":\"8\",\"AutoSyncPriData\":1}}");
    ASSERT_TRUE(ScratchDir::Write(User() + "AB.blk", "0600000\r\n"));
    ASSERT_EQ(m_users.Command("fault SHARE:clouddata return=-5 store full"), "ok");
    ASSERT_EQ(Cloud()->SetOpt("AddSyncTask",
                              "{\"Title\":\"AB\",\"DataType\":3,\"FileName\":\"AB.blk\"}", 0u),
              0);
    int nCode = 0;
    std::string info;
    // A failure produces two messages under the same name: first the server's own number and text,
    // then the task's final report with -1 and the number appended to the text. A reader that
    // stops after the first one leaves the second for the next wait.
    ASSERT_TRUE(WaitCloudAnswer("Local:CloudSvc", &nCode, &info));
    EXPECT_EQ(nCode, -5);
    EXPECT_EQ(info, "store full");
    ASSERT_TRUE(WaitCloudAnswer("Local:CloudSvc", &nCode, &info));
    EXPECT_EQ(nCode, -1);
    EXPECT_EQ(info, "store full(-5)");
    // The failed task leaves the item in step and unchanged, and without an answer row there is no
    // cloud id to store.
    EXPECT_EQ(CloudState("AB_3", "Change"), "0");
    EXPECT_EQ(CloudState("AB_3", "Sync"), "1");
    EXPECT_TRUE(CloudState("AB_3", "DataID").empty());
}

TEST_F(CloudTest, QueueRunsFirstInFirstOutAndDropsTasksThatCannotStart) {
    StartCloud();
    CCloudSvc* pCloud = Cloud();
    ASSERT_EQ(
        pCloud->SetOpt("AddSyncTask", "{\"Title\":\"A\",\"DataType\":3,\"DataID\":\"dA\"}", 3u), 0);
    // Kind 9 is accepted into the queue like the others, because the call only queues. The task
    // drops out when its turn comes, without a report and without holding up B and C behind it.
    ASSERT_EQ(pCloud->SetOpt("AddSyncTask", "{\"Title\":\"X\",\"DataType\":3}", 9u), 0);
    ASSERT_EQ(
        pCloud->SetOpt("AddSyncTask", "{\"Title\":\"B\",\"DataType\":3,\"DataID\":\"dB\"}", 3u), 0);
    ASSERT_EQ(
        pCloud->SetOpt("AddSyncTask", "{\"Title\":\"C\",\"DataType\":3,\"DataID\":\"dC\"}", 3u), 0);
    // The answers are not applied yet: each task ends failed, reported
    // with its title, and the next one starts.
    std::vector<std::string> reports;
    // Three answers for four queued tasks: A, B and C report, X does not.
    for (int i = 0; i < 3; ++i) {
        int nCode = 0;
        std::string info, body;
        ASSERT_TRUE(WaitCloudAnswer("Local:CloudSvc", &nCode, &info, &body));
        EXPECT_EQ(nCode, -1);
        const LocalAnswer local = ReadLocal(body, "Local:CloudSvc");
        // Cuts the report before its data type, so only the leading DataID member is compared.
        // Should the marker be missing, find gives npos and the whole text is kept, which then
        // fails the comparison visibly.
        reports.push_back(local.content.substr(0, local.content.find(",\"DataType")));
    }
    EXPECT_EQ(reports, (std::vector<std::string>{"{\"DataID\": \"\"", "{\"DataID\": \"\"",
                                                 "{\"DataID\": \"\""}));
    EXPECT_EQ(pCloud->QueuedTasks(), 0u);
    // The journal lists requests in order of arrival, so walking it once gives the order in which
    // the tasks were really sent, independent of the order of their reports.
    std::vector<std::string> order;
    for (const peer::JournalEntry& e : m_users.Journal())
        for (const char* pszId : {"dA", "dB", "dC"})
            if (e.body.find("deleteclouddata") != std::string::npos &&
                e.body.find(pszId) != std::string::npos)
                order.push_back(pszId);
    EXPECT_EQ(order, (std::vector<std::string>{"dA", "dB", "dC"}));
}

TEST_F(CloudTest, TimerFollowsTheSwitchAndDiesWithTheService) {
    FakeClockScope clock;
    StartCloud("{\"Public\":{\"QSID\":\"8\",\"AutoSyncPriData\":1}}");
    CCloudSvc* pCloud = Cloud();
    // An id of 0 means that no timer runs. The switch in the configuration alone starts it,
    // without a SetOpt call.
    EXPECT_NE(pCloud->TimerID(), 0u);
    pCloud->SetOpt("AutoSyncPriData", 0);
    EXPECT_EQ(pCloud->TimerID(), 0u);
    int nValue = -1;
    pCloud->GetOpt("AutoSyncPriData", &nValue);
    EXPECT_EQ(nValue, 0);
    pCloud->SetOpt("AutoSyncPriData", 1);
    EXPECT_NE(pCloud->TimerID(), 0u);
    // Switching automatic synchronisation on also raises this flag, so the first tick looks
    // through all item states for changes made while it was off.
    pCloud->GetOpt("LocalChange", &nValue);
    EXPECT_EQ(nValue, 1);
    // Although called through GetOpt, this option sets something: 3 allows empty uploads, 2
    // forbids them again.
    pCloud->GetOpt("AllowUpEmpty", 3);
    EXPECT_TRUE(pCloud->AllowUpEmpty());
    pCloud->GetOpt("AllowUpEmpty", 2);
    EXPECT_FALSE(pCloud->AllowUpEmpty());
    // The connection's end stops the timer and the cloud work.
    pCloud->SetOpt("ConnectExit");
    EXPECT_EQ(pCloud->TimerID(), 0u);
    EXPECT_TRUE(pCloud->AnonyClient());
    EXPECT_EQ(
        pCloud->SetOpt("AddSyncTask", "{\"Title\":\"A\",\"DataType\":3,\"DataID\":\"d\"}", 3u), 1);
    // A service deleted with its timer running is never called by it (ASan
    // would catch the call).
    auto* pOther = new CCloudSvc(nullptr, &m_core);
    ASSERT_NE(pOther->TimerID(), 0u);
    delete pOther;
    clock.Advance(3);
    m_core.RunMainTimers();
}

TEST_F(CloudTest, OwnStockChangesAndFirstSyncsReachTheCloudService) {
    StartCloud();
    // The own-stock service reports each local change.
    ASSERT_EQ(Service()->SetOpt("AddZXG", "zxg", "600000", 1), 0);
    EXPECT_EQ(CloudState("zxg_1", "Change"), "1");
    EXPECT_EQ(CloudState("zxg_1", "file"), "zxg.blk");
    // A block's first synchronisation is queued once.
    CCloudSvc* pCloud = Cloud();
    // The own stocks are no block, in any letter case, and an empty code names none; both are
    // refused with 1.
    EXPECT_EQ(pCloud->SetOpt("SetRunFirstSync", "ZXG"), 1);
    EXPECT_EQ(pCloud->SetOpt("SetRunFirstSync", ""), 1);
    ASSERT_TRUE(ScratchDir::Write(User() + "GB.blk", "0600000\r\n"));
    // The second call also returns 0, but it queues nothing: the single SHARE:clouddata request
    // counted at the end is the proof. The result therefore does not tell whether this very call
    // started the synchronisation.
    EXPECT_EQ(pCloud->SetOpt("SetRunFirstSync", "GB"), 0);
    EXPECT_EQ(pCloud->SetOpt("SetRunFirstSync", "GB"), 0);
    for (int i = 0; i < 500 && pCloud->QueuedTasks() != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(Requests("SHARE:clouddata"), 1u);
}

TEST_F(CloudTest, BrokerOneKeepsTheCloudIdInTheGroupIndex) {
    FakeClockScope clock;
    StartCloud("{\"Public\":{\"QSID\":\"1\"}}");
    ASSERT_TRUE(ScratchDir::Write(User() + "AB.blk", "0600000\r\n"));
    // The index spells the code "ab" while the task says "AB": the record is found regardless of
    // case and keeps its own spelling when it is rewritten.
    ASSERT_TRUE(ScratchDir::Write(User() + "blocknew.cfg",
                                  GroupRecord("One", "G1") + GroupRecord("Two", "ab")));
    const std::string answer =
        IxAnswer("SHARE:clouddata", 0, "", {{"DataID", "c1234567890"}, {"Version", "v2"}});
    ASSERT_EQ(m_users.Command("fault SHARE:clouddata raw=" + Hex(answer)), "ok");
    ASSERT_EQ(Cloud()->SetOpt("AddSyncTask",
                              "{\"Title\":\"AB\",\"DataType\":3,\"FileName\":\"AB.blk\"}", 0u),
              0);
    int nCode = -9;
    std::string info;
    ASSERT_TRUE(WaitCloudAnswer("Local:CloudSvc", &nCode, &info));
    EXPECT_EQ(nCode, 0);
    EXPECT_EQ(CloudState("AB_3", "serverver"), "v2");
    const std::string index = ScratchDir::Read(User() + "blocknew.cfg");
    // Just the first 7 characters of the 11-character id are kept: "c1234567890" is stored as
    // "c123456". The record of the other group must come through unchanged.
    EXPECT_EQ(index, GroupRecord("One", "G1") + GroupRecord("Two", "ab", "c123456"));
    // An MD5 in hex is 32 characters, and one more is needed for the NUL.
    char szMd5[33] = "";
    clibMD5HexOfBuffer(index.data(), static_cast<int>(index.size()), szMd5);
    // The service rewrote the index itself, so it also records the MD5 of the new text under the
    // index's own key.
    EXPECT_EQ(CloudState("blocknew.cfg_2", "LastSyncMD5"), szMd5);
    // The change notification of the rewrite is ignored for 3 seconds.
    Cloud()->SetOpt("SetPriInfo", "AB", 1, 0, "AB.blk");
    EXPECT_EQ(CloudState("AB_3", "Change"), "0");
    clock.Advance(4);
    Cloud()->SetOpt("SetPriInfo", "AB", 1, 0, "AB.blk");
    EXPECT_EQ(CloudState("AB_3", "Change"), "1");
}

TEST_F(CloudTest, IncrementalAnswersWriteTheItemsOwnFileOrNothing) {
    FakeClockScope clock;
    StartCloud();
    const std::string list = "1600000\r\n0000001\r\n";
    // Str() points into a temporary that dies at the end of the statement; the std::string copies
    // the text before that.
    const std::string zipped = qim::mobile::ZipBase64Encode(list.c_str()).Str();
    struct Case {
        const char* pszName;
        std::string title, fileName;
        std::vector<std::pair<std::string, std::string>> row;
        int nReturn;
        bool bWritten;
        std::string expectedResult;
    };
    // Version comes second in each filled row, and the check below reads it by that position, so a
    // new row must keep the order. The versions differ from row to row so that a value left over
    // from an earlier row cannot pass for a new one.
    const Case kCases[] = {
        {"plain list",
         "zxg",
         "zxg.blk",
         {{"DataID", "z1"}, {"Version", "v2"}, {"StorageType", "1"}, {"Content", list}},
         0,
         true,
         ""},
        {"zipped list",
         "zxg",
         "zxg.blk",
         {{"DataID", "z1"}, {"Version", "v3"}, {"StorageType", "4"}, {"Content", zipped}},
         0,
         true,
         ""},
        {"bad Base64",
         "zxg",
         "zxg.blk",
         {{"DataID", "z1"}, {"Version", "v4"}, {"StorageType", "4"}, {"Content", "%%%%"}},
         0,
         false,
         ""},
        {"bad zlib",
         "zxg",
         "zxg.blk",
         {{"DataID", "z1"}, {"Version", "v5"}, {"StorageType", "4"}, {"Content", "AAAAAAAA"}},
         0,
         false,
         ""},
        {"block outside its folder",
         "GB",
         "../GB.blk",
         {{"DataID", "g1"},
          {"Version", "v6"},
          {"StorageType", "1"},
          {"Content", "{\"Data\": \"1600000\\r\\n\"}"}},
         0,
         false,
         ""},
        {"refused", "zxg", "zxg.blk", {}, -3, false, "busy(-3)"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pszName);
        clock.Advance(4);  // past the echo rule of the last write
        ASSERT_TRUE(ScratchDir::Write(User() + c.title + ".blk", "0600001\r\n"));
        qim::mobile::CSelfStockDS::InvalidateCaches();
        // Resets the version to v1 before each row. A row that must change nothing is then
        // recognised by v1 still being there, whatever the row before wrote.
        SetCloudStatus((c.title == "zxg" ? "zxg_1" : c.title + "_3").c_str(), "serverver", "v1");
        const std::string answer =
            MixAnswer("PData.SynchCloud", c.nReturn, c.nReturn == 0 ? "" : "busy", c.row);
        ASSERT_FALSE(answer.empty());
        ASSERT_EQ(m_users.Command("fault PData.SynchCloud raw=" + Hex(answer)), "ok");
        const std::string info =
            "{\"Title\":\"" + c.title + "\",\"DataType\":" + (c.title == "zxg" ? "1" : "3") +
            ",\"FileName\":\"" + c.fileName + "\",\"UseIncrementalSync\":true}";
        // A description naming another file is refused before anything goes.
        const bool bForeign = c.fileName.find("..") != std::string::npos;
        // The refusal comes from the queueing call itself, so no request goes out and no answer
        // will follow. The loop must not wait for one, hence the early continue below.
        ASSERT_EQ(Cloud()->SetOpt("AddSyncTask", info.c_str(), 0u), bForeign ? 1 : 0);
        if (bForeign) {
            // Home is the folder above User, so this is where "../GB.blk" would have ended up.
            EXPECT_FALSE(ScratchDir::Exists(Home() + "GB.blk"));
            continue;
        }
        int nCode = 0;
        std::string text;
        // A refused exchange sends the notice with the server's number, -3, and then the final
        // report with -1. The loop passes over the first. With a return number of 0 it runs
        // exactly once.
        do {
            ASSERT_TRUE(WaitCloudAnswer("Local:CloudSvc", &nCode, &text));
        } while (c.nReturn != 0 && nCode == c.nReturn);  // the failure notice comes first
        const char* pszItem = c.title == "zxg" ? "zxg_1" : "GB_3";
        if (c.bWritten) {
            EXPECT_EQ(nCode, 0);
            EXPECT_EQ(ScratchDir::Read(User() + "zxg.blk"), list);
            // The taken list is stored twice: as the working file and as the LastSync copy. The
            // second is the base for the next difference; without it the next upload would report
            // the server's own lines as local additions.
            EXPECT_EQ(ScratchDir::Read(User() + "LastSync/zxg.blk"), list);
            EXPECT_EQ(CloudState(pszItem, "DataID"), "z1");
            EXPECT_EQ(CloudState(pszItem, "serverver"), c.row[1].second);
        } else {
            EXPECT_EQ(ScratchDir::Read(User() + c.title + ".blk"), "0600001\r\n");
            // The version has to stay old along with the file. If it moved on while the data was
            // not taken, both sides would look equal and the server's copy would not be fetched
            // again.
            EXPECT_EQ(CloudState(pszItem, "serverver"), "v1");
        }
        if (!c.expectedResult.empty()) {
            EXPECT_EQ(nCode, -1);
            EXPECT_EQ(text, c.expectedResult);
        }
    }
}

TEST_F(CloudTest, DeleteAnswersDropTheStateOnlyWhenTheServerTookThem) {
    StartCloud();
    SetCloudStatus("GB_3", "DataID", "d-gb");
    SetCloudStatus("GK_3", "DataID", "d-gk");
    ASSERT_EQ(m_users.Command("fault SHARE:deleteclouddata return=-2 no such data"), "ok");
    // The description has no DataID, so the id is taken from the item's stored state; planting it
    // above is what makes the delete possible.
    ASSERT_EQ(Cloud()->SetOpt("AddSyncTask", "{\"Title\":\"GB\",\"DataType\":3}", 3u), 0);
    int nCode = 0;
    std::string text;
    ASSERT_TRUE(WaitCloudAnswer("Local:CloudSvc", &nCode, &text));
    EXPECT_EQ(text, "no such data(-2)");
    // After a refusal both the id and the delete mark remain, which together are what a later
    // attempt needs.
    EXPECT_EQ(CloudState("GB_3", "DataID"), "d-gb");
    EXPECT_EQ(CloudState("GB_3", "DelFlag"), "1");
    // The successful answer has no row at all. For a delete the return number 0 is sufficient.
    ASSERT_EQ(m_users.Command("fault SHARE:deleteclouddata raw=" +
                              Hex(IxAnswer("SHARE:deleteclouddata", 0, "", {}))),
              "ok");
    ASSERT_EQ(Cloud()->SetOpt("AddSyncTask", "{\"Title\":\"GB\",\"DataType\":3}", 3u), 0);
    ASSERT_TRUE(WaitCloudAnswer("Local:CloudSvc", &nCode, &text));
    EXPECT_EQ(nCode, 0);
    EXPECT_EQ(CloudState("GB_3", "DataID"), "");
    // A second item with a similar key shows that one section is dropped and not a group of them.
    EXPECT_EQ(CloudState("GK_3", "DataID"), "d-gk");
}

// A delete's answer drops its item's state on an engine thread while the
// main thread records another item's change (a renamed group: the old
// name's delete answered as the new name's list is marked). The change
// stays: written over by a text read before it, the list never went up.
TEST_F(CloudTest, DroppedStatesKeepChangesOtherThreadsRecordMeanwhile) {
    StartCloud();
    CCloudSvc* pCloud = Cloud();
    // The overlap is a matter of chance, so it is tried 60 times. Each round uses fresh keys, so a
    // mark left by an earlier round cannot hide a lost one.
    for (int i = 0; i < 60; ++i) {
        SCOPED_TRACE(i);
        const std::string gone = "D" + std::to_string(i) + "_3";
        const std::string changed = "K" + std::to_string(i) + "_3";
        SetCloudStatus(gone.c_str(), "DataID", "d");
        // Both threads start their step together.
        std::atomic<int> nReady{0};
        // Each thread counts itself in and spins until both have arrived, so thread start-up time
        // does not separate the two writes. yield keeps the loop from blocking the other thread on
        // a machine with one core.
        auto together = [&nReady] {
            ++nReady;
            while (nReady.load() < 2)
                std::this_thread::yield();
        };
        std::thread answer([&] {
            together();
            pCloud->RemoveItemState(gone);
        });
        together();
        pCloud->SetPriInfo(changed.c_str(), 1, 0, ("K" + std::to_string(i) + ".blk").c_str());
        // The join comes before the checks for two reasons: the state is only final once both
        // writes are done, and an ASSERT that returned with the thread still joinable would end
        // the whole process.
        answer.join();
        ASSERT_EQ(CloudState(changed.c_str(), "Change"), "1");
        ASSERT_EQ(CloudState(gone.c_str(), "DataID"), "");
    }
}

// The request texts of one broker: the whole upload, the incremental upload,
// both detail queries and the delete.
class CloudBrokerTest : public CloudTest, public testing::WithParamInterface<int> {};

TEST_P(CloudBrokerTest, RequestsCarryTheBrokersFieldsInOrder) {
    const int nQsid = GetParam();
    StartCloud("{\"Public\":{\"QSID\":\"" + std::to_string(nQsid) + "\"}}");
    // These options are values that the requests carry along. Their order of setting does not
    // show; the order in the request is fixed by the service.
    Cloud()->SetOpt("OID", "o-7");
    Cloud()->SetOpt("AppendParam", "ap=1");
    Cloud()->SetOpt("UserID", "u1001");
    ASSERT_TRUE(ScratchDir::Write(User() + "AB.blk", "0600000\r\n"));
    // Each value planted here turns up again at a definite place in the request: the time in
    // Content, v5 as Version, c9 as DataID, and Change as 1.
    SetCloudStatus("AB_3", "LastChangeTime", "1700000000");
    SetCloudStatus("AB_3", "serverver", "v5");
    SetCloudStatus("AB_3", "DataID", "c9");
    Cloud()->StateCfg()->SetInt("PriChange/Status/AB_3", "Change", 1, -1, TRUE);
    int nResult = -1;
    auto task = Task("{\"Title\":\"AB\",\"DataType\":3,\"FileName\":\"AB.blk\"}", 0, &nResult);
    ASSERT_EQ(nResult, 0);
    bool bFits = false;
    std::string body = task->CloudDataBody(&bFits);
    EXPECT_TRUE(bFits);
    ASSERT_FALSE(body.empty());
    // The body ends with a NUL that belongs to the returned length. It is taken off here because
    // the expected text has none.
    EXPECT_EQ(body.back(), '\0');
    body.pop_back();
    const std::string content =
        "{\"Data\": \"0600000\\\\r\\\\n\",\"FileName\": \"AB.blk\",\"Files\": "
        "[],\"LastChangeTime\": \"" +
        LocalTimeText(1700000000) + "\"}";
    std::string fields =
        "1,DataType|2,Title|3,Explain|4,DetailType|5,Application|6,QIMID|"
        "7,PrivateFlag|8,StorageType|9,DataID|";
    // No group index exists in this test, so Explain falls back to the general text for blocks
    // where the whole-upload test had the group's name.
    std::string values = "3|AB|" + kBlockInfo + "||0|u1001|1|1|c9|";
    // The nine fields above are common to all brokers. From the tenth on the number depends on
    // which fields precede, so it is counted and not written out: AppendParam is field 10 for
    // broker 8 but field 12 for broker 16.
    int n = 10;
    auto field = [&](const std::string& name, const std::string& value) {
        fields += std::to_string(n++) + "," + name + "|";
        values += value + "|";
    };
    if (nQsid == 16) {
        field("OID", "o-7");
        field("MachineInfo", m_info.GetMachineInfo().Str());
    }
    field("AppendParam", "ap=1");
    // Broker 55 gets an empty Version and no Change field at all, so the fields behind move up by
    // one number.
    if (nQsid == 55) {
        field("Version", "");
    } else {
        field("Version", "v5");
        field("Change", "1");
    }
    field("FroceUpAll", "");
    field("Content", content);
    // The first line of the body is the package header, which is cut off so that only field names
    // and values are compared.
    EXPECT_EQ(body.substr(body.find('\n') + 1), fields + "\r\n" + values + "\r\n");
    // The incremental upload: one object, members in order.
    const std::string incremental = task->IncrementalBody();
    // The incremental form names its members, so empty ones appear as empty strings. DataType and
    // QSID are numbers, while most flags are text, and Change becomes a true boolean. The texts
    // are compared literally, so a change of type shows up as well as a change of order.
    std::string expected = "[{\"DataType\": 3,\"Title\": \"AB\",\"Explain\": \"" + kBlockInfo +
                           "\",\"DetailType\": \"\",\"Application\": \"0\",\"QIMID\": "
                           "\"u1001\",\"PrivateFlag\": \"1\",\"Password\": \"\",\"Nick\": "
                           "\"\",\"DataID\": \"c9\",\"OpFlag\": \"1\",\"QSID\": " +
                           std::to_string(nQsid) + ",\"PhoneNum\": \"\",\"StorageType\": \"1\",";
    if (nQsid == 16)
        expected += "\"OID\": \"o-7\",\"MachineInfo\": \"" +
                    std::string(m_info.GetMachineInfo().Str()) + "\",";
    // Only the beginning, two middle pieces and the end are compared, because DeviceName and the
    // content between them are not fixed by this test.
    EXPECT_EQ(incremental.substr(0, expected.size()), expected);
    EXPECT_NE(incremental.find("\"CustID\": \"u1001\",\"CustName\": \"\",\"GroupName\": "
                               "\"AB\",\"DeviceName\": "),
              std::string::npos);
    EXPECT_NE(incremental.find("\"AppendParam\": \"ap=1\",\"Version\": \"v5\",\"Change\": "
                               "true,\"Content\": "),
              std::string::npos);
    // 21 is the length of the expected ending, so the comparison also proves that nothing follows
    // the closing bracket.
    EXPECT_EQ(incremental.substr(incremental.size() - 21), ",\"AddType\": \"false\"}]");
    // Both kinds of detail query and the delete.
    auto tail = [](std::string text) {
        text.pop_back();
        return text.substr(text.find('\n') + 1);
    };
    // With true the query asks for one item by its cloud id and sends QueryType 0; with false it
    // asks by data types and sends QueryType 1, with a Condition field in addition.
    EXPECT_EQ(tail(task->QueryDetailBody(true, &bFits)),
              "1,QIMID|2,AppendParam|3,DataID|4,QueryType|5,DataType|\r\nu1001|ap=1|c9|0|3|\r\n");
    // An empty DataTypes stands for the full set and is sent as 0,2,3,5. A given list, as in the
    // next query, is sent unchanged.
    auto down = Task("{\"Title\":\"\",\"DataTypes\":\"\",\"FroceDownAll\":1}", 2, &nResult);
    ASSERT_EQ(nResult, 0);
    EXPECT_EQ(
        tail(down->QueryDetailBody(false, &bFits)),
        "1,QIMID|2,AppendParam|3,DataType|4,QueryType|5,Condition|\r\nu1001|ap=1|0,2,3,5|1||\r\n");
    auto versions = Task("{\"Title\":\"\",\"DataTypes\":\"3\"}", 2, &nResult);
    ASSERT_EQ(nResult, 0);
    EXPECT_EQ(tail(versions->QueryDetailBody(false, &bFits)),
              "1,QIMID|2,AppendParam|3,DataType|4,QueryType|5,Condition|\r\nu1001|ap=1|3|1||\r\n");
    EXPECT_EQ(tail(task->DeleteBody()), "1,DataID|2,QIMID|3,AppendParam|\r\nc9|u1001|ap=1|\r\n");
}

// Three values cover the three field layouts: 8 for the common one, 16 for the one with OID and
// MachineInfo, 55 for the one without Change.
INSTANTIATE_TEST_SUITE_P(Brokers, CloudBrokerTest, testing::Values(8, 16, 55));

}  // namespace

// ---- Download answers ------------------------------------------------------

namespace {

using Row = std::vector<std::pair<std::string, std::string>>;

// A detail-query answer of several rows (same fields in each).
std::string DetailAnswer(const std::vector<Row>& rows, int nReturn = 0,
                         const std::string& message = "") {
    std::vector<char> buffer(262144);
    CIXCommon ix;
    if (!ix.CreateStructToHostWrite("SHARE:queryclouddetail", buffer.data(),
                                    static_cast<DWORD>(buffer.size()), 0xB12, false))
        return {};
    ix.ModifyPkgOpt(IXPKGOPT_FIELDKEYS, IXPKGOPT_FIELDINFOS);
    if (!rows.empty()) {
        // Field names are taken from the first row alone, and the values of each row follow by
        // position. Rows with other fields or another order would put values under the wrong
        // names.
        for (const auto& [k, v] : rows.front())
            ix.AddField(k.c_str());
        for (const Row& row : rows) {
            for (const auto& [k, v] : row)
                ix.AddItemValue(v.c_str());
            ix.AddEOL();
        }
    }
    // A failure is built with no rows: the field part is skipped and only the return line remains.
    ix.SetReturn(nReturn, message.c_str(), static_cast<DWORD>(rows.size()));
    return std::string(ix.GetBufferPtr(), ix.GetDataLength());
}

// JSON text of a string member value (quotes, backslashes, CR, LF escaped).
std::string JsonText(const std::string& text) {
    // Turns a quote into \", a CR into \r and so on, then adds the outer quotes. Other control
    // characters pass unchanged, so the helper is meant for list lines, file names and titles, not
    // for arbitrary bytes.
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        if (c == '\r') {
            out += "\\r";
        } else if (c == '\n') {
            out += "\\n";
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// nStorage only labels the row and zips nothing, so the caller has to pass data in the matching
// form; the tests for undecodable data use exactly that freedom. An empty file name leaves the
// member out. A server time of 0 writes the word "never", which does not parse as a date and so
// stands for an unknown time.
Row ItemRow(int nType, const std::string& title, const std::string& data,
            const std::string& fileName, const std::string& version, time_t tServer,
            int nStorage = 1) {
    std::string content = "{\"Data\":" + JsonText(data);
    if (!fileName.empty()) content += ",\"FileName\":" + JsonText(fileName);
    content += "}";
    return {{"DataType", std::to_string(nType)},
            {"Content", content},
            {"DataID", "id-" + title},
            {"Version", version},
            {"Title", title},
            {"Explain", kBlockInfo},
            {"StorageType", std::to_string(nStorage)},
            {"CloudDate", tServer > 0 ? LocalTimeText(tServer) : "never"}};
}

// The group index is binary, so it is first turned into Base64 and that text is then zipped and
// encoded once more. A receiver has to undo both layers.
std::string GroupsData(const std::string& records) {
    // Base64 needs 4 characters for 3 bytes, so twice the size plus 8 is enough: one byte needs 4
    // characters and a NUL, and 10 are there. The vector starts as zeros, so the text is
    // terminated for the call that reads it as a C string.
    std::vector<char> text(records.size() * 2 + 8);
    clibBase64Encode(records.data(), static_cast<int>(records.size()), text.data(),
                     static_cast<int>(text.size()));
    return qim::mobile::ZipBase64Encode(text.data()).Str();
}

// A fixed base in Unix seconds. Rows and states add small offsets to it, so who is newer can be
// read off the table.
constexpr time_t kT0 = 1700000000;
// Base64 of the zlib stream of no bytes.
constexpr char kZippedEmpty[] = "eJwDAAAAAAE=";

}  // namespace

// The second argument is both input and output, and the result says whether anything was added.
// Local lines keep their place and missing server lines follow in server order: A B with B C D
// gives A B C D. A line of 17 characters is not added, and blank lines never count as new.
TEST(CloudMerge, MergeLinesAddsTheServersMissingShortLinesAfterTheLocalOnes) {
    struct Case {
        const char* pszName;
        std::string server, local, expected;
        bool bAdded;
    };
    const Case kCases[] = {
        {"one line each, no line ends", "B", "A", "A\r\nB\r\n", true},
        {"union in order", "B\r\nC\r\nD\r\n", "A\r\nB\r\n", "A\r\nB\r\nC\r\nD\r\n", true},
        {"nothing new", "B\r\n\r\n", "A\r\nB\r\n", "A\r\nB\r\n", false},
        {"long lines are never added", "12345678901234567\r\n", "A\r\n", "A\r\n", false},
        {"empty local", "1600000\r\n", "", "1600000\r\n", true},
        {"what follows a NUL is dropped, the added line kept", "B", std::string("A\r\n\0x", 5),
         "A\r\nB\r\n", true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pszName);
        // MergeLines changes its argument and the table is const, so each row works on a copy.
        std::string local = c.local;
        EXPECT_EQ(qim::mobile::MergeLines(c.server, local), c.bAdded);
        EXPECT_EQ(local, c.expected);
    }
}

// Hands answers directly to a task, without queue and peer. That makes the outcome available as
// soon as the call returns, so many rows can be tried in a table without waiting.
class CloudDownloadTest : public CloudTest {
protected:
    // The answer handled by a one-item download task, as the service does.
    void Download(const std::vector<Row>& rows, const std::string& extra = "") {
        // The extra text is pasted in before the closing brace, so it has to begin with a comma.
        int nResult = -1;
        auto task = Task("{\"Title\":\"AB\",\"DataType\":3,\"DataID\":\"id-AB\"" + extra + "}", 1,
                         &nResult);
        ASSERT_EQ(nResult, 0);
        const std::string answer = DetailAnswer(rows);
        ASSERT_FALSE(answer.empty());
        EXPECT_EQ(task->OnQueryDetailAns("SHARE:queryclouddetail", answer.data(),
                                         static_cast<int>(answer.size())),
                  0);
        EXPECT_TRUE(task->m_bFinished);
        // The task may have written list files, and later checks in the same test must not see
        // what was cached before.
        qim::mobile::CSelfStockDS::InvalidateCaches();
    }
    void LocalFile(const std::string& name, const std::string& data) {
        ASSERT_TRUE(ScratchDir::Write(User() + name, data));
        qim::mobile::CSelfStockDS::InvalidateCaches();
    }
    // Sets the four marks that the decision between the two sides is based on. DataID is left
    // alone, so a test can still see whether a row stored one.
    void State(const char* pszItem, time_t tChange, const char* pszVersion, int nChange,
               int nSync) {
        SetCloudStatus(pszItem, "LastChangeTime", std::to_string(tChange).c_str());
        SetCloudStatus(pszItem, "serverver", pszVersion);
        SetCloudStatus(pszItem, "Change", std::to_string(nChange).c_str());
        SetCloudStatus(pszItem, "Sync", std::to_string(nSync).c_str());
    }
    // While this mark is missing, an answer is merged with the local lists. Setting it makes the
    // next answer choose one side instead.
    void NotFirstRun() { Cloud()->StateCfg()->SetInt("Public", "FistRun", 1, -1, TRUE); }
};

// Who wins outside the first run: the server when it is newer, the local
// change when it came last, else the server when the versions differ.
TEST_F(CloudDownloadTest, WinnersFollowTimesChangesAndVersions) {
    FakeClockScope clock;
    StartCloud();
    // With the switch off, changes that win would be sent up at once; here they have to stay
    // marked so that the marks can be checked.
    Cloud()->SetOpt("AutoSyncPriData", 1);
    NotFirstRun();
    const std::string kLocal = "0600001\r\n";
    const std::string kServer = "1600000\r\n";
    struct Case {
        const char* pszName;
        int nType;
        std::string localFile;
        time_t tLocal;
        const char* pszLocalVer;
        int nChange, nSync;
        time_t tServer;
        const char* pszServerVer;
        bool bServerWins;
    };
    // Three rules can be read from neighbouring rows. On equal times a changed block keeps the
    // local copy, but an indicator takes the server's. A local change to a list that is now empty
    // loses even when it is newer. Without a server time an indicator goes to the server's side.
    const Case kCases[] = {
        {"server newer beats a local change", 3, kLocal, kT0 + 100, "v1", 1, 0, kT0 + 200, "v2",
         true},
        {"equal times: the local change", 3, kLocal, kT0 + 200, "v1", 1, 0, kT0 + 200, "v2", false},
        {"local newer: the local change", 3, kLocal, kT0 + 300, "v1", 1, 0, kT0 + 200, "v2", false},
        {"no local change, versions differ", 3, kLocal, kT0 + 200, "v1", 0, 1, kT0 + 200, "v2",
         true},
        {"local change but empty file", 3, "", kT0 + 300, "v1", 1, 0, kT0 + 200, "v2", true},
        {"same version, nothing to do", 3, kLocal, kT0 + 100, "v2", 0, 1, kT0 + 200, "v2", false},
        {"indicator: local newer", 0, "", kT0 + 300, "v1", 1, 0, kT0 + 200, "v2", false},
        {"indicator: no server time", 0, "", kT0 + 300, "v1", 1, 0, 0, "v2", true},
        {"indicator: equal times", 0, "", kT0 + 200, "v1", 1, 0, kT0 + 200, "v2", true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pszName);
        clock.Advance(4);  // past the echo rule of the last download
        const bool bBlock = c.nType == 3;
        const char* pszItem = bBlock ? "AB_3" : "ma_1_0";
        if (bBlock) LocalFile("AB.blk", c.localFile);
        State(pszItem, c.tLocal, c.pszLocalVer, c.nChange, c.nSync);
        Download({bBlock ? ItemRow(3, "AB", kServer, "AB.blk", c.pszServerVer, c.tServer)
                         : ItemRow(0, "ma_1", "X:=C;", "", c.pszServerVer, c.tServer)});
        if (bBlock) {
            // The names are compared as text, since one side is made a std::string. A server that
            // wins with the version already held writes nothing.
            const bool bWritten = c.bServerWins && c.pszLocalVer != std::string(c.pszServerVer);
            EXPECT_EQ(ScratchDir::Read(User() + "AB.blk"), bWritten ? kServer : c.localFile);
            // The rows share one item, so the empty value is a demand in itself: the MD5 recorded
            // by the first row has to be gone after the second, where the local copy stays.
            EXPECT_EQ(CloudState(pszItem, "LastSyncMD5"),
                      bWritten ? qim::mobile::CloudMd5Hex(kServer) : "");
        }
        // A lost local change goes up once more; a taken copy is in step.
        const bool bLocalWins = !c.bServerWins && c.nChange == 1;
        EXPECT_EQ(CloudState(pszItem, "Change"), bLocalWins ? "1" : "0");
        EXPECT_EQ(CloudState(pszItem, "Sync"), bLocalWins ? "0" : "1");
        // The server's version is stored even when the local copy wins. Otherwise the same server
        // copy would count as different again at the next answer.
        EXPECT_EQ(CloudState(pszItem, "serverver"), c.pszServerVer);
        EXPECT_EQ(CloudState(pszItem, "DataID"), bBlock ? "id-AB" : "id-ma_1");
    }
}

// The first download of an installation merges both sides, marks what the
// server lacks for upload, and repairs groups the server does not know.
TEST_F(CloudDownloadTest, FirstRunMergesListsAndGroups) {
    FakeClockScope clock;
    StartCloud();
    Cloud()->SetOpt("AutoSyncPriData", 1);
    // AB has one line the server lacks and lacks one the server has, CD is equal on both sides,
    // and the groups overlap in CD under different letter case. Each outcome of a merge is covered
    // by one of them.
    LocalFile("AB.blk", "0600001\r\n1600000\r\n");
    LocalFile("CD.blk", "0000001\r\n");
    LocalFile("blocknew.cfg", GroupRecord("ab", "AB") + GroupRecord("cd", "CD"));
    Download(
        {ItemRow(3, "ab", "1600000\r\n0000002\r\n", "AB.blk", "v2", kT0),
         ItemRow(3, "CD", "0000001\r\n", "CD.blk", "v2", kT0),
         ItemRow(2, "blocknew.cfg", GroupsData(GroupRecord("cd", "cd") + GroupRecord("ef", "EF")),
                 "blocknew.cfg", "v2", kT0, 4)});
    // A lower-case block title is keyed in capitals.
    EXPECT_EQ(ScratchDir::Read(User() + "AB.blk"), "0600001\r\n1600000\r\n0000002\r\n");
    // Marked as changed because the merged list holds 0600001, which the server does not have. CD
    // added nothing to the server's list and so ends in step.
    EXPECT_EQ(CloudState("AB_3", "Change"), "1");
    EXPECT_EQ(CloudState("AB_3", "serverver"), "v2");
    EXPECT_EQ(ScratchDir::Read(User() + "CD.blk"), "0000001\r\n");
    EXPECT_EQ(CloudState("CD_3", "Change"), "0");
    EXPECT_EQ(CloudState("CD_3", "Sync"), "1");
    // The server's "cd" is recognised as the local "CD" and does not become a second entry; the
    // local name and spelling stay. Only the unknown group is appended, after the local ones.
    EXPECT_EQ(ScratchDir::Read(User() + "blocknew.cfg"),
              GroupRecord("ab", "AB") + GroupRecord("cd", "CD") + GroupRecord("ef", "EF"));
    EXPECT_EQ(CloudState("blocknew.cfg_2", "Change"), "1");
    // EF came from the server but its block did not: marked for upload.
    EXPECT_EQ(CloudState("EF_3", "Change"), "1");
    EXPECT_EQ(CloudState("EF_3", "file"), "EF.blk");
    // The mark is written by the merge itself, so merging happens once. The default of -1 makes a
    // missing mark distinguishable.
    EXPECT_EQ(Cloud()->StateCfg()->GetInt("Public", "FistRun", -1, FALSE), 1);
    // The next answer compares instead of merging: the server's copy is taken.
    clock.Advance(4);
    State("CD_3", kT0, "v2", 0, 1);
    Download({ItemRow(3, "CD", "0000003\r\n", "CD.blk", "v3", kT0 + 10)});
    EXPECT_EQ(ScratchDir::Read(User() + "CD.blk"), "0000003\r\n");
}

// Rows whose data does not decode or whose names lead elsewhere change no
// file and no state; the other rows of the answer are still taken.
TEST_F(CloudDownloadTest, UntrustedRowsChangeNothing) {
    FakeClockScope clock;
    StartCloud();
    NotFirstRun();
    const std::string kLocal = "0600001\r\n";
    const std::string kGroups = GroupRecord("ab", "AB");
    struct Case {
        const char* pszName;
        Row row;
        const char* pszItem;
    };
    // The third row differs from the emptied list further down: here StorageType says zipped but
    // there is no data at all, which is not a valid stream, whereas a zipped empty text is one.
    // The type 2 rows fail at each of their two layers in turn.
    const Case kCases[] = {
        {"bad Base64", ItemRow(3, "AB", "%%%%", "AB.blk", "v2", kT0 + 200, 4), "AB_3"},
        {"bad zlib", ItemRow(3, "AB", "AAAAAAAA", "AB.blk", "v2", kT0 + 200, 4), "AB_3"},
        {"zipped but empty", ItemRow(3, "AB", "", "AB.blk", "v2", kT0 + 200, 4), "AB_3"},
        {"groups not zipped", ItemRow(2, "blocknew.cfg", "QUJD", "", "v2", kT0 + 200, 1),
         "blocknew.cfg_2"},
        {"groups not Base64 inside",
         ItemRow(2, "blocknew.cfg", qim::mobile::ZipBase64Encode("%%%%").Str(), "", "v2", kT0 + 200,
                 4),
         "blocknew.cfg_2"},
        {"file name climbing out", ItemRow(3, "AB", "1600000\r\n", "../AB.blk", "v2", kT0 + 200),
         "AB_3"},
        {"absolute file name", ItemRow(3, "AB", "1600000\r\n", "/tmp/AB.blk", "v2", kT0 + 200),
         "AB_3"},
        {"another item's file", ItemRow(3, "AB", "1600000\r\n", "CD.blk", "v2", kT0 + 200), "AB_3"},
        {"title climbing out", ItemRow(3, "../AB", "1600000\r\n", "", "v2", kT0 + 200), "AB_3"},
        {"indicator title with a slash", ItemRow(0, "a/b_1", "X:=C;", "", "v2", kT0 + 200),
         "a/b_1_0"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pszName);
        // Files and marks are restored before each row, so a row that wrongly got through cannot
        // affect the verdict on the next.
        LocalFile("AB.blk", kLocal);
        LocalFile("CD.blk", kLocal);
        LocalFile("blocknew.cfg", kGroups);
        State("AB_3", kT0, "v1", 0, 1);
        State("blocknew.cfg_2", kT0, "v1", 0, 1);
        Download({c.row});
        EXPECT_EQ(ScratchDir::Read(User() + "AB.blk"), kLocal);
        EXPECT_EQ(ScratchDir::Read(User() + "CD.blk"), kLocal);
        EXPECT_EQ(ScratchDir::Read(User() + "blocknew.cfg"), kGroups);
        EXPECT_FALSE(ScratchDir::Exists(Home() + "AB.blk"));
        // The folder is shared with the rest of the machine, so a file of that name may exist for
        // other reasons. Only the one holding the row's data would prove a write.
        EXPECT_FALSE(ScratchDir::Exists("/tmp/AB.blk") &&
                     ScratchDir::Read("/tmp/AB.blk") == "1600000\r\n");
        EXPECT_EQ(CloudState("AB_3", "serverver"), "v1");
        EXPECT_EQ(CloudState("blocknew.cfg_2", "serverver"), "v1");
        EXPECT_EQ(CloudState("AB_3", "DataID"), "");
    }
    // Data that decodes to nothing is still data: an emptied list is taken,
    // beside an undecodable row of the same answer.
    State("CD_3", kT0, "v1", 0, 1);
    // The first row fails and the second succeeds, in this order, so a handler that gave up at the
    // first bad row would leave CD unchanged and be noticed.
    Download({ItemRow(3, "AB", "%%%%", "AB.blk", "v3", kT0 + 200, 4),
              ItemRow(3, "CD", kZippedEmpty, "CD.blk", "v3", kT0 + 200, 4)});
    EXPECT_EQ(ScratchDir::Read(User() + "AB.blk"), kLocal);
    EXPECT_EQ(ScratchDir::Read(User() + "CD.blk"), "");
    EXPECT_EQ(CloudState("CD_3", "serverver"), "v3");
}

// A failed answer finishes the task with its message; a download by data
// types counts the failure.
TEST_F(CloudDownloadTest, FailedAnswerCountsAndFinishesTheTask) {
    StartCloud();
    LocalFile("AB.blk", "0600001\r\n");
    int nResult = -1;
    // The list of types ends with a comma and is accepted that way.
    auto task = Task("{\"DataTypes\":\"2,3,\"}", 2, &nResult);
    ASSERT_EQ(nResult, 0);
    const std::string answer = DetailAnswer({}, -5, "busy");
    task->OnQueryDetailAns("SHARE:queryclouddetail", answer.data(),
                           static_cast<int>(answer.size()));
    EXPECT_TRUE(task->m_bFinished);
    EXPECT_EQ(task->m_strResult, "busy(-5)");
    EXPECT_EQ(ScratchDir::Read(User() + "AB.blk"), "0600001\r\n");
    // EndFirstSync returns the running number of failures. The answer above counted as the first,
    // so this call makes it 2.
    EXPECT_EQ(Cloud()->EndFirstSync(false), 2);
}

// Through the queue: the peer's answer reaches the task, the file is taken
// and the task is reported done.
TEST_F(CloudDownloadTest, QueuedDownloadTakesTheServersCopyAndReportsDone) {
    FakeClockScope clock;
    StartCloud();
    NotFirstRun();
    LocalFile("AB.blk", "0600001\r\n");
    State("AB_3", kT0, "v1", 0, 1);
    const std::string answer =
        DetailAnswer({ItemRow(3, "AB", "1600000\r\n", "AB.blk", "v2", kT0 + 100)});
    ASSERT_EQ(m_users.Command("fault SHARE:queryclouddetail raw=" + Hex(answer)), "ok");
    ASSERT_EQ(Cloud()->SetOpt("AddSyncTask",
                              "{\"Title\":\"AB\",\"DataType\":3,\"DataID\":\"id-AB\"}", 1u),
              0);
    int nCode = -1;
    std::string text;
    bool bDone = false;
    // Other reports under the same name may come before the final one, so up to five are read
    // until the success text appears.
    for (int i = 0; i < 5 && !bDone; ++i) {
        ASSERT_TRUE(WaitCloudAnswer("Local:CloudSvc", &nCode, &text));
        bDone = text.find(kSynced) != std::string::npos;
    }
    EXPECT_TRUE(bDone) << text;
    EXPECT_EQ(nCode, 0);
    qim::mobile::CSelfStockDS::InvalidateCaches();
    EXPECT_EQ(ScratchDir::Read(User() + "AB.blk"), "1600000\r\n");
    EXPECT_EQ(CloudState("AB_3", "serverver"), "v2");
}

// ---- What starts a synchronisation ----------------------------------------

namespace {

constexpr char kIncremental[] = "{\"Public\":{\"QSID\":\"8\",\"UseIncrementalSync\":1}}";
constexpr char kAutoSync[] = "{\"Public\":{\"QSID\":\"8\",\"AutoSyncPriData\":1}}";

// Adds waiting for an empty queue and a condensed view of the journal, so a test can state the
// exact sequence of calls that one trigger caused.
class CloudTriggerTest : public CloudDownloadTest {
protected:
    bool WaitIdle() {
        // 750 times 20 ms gives at most 15 seconds of real time; the fake clock has no influence.
        // A task waiting for its answer still counts as queued, so an empty queue means that the
        // answers have been handled.
        for (int i = 0; i < 750; ++i) {
            if (Cloud()->QueuedTasks() == 0) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    // The cloud calls of the journal in order: the function and the first
    // of the marks that its body holds ("" when none).
    std::vector<std::string> CloudCalls(const std::vector<std::string>& marks) {
        std::vector<std::string> calls;
        for (const peer::JournalEntry& e : m_users.Journal()) {
            const std::string func = e.option.c_str();
            // Logins and other traffic of the session are in the same journal and are left out
            // here.
            if (func.rfind("SHARE:", 0) != 0 && func != "PData.SynchCloud") continue;
            std::string call = func;
            for (const std::string& mark : marks)
                if (e.body.find(mark) != std::string::npos) {
                    call += " " + mark;
                    break;
                }
            calls.push_back(call);
        }
        return calls;
    }
    std::vector<std::string> CallsSince(size_t nFrom, const std::vector<std::string>& marks) {
        std::vector<std::string> calls = CloudCalls(marks);
        // The erase is limited to the calls that exist. If fewer than nFrom were made, the result
        // is empty instead of an iterator past the end.
        calls.erase(calls.begin(),
                    calls.begin() + static_cast<long>(std::min(nFrom, calls.size())));
        return calls;
    }
    // Writes the index in the order given, which is also the order in which full uploads walk it.
    // Each group gets a list with two lines, so no upload is refused for being empty.
    void Groups(const std::vector<std::pair<std::string, std::string>>& groups) {
        std::string records;
        for (const auto& [name, code] : groups) {
            records += GroupRecord(name, code);
            ASSERT_TRUE(ScratchDir::Write(User() + code + ".blk", "0600000\r\n1000001\r\n"));
        }
        ASSERT_TRUE(ScratchDir::Write(User() + "blocknew.cfg", records));
        qim::mobile::CSelfStockDS::InvalidateCaches();
    }
    // The local answers of the name posted so far (all taken messages are
    // forgotten); their content types into pTypes.
    int CountAnswers(const std::string& name, std::vector<std::string>* pTypes = nullptr) {
        Drain();
        int n = 0;
        for (const TakenMsg& taken : m_taken) {
            if (taken.strName != name) continue;
            ++n;
            if (pTypes != nullptr) pTypes->push_back(ReadLocal(taken.strBody, name.c_str()).type);
        }
        m_taken.clear();
        return n;
    }
};

}  // namespace

TEST_F(CloudTriggerTest, IncrementalFullDownloadUploadsTheListsFirstAndRefusesRepeats) {
    FakeClockScope clock;
    StartCloud(kIncremental);
    Groups({{"One", "G1"}});
    ASSERT_TRUE(ScratchDir::Write(User() + "zxg.blk", "1600000\r\n"));
    CCloudSvc* pCloud = Cloud();
    const std::vector<std::string> marks = {"\"Title\": \"blocknew.cfg\"", "\"Title\": \"zxg\"",
                                            "\"Title\": \"G1\"", "|0,|", "|0,2,3,5|"};
    // Without a logged-in user nothing starts; a block asked for meanwhile
    // is remembered for the next full download.
    pCloud->SetOpt("AnonyClient", 1);
    EXPECT_EQ(pCloud->DownAllData(true, 0, "0,2,3,5"), 1);
    // The result 1 only says that nothing started now. The code is kept, and G1 duly appears among
    // the calls of the download below.
    EXPECT_EQ(pCloud->SetOpt("SetRunFirstSync", "G1"), 1);
    pCloud->SetOpt("AnonyClient", 0);
    EXPECT_EQ(pCloud->DownAllData(true, 0, "0,2,3,5"), 0);
    ASSERT_TRUE(WaitIdle());
    // The lists are exchanged through the incremental function: group index, own stocks, then the
    // block. What is left of "0,2,3,5" for the detail query is type 0, the indicators.
    EXPECT_EQ(CloudCalls(marks), (std::vector<std::string>{
                                     "PData.SynchCloud \"Title\": \"blocknew.cfg\"",
                                     "PData.SynchCloud \"Title\": \"zxg\"",
                                     "PData.SynchCloud \"Title\": \"G1\"",
                                     "SHARE:queryclouddetail |0,|",
                                 }));
    // Once started, a plain repeat is refused without a request.
    EXPECT_EQ(pCloud->DownAllData(true, 0, nullptr), 1);
    EXPECT_EQ(CloudCalls(marks).size(), 4u);
    // Forced with the own stocks: everything goes up, nothing comes down
    // (past the 3 seconds in which the exchanges' own writes are ignored).
    clock.Advance(4);
    EXPECT_EQ(pCloud->DownAllData(true, 1, nullptr), 0);
    ASSERT_TRUE(WaitIdle());
    // In the forced run the own stocks go before the group index, the reverse of the first run,
    // and there is no detail query.
    EXPECT_EQ(CallsSince(4, marks), (std::vector<std::string>{
                                        "PData.SynchCloud \"Title\": \"zxg\"",
                                        "PData.SynchCloud \"Title\": \"blocknew.cfg\"",
                                        "PData.SynchCloud \"Title\": \"G1\"",
                                    }));
    EXPECT_EQ(CountAnswers("Local:UpAllData"), 1);
    // While a batch runs, full runs are refused; a forced upload is not.
    clock.Advance(4);
    // The unanswered exchange keeps its task in the queue, which is what "a batch runs" means for
    // the calls below.
    ASSERT_EQ(m_users.Command("fault PData.SynchCloud silent"), "ok");
    ASSERT_EQ(pCloud->SetOpt("AddSyncTask",
                             "{\"DataType\":3,\"FileName\":\"G1.blk\",\"Title\":\"G1\","
                             "\"TaskType\":0,\"UseIncrementalSync\":true}",
                             0u),
              0);
    EXPECT_EQ(pCloud->DownAllData(true, 2, nullptr), 1);
    EXPECT_EQ(pCloud->UpAllData(true, false), 1);
    EXPECT_EQ(pCloud->UpAllData(false, true), 0);
    // Ends the silence, so that the fault does not outlast the checks it was made for.
    ASSERT_EQ(m_users.Command("fault PData.SynchCloud none"), "ok");
}

TEST_F(CloudTriggerTest, UploadAllSkipsTheTradingGroupAndAnswersOncePerRun) {
    FakeClockScope clock;
    StartCloud();
    // The trading group stands in the middle on purpose: leaving it out must not end the walk, so
    // G3 and G4 have to follow.
    Groups({{"A", "G1"}, {"B", "G2"}, {"C", "jy_wdcc"}, {"D", "G3"}, {"E", "G4"}});
    CCloudSvc* pCloud = Cloud();
    // The bars tie each mark to a complete field of the request, so "G1" is not found inside a
    // longer value.
    const std::vector<std::string> marks = {"|blocknew.cfg|", "|G1|", "|G2|",
                                            "|jy_wdcc|",      "|G3|", "|G4|"};
    EXPECT_EQ(pCloud->UpAllData(false, false), 0);
    ASSERT_TRUE(WaitIdle());
    std::vector<std::string> uploads;
    // Keeps the uploads and cuts off "SHARE:clouddata ", which is 16 characters with its space,
    // leaving only the mark. rfind with position 0 is a test for a prefix.
    for (const std::string& call : CloudCalls(marks))
        if (call.rfind("SHARE:clouddata", 0) == 0) uploads.push_back(call.substr(16));
    EXPECT_EQ(uploads,
              (std::vector<std::string>{"|blocknew.cfg|", "|G1|", "|G2|", "|G3|", "|G4|"}));
    std::vector<std::string> types;
    EXPECT_EQ(CountAnswers("Local:UpAllData", &types), 1);
    EXPECT_EQ(types,
              (std::vector<std::string>{"\xb0\xe5\xbf\xe9\xcd\xac\xb2\xbd\xcd\xea\xb3\xc9"}));
    // The title of the last item is what ties the final answer to its run. Once that answer is
    // out, the title is empty, so a later task with the same title cannot trigger a second one.
    EXPECT_EQ(pCloud->UpAllLastTitle(), "");
    // Nothing to take up (no groups, the group index just downloaded): the
    // run's answer comes at once, and only once.
    ASSERT_EQ(std::remove((User() + "blocknew.cfg").c_str()), 0);
    qim::mobile::CSelfStockDS::InvalidateCaches();
    // Puts the group index into its echo window, so the preparation refuses it. With no groups
    // left, the run then has nothing it could wait for.
    pCloud->SetOpt("SetDownTime", "blocknew.cfg_2");
    const size_t nCalls = CloudCalls(marks).size();
    EXPECT_EQ(pCloud->UpAllData(false, false), 0);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(CloudCalls(marks).size(), nCalls);
    EXPECT_EQ(CountAnswers("Local:UpAllData"), 1);
    EXPECT_EQ(pCloud->UpAllLastTitle(), "");
}

TEST_F(CloudTriggerTest, FirstLoginSyncRunsOnlyForIncrementalUsers) {
    StartCloud();
    EXPECT_EQ(Cloud()->FirstLoginSync(1), 1);  // whole synchronisation: not applicable
}

TEST_F(CloudTriggerTest, FirstLoginSyncUploadsTheListsAndMarksTheFirstSync) {
    StartCloud(kIncremental);
    Groups({{"One", "G1"}});
    ASSERT_TRUE(ScratchDir::Write(User() + "zxg.blk", "1600000\r\n"));
    CCloudSvc* pCloud = Cloud();
    // Shows two conditions one at a time: an argument of 0 and a missing user each refuse the run,
    // and neither leaves a trace that would stop the real one.
    EXPECT_EQ(pCloud->FirstLoginSync(0), 1);
    pCloud->SetOpt("AnonyClient", 1);
    EXPECT_EQ(pCloud->FirstLoginSync(1), 1);
    pCloud->SetOpt("AnonyClient", 0);
    EXPECT_EQ(pCloud->SetOpt("SetFirstLoginSync", 1), 0);
    ASSERT_TRUE(WaitIdle());
    const std::vector<std::string> marks = {"\"Title\": \"blocknew.cfg\"", "\"Title\": \"zxg\"",
                                            "\"Title\": \"G1\""};
    EXPECT_EQ(CloudCalls(marks), (std::vector<std::string>{
                                     "PData.SynchCloud \"Title\": \"zxg\"",
                                     "PData.SynchCloud \"Title\": \"blocknew.cfg\"",
                                     "PData.SynchCloud \"Title\": \"G1\"",
                                 }));
    EXPECT_EQ(CountAnswers("Local:UpAllData"), 1);
    // The first synchronisation counts as started: no full download follows.
    EXPECT_EQ(pCloud->DownAllData(true, 0, nullptr), 1);
}

TEST_F(CloudTriggerTest, TimerUploadsAtMostElevenChangedItemsPerTickOnceTheyAreOldEnough) {
    FakeClockScope clock;
    StartCloud(kAutoSync);
    CCloudSvc* pCloud = Cloud();
    std::vector<std::pair<std::string, std::string>> groups;
    std::vector<std::string> marks;
    // Fifteen items are enough to pass the limit of one tick once but not twice. The two-digit
    // codes keep their text order equal to their number order.
    for (int i = 1; i <= 15; ++i) {
        char sz[8];
        std::snprintf(sz, sizeof(sz), "B%02d", i);
        groups.emplace_back(std::string("N") + sz, sz);
        marks.push_back(std::string("|") + sz + "|");
    }
    Groups(groups);
    for (const auto& [name, code] : groups)
        pCloud->SetOpt("SetPriInfo", code.c_str(), 1, 0, (code + ".blk").c_str());
    // Counts uploads that carry one of the block marks, so an upload of the group index would not
    // be included.
    auto uploads = [&] {
        size_t n = 0;
        for (const std::string& call : CloudCalls(marks))
            n += call.rfind("SHARE:clouddata |", 0) == 0 ? 1 : 0;
        return n;
    };
    // OnTimer is called by hand with this id, so each tick happens at a chosen moment of the fake
    // clock. A foreign id has to be ignored.
    const uint32_t nTimer = pCloud->TimerID();
    ASSERT_NE(nTimer, 0u);
    clock.Advance(2);  // two seconds old: still waiting
    pCloud->OnTimer(nTimer);
    EXPECT_EQ(pCloud->QueuedTasks(), 0u);
    // The age limit is inclusive: at exactly 3 seconds a change is old enough. Waiting lets a
    // series of quick edits go up as one upload.
    clock.Advance(1);
    pCloud->OnTimer(nTimer + 1);  // not this service's timer
    EXPECT_EQ(pCloud->QueuedTasks(), 0u);
    pCloud->OnTimer(nTimer);
    ASSERT_TRUE(WaitIdle());
    // The items go in the order of their keys' creation, so B01 to B11 are up and B12 is the first
    // still marked. The remaining four follow at the next tick, 11 + 4 = 15.
    EXPECT_EQ(uploads(), 11u);
    EXPECT_EQ(CloudState("B11_3", "Sync"), "1");
    EXPECT_EQ(CloudState("B12_3", "Change"), "1");
    int nLocalChange = -1;
    pCloud->GetOpt("LocalChange", &nLocalChange);
    // Items were left over, so the flag has to stay up; if it were cleared here, B12 to B15 would
    // wait for the next local edit.
    EXPECT_EQ(nLocalChange, 1);
    pCloud->OnTimer(nTimer);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(uploads(), 15u);
    EXPECT_EQ(CloudState("B15_3", "Sync"), "1");
    // Nothing left out of step: the rescans stop until the next change.
    pCloud->OnTimer(nTimer);
    pCloud->GetOpt("LocalChange", &nLocalChange);
    EXPECT_EQ(nLocalChange, 0);
    EXPECT_EQ(uploads(), 15u);
}

TEST_F(CloudTriggerTest, RescanSkipsFailedYoungAndRemovedItemsAndResendsDeletes) {
    FakeClockScope clock;
    StartCloud(kAutoSync);
    CCloudSvc* pCloud = Cloud();
    Groups({{"One", "T2"}, {"Two", "T3"}, {"Three", "F3"}, {"Four", "F2"}});
    ASSERT_TRUE(ScratchDir::Write(User() + "GONE.blk", "0600000\r\n"));
    // Ages are counted from the server's time, the same source from which a recorded change gets
    // its stamp.
    const int64_t tNow = pCloud->GetServerNow();
    struct Item {
        const char* pszKey;
        const char* pszFile;
        int64_t nAge;
        int nChange, nFails, nDelFlag;
    };
    const Item kItems[] = {
        {"T2_3", "T2.blk", 2, 1, 0, 0},                // too young
        {"T3_3", "T3.blk", 3, 1, 0, 0},                // old enough: up
        {"F3_3", "F3.blk", 9, 1, 3, 0},                // failed three times: left alone
        {"F2_3", "F2.blk", 9, 1, 2, 0},                // twice: tried again
        {"GONE_3", "GONE.blk", 9, 1, 0, 0},            // its group is gone
        {"DEL_3", "DEL.blk", 9, 0, 0, 1},              // a delete still pending
        {"MA_2_0", "ZBSJXXXXXXMA_2.blk", 9, 1, 0, 0},  // indicator without its file
        {"MB_1_0", "../x.blk", 9, 1, 0, 0},            // indicator naming another file
    };
    for (const Item& item : kItems) {
        // The marks are identical except for the one property each row is about, so a wrong
        // decision points to one rule.
        SetCloudStatus(item.pszKey, "file", item.pszFile);
        SetCloudStatus(item.pszKey, "DataID", (std::string("d-") + item.pszKey).c_str());
        SetCloudStatus(item.pszKey, "LastChangeTime", std::to_string(tNow - item.nAge).c_str());
        SetCloudStatus(item.pszKey, "Change", std::to_string(item.nChange).c_str());
        SetCloudStatus(item.pszKey, "Sync", "0");
        SetCloudStatus(item.pszKey, "SyncFailTimes", std::to_string(item.nFails).c_str());
        SetCloudStatus(item.pszKey, "DelFlag", std::to_string(item.nDelFlag).c_str());
    }
    // This is where "../x.blk" leads from the tmp folder. Because the file exists, the refusal can
    // only come from its name, not from a missing file.
    ASSERT_TRUE(ScratchDir::Write(Home() + "x.blk", "{\"acCode\":\"MB\"}"));
    // Three requests follow but the result is 2: it counts the uploads T3 and F2, and the repeated
    // delete is not included.
    EXPECT_EQ(pCloud->RescanItemStates(), 2);
    ASSERT_TRUE(WaitIdle());
    const std::vector<std::string> marks = {"|T2|",   "|T3|",    "|F3|", "|F2|",
                                            "|GONE|", "d-DEL_3", "MA_2", "MB_1"};
    std::vector<std::string> calls = CloudCalls(marks);
    // Sorted because the order in which the states are walked is of no interest here.
    std::sort(calls.begin(), calls.end());
    EXPECT_EQ(calls, (std::vector<std::string>{"SHARE:clouddata |F2|", "SHARE:clouddata |T3|",
                                               "SHARE:deleteclouddata d-DEL_3"}));
    // The indicators are no longer tried: neither changed nor in step.
    for (const char* pszKey : {"MA_2_0", "MB_1_0"}) {
        // Sync stays 0 because the indicator did not reach the server. Clearing Change alone is
        // enough to keep it out of later rescans.
        EXPECT_EQ(CloudState(pszKey, "Change"), "0") << pszKey;
        EXPECT_EQ(CloudState(pszKey, "Sync"), "0") << pszKey;
    }
    EXPECT_EQ(CloudState("MB_1_0", "file"), "../x.blk");
    EXPECT_EQ(CloudState("F3_3", "Change"), "1");
    // The young change goes up one second later.
    clock.Advance(1);
    // T2 was 2 seconds old and is now 3. Nothing else is due: the uploaded items are in step, and
    // F3 still has its three failures.
    EXPECT_EQ(pCloud->RescanItemStates(), 1);
}

TEST_F(CloudTriggerTest, RunStartsTheFirstDownloadWhichTheTimerRetriesThenGivesUp) {
    FakeClockScope clock;
    StartCloud(kAutoSync);
    CCloudSvc* pCloud = Cloud();
    ASSERT_EQ(m_users.Command("fault SHARE:queryclouddetail return=-5 busy"), "ok");
    auto downloads = [&] {
        size_t n = 0;
        for (const std::string& call : CloudCalls({"|0,2,3,5|"}))
            n += call == "SHARE:queryclouddetail |0,2,3,5|" ? 1 : 0;
        return n;
    };
    // Reads 1 when the first synchronisation is over, be it by success or by giving up, so both
    // ends are seen through the same value.
    auto loginSyncDone = [&] {
        int n = -1;
        pCloud->GetOpt("LoginSyncCmp", &n);
        return n;
    };
    // The first call starts the download under automatic synchronisation; the empty request text
    // plays no part in the check.
    EXPECT_EQ(pCloud->SendRequest(0, "", 0), 0);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(downloads(), 1u);
    EXPECT_EQ(loginSyncDone(), 0);
    // A second run does not download again while the first one counts.
    pCloud->SendRequest(0, "", 0);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(downloads(), 1u);
    // Every tick after a failure tries again; the third failure gives up.
    for (size_t nTick = 1; nTick <= 3; ++nTick) {
        SCOPED_TRACE(nTick);
        pCloud->OnTimer(pCloud->TimerID());
        ASSERT_TRUE(WaitIdle());
        EXPECT_EQ(downloads(), 1 + nTick);
        EXPECT_EQ(loginSyncDone(), nTick == 3 ? 1 : 0);
    }
    pCloud->OnTimer(pCloud->TimerID());
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(downloads(), 4u);
    // A new connection downloads again at the next run, and a success ends
    // the first synchronisation.
    ASSERT_EQ(m_users.Command("fault SHARE:queryclouddetail none"), "ok");
    // Ending the connection resets the count of attempts and also the client and user, so both are
    // set again before the next run. Without them the run would be refused.
    pCloud->SetOpt("ConnectExit");
    pCloud->SetOpt("SetCurClient", ClientOf(m_pSession));
    pCloud->SetOpt("AnonyClient", 0);
    pCloud->SendRequest(0, "", 0);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(downloads(), 5u);
    EXPECT_EQ(loginSyncDone(), 1);
}

namespace {

// The title is escaped as the Title member but pasted as it is into the DataID, so titles with
// quotes or backslashes do not fit here.
std::string BlockPush(const std::string& title, int nDelete = 0, int nType = 3) {
    return "{\"type\":4,\"content\":{\"DataType\":" + std::to_string(nType) +
           ",\"Title\":" + JsonText(title) + ",\"GroupName\":\"\",\"DataID\":\"id-" + title +
           "\",\"Version\":\"v2\",\"DeleteFlag\":" + std::to_string(nDelete) + "}}";
}

}  // namespace

TEST_F(CloudTriggerTest, PushesAreTakenOnceTheirEchoIsOverAndOnlyUnderAutoSync) {
    FakeClockScope clock;
    StartCloud(kAutoSync);
    CCloudSvc* pCloud = Cloud();
    // A push of another type comes back with its own number and is left to others. Texts that are
    // no JSON object give 0, valid JSON such as null and [4] included.
    const struct {
        const char* pszBody;
        int nResult;
    } kOthers[] = {
        {"{\"type\":3,\"content\":{}}", 3},
        {"not json", 0},
        {"null", 0},
        {"[4]", 0},
    };
    for (const auto& c : kOthers)
        EXPECT_EQ(pCloud->OnCloudPush(c.pszBody, static_cast<int>(std::strlen(c.pszBody))),
                  c.nResult)
            << c.pszBody;
    auto queries = [&] { return CloudCalls({"|id-AB|"}); };
    const std::string push = BlockPush("AB");
    // This client uploaded AB a moment ago: the push is its own echo.
    pCloud->SetOpt("SetSyncDataKey", "AB", 3);
    // The clock stands at 0 and then at 1 second after the upload, and both pushes are dropped.
    // The next step reaches 2 seconds and is accepted, so this window is shorter than the 3
    // seconds after a download.
    for (int nWait : {0, 1}) {
        SCOPED_TRACE(nWait);
        clock.Advance(nWait);
        EXPECT_EQ(pCloud->OnCloudPush(push.c_str(), static_cast<int>(push.size())), 4);
        ASSERT_TRUE(WaitIdle());
        EXPECT_TRUE(queries().empty());
    }
    clock.Advance(1);
    // The same push through the option interface; it gives 0 where the direct call returns the
    // push type.
    EXPECT_EQ(pCloud->SetOpt("SetDataChangePush", push.c_str()), 0);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(queries(), (std::vector<std::string>{"SHARE:queryclouddetail |id-AB|"}));
    // Without automatic synchronisation a push is swallowed.
    pCloud->SetOpt("AutoSyncPriData", 0);
    // The result is still 4: the push is recognised and used up, so it does not go on to the
    // client as something unknown.
    EXPECT_EQ(pCloud->OnCloudPush(push.c_str(), static_cast<int>(push.size())), 4);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(queries().size(), 1u);
}

TEST_F(CloudTriggerTest, PushedDeletesRemoveExactlyTheBlocksOwnFile) {
    FakeClockScope clock;
    StartCloud(kAutoSync);
    CCloudSvc* pCloud = Cloud();
    // Besides the two spellings of the wanted file there are names that a loose match would hit: a
    // longer title, another block, another extension, and a file really called "*.blk". The two
    // spellings can exist side by side only on a case-sensitive file system.
    const std::vector<std::string> kFiles = {"ABC.blk", "abc.BLK", "ABCD.blk",
                                             "XYZ.blk", "*.blk",   "ABC.cfg"};
    struct Case {
        const char* pszTitle;
        std::vector<std::string> gone;
    };
    const Case kCases[] = {
        {"ABC", {"ABC.blk", "abc.BLK"}},  // its file in any case, nothing more
        {"*", {"*.blk"}},                 // a title is never a pattern
        {"AB?", {}},
        {"../ABC", {}},
        {"/tmp/ABC", {}},
        {"", {}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pszTitle);
        // All files are written again for each title, so the removals of one row do not carry
        // over.
        for (const std::string& name : kFiles)
            ASSERT_TRUE(ScratchDir::Write(User() + name, "0600000\r\n"));
        // The target that "../ABC" would reach from the user's folder.
        ASSERT_TRUE(ScratchDir::Write(Home() + "ABC.blk", "0600000\r\n"));
        SetCloudStatus("ABC_3", "file", "ABC.blk");
        SetCloudStatus("XYZ_3", "file", "XYZ.blk");
        const std::string push = BlockPush(c.pszTitle, 1);
        EXPECT_EQ(pCloud->OnCloudPush(push.c_str(), static_cast<int>(push.size())), 4);
        // Collected in the order of kFiles, so the expected lists in the table have to keep that
        // order.
        std::vector<std::string> gone;
        for (const std::string& name : kFiles)
            if (!ScratchDir::Exists(User() + name)) gone.push_back(name);
        EXPECT_EQ(gone, c.gone);
        EXPECT_TRUE(ScratchDir::Exists(Home() + "ABC.blk"));
        // The state goes together with the file. Two removed files single out the ABC row; in each
        // other row the state has to remain.
        EXPECT_EQ(CloudState("ABC_3", "file"), c.gone.size() == 2 ? "" : "ABC.blk");
        EXPECT_EQ(CloudState("XYZ_3", "file"), "XYZ.blk");
    }
    // The interface hears of every delete it may show, indicators split
    // into title and set.
    const std::string indicator = BlockPush("MA_2", 1, 0);
    EXPECT_EQ(pCloud->OnCloudPush(indicator.c_str(), static_cast<int>(indicator.size())), 4);
    std::vector<std::string> notices;
    // The list of notifications holds other kinds as well, so it is filtered first. The checks use
    // the first and the last entry and leave the titles in between open.
    for (const auto& [nType, text] : m_info.Notified())
        if (nType == qim::mobile::kNotifyCloudSync) notices.push_back(text);
    ASSERT_FALSE(notices.empty());
    EXPECT_EQ(notices.front(),
              "{\"DataType\": 3,\"Title\": \"ABC\",\"GroupName\": \"\",\"DataID\": "
              "\"id-ABC\",\"Version\": \"v2\",\"DeleteFlag\": 1}");
    // "MA_2" is split at its set number: the title becomes MA, and the set is added at the end as
    // text, not as a number.
    EXPECT_EQ(notices.back(),
              "{\"DataType\": 0,\"Title\": \"MA\",\"GroupName\": \"\",\"DataID\": "
              "\"id-MA_2\",\"Version\": \"v2\",\"DeleteFlag\": 1,\"nSet\": \"2\"}");
}

TEST_F(CloudTriggerTest, CloudPushesOfTheEngineAreConsumedAndOthersReachTheClient) {
    StartCloud(kAutoSync);
    const std::string cloud = BlockPush("AB");
    ASSERT_EQ(m_users.Command("cloudpush u1001 " + Hex(cloud)), "ok 1");
    // A push travels through the engine's connection, so its effect is waited for. The query for
    // the item proves that the service consumed it.
    ASSERT_TRUE(WaitUntil([&] { return !CloudCalls({"|id-AB|"}).empty(); }));
    const std::string other = "{\"type\":3,\"content\":{}}";
    ASSERT_EQ(m_users.Command("cloudpush u1001 " + Hex(other)), "ok 1");
    TakenMsg taken;
    ASSERT_TRUE(WaitMsg(m_pSession, qim::mobile::SMK_Push, &taken));
    size_t nPushes = 0;
    // The cloud push was sent first, so had it been passed on it would have been among the
    // messages taken by now. One push in all means that only the other one got through.
    for (const TakenMsg& m : m_taken)
        nPushes += m.nKind == qim::mobile::SMK_Push ? 1 : 0;
    EXPECT_EQ(nPushes, 1u);
}

TEST_F(CloudTriggerTest, IncrementalPushesAskForTheServersChangeOfTheirOwnFile) {
    FakeClockScope clock;
    StartCloud("{\"Public\":{\"QSID\":\"8\",\"AutoSyncPriData\":1,\"UseIncrementalSync\":1}}");
    Groups({{"One", "G1"}});
    ASSERT_TRUE(ScratchDir::Write(User() + "zxg.blk", "1600000\r\n"));
    CCloudSvc* pCloud = Cloud();
    const std::string own =
        "{\"type\":4,\"content\":{\"DataType\":1,\"GroupName\":\"\",\"Title\":\"x\"}}";
    // The own stocks' push has a title that is not theirs, yet the request names zxg: for type 1
    // the data type decides. The last title leads out of the folder and causes no request, so four
    // pushes give three calls.
    for (const std::string& push :
         {BlockPush("G1"), BlockPush("blocknew.cfg", 0, 2), own, BlockPush("../G1")}) {
        EXPECT_EQ(pCloud->OnCloudPush(push.c_str(), static_cast<int>(push.size())), 4);
        // Waiting after each push keeps the journal in the order of the pushes and lets no
        // exchange overlap the next.
        ASSERT_TRUE(WaitIdle());
    }
    EXPECT_EQ(
        CloudCalls({"\"Title\": \"G1\"", "\"Title\": \"blocknew.cfg\"", "\"Title\": \"zxg\""}),
        (std::vector<std::string>{"PData.SynchCloud \"Title\": \"G1\"",
                                  "PData.SynchCloud \"Title\": \"blocknew.cfg\"",
                                  "PData.SynchCloud \"Title\": \"zxg\""}));
}

TEST_F(CloudTriggerTest, ForcedDownloadCleansUpFirstAndUploadsOnceInManualMode) {
    FakeClockScope clock;
    StartCloud();
    Groups({{"One", "G1"}});
    // Even with the first run over, the forced download is to bring in all rows; the mark keeps
    // the merge of a new installation out of the picture.
    NotFirstRun();
    // Three states with an old version: one whose block the server no longer has, the own stocks,
    // and a block that will be downloaded. They separate the three outcomes: dropped, kept and
    // renewed.
    for (const char* pszKey : {"OLD_3", "zxg_1", "G1_3"})
        SetCloudStatus(pszKey, "serverver", "v0");
    const std::string list = "0600000\r\n";
    // A block ahead of the group row is checked too.
    const std::vector<Row> rows = {
        ItemRow(3, "GONE", list, "GONE.blk", "v1", kT0),
        ItemRow(2, "blocknew.cfg", GroupsData(GroupRecord("One", "G1") + GroupRecord("Two", "G2")),
                "blocknew.cfg", "v1", kT0),
        ItemRow(3, "G1", list, "G1.blk", "v1", kT0),
        ItemRow(3, "G2", list, "G2.blk", "v1", kT0),
        ItemRow(3, "", list, "", "v1", kT0),
    };
    Download(rows, ",\"FroceDownAll\":1");
    ASSERT_TRUE(WaitIdle());
    // Before the rows: the blocks missing from the server's groups and the
    // row without title are deleted there; states of items the server no
    // longer has are dropped, the own stocks' kept.
    EXPECT_EQ(CloudCalls({"id-GONE|", "id-|", "|blocknew.cfg|", "|G1|"}),
              (std::vector<std::string>{
                  "SHARE:deleteclouddata id-GONE|",
                  "SHARE:deleteclouddata id-|",
                  // In manual mode what the merge changed goes up at once
                  // (what was just taken from the server does not).
                  "SHARE:clouddata |blocknew.cfg|",
                  "SHARE:clouddata |G1|",
              }));
    EXPECT_EQ(CloudState("OLD_3", "serverver"), "");
    EXPECT_EQ(CloudState("zxg_1", "serverver"), "v0");
    EXPECT_EQ(CloudState("G1_3", "serverver"), "v1");
    EXPECT_EQ(CountAnswers("Local:UpAllData"), 1);
    // Each item taken is told to the interface.
    std::vector<std::string> notices;
    for (const auto& [nType, text] : m_info.Notified())
        if (nType == qim::mobile::kNotifyCloudSync) notices.push_back(text);
    // Four notices for five rows: the row without a title gives none, yet TotalItem still counts
    // it. G1 is the third row and the third notice. The hint text names AB because it is made from
    // the title of the task and not of the row.
    ASSERT_EQ(notices.size(), 4u);
    EXPECT_EQ(notices[2], "{\"DataType\": 3,\"TotalItem\": 5,\"Title\": \"G1\",\"TipInfo\": \"" +
                              kBlockName + "[AB]" + kSynced + "\"}");
}

TEST_F(CloudTriggerTest, AnIncrementalPushBringsTheStoresCopyOfTheItem) {
    StartCloud("{\"Public\":{\"QSID\":\"8\",\"AutoSyncPriData\":1,\"UseIncrementalSync\":1}}");
    // Puts the item into the peer's own store instead of preparing a fixed answer, so the exchange
    // here runs through the peer's real handling of the incremental function.
    ASSERT_EQ(m_users.Command("cloudput u1001 c7 3 1 v3 " + Hex("G1") + " " +
                              Hex("{\"Data\":\"0600000\\r\\n\",\"FileName\":\"G1.blk\"}")),
              "ok");
    const std::string push = BlockPush("G1");
    EXPECT_EQ(Cloud()->OnCloudPush(push.c_str(), static_cast<int>(push.size())), 4);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(ScratchDir::Read(User() + "G1.blk"), "0600000\r\n");
    EXPECT_EQ(ScratchDir::Read(User() + "LastSync/G1.blk"), "0600000\r\n");
    // The id recorded is the one from the store, c7, and not the "id-G1" that the push carried:
    // the push only says which item to ask for.
    EXPECT_EQ(CloudState("G1_3", "DataID"), "c7");
    std::vector<std::string> types;
    EXPECT_EQ(CountAnswers("Local:CloudSvc"), 1);
}
