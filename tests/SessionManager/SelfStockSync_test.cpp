// Synchronisation runs of the own-stock service against usersvc_peer: the
// decisions of each item, uploads plain, compressed or refused, downloads
// replacing or merging the local list, bounded decompression, server names
// kept inside the user folder, and the run's one answer.
#include <openssl/evp.h>
#include <zlib.h>

#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/SessionManager/SelfStockFixture.h"

using qim::mobile::CSelfStockDS;

namespace {

// 数据同步完成, 您的自选股数量超过限制，请删除部分后重试, 解压失败, 自选股版本相同,不需要更新
const std::string kDone = "\xca\xfd\xbe\xdd\xcd\xac\xb2\xbd\xcd\xea\xb3\xc9";
// A refused upload answers with this text and code 0; the run itself does not count as failed.
const std::string kTooMany =
    "\xc4\xfa\xb5\xc4\xd7\xd4\xd1\xa1\xb9\xc9\xca\xfd\xc1\xbf\xb3\xac\xb9\xfd\xcf\xde\xd6\xc6\xa3"
    "\xac\xc7\xeb\xc9\xbe\xb3\xfd\xb2\xbf\xb7\xd6\xba\xf3\xd6\xd8\xca\xd4";
// Comes with code -1, whether the Base64, the zlib data or the size was at fault.
const std::string kInflate = "\xbd\xe2\xd1\xb9\xca\xa7\xb0\xdc";
// Comes with code 0 when a run finds nothing to transfer.
const std::string kSame =
    "\xd7\xd4\xd1\xa1\xb9\xc9\xb0\xe6\xb1\xbe\xcf\xe0\xcd\xac,\xb2\xbb\xd0\xe8\xd2\xaa\xb8\xfc\xd0"
    "\xc2";

// The peer's commands are split at blanks, so list data travels as hex: "1\r\n" becomes "310d0a".
// Empty data becomes "-", which keeps the number of words the same.
std::string HexOrDash(const std::string& data) {
    static const char* kDigits = "0123456789abcdef";
    std::string out;
    // With a signed char, bytes from 0x80 up would be negative and index before the digits.
    for (unsigned char c : data) {
        out += kDigits[c >> 4];
        out += kDigits[c & 15];
    }
    return out.empty() ? "-" : out;
}

std::string FromHex(const std::string& hex) {
    std::string out;
    // Two digits make one byte; an odd digit at the end is ignored.
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

std::string Base64(const std::string& data) {
    // Every 3 bytes begun give 4 characters, and EVP_EncodeBlock adds a NUL, hence the extra byte.
    // 18 bytes need 25; the returned length, 24, leaves the NUL out.
    std::string out(4 * ((data.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(data.data()),
                                  static_cast<int>(data.size()));
    out.resize(static_cast<size_t>(n));
    return out;
}

std::string Unbase64(const std::string& text) {
    std::string out(text.size(), '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(text.data()),
                                  static_cast<int>(text.size()));
    // EVP_DecodeBlock returns a negative number for malformed text.
    if (n < 0) return {};
    // The decoded length counts padding as zero bytes: "YQ==" gives 3, and taking off its two '='
    // leaves the one real byte.
    size_t nPad = 0;
    for (size_t i = text.size(); i > 0 && text[i - 1] == '='; --i)
        ++nPad;
    out.resize(static_cast<size_t>(n) - nPad);
    return out;
}

std::string Deflate(const std::string& data) {
    // compressBound gives the worst case, so the buffer cannot be too small. compress then puts
    // the real length in n.
    uLongf n = compressBound(static_cast<uLong>(data.size()));
    std::string out(n, '\0');
    compress(reinterpret_cast<Bytef*>(out.data()), &n, reinterpret_cast<const Bytef*>(data.data()),
             static_cast<uLong>(data.size()));
    out.resize(n);
    return out;
}

std::string Inflate(const std::string& data, size_t nMax) {
    std::string out(nMax, '\0');
    uLongf n = static_cast<uLongf>(nMax);
    // Fails on damaged data and also on data longer than nMax. The marker text equals no list, so
    // the caller's comparison shows the failure.
    if (uncompress(reinterpret_cast<Bytef*>(out.data()), &n,
                   reinterpret_cast<const Bytef*>(data.data()),
                   static_cast<uLong>(data.size())) != Z_OK)
        return "<not inflated>";
    out.resize(n);
    return out;
}

// A list of exactly nBytes, its lines codes that do not repeat (so it
// compresses poorly).
std::string ListOfSize(size_t nBytes) {
    std::string list;
    // The fixed seed makes the same list on every run, and unsigned arithmetic wraps without harm.
    uint32_t x = 12345;
    while (list.size() + 12 <= nBytes) {
        x = x * 1103515245u + 12345u;
        char sz[16];
        // Each line takes 12 bytes. The low bits of such a generator repeat quickly, so the shift
        // drops them.
        std::snprintf(sz, sizeof(sz), "47#%07u\r\n", (x >> 8) % 10000000u);
        list += sz;
    }
    while (list.size() + 9 <= nBytes)
        list += "1600000\r\n";
    // What no whole line can fill goes in front as '9's. For 1023 bytes, 85 lines make 1020 and
    // "999" leads the first line; 60000 is exactly 5000 lines and needs none.
    list.insert(0, std::string(nBytes - list.size(), '9'));
    // Overwrites as many bytes as it puts in, so the size stays exact and the text ends with a
    // line end.
    if (list.size() > 9) list.replace(list.size() - 9, 9, "1600001\r\n");
    return list;
}

}  // namespace

// Each test begins with a peer, a core and a session already logged in as u1001, the account whose
// items the peer commands name.
class SelfStockSyncTest : public SelfStockTest {
protected:
    void SetUp() override {
        StartAll();
        m_pSession = LoggedInUser();
        ASSERT_NE(m_pSession, nullptr);
    }
    // A run to its end: the answer's code and message.
    std::pair<int, std::string> Run() {
        EXPECT_EQ(Service()->SendRequest(7, "", 0), 0);
        // No expected code has this value, so a run that never answers cannot pass for a good one.
        int nCode = -999;
        std::string info;
        EXPECT_TRUE(WaitRunAnswer(m_pSession, &nCode, &info));
        return {nCode, info};
    }
    // Gives -1 when the peer's reply is not "ok" and a number. Tests compare the count before and
    // after a run, because earlier runs have added to it.
    int Count(const char* pszName) {
        const std::string reply = m_users.Command(std::string("count ") + pszName);
        return reply.rfind("ok ", 0) == 0 ? std::atoi(reply.c_str() + 3) : -1;
    }
    // The peer's copy: version, IFZip, data.
    std::vector<std::string> ServerItem(const char* pszItem) {
        std::istringstream in(m_users.Command(std::string("get u1001 ") + pszItem));
        std::vector<std::string> words;
        std::string w;
        while (in >> w)
            words.push_back(w);
        // Any other reply gives an empty vector, so callers must check for three entries before
        // they index it.
        if (words.size() != 4 || words[0] != "ok") return {};
        return {words[1], words[2], words[3] == "-" ? "" : FromHex(words[3])};
    }

    qim::mobile::ISession* m_pSession = nullptr;
};

TEST_F(SelfStockSyncTest, UploadsGoPlainTo1023BytesCompressedFrom1024AndRefusedPast6144) {
    CSelfStockDS* p = Service();
    // The run does not ask the peer for versions but uses those in the item states.
    p->SetOpt("QueryVer", 0);
    struct Case {
        size_t nBytes;
        bool bStored;
        const char* pszZip;
    } cases[] = {{1023, true, "0"}, {1024, true, "1"}, {60000, false, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nBytes);
        const std::string list = ListOfSize(c.nBytes);
        ASSERT_EQ(list.size(), c.nBytes);
        ASSERT_TRUE(ScratchDir::Write(User() + "zxg.blk", list));
        // An empty copy at v0 starts each row, so an accepted upload shows as v1 and a refused one
        // leaves v0.
        m_users.Command("put u1001 zxg v0 0 -");
        // The list was written straight to disk; without the reset the service could go on with
        // the one it already holds.
        p->SetOpt("ResetZxgData");
        p->SetOpt("FroceUp", 1);
        const auto [nCode, info] = Run();
        EXPECT_EQ(nCode, 0);
        const std::vector<std::string> item = ServerItem("zxg");
        ASSERT_EQ(item.size(), 3u);
        if (!c.bStored) {
            EXPECT_EQ(info, kTooMany);
            EXPECT_EQ(item[0], "v0");
            continue;
        }
        EXPECT_EQ(info, kDone);
        EXPECT_EQ(item[0], "v1");
        EXPECT_EQ(item[1], c.pszZip);
        // A compressed item is stored as Base64 over zlib data, a plain one as the list itself.
        // Undoing both steps must give back the very bytes on disk.
        const std::string stored = item[1] == "1" ? Inflate(Unbase64(item[2]), 65536) : item[2];
        EXPECT_EQ(stored, list);
        // The version the upload produced is kept locally as the one last synchronised.
        EXPECT_EQ(State("zxg_1", "serverver"), "v1");
    }
}

// Merging keeps "0000001" first and appends the server's "1600000". That list is new to the
// server, so it goes up again and v3 becomes v4. Replacing takes over the server's list as it is,
// and the version stays v3.
TEST_F(SelfStockSyncTest, DownloadsMergeOrReplaceTheLocalList) {
    CSelfStockDS* p = Service();
    struct Case {
        const char* pszWhat;
        int nMergeDown;
        std::string local, server, expected, serverAfter;
    } cases[] = {
        {"merge keeps local order and goes up", 1, "0000001\r\n", "1600000\r\n",
         "0000001\r\n1600000\r\n", "v4"},
        {"replace", 0, "0000001\r\n", "1600000\r\n47#HSI\r\n", "1600000\r\n47#HSI\r\n", "v3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        ASSERT_TRUE(ScratchDir::Write(User() + "zxg.blk", c.local));
        m_users.Command("put u1001 zxg v3 0 " + HexOrDash(c.server));
        // A local version other than the server's v3 makes the run download.
        SetState("zxg_1", "serverver", "v1");
        p->SetOpt("ResetZxgData");
        p->SetOpt("MergeDown", c.nMergeDown);
        const auto [nCode, info] = Run();
        EXPECT_EQ(nCode, 0);
        EXPECT_EQ(info, kDone);
        EXPECT_EQ(ScratchDir::Read(User() + "zxg.blk"), c.expected);
        const std::vector<std::string> item = ServerItem("zxg");
        ASSERT_EQ(item.size(), 3u);
        EXPECT_EQ(item[0], c.serverAfter);
        EXPECT_EQ(State("zxg_1", "serverver"), c.serverAfter);
    }
}

TEST_F(SelfStockSyncTest, CompressedDownloadsAreBoundedByTheirBuffers) {
    CSelfStockDS* p = Service();
    // With merging on, the good payload would be added to the old line instead of replacing it.
    p->SetOpt("MergeDown", 0);
    const std::string good = "1600000\r\n0000001\r\n";
    struct Case {
        const char* pszWhat;
        std::string payload;
        int nCode;
    } cases[] = {
        {"good", Base64(Deflate(good)), 0},
        {"not Base64", "!!!!!!!!!!!!!!!!!!!!!!", -1},
        {"not zlib", Base64(std::string(40, 'z')), -1},
        {"inflates past 65536", Base64(Deflate(std::string(70000, '1'))), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        ASSERT_TRUE(ScratchDir::Write(User() + "zxg.blk", "0000009\r\n"));
        m_users.Command("put u1001 zxg v5 1 " + HexOrDash(c.payload));
        // An empty version never equals v5, so every row downloads, even after an earlier row has
        // stored v5.
        SetState("zxg_1", "serverver", "");
        p->SetOpt("ResetZxgData");
        const auto [nCode, info] = Run();
        EXPECT_EQ(nCode, c.nCode);
        // A payload that cannot be unpacked leaves the local list untouched, not empty or half
        // written.
        EXPECT_EQ(ScratchDir::Read(User() + "zxg.blk"), c.nCode == 0 ? good : "0000009\r\n");
        if (c.nCode != 0) {
            EXPECT_EQ(info, kInflate);
        }
    }
}

TEST_F(SelfStockSyncTest, ServerNamesNeverLeaveTheUserFolder) {
    CSelfStockDS* p = Service();
    p->SetOpt("MergeDown", 0);
    for (const char* psz : {"../evil", "a/b", "*"})
        m_users.Command(std::string("put u1001 ") + psz + " v1 0 " + HexOrDash("1600000\r\n"));
    const int nDown = Count("ZXG:DownSelfStock");
    const auto [nCode, info] = Run();
    EXPECT_EQ(nCode, 0);
    EXPECT_EQ(Count("ZXG:DownSelfStock") - nDown, 1);  // "*" only
    // '*' is an ordinary character in a file name here; no shell expands it.
    EXPECT_EQ(ScratchDir::Read(User() + "*.blk"), "1600000\r\n");
    // "../evil" joined to the user folder would end up here, one level higher.
    EXPECT_FALSE(ScratchDir::Exists(Home() + "evil.blk"));
    EXPECT_FALSE(ScratchDir::Exists(User() + "a/b.blk"));
}

// The server stays at v2 in all rows. An automatic run weighs the local change time against the
// server's update time and skips an item that is in step. A manual run uploads when there is a
// local change and otherwise downloads, even with equal versions.
TEST_F(SelfStockSyncTest, ItemDecisionsFollowVersionsTimesAndChanges) {
    CSelfStockDS* p = Service();
    p->SetOpt("QueryVer", 0);  // the versions come from the item states
    ASSERT_TRUE(ScratchDir::Write(User() + "zxg.blk", "1600000\r\n"));
    m_users.Command("put u1001 zxg v2 0 " + HexOrDash("0000001\r\n"));
    // 1000 seconds lies in 1970 and 1999999999 in 2033, so against a server time in 2026 the local
    // change is clearly older or clearly newer.
    struct Case {
        const char* pszWhat;
        bool bAuto;
        const char* pszLocalVer;
        const char* pszChangeTime;  // local, seconds
        const char* pszServerTime;
        const char* pszChange;
        const char* pszSync;
        const char* pszExpect;  // "down", "up" or "none"
    } cases[] = {
        {"server newer", true, "v1", "1000", "2026-01-02 00:00:00", "1", "0", "down"},
        {"local change newer", true, "v1", "1999999999", "2026-01-02 00:00:00", "1", "0", "up"},
        {"in step", true, "v2", "1000", "2026-01-02 00:00:00", "0", "1", "none"},
        {"otherwise", true, "v2", "1999999999", "2026-01-02 00:00:00", "0", "0", "down"},
        {"manual, same versions", false, "v2", "0", "", "0", "0", "down"},
        {"manual, local change", false, "v2", "0", "", "1", "0", "up"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        p->SetOpt("AutoSyncPriData", c.bAuto ? 1 : 0);
        // A merging download could upload as well, which would blur which way the item went.
        p->SetOpt("MergeDown", 0);
        p->SetOpt("GroupName", "zxg", 1);
        SetState("zxg_1", "CurServerVer", "v2");
        SetState("zxg_1", "serverver", c.pszLocalVer);
        SetState("zxg_1", "LastChangeTime", c.pszChangeTime);
        SetState("zxg_1", "CurSvcUpdateTime", c.pszServerTime);
        Service()->StateCfg()->SetInt("PriChange/Status/zxg_1", "Change", std::atoi(c.pszChange),
                                      -1, TRUE);
        Service()->StateCfg()->SetInt("PriChange/Status/zxg_1", "Sync", std::atoi(c.pszSync), -1,
                                      TRUE);
        const int nDown = Count("ZXG:DownSelfStock");
        const int nUp = Count("ZXG:UpSelfStock");
        const auto [nCode, info] = Run();
        EXPECT_EQ(nCode, 0);
        // Down is looked at first, so a run that did both would be reported as "down".
        const std::string got = Count("ZXG:DownSelfStock") > nDown ? "down"
                                : Count("ZXG:UpSelfStock") > nUp   ? "up"
                                                                   : "none";
        EXPECT_EQ(got, c.pszExpect);
        if (std::string(c.pszExpect) == "none") {
            EXPECT_EQ(info, kSame);
        }
        // Back to the server's copy for the next row.
        m_users.Command("put u1001 zxg v2 0 " + HexOrDash("0000001\r\n"));
        // The run may have changed both copies, so the local file is put back too and the service
        // reads it afresh.
        ASSERT_TRUE(ScratchDir::Write(User() + "zxg.blk", "1600000\r\n"));
        p->SetOpt("ResetZxgData");
    }
}

TEST_F(SelfStockSyncTest, ARunRefusesAnotherAndEndsWhenItsJobFails) {
    CSelfStockDS* p = Service();
    m_users.Command("fault ZXG:QueryVer silent");
    ASSERT_EQ(p->SendRequest(1, "", 0), 0);
    // A second run is turned away with -1 while the first still waits for its silent query.
    EXPECT_EQ(p->SendRequest(2, "", 0), -1);
    EXPECT_EQ(p->GetOpt("IfSyncPending"), 1);
    // The silent query times out: the run goes on with the stored versions.
    int nCode = -999;
    std::string info;
    ASSERT_TRUE(WaitRunAnswer(m_pSession, &nCode, &info));
    EXPECT_EQ(p->GetOpt("IfSyncPending"), 0);
    m_users.Command("fault ZXG:QueryVer none");
    // A download whose job fails ends the whole run with the base's answer.
    m_users.Command("put u1001 zxg v9 0 " + HexOrDash("1600000\r\n"));
    m_users.Command("fault ZXG:DownSelfStock silent");
    ASSERT_EQ(p->SendRequest(3, "", 0), 0);
    ASSERT_TRUE(WaitRunAnswer(m_pSession, &nCode, &info));
    EXPECT_NE(nCode, 0);
    EXPECT_EQ(p->GetOpt("IfSyncPending"), 0);
    EXPECT_EQ(p->SendRequest(4, "", 0), 0);  // not refused
    // The download is still silent, so this run ends by its timeout as well. Its code is not
    // checked; waiting only lets it finish before the test ends.
    ASSERT_TRUE(WaitRunAnswer(m_pSession, &nCode, &info));
}

// No user has logged in, so the service was never given a client. The run is accepted yet leaves
// nothing pending, and the second call shows that it blocks no later run.
TEST_F(SelfStockTest, ARunWithoutASessionEndsAtOnce) {
    StartAll();
    CSelfStockDS* p = Service();
    EXPECT_EQ(p->SendRequest(1, "", 0), 0);
    EXPECT_EQ(p->GetOpt("IfSyncPending"), 0);
    EXPECT_EQ(p->SendRequest(2, "", 0), 0);
}

TEST_F(SelfStockSyncTest, TheTimerStartsARunOnlyAfterAQuietMinuteOutOfStep) {
    CSelfStockDS* p = Service();
    qim::mobile::ILocalCfg* pState = p->StateCfg();
    ASSERT_NE(pState, nullptr);
    // Change times are stored as wall-clock seconds, so the rows are set relative to now.
    const int64_t nNow = platform::CurrentClock().WallSeconds();
    struct Case {
        const char* pszWhat;
        int64_t nChangeAgo;
        int nSync;
        bool bRun;
    } cases[] = {
        {"changed 30 s ago", 30, 0, false},
        {"in step", 600, 1, false},
        {"quiet and out of step", 600, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        // The timer goes by the change time and sync mark of the whole "PriChange" section, not by
        // those of a single item.
        pState->SetString("PriChange", "LastChangeTime",
                          std::to_string(nNow - c.nChangeAgo).c_str(), -1, TRUE);
        pState->SetInt("PriChange", "Sync", c.nSync, -1, TRUE);
        const int nQueries = Count("ZXG:QueryVer");
        p->OnTimer(0);
        if (c.bRun) {
            int nCode = -999;
            std::string info;
            ASSERT_TRUE(WaitRunAnswer(m_pSession, &nCode, &info));
            EXPECT_EQ(Count("ZXG:QueryVer"), nQueries + 1);
        } else {
            // A started run is pending as soon as the call returns, so checking at once is enough;
            // no waiting is needed to show that none began.
            EXPECT_EQ(p->GetOpt("IfSyncPending"), 0);
            EXPECT_EQ(Count("ZXG:QueryVer"), nQueries);
        }
    }
    p->OnTimer(12345);  // another timer's id: nothing
    EXPECT_EQ(p->GetOpt("IfSyncPending"), 0);
}
