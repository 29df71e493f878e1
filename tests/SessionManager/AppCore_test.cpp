// Component interfaces and the data model: the result table, the placement
// of session hooks, configurations by path and data services by name.
#include "SessionManager/AppCore.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/SessionManager/CoreFixture.h"
#include "tests/support/ScratchHome.h"

using namespace qim::mobile;

namespace {

// The look-up goes by absolute value, so -7 gives the text of row 7. The smallest int is the hard
// case, since its absolute value does not fit an int; it must get the same text for an unknown
// index as 24 and 1000 do.
TEST(CoreResult, TextsByAbsoluteIndexWithRowFiveBeyondTheTable) {
    struct Case {
        int nIndex;
        const char* pszText;
    } cases[] = {
        {0, "\xb3\xc9\xb9\xa6"},  // 成功
        {-7,
         "\xc7\xeb\xc7\xf3\xb3\xac\xca\xb1"
         "!"},                                                     // 请求超时!
        {23, "\xb1\xa3\xb4\xe6\xc5\xe4\xd6\xc3\xca\xa7\xb0\xdc"},  // 保存配置失败
        {24, "\xce\xde\xb4\xcb\xb4\xed\xce\xf3\xd0\xc5\xcf\xa2"},  // 无此错误信息
        {1000, "\xce\xde\xb4\xcb\xb4\xed\xce\xf3\xd0\xc5\xcf\xa2"},
        {-2147483647 - 1, "\xce\xde\xb4\xcb\xb4\xed\xce\xf3\xd0\xc5\xcf\xa2"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(CoreResultText(c.nIndex), c.pszText) << c.nIndex;
    // Each row must carry its own position, so a row added or dropped without renumbering the rest
    // shows up here.
    for (int i = 0; i < kCoreResultCount; ++i)
        EXPECT_EQ(g_aCoreResultCode[i].nIndex, i);
    // The code is not the index: row 7 holds -11 and row 23 holds -1702, so neither can stand in
    // for the other.
    EXPECT_EQ(g_aCoreResultCode[7].nCode, -11);
    EXPECT_EQ(g_aCoreResultCode[23].nCode, -1702);
}

// Adds only a choice of name and type, so every event gets the base class's answer.
class TypedHook : public CEventHookBase {
public:
    TypedHook(const char* pszName, int nType) : CEventHookBase(pszName, nType) {}
};

std::string Names(const TClibArray<void*>& arHooks) {
    std::string names;
    // The array holds void*, so the cast must name the type the pointers had when they went in,
    // and InsertEventHook is given IEventHook*.
    for (int i = 0; i < arHooks.GetSize(); ++i)
        names += static_cast<IEventHook*>(arHooks[i])->GetHookName();
    return names;
}

// Hooks named by their type ("0", "1", "2", a second "0" as "z").
TEST(EventHookPlacement, ExactlyOneTypeUpGoesFirstOtherwiseAtTheEnd) {
    // A hook goes just before one whose type is exactly one higher, otherwise at the end, so the
    // order of registration shows in the result. For "201": 2 goes in, 0 goes to the end because
    // no type 1 is there yet, then 1 goes before the 2, giving "120". "021" shows that the place
    // is right before that hook and not the front of the array.
    struct Case {
        const char* pszOrder;   // types in registration order
        const char* pszResult;  // the array afterwards
    } cases[] = {
        {"012", "012"}, {"021", "012"},  {"102", "012"}, {"120", "012"},
        {"201", "120"}, {"210", "012"},  {"0z", "0z"},   {"20", "20"},
        {"1z", "z1"},   {"0021", "012"},  // the second "0" is the same hook again
    };
    for (const Case& c : cases) {
        // Declared before the array, so the hooks outlive the pointers it holds. Fresh hooks for
        // each case keep the cases apart.
        TypedHook h0("0", 0), h1("1", 1), h2("2", 2), hz("z", 0);
        TClibArray<void*> arHooks;
        for (const char* p = c.pszOrder; *p; ++p) {
            IEventHook* pHook = *p == '0' ? &h0 : *p == '1' ? &h1 : *p == '2' ? &h2 : &hz;
            int nAt = InsertEventHook(arHooks, pHook);
            // A repeated hook must be refused with -1 and leave the array alone. The row "0z"
            // keeps both of its type 0 hooks, so type alone does not make a repeat.
            if (p != c.pszOrder && *p == '0' && p[-1] == '0') {
                EXPECT_EQ(nAt, -1);
            }
        }
        EXPECT_EQ(Names(arHooks), c.pszResult) << c.pszOrder;
    }
    TClibArray<void*> arEmpty;
    EXPECT_EQ(InsertEventHook(arEmpty, nullptr), -1);
}

TEST(EventHookBase, EventsAnswerZeroAndNamesAreCut) {
    // The 60-character name is a temporary that is gone after this statement, so the hook has to
    // keep a copy of its own, cut to 47 characters.
    TypedHook hook(std::string(60, 'n').c_str(), 2);
    EXPECT_EQ(std::string(hook.GetHookName()), std::string(47, 'n'));
    EXPECT_EQ(hook.GetHookType(), 2);
    HookEvent event = {kHookEventSend, nullptr, nullptr};
    // The base handlers must answer 0 without needing the object their first argument would point
    // to.
    EXPECT_EQ(hook.OnSendBefore(nullptr, &event), 0);
    EXPECT_EQ(hook.OnRecvAfter(nullptr, &event), 0);
    EXPECT_EQ(hook.OnSessionLoginAbort(nullptr), 0);
}

// A data service that counts its instances.
class TestService : public IDataService {
public:
    explicit TestService(IMBClient* pClient) : m_pClient(pClient) { ++s_nAlive; }
    ~TestService() override { --s_nAlive; }
    int SetOpt(const char*, ...) override { return 0; }
    int GetOpt(const char*, ...) override { return 0; }
    unsigned NewReqNo() override { return 0; }
    int SendRequest(uint64_t, const char*, int) override { return 0; }
    IMBClient* Client() const { return m_pClient; }

    static int s_nAlive;
    static int s_nFailuresLeft;  // the factory fails this many times first

private:
    IMBClient* m_pClient;
};
int TestService::s_nAlive = 0;
int TestService::s_nFailuresLeft = 0;

// Returns null while failures are left to play, counting down one per call and making no object. A
// service it does make belongs to the model, which destroys it when dropped.
IDataService* CreateTestService(IMBClient* pClient, IAppCore*) {
    if (TestService::s_nFailuresLeft > 0) {
        --TestService::s_nFailuresLeft;
        return nullptr;
    }
    return new TestService(pClient);
}

// One factory under two names: CreateService finds it by either. The record has static storage, so
// the address given to RegisterService stays valid through every test.
const ServiceClassRecord kTestRecord = {"CTestService", "TestService", &CreateTestService};

class DataModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The counters are static and outlive each fixture, so a test must not start with what an
        // earlier one left.
        TestService::s_nAlive = 0;
        TestService::s_nFailuresLeft = 0;
        m_core.Model().RegisterService(&kTestRecord);
    }
    std::string PathOf(const std::string& name) { return m_home / name; }

    // Made before m_core and destroyed after it, so the scratch home is there for as long as the
    // core is.
    ScratchHome m_home;
    FakeAppCore m_core;
};

TEST_F(DataModelTest, OneConfigurationPerPathTheFirstTypeWins) {
    IDataModel& model = m_core.Model();
    ILocalCfg* pXml = model.OpenCfg(PathOf("v.xml").c_str(), CfgType_Xml, FALSE);
    EXPECT_EQ(model.OpenCfg(PathOf("v.xml").c_str(), CfgType_Json, FALSE), pXml);
    EXPECT_EQ(pXml->GetCfgType(), CfgType_Xml);
    EXPECT_EQ(model.FindCfg(PathOf("v.xml").c_str()), pXml);
    EXPECT_EQ(model.FindCfg(PathOf("./v.xml").c_str()), nullptr);  // paths are exact texts
    EXPECT_STREQ(pXml->GetCfgName(), "v");

    // Types 0 to 3 have classes of their own. Any other number, here -1, 4 and 9, gives a
    // CCfgOther that still reports the number it was asked for.
    struct Case {
        int nType;
        int nKind;  // the type the object reports
    } cases[] = {{-1, -1}, {0, 0}, {2, 2}, {3, 3}, {4, 4}, {9, 9}};
    for (const Case& c : cases) {
        // Each case needs its own path, since a path opened before would return the earlier object
        // with its first type. Adding 1 keeps the minus sign out of the name: -1 gives "t0.cfg".
        std::string name = "t" + std::to_string(c.nType + 1) + ".cfg";
        ILocalCfg* pCfg = model.OpenCfg(PathOf(name).c_str(), c.nType, FALSE);
        EXPECT_EQ(pCfg->GetCfgType(), c.nKind);
        bool bOther = dynamic_cast<CCfgOther*>(pCfg) != nullptr;
        EXPECT_EQ(bOther, c.nType < 0 || c.nType > 3) << c.nType;
    }

    // Closing keeps the object; a path never opened is left alone.
    pXml->SetInt("Log", "Level", 3, -1, FALSE);
    model.CloseCfg(PathOf("v.xml").c_str());
    model.CloseCfg(PathOf("never.xml").c_str());
    EXPECT_EQ(model.FindCfg(PathOf("never.xml").c_str()), nullptr);
    EXPECT_EQ(model.OpenCfg(PathOf("v.xml").c_str(), CfgType_Xml, FALSE), pXml);
    // The 3 set before closing is gone and the default -5 comes back, although the object is the
    // same one: closing drops the values, not the address.
    EXPECT_EQ(pXml->GetIntDef("Log", "Level", -5, -1, FALSE), -5);
}

TEST_F(DataModelTest, ServicesPerClientAndProcessWide) {
    IDataModel& model = m_core.Model();
    // Made-up addresses that serve only as identities to tell clients apart; nothing may
    // dereference them.
    auto* pClientA = reinterpret_cast<IMBClient*>(0x1000);
    auto* pClientB = reinterpret_cast<IMBClient*>(0x2000);
    IDataService* pGlobal = model.CreateService(nullptr, "TestService");
    ASSERT_NE(pGlobal, nullptr);
    EXPECT_EQ(model.CreateService(nullptr, "TestService"), pGlobal);
    IDataService* pA = model.CreateService(pClientA, "TestService");
    IDataService* pB = model.CreateService(pClientB, "TestService");
    EXPECT_NE(pA, pGlobal);
    EXPECT_NE(pA, pB);
    EXPECT_EQ(static_cast<TestService*>(pA)->Client(), pClientA);
    // The class name makes the same kind of object, stored under that name.
    IDataService* pByClass = model.CreateService(pClientA, "CTestService");
    ASSERT_NE(pByClass, nullptr);
    EXPECT_NE(pByClass, pA);
    // The process-wide one, one each for clients A and B, and the one stored under the class name.
    // The repeated process-wide request made no fifth.
    EXPECT_EQ(TestService::s_nAlive, 4);
    // Unknown names give null and store nothing.
    EXPECT_EQ(model.CreateService(pClientA, "CfgService"), nullptr);

    // By session: the client that holds the session, else process-wide.
    auto* pSession = reinterpret_cast<ISession*>(0x3000);
    m_core.AddClient(pSession, pClientB);
    EXPECT_EQ(model.CreateServiceBySession(pSession, "TestService"), pB);
    EXPECT_EQ(model.CreateServiceBySession(reinterpret_cast<ISession*>(0x4000), "TestService"),
              pGlobal);

    // Destroys the services with the model. The service pointers above are dangling from here on;
    // only the static counter can still be read.
    m_core.DropModel();
    EXPECT_EQ(TestService::s_nAlive, 0);
}

TEST_F(DataModelTest, AFailedFactoryStoresNothingSoTheNextRequestTriesAgain) {
    // The first request uses up the one failure. Were its null kept as the answer for the name,
    // the second request would not reach the factory; the third must return the object the second
    // stored.
    TestService::s_nFailuresLeft = 1;
    EXPECT_EQ(m_core.Model().CreateService(nullptr, "TestService"), nullptr);
    EXPECT_EQ(TestService::s_nAlive, 0);
    IDataService* pService = m_core.Model().CreateService(nullptr, "TestService");
    ASSERT_NE(pService, nullptr);
    EXPECT_EQ(m_core.Model().CreateService(nullptr, "TestService"), pService);
}

TEST_F(DataModelTest, CfgHooksReachOnlyConfigurationsAlreadyOpen) {
    IDataModel& model = m_core.Model();
    ILocalCfg* pBefore = model.OpenCfg(PathOf("before.json").c_str(), CfgType_Json, FALSE);
    RecordingHook hook;
    EXPECT_EQ(model.RegCfgHook(&hook), 0);
    ILocalCfg* pAfter = model.OpenCfg(PathOf("after.json").c_str(), CfgType_Json, FALSE);
    pBefore->SetInt("S", "k", 1, -1, FALSE);
    pAfter->SetInt("S", "k", 1, -1, FALSE);
    // The one call comes from pBefore. pAfter was opened after the hook was registered and stays
    // silent.
    EXPECT_EQ(hook.Calls().size(), 1u);
    EXPECT_EQ(model.UnRegCfgHook(&hook), 0);
    // A new value, so the hook's silence cannot be put down to a setting that did not change.
    pBefore->SetInt("S", "k", 2, -1, FALSE);
    EXPECT_EQ(hook.Calls().size(), 1u);
}

TEST(RegistrationLists, RegisterEveryServiceAndNoUnknownName) {
    FakeAppCore core;
    RegisterUtilServices(&core);
    RegisterFWServices(&core);
    RegisterHQServices(&core);
    // A null core must be accepted without effect.
    RegisterUtilServices(nullptr);
    EXPECT_EQ(core.Model().CreateService(nullptr, "NoSuchSvc"), nullptr);
    for (const char* pszName : {"CfgService", "CryptoSvr", "DataCache", "HQDataService",
                                "HQFileSvc", "PageReqPartitionSvc", "UpgradeService", "SelfStockDS",
                                "CloudSvc", "BehaviorAnalysisSvc", "PushMsgBackSvc", "TPMSvc"})
        EXPECT_NE(core.Model().CreateService(nullptr, pszName), nullptr) << pszName;
}

}  // namespace
