// The tick and bid/ask pages against quote_peer on 127.0.0.1 through the
// real channels: their requests byte for byte in the peer's journal, the
// answers the peer sends (statuses, short bodies, counts beyond the body,
// another security, decimals) in the panel, the refresh on the fake clock
// and a release with a request in flight.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "SessionManager/XLog.h"
#include "platform/ui/Application.h"
#include "platform/ui/DrawRecorder.h"
#include "platform/ui/KeyCodes.h"
#include "platform/ui/NotificationCenter.h"
#include "platform/ui/controls/Menu.h"
#include "tests/peers/common/IntradayAnswers.h"
#include "tests/ui/intraday/TickPagesFixture.h"
#include "ui/config/CustomSetting.h"
#include "ui/config/EQimGetData.h"
#include "ui/quote/EComm.h"
#include "ui/quote/hub/QimCore.h"

using platform::CValue;

namespace {

void Put16(std::string* p, size_t nAt, int nValue) {
    (*p)[nAt] = static_cast<char>(nValue & 0xFF);
    (*p)[nAt + 1] = static_cast<char>((nValue >> 8) & 0xFF);
}

// The requests as the Part's tables give them.
std::string TickBody(int nMarket, const std::string& code) {
    std::string r(46, '\0');
    Put16(&r, 0, 4655);
    Put16(&r, 2, nMarket);
    std::memcpy(&r[4], code.data(), std::min<size_t>(code.size(), 21));
    Put16(&r, 34, 50);
    r[36] = 1;
    return r;
}

std::string MmpBody(int nMarket, const std::string& code, int nLevels) {
    std::string r(42, '\0');
    Put16(&r, 0, 4650);
    Put16(&r, 2, nMarket);
    std::memcpy(&r[4], code.data(), std::min<size_t>(code.size(), 21));
    r[26] = 1;
    r[31] = static_cast<char>(nLevels);
    return r;
}

// Ten levels around 10.50: bid 10.50 - 0.01 k, ask 10.51 + 0.01 k.
std::string TenLevels() {
    std::string words;
    for (int k = 0; k < 10; ++k) {
        char sz[96];
        std::snprintf(sz, sizeof(sz), " level=%.2f,%d,%.2f,%d", 10.50 - 0.01 * k, 100 * (k + 1),
                      10.51 + 0.01 * k, 200 * (k + 1));
        words += sz;
    }
    return words;
}

std::vector<std::string> DrawnTexts(DataFulltickComponent& panel) {
    tk::CDrawRecorder recorder;
    panel.DrawRect(recorder, panel.Bounds());
    std::vector<std::string> out;
    for (const tk::CDrawCall& call : recorder.Calls()) {
        if (call.op == "DrawText") out.push_back(call.text);
    }
    return out;
}

bool Has(const std::vector<std::string>& texts, const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

const std::string k22 = "ABCDEFGHIJKLMNOPQRSTUV";

// The warning lines the process logs while it lives.
class LogLines {
public:
    LogLines() {
        s_lines.clear();
        m_nOldLevel = qim::mobile::g_XLog.GetLevel();
        qim::mobile::g_XLog.SetLevel(qim::mobile::XLOG_WARN);
        m_pfnOld = qim::mobile::g_XLog.SetLineHook(&Take);
    }
    ~LogLines() {
        qim::mobile::g_XLog.SetLineHook(m_pfnOld);
        qim::mobile::g_XLog.SetLevel(m_nOldLevel);
    }
    LogLines(const LogLines&) = delete;
    LogLines& operator=(const LogLines&) = delete;
    // The lines logged so far that hold the text; forgets them.
    static size_t Take(const std::string& text) {
        size_t n = 0;
        for (const std::string& line : s_lines)
            n += line.find(text) != std::string::npos ? 1 : 0;
        s_lines.clear();
        return n;
    }

private:
    static void Take(int, const char* pszLine) { s_lines.emplace_back(pszLine); }
    static inline std::vector<std::string> s_lines;
    int m_nOldLevel = 0;
    qim::mobile::PFN_XLOGLINE m_pfnOld = nullptr;
};

}  // namespace

TEST_F(TickPagesTest, RequestsByteForByte) {
    StartPeer(
        "zsttick 1 600000 gen=3\nzsttick 0 000001 gen=3\nzsttick 71 00700 gen=3\n"
        "zsttick 31 00700 gen=3\nzsttick 1 " +
        k22.substr(0, 21) +
        " gen=3\n"
        "stock 1 600000\nstock 71 00700\nstock 31 00700\nstock 31 00005\n");
    struct Case {
        const char* what;
        bool bTick;
        int nMarket;
        std::string code;
        bool bGgL2, bBrkf;
        int nQs;
        std::string body;
        int nListener;
    };
    const Case cases[] = {
        {"tick, Shanghai", true, 1, "600000", false, false, 0, TickBody(1, "600000"),
         kMainListener},
        {"tick, Shenzhen", true, 0, "000001", false, false, 0, TickBody(0, "000001"),
         kMainListener},
        {"tick, 71 with level 2: as 31", true, 71, "00700", true, false, 0, TickBody(31, "00700"),
         kSfListener},
        {"tick, 71 with level 2 and bbrkfflag", true, 71, "00700", true, true, 0,
         TickBody(71, "00700"), kSfListener},
        {"tick, 71 without level 2 (m_nggqsflag is the bid/ask page's)", true, 71, "00700", false,
         false, 1, TickBody(71, "00700"), kSfListener},
        {"tick, a 22-character code: 21 bytes and a zero", true, 1, k22, false, false, 0,
         TickBody(1, k22), kMainListener},
        {"bid/ask, five levels", false, 1, "600000", false, false, 0, MmpBody(1, "600000", 5),
         kMainListener},
        {"bid/ask, 71 without level 2, m_nggqsflag 1: as 31", false, 71, "00700", false, false, 1,
         MmpBody(31, "00700", 5), kSfListener},
        {"bid/ask, 71 without level 2, m_nggqsflag 0", false, 71, "00700", false, false, 0,
         MmpBody(71, "00700", 5), kSfListener},
        {"bid/ask, 71 with level 2: as 31", false, 71, "00700", true, false, 0,
         MmpBody(31, "00700", 5), kSfListener},
        {"bid/ask, Hong Kong stock: five levels", false, 31, "00005", true, false, 0,
         MmpBody(31, "00005", 5), kSfListener},
    };
    size_t nSent = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Hub().SetGgL2Hqflag(c.bGgL2);
        Hub().GetCustomSetting()->setBbrkfflag(c.bBrkf ? 1 : 0);
        Hub().GetFxtColorData()->setM_nggqsflag(c.nQs);
        tk::TRef<QimPanelPage> page;
        if (c.bTick)
            page = TickPage();
        else
            page = MmpPage();
        ASSERT_TRUE(page);
        page->InitWithGGInfos(Security(c.nMarket, c.code));
        ++nSent;
        ASSERT_TRUE(Await([&] { return peer.Journal().size() >= nSent; }));
        const peer::JournalEntry e = peer.Journal().back();
        EXPECT_EQ(Hex(e.body), Hex(c.body));
        EXPECT_EQ(e.nListener, c.nListener);
        EXPECT_EQ(ReqIndexOf(e), c.bTick ? 4655 : 4650) << "the request index is the function";
        EXPECT_EQ(ObjIndexOf(e),
                  c.nListener == kMainListener ? page->nwindindex : page->nsfwindindex);
        peer::IntradayRequest r;
        ASSERT_TRUE(peer::ReadIntradayRequest(e.body, &r));
        EXPECT_TRUE(r.bTidy);
        // Its answer delivered before the next case's request.
        const uint16_t nFunc = c.bTick ? 4655 : 4650;
        ASSERT_TRUE(Await([&] { return !peer.ChannelAnswers(nFunc).empty(); }));
    }
}

TEST_F(TickPagesTest, ExtendedChannelNotLoggedInSendsNothing) {
    StartPeer("zsttick 1 600000 gen=3\nstock 1 600000\n", true, false);
    auto page = MmpPage();
    page->InitWithGGInfos(Security(71, "00700"));
    EXPECT_EQ(shell.nSfFetches, 1) << "its login prompt asked for";
    // A request on the main channel afterwards is the journal's first.
    auto tick = TickPage();
    tick->InitWithGGInfos(Security(1, "600000"));
    ASSERT_TRUE(Await([&] { return !peer.Journal().empty(); }));
    ASSERT_TRUE(Await([&] { return !tick->m_etick->m_tickData.empty(); }));
    ASSERT_EQ(peer.Journal().size(), 1u);
    EXPECT_EQ(ReqIndexOf(peer.Journal()[0]), 4655);
}

TEST_F(TickPagesTest, TickPageShowsTheTickList) {
    StartPeer(
        "zsttick 1 600000 gen=60\nzsttick 71 00700 t=34200,80.5,300,0,256 "
        "t=34260,80.6,400,0,1\n");
    auto page = TickPage();
    page->InitWithGGInfos(Security(1, "600000", "浦发银行"));
    DataFulltickComponent& panel = *page->m_etick;
    ASSERT_TRUE(Await([&] { return !panel.m_tickData.empty(); }));
    // The 50 newest of the 60: k = 10 ... 59 of the generator.
    ASSERT_EQ(panel.m_tickData.size(), 50u);
    for (size_t i : {size_t{0}, size_t{49}}) {
        const int k = static_cast<int>(i) + 10;
        const TickInfo& t = panel.m_tickData[i];
        EXPECT_EQ(t.second, 34200 + 3 * k);
        EXPECT_FLOAT_EQ(t.nowPrice, static_cast<float>(10 + 0.01 * (k % 10)));
        EXPECT_EQ(t.nowVol, static_cast<uint32_t>(10 + k));
        EXPECT_EQ(t.inOutFlag, k % 2);
    }
    EXPECT_EQ(panel.mySetcode, 1);
    EXPECT_EQ(panel.m_zqdm, "600000");
    EXPECT_EQ(panel.m_zqname, "浦发银行");
    const std::vector<std::string> texts = DrawnTexts(panel);
    EXPECT_TRUE(Has(texts, "B"));
    EXPECT_TRUE(Has(texts, "S"));

    // A Hong Kong stock: the two flag bytes are type and direction.
    page->InitWithGGInfos(Security(71, "00700"));
    EXPECT_TRUE(panel.m_tickData.empty()) << "a new security clears the list";
    ASSERT_TRUE(Await([&] { return panel.m_tickData.size() == 2; }));
    EXPECT_EQ(panel.m_tickData[0].inOutFlag, 0);
    EXPECT_EQ(panel.m_tickData[0].hkttflag, 0);
    EXPECT_EQ(panel.m_tickData[0].hkinoutflag, 1);
    EXPECT_EQ(panel.m_tickData[1].hkttflag, 1);
}

TEST_F(TickPagesTest, MmpPageShowsTenLevelsInThePanel) {
    StartPeer("stock 1 600000 name=PF close=10 now=10.5 decimals=2" + TenLevels() + "\n");
    auto page = MmpPage();
    page->InitWithGGInfos(Security(1, "600000", "PF"));
    DataFulltickComponent& panel = *page->m_etick;
    ASSERT_TRUE(Await([&] { return !panel.m_mmpData.empty(); }));
    ASSERT_EQ(panel.m_mmpData.size(), 10u);
    for (int k = 0; k < 10; ++k) {
        EXPECT_FLOAT_EQ(panel.m_mmpData[k].buyp, static_cast<float>(10.50 - 0.01 * k));
        EXPECT_EQ(panel.m_mmpData[k].buyv, 100u * (k + 1));
        EXPECT_FLOAT_EQ(panel.m_mmpData[k].sellp, static_cast<float>(10.51 + 0.01 * k));
        EXPECT_EQ(panel.m_mmpData[k].sellv, 200u * (k + 1));
    }
    EXPECT_FLOAT_EQ(panel.closep, 10.0F);
    EXPECT_FLOAT_EQ(panel.nowp, 10.5F);
    EXPECT_EQ(panel.dataPre, 2);
    // Without a level-2 report the book shows five levels a side.
    const std::vector<std::string> texts = DrawnTexts(panel);
    for (const char* psz : {"10.50", "10.46", "10.51", "10.55"})
        EXPECT_TRUE(Has(texts, psz)) << psz;
    EXPECT_FALSE(Has(texts, "10.45"));
}

// Faults of the tick answer. A case whose answer must change nothing is
// followed by a bid/ask page's request on the same channel, answered only
// after the tick answer was delivered.
TEST_F(TickPagesTest, TickAnswers) {
    StartPeer(
        "zsttick 1 600000 gen=60\nzsttick 1 600001 gen=5\nzsttick 71 00700 gen=4\n"
        "zsttick 31 00700 gen=4\nstock 1 600001" +
        TenLevels() + "\n");
    auto page = TickPage();
    DataFulltickComponent& panel = *page->m_etick;
    auto sentinel = MmpPage();
    sentinel->InitWithGGInfos(Security(1, "600001"));
    ASSERT_TRUE(Await([&] { return !sentinel->m_etick->m_mmpData.empty(); }));
    const auto Settled = [&] {
        sentinel->m_etick->m_mmpData.clear();
        sentinel->OnTimeExec();
        return Await([&] { return !sentinel->m_etick->m_mmpData.empty(); });
    };
    page->InitWithGGInfos(Security(1, "600000"));
    ASSERT_TRUE(Await([&] { return panel.m_tickData.size() == 50; }));

    struct Case {
        const char* what;
        const char* fault;
        long nTicks;  // -1: unchanged
        size_t nLogLines = 0;
    };
    const LogLines log;
    const Case cases[] = {
        {"a count beyond the body: only the whole records", "cut=9", 49},
        {"a count of 32767 over 50 records", "count=32767", 50},
        {"a negative count takes none", "count=-1", 0},
        {"a count of 0", "count=0", 0},
        {"a body under 39 bytes", "length=38", -1, 1},
        {"a code field without a zero byte", "code=ABCDEFGHIJKLMNOPQRSTUVWX", -1, 1},
        {"another security's code", "code=600001", -1},
        {"another market", "market=0", -1},
        {"an empty body", "empty", -1},
        {"a body that does not inflate (status -1)", "status=-1", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A known list first: one tick.
        panel.m_tickData.assign(1, TickInfo{});
        ASSERT_EQ(peer.Command(std::string("zstfault 4655 ") + c.fault + " times=1").substr(0, 2),
                  "ok");
        page->OnTimeExec();
        if (c.nTicks < 0) {
            ASSERT_TRUE(Settled());
            EXPECT_EQ(panel.m_tickData.size(), 1u);
            EXPECT_EQ(LogLines::Take("tick answer"), c.nLogLines);
        } else {
            ASSERT_TRUE(Await([&] { return panel.m_tickData.size() != 1; }));
            EXPECT_EQ(panel.m_tickData.size(), static_cast<size_t>(c.nTicks));
        }
    }

    // Statuses of 0 or less as the channel delivers them.
    const std::string good = peer.ChannelAnswers(4655).front().body;
    for (int nStat : {0, -1, -2}) {
        panel.m_tickData.assign(1, TickInfo{});
        Deliver(*page, 4655, nStat, good);
        EXPECT_EQ(panel.m_tickData.size(), 1u) << nStat;
    }
    Deliver(*page, 4650, 1, good);
    EXPECT_EQ(panel.m_tickData.size(), 1u) << "another function's answer";
    Deliver(*page, 4655, 1, good);
    EXPECT_EQ(panel.m_tickData.size(), 50u);

    // Market 71 sent as 31: the answer of 31 is the page's.
    Hub().SetGgL2Hqflag(true);
    page->InitWithGGInfos(Security(71, "00700"));
    ASSERT_TRUE(Await([&] { return panel.m_tickData.size() == 4; }));
    EXPECT_EQ(peer.ChannelRequests(4655).back().body.substr(2, 2), std::string("\x1f\0", 2));
}

TEST_F(TickPagesTest, MmpAnswers) {
    StartPeer("stock 1 600000 close=10 now=10.5 decimals=2" + TenLevels() +
              "\nstock 1 000001 close=3000 now=3010 decimals=2" + TenLevels() +
              "\nzsttick 1 600000 gen=5\nstock 31 00700 close=80 now=81 decimals=3" + TenLevels() +
              "\nstock 43 00700 close=80 now=81" + TenLevels() + "\n");
    auto page = MmpPage();
    DataFulltickComponent& panel = *page->m_etick;
    auto sentinel = TickPage();
    sentinel->InitWithGGInfos(Security(1, "600000"));
    ASSERT_TRUE(Await([&] { return !sentinel->m_etick->m_tickData.empty(); }));
    const auto Settled = [&] {
        sentinel->m_etick->m_tickData.clear();
        sentinel->OnTimeExec();
        return Await([&] { return !sentinel->m_etick->m_tickData.empty(); });
    };
    page->InitWithGGInfos(Security(1, "600000"));
    ASSERT_TRUE(Await([&] { return panel.m_mmpData.size() == 10; }));

    struct Case {
        const char* what;
        const char* fault;
        long nLevels;  // -1: unchanged
        size_t nLogLines = 0;
    };
    const LogLines log;
    const Case cases[] = {
        {"a count beyond the body: only the whole levels", "cut=10", 9},
        {"a count of 127 over ten levels", "count=127", 10},
        {"a negative count takes none", "count=-1", 0},
        {"a body under 128 bytes with the quote block", "length=127", -1, 1},
        {"a code field without a zero byte", "code=ABCDEFGHIJKLMNOPQRSTUVWX", -1, 1},
        {"another security's code", "code=600001", -1},
        {"another market", "market=0", -1},
        {"status -1", "status=-1", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        panel.m_mmpData.assign(1, MmpInfo{});
        ASSERT_EQ(peer.Command(std::string("zstfault 4650 ") + c.fault + " times=1").substr(0, 2),
                  "ok");
        page->OnTimeExec();
        if (c.nLevels < 0) {
            ASSERT_TRUE(Settled());
            EXPECT_EQ(panel.m_mmpData.size(), 1u);
            EXPECT_EQ(LogLines::Take("bid/ask answer"), c.nLogLines);
        } else {
            ASSERT_TRUE(Await([&] { return panel.m_mmpData.size() != 1; }));
            EXPECT_EQ(panel.m_mmpData.size(), static_cast<size_t>(c.nLevels));
        }
    }

    // Without the quote block the fixed part is 77 bytes.
    ASSERT_EQ(peer.Command("stock 1 600000 snapshot=0").substr(0, 2), "ok");
    for (const auto& [pszFault, nLevels] : {std::pair{"length=76", -1L}, {"length=77", 0L}}) {
        SCOPED_TRACE(pszFault);
        panel.m_mmpData.assign(1, MmpInfo{});
        ASSERT_EQ(peer.Command(std::string("zstfault 4650 ") + pszFault + " times=1").substr(0, 2),
                  "ok");
        page->OnTimeExec();
        if (nLevels < 0) {
            ASSERT_TRUE(Settled());
            EXPECT_EQ(panel.m_mmpData.size(), 1u);
        } else {
            ASSERT_TRUE(Await([&] { return panel.m_mmpData.empty(); }));
        }
    }
    ASSERT_EQ(peer.Command("stock 1 600000 snapshot=1").substr(0, 2), "ok");

    // Statuses of 0 or less as the channel delivers them.
    const std::string good = peer.ChannelAnswers(4650).front().body;
    for (int nStat : {0, -1, -2}) {
        panel.m_mmpData.assign(1, MmpInfo{});
        Deliver(*page, 4650, nStat, good);
        EXPECT_EQ(panel.m_mmpData.size(), 1u) << nStat;
    }

    // Decimals outside 0 to 5 give 2-decimal texts.
    for (const char* pszDecimals : {"-3", "99"}) {
        SCOPED_TRACE(pszDecimals);
        ASSERT_EQ(peer.Command(std::string("stock 1 600000 decimals=") + pszDecimals).substr(0, 2),
                  "ok");
        panel.m_mmpData.clear();
        panel.dataPre = 4;
        page->OnTimeExec();
        ASSERT_TRUE(Await([&] { return !panel.m_mmpData.empty(); }));
        EXPECT_EQ(panel.dataPre, 2);
        EXPECT_TRUE(Has(DrawnTexts(panel), "10.50"));
    }

    // An index: no levels, the answer's decimals.
    page->InitWithGGInfos(Security(1, "000001"));
    panel.m_mmpData.assign(1, MmpInfo{});
    ASSERT_TRUE(
        Await([&] { return peer.ChannelRequests(4650).back().body.substr(4, 6) == "000001"; }));
    ASSERT_TRUE(Settled());
    EXPECT_TRUE(panel.m_mmpData.empty());
    EXPECT_FLOAT_EQ(panel.closep, 3000.0F);

    // A Hong Kong stock without level 2 shows its best level only; on 43
    // the whole book.
    Hub().SetGgL2Hqflag(false);
    Hub().GetFxtColorData()->setM_nggqsflag(0);
    page->InitWithGGInfos(Security(31, "00700"));
    ASSERT_TRUE(Await([&] { return panel.m_mmpData.size() == 1 && panel.dataPre == 3; }));
    page->InitWithGGInfos(Security(43, "00700"));
    ASSERT_TRUE(Await([&] { return panel.m_mmpData.size() == 10; }));
    // Market 71 sent as 31: the answer of 31 is the page's.
    Hub().SetGgL2Hqflag(true);
    page->InitWithGGInfos(Security(71, "00700"));
    ASSERT_TRUE(Await([&] { return panel.m_mmpData.size() == 10 && panel.dataPre == 3; }));
}

TEST_F(TickPagesTest, RefreshOnTheFakeClock) {
    StartPeer("zsttick 1 600000 gen=5\nstock 1 600001\n");
    auto page = TickPage();
    auto sentinel = MmpPage();
    const auto Requests = [&] { return peer.ChannelRequests(4655).size(); };
    // Nothing goes out until a sentinel request has: every tick request
    // before it is in the journal by then.
    const auto Settled = [&] {
        const size_t n = peer.ChannelRequests(4650).size();
        sentinel->InitWithGGInfos(Security(1, "600001"));
        sentinel->OnTimeExec();
        return Await([&] { return peer.ChannelRequests(4650).size() > n; });
    };
    page->InitWithGGInfos(Security(1, "600000"));
    ASSERT_TRUE(Await([&] { return Requests() == 1; }));
    Show(*page);
    ASSERT_TRUE(Await([&] { return Requests() == 2; })) << "appearing fetches at once";
    Advance(4.9);
    ASSERT_TRUE(Settled());
    EXPECT_EQ(Requests(), 2u);
    Advance(0.1);
    ASSERT_TRUE(Await([&] { return Requests() == 3; })) << "the timer's tick";
    Advance(5);
    ASSERT_TRUE(Await([&] { return Requests() == 4; }));

    // bautoRefHq off: the ticks fetch nothing.
    Hub().GetCustomSetting()->setBautoRefHq(0);
    Advance(10);
    ASSERT_TRUE(Settled());
    EXPECT_EQ(Requests(), 4u);
    Hub().GetCustomSetting()->setBautoRefHq(1);

    // Gone from the window: the timer stops.
    page->View()->RemoveFromSuperview();
    EXPECT_FALSE(page->m_Timer);
    Advance(20);
    ASSERT_TRUE(Settled());
    EXPECT_EQ(Requests(), 4u);
}

TEST_F(TickPagesTest, ReleaseWithARequestInFlight) {
    StartPeer("zsttick 1 600000 gen=5\nstock 1 600000" + TenLevels() +
              "\nzstfault 4655 delay=300\nzstfault 4650 delay=300\n");
    AsyncRecver& registry = *hosts->GetHqHostComm()->areceiver();
    const size_t nBefore = registry.Count();
    {
        auto tick = TickPage();
        auto mmp = MmpPage();
        EXPECT_EQ(registry.Count(), nBefore + 2);
        Show(*tick);
        Show(*mmp);
        tick->InitWithGGInfos(Security(1, "600000"));
        mmp->InitWithGGInfos(Security(1, "600000"));
        ASSERT_TRUE(Await([&] { return !peer.ChannelRequests(4655).empty(); }));
        tick->View()->RemoveFromSuperview();
        mmp->View()->RemoveFromSuperview();
        Show(*tick);  // shown again: its timer runs when it goes
    }
    EXPECT_EQ(registry.Count(), nBefore) << "both withdrew";
    // The answers arrive for nobody; the timers are gone with the pages.
    ASSERT_TRUE(Await(
        [&] { return !peer.ChannelAnswers(4655).empty() && !peer.ChannelAnswers(4650).empty(); }));
    // Sent is not yet received: the clock may jump past the channel's
    // time-out only once every answer has come in. The channel answers in
    // order, so a later request's answer shown means the others are in.
    auto sentinel = MmpPage();
    sentinel->InitWithGGInfos(Security(1, "600000"));
    ASSERT_TRUE(Await([&] { return !sentinel->m_etick->m_mmpData.empty(); }));
    Advance(30);
    ASSERT_EQ(peer.Command("zstfault 4655 clear").substr(0, 2), "ok");
    auto after = TickPage();
    after->InitWithGGInfos(Security(1, "600000"));
    ASSERT_TRUE(Await([&] { return after->m_etick->m_tickData.size() == 5; }))
        << "requests " << peer.ChannelRequests(4655).size() << ", answers "
        << peer.ChannelAnswers(4655).size();
    EXPECT_EQ(peer.ChannelRequests(4655).size(), 3u)
        << "the released page's timer sent nothing more";
}

// The messages other pages send: the tick page's bid/ask form, the
// decimals of the base-information page, the order form's limit prices and
// the clearing of the bid/ask page. No channel: nothing is sent.
TEST_F(TickPagesTest, PageMessages) {
    peer::BidAsk book;
    book.key = {1, "600001"};
    book.fClose = 9.5F;
    book.fNow = 9.7F;
    book.nDecimals = 3;
    book.levels = {{9.69F, 10, 0, 9.71F, 20, 0}, {9.68F, 11, 0, 9.72F, 21, 0}};
    CValue answer = CValue::Dictionary();
    answer.Set("ERR_CODE", CValue::Integer(0));
    answer.Set("KEY_DATA", CValue::Bytes(peer::BidAskAnswer(book)));

    auto tick = TickPage();
    tick->InitWithGGInfos(Security(1, "600000"));
    DataFulltickComponent& tickPanel = *tick->m_etick;
    // The tick page's form takes another security's book, and the previous
    // close only.
    EXPECT_TRUE(tick->OnHQMmpRecive(answer, CValue()));
    EXPECT_EQ(tickPanel.m_mmpData.size(), 2u);
    EXPECT_FLOAT_EQ(tickPanel.closep, 9.5F);
    EXPECT_FLOAT_EQ(tickPanel.nowp, 0.0F);
    EXPECT_EQ(tickPanel.dataPre, 3);
    // Without levels it calls nothing.
    book.levels.clear();
    book.fClose = 1;
    answer.Set("KEY_DATA", CValue::Bytes(peer::BidAskAnswer(book)));
    EXPECT_TRUE(tick->OnHQMmpRecive(answer, CValue()));
    EXPECT_FLOAT_EQ(tickPanel.closep, 9.5F);
    // The decimals of the shown security only.
    tick->UpdateXsflag(4, "600001", 1);
    EXPECT_EQ(tickPanel.dataPre, 3);
    tick->UpdateXsflag(4, "600000", 1);
    EXPECT_EQ(tickPanel.dataPre, 4);
    tick->UpdateXsflag(99, "600000", 1);
    EXPECT_EQ(tickPanel.dataPre, 2);

    auto mmp = MmpPage();
    mmp->InitWithGGInfos(Security(1, "600000"));
    DataFulltickComponent& panel = *mmp->m_etick;
    // Another security's book: NO, nothing changes; an error code: NO.
    panel.m_mmpData.assign(1, MmpInfo{});
    EXPECT_FALSE(mmp->OnHQMmpRecive(answer, CValue()));
    EXPECT_EQ(panel.m_mmpData.size(), 1u);
    CValue error = answer.DeepCopy();
    error.Set("ERR_CODE", CValue::Integer(3));
    EXPECT_FALSE(mmp->OnHQMmpRecive(error, CValue()));
    CValue empty = answer.DeepCopy();
    empty.Set("KEY_DATA", CValue::Bytes(""));
    EXPECT_TRUE(mmp->OnHQMmpRecive(empty, CValue()));
    EXPECT_EQ(panel.m_mmpData.size(), 1u);

    // The order form's limits reach the panel for the shown security only.
    CValue limits = CValue::Dictionary();
    limits.Set("ZQCODE", CValue::Text("600001"));
    limits.Set("ZQSETCODE", CValue::Integer(1));
    limits.Set("ZTJ", CValue::Real(11));
    mmp->UpdateZdxPrice(limits);
    EXPECT_FLOAT_EQ(panel.m_fztj, 0.0F);
    limits.Set("ZQCODE", CValue::Text("600000"));
    mmp->UpdateZdxPrice(limits);
    EXPECT_FLOAT_EQ(panel.m_fztj, 11.0F);

    panel.dataPre = 4;
    mmp->cleanscreen();
    EXPECT_TRUE(mmp->m_zqdm.empty());
    EXPECT_TRUE(panel.m_mmpData.empty());
    EXPECT_EQ(panel.dataPre, 2);
}

// The host's mode reaches the panel's context menu; a right click on a
// level in the window opens it, and a quick trade chosen with the keys
// posts the level's price for the quick order window.
TEST_F(TickPagesTest, MmpPageMenuCarriesTheHostsQuickTrades) {
    auto page = MmpPage();
    Show(*page);
    page->InitWithGGInfos(Security(1, "600000"));
    peer::BidAsk book;
    book.key = {1, "600000"};
    book.fClose = 12;
    book.fNow = 12.3F;
    for (int k = 0; k < 5; ++k)
        book.levels.push_back({k < 3 ? 12.30F - 0.01F * k : 0, 100, 0, 12.31F + 0.01F * k, 100, 0});
    Deliver(*page, 4650, 1, peer::BidAskAnswer(book));
    DataFulltickComponent& panel = *page->m_etick;
    ASSERT_EQ(panel.m_mmpData.size(), 5u);
    window->Host().Render();  // the rows' click areas get their frames

    std::vector<std::string> posted;
    for (const char* pszName : {"ACTION_SDMR", "ACTION_SDMC"}) {
        tk::CNotificationCenter::Default().AddObserver(
            &posted, pszName, nullptr, [&posted](const tk::CNotification& n) {
                posted.push_back(n.name + " " + n.data.Get("HOSTFLAG").AsText() + " " +
                                 n.data.Get("PRICE").AsText());
            });
    }
    // Right-clicks the row; while the menu tracks, takes its titles and
    // presses Down nDowns times and Return (0: closes it unchosen).
    std::vector<std::string> titles;
    const auto RightClick = [&](int nTag, int nDowns) {
        titles.clear();
        loop.Loop().PerformAfterDelay(0.1, nullptr, [&titles, nDowns] {
            tk::CMenu* pMenu = tk::CMenu::TrackedMenu();
            if (pMenu == nullptr) return;
            for (const auto& pItem : pMenu->Items())
                titles.push_back(pItem->Title());
            if (nDowns == 0) {
                tk::CMenu::CancelTracking();
                return;
            }
            auto* pHost = tk::CHeadlessWindowHost::Of(tk::CApplication::Shared().KeyWindow());
            ASSERT_NE(pHost, nullptr);
            for (int i = 0; i < nDowns; ++i)
                pHost->KeyDown(tk::kKeyDownArrow, "");
            pHost->KeyDown(tk::kKeyReturn, "\r");
        });
        tk::CView* pRow = panel.ViewWithTag(nTag);
        ASSERT_NE(pRow, nullptr);
        const tk::CRect r = pRow->ConvertRectToView(pRow->Bounds(), nullptr);
        const tk::CPoint pt{r.MidX(), r.MidY()};
        window->Host().RightMouseDown(pt);
        window->Host().RightMouseUp(pt);
        loop.Loop().RunPending();
    };
    const std::string kSwitch = panel.m_bpkvolflag ? "盘口显示金额" : "盘口显示量";

    // The trade pages' mode: the display switch alone.
    page->ResetMenu(DataFulltickComponent::kMenuNoTrade);
    RightClick(1002, 0);
    EXPECT_EQ(titles, std::vector<std::string>{kSwitch});

    page->ResetMenu(0);
    struct Case {
        const char* what;
        int nTag;    // the row: sell levels from 1000, bid levels from 1005
        int nDowns;  // 1 quick buy, 2 quick sell
        const char* posted;
    };
    const Case cases[] = {
        {"sell level 3, quick buy", 1002, 1, "ACTION_SDMR 0 12.33"},
        {"bid level 1, quick sell", 1005, 2, "ACTION_SDMC 0 12.30"},
        {"an empty bid level posts nothing", 1008, 1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        posted.clear();
        RightClick(c.nTag, c.nDowns);
        EXPECT_EQ(titles, (std::vector<std::string>{"闪电买入", "闪电卖出", kSwitch}));
        if (c.posted == nullptr) {
            EXPECT_TRUE(posted.empty());
        } else {
            EXPECT_EQ(posted, std::vector<std::string>{c.posted});
        }
    }
    tk::CNotificationCenter::Default().RemoveObserver(&posted);
}
