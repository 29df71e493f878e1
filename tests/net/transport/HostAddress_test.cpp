#include "net/transport/HostAddress.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

namespace {

// Names resolved from a table; no query leaves the machine.
int g_nLookups = 0;

int TableResolver(const char* pszHost, clibIPAddr* pAddrs, BYTE* pbIPv6, int nMax) {
    ++g_nLookups;
    static const std::map<std::string, const char*> kTable = {
        {"localhost", "127.0.0.1"},
        {"example.test", "10.20.30.40"},
        {"six.example.test", "2001:db8::9"},
    };
    auto it = kTable.find(pszHost);
    if (it == kTable.end() || nMax < 1) return 0;
    pAddrs[0] = clibStrToIPAddr(it->second);
    pbIPv6[0] = std::strchr(it->second, ':') != nullptr;
    return 1;
}

class HostAddressTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_pfnOld = SetHostResolver(&TableResolver);
        g_nLookups = 0;
    }
    void TearDown() override { SetHostResolver(m_pfnOld); }
    PFN_HOSTRESOLVER m_pfnOld = nullptr;
};

std::string Text(const clibIPAddr& addr) {
    char sz[64];
    return clibIPAddrToStr(addr, sz, sizeof(sz));
}

TEST_F(HostAddressTest, ResolvesLiteralsAndNames) {
    struct Case {
        const char* pszHost;
        BOOL bResolve;
        const char* pszExpected;  // NULL: all 0xFF
        BOOL bIPv6;
        int nLookups;
    };
    const Case cases[] = {
        {"10.1.2.3", TRUE, "10.1.2.3", FALSE, 0},
        {"::1", TRUE, "127.0.0.1", TRUE, 0},  // ::1 prints as its IPv4 part
        {"2001:db8::1", TRUE, "2001:db8::1", TRUE, 0},
        {"example.test", TRUE, "10.20.30.40", FALSE, 1},
        {"six.example.test", TRUE, "2001:db8::9", TRUE, 1},
        {"localhost", TRUE, "127.0.0.1", FALSE, 1},
        {"does.not.resolve", TRUE, nullptr, FALSE, 1},
        {"does.not.resolve", FALSE, "0.0.0.0", FALSE, 0},
        {"nodots", TRUE, nullptr, FALSE, 1},
        {"cafe", FALSE, "0.0.0.0", FALSE, 0},  // a name, not hex groups
    };
    for (const Case& c : cases) {
        g_nLookups = 0;
        BOOL bIPv6 = !c.bIPv6;
        clibIPAddr addr = ResolveHostAddress(c.pszHost, c.bResolve, &bIPv6);
        if (c.pszExpected == nullptr) {
            clibIPAddr ones;
            std::memset(ones.b, 0xFF, sizeof(ones.b));
            EXPECT_EQ(clibCompareIPAddr(addr, ones), 0) << c.pszHost;
            EXPECT_TRUE(IsUnresolvedAddress(addr));
        } else {
            EXPECT_EQ(Text(addr), c.pszExpected) << c.pszHost;
            EXPECT_EQ(bIPv6, c.bIPv6) << c.pszHost;
        }
        EXPECT_EQ(g_nLookups, c.nLookups) << c.pszHost;
    }
    EXPECT_EQ(Text(ResolveHost("example.test", TRUE)), "10.20.30.40");
}

TEST_F(HostAddressTest, TheHostsOwnAddressComesFromItsName) {
    clibIPAddr addr;
    // The host's own name is not in the table.
    EXPECT_FALSE(GetLocalHostAddress(&addr));
    EXPECT_EQ(g_nLookups, 1);
}

TEST(HostNames, OperatingSystemTexts) {
    char sz[64];
    EXPECT_STREQ(GetOSKernelName(sz, sizeof(sz)), "Linux");
    char szShort[3];
    EXPECT_STREQ(GetOSKernelName(szShort, sizeof(szShort)), "Li");
    EXPECT_GT(std::strlen(GetOSVersionText(sz, sizeof(sz))), 0u);
    char a[8][16];
    std::memset(a, 'x', sizeof(a));
    GetPlatformInfo(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
    EXPECT_STREQ(a[0], "MacOSX");
    EXPECT_STREQ(a[1], "x64");
    for (int i = 2; i < 8; ++i)
        EXPECT_STREQ(a[i], "");
}

}  // namespace
