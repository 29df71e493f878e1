#include "net/engine/families/TAPushJobs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/net/engine/fixtures/RpcEngine.h"

using namespace rpctest;

namespace {

TEST(PushParseTest, AccessPointTextsPlaceTheirDigitsFromTheHighEnd) {
    struct Case {
        const char* pszText;
        DWORD nServer;
        DWORD nUser;
    } const kCases[] = {
        {"00030000002A", 3, 0x2A},   {"0003", 3, 0}, {"12", 0x1200, 0}, {"000400000001FF", 4, 1},
        {"0003002A", 3, 0x002A0000}, {"", 0, 0},     {nullptr, 0, 0},   {"zz", 0, 0}};
    for (const Case& c : kCases) {
        DWORD nServer = 99, nUser = 99;
        CPushParse::ParseAccessPoint(c.pszText, &nServer, &nUser);
        EXPECT_EQ(nServer, c.nServer) << (c.pszText ? c.pszText : "null");
        EXPECT_EQ(nUser, c.nUser) << (c.pszText ? c.pszText : "null");
    }
}

class RpcPushTest : public RpcPeerTest {
protected:
    IJob* Push(DWORD nUser, const std::string& script) {
        EXPECT_EQ(Call(nUser, "push", script), "pushed") << script;
        return NextPush();
    }
    static DWORD Value(IJob* pJob, const char* pszKey) {
        DWORD n = 0xFFFFFFFF;
        pJob->Get(pszKey, &n);
        return n;
    }
    static std::string Text(IJob* pJob, const char* pszKey) {
        const char* psz = nullptr;
        pJob->Get(pszKey, &psz);
        return psz != nullptr ? psz : "<null>";
    }
    static std::string Ap(DWORD nServer, DWORD nUser) {
        char sz[32];
        CTAJob_RPCInvoke::AccessPointText(nServer, nUser, sz, sizeof(sz));
        return sz;
    }
};

TEST_F(RpcPushTest, FieldsOfEachShapeOfPush) {
    Start({});
    ASSERT_NE(Ready(), nullptr);
    DWORD nUser = NewUser();
    struct Case {
        std::string script;
        const char* pszKey;  // a text field, or null for PushMsg
        std::string text;
    } const kCases[] = {
        {"cmd=route header=kind1 type=103 body=msg", "PushUID", kPushUid},
        {"cmd=route header=kind1 type=103 body=msg", "PushMsg", kPushMsg},
        {"cmd=route header=empty type=103 body=msg", "PushCmdDesc", kRouteDesc},
        {"cmd=route header=empty type=103 body=msg", "PushMsg", kPushMsg},
        {"cmd=route header=kind1 ap=AP1 type=105 body=tql", "PushAP", "AP1"},
        {"cmd=roam header=yes level=31 type=103 body=msg", "PushMsg", kPushMsg},
        {"cmd=roam header=yes level=32 type=103 body=msg", "PushMsg", "<null>"},
        {"cmd=roam header=yes level=32 type=103 body=msg", "PushUID", kPushUid},
        {"cmd=chain header=kind0 type=103 body=msg", "PushMsg", kPushMsg},
        {"cmd=chain header=kind0 type=103 body=msg", "PushCmdDesc", kChainDesc},
        {"cmd=chain header=kind1 type=103 body=msg", "PushUID", kPushUid},
        {"cmd=chain header=kind1 type=103 body=msg", "PushMsg", "<null>"},
        {"cmd=route header=kind1 type=107 body=fall", "PushUID", kPushUid},
        {"cmd=route header=kind1 type=103 body=msg cut=20", "PushMsg", "<null>"},
    };
    for (const Case& c : kCases) {
        IJob* pJob = Push(nUser, c.script);
        ASSERT_NE(pJob, nullptr) << c.script;
        EXPECT_EQ(Text(pJob, c.pszKey), c.text) << c.script;
        EXPECT_EQ(Value(pJob, "PushOption"), kPushOption) << c.script;
        pJob->Release();
    }
    IJob* pJob = Push(nUser, "cmd=route header=kind1 type=107 body=fall");
    ASSERT_NE(pJob, nullptr);
    DWORD nId = 0;
    WORD wType = 0;
    const char* pszName = nullptr;
    pJob->Get("PushFallDown", &nId, &wType, &pszName);
    EXPECT_EQ(nId, 9u);
    EXPECT_EQ(wType, 2);
    EXPECT_STREQ(pszName, kFallName);
    EXPECT_EQ(Value(pJob, "PushOrgID"), kPushOrg);
    pJob->Release();
    for (const char* pszShape : {"ix", "ixshort"}) {
        pJob = Push(nUser, std::string("cmd=roam header=yes type=104 body=") + pszShape);
        ASSERT_NE(pJob, nullptr);
        BYTE bType = 0;
        WORD wId = 0;
        DWORD nOrg = 1;
        const BYTE* pData = nullptr;
        DWORD nData = 0;
        pJob->Get("PushIX", &bType, &wId, &nOrg, &pData, &nData);
        EXPECT_EQ(bType, 3);
        EXPECT_EQ(wId, 0x1234);
        if (std::strcmp(pszShape, "ix") == 0) {
            EXPECT_EQ(nOrg, 77u);
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(pData), nData), "ixdata");
        } else {  // the organisation and the data were never there
            EXPECT_EQ(nOrg, 0u);
            EXPECT_EQ(pData, nullptr);
        }
        EXPECT_EQ(Value(pJob, "APNode"), 11u);
        EXPECT_EQ(Value(pJob, "APSession"), 12u);
        pJob->Release();
    }
}

TEST_F(RpcPushTest, PushesReachTheUsersTheyName) {
    Start({});
    ASSERT_NE(Ready(), nullptr);
    DWORD nUser = NewUser();
    CTAEngine* pEngine = EngineOf(m_pFacade);
    // Kick-out of this server's user, then of another server's.
    IJob* pJob = Push(nUser, "cmd=route header=kind1 type=102 body=kick ap=" + Ap(3, nUser));
    ASSERT_NE(pJob, nullptr);
    const char *pszOrigin = nullptr, *pszAddress = nullptr;
    uint64_t nValue = 0;
    pJob->Get("PushKickOut", &pszOrigin, &pszAddress, &nValue);
    EXPECT_EQ(std::string(pszOrigin), Ap(3, nUser));
    EXPECT_STREQ(pszAddress, "127.0.0.1");
    EXPECT_EQ(nValue, kKickValue);
    pJob->Release();
    EXPECT_EQ(m_events->Events(), "KickOut:" + std::to_string(nUser) + ";");
    m_events->Clear();
    pJob = Push(nUser, "cmd=route header=kind1 type=102 body=kick ap=" + Ap(4, nUser));
    ASSERT_NE(pJob, nullptr);
    pJob->Release();
    EXPECT_EQ(m_events->Events(), "");
    // A route header of kind 0 rewrites the user its access point names.
    pJob = Push(nUser, "cmd=route header=kind0 type=103 body=msg ap=" + Ap(3, nUser));
    ASSERT_NE(pJob, nullptr);
    EXPECT_EQ(Text(pJob, "PushMsg"), kPushMsg);
    pJob->Release();
    CTARpcUserInfo* pRecord = pEngine->FindRpcUser(nUser);
    ASSERT_NE(pRecord, nullptr);
    EXPECT_STREQ(pRecord->m_szUID, kPushedUid);
    std::strcpy(pRecord->m_szUID, "before");
    // User and session management by chain: the call in flight names the user.
    pJob = Push(nUser, "cmd=chain header=kind0 type=601 body=user");
    ASSERT_NE(pJob, nullptr);
    EXPECT_EQ(Value(pJob, "VUserID"), nUser);
    pJob->Release();
    EXPECT_STREQ(pRecord->m_szUID, kPushedUid);
    pJob = Push(nUser, "cmd=chain header=kind0 type=605 body=ss");
    ASSERT_NE(pJob, nullptr);
    pJob->Release();
    EXPECT_EQ(pRecord->m_nFlags, 0x10u);
    EXPECT_EQ(pRecord->m_nData1, 7u);
    EXPECT_EQ(m_events->Events(),
              "UserManage:" + std::to_string(nUser) + ";SSManage:" + std::to_string(nUser) + ";");
    m_events->Clear();
    // Route and roam pushes name no call: 601 and 605 act on no user.
    std::strcpy(pRecord->m_szUID, "before");
    for (const char* pszScript :
         {"cmd=route header=kind1 type=601 body=user", "cmd=roam header=yes type=601 body=user",
          "cmd=route header=kind1 type=605 body=ss",
          "cmd=chain header=kind0 type=601 "
          "body=user link=1"}) {
        pJob = Push(nUser, pszScript);
        ASSERT_NE(pJob, nullptr) << pszScript;
        pJob->Release();
    }
    EXPECT_STREQ(pRecord->m_szUID, "before");
    EXPECT_EQ(m_events->Events(), "");
    pRecord->DelRef("test");
    m_pFacade->RemoveRpcUser(nUser);
    EXPECT_EQ(m_events->Events(), "CreateUser:" + std::to_string(nUser) + ";");
}

TEST_F(RpcPushTest, TruncatedPushesEndTheirParse) {
    Start({});
    ASSERT_NE(Ready(), nullptr);
    DWORD nUser = NewUser();
    std::string full = "cmd=chain header=kind0 type=601 body=user";
    for (int nCut : {0, 5, 12, 13, 16, 30, 45, 60}) {
        IJob* pJob = Push(nUser, full + " cut=" + std::to_string(nCut));
        ASSERT_NE(pJob, nullptr) << nCut;
        pJob->Release();
    }
    for (int nCut : {0, 8, 9, 11, 24, 40}) {
        IJob* pJob = Push(nUser, "cmd=route header=kind0 type=102 body=kick ap=" + Ap(3, nUser) +
                                     " cut=" + std::to_string(nCut));
        ASSERT_NE(pJob, nullptr) << nCut;
        pJob->Release();
    }
    EXPECT_EQ(m_events->Events(), "");
}

}  // namespace
