// The utility services on a live core against quote_peer: the error
// service's once-per-interval notifications (clock stepped), the user
// location read from "datacache.json", the quote-rights decisions as one
// table and a refused request on the session road, and the connection test
// against a cluster that refuses its first connects.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "SessionManager/DataService_Util.h"
#include "SessionManager/LocalCfg.h"
#include "tests/SessionManager/CoreRoadFixture.h"

namespace {

using namespace qim::mobile;
using qim::verav::IJob;

constexpr char kRegion[] = "\xc7\xf8\xd3\xf2\xb4\xed\xce\xf3";  // the region refusal's word

class UtilityServicesTest : public CoreRoadTest {
protected:
    // A job of the class carrying an error, put on the session's road as an
    // answer.
    void PostFailed(ISession* pSession, const char* pszClass, const char* pszName,
                    const char* pszErrInfo, int nErrType, int nErrCode = 0) {
        IJob* pJob = pSession->CreateJob(pszClass, 0, 1);
        ASSERT_NE(pJob, nullptr);
        if (pszName != nullptr) pJob->Set("Name", pszName);
        pJob->Set("ErrInfo", pszErrInfo);
        pJob->Set("ErrType", nErrType);
        pJob->Set("ErrCode", nErrCode);
        SessionMsg msg{};
        msg.nKind = SMK_JobAnswer;
        msg.pSession = pSession;
        msg.pJob = pJob;
        pSession->PostMsg(msg, 0);
        pJob->Release();
    }
    // What reached the owner since the last call: "notify:TEXT" for an
    // error notification, "answer:TEXT" for a failed answer.
    std::vector<std::string> Delivered() {
        Drain();
        std::vector<std::string> out;
        for (const TakenMsg& m : m_taken) {
            if (m.nKind != SMK_JobAnswer) continue;
            if (m.strName == "Local:ErrorNotify")
                out.push_back("notify:" + m.strErrInfo);
            else
                out.push_back("answer:" + m.strErrInfo);
        }
        m_taken.clear();
        return out;
    }
};

TEST_F(UtilityServicesTest, ErrorServiceNotifiesOncePerTextAndInterval) {
    FakeClockScope& clock = FakeClock();
    StartPeer("cluster 1\nfunc 4654 error=-3\n");
    StartCore("{\"Public\":{\"ErrReNotifyTime\":4}}");
    ISession* pSession = NewSession("HQSession");
    ASSERT_NE(pSession, nullptr);
    LogIn(pSession);
    auto* pService = static_cast<CErrorService*>(m_core.CreateService(nullptr, "ErrorSvc"));
    ASSERT_NE(pService, nullptr);
    EXPECT_EQ(pService->GetReNotifyTime(), 4u);
    Delivered();

    // A real failed quote answer: notified, the answer held back.
    IJob* pJob = Redirect(pSession, 4654, "bad");
    ASSERT_EQ(pSession->SendJob(pJob), 0);
    pJob->Release();
    TakenMsg first;
    ASSERT_TRUE(WaitMsg(pSession, SMK_JobAnswer, &first));
    EXPECT_EQ(first.strName, "Local:ErrorNotify");
    EXPECT_EQ(first.strErrInfo, "refused by the scenario");
    EXPECT_NE(first.nErrType, 0);
    EXPECT_EQ(first.nErrCode, first.nErrType);
    Delivered();

    struct Step {
        double fAdvance;
        const char* pszClass;
        const char* pszName;
        const char* pszText;
        int nErrType, nErrCode;
        std::vector<std::string> expected;
    } const steps[] = {
        {0, "CTAJob_Redirect", nullptr, "A", 5, 0, {"notify:A"}},
        {2, "CTAJob_Redirect", nullptr, "A", 5, 0, {"answer:A"}},
        {0, "CTAJob_Redirect", nullptr, "B", 5, 0, {"notify:B"}},
        {2, "CTAJob_Redirect", nullptr, "A", 5, 0, {"answer:A"}},  // exactly 4 s
        {1, "CTAJob_Redirect", nullptr, "A", 5, 0, {"notify:A"}},  // 5 s
        // Error type 0 with a code: no failure.
        {0, "CTAJob_Redirect", nullptr, "C", 0, 7, {"answer:C"}},
        // Failed cache notifications: notified once, never delivered.
        {0, "CTAJob_InetTQL", "Local:CacheNotify", "D", 3, 0, {"notify:D"}},
        {1, "CTAJob_InetTQL", "Local:CacheNotify", "D", 3, 0, {}},
        // Other classes pass untouched.
        {0, "CTAJob_InetTQL", "HQ:info", "E", 3, 0, {"answer:E"}},
    };
    int nStep = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(nStep++);
        clock.Advance(s.fAdvance);
        PostFailed(pSession, s.pszClass, s.pszName, s.pszText, s.nErrType, s.nErrCode);
        EXPECT_EQ(Delivered(), s.expected);
    }
}

TEST_F(UtilityServicesTest, UserLocationReadsRegionAtLogin) {
    StartPeer("cluster 1\n");
    ASSERT_TRUE(ScratchDir::Write(
        Home() + "tmp/datacache.json",
        "{\"Region\":{\"country\":\"CountryTooLong\",\"region\":\"R1\",\"city\":\"C1\"}}"));
    StartCore();
    IDataService* pService = m_core.CreateService(nullptr, "CacheUserInfo");
    ASSERT_NE(pService, nullptr);
    char szValue[64];
    ASSERT_EQ(pService->GetOpt("Country", szValue, 64), 1);
    EXPECT_STREQ(szValue, "");  // nothing before a login
    ISession* pSession = NewSession("HQSession");
    ASSERT_NE(pSession, nullptr);
    LogIn(pSession);
    struct {
        const char* pszKey;
        const char* pszValue;
    } const cases[] = {{"Country", "Country"}, {"Region", "R1"}, {"City", "C1"}, {"ISP", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszKey);
        std::memset(szValue, 'x', sizeof(szValue));
        EXPECT_EQ(pService->GetOpt(c.pszKey, szValue, 64), 1);
        EXPECT_STREQ(szValue, c.pszValue);
    }
    // Cut to the caller's buffer.
    char szSmall[3];
    pService->GetOpt("Region", szSmall, 2);
    EXPECT_STREQ(szSmall, "R");

    // Without the section every key is empty after the next reload.
    ASSERT_TRUE(ScratchDir::Write(Home() + "tmp/datacache.json", "{}"));
    static_cast<CCacheUserInfo*>(pService)->Reload();
    pService->GetOpt("City", szValue, 64);
    EXPECT_STREQ(szValue, "");
}

// A quote request record naming one security (head A, or 4651's keyed form).
std::string QuoteRequest(int nFunc, int nMarket, const char* pszCode) {
    std::string body(nFunc == 4651 ? 48 : 40, '\0');
    auto put16 = [&body](int nOffset, int n) {
        int16_t v = static_cast<int16_t>(n);
        std::memcpy(&body[nOffset], &v, 2);
    };
    put16(0, nFunc);
    if (nFunc == 4651) {
        put16(22, 1);
        put16(24, nMarket);
        std::memcpy(&body[26], pszCode, std::strlen(pszCode));
    } else {
        put16(2, nMarket);
        std::memcpy(&body[4], pszCode, std::strlen(pszCode));
    }
    return body;
}

TEST_F(UtilityServicesTest, QuoteRightsDecisions) {
    StartPeer("cluster 1\n");
    ASSERT_TRUE(
        ScratchDir::Write(Home() + "tmp/datacache.json", "{\"Region\":{\"country\":\"US\"}}"));
    StartCore();
    auto* pLocation = static_cast<CCacheUserInfo*>(m_core.CreateService(nullptr, "CacheUserInfo"));
    ASSERT_NE(pLocation, nullptr);
    pLocation->Reload();

    const std::string kRule1 =
        "{\"Right\":\"1\",\"Target\":0,\"SetCodes\":\"1,2\",\"TipInfo\":\"no right\"}";
    struct Case {
        const char* pszWhat;
        std::string config;
        int nTarget, nFunc, nMarket;
        const char* pszCode;
        std::string expected;
    } const cases[] = {
        {"relation 1, right missing",
         "{\"TargetRight\":{\"0\":{\"Right\":\"2\"}},\"RightToSetCode\":[" + kRule1 + "]}", 0, 4650,
         1, "600000", "no right[600000_1]"},
        {"relation 1, right held",
         "{\"TargetRight\":{\"0\":{\"Right\":\"1\"}},\"RightToSetCode\":[" + kRule1 + "]}", 0, 4650,
         1, "600000", ""},
        {"relation 0 passes the other right",
         "{\"TargetRight\":{\"0\":{\"Right\":\"2\",\"Relation\":0}},\"RightToSetCode\":[" + kRule1 +
             "]}",
         0, 4655, 2, "000001", ""},
        {"relation 0 refuses the same right",
         "{\"TargetRight\":{\"0\":{\"Right\":\"1\",\"Relation\":0}},\"RightToSetCode\":[" + kRule1 +
             "]}",
         0, 4655, 2, "000001", "no right[000001_2]"},
        {"market without a rule",
         "{\"TargetRight\":{\"0\":{\"Right\":\"2\"}},\"RightToSetCode\":[" + kRule1 + "]}", 0, 4650,
         3, "600000", ""},
        {"4651 keyed request",
         "{\"TargetRight\":{\"0\":{\"Right\":\"2\"}},\"RightToSetCode\":[" + kRule1 + "]}", 0, 4651,
         1, "600001", "no right[600001_1]"},
        {"unconfigured target",
         "{\"TargetRight\":{\"0\":{\"Right\":\"2\"}},\"RightToSetCode\":[" + kRule1 + "]}", 1, 4650,
         1, "600000", ""},
        {"range against the country",
         "{\"TargetRight\":{\"0\":{\"Right\":\"1\"}},\"RightToSetCode\":[{\"Right\":\"1\","
         "\"Target\":0,\"SetCodes\":\"1\",\"Range\":\"CN\",\"TipInfo\":\"abroad\"}]}",
         0, 4650, 1, "600000", std::string("abroad:") + kRegion + "[600000_1]"},
        {"range equal without case",
         "{\"TargetRight\":{\"0\":{\"Right\":\"1\"}},\"RightToSetCode\":[{\"Right\":\"1\","
         "\"Target\":0,\"SetCodes\":\"1\",\"Range\":\"us\",\"TipInfo\":\"abroad\"}]}",
         0, 4650, 1, "600000", ""},
        {"exempt code",
         "{\"TargetRight\":{\"0\":{\"Right\":\"2\"}},\"RightToSetCode\":[{\"Right\":\"1\","
         "\"Target\":0,\"SetCodes\":\"1\",\"TipInfo\":\"t\",\"UnCodes\":\"600000,600519\"}]}",
         0, 4650, 1, "600519", ""},
        {"first of two rules wins",
         "{\"TargetRight\":{\"0\":{\"Right\":\"2\"}},\"RightToSetCode\":[" + kRule1 +
             ",{\"Right\":\"1\",\"Target\":0,\"SetCodes\":\"3\",\"TipInfo\":\"second\"}]}",
         0, 4650, 3, "600000", ""},
        {"4652 by domain, target unconfigured",
         "{\"RightToSetCode\":[{\"Right\":\"1\",\"Target\":2,\"DoMains\":\"5,6\","
         "\"TipInfo\":\"domain\"}]}",
         2, 4652, 6, "", "domain[6_2]"},
        {"4652 by domain with exempt codes",
         "{\"RightToSetCode\":[{\"Right\":\"1\",\"Target\":2,\"DoMains\":\"5,6\","
         "\"TipInfo\":\"domain\",\"UnCodes\":\"x\"}]}",
         2, 4652, 6, "", ""},
        {"function not checked",
         "{\"TargetRight\":{\"0\":{\"Right\":\"2\"}},\"RightToSetCode\":[" + kRule1 + "]}", 0, 4680,
         1, "600000", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        CHQRightCtrl ctrl(nullptr, &m_core);  // the core's configuration has no rules
        const std::string text = "{\"HQRightCtrl\":" + c.config + "}";
        ASSERT_TRUE(ctrl.LoadRules(text.data(), static_cast<int>(text.size())));
        const std::string body = QuoteRequest(c.nFunc, c.nMarket, c.pszCode);
        EXPECT_EQ(ctrl.Check(c.nTarget, c.nFunc, reinterpret_cast<const BYTE*>(body.data()),
                             static_cast<int>(body.size())),
                  c.expected);
    }

    // Short or missing bodies pass; "SetHQRight" configures targets 3 and 4.
    CHQRightCtrl ctrl(nullptr, &m_core);
    const std::string text =
        "{\"HQRightCtrl\":{\"RightToSetCode\":[{\"Right\":\"5\",\"Target\":3,\"SetCodes\":\"1\","
        "\"TipInfo\":\"t\"},{\"Right\":\"7\",\"Target\":4,\"SetCodes\":\"1\",\"TipInfo\":\"u\"}]}}";
    ASSERT_TRUE(ctrl.LoadRules(text.data(), static_cast<int>(text.size())));
    const std::string body = QuoteRequest(4650, 1, "600000");
    const BYTE* p = reinterpret_cast<const BYTE*>(body.data());
    EXPECT_EQ(ctrl.Check(3, 4650, p, 3), "");
    EXPECT_EQ(ctrl.Check(3, 4650, nullptr, 0), "");
    EXPECT_EQ(ctrl.Check(3, 4650, p, 40), "");  // not configured yet
    EXPECT_EQ(ctrl.SetOpt("SetHQRight", 5), 0);
    // Relation 0 for these targets: a rule holding the right refuses.
    EXPECT_EQ(ctrl.Check(3, 4650, p, 40), "t[600000_1]");
    EXPECT_EQ(ctrl.Check(4, 4650, p, 40), "");
    EXPECT_FALSE(ctrl.LoadRules("{}", 2));
}

TEST_F(UtilityServicesTest, QuoteRightsRefuseOnTheSessionRoad) {
    StartPeer("cluster 1\n");
    StartCore(
        "{\"Public\":{},\"HQRightCtrl\":{\"TargetRight\":{\"1\":{\"Right\":\"2\"}},"
        "\"RightToSetCode\":[{\"Right\":\"1\",\"Target\":1,\"SetCodes\":\"1\",\"TipInfo\":"
        "\"L2\"}]}}");
    ISession* pSession = NewSession("HQSession");
    ASSERT_NE(pSession, nullptr);
    LogIn(pSession);
    TakenKinds();
    for (const char* pszCode : {"600000", "600001"}) {
        SCOPED_TRACE(pszCode);
        IJob* pJob = Redirect(pSession, 4650, QuoteRequest(4650, 1, pszCode), 9);
        ASSERT_NE(pJob, nullptr);
        pSession->SendJob(pJob);
        pJob->Release();
        TakenMsg answer;
        ASSERT_TRUE(WaitMsg(pSession, SMK_JobAnswer, &answer));
        EXPECT_EQ(answer.nErrType, 101);
        EXPECT_EQ(answer.nErrCode, 200001);
        EXPECT_EQ(answer.strErrInfo, std::string("L2[") + pszCode + "_1]");
        EXPECT_EQ(answer.nJobData, 9u);
    }
    // Told once for the target.
    const auto notified = m_info.Notified();
    ASSERT_EQ(notified.size(), 1u);
    EXPECT_EQ(notified[0].first, 101);
    EXPECT_EQ(notified[0].second, "L2[600000_1]");
    // Another market goes to the server.
    IJob* pJob = Redirect(pSession, 4650, QuoteRequest(4650, 0, "000001"), 10);
    pSession->SendJob(pJob);
    pJob->Release();
    TakenMsg answer;
    ASSERT_TRUE(WaitMsg(pSession, SMK_JobAnswer, &answer));
    EXPECT_EQ(answer.nErrType, 0);
    EXPECT_EQ(answer.nJobData, 10u);
}

TEST_F(UtilityServicesTest, ConnectionTestRetriesUntilTheClusterAccepts) {
    FakeClockScope& clock = FakeClock();
    StartPeer("cluster 1\ncluster 400\nhost 400.1 refuse=2\n");
    // The engine gives a refused open up after its balance time limit.
    std::string verav = VeravText();
    verav.insert(verav.find("<ClusterGroup>"), "<Balance TimeLimit=\"2000\"/>");
    ASSERT_TRUE(ScratchDir::Write(Home() + "syscfg/verav.xml", verav));
    StartCore();
    ISession* pSession = NewSession("HQSession");
    ASSERT_NE(pSession, nullptr);
    LogIn(pSession);
    IMBClient* pClient = ClientOf(pSession);
    auto* pService = static_cast<CTPConTestSvc*>(pClient->CreateService("TPConTestSvc"));
    ASSERT_NE(pService, nullptr);
    TakenKinds();
    EXPECT_EQ(pService->SendRequest(0, "", 0), 0);
    EXPECT_TRUE(pService->IsRunning());
    EXPECT_EQ(pService->SendRequest(0, "", 0), 0);  // running: nothing more
    EXPECT_EQ(m_core.GetTimerCount(true), 1);

    // Each refusal leaves the test running; the timer connects again.
    auto refused = [this] {
        const std::string stats = m_peer.Command("stats 400.1");
        const size_t n = stats.find("refused=");
        return n == std::string::npos ? -1 : std::atoi(stats.c_str() + n + 8);
    };
    // A refused connect keeps the session connecting (and retrying by
    // itself) for a while in real time, so each round polls a short while, then moves the clock on
    // and runs the timers; a connect still under way is seen in a later round.
    TakenMsg ok;
    bool bOk = false;
    for (int i = 0; i < 150 && !bOk; ++i) {
        const int nRefusedBefore = refused();
        for (int k = 0; k < 50 && !bOk && refused() == nRefusedBefore; ++k) {
            Drain();
            for (const TakenMsg& m : m_taken)
                if (m.strName == "Local:ConnectOk") {
                    ok = m;
                    bOk = true;
                }
            if (!bOk) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (!bOk) {
            EXPECT_TRUE(pService->IsRunning());
            clock.Advance(10);
            m_core.RunMainTimers();
        }
    }
    ASSERT_TRUE(bOk);
    EXPECT_EQ(ok.pSession, pSession);
    EXPECT_EQ(ok.nErrType, 0);
    // The notification goes out first; the test ends right after it.
    EXPECT_TRUE(WaitUntil([pService] { return !pService->IsRunning(); }));
    EXPECT_EQ(m_peer.Command("stats 400.1").rfind("ok accepted=", 0), 0u);
    int nHost = 0;
    m_core.GetSessionManager()->GetOpt("GetBestHost", 400, &nHost);
    EXPECT_EQ(nHost, 1);

    // Gone with the core: the timer is killed with the service.
    m_core.Uninit();
    EXPECT_EQ(m_core.GetTimerCount(true), 0);
}

}  // namespace
