// The core's start with service classes registered: the process-wide
// services Init creates and their order (missing classes tolerated), the
// timer thread, and CallService handing its requests to the services.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdarg>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/SessionManager/CoreRoadFixture.h"

namespace {

using namespace qim::mobile;

// What the recorded services were asked, in order, on any thread.
std::mutex g_journalLock;
// Guarded by g_journalLock: it is touched only through Note and TakeJournal, which both take the
// lock.
std::vector<std::string> g_journal;
// Goes up in the RecordedService constructor and down in its destructor, so a value of 0 after
// Uninit shows that the core deleted every service it made.
std::atomic<int> g_nAlive{0};

void Note(const std::string& line) {
    std::lock_guard<std::mutex> lock(g_journalLock);
    g_journal.push_back(line);
}
// Hands over the lines noted since the previous call and leaves the journal empty, so a case
// compares only its own lines. A call whose result is dropped simply clears leftovers.
std::vector<std::string> TakeJournal() {
    std::lock_guard<std::mutex> lock(g_journalLock);
    std::vector<std::string> lines;
    lines.swap(g_journal);
    return lines;
}

// A service that notes its creation (with or without a client) and what it
// is asked. SetOpt answers 3 for the redirect text "refuse".
class RecordedService : public IDataService {
public:
    RecordedService(const char* pszName, IMBClient* pClient) : m_name(pszName) {
        ++g_nAlive;
        // The " client" suffix makes a service created for a client differ from a process-wide
        // one. The expected lists below have no suffix, so an unexpected client fails the
        // comparison.
        Note("new " + m_name + (pClient != nullptr ? " client" : ""));
    }
    ~RecordedService() override { --g_nAlive; }
    // The key alone decides how many arguments are read and with which types. The reads must match
    // what the core passes, since a mismatch in a variadic call is undefined behaviour.
    int SetOpt(const char* pszKey, ...) override {
        va_list args;
        va_start(args, pszKey);
        int nResult = 0;
        if (std::strcmp(pszKey, "RedirectData") == 0) {
            int nFlag = va_arg(args, int);
            const char* psz = va_arg(args, const char*);
            Note(m_name + " RedirectData " + std::to_string(nFlag) + " " + psz);
            if (std::strcmp(psz, "refuse") == 0) nResult = 3;
        } else if (std::strcmp(pszKey, "GroupName") == 0) {
            const char* psz = va_arg(args, const char*);
            // A bool passed through the ellipsis is promoted to int, so int is the right type to
            // read here whether the caller holds a bool or an int.
            int nLocal = va_arg(args, int);
            Note(m_name + " GroupName " + psz + " " + std::to_string(nLocal));
        } else {
            // The arguments of other keys have unknown types, so they stay unread and only the key
            // is noted.
            Note(m_name + " " + pszKey);
        }
        va_end(args);
        return nResult;
    }
    // "CfgData": the answer "cfg:" and the request, its length returned.
    int GetOpt(const char* pszKey, ...) override {
        // Checked before va_start, so this early return needs no va_end.
        if (std::strcmp(pszKey, "CfgData") != 0) return 0;
        va_list args;
        va_start(args, pszKey);
        const char* pszData = va_arg(args, const char*);
        int nLength = va_arg(args, int);
        char* pszOut = va_arg(args, char*);
        int nOutSize = va_arg(args, int);
        va_end(args);
        // Built from pointer and length, so the request text need not be null-terminated.
        std::string answer = "cfg:" + std::string(pszData, nLength);
        Note(m_name + " CfgData " + std::string(pszData, nLength));
        // The buffer must hold the answer and its terminator: "cfg:again" has 9 characters and
        // needs 10 bytes. The request is noted first, so it is in the journal even when the answer
        // does not fit.
        if (nOutSize <= static_cast<int>(answer.size())) return 0;
        std::memcpy(pszOut, answer.c_str(), answer.size() + 1);
        return static_cast<int>(answer.size());
    }
    unsigned NewReqNo() override { return 0; }
    int SendRequest(uint64_t nJobData, const char*, int) override {
        Note(m_name + " SendRequest " + std::to_string(nJobData));
        // Differs from the 0 and 3 that SetOpt returns, so a 40 coming out of CallService can be
        // told apart as the result of this call.
        return 40;
    }

private:
    std::string m_name;
};

// A creation function receives only the client and the core, so the service name has to be
// compiled in. Each instantiation is a separate plain function whose address fits a
// ServiceClassRecord.
template <const char* pszName>
IDataService* MakeRecorded(IMBClient* pClient, IAppCore*) {
    return new RecordedService(pszName, pClient);
}

// These names are arrays with static storage because a string literal cannot be a template
// argument. The same array serves as the record's name and as the argument of MakeRecorded.
constexpr char kMaintain[] = "HQDataMaintainSvr";
constexpr char kRate[] = "ExchangeRateSvc";
constexpr char kPushBack[] = "PushMsgBackSvc";
constexpr char kRight[] = "HQRightCtrl";
constexpr char kCache[] = "DataCache";
constexpr char kPartition[] = "PageReqPartitionSvc";
constexpr char kMoreLink[] = "MoreLinkSvc";
constexpr char kUserInfo[] = "CacheUserInfo";
constexpr char kCfg[] = "CfgService";
constexpr char kHQData[] = "HQDataService";
constexpr char kSelfStock[] = "SelfStockDS";

const ServiceClassRecord kRecords[] = {
    {"CMaintain", kMaintain, &MakeRecorded<kMaintain>},
    {"CRate", kRate, &MakeRecorded<kRate>},
    {"CPushBack", kPushBack, &MakeRecorded<kPushBack>},
    {"CRight", kRight, &MakeRecorded<kRight>},
    {"CCache", kCache, &MakeRecorded<kCache>},
    {"CPartition", kPartition, &MakeRecorded<kPartition>},
    {"CMoreLink", kMoreLink, &MakeRecorded<kMoreLink>},
    {"CUserInfo", kUserInfo, &MakeRecorded<kUserInfo>},
    {"CCfg", kCfg, &MakeRecorded<kCfg>},
    {"CHQData", kHQData, &MakeRecorded<kHQData>},
    {"CSelfStock", kSelfStock, &MakeRecorded<kSelfStock>},
};

// A core whose data model knows the records of the names given, registered
// as soon as Init has made the model (before it creates any service) and
// again on every later look-up while Init registers its own lists, so that
// a real record of the same name never replaces them.
class RegisteringCore : public CAppCore {
public:
    explicit RegisteringCore(std::vector<std::string> names) : m_names(std::move(names)) {}
    IDataModel* GetDataModel() override {
        IDataModel* pModel = CAppCore::GetDataModel();
        // Registers for a model not seen before, and on every look-up until the core is
        // initialised. After that, look-ups of the same model change nothing, and without a model
        // there is nothing to register with.
        if (pModel != nullptr && (pModel != m_pRegistered || !IsInitialised())) {
            m_pRegistered = pModel;
            for (const ServiceClassRecord& r : kRecords) {
                // A name without a record in kRecords is passed over silently, so a misspelt name
                // shows up only as a missing service.
                for (const std::string& name : m_names)
                    if (name == r.pszServiceName) pModel->RegisterService(&r);
            }
        }
        return pModel;
    }
    // Registers the records again: Init's own lists come after the first
    // registration and replace records of the same names.
    void RegisterAgain() {
        // Forgetting the model makes the condition in GetDataModel true again although the core is
        // initialised; the call below is made for that effect and its result is not needed.
        m_pRegistered = nullptr;
        GetDataModel();
    }

private:
    std::vector<std::string> m_names;
    IDataModel* m_pRegistered = nullptr;
};

std::vector<std::string> AllNames() {
    std::vector<std::string> names;
    for (const ServiceClassRecord& r : kRecords)
        names.push_back(r.pszServiceName);
    return names;
}

TEST_F(CoreRoadTest, InitCreatesTheProcessWideServicesInOrderAndToleratesMissingOnes) {
    struct Case {
        const char* pszName;
        const char* pszSyscfg;
        std::vector<std::string> registered;
        // The exact journal of Init, order included; its size is also the expected number of live
        // services. AllNames also registers CfgService, HQDataService and SelfStockDS, which Init
        // is expected not to create. A null HQRightCtrl counts as absent, and RunThreadTime 1 adds
        // CacheUserInfo at the end.
        std::vector<std::string> created;
    } const cases[] = {
        {"plain",
         "{\"Public\":{}}",
         AllNames(),
         {"new HQDataMaintainSvr", "new ExchangeRateSvc", "new PushMsgBackSvc", "new DataCache",
          "new PageReqPartitionSvc", "new MoreLinkSvc"}},
        {"quote rights",
         "{\"Public\":{},\"HQRightCtrl\":{\"On\":1}}",
         AllNames(),
         {"new HQDataMaintainSvr", "new ExchangeRateSvc", "new PushMsgBackSvc", "new HQRightCtrl",
          "new DataCache", "new PageReqPartitionSvc", "new MoreLinkSvc"}},
        {"quote rights null",
         "{\"Public\":{},\"HQRightCtrl\":null}",
         AllNames(),
         {"new HQDataMaintainSvr", "new ExchangeRateSvc", "new PushMsgBackSvc", "new DataCache",
          "new PageReqPartitionSvc", "new MoreLinkSvc"}},
        {"timer thread",
         "{\"Public\":{\"RunThreadTime\":1}}",
         AllNames(),
         {"new HQDataMaintainSvr", "new ExchangeRateSvc", "new PushMsgBackSvc", "new DataCache",
          "new PageReqPartitionSvc", "new MoreLinkSvc", "new CacheUserInfo"}},
        {"missing classes",
         "{\"Public\":{\"RunThreadTime\":1},\"HQRightCtrl\":{}}",
         {kRate, kMoreLink},
         {"new ExchangeRateSvc", "new MoreLinkSvc"}},
        {"none registered", "{\"Public\":{}}", {}, {}},
    };
    StartPeer("cluster 1\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        // Written before Init, since the set of services created depends on this configuration.
        ASSERT_TRUE(ScratchDir::Write(Home() + "syscfg.json", c.pszSyscfg));
        RegisteringCore core(c.registered);
        TakeJournal();
        ASSERT_EQ(core.Init(&m_info), 0);
        EXPECT_TRUE(core.IsInitialised());
        EXPECT_EQ(TakeJournal(), c.created);
        // Checked before Uninit: the services must still be alive, not just have been created, for
        // example 6 in "plain" and 7 in "quote rights".
        EXPECT_EQ(g_nAlive.load(), static_cast<int>(c.created.size()));
        EXPECT_EQ(core.Uninit(), 0);
        EXPECT_EQ(g_nAlive.load(), 0);
    }
}

// Notes which thread ran each call. The lock is needed because the timer thread may be in OnTimer
// while the test polls Calls.
class ThreadTimer : public IMBTimer {
public:
    void OnTimer(uint32_t) override {
        std::lock_guard<std::mutex> lock(m_lock);
        ++m_nCalls;
        m_threads.push_back(std::this_thread::get_id());
    }
    int Calls() {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_nCalls;
    }
    // Returns a copy, so the caller can walk it without holding the lock.
    std::vector<std::thread::id> Threads() {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_threads;
    }

private:
    std::mutex m_lock;
    int m_nCalls = 0;
    std::vector<std::thread::id> m_threads;
};

// The thread runs its timers' pass about once a second of real time; which
// of them are due is the fake clock's to say, so the verdict does not hang
// on how fast the thread comes round.
TEST_F(CoreRoadTest, TimerThreadRunsItsTimersAndLeavesTheMainOnes) {
    FakeClockScope& clock = FakeClock();
    StartPeer("cluster 1\n");
    StartCore("{\"Public\":{\"RunThreadTime\":1}}");
    ThreadTimer due, later, main;
    // The last argument picks the list: false for the timer thread, true for the main pass.
    m_core.SetTimer(0, &due, false);
    m_core.SetTimer(5, &later, false);
    m_core.SetTimer(0, &main, true);
    EXPECT_EQ(m_core.GetTimerCount(false), 2);
    EXPECT_EQ(m_core.GetTimerCount(true), 1);
    // A timer is due once more than its interval has passed, so one second is enough for interval
    // 0 but not for 5. The clock then stands still, which keeps "later" at 0 calls however many
    // passes the thread makes.
    clock.Advance(1.0);
    // Waits at most 3000 times 10 ms, about 30 seconds of real time, and stops at the first call.
    for (int i = 0; i < 3000 && due.Calls() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_GT(due.Calls(), 0);
    EXPECT_EQ(later.Calls(), 0);
    // By the clock this timer is due as well, so 0 calls shows that the thread leaves the main
    // list alone.
    EXPECT_EQ(main.Calls(), 0);
    for (std::thread::id id : due.Threads())
        EXPECT_NE(id, std::this_thread::get_id());
    // The main pass is the caller's.
    m_core.RunMainTimers();
    EXPECT_EQ(main.Calls(), 1);
    EXPECT_EQ(main.Threads().front(), std::this_thread::get_id());
    // Uninit stops the thread before the timers' objects go.
    m_core.Uninit();
}

TEST_F(CoreRoadTest, CallServiceHandsEachRequestToItsService) {
    StartPeer("cluster 1\n");
    ASSERT_TRUE(ScratchDir::Write(Home() + "syscfg.json", "{\"Public\":{}}"));
    RegisteringCore core({kCfg, kHQData, kSelfStock});
    ASSERT_EQ(core.Init(&m_info), 0);
    // Must come before the first CallService, because these services are created on first use from
    // whatever record the model holds by then.
    core.RegisterAgain();
    // The cases share one core and depend on their order: the first successful use of a service
    // notes "new", and later ones reuse the object, so "again" expects no such line.
    struct Case {
        const char* pszName;
        std::string data;
        // Expected to arrive at SendRequest as the job data, as the 77 in the journal shows.
        uintptr_t nUserValue;
        // For CfgService this is the answer's length: "cfg:" and "Public/Theme" give 4 + 12 = 16.
        // It is 40 from SendRequest, 3 from the refused redirect, 1 for SelfStockDS text that is
        // broken or not an object, and 0 for an unknown service.
        int nResult;
        std::vector<std::string> journal;
        std::string out;
    } const cases[] = {
        {"CfgService",
         "Public/Theme",
         0,
         16,
         {"new CfgService", "CfgService CfgData Public/Theme"},
         "cfg:Public/Theme"},
        {"CfgService", "again", 0, 9, {"CfgService CfgData again"}, "cfg:again"},
        {"HQDataService",
         "{\"f\":1}",
         77,
         40,
         {"new HQDataService", "HQDataService RedirectData 0 {\"f\":1}",
          "HQDataService SendRequest 77"},
         ""},
        // A refused redirect text is not sent.
        {"HQDataService", "refuse", 78, 3, {"HQDataService RedirectData 0 refuse"}, ""},
        {"SelfStockDS",
         "{\"GroupName\":\"g1\",\"LocalChange\":true}",
         0,
         40,
         {"new SelfStockDS", "SelfStockDS GroupName g1 1", "SelfStockDS SendRequest 0"},
         ""},
        {"SelfStockDS",
         "{\"GroupName\":\"g2\"}",
         0,
         40,
         {"SelfStockDS GroupName g2 0", "SelfStockDS SendRequest 0"},
         ""},
        {"SelfStockDS", "{\"GroupName\":", 0, 1, {}, ""},
        {"SelfStockDS", "null", 0, 1, {}, ""},
        {"NoSuchService", "x", 0, 0, {}, ""},
    };
    TakeJournal();
    for (const Case& c : cases) {
        // The parentheses build a std::string first; without them two character pointers would be
        // added, which does not compile.
        SCOPED_TRACE(c.pszName + (" " + c.data));
        // Fresh and empty for each case, so a service that writes no answer leaves the expected
        // empty text.
        char szOut[64] = "";
        EXPECT_EQ(
            core.CallService(nullptr, c.pszName, c.data.data(), static_cast<int>(c.data.size()),
                             szOut, sizeof(szOut), c.nUserValue),
            c.nResult);
        EXPECT_EQ(TakeJournal(), c.journal);
        EXPECT_EQ(std::string(szOut), c.out);
    }
    // A null service name is answered with 0, here also with no output buffer.
    EXPECT_EQ(core.CallService(nullptr, nullptr, "x", 1, nullptr, 0, 0), 0);
    core.Uninit();
    // Services created on demand by CallService must be gone after Uninit too, like those Init
    // creates.
    EXPECT_EQ(g_nAlive.load(), 0);
}

}  // namespace
