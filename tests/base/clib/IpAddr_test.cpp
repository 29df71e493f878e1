#include "base/clib/IpAddr.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <climits>
#include <cstring>
#include <string>

namespace {

std::string V4Str(DWORD dw) {
    char buf[32];
    return clibIPv4ToStr(dw, buf, sizeof(buf));
}

std::string AddrStr(clibIPAddr a) {
    char buf[64];
    return clibIPAddrToStr(a, buf, sizeof(buf));
}

DWORD V4(const char* psz) {
    return clibStrToIPv4(psz);
}
clibIPAddr A(const char* psz) {
    return clibStrToIPAddr(psz);
}

TEST(IpText, IPv4Texts) {
    struct Case {
        const char* pszIn;
        const char* pszOut;
    };
    const Case cases[] = {
        {" 10. 0.0.1", "10.0.0.1"},
        {"10.0.0", "0.0.0.0"},
        {"1.2.3.4.5", "0.0.0.0"},
        {"255.255.255.255", "255.255.255.255"},
        {"10.0.0.256", "0.0.0.0"},  // refused, not wrapped to 10.0.0.0
        {"300.1.1.1", "0.0.0.0"},
        {"-1.0.0.1", "0.0.0.0"},
        {"", "0.0.0.0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(V4Str(V4(c.pszIn)), c.pszOut) << c.pszIn;
    EXPECT_EQ(V4Str(0), "0.0.0.0");
    // The first dotted number is the first byte in memory.
    DWORD dw = V4("1.2.3.4");
    EXPECT_EQ(reinterpret_cast<const BYTE*>(&dw)[0], 1);
    EXPECT_EQ(clibIPv4ToHostOrder(dw), 0x01020304u);
    char buf[32];
    EXPECT_STREQ(clibIPv4ToCommaStr(dw, buf, sizeof(buf)), "1,2,3,4");
    EXPECT_TRUE(clibIsIPv6Str("::1"));
    EXPECT_FALSE(clibIsIPv6Str(nullptr));
    EXPECT_TRUE(clibIsIPv4Str(nullptr));
    EXPECT_FALSE(clibIsIPv4Str("::1"));
}

TEST(IpText, IPv6Texts) {
    struct Case {
        const char* pszIn;
        const char* pszOut;  // clibIPAddrToStr
    };
    const Case cases[] = {
        {"2001:db8:0:0:1:0:0:1", "2001:db8::1:0:0:1"},
        {"1:0:2:3:4:5:6:7", "1::2:3:4:5:6:7"},
        {"::", "0.0.0.0"},
        {"::1", "127.0.0.1"},
        {"::ffff:1.2.3.4", "::ffff:102:304"},
        {"1:2:3:4:5:6:7:8:9", "0.0.0.0"},
        {"fe80::1", "fe80::1"},
        {"1::", "1::"},
        {"1:0:0:2:0:0:0:3", "1:0:0:2::3"},
        {"0:0:1:0:0:1:0:0", "::1:0:0:1:0:0"},  // the first of equal runs
        {"ABCD:EF01::", "abcd:ef01::"},
        {"12345::1", "1234::1"},  // a long group is read by its first four digits
        {"10.1.2.3", "10.1.2.3"},
        {"::ffff:1.2.3.400", "0.0.0.0"},  // refused IPv4 tail
        {nullptr, "0.0.0.0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AddrStr(A(c.pszIn)), c.pszOut) << (c.pszIn ? c.pszIn : "NULL");
    }
    // Only the first 259 characters count: a ":" beyond them is not seen.
    std::string longText = "1.2.3" + std::string(300, '4') + ":5";
    EXPECT_EQ(AddrStr(A(longText.c_str())), "0.0.0.0");
    clibIPAddr mapped = A("::ffff:1.2.3.4");
    EXPECT_EQ(mapped.b[10], 0xFF);
    EXPECT_EQ(mapped.b[11], 0xFF);
    EXPECT_EQ(mapped.b[12], 1);
    EXPECT_EQ(mapped.b[15], 4);
    EXPECT_TRUE(clibIsIPv4Mapped(mapped));
    EXPECT_FALSE(clibIsIPv4Addr(mapped));

    char buf[64];
    clibIPAddr zero = {};
    EXPECT_STREQ(clibIPv6ToStr(zero, buf, sizeof(buf)), "::");
    EXPECT_STREQ(clibIPv6ToStr(A("::1"), buf, sizeof(buf)), "::1");
    // A gap of one group at either end still reads back: eight groups.
    for (const char* psz : {"::2:3:4:5:6:7:8", "1:2:3:4:5:6:7::", "1::3:4:5:6:7:8",
                            "::", "1::", "e5e5:e5e5:e500:7f:fcab:7977:e03c::"}) {
        clibIPAddr a = A(psz);
        EXPECT_STREQ(clibIPv6ToStr(a, buf, sizeof(buf)), psz);
    }
    EXPECT_EQ(A("::2:3:4:5:6:7:8").b[15], 8);
    EXPECT_EQ(A("1:2:3:4:5:6:7::").b[1], 1);
    EXPECT_STREQ(clibIPv6ToStr(A(":1:2:3:4:5:6:7:8"), buf, sizeof(buf)), "::");  // nine items
    EXPECT_STREQ(clibIPAddrToCommaStr(A("1.2.3.4"), buf, sizeof(buf)),
                 "0,0,0,0,0,0,0,0,0,0,0,0,1,2,3,4");
}

TEST(IpText, FormsAndComparison) {
    EXPECT_EQ(V4Str(clibIPAddrGetIPv4(A("::1"))), "127.0.0.1");
    EXPECT_EQ(clibIPAddrGetIPv4(A("fe80::1")), 0u);
    EXPECT_EQ(AddrStr(clibIPv4ToIPAddr(V4("9.8.7.6"))), "9.8.7.6");
    EXPECT_LT(clibCompareIPv4(V4("10.0.0.9"), V4("10.0.1.0")), 0);
    EXPECT_EQ(clibCompareIPv4(V4("10.0.0.9"), V4("10.0.0.1")), 8);
    EXPECT_EQ(clibCompareIPAddr(A("::1"), A("::1")), 0);
    EXPECT_GT(clibCompareIPAddr(A("fe80::"), A("::1")), 0);
    DWORD dw = 0;
    DWORD src = V4("1.1.1.1");
    clibCopyIPv4(&src, &dw);
    EXPECT_EQ(dw, src);
    clibCopyIPv4(&src, nullptr);
    clibIPAddr a = {};
    clibIPAddr s = A("fe80::2");
    clibCopyIPAddr(&s, &a);
    EXPECT_EQ(clibCompareIPAddr(a, s), 0);
}

TEST(IpClass, IPv4Classes) {
    struct Case {
        const char* psz;
        BOOL bLoopback, bBroadcast, bPrivate, bPublic;
    };
    const Case cases[] = {
        {"127.0.0.1", TRUE, FALSE, FALSE, FALSE},   {"10.1.2.3", FALSE, FALSE, TRUE, FALSE},
        {"172.16.0.1", FALSE, FALSE, TRUE, FALSE},  {"172.31.255.1", FALSE, FALSE, TRUE, FALSE},
        {"172.32.0.1", FALSE, FALSE, FALSE, TRUE},  {"192.168.1.1", FALSE, FALSE, TRUE, FALSE},
        {"169.254.1.1", FALSE, FALSE, TRUE, FALSE}, {"8.8.8.8", FALSE, FALSE, FALSE, TRUE},
        {"8.8.8.255", FALSE, TRUE, FALSE, FALSE},   {"0.0.0.0", FALSE, FALSE, FALSE, FALSE},
    };
    for (const auto& c : cases) {
        DWORD dw = V4(c.psz);
        EXPECT_EQ(clibIsLoopbackIPv4(dw), c.bLoopback) << c.psz;
        EXPECT_EQ(clibIsBroadcastIPv4(dw), c.bBroadcast) << c.psz;
        EXPECT_EQ(clibIsPrivateIPv4(dw), c.bPrivate) << c.psz;
        EXPECT_EQ(clibIsPublicIPv4(dw), c.bPublic) << c.psz;
        clibIPAddr a = clibIPv4ToIPAddr(dw);
        EXPECT_EQ(clibIsLoopbackAddr(a), c.bLoopback) << c.psz;
        EXPECT_EQ(clibIsBroadcastAddr(a), c.bBroadcast) << c.psz;
        EXPECT_EQ(clibIsPrivateAddr(a), c.bPrivate) << c.psz;
        EXPECT_EQ(clibIsPublicAddr(a), c.bPublic) << c.psz;
    }
}

TEST(IpClass, IPv6Classes) {
    struct Case {
        const char* psz;
        BOOL bLoopback, bPrivate, bPublic;
    };
    const Case cases[] = {
        {"::1", TRUE, FALSE, FALSE},     {"2001:db8::1", FALSE, FALSE, TRUE},
        {"fe80::1", FALSE, TRUE, FALSE}, {"fec0::1", FALSE, TRUE, FALSE},
        {"fe00::1", FALSE, FALSE, TRUE}, {"fc00::1", FALSE, TRUE, FALSE},
        {"fd12::1", FALSE, TRUE, FALSE},
    };
    for (const auto& c : cases) {
        clibIPAddr a = A(c.psz);
        EXPECT_EQ(clibIsLoopbackAddr(a), c.bLoopback) << c.psz;
        EXPECT_EQ(clibIsPrivateAddr(a), c.bPrivate) << c.psz;
        EXPECT_EQ(clibIsPublicAddr(a), c.bPublic) << c.psz;
        EXPECT_FALSE(clibIsBroadcastAddr(a)) << c.psz;
    }
    EXPECT_TRUE(clibIsIPv6Loopback(A("::1")));
    EXPECT_FALSE(clibIsIPv6Loopback(A("127.0.0.1")));
}

TEST(IpMask, MasksAndRanges) {
    struct Case {
        const char* psz;
        const char* pszStart;
        const char* pszEnd;
    };
    const Case cases[] = {
        {"10.0.0.9-10.0.0.1", "10.0.0.1", "10.0.0.9"},
        {"192.168.1.77/24", "192.168.1.0", "192.168.1.255"},
        {"10.*.*.*/8", "10.0.0.0", "10.255.255.255"},
        {"10.*.*.*", "10.0.0.0", "10.0.0.0"},  // one address: the text is parsed as is
        {"10.1.2.3", "10.1.2.3", "10.1.2.3"},
        {"172.16.5.4/12", "172.16.0.0", "172.31.255.255"},
        {"10.0.0.1-10.0.0.300", "0.0.0.0", "0.0.0.0"},  // refused, not a range from 0
        {"10.0.0.300/24", "0.0.0.0", "0.0.0.0"},
        {"a-b-c", "0.0.0.0", "0.0.0.0"},
        {"abc", "0.0.0.0", "0.0.0.0"},
    };
    for (const auto& c : cases) {
        clibIPv4Range r = clibStrToIPv4Range(c.psz);
        EXPECT_EQ(V4Str(r.dwStart), c.pszStart) << c.psz;
        EXPECT_EQ(V4Str(r.dwEnd), c.pszEnd) << c.psz;
    }
    clibIPv4Range r = clibStrToIPv4Range("10.0.0.0/8");
    EXPECT_TRUE(clibIPv4InRange(V4("10.200.1.1"), r));
    EXPECT_FALSE(clibIPv4InRange(V4("11.0.0.0"), r));

    DWORD addr = 0, mask = 0;
    EXPECT_TRUE(clibStrToIPv4Mask("192.168.1.77/20", &addr, &mask));
    EXPECT_EQ(V4Str(addr), "192.168.0.77");  // the byte the prefix ends in is masked
    EXPECT_EQ(V4Str(mask), "255.255.240.0");
    EXPECT_TRUE(clibStrToIPv4Mask("10.*.3", &addr, &mask));
    EXPECT_EQ(V4Str(addr), "10.0.3.0");
    EXPECT_EQ(V4Str(mask), "255.0.255.0");
    EXPECT_FALSE(clibStrToIPv4Mask("10.256.0.0", &addr, &mask));
    EXPECT_EQ(addr, 0u);

    char buf[64];
    EXPECT_STREQ(clibIPv4MaskToStr(V4("192.168.1.0"), V4("255.255.255.0"), buf, sizeof(buf)),
                 "192.168.1.0/24");
    EXPECT_STREQ(clibIPv4MaskToStr(V4("10.0.0.0"), V4("255.240.0.0"), buf, sizeof(buf)),
                 "10.0.0.0/12");
    EXPECT_EQ(V4Str(clibIPv4And(V4("10.1.2.3"), V4("255.255.0.0"))), "10.1.0.0");
}

TEST(IpMask, SixteenByteRanges) {
    clibIPRange r;
    clibStrToIPRange("fe80::1:2/112", &r);
    EXPECT_EQ(AddrStr(r.start), "fe80::1:0");
    EXPECT_EQ(AddrStr(r.end), "fe80::1:ffff");
    EXPECT_TRUE(clibIPAddrInRange(A("fe80::1:abcd"), &r));
    EXPECT_FALSE(clibIPAddrInRange(A("fe80::2:0"), &r));
    clibStrToIPRange("10.0.0.0/8", &r);
    EXPECT_EQ(AddrStr(r.start), "10.0.0.0");
    EXPECT_EQ(AddrStr(r.end), "10.255.255.255");
    clibStrToIPRange("::9-::1", &r);
    EXPECT_EQ(AddrStr(r.start), "127.0.0.1");  // ::1 reads as the loopback
    EXPECT_EQ(AddrStr(r.end), "0.0.0.9");
    clibStrToIPRange("1.2.3.4", &r);
    EXPECT_EQ(AddrStr(r.start), "1.2.3.4");
    clibStrToIPRange("1.2.3.4-1.2.3.999", &r);
    EXPECT_EQ(AddrStr(r.end), "0.0.0.0");

    clibIPAddr addr, mask;
    EXPECT_TRUE(clibStrToIPAddrMask("2001:db8::ff/60", &addr, &mask));
    char buf[80];
    EXPECT_STREQ(clibIPAddrMaskToStr(addr, mask, buf, sizeof(buf)), "2001:db8::ff/60");
    EXPECT_TRUE(clibStrToIPAddrMask("2001:db8::", &addr, &mask));
    EXPECT_EQ(AddrStr(mask), "0.0.0.0");  // no prefix: a zero mask
    EXPECT_TRUE(clibStrToIPAddrMask("192.168.1.9/24", &addr, &mask));
    EXPECT_STREQ(clibIPAddrMaskToStr(addr, mask, buf, sizeof(buf)), "192.168.1.9/24");
    clibIPRange r2 = clibIPAddrMaskToRange(addr, mask);
    EXPECT_EQ(AddrStr(r2.end), "192.168.1.255");
    EXPECT_EQ(AddrStr(clibIPAddrAnd(addr, mask)), "192.168.1.0");
}

TEST(IpArithmetic, AddSubtractAndDiff) {
    struct Case {
        const char* psz;
        int n;
        const char* pszOut;
    };
    const Case cases[] = {{"10.0.0.255", 1, "10.0.1.0"},
                          {"10.0.0.0", 510, "10.0.1.254"},
                          {"10.0.0.0", -1, "9.255.255.255"},
                          {"10.0.0.7", 0, "10.0.0.7"},
                          {"0.0.0.0", INT_MIN, "128.0.0.0"}};  // wraps below zero
    for (const auto& c : cases) {
        EXPECT_EQ(V4Str(clibIPv4AddInt(V4(c.psz), c.n)), c.pszOut) << c.psz << " + " << c.n;
        clibIPAddr a = clibIPAddrAddInt(clibIPv4ToIPAddr(V4(c.psz)), c.n);
        if (c.n >= 0) {
            EXPECT_EQ(AddrStr(a), c.pszOut);
        }
    }
    EXPECT_EQ(clibIPv4Diff(V4("10.0.1.0"), V4("10.0.0.255")), 1);
    EXPECT_EQ(clibIPv4Diff(V4("10.0.0.255"), V4("10.0.1.0")), -1);
    EXPECT_EQ(clibIPv4Diff(V4("11.0.0.0"), V4("10.0.0.0")), INT_MAX);
    EXPECT_EQ(clibIPv4Diff(V4("10.0.0.0"), V4("11.0.0.0")), INT_MIN);
    EXPECT_EQ(clibIPv4Diff(V4("10.255.255.255"), V4("10.0.0.0")), 0xFFFFFF);
    EXPECT_EQ(clibIPAddrDiff(A("fe80::1:0"), A("fe80::ffff")), 1);
    EXPECT_EQ(clibIPAddrDiff(A("fe81::"), A("fe80::")), INT_MAX);

    int nOverflow = 0;
    EXPECT_EQ(V4Str(clibIPv4AddBytes(V4("255.255.255.255"), V4("0.0.0.1"), &nOverflow)), "0.0.0.0");
    EXPECT_EQ(nOverflow, 1);
    EXPECT_EQ(V4Str(clibIPv4SubBytes(V4("0.0.0.0"), V4("0.0.0.1"), &nOverflow)), "255.255.255.255");
    EXPECT_EQ(nOverflow, 0);
    clibIPAddr ones;
    std::memset(ones.b, 0xFF, 16);
    clibIPAddr one = A("::1");
    clibIPAddr sum = clibIPAddrAddBytes(ones, one, &nOverflow);
    EXPECT_EQ(AddrStr(sum), "0.0.0.0");
    EXPECT_EQ(nOverflow, 1);
    EXPECT_EQ(clibCompareIPAddr(clibIPAddrSubBytes(sum, one, &nOverflow), ones), 0);
    EXPECT_EQ(nOverflow, 0);
}

TEST(IpSockAddr, RecordsBothWays) {
    sockaddr_in6 rec = {};
    int nLen = 0;
    sockaddr* p = reinterpret_cast<sockaddr*>(&rec);
    clibIPAddrToSockAddr(A("10.1.2.3"), 8080, 0, p, &nLen);
    EXPECT_EQ(nLen, static_cast<int>(sizeof(sockaddr_in)));
    EXPECT_EQ(p->sa_family, AF_INET);
    EXPECT_EQ(clibSockAddrGetPort(p), 8080);
    char buf[64];
    EXPECT_STREQ(clibSockAddrToStr(p, buf, sizeof(buf)), "10.1.2.3");
    EXPECT_EQ(AddrStr(clibSockAddrToIPAddr(p)), "10.1.2.3");
    EXPECT_EQ(V4Str(clibSockAddrGetIPv4(p)), "10.1.2.3");

    rec = {};
    clibIPAddrToSockAddrAuto(A("::1"), 1, p, &nLen);  // ::1 is the IPv4 loopback
    EXPECT_EQ(p->sa_family, AF_INET);
    EXPECT_STREQ(clibSockAddrIPv4ToStr(p, buf, sizeof(buf)), "127.0.0.1");

    rec = {};
    clibIPAddrToSockAddr(A("fe80::5"), 443, 0, p, &nLen);
    EXPECT_EQ(nLen, static_cast<int>(sizeof(sockaddr_in6)));
    EXPECT_EQ(p->sa_family, AF_INET6);
    EXPECT_EQ(clibSockAddrPort(p), 443);
    EXPECT_STREQ(clibSockAddrToStr(p, buf, sizeof(buf)), "fe80::5");
    EXPECT_EQ(AddrStr(clibSockAddrToIPAddr(p)), "fe80::5");

    rec = {};
    clibIPAddrToSockAddr(A("fe80::5"), 443, AF_INET, p, &nLen);
    EXPECT_EQ(p->sa_family, AF_INET);
    EXPECT_STREQ(clibSockAddrToStr(p, buf, sizeof(buf)), "0.0.0.0");

    rec = {};
    clibIPv4ToSockAddrEx(V4("1.2.3.4"), 21, 0, p, &nLen);
    EXPECT_EQ(p->sa_family, AF_INET);
    EXPECT_EQ(clibSockAddrGetPort(nullptr), 0);
    EXPECT_EQ(AddrStr(clibSockAddrToIPAddr(nullptr)), "0.0.0.0");
    EXPECT_STREQ(clibSockAddrToStr(nullptr, buf, sizeof(buf)), "");

    BYTE compact[18] = {0, 2, 9, 8, 7, 6};
    EXPECT_EQ(V4Str(clibAddrRecGetIPv4(compact)), "9.8.7.6");
    EXPECT_EQ(AddrStr(clibAddrRecToIPAddr(compact)), "9.8.7.6");
    compact[1] = AF_INET6;
    EXPECT_EQ(clibAddrRecGetIPv4(compact), 0u);
}

TEST(IpMac, HardwareAddresses) {
    clibMacAddr a = clibStrToMac("00-1A-2b-3C-4d-5E");
    clibMacAddr b = clibStrToMac("001A2B3C4D5E");
    EXPECT_EQ(std::memcmp(a.b, b.b, 6), 0);
    // The digits are appended to what the buffer holds, within its size.
    struct Case {
        clibMacAddr mac;
        const char* pszBefore;
        int nSize;
        const char* pszOut;
    };
    const Case cases[] = {
        {a, "", 16, "001A2B3C4D5E"},
        {clibStrToMac("001A2B"), "", 16, "000000000000"},  // a wrong length gives zero
        {clibStrToMac("00:1a:2b:3c:4d:5"), "", 16, "000000000000"},
        {a, "", 5, "001A"},
        {a, "MAC=", 20, "MAC=001A2B3C4D5E"},
        {a, "MAC=", 8, "MAC=001"},
        {clibMakeMacFromIPv4(V4("1.2.3.4"), 0xF0), "", 16, "FFF001020304"},
    };
    for (const auto& c : cases) {
        char buf[32];
        std::strcpy(buf, c.pszBefore);
        EXPECT_STREQ(clibMacToStr(c.mac, buf, c.nSize), c.pszOut) << c.pszOut;
    }

    clibMacAddr r1 = clibMakeRandomMac();
    clibMacAddr r2 = clibMakeRandomMac();
    EXPECT_EQ(r1.b[0], 0xFF);
    EXPECT_EQ(r1.b[1], 0xE0);
    EXPECT_NE(std::memcmp(r1.b + 2, r2.b + 2, 4), 0);  // drawn, not seeded from the clock
}

}  // namespace
