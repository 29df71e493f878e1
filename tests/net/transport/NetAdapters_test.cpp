#include "net/transport/NetAdapters.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Addresses(const NetAdapterInfo& adapter) {
    std::vector<std::string> out;
    for (DWORD i = 0; i < adapter.nAddressCount; ++i)
        out.emplace_back(adapter.aszAddresses[i]);
    return out;
}

TEST(NetAdapters, TheMachinesListHoldsTheLoopback) {
    NetAdapterInfo adapters[kAdapterCacheSize];
    int nCount = GetNetAdapters(adapters, kAdapterCacheSize);
    ASSERT_GT(nCount, 0);
    bool bLoopback = false;
    for (int i = 0; i < nCount; ++i) {
        if (std::strcmp(adapters[i].szName, "lo") != 0) continue;
        bLoopback = true;
        EXPECT_EQ(adapters[i].nKind, static_cast<DWORD>(NETADAPTER_LOOPBACK));
        EXPECT_STREQ(adapters[i].szDescription, "lo");
        std::vector<std::string> addrs = Addresses(adapters[i]);
        EXPECT_NE(std::find(addrs.begin(), addrs.end(), "127.0.0.1"), addrs.end());
    }
    EXPECT_TRUE(bLoopback);
    EXPECT_TRUE(HasIPv4Address());
    EXPECT_TRUE(IsLocalAddress("127.0.0.1"));
    EXPECT_TRUE(IsLocalAddress("::1"));
    EXPECT_FALSE(IsLocalAddress("0.0.0.0"));
    EXPECT_FALSE(IsLocalAddress("not an address"));
    ASSERT_NE(GetAdapterList(TRUE, 0), nullptr);
    EXPECT_EQ(GetAdapterList(FALSE, kAdapterCacheSize), nullptr);
}

TEST(NetAdapters, EntriesBecomeRecordsWithAtMostFiveDistinctAddresses) {
    const NetIfEntry entries[] = {
        {"eth0", "10.0.0.5", {0, 1, 2, 3, 4, 5}},
        {"lo", "127.0.0.1", {}},
        {"ETH0", "fe80::1", {}},  // the same interface in another case
        {"eth0", "2001:db8::7", {}},
        {"eth0", "10.0.0.5", {}},  // already held
        {"eth0", "10.0.0.6", {}},
        {"eth0", "10.0.0.7", {}},
        {"eth0", "10.0.0.8", {}},  // a sixth address
    };
    NetAdapterInfo adapters[4];
    ASSERT_EQ(BuildAdapterList(entries, 8, adapters, 4), 2);
    EXPECT_STREQ(adapters[0].szName, "eth0");
    EXPECT_EQ(adapters[0].nKind, static_cast<DWORD>(NETADAPTER_ETHERNET));
    EXPECT_EQ(adapters[0].abMac[5], 5);
    EXPECT_EQ(
        Addresses(adapters[0]),
        (std::vector<std::string>{"10.0.0.5", "fe80::1", "2001:db8::7", "10.0.0.6", "10.0.0.7"}));
    EXPECT_EQ(adapters[1].nKind, static_cast<DWORD>(NETADAPTER_LOOPBACK));
    EXPECT_EQ(adapters[1].nIndex, 1u);

    // With room for one record only the first interface met is listed.
    NetAdapterInfo one[1];
    ASSERT_EQ(BuildAdapterList(entries + 1, 7, one, 1), 1);
    EXPECT_STREQ(one[0].szName, "lo");
}

TEST(NetAdapters, RankingPutsWiredAdaptersFirstAndVirtualOnesLast) {
    const NetIfEntry entries[] = {
        {"lo", "127.0.0.1", {}},
        {"VPN tunnel", "10.8.0.2", {}},
        {"eth1", "10.0.0.9", {}},
        {"Bluetooth pan", "10.9.0.1", {}},
    };
    NetAdapterInfo adapters[6];
    int nCount = BuildAdapterList(entries, 4, adapters, 6);
    ASSERT_EQ(nCount, 4);
    // An adapter without addresses: a record the list builder never makes
    // from entries, added by hand.
    std::memset(&adapters[4], 0, sizeof(adapters[4]));
    adapters[4].nKind = NETADAPTER_ETHERNET;
    adapters[4].nIndex = 4;
    std::strcpy(adapters[4].szDescription, "eth2");
    SortAdapters(adapters, 5);
    std::vector<std::string> order;
    for (int i = 0; i < 5; ++i)
        order.emplace_back(adapters[i].szDescription);
    EXPECT_EQ(order,
              (std::vector<std::string>{"eth1", "eth2", "lo", "Bluetooth pan", "VPN tunnel"}));
}

TEST(NetAdapters, TheMachineAddressFallsBackToTheKernelsRandomSource) {
    NetAdapterInfo wired = {};
    wired.nKind = NETADAPTER_ETHERNET;
    std::memcpy(wired.abMac, "\x02\x11\x22\x33\x44\x55", 6);
    BYTE mac[6];
    ChooseMachineMac(&wired, 1, mac);
    EXPECT_EQ(std::memcmp(mac, wired.abMac, 6), 0);

    NetAdapterInfo dialUp = {};
    dialUp.nKind = NETADAPTER_PPP;
    dialUp.nAddressCount = 1;
    std::strcpy(dialUp.aszAddresses[0], "8.8.4.4");
    ChooseMachineMac(&dialUp, 1, mac);
    const BYTE kFromAddress[6] = {0xFF, 0xF0, 8, 8, 4, 4};
    EXPECT_EQ(std::memcmp(mac, kFromAddress, 6), 0);

    // Without an address of its own, two processes started at the same
    // moment get different addresses.
    int aPipe[2];
    ASSERT_EQ(pipe(aPipe), 0);
    for (int i = 0; i < 2; ++i) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            BYTE child[6];
            ChooseMachineMac(nullptr, 0, child);
            _exit(write(aPipe[1], child, 6) == 6 ? 0 : 1);
        }
    }
    BYTE both[12];
    ASSERT_EQ(read(aPipe[0], both, 6), 6);
    ASSERT_EQ(read(aPipe[0], both + 6, 6), 6);
    while (wait(nullptr) > 0) {
    }
    close(aPipe[0]);
    close(aPipe[1]);
    EXPECT_EQ(both[0], 0xFF);
    EXPECT_EQ(both[1], 0xE0);
    EXPECT_NE(std::memcmp(both + 2, both + 8, 4), 0);
}

TEST(NetAdapters, HostNameAndMacText) {
    char szText[300];
    GetHostNameAndMac(szText, sizeof(szText));
    const char* pszHash = std::strchr(szText, '#');
    ASSERT_NE(pszHash, nullptr);
    EXPECT_EQ(std::strlen(pszHash + 1), 12u);
    char szShort[8];
    GetHostNameAndMac(szShort, sizeof(szShort));
    EXPECT_EQ(std::strlen(szShort), 7u);
}

}  // namespace
