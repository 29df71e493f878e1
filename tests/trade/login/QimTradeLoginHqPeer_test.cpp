// The quote login's session start against quote_peer's channel hosts: the
// requests as the peer journals them, byte for byte; the files the peer
// serves in parts; the extended-market start; malformed answers the peer
// is told to send; and the failure rule over a real disconnect.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

#include <memory>
#include <string>
#include <vector>

#include "tests/peers/common/QuoteLoginAnswers.h"
#include "tests/peers/common/TestBytes.h"
#include "tests/support/ScratchHome.h"
#include "tests/ui/quote/ChannelFixture.h"
#include "trade/login/QimTradeLoginFace.h"
#include "trade/login/QimTradeLoginHq.h"
#include "ui/config/CustomSetting.h"
#include "ui/util/QimUtil.h"

namespace {

using namespace testbytes;

class PeerFace : public IQimTradeLoginFace {
public:
    void SetTipsText(const std::string& s) override { tips.push_back(s); }
    void logoutsys() override { ++nLogout; }
    void OnLoginPass() override { ++nPass; }
    bool m_bmainlogin() const override { return false; }
    uint64_t selectQsid() const override { return 999; }
    std::vector<std::string> tips;
    int nPass = 0;
    int nLogout = 0;
};

// Expected request bodies, written from the request tables.
std::string PageBody(uint8_t nMarket, uint32_t nOffset) {
    std::string r(15, '\0');
    PutU16(&r, 0, 4682);
    r[2] = static_cast<char>(nMarket);
    PutU32(&r, 3, nOffset);
    PutU32(&r, 7, 500);
    return r;
}
std::string SfPageBody(uint32_t nOffset) {
    std::string r(8, '\0');
    PutU16(&r, 0, 9205);
    PutU32(&r, 2, nOffset);
    PutU16(&r, 6, 500);
    return r;
}
std::string InfoBody(const std::string& name) {
    std::string r(106, '\0');
    PutU16(&r, 0, 4629);
    r.replace(6, name.size(), name);
    return r;
}
std::string PartBody(const std::string& name, uint32_t nOffset, uint32_t nWanted) {
    std::string r(114, '\0');
    PutU16(&r, 0, 4631);
    PutU16(&r, 2, 1);
    PutU32(&r, 6, nOffset);
    PutU32(&r, 10, nWanted);
    r.replace(14, name.size(), name);
    return r;
}
std::string BaseBody() {
    return peer::BaseDataRequestBody(
        "999", QimTradeLoginHq::ClientVersionNumber(QimTradeLoginHq::ClientVersionText()));
}

bool Exists(const std::string& path) {
    return access(path.c_str(), F_OK) == 0;
}

const char kETrade[] = "dngueg/QimMac_eTrade.xml";
const char kVerav[] = "dngueg/QimMac_verav.xml";
const char kQscfg[] = "dngueg/QimMac_qscfg.ini";
const char kHspy[] = "qimbase/hspy.dat";

// A request as the peer journalled it: the request index and the body.
struct Seen {
    uint16_t nReq;
    std::string body;
    bool operator==(const Seen& o) const { return nReq == o.nReq && body == o.body; }
};
std::ostream& operator<<(std::ostream& os, const Seen& s) {
    return os << "req " << s.nReq << " func " << (s.body.size() >= 2 ? U16At(s.body, 0) : 0)
              << " size " << s.body.size();
}

class PeerStartTest : public ChannelTest {
protected:
    // quote_peer with a main (100) and an extended (101) channel host and
    // the scenario's login lines; its answers journalled too.
    void Start(const std::string& lines) {
        ASSERT_TRUE(
            m_peer.Start("cluster 100 hosts=1 channel\ncluster 101 hosts=1 channel\n" + lines,
                         {"--answers=" + (m_answers / "answers.txt")}));
        MakeHosts();
        m_custom = std::make_unique<CustomSetting>();
        m_hq = std::make_unique<QimTradeLoginHq>(nullptr, &m_face, m_hosts.get());
        m_hq->SetCustomSetting(m_custom.get());
        m_hq->SetClientVersion(QimTradeLoginHq::ClientVersionText());
    }
    void TearDown() override {
        m_hq.reset();
        ChannelTest::TearDown();
    }
    // The login requests of the peer's journal on one cluster's host.
    std::vector<Seen> Requests(int nListener) {
        std::vector<Seen> out;
        for (const peer::JournalEntry& e : m_peer.Journal()) {
            if (e.nListener != nListener || e.body.size() < 2 || e.header.size() < 5) continue;
            const uint16_t nFunc = U16At(e.body, 0);
            if (nFunc == 4623 || nFunc == 4682 || nFunc == 9205 || nFunc == 4629 || nFunc == 4631)
                out.push_back({U16At(e.header, 3), e.body});
        }
        return out;
    }
    // Runs the main start from the base data to its end (or its failure).
    bool RunMainStart() {
        const int nPass = m_face.nPass;
        m_hq->BeginStartForTest(false);
        m_hq->getBaseInfo();
        return RunUntil([&] { return m_face.nPass > nPass || !m_hq->initHQFlag(); });
    }
    std::string Home() const { return QimUtil::GetHomePath(); }

    ScratchHome m_scratch;
    ScratchDir m_answers;
    std::unique_ptr<CustomSetting> m_custom;
    PeerFace m_face;
    std::unique_ptr<QimTradeLoginHq> m_hq;
};

TEST_F(PeerStartTest, MainStartRequestsAndCodeTablesEndToEnd) {
    Start(
        "securities 0 1234\nsecurities 1 600\n"
        "base major=7 minor=5 date=20261215 time=93000\n");
    // Local 2026-12-15 09:29:50 against the host's 09:30:00.
    struct tm t = {};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 11;
    t.tm_mday = 15;
    t.tm_hour = 9;
    t.tm_min = 29;
    t.tm_sec = 50;
    t.tm_isdst = -1;
    m_clock.SetWallMs(static_cast<int64_t>(mktime(&t)) * 1000);
    ASSERT_TRUE(RunMainStart());
    EXPECT_EQ(m_custom->yearDiff(), 0);
    EXPECT_EQ(m_custom->dayDiff(), 0);
    EXPECT_EQ(m_custom->hourDiff(), 0);
    EXPECT_EQ(m_custom->minuteDiff(), 1);
    EXPECT_EQ(m_custom->secondDiff(), -50);
    EXPECT_EQ(m_face.nPass, 1);
    EXPECT_FALSE(m_hq->initHQFlag());

    const std::vector<Seen> want = {
        {1, BaseBody()},        {2, PageBody(0, 0)},   {2, PageBody(0, 500)},
        {2, PageBody(0, 1000)}, {3, PageBody(1, 0)},   {3, PageBody(1, 500)},
        {2, InfoBody(kETrade)}, {3, InfoBody(kVerav)}, {4, InfoBody(kQscfg)},
        {5, InfoBody(kHspy)},
    };
    EXPECT_EQ(Requests(0), want);
    // Every request went on the page's object index.
    for (const peer::JournalEntry& e : m_peer.Journal()) {
        if (e.nListener == 0 && e.header.size() >= 3) {
            EXPECT_EQ(U16At(e.header, 1), m_hq->nwindindex());
        }
    }

    ASSERT_EQ(m_custom->szStockArray().Count(), 1234u);
    ASSERT_EQ(m_custom->shStockArray().Count(), 600u);
    EXPECT_EQ(m_custom->szStockNum(), 1234);
    EXPECT_EQ(m_custom->shStockNum(), 600);
    // The progress over both markets, page by page, up to 100％.
    std::vector<std::string> progress;
    for (const std::string& t : m_face.tips)
        if (t.find("％") != std::string::npos) progress.push_back(t);
    const std::vector<std::string> wantProgress = {
        "正在获取深市股票信息27％", "正在获取深市股票信息54％", "正在获取深市股票信息67％",
        "正在获取沪市股票信息94％", "正在获取沪市股票信息100％"};
    EXPECT_EQ(progress, wantProgress);
    EXPECT_TRUE(Main()->m_bloginflag());
}

// One start per case: what the host says of eTrade (and the local file
// before), the requests that follow, the local file after.
TEST_F(PeerStartTest, FilesAsOneTable) {
    std::string big(45000, '\0');
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>('a' + i % 26);
    struct Case {
        const char* pszName;
        std::string fileLine;  // the scenario's eTrade line
        bool bLocal;           // the local file holds the host's bytes before
        std::vector<Seen> parts;
        const char* pszAfter;  // "big", "none" (no local file)
    };
    const std::vector<Case> cases = {
        {"fetched in two parts",
         "size=45000",
         false,
         {{2, PartBody(kETrade, 0, 30000)}, {2, PartBody(kETrade, 30000, 15000)}},
         "big"},
        {"matching local file, digest flag 0", "size=45000 digest=none", true, {}, "big"},
        {"upper-case digest fetched again",
         "size=45000 digest=upper",
         true,
         {{2, PartBody(kETrade, 0, 30000)}, {2, PartBody(kETrade, 30000, 15000)}},
         "big"},
        {"host length 0", "size=45000 length=0", false, {}, "none"},
        {"a part with an error skips the file",
         "size=45000 parterror=2",
         false,
         {{2, PartBody(kETrade, 0, 30000)}, {2, PartBody(kETrade, 30000, 15000)}},
         "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        Start(std::string("file ") + kETrade + " " + c.fileLine + "\n");
        const std::string local = Home() + "jycfg/eTrade.xml";
        std::remove(local.c_str());
        if (c.bLocal) {
            QimUtil::CreatePath(Home() + "jycfg/");
            ASSERT_TRUE(ScratchDir::Write(local, big));
        }
        ASSERT_TRUE(RunMainStart());
        EXPECT_EQ(m_face.nPass, 1);
        std::vector<Seen> want = {{1, BaseBody()}, {2, InfoBody(kETrade)}};
        want.insert(want.end(), c.parts.begin(), c.parts.end());
        want.push_back({3, InfoBody(kVerav)});
        want.push_back({4, InfoBody(kQscfg)});
        want.push_back({5, InfoBody(kHspy)});
        EXPECT_EQ(Requests(0), want);
        if (std::string(c.pszAfter) == "big")
            EXPECT_EQ(ScratchDir::Read(local), big);
        else
            EXPECT_FALSE(Exists(local));
        // No temporary file stays beside it.
        EXPECT_FALSE(Exists(local + ".tmp"));
        m_hq.reset();
        m_hosts.reset();
        m_peer.Stop();
        m_loop.RunPending();
        m_face = PeerFace();
    }
}

TEST_F(PeerStartTest, ExtendedStartPagesAndTradingTimes) {
    Start("sfsecurities 1123 setcode=31\nfile timecfg.ini text=open=0930\n");
    m_hq->BeginStartForTest(true);
    m_hq->getsfBaseInfo();
    ASSERT_TRUE(RunUntil([&] { return m_face.nPass == 1 || !m_hq->initHQFlag(); }));
    EXPECT_EQ(m_face.nPass, 1);
    const std::vector<Seen> want = {
        {2, BaseBody()},
        {2, SfPageBody(0)},
        {2, SfPageBody(500)},
        {2, SfPageBody(1000)},
        {2, SfPageBody(1123)},
        {1, InfoBody("timecfg.ini")},
        {1, PartBody("timecfg.ini", 0, 9)},
    };
    EXPECT_EQ(Requests(1), want);
    EXPECT_TRUE(Requests(0).empty());
    EXPECT_EQ(m_custom->sfStockArray().Count(), 1123u);
    EXPECT_EQ(ScratchDir::Read(Home() + "syscfg/timecfg.ini"), "open=0930");
    EXPECT_FALSE(m_hq->m_bsfhqflag());
    EXPECT_TRUE(m_hosts->GetsfHqHostComm2()->m_bloginflag());
}

// Hostile answers from the peer: each start ends (never hangs), loses no
// local file and reads nothing past a body.
TEST_F(PeerStartTest, MalformedAnswersAsOneTable) {
    struct Case {
        const char* pszLines;
        const char* pszTip;  // the last status text; null: the start passes
        size_t nSz;          // entries taken of Shenzhen
    };
    const std::vector<Case> cases = {
        {"securities 0 10\npage 4682 count=400\n", nullptr, 10},     // count beyond the body
        {"securities 0 10\npage 4682 count=-5\n", "未知错误", 0},    // negative count
        {"securities 0 10\npage 4682 at=0 empty\n", "未知错误", 0},  // adds nothing
        {"base sz=0 sh=0\n", nullptr, 0},                            // no securities
        {"file dngueg/QimMac_eTrade.xml size=40 digest=nozero\n", nullptr, 0},
        {"file dngueg/QimMac_eTrade.xml size=40 partlen=-1\n", nullptr, 0},
        {"file dngueg/QimMac_eTrade.xml size=40 partlen=+1000\n", nullptr, 0},
        {"file dngueg/QimMac_eTrade.xml size=40 length=2147483647\n", nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszLines);
        Start(c.pszLines);
        ASSERT_TRUE(RunMainStart());
        if (c.pszTip == nullptr) {
            EXPECT_EQ(m_face.nPass, 1);
        } else {
            EXPECT_EQ(m_face.nPass, 0);
            ASSERT_FALSE(m_face.tips.empty());
            EXPECT_EQ(m_face.tips.back(), c.pszTip);
        }
        EXPECT_FALSE(m_hq->initHQFlag());
        EXPECT_EQ(m_custom->szStockArray().Count(), c.nSz);
        // Nothing half written in place of the host's file.
        const std::string local = Home() + "jycfg/eTrade.xml";
        if (Exists(local)) {
            EXPECT_EQ(ScratchDir::Read(local).size(), 40u);
        }
        m_hq.reset();
        m_hosts.reset();
        m_peer.Stop();
        m_loop.RunPending();
        m_face = PeerFace();
    }
}

// The host closes during the start: the failure rule's disconnect text.
TEST_F(PeerStartTest, DisconnectEndsTheStartByTheFailureRule) {
    Start("securities 0 10\nbase time=100000 date=20260615\n");
    ASSERT_EQ(m_peer.Command("chan 4682 close"), "ok");
    ASSERT_TRUE(RunMainStart());
    EXPECT_EQ(m_face.nPass, 0);
    ASSERT_FALSE(m_face.tips.empty());
    EXPECT_EQ(m_face.tips.back(), "行情主站连接断开,请稍后再连接!");
    EXPECT_FALSE(m_hq->initHQFlag());
}

}  // namespace
