#include "net/engine/families/TARpcJobs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/net/engine/fixtures/RpcEngine.h"

using namespace rpctest;

namespace {

TEST(RpcInvokeTest, AccessPointTextAndOptionLimit) {
    char sz[32];
    CTAJob_RPCInvoke::AccessPointText(3, 0x2A, sz, sizeof(sz));
    EXPECT_STREQ(sz, "00030000002A");
    CTAJob_RPCInvoke::AccessPointText(0x12345, 0x2A, sz, sizeof(sz));
    EXPECT_STREQ(sz, "123450000002A");
    BYTE ab[CTAJob_RPCInvoke::kOptionArea];
    // Block length, the two texts with their NULs and seven bytes: 255 fails.
    std::string name(255 - 2 - 1 - 7 - 1, 'n');
    EXPECT_EQ(CTAJob_RPCInvoke::BuildOption("", name.c_str(), 0, 0, 0, ab), -1);
    name.pop_back();
    EXPECT_EQ(CTAJob_RPCInvoke::BuildOption("", name.c_str(), 0, 0, 0, ab), 254);
}

TEST_F(RpcPeerTest, InvokeCarriesTheUserAndTheCallAsThePeerReadsThem) {
    Start({});
    ASSERT_NE(Ready(), nullptr);
    DWORD nUser = NewUser(0x2A);
    ASSERT_EQ(nUser, 0x2Au);
    std::string who = Call(nUser, "whoami", "payload");
    EXPECT_EQ(who,
              "domain=Dom;ap=00030000002A;name=whoami;zone=0;entry=0;org=0;ext=1;type=3;part=2;"
              "ms=1;cp=936;server=3;session=42;socket=42;device=udev;build=ubuild;uid=;uorg=;"
              "uname=;option=;body=payload");
    EXPECT_EQ(Call(nUser, "echo", std::string("a\0b", 3)), std::string("a\0b", 3));
    // A user the engine does not know: nothing is sent.
    size_t nBefore = Requests(rpctest::kCmdInvoke).size();
    IJob* pJob = Invoke(999, "echo", "x");
    EXPECT_EQ(ErrCode(pJob), 10003);
    EXPECT_EQ(ErrText(pJob), "RPC check Vritual user");
    pJob->Release();
    EXPECT_EQ(Requests(rpctest::kCmdInvoke).size(), nBefore);
    EXPECT_EQ(Ready()->GetLoad(), 0);
}

void CountFragments(IJob* pJob, void* pUser) {
    int nFrag = 0;
    pJob->Get("FragNo", &nFrag);
    const BYTE* p = nullptr;
    int n = 0;
    pJob->Get("Body", &p, &n);
    static_cast<std::vector<std::string>*>(pUser)->push_back(
        std::to_string(nFrag) + ":" + std::string(reinterpret_cast<const char*>(p), n));
}

TEST_F(RpcPeerTest, FragmentsAreJoinedWithOneCompletion) {
    Start({});
    ASSERT_NE(Ready(), nullptr);
    DWORD nUser = NewUser();
    std::vector<std::string> seen;
    IJob* pJob = Invoke(nUser, "frag", "", [&seen](IJob* p) {
        p->Set("JobNotify", &CountFragments, static_cast<void*>(&seen));
    });
    EXPECT_EQ(ErrCode(pJob), 0) << ErrText(pJob);
    EXPECT_EQ(BodyOf(pJob), "part-one|part-two|part-three");
    EXPECT_EQ(seen, (std::vector<std::string>{"30:part-one|", "70:part-one|part-two|",
                                              "100:part-one|part-two|part-three"}));
    pJob->Release();
    int nError = 0;
    EXPECT_EQ(m_pSync->GetQueuedCompletionJob(200, &nError), nullptr);  // completed once
}

TEST_F(RpcPeerTest, RouteInformationFollowsAnswersAndErrors) {
    Start({});
    ASSERT_NE(Ready(), nullptr);
    DWORD nUser = NewUser();
    auto member = [&](const char* pszName, const char* pszMember) {
        IJob* pJob = m_pFacade->CreateJob(m_pClient, "CTAJob_RPCInvoke", 0, 0, nullptr, m_pSync);
        pJob->Set("Body", static_cast<int>(nUser), "CT_TQL", pszName, "", 0);
        char sz[128] = "";
        pJob->Get("OptionRIJS", pszMember, sz, static_cast<int>(sizeof(sz)));
        pJob->Release();
        return std::string(sz);
    };
    EXPECT_EQ(member("route", "RIR"), "1");
    EXPECT_EQ(member("whoami", "RIR"), "");  // no route for the name
    EXPECT_EQ(Call(nUser, "route", "r"), "r");
    EXPECT_EQ(member("route2", "RI"), kDefaultRoute);
    EXPECT_EQ(member("err7430", "RI"), kDefaultRoute);
    // A call whose route is gone empties the cache: the next asks again.
    IJob* pJob = Invoke(nUser, "err7430", "");
    EXPECT_EQ(ErrCode(pJob), -7430);
    pJob->Release();
    EXPECT_EQ(member("route", "RI"), "");
    EXPECT_EQ(member("route", "RIR"), "1");
    EXPECT_EQ(Ready()->GetLoad(), 0);
}

TEST_F(RpcPeerTest, OversizedOptionAndUnknownCallTypeSendNothing) {
    Start({});
    ASSERT_NE(Ready(), nullptr);
    DWORD nUser = NewUser();
    // The name is cut to 127 bytes: a long domain takes the option over.
    m_pClient->Set("Domain", std::string(120, 'd').c_str());
    std::string name(250, 'n');
    IJob* pJob = Invoke(nUser, name.c_str(), "");
    EXPECT_EQ(ErrCode(pJob), kTACodeTooLarge);
    pJob->Release();
    pJob = m_pFacade->CreateJob(m_pClient, "CTAJob_RPCInvoke", 0, 0, nullptr, m_pSync);
    pJob->Set("Body", static_cast<int>(nUser), "CT_XYZ", "echo", "x", 1);
    const char* pszName = nullptr;
    pJob->Get("Name", &pszName);
    EXPECT_STREQ(pszName, "");
    pJob->Release();
    EXPECT_EQ(Requests(rpctest::kCmdInvoke).size(), 0u);
    EXPECT_EQ(Ready()->GetLoad(), 0);
}

}  // namespace
