// Local notifications of the data services through the quote session's
// handler: a data service of the tests, registered in the real registry,
// posts them through the base's PostLocalNotify; the handler routes them by
// name to the upgrade, own-stock, quote-cache and session-message
// receivers, and posts the own-stock notification to the toolkit's centre.
#include <gtest/gtest.h>

#include "SessionManager/DataServiceBase.h"
#include "platform/NotificationPost.h"
#include "platform/ui/NotificationCenter.h"
#include "platform/ui/NotificationPoster.h"
#include "tests/SessionManager/bridge/BridgeFixture.h"

namespace {

using bridge_fixture::Recorder;
using bridge_fixture::RecordTo;

using qim::bridge::HQCacheNotifyParam;
using qim::bridge::IBridgeNotify;

class TestNotifier : public qim::mobile::CDataServiceBase {
public:
    TestNotifier(qim::mobile::IMBClient* pClient, qim::mobile::IAppCore* pCore)
        : CDataServiceBase(pClient, pCore, "TestNotifySvc", 2) {}
    void Post(const std::string& name, const std::string& body, int nCode = 0,
              const char* pszErr = nullptr) {
        PostLocalNotify(body.c_str(), name.c_str(), "0", nCode, pszErr, pszErr != nullptr);
    }
};

qim::mobile::IDataService* CreateNotifier(qim::mobile::IMBClient* pClient,
                                          qim::mobile::IAppCore* pCore) {
    return new TestNotifier(pClient, pCore);
}

const qim::mobile::ServiceClassRecord kNotifierRecord = {"CTestNotifySvc", "TestNotifySvc",
                                                         &CreateNotifier};

// Implements every receiver method and records what it is given.
class AllReceiver : public IBridgeNotify {
public:
    struct Call {
        std::string selector;
        CValue value;
        int64_t n = 0;
    };
    bool RespondsTo(std::string_view) const override { return true; }
    void OnStart(CValue& d, const CValue&) override { Add("OnStart", d); }
    void OnProcess(CValue& d, const CValue&) override { Add("OnProcess", d); }
    void OnUpdateDone(CValue& d, const CValue&) override { Add("OnUpdateDone", d); }
    void OnSelfStockDone(CValue& d, const CValue&) override { Add("OnSelfStockDone", d); }
    void OnHQViewRefresh(const CValue& req, const CValue&) override { Add("OnHQViewRefresh", req); }
    void OnHQUpdateTime(const CValue& t, int nPage, const CValue&) override {
        Add("OnHQUpdateTime", t, nPage);
    }
    void OnTickUpdate(const CValue& c, int n, const CValue&) override { Add("OnTickUpdate", c, n); }
    void OnQueueUpdate(const CValue& c, int n, const CValue&) override {
        Add("OnQueueUpdate", c, n);
    }
    void OnSessionMsgLevel2ConnectOK(CValue& d, const CValue&) override {
        Add("OnSessionMsgLevel2ConnectOK", d);
    }
    void Add(const char* psz, const CValue& v, int64_t n = 0) {
        calls.push_back({psz, v.DeepCopy(), n});
    }
    std::vector<Call> calls;
};

class BridgeLocalTest : public BridgeTest {
protected:
    void SetUp() override {
        BridgeTest::SetUp();
        m_pOldPoster = platform::SetNotificationPoster(&m_poster);
        Start("cluster 100\n");
        auto rec = std::make_shared<Recorder>();
        ASSERT_TRUE(m_bridge->ConnectSession(0, RecordTo(rec)));
        qim::mobile::ISession* pSession = SessionMgr::Instance().GetSession(0);
        ASSERT_TRUE(RunUntil([&] { return !rec->calls.empty() && pSession->IsLoginOK(); }));
        qim::mobile::CAppCore& core = SessionMgr::Instance().AppCore();
        core.GetDataModel()->RegisterService(&kNotifierRecord);
        m_pNotifier = static_cast<TestNotifier*>(
            core.CreateService(SessionMgr::Instance().GetClientOf(0), "TestNotifySvc"));
        ASSERT_NE(m_pNotifier, nullptr);
        m_bridge->SetUpdateCallback(qim::bridge::UpdateNotifyParam{m_receiver, CValue()});
        m_bridge->SetSelfStockCallback(qim::bridge::SelfStockNotifyParam{m_receiver, CValue()});
        m_bridge->RegMsgNotify(qim::bridge::SessionMsgNotifyParam{m_receiver, CValue()});
        HQCacheNotifyParam cache;
        cache.notify = m_receiver;
        cache.pageID = 7;
        m_bridge->RegHQCacheNotify(cache);
    }
    void TearDown() override {
        BridgeTest::TearDown();
        platform::SetNotificationPoster(m_pOldPoster);
    }
    // Posts the notification and a marker after it; the calls made between.
    std::vector<AllReceiver::Call> Deliver(const std::string& name, const std::string& body,
                                           int nCode = 0, const char* pszErr = nullptr) {
        const size_t nBefore = m_receiver->calls.size();
        m_pNotifier->Post(name, body, nCode, pszErr);
        m_pNotifier->Post("ConnectOk", "");
        EXPECT_TRUE(RunUntil([&] {
            return m_receiver->calls.size() > nBefore &&
                   m_receiver->calls.back().selector == "OnSessionMsgLevel2ConnectOK";
        }));
        std::vector<AllReceiver::Call> got(m_receiver->calls.begin() + nBefore,
                                           m_receiver->calls.end());
        if (!got.empty()) got.pop_back();
        return got;
    }

    tk::CNotificationCenterPoster m_poster;
    platform::INotificationPoster* m_pOldPoster = nullptr;
    TestNotifier* m_pNotifier = nullptr;
    std::shared_ptr<AllReceiver> m_receiver = std::make_shared<AllReceiver>();
};

TEST_F(BridgeLocalTest, NotificationsGoToTheirReceiversByName) {
    struct Case {
        const char* pszName;
        std::string body;
        const char* pszSelector;  // null: nothing delivered
        int64_t n;
    };
    const Case cases[] = {
        {"UPDS_Start", "s", "OnStart", 0},
        {"UPDS_progress", "p", "OnProcess", 0},
        {"UPDS_Done", "d", "OnUpdateDone", 0},
        {"UpgradeService", "u", "OnUpdateDone", 0},
        {"SelfStockDS", "z", "OnSelfStockDone", 0},
        {"CacheNotify",
         "{\"OperType\":\"ViewRefresh\",\"PageID\":7,\"ViewID\":\"3\",\"BatchID\":9}",
         "OnHQViewRefresh", 0},
        {"CacheNotify", "{\"OperType\":\"ViewRefresh\",\"PageID\":8,\"ViewID\":3,\"BatchID\":9}",
         nullptr, 0},
        {"CacheNotify", "{\"OperType\":\"UpdateTime\",\"PageID\":\"7\",\"UpdateTime\":\"09:30\"}",
         "OnHQUpdateTime", 7},
        {"CacheNotify", "not json", nullptr, 0},
        {"HQDataNotify", "{\"OperType\":\"QueueUpdate\",\"Code\":\"600000\",\"SetCode\":\"1\"}",
         "OnQueueUpdate", 1},
        {"HQDataNotify", "{\"OperType\":\"TickUpdate\",\"Code\":\"000001\",\"SetCode\":0}",
         "OnTickUpdate", 0},
        {"HQDataNotify", "{\"OperType\":\"Other\",\"Code\":\"1\",\"SetCode\":0}", nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pszName) + " " + c.body);
        std::vector<AllReceiver::Call> got = Deliver(c.pszName, c.body);
        if (c.pszSelector == nullptr) {
            EXPECT_TRUE(got.empty());
            continue;
        }
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].selector, c.pszSelector);
        EXPECT_EQ(got[0].n, c.n);
    }
    std::vector<AllReceiver::Call> got =
        Deliver("CacheNotify",
                "{\"OperType\":\"ViewRefresh\",\"PageID\":7,\"ViewID\":\"3\",\"BatchID\":9}");
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].value.Get("viewID").AsInteger(), 3);
    EXPECT_EQ(got[0].value.Get("batchID").AsInteger(), 9);
    got =
        Deliver("HQDataNotify", "{\"OperType\":\"QueueUpdate\",\"Code\":\"600000\",\"SetCode\":1}");
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].value.AsText(), "600000");
}

TEST_F(BridgeLocalTest, OwnStockNoticeIsPostedEvenWithoutAReceiver) {
    std::vector<std::string> seen;
    const uint64_t nToken = tk::CNotificationCenter::Default().AddObserver(
        this, "MSG_ZXG_SYNC_RESULT", nullptr, [&](const tk::CNotification& n) {
            seen.push_back(
                std::to_string(std::any_cast<CValue>(n.userInfo.at("KEY_SESSIONID")).AsInteger()));
        });
    m_bridge->ResetSelfStockCallback();
    std::vector<AllReceiver::Call> got = Deliver("SelfStockDS", "x");
    EXPECT_TRUE(got.empty());
    EXPECT_EQ(seen, std::vector<std::string>{"0"});
    tk::CNotificationCenter::Default().Remove(nToken);
}

TEST_F(BridgeLocalTest, ErrorTextsOfAnswers) {
    struct Case {
        const char* pszName;
        int nCode;
        const char* pszErr;  // GB18030
        const char* pszExpected;
    };
    const Case cases[] = {
        {"absent", 0, nullptr, nullptr},
        {"empty", 3, "", "\xe6\x9c\xaa\xe7\x9f\xa5\xe9\x94\x99\xe8\xaf\xaf"},
        {"half a character", 3, "\xc4", "\xe6\x9c\xaa\xe7\x9f\xa5\xe9\x94\x99\xe8\xaf\xaf"},
        {"text", 3, "\xc4\xe3", "\xe4\xbd\xa0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        std::vector<AllReceiver::Call> got = Deliver("UPDS_Start", "b", c.nCode, c.pszErr);
        ASSERT_EQ(got.size(), 1u);
        const CValue* pInfo = got[0].value.Find("ERR_INFO");
        if (c.pszExpected == nullptr) {
            EXPECT_EQ(pInfo, nullptr);
        } else {
            ASSERT_NE(pInfo, nullptr);
            EXPECT_EQ(pInfo->AsText(), c.pszExpected);
        }
        EXPECT_EQ(got[0].value.Get("ERR_CODE").AsInteger(), c.nCode);
        EXPECT_EQ(got[0].value.Get("KEY_SESSIONID").AsInteger(), 0);
    }
}

}  // namespace
