#include "net/transport/MachineInfo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/clib/GlobalDirs.h"
#include "base/clib/Md5.h"
#include "base/str/ClibStr.h"
#include "base/sys/Profile.h"
#include "base/sys/SysApi.h"
#include "tests/support/ScratchDir.h"

namespace {

NetAdapterInfo Adapter(DWORD nKind, const char* pszName, std::vector<const char*> addresses,
                       BYTE cMacLast = 1, const char* pszDescription = nullptr) {
    NetAdapterInfo adapter{};
    adapter.nKind = nKind;
    std::strncpy(adapter.szName, pszName, sizeof(adapter.szName) - 1);
    std::strncpy(adapter.szDescription, pszDescription != nullptr ? pszDescription : pszName,
                 sizeof(adapter.szDescription) - 1);
    const BYTE mac[6] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, cMacLast};
    std::memcpy(adapter.abMac, mac, sizeof(mac));
    for (const char* pszAddress : addresses) {
        std::strncpy(adapter.aszAddresses[adapter.nAddressCount++], pszAddress,
                     kAdapterAddressSize - 1);
    }
    return adapter;
}

MachineValues Build(const std::vector<NetAdapterInfo>& adapters, const char* pszUser = "trader",
                    int nMemoryKB = 4 * 1024 * 1024, const char* pszHost = "desk") {
    MachineFacts facts = {pszHost,
                          pszUser,
                          "Linux",
                          nMemoryKB,
                          "/opt/qim/bin/qim",
                          adapters.data(),
                          static_cast<int>(adapters.size())};
    MachineValues values;
    BuildMachineValues(facts, &values);
    return values;
}

std::vector<std::string> Fields(const std::string& text) {
    std::vector<std::string> fields;
    size_t nStart = 0;
    for (;;) {
        size_t nAt = text.find(';', nStart);
        fields.push_back(text.substr(nStart, nAt - nStart));
        if (nAt == std::string::npos) return fields;
        nStart = nAt + 1;
    }
}

std::string Text(const MachineValues& values, const MachineConnection& conn,
                 const char* pszItems = nullptr, int nSize = 4096) {
    std::vector<char> buffer(static_cast<size_t>(nSize));
    int nLength = BuildMachineInfoText(values, conn, pszItems, buffer.data(), nSize);
    EXPECT_EQ(nLength, static_cast<int>(std::strlen(buffer.data())));
    return buffer.data();
}

TEST(MachineInfo, AdapterListsFollowTheKeepRules) {
    struct Case {
        const char* pszName;
        std::vector<NetAdapterInfo> adapters;
        const char* pszNames;
        const char* pszMacs;
        const char* pszIPv4s;
        const char* pszIPv6s;
    } cases[] = {
        {"only the loopback",
         {Adapter(NETADAPTER_LOOPBACK, "lo", {"127.0.0.1", "::1"})},
         "",
         "",
         "",
         ""},
        {"virtual adapters left out",
         {Adapter(NETADAPTER_ETHERNET, "eth0", {"192.0.2.5"}, 1),
          Adapter(NETADAPTER_ETHERNET, "vmnet1", {"198.51.100.1"}, 2, "VMware Network"),
          Adapter(NETADAPTER_PPP, "tun0", {"203.0.113.9"}, 3, "Cisco VPN"),
          Adapter(NETADAPTER_WIRELESS, "wlan0", {"192.0.2.77"}, 4)},
         "eth0,wlan0",
         "001A2B3C4D01,001A2B3C4D04",
         "192.0.2.5,192.0.2.77",
         "::,::"},
        {"first address of each family",
         {Adapter(NETADAPTER_ETHERNET, "eth0",
                  {"2001:db8::7", "192.0.2.1", "192.0.2.2", "fe80::1"}),
          Adapter(NETADAPTER_PPP, "ppp0", {"2001:db8::9"}, 9)},
         "eth0,ppp0",
         "001A2B3C4D01,001A2B3C4D09*",
         "192.0.2.1,0.0.0.0",
         "2001:db8::7,2001:db8::9"},
        {"virtual marks are case-sensitive",
         {Adapter(NETADAPTER_ETHERNET, "eth1", {}, 5, "virtual-ish")},
         "eth1",
         "001A2B3C4D05",
         "0.0.0.0",
         "::"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        MachineValues values = Build(c.adapters);
        EXPECT_STREQ(values.szAdapterNames, c.pszNames);
        if (std::strcmp(c.pszName, "virtual marks are case-sensitive") == 0) {
            EXPECT_STREQ(values.szAdapterDescs, "virtual-ish");
        } else {
            EXPECT_STREQ(values.szAdapterDescs, c.pszNames);
        }
        EXPECT_STREQ(values.szMacs, c.pszMacs);
        EXPECT_STREQ(values.szIPv4s, c.pszIPv4s);
        EXPECT_STREQ(values.szIPv6s, c.pszIPv6s);
    }
}

TEST(MachineInfo, ListsAreCutAt259Characters) {
    std::vector<NetAdapterInfo> adapters;
    for (int i = 0; i < 40; ++i)
        adapters.push_back(Adapter(NETADAPTER_ETHERNET, "eth", {"192.0.2.100"}, BYTE(i)));
    MachineValues values = Build(adapters);
    EXPECT_EQ(std::strlen(values.szMacs), 259u);
    EXPECT_EQ(std::strlen(values.szIPv4s), 259u);
    EXPECT_EQ(std::string(values.szIPv4s).substr(0, 24), "192.0.2.100,192.0.2.100,");
}

TEST(MachineInfo, MachineTexts) {
    MachineValues values = Build({}, "", 4 * 1024 * 1024, "my;desk|1");
    EXPECT_STREQ(values.szMemInfo, "4096M");
    EXPECT_STREQ(values.szUserName, "root");
    EXPECT_STREQ(values.szOSVer, "Linux");
    EXPECT_STREQ(values.szProgramName, "qim");
    // The separators of the record are escaped.
    EXPECT_EQ(std::string(values.szComputerName).find(';'), std::string::npos);
    EXPECT_EQ(std::string(values.szComputerName).find('|'), std::string::npos);
    EXPECT_EQ(Fields(Text(values, MachineConnection{})).size(), 29u);
    EXPECT_STREQ(Build({}, "u", 0).szMemInfo, "0M");
}

TEST(MachineInfo, TheTextHas29ItemsWithOverrides) {
    MachineValues values =
        Build({Adapter(NETADAPTER_ETHERNET, "eth0", {"192.0.2.5", "2001:db8::5"})});
    std::strcpy(values.szGuid, "G-HOME");
    std::strcpy(values.szDevGuid, "G-DEV");
    std::strcpy(values.szInstGuid, "G-INST");
    MachineConnection none{};

    std::vector<std::string> fields = Fields(Text(values, none));
    ASSERT_EQ(fields.size(), 29u);
    for (int i : {0, 12, 22, 25})
        EXPECT_EQ(fields[i], "") << i + 1;
    EXPECT_EQ(fields[1], "desk");
    EXPECT_EQ(fields[2], "trader");
    EXPECT_EQ(fields[3], "4096M");
    EXPECT_EQ(fields[6], "Linux");
    EXPECT_EQ(fields[7], "192.0.2.5");  // no connection: the IPv4 list
    EXPECT_EQ(fields[8], "001A2B3C4D01");
    EXPECT_EQ(fields[11], "G-HOME");
    EXPECT_EQ(fields[23], "G-DEV");
    EXPECT_EQ(fields[24], "G-INST");
    EXPECT_EQ(fields[26], "qim");

    MachineConnection v6{};
    v6.bConnected = true;
    std::strcpy(v6.szLocalIp, "2001:db8::5");
    std::strcpy(v6.szInternetIp, "2001:db8::99");
    std::strcpy(v6.szInternetPort, "5001");
    std::strcpy(v6.szSocketName, "tcp 2001:db8::5 -> 2001:db8::1");
    std::strcpy(v6.szProxyAddress, "proxy.example");
    fields = Fields(Text(values, v6));
    EXPECT_EQ(fields[0], "2001:db8::5");
    EXPECT_EQ(fields[7], "2001:db8::5");  // an IPv6 connection: the IPv6 list
    EXPECT_EQ(fields[12], "2001:db8::99");
    EXPECT_EQ(fields[21], "proxy.example");
    EXPECT_EQ(fields[22], "tcp 2001:db8::5 -> 2001:db8::1");
    EXPECT_EQ(fields[25], "5001");

    // Overrides: one member changes its field only.
    const std::string plain = Text(values, none);
    struct Case {
        const char* pszItems;
        int nField;  // -1: nothing changes
        const char* pszValue;
    } cases[] = {
        {"{\"OSVer\":\"X\"}", 6, "X"},
        {"{\"Macs\":null}", -1, ""},
        {"{\"Ip\":\"10\",\"Nothing\":\"y\"}", 7, "10"},
        {"{\"ProductId\":\"P1\"}", 18, "P1"},
        {"{\"SerialNumber\":42}", 20, "42"},
        // Any member's text, as the JSON module gives it.
        {"{\"DevModel\":{\"a\":1}}", 28, "{\"a\": 1}"},
        {"not json", -1, ""},
        {"[\"OSVer\",\"X\"]", -1, ""},
        {"", -1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszItems);
        std::vector<std::string> expected = Fields(plain);
        if (c.nField >= 0) expected[static_cast<size_t>(c.nField)] = c.pszValue;
        EXPECT_EQ(Fields(Text(values, none, c.pszItems)), expected);
    }
    // A fixed size cuts the text.
    EXPECT_EQ(Text(values, none, nullptr, 10), plain.substr(0, 9));
    char sz[4] = "abc";
    EXPECT_EQ(BuildMachineInfoText(values, none, nullptr, sz, 0), 0);
    EXPECT_STREQ(sz, "abc");
}

TEST(MachineInfo, TemplatesTakeTheSameItems) {
    MachineValues values = Build({Adapter(NETADAPTER_ETHERNET, "eth0", {"192.0.2.5"})});
    MachineConnection none{};
    TClibStr strTemplate("[MTYPE];[IP];[OSComputerName];[IP];[Macs];[CVER]");
    FillMachineInfoTemplate(values, none, "{\"Macs\":\"M\"}", strTemplate);
    EXPECT_STREQ(strTemplate.Str(), "[MTYPE];192.0.2.5;desk;192.0.2.5;M;[CVER]");
    for (int i = 0; i < kMachineItemCount; ++i) {
        EXPECT_EQ(MachineItemPlaceholder(i),
                  "[" + std::string(i == 7 ? "IP" : MachineItemName(i)) + "]");
    }
}

TEST(MachineInfo, TerminalIdsStayFromStartToStart) {
    ScratchDir shared;
    ScratchDir homeA;
    ScratchDir homeB;
    std::string oldShared = clibGetSharedDir();
    clibSetSharedDir(shared.Path().c_str());

    MachineValues first{};
    LoadTerminalIds(homeA.Path().c_str(), &first);
    EXPECT_EQ(std::strlen(first.szGuid), 36u);
    EXPECT_EQ(std::strlen(first.szDevGuid), 36u);
    EXPECT_EQ(std::strlen(first.szInstGuid), 36u);
    EXPECT_STRNE(first.szGuid, first.szDevGuid);
    EXPECT_STRNE(first.szDevGuid, first.szInstGuid);

    MachineValues again{};
    LoadTerminalIds(homeA.Path().c_str(), &again);
    EXPECT_STREQ(again.szGuid, first.szGuid);
    EXPECT_STREQ(again.szDevGuid, first.szDevGuid);
    EXPECT_STREQ(again.szInstGuid, first.szInstGuid);

    // Another home folder has its own home identifier; the per-user ones stay.
    MachineValues other{};
    LoadTerminalIds(homeB.Path().c_str(), &other);
    EXPECT_STRNE(other.szGuid, first.szGuid);
    EXPECT_STREQ(other.szDevGuid, first.szDevGuid);
    EXPECT_STREQ(other.szInstGuid, first.szInstGuid);

    // The index records the user's digest when the identifier was made.
    char szUser[MAX_PATH] = {};
    DWORD dwSize = sizeof(szUser);
    ASSERT_TRUE(clibGetUserName(szUser, &dwSize));
    char szDigest[33];
    clibMD5HexOfString(szUser, szDigest);
    char szRead[64] = {};
    GetPrivateProfileString(szUser, "_", "", szRead, sizeof(szRead),
                            (shared.Path() + "termids.ini").c_str());
    EXPECT_STREQ(szRead, szDigest);
    clibSetSharedDir(oldShared.c_str());
}

}  // namespace
