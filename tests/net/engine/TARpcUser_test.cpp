#include "net/engine/base/TARpcUser.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/clib/Sequence.h"
#include "tests/net/engine/fixtures/RpcEngine.h"

using namespace rpctest;

namespace {

// Virtual users without any connection.
class RpcUsersTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_pFacade = CTAEngine::CreateInstance("", 0, "", "");
        ASSERT_NE(m_pFacade, nullptr);
    }
    void TearDown() override {
        m_pFacade->ClearupEx();
        m_pFacade->Release();
    }
    IObject* Create(DWORD nWanted, const char* pszData = "data", const char* pszMac = "",
                    const char* pszInternet = "10.1.2.3") {
        return m_pFacade->CreateRpcUser(pszData, "dev", "build", "192.168.0.9", pszInternet, pszMac,
                                        40, "1.2.3", 3, nWanted);
    }
    qim::verav::IEngine* m_pFacade = nullptr;
};

TEST_F(RpcUsersTest, IdsComeFromTheCounterAndSkipTakenOnes) {
    IObject* p1 = Create(0);
    IObject* p2 = Create(0);
    ASSERT_NE(p1, nullptr);
    ASSERT_NE(p2, nullptr);
    DWORD n1 = 0, n2 = 0;
    p1->Get("VUserID", &n1);
    p2->Get("VUserID", &n2);
    EXPECT_EQ(n1, 1u);
    EXPECT_EQ(n2, 2u);
    EXPECT_EQ(Create(2), nullptr);  // the wanted id is taken
    ASSERT_NE(Create(5), nullptr);
    std::vector<DWORD> ids;
    for (int i = 0; i < 3; ++i) {
        DWORD n = 0;
        Create(0)->Get("VUserID", &n);
        ids.push_back(n);
    }
    EXPECT_EQ(ids, (std::vector<DWORD>{3, 4, 6}));
    DWORD nSession = 0, nSocket = 0, nServer = 0;
    p2->Get("SessionID", &nSession);
    p2->Get("APSocketID", &nSocket);
    p2->Get("ServerID", &nServer);
    EXPECT_EQ(nSession, 2u);
    EXPECT_EQ(nSocket, 2u);
    EXPECT_EQ(nServer, 3u);
}

TEST_F(RpcUsersTest, ReferencesOfCallerTableAndCallsKeepTheRecord) {
    CTAEngine* pEngine = EngineOf(m_pFacade);
    auto* pUser = static_cast<CTARpcUserInfo*>(Create(0));
    ASSERT_NE(pUser, nullptr);
    EXPECT_EQ(pUser->GetRefCount(), 2u);
    // A call in flight holds the record through the transaction table.
    pEngine->NewTransID(77, pUser->m_nVUserID);
    EXPECT_EQ(pUser->GetRefCount(), 3u);
    m_pFacade->RemoveRpcUser(pUser->m_nVUserID);
    EXPECT_EQ(pUser->GetRefCount(), 1u);
    EXPECT_EQ(pEngine->FindRpcUser(1), nullptr);
    CTARpcUserInfo* pCall = pEngine->FindTransIDUser(77);
    ASSERT_EQ(pCall, pUser);
    pCall->DelRef("test");
    pEngine->RemoveTransID(77);  // the last reference: freed (ASan sees a double use)
    EXPECT_EQ(pEngine->FindTransIDUser(77), nullptr);
    m_pFacade->RemoveRpcUser(1);  // unknown now: only logged
}

TEST_F(RpcUsersTest, CreationCutsAndConvertsItsTexts) {
    const std::string kLong(200, 'v');
    IObject* pUser = Create(0, kLong.c_str(), "0123456789A");
    ASSERT_NE(pUser, nullptr);
    const char* pszData = nullptr;
    pUser->Get("VUserData", &pszData);
    EXPECT_EQ(std::string(pszData), kLong.substr(0, 127));
    char sz[32] = {};
    int n = sizeof(sz) - 1;
    pUser->Get("MAC", sz, &n);
    EXPECT_EQ(std::string(sz, n), "000000000000");  // eleven characters are no MAC
    IObject* pOther = Create(0, "x", "00-1A-2B-3C-4D-5E");
    n = sizeof(sz) - 1;
    pOther->Get("MAC", sz, &n);
    EXPECT_EQ(std::string(sz, n), "001A2B3C4D5E");
    char szIp[8] = {};
    n = 4;
    pOther->Get("InternetIp", szIp, &n);
    EXPECT_EQ(n, 4);
    EXPECT_EQ(std::string(szIp, 5), std::string("10.1\0", 5));
    DWORD nVer = 0;
    pOther->Get("ClientVer", &nVer);
    EXPECT_NE(nVer, 0u);
}

TEST_F(RpcUsersTest, SessionManagementKeepsTheFlagsItIsToldTo) {
    auto* pUser = static_cast<CTARpcUserInfo*>(Create(0));
    ASSERT_NE(pUser, nullptr);
    pUser->m_nFlags = 0x03;
    pUser->SSManager(0x10, 0x01, 7, 8);
    EXPECT_EQ(pUser->m_nFlags, 0x11u);
    EXPECT_EQ(pUser->m_nData1, 7u);
    EXPECT_EQ(pUser->m_nData2, 8u);
}

TEST_F(RpcUsersTest, WireFormReadsThePeersRecordAndStopsAtEveryCut) {
    auto* pUser = static_cast<CTARpcUserInfo*>(Create(0));
    ASSERT_NE(pUser, nullptr);
    std::string record = UserRecord("the-uid");
    CSequence in(record.data(), static_cast<UINT>(record.size()), static_cast<UINT>(record.size()));
    UINT nLength = 0;
    ASSERT_TRUE(pUser->SerializeUserR(in, &nLength));
    EXPECT_STREQ(pUser->m_szDevice, "pdev");
    EXPECT_STREQ(pUser->m_szBuildName, "pbuild");
    EXPECT_STREQ(pUser->m_szUID, "the-uid");
    EXPECT_STREQ(pUser->m_szUName, "pname");
    EXPECT_EQ(pUser->m_wClientType, 40);
    EXPECT_EQ(pUser->m_nUOrgID, 1001u);
    EXPECT_EQ(pUser->m_nAccessCode, 99u);
    EXPECT_EQ(pUser->m_nServerID, 0xDDDDu);
    EXPECT_EQ(pUser->m_nSessionID, 0xEEEEu);
    EXPECT_EQ(pUser->m_nAPSocketID, 1u);  // field 18 is not read
    // Written again, it is the peer's record byte for byte but its last id.
    pUser->m_nAPSocketID = 0xFFFF;
    BYTE ab[512];
    UINT nWritten = 0;
    ASSERT_TRUE(pUser->SerializeUserW(ab, sizeof(ab), &nWritten));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(ab), nWritten), record);
    EXPECT_FALSE(pUser->SerializeUserW(ab, nWritten, &nWritten));  // one byte stays free
    // A record cut anywhere fails and leaves every field as it was.
    std::string other = UserRecord("another-uid");
    for (char& c : other) {
        if (c == 'p') c = 'q';
    }
    for (size_t nCut = 0; nCut + 4 < other.size(); ++nCut) {
        CSequence cut(other.data(), static_cast<UINT>(nCut), static_cast<UINT>(nCut));
        EXPECT_FALSE(pUser->SerializeUserR(cut, &nLength)) << nCut;
        ASSERT_TRUE(pUser->SerializeUserW(ab, sizeof(ab), &nWritten));
        EXPECT_EQ(std::string(reinterpret_cast<char*>(ab), nWritten), record) << nCut;
    }
}

}  // namespace
