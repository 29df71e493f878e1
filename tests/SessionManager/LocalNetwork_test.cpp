// The local network information on played networks: routable IPv6 from
// synthetic interface entries, the name servers of a resolver file of the
// test's own, an IPv6-only network that synthesises "ipv4only.arpa" and an
// IPv4 one, answered by a table resolver (no query leaves the machine).
#include "SessionManager/LocalNetwork.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "SessionManager/SessionManager.h"
#include "base/clib/IpAddr.h"
#include "net/transport/HostAddress.h"
#include "platform/NameServers.h"
#include "tests/SessionManager/PlayedNetwork.h"
#include "tests/support/ScratchDir.h"

namespace {

using namespace qim::mobile;

// Link-local is fe80::/10, so just the top ten bits decide: febf::1 still falls inside, while
// fec0::1 lies past it and counts as routable. An IPv4 address, text that does not parse as IPv6
// and an empty string all give false.
TEST(LocalNetwork, RoutableIPv6NeedsAnUpNonLoopbackInterfaceOutsideLinkLocal) {
    struct Case {
        const char* pszName;
        NetIfEntry entry;
        bool bRoutable;
    } const cases[] = {
        {"global", {"eth0", "2001:db8::5", {}, true, false}, true},
        {"unique local", {"eth0", "fd00::1", {}, true, false}, true},
        {"link local", {"eth0", "fe80::1", {}, true, false}, false},
        {"link local upper", {"eth0", "febf::1", {}, true, false}, false},
        {"just above link local", {"eth0", "fec0::1", {}, true, false}, true},
        {"down", {"eth0", "2001:db8::5", {}, false, false}, false},
        {"loopback", {"lo", "::1", {}, true, true}, false},
        {"ipv4", {"eth0", "10.0.0.2", {}, true, false}, false},
        {"garbage", {"eth0", "2001:zz::", {}, true, false}, false},
        {"empty", {"eth0", "", {}, true, false}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        // The entry goes in as an array of one, so no other interface can sway the answer.
        EXPECT_EQ(HasRoutableIPv6In(&c.entry, 1), c.bRoutable);
    }
    const NetIfEntry mixed[] = {{"lo", "::1", {}, true, true},
                                {"eth0", "fe80::1", {}, true, false},
                                {"eth1", "2001:db8::7", {}, true, false}};
    // One qualifying entry is enough, whatever stands before it. With a count of 2, eth1 is left
    // out, and loopback plus link-local give false.
    EXPECT_TRUE(HasRoutableIPv6In(mixed, 3));
    EXPECT_FALSE(HasRoutableIPv6In(mixed, 2));
    EXPECT_FALSE(HasRoutableIPv6In(nullptr, 0));
}

TEST(LocalNetwork, PrefixOfASynthesisedAddress) {
    struct Case {
        const char* pszAddress;
        const char* pszPrefix;
    } const cases[] = {
        {"64:ff9b::c000:aa", "64:ff9b::"},
        {"2001:db8:64::c000:ab", "2001:db8:64::"},
        {"64:ff9b::1", "64:ff9b:"},
        {"192.0.0.170", ""},
        {":a", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IPv6PrefixOf(c.pszAddress), c.pszPrefix) << c.pszAddress;
}

class PlayedNetwork : public ::testing::Test {
protected:
    // Each setter hands back what it replaced, which TearDown needs to put the previous state
    // back.
    void SetUp() override {
        m_pfnOldResolver = SetHostResolver(&PlayedResolver);
        m_pfnOldLister = SetNetIfLister(&PlayedInterfaces);
        m_oldConf = platform::SetResolverConfPath(m_dir / "resolv.conf");
    }
    // The played answer and interface flag are globals that outlive the fixture, so they are
    // cleared here as well, or they would leak into the next test.
    void TearDown() override {
        SetHostResolver(m_pfnOldResolver);
        SetNetIfLister(m_pfnOldLister);
        platform::SetResolverConfPath(m_oldConf);
        g_pszProbeAnswer = nullptr;
        g_bRoutableInterface = false;
    }
    void Servers(const std::string& text) {
        ASSERT_TRUE(ScratchDir::Write(m_dir / "resolv.conf", text));
    }

    ScratchDir m_dir;
    PFN_HOSTRESOLVER m_pfnOldResolver = nullptr;
    PFN_NETIFLISTER m_pfnOldLister = nullptr;
    std::string m_oldConf;
};

// Servers come back in file order. The run of spaces is skipped, the zone suffix %eth0 is cut off,
// and the last nameserver line, which has no address, adds nothing.
TEST_F(PlayedNetwork, NameServersAreReadFromTheResolverFile) {
    Servers(
        "# comment\nsearch example.test\nnameserver 10.0.0.53\n"
        "nameserver   fe80::53%eth0\noptions ndots:1\nnameserver 2001:db8::53\nnameserver\n");
    std::vector<std::string> servers;
    ASSERT_TRUE(platform::ReadNameServers(&servers));
    EXPECT_EQ(servers, (std::vector<std::string>{"10.0.0.53", "fe80::53", "2001:db8::53"}));
    // The vector still holds three servers at this point, so the empty check shows that a failed
    // read also clears its output.
    platform::SetResolverConfPath(m_dir / "missing.conf");
    EXPECT_FALSE(platform::ReadNameServers(&servers));
    EXPECT_TRUE(servers.empty());
}

// An IPv6 network needs both an IPv6 name server and a routable interface; the other rows each
// take away one of the two.
TEST_F(PlayedNetwork, IPv6OnlyNetworkIsSeenAndItsPrefixFound) {
    struct Case {
        const char* pszName;
        const char* pszServers;
        bool bRoutable;
        bool bIPv6Network;
    } const cases[] = {
        {"ipv6 server and interface", "nameserver 2001:db8::53\n", true, true},
        {"ipv4 server only", "nameserver 10.0.0.53\n", true, false},
        {"link-local interface only", "nameserver 2001:db8::53\n", false, false},
        {"no server", "", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        // The same file is rewritten for each row, so the second row turns false just because the
        // server line changed.
        Servers(c.pszServers);
        g_bRoutableInterface = c.bRoutable;
        EXPECT_EQ(IsIPv6Network(), c.bIPv6Network);
    }

    // The probe name synthesised: its prefix is the network's.
    g_pszProbeAnswer = "64:ff9b::c000:aa";
    // The resolved name is a C string that the caller owns and releases with free, hence the null
    // check before use and the release before the pointer is reused.
    char* pszAddress = ResolveHostAddress(kIPv4ProbeName);
    ASSERT_NE(pszAddress, nullptr);
    EXPECT_STREQ(pszAddress, "64:ff9b::c000:aa");
    EXPECT_EQ(IPv6PrefixOf(pszAddress), "64:ff9b::");
    std::free(pszAddress);
    // An IPv4 network answers with the name's IPv4 address.
    g_pszProbeAnswer = "192.0.0.170";
    pszAddress = ResolveHostAddress(kIPv4ProbeName);
    ASSERT_NE(pszAddress, nullptr);
    EXPECT_STREQ(pszAddress, "192.0.0.170");
    std::free(pszAddress);
    // No answer, no name.
    g_pszProbeAnswer = nullptr;
    EXPECT_EQ(ResolveHostAddress(kIPv4ProbeName), nullptr);
    EXPECT_EQ(ResolveHostAddress(nullptr), nullptr);
}

}  // namespace
