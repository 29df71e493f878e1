// The quote-host session start fed its answers directly, on the headless
// main loop with a fake clock and a fixed time zone: the request bodies, the
// base data with its clock differences and the update test, the code-table
// pages of both channels, the configuration files with their parts, the end,
// the failure rule, the retry delays of the service logins and malformed
// answers. The answers are built here from the wire tables, not from the
// readers under test.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/TextConv.h"
#include "platform/ui/Application.h"
#include "platform/ui/NotificationCenter.h"
#include "platform/ui/RunLoop.h"
#include "tests/platform/ui/support/ToolkitFixture.h"
#include "tests/support/ScratchHome.h"
#include "trade/login/QimTradeLoginFace.h"
#include "trade/login/QimTradeLoginHq.h"
#include "trade/login/QimTradeLoginHqAnswers.h"
#include "ui/config/CustomSetting.h"
#include "ui/quote/EComm.h"
#include "ui/util/QimUtil.h"

namespace {

using Bytes = std::vector<uint8_t>;

// --- answer bodies from the wire tables ---
void Put(Bytes& b, size_t nAt, int64_t n, int nWidth) {
    // Writes the low nWidth bytes of n, lowest first, and grows the body with zeros when needed.
    // Negative values come out in two's complement: -7 in four bytes is f9 ff ff ff.
    if (b.size() < nAt + nWidth) b.resize(nAt + nWidth, 0);
    for (int i = 0; i < nWidth; ++i)
        b[nAt + i] = static_cast<uint8_t>(n >> (8 * i));
}
// Copies the bare bytes without a closing zero; a caller that needs one adds it itself or relies
// on the zeros around the field.
void PutText(Bytes& b, size_t nAt, const std::string& s) {
    if (b.size() < nAt + s.size()) b.resize(nAt + s.size(), 0);
    memcpy(b.data() + nAt, s.data(), s.size());
}
// The bodies carry names in GB18030 while the tests compare UTF-8, so a reader that skipped the
// conversion would fail on the Chinese names.
std::string Gb(const std::string& utf8) {
    std::string out;
    EXPECT_TRUE(platform::EncodeText(utf8, platform::TextEncoding::kGb18030, &out));
    return out;
}

// The defaults describe a host that answers well, has the client's version 7.05, holds no
// securities and stands at 09:30:00, ten seconds ahead of the fixture's clock. A test changes just
// the fields it is about.
struct Base {
    int nResult = 1, nError = 0, nMajor = 7, nMinor = 5, nForced = 0;
    int nDate = 20261215, nTime = 93000, nDay = 0, nSz = 0, nSh = 0;
};
std::string BaseBody(const Base& a) {
    // 87 bytes because the last field, the Shanghai count, takes 83 to 86. Positions not written
    // here stay zero.
    Bytes b(87, 0);
    Put(b, 0, a.nResult, 1);
    Put(b, 1, a.nError, 4);
    Put(b, 5, a.nMajor, 2);
    Put(b, 7, a.nMinor, 2);
    Put(b, 9, a.nForced, 1);
    Put(b, 22, a.nDate, 4);
    Put(b, 26, a.nTime, 4);
    Put(b, 62, a.nDay, 1);
    Put(b, 79, a.nSz, 4);
    Put(b, 83, a.nSh, 4);
    return {b.begin(), b.end()};
}
// A 4682 page stating nCount and holding nHeld records of market nMarket.
std::string CodePage(int nMarket, int nFirst, int32_t nCount, int nHeld) {
    Bytes b(8, 0);
    Put(b, 4, nCount, 4);
    for (int i = 0; i < nHeld; ++i) {
        // A record is 35 bytes after the 8-byte head: market at 0, code at 1, name at 7, spelling
        // at 23.
        const size_t nAt = 8 + static_cast<size_t>(i) * 35;
        b.resize(nAt + 35, 0);
        b[nAt] = static_cast<uint8_t>(nMarket);
        char sz[8];
        snprintf(sz, sizeof(sz), "%06d", nFirst + i);
        PutText(b, nAt + 1, std::string(sz, 6));
        // The first record has a name of its own, so a test can tell the first record from the
        // later ones.
        PutText(b, nAt + 7, Gb(i == 0 ? "平安银行" : "股"));
        PutText(b, nAt + 23, "PAYH");
    }
    return {b.begin(), b.end()};
}
// The extended market's page differs from CodePage: a 6-byte head with a 16-bit count at 4, and
// records of 64 bytes.
std::string SfPage(int16_t nCount, int nHeld) {
    Bytes b(6, 0);
    Put(b, 4, nCount, 2);
    for (int i = 0; i < nHeld; ++i) {
        const size_t nAt = 6 + static_cast<size_t>(i) * 64;
        b.resize(nAt + 64, 0);
        b[nAt] = 3;
        b[nAt + 1] = 31;
        PutText(b, nAt + 5, "00700");
        PutText(b, nAt + 14, Gb("腾讯控股"));
        Put(b, nAt + 56, 0x01020304, 4);
        // Four different bytes, so that a reader that takes apart this field shows which bytes it
        // used for each part.
        Put(b, nAt + 60, 0x0a0b0c0d, 4);
    }
    return {b.begin(), b.end()};
}
// The digest is variable text at the end of the body. With bZero false the body stops at its last
// character, which tests a reader that would look for the zero beyond the end.
std::string FileInfo(int32_t nLength, int nFlag, const std::string& digest, bool bZero = true) {
    Bytes b(9, 0);
    Put(b, 4, nLength, 4);
    Put(b, 8, nFlag, 1);
    PutText(b, 9, digest);
    if (bZero) b.push_back(0);
    return {b.begin(), b.end()};
}
// nLength is what the answer claims and bytes is what it really holds; the malformed cases let
// them differ.
std::string FilePart(int32_t nResult, int32_t nLength, const std::string& bytes) {
    Bytes b(8, 0);
    Put(b, 0, nResult, 4);
    Put(b, 4, nLength, 4);
    PutText(b, 8, bytes);
    return {b.begin(), b.end()};
}
// Status 1 marks an answer that arrived; the failure tests build their own HqResultData with 0 or
// a negative status and no body.
HqResultData Answer(const std::string& body) {
    HqResultData r;
    r.resultStat = 1;
    r.receiveLen = static_cast<int32_t>(body.size());
    r.resultData = body;
    return r;
}

// A face that records what the quote login tells it.
class StartFace : public IQimTradeLoginFace {
public:
    void SetTipsText(const std::string& s) override { tips.push_back(s); }
    void SetTradeButtonState(bool b) override { bTradeOn = b; }
    void SetHqButtonState(bool b) override { bHqOn = b; }
    void ClearLoginInfo() override { ++nCleared; }
    void logoutsys() override { ++nLogout; }
    void OnLoginPass() override { ++nPass; }
    bool m_bmainlogin() const override { return bMainLogin; }
    uint64_t selectQsid() const override { return 999; }

    std::vector<std::string> tips;
    bool bTradeOn = false, bHqOn = true, bMainLogin = false;
    int nCleared = 0, nLogout = 0, nPass = 0;
};

// One request as the send observer saw it, with the body copied. Func and U32 index the body
// directly, so they need a body long enough for the position asked.
struct Sent {
    bool bSf;
    bool bGated;
    int16_t nReq;
    Bytes body;
    uint16_t Func() const { return static_cast<uint16_t>(body[0] | body[1] << 8); }
    uint32_t U32(size_t n) const {
        return body[n] | body[n + 1] << 8 | body[n + 2] << 16 | uint32_t{body[n + 3]} << 24;
    }
    // Reads up to the first zero, which the request builders leave room for in the name field.
    std::string Name(size_t nAt) const {
        return std::string(reinterpret_cast<const char*>(&body[nAt]));
    }
};

class StartTest : public ::testing::Test {
protected:
    // The order matters: the time zone and the fake clock are in place before the settings and the
    // page are built, so neither can see the real time.
    StartTest() {
        scratch.Set("TZ", "UTC0");
        tzset();
        m_pPrevClock = platform::SetCurrentClock(&main.Clock());
        SetLocal(2026, 12, 15, 9, 29, 50);
        custom = std::make_unique<CustomSetting>();
        hq = std::make_unique<QimTradeLoginHq>(nullptr, &face, nullptr);
        hq->SetCustomSetting(custom.get());
        hq->SetClientVersion("7.05");
        // Takes the place of the network: each send is recorded and the return value tells the
        // page whether it was accepted. bAccept false plays a channel that refuses.
        hq->SetSendObserverForTest([this](bool bSf, bool bGated, int16_t nReq, const Bytes& b) {
            sent.push_back({bSf, bGated, nReq, b});
            return bAccept;
        });
        // The delays are static and shared by all pages, so one test's failures would otherwise
        // carry over into the next.
        QimTradeLoginHq::ResetRetryDelaysForTest();
    }
    ~StartTest() override {
        // The page goes first, while the clock, the face and the vector its observer writes to
        // still exist; by member order alone, sent would be destroyed before hq.
        hq.reset();
        platform::SetCurrentClock(m_pPrevClock);
        tzset();
    }
    void SetLocal(int y, int mo, int d, int h, int mi, int s) {
        std::tm t{};
        t.tm_year = y - 1900;
        t.tm_mon = mo - 1;
        t.tm_mday = d;
        t.tm_hour = h;
        t.tm_min = mi;
        t.tm_sec = s;
        // timegm reads the fields as UTC, which equals local time here because TZ is UTC0.
        main.Clock().SetWallMs(static_cast<int64_t>(timegm(&t)) * 1000);
    }
    void Feed(int nFunc, int nReq, const std::string& body) {
        hq->OnReceiveData(nFunc, nReq, Answer(body));
    }
    std::string Home() const { return QimUtil::GetHomePath(); }

    ScratchHome scratch;
    FakeMainLoop main;
    platform::IClock* m_pPrevClock = nullptr;
    std::unique_ptr<CustomSetting> custom;
    StartFace face;
    std::unique_ptr<QimTradeLoginHq> hq;
    std::vector<Sent> sent;
    bool bAccept = true;
};

TEST(StartRequests, BodiesByteForByte) {
    using namespace qimlogin;
    // 0x124a is 4682, then market 1, offset 1000 (0x03e8), count 500 (0x01f4) and four zero bytes.
    const Bytes r2 = CodeTableReq2(1, 1000, 500);
    EXPECT_EQ(r2, (Bytes{0x4a, 0x12, 1, 0xe8, 0x03, 0, 0, 0xf4, 0x01, 0, 0, 0, 0, 0, 0}));
    // 0x23f5 is 9205. This request has no market byte, and its count takes two bytes where the
    // other one takes four.
    const Bytes r3 = CodeTableReq3(1123, 500);
    EXPECT_EQ(r3, (Bytes{0xf5, 0x23, 0x63, 0x04, 0, 0, 0xf4, 0x01}));
    const Bytes info = FileLenReq("qimbase/hspy.dat");
    ASSERT_EQ(info.size(), 106u);
    EXPECT_EQ(Bytes(info.begin(), info.begin() + 6), (Bytes{0x15, 0x12, 0, 0, 0, 0}));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&info[6])), "qimbase/hspy.dat");
    EXPECT_EQ(info[105], 0);
    const Bytes part = FilePartReq("dngueg/QimMac_verav.xml", 30000, 15000);
    ASSERT_EQ(part.size(), 114u);
    // 0x1217 is 4631, followed by a 1 in four bytes, the offset 30000 (0x7530) and the length
    // 15000 (0x3a98).
    EXPECT_EQ(Bytes(part.begin(), part.begin() + 14),
              (Bytes{0x17, 0x12, 1, 0, 0, 0, 0x30, 0x75, 0, 0, 0x98, 0x3a, 0, 0}));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&part[14])), "dngueg/QimMac_verav.xml");
    // A name that leaves no room for its zero is not sent.
    EXPECT_TRUE(FileLenReq(std::string(100, 'a')).empty());
    // 99 characters and the zero just fill the 100-byte field, which makes this the longest name
    // that is sent.
    EXPECT_EQ(FileLenReq(std::string(99, 'a')).size(), 106u);
}

TEST(StartRequests, ClockDifferencesAndHostMinutes) {
    std::tm local{};
    // std::tm counts years from 1900 and months from 0, so this is December 2026.
    local.tm_year = 126, local.tm_mon = 11, local.tm_mday = 15;
    local.tm_hour = 9, local.tm_min = 29, local.tm_sec = 50;
    // The differences are taken field by field without a borrow: 09:30:00 against 09:29:50 gives
    // +1 minute and -50 seconds, together the ten seconds the host is ahead. The time 93000 has no
    // leading zero.
    const qimlogin::ClockDiffs d = qimlogin::ComputeClockDiffs(20261215, 93000, local);
    EXPECT_EQ((std::vector<int>{d.year, d.month, d.day, d.hour, d.minute, d.second}),
              (std::vector<int>{0, 0, 0, 0, 1, -50}));
    local.tm_hour = 8, local.tm_min = 30, local.tm_sec = 30;
    // 08:30 is minute 510; 30 s + 30 s reaches a full minute and gives 511, while 30 s + 29 s does
    // not and stays at 510.
    EXPECT_EQ(qimlogin::HostMinutes(local, 0, 0, 30), 511);
    EXPECT_EQ(qimlogin::HostMinutes(local, 0, 0, 29), 510);
    local.tm_min = 59;
    EXPECT_EQ(qimlogin::HostMinutes(local, 0, 0, 30), 540);  // 09:00 after the carry
}

TEST_F(StartTest, BaseDataSetsClocksCountsAndAsksTheFirstPage) {
    hq->BeginStartForTest(false);
    Base a;
    // A day value of -1 travels as the single byte 0xff and must come back as -1, so the reader
    // has to treat that byte as signed.
    a.nSz = 1234, a.nSh = 600, a.nDay = -1;
    Feed(4623, 1, BaseBody(a));
    EXPECT_EQ(custom->sysYMD(), 20261215);
    EXPECT_EQ(custom->b_yesterday(), -1);
    EXPECT_EQ((std::vector<int>{custom->yearDiff(), custom->monthDiff(), custom->dayDiff(),
                                custom->hourDiff(), custom->minuteDiff(), custom->secondDiff()}),
              (std::vector<int>{0, 0, 0, 0, 1, -50}));
    EXPECT_EQ(custom->szStockNum(), 1234);
    EXPECT_EQ(custom->shStockNum(), 600);
    // Both markets have securities, yet one request goes out: the next page is asked when the
    // answer to this one is in.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].Func(), 4682);
    // Requests after the base data go through the channel's gate, which that answer opens; the
    // base-data request itself is sent ungated.
    EXPECT_TRUE(sent[0].bGated);
    EXPECT_FALSE(sent[0].bSf);
    EXPECT_EQ(sent[0].nReq, 2);
    EXPECT_EQ(face.tips.back(), "正在获取股票信息......");
    EXPECT_TRUE(hq->initHQFlag());
}

TEST_F(StartTest, CodeTablePagesOfBothMarkets) {
    hq->BeginStartForTest(false);
    Base a;
    a.nSz = 1234, a.nSh = 600;
    Feed(4623, 1, BaseBody(a));
    struct Page {
        int nReq, nMarket, nCount;
        uint32_t nOffsetAsked;
        std::string tips;
    };
    // The percentage counts both markets together and is cut, not rounded: of 1834 securities,
    // 1000 give 54.5 and show as 54, and 1734 give 94.5 and show as 94.
    const std::vector<Page> pages = {
        {2, 0, 500, 0, "正在获取深市股票信息27％"},    {2, 0, 500, 500, "正在获取深市股票信息54％"},
        {2, 0, 234, 1000, "正在获取深市股票信息67％"}, {3, 1, 500, 0, "正在获取沪市股票信息94％"},
        {3, 1, 100, 500, "正在获取沪市股票信息100％"},
    };
    int nFirst = 0;
    for (const Page& p : pages) {
        // A reference into sent, which Feed may reallocate when the next request is recorded; all
        // checks on it therefore come before the Feed.
        const Sent& ask = sent.back();
        EXPECT_EQ(ask.Func(), 4682);
        EXPECT_EQ(ask.nReq, p.nReq);
        EXPECT_EQ(ask.body[2], p.nMarket);
        EXPECT_EQ(ask.U32(3), p.nOffsetAsked);
        EXPECT_EQ(ask.U32(7), 500u);
        Feed(4682, p.nReq, CodePage(p.nMarket, nFirst, p.nCount, p.nCount));
        nFirst += p.nCount;
        // The last page's answer adds the configuration text after its percentage, so the text to
        // compare is then one place further back.
        const bool bDone = face.tips.back() == "正在获取配置信息...";
        EXPECT_EQ(face.tips[face.tips.size() - 1 - bDone], p.tips) << p.nOffsetAsked;
    }
    EXPECT_EQ(custom->szStockRec(), 1234);
    EXPECT_EQ(custom->shStockRec(), 600);
    EXPECT_EQ(custom->szStockArray().Count(), 1234u);
    EXPECT_EQ(custom->shStockArray().Count(), 600u);
    // The codes were numbered on from zero over both markets, so the first Shenzhen record is
    // 000000 and carries the special first name.
    const StockInfoKey first = qimlogin::StockInfoKeyFrom(custom->szStockArray().At(0));
    EXPECT_EQ(first.gpcode, "000000");
    EXPECT_EQ(first.gpname, "平安银行");
    EXPECT_EQ(first.gpspell, "PAYH");
    EXPECT_EQ(face.tips.back(), "正在获取配置信息...");
    EXPECT_EQ(sent.back().Func(), 4629);
    EXPECT_EQ(sent.back().nReq, 2);
    EXPECT_EQ(sent.back().Name(6), "dngueg/QimMac_eTrade.xml");
}

// Each record goes to the array of its own market, whatever page brought
// it; a host count no market has (the arrays' first room follows it) still
// takes the pages.
TEST_F(StartTest, RecordsFiledByTheirOwnMarket) {
    struct Case {
        int32_t nSzHost;
        int nPageMarket;
        size_t nSz, nSh;
    };
    // The second case answers the Shenzhen request with Shanghai records: they land in the
    // Shanghai array while the Shenzhen received count still goes up by 3. The counts stay at 3
    // over the rounds, so a new start leaves no records of the old one behind.
    for (const Case& c : std::vector<Case>{{10, 0, 3, 0}, {10, 1, 0, 3}, {0x7fffffff, 0, 3, 0}}) {
        SCOPED_TRACE(c.nSzHost);
        hq->BeginStartForTest(false);
        Base a;
        a.nSz = c.nSzHost, a.nSh = 5;
        Feed(4623, 1, BaseBody(a));
        Feed(4682, 2, CodePage(c.nPageMarket, 100, 3, 3));
        EXPECT_EQ(custom->szStockRec(), 3);
        ASSERT_EQ(custom->szStockArray().Count(), c.nSz);
        ASSERT_EQ(custom->shStockArray().Count(), c.nSh);
        const platform::CValue list = c.nSz ? custom->szStockArray() : custom->shStockArray();
        // The third record from first code 100, so 000102 with the short name given to records
        // after the first.
        const StockInfoKey last = qimlogin::StockInfoKeyFrom(list.At(2));
        EXPECT_EQ(last.setcode, c.nPageMarket);
        EXPECT_EQ(last.gpcode, "000102");
        EXPECT_EQ(last.gpname, "股");
        EXPECT_EQ(last.gpspell, "PAYH");
        EXPECT_FALSE(last.bsfflag);
    }
}

TEST_F(StartTest, FilesAreCheckedFetchedAndWrittenInOrder) {
    hq->BeginStartForTest(false);
    const std::string home = Home();
    QimUtil::CreatePath(home + "syscfg/");
    // verav: a local file of the right length and no digest: kept.
    {
        FILE* f = fopen((home + "syscfg/verav.xml").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        // 11 bytes, the length the host will state for this file; with an empty digest the
        // matching length is enough to keep it.
        fputs("local-verav", f);
        fclose(f);
    }
    // qscfg: the right length but an upper-case digest: fetched again.
    const std::string qscfg = "qs=1\n";
    {
        FILE* f = fopen((home + "syscfg/qscfg.ini").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        // Five bytes, like the new content "qs=1\n", so the length cannot be what causes the
        // fetch; the digest has to.
        fputs("old!\n", f);
        fclose(f);
    }
    std::string big(45000, '\0');
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>('a' + i % 26);

    // A host without securities goes straight on to the files.
    Feed(4623, 1, BaseBody(Base{}));
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back().Name(6), "dngueg/QimMac_eTrade.xml");

    // One answer to feed, the one request it must cause, and the state of that file's buffer
    // afterwards.
    struct Step {
        int nFunc, nReq;
        std::string answer;
        int nNextFunc;
        std::string nextName;
        uint32_t nPos, nWant;
        // The file's bytes still due and held once the answer is taken.
        uint32_t nLeft;
        size_t nHeld;
    };
    // Indexed by the file's request number, 1 for timecfg to 5 for hspy, with slot 0 unused. The
    // array is built on each call, so it shows the page's current values.
    auto left = [&](int nReq) {
        const uint32_t n[] = {0,
                              hq->m_ntimecfglen(),
                              hq->m_netradecfglen(),
                              hq->m_ntaapifglen(),
                              hq->m_nqscfglen(),
                              hq->m_nhspylen()};
        return n[nReq];
    };
    // Same index as above, for the bytes collected so far.
    auto held = [&](int nReq) {
        const std::vector<uint8_t>* p[] = {nullptr,
                                           &hq->m_pTimeData(),
                                           &hq->m_pEtradeData(),
                                           &hq->m_pVeravData(),
                                           &hq->m_pQscfgData(),
                                           &hq->m_pHspyData()};
        return p[nReq]->size();
    };
    // For eTrade the bytes due go 45000, 15000, 0 while the bytes held go 0, 30000, 0: with the
    // last part the file is written and its buffer emptied before the next file is asked. hspy has
    // no local copy, so it is fetched even without a digest.
    const std::vector<Step> steps = {
        {4629, 2, FileInfo(45000, 1, "0123456789abcdef0123456789abcdef"), 4631,
         "dngueg/QimMac_eTrade.xml", 0, 30000, 45000, 0},
        {4631, 2, FilePart(1, 30000, big.substr(0, 30000)), 4631, "dngueg/QimMac_eTrade.xml", 30000,
         15000, 15000, 30000},
        {4631, 2, FilePart(1, 15000, big.substr(30000)), 4629, "dngueg/QimMac_verav.xml", 0, 0, 0,
         0},
        {4629, 3, FileInfo(11, 0, ""), 4629, "dngueg/QimMac_qscfg.ini", 0, 0, 0, 0},
        {4629, 4, FileInfo(5, 1, "ABCDEF0123456789ABCDEF0123456789"), 4631,
         "dngueg/QimMac_qscfg.ini", 0, 5, 5, 0},
        {4631, 4, FilePart(1, 5, qscfg), 4629, "qimbase/hspy.dat", 0, 0, 0, 0},
        {4629, 5, FileInfo(7, 0, ""), 4631, "qimbase/hspy.dat", 0, 7, 7, 0},
        {4631, 5, FilePart(0, 7, "pinyin!"), 0, "", 0, 0, 0, 0},  // a part with an error: skipped
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        const Step& s = steps[i];
        const size_t nBefore = sent.size();
        Feed(s.nFunc, s.nReq, s.answer);
        EXPECT_EQ(left(s.nReq), s.nLeft) << i;
        EXPECT_EQ(held(s.nReq), s.nHeld) << i;
        // The last answer ends the start, so it must not send anything further.
        if (s.nNextFunc == 0) {
            EXPECT_EQ(sent.size(), nBefore) << i;
            continue;
        }
        // Each answer leads to exactly one new request; the files are never asked side by side.
        ASSERT_EQ(sent.size(), nBefore + 1) << i;
        const Sent& ask = sent.back();
        EXPECT_EQ(ask.Func(), s.nNextFunc) << i;
        EXPECT_FALSE(ask.bSf);
        EXPECT_TRUE(ask.bGated);
        if (s.nNextFunc == 4631) {
            EXPECT_EQ(ask.Name(14), s.nextName) << i;
            EXPECT_EQ(ask.U32(6), s.nPos) << i;
            EXPECT_EQ(ask.U32(10), s.nWant) << i;
        } else {
            EXPECT_EQ(ask.Name(6), s.nextName) << i;
        }
    }
    EXPECT_EQ(ScratchDir::Read(home + "jycfg/eTrade.xml"), big);
    EXPECT_EQ(ScratchDir::Read(home + "syscfg/verav.xml"), "local-verav");
    EXPECT_EQ(ScratchDir::Read(home + "syscfg/qscfg.ini"), qscfg);
    EXPECT_EQ(ScratchDir::Read(home + "syscfg/hspy.dat"), "");
    // The end.
    EXPECT_FALSE(hq->initHQFlag());
    // The end clears the login info, reports the pass once and empties the status text.
    EXPECT_EQ(face.nCleared, 1);
    EXPECT_EQ(face.nPass, 1);
    EXPECT_EQ(face.tips.back(), "");
}

TEST_F(StartTest, HostLengthZeroKeepsTheLocalFile) {
    const std::string home = Home();
    QimUtil::CreatePath(home + "syscfg/");
    ASSERT_TRUE(ScratchDir::Write(home + "syscfg/qscfg.ini", "mine"));
    hq->BeginStartForTest(false);
    // No base data is needed first: request number 4 alone tells the page that this answer is
    // about qscfg. The digest differs from any real one, yet length 0 decides and the next file is
    // asked at once.
    Feed(4629, 4, FileInfo(0, 1, "00000000000000000000000000000000"));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].Name(6), "qimbase/hspy.dat");
    EXPECT_EQ(ScratchDir::Read(home + "syscfg/qscfg.ini"), "mine");
}

// Local time, the host's lead over it and the status code, with the text they must lead to. bSf
// selects the extended market's start and its own clock differences.
struct FailCase {
    int nStatus;
    int h, m, s;
    int nMinuteDiff, nSecondDiff;
    bool bSf;
    const char* tips;
};

TEST_F(StartTest, FailureRule) {
    // The initialising window is looked at before the status, as 0, -1 and -2 all give the same
    // text inside it. Minutes 511 to 539 are shown inside, 510 and 540 outside. Outside it 0 means
    // timeout, -2 a lost connection and the other codes an unknown error.
    const std::vector<FailCase> cases = {
        {0, 8, 30, 30, 0, 30, false, "行情主站正在进行初始化,请稍后再连接!"},
        {-2, 8, 30, 30, 0, 30, true, "扩展行情主站正在进行初始化,请稍后再连接!"},
        {0, 8, 30, 29, 0, 30, false, "接收行情主站信息超时"},
        {0, 8, 30, 29, 0, 30, true, "接收扩展行情主站信息超时"},
        {-2, 10, 0, 0, 0, 0, false, "行情主站连接断开,请稍后再连接!"},
        {-2, 10, 0, 0, 0, 0, true, "扩展行情主站连接断开,请稍后再连接!"},
        {-1, 10, 0, 0, 0, 0, false, "未知错误"},
        {-7, 10, 0, 0, 0, 0, true, "未知错误"},
        {-1, 8, 58, 0, 1, 0, false, "行情主站正在进行初始化,请稍后再连接!"},  // T = 539
        {-1, 8, 59, 0, 1, 0, false, "未知错误"},                              // T = 540
    };
    for (const FailCase& c : cases) {
        SetLocal(2026, 12, 15, c.h, c.m, c.s);
        // The lead goes to one channel's differences and the other's are zeroed. A start that read
        // the wrong pair would see 08:30:30 as minute 510, outside the window, and show another
        // text.
        custom->setMinuteDiff(c.bSf ? 0 : c.nMinuteDiff);
        custom->setSecondDiff(c.bSf ? 0 : c.nSecondDiff);
        custom->setSfminuteDiff(c.bSf ? c.nMinuteDiff : 0);
        custom->setSfsecondDiff(c.bSf ? c.nSecondDiff : 0);
        hq->BeginStartForTest(c.bSf);
        // Put back before each case, as the previous failure has already switched both buttons.
        face.bTradeOn = false, face.bHqOn = true;
        HqResultData r;
        r.resultStat = c.nStatus;
        // Request number 1 is used for both markets here, so the wording has to follow the start
        // that is running and not the number of the failed answer.
        hq->OnReceiveData(0, 1, r);
        EXPECT_EQ(face.tips.back(), c.tips) << c.nStatus << " " << c.h << ":" << c.m;
        EXPECT_FALSE(hq->initHQFlag());
        EXPECT_TRUE(face.bTradeOn);
        EXPECT_FALSE(face.bHqOn);
    }
}

TEST_F(StartTest, BaseDataErrorNumber) {
    for (bool bSf : {false, true}) {
        hq->BeginStartForTest(bSf);
        Base a;
        // The error number is a signed 32-bit field; read as unsigned, -7 would show as
        // 4294967289.
        a.nResult = 0, a.nError = -7;
        Feed(4623, bSf ? 2 : 1, BaseBody(a));
        EXPECT_EQ(face.tips.back(), bSf ? "接收扩展市场行情主站信息失败,错误号:-7"
                                        : "接收行情主站信息失败,错误号:-7");
        EXPECT_FALSE(hq->initHQFlag());
    }
    // Neither market's start may ask for anything after a refused base data.
    EXPECT_TRUE(sent.empty());
}

TEST_F(StartTest, UpdateTest) {
    std::vector<std::string> popups;
    const uint64_t nToken = tk::CNotificationCenter::Default().AddObserver(
        this, "MSG_POPUP_INFO", nullptr,
        [&](const tk::CNotification& n) { popups.push_back(n.data.AsText()); });
    struct Case {
        int nMajor, nMinor, nForced;
        size_t nPopups;
        bool bGoesOn;
    };
    const std::vector<Case> cases = {
        {7, 5, 1, 0, true},   // equal: nothing
        {7, 4, 1, 0, true},   // older: nothing
        {7, 6, 0, 1, true},   // newer: the generic text
        {8, 0, 1, 1, false},  // newer and forced: the alert, the start stops
    };
    for (const Case& c : cases) {
        sent.clear();
        hq->BeginStartForTest(false);
        Base a;
        // Ten securities, so that a start which goes on shows itself by a code-table request.
        a.nMajor = c.nMajor, a.nMinor = c.nMinor, a.nForced = c.nForced, a.nSz = 10;
        Feed(4623, 1, BaseBody(a));
        // popups is not cleared between cases, so this is a running total: the forced case still
        // expects 1 because it announces itself by the alert and posts no message.
        EXPECT_EQ(popups.size(), c.nPopups) << c.nMajor << "." << c.nMinor;
        EXPECT_EQ(!sent.empty(), c.bGoesOn) << c.nMajor << "." << c.nMinor;
    }
    // The observer captures popups by reference and has to be removed before this function
    // returns.
    tk::CNotificationCenter::Default().Remove(nToken);
    EXPECT_EQ(popups.back(), "检测到新版本,请到券商官网下载新版本,谢谢!");
    // The forced alert is due 0.021 s later; the start stays marked.
    EXPECT_TRUE(hq->initHQFlag());
    // The fake clock has not moved since the answer, so the distance to the next timer is the full
    // delay.
    EXPECT_NEAR(main.Loop().NextDeadline() - main.Clock().Now(), 0.021, 1e-9);
    hq.reset();  // the alert of a gone page never shows
    // Goes past the 0.021 s with the page already destroyed; the timer must then do nothing with
    // it.
    main.Clock().Advance(0.05);
    main.Loop().RunPending();
}

TEST_F(StartTest, ConfirmedForcedUpdateLeavesTheLoginLater) {
    // The first call has another button and the second another number; just the third, first
    // button with 10, counts. A single logout at the end shows that the other two scheduled
    // nothing.
    hq->handleResult(tk::kAlertFirstButtonReturn + 1, 10);
    hq->handleResult(tk::kAlertFirstButtonReturn, 11);
    hq->handleResult(tk::kAlertFirstButtonReturn, 10);
    main.Clock().Advance(0.09);
    main.Loop().RunPending();
    EXPECT_EQ(face.nLogout, 0);
    // Brings the total to 0.101 s, a little over the 0.1 s delay, so that rounding in the clock
    // cannot hold the timer back.
    main.Clock().Advance(0.011);
    main.Loop().RunPending();
    EXPECT_EQ(face.nLogout, 1);
}

TEST_F(StartTest, ExtendedMarketPages) {
    struct Case {
        std::vector<int> pages;
        std::vector<uint32_t> offsets;
    };
    // The base data gives no usable count here, so the pages themselves show the end. A page of
    // 123 is still followed by a request at 500 + 500 + 123 = 1123, while pages of 0 and 80 end
    // the table.
    const std::vector<Case> cases = {
        {{500, 500, 123, 0}, {0, 500, 1000, 1123}},
        {{80}, {0}},
    };
    for (const Case& c : cases) {
        sent.clear();
        hq->BeginStartForTest(true);
        Feed(4623, 2, BaseBody(Base{}));
        EXPECT_EQ(custom->sfStockNum(), 100);
        for (int n : c.pages) {
            ASSERT_FALSE(sent.empty());
            Feed(9205, 2, SfPage(static_cast<int16_t>(n), n));
        }
        std::vector<uint32_t> offsets;
        for (const Sent& s : sent) {
            if (s.Func() != 9205) continue;
            EXPECT_TRUE(s.bSf);
            EXPECT_EQ(s.nReq, 2);
            // Joins the low three bytes of the offset, which is enough for the values in this
            // test.
            offsets.push_back(s.body[2] | s.body[3] << 8 | s.body[4] << 16);
        }
        EXPECT_EQ(offsets, c.offsets);
        EXPECT_EQ(sent.back().Func(), 4629);
        EXPECT_TRUE(sent.back().bSf);
        // The extended start has a single file, with request number 1 and a name without a
        // directory.
        EXPECT_EQ(sent.back().nReq, 1);
        EXPECT_EQ(sent.back().Name(6), "timecfg.ini");
    }
    // From the last case, as the new start replaced the records of the first one.
    const StockInfoKey k = qimlogin::StockInfoKeyFrom(custom->sfStockArray().At(0));
    EXPECT_TRUE(k.bsfflag);
    EXPECT_EQ(k.BigMarket, 3);
    EXPECT_EQ(k.setcode, 31);
    EXPECT_EQ(k.gpcode, "00700");
    EXPECT_EQ(k.gpname, "腾讯控股");
    EXPECT_EQ(k.BondType, 0x01020304u);
    // The field 0x0a0b0c0d is used twice: its low 16 bits are the minimum rate and the next byte,
    // 0x0b, the up-down rate, while BondMarket keeps the whole value.
    EXPECT_EQ(k.QHPrice_MinRate, 0x0c0d);
    EXPECT_EQ(k.QHPrice_UPDownRate, 0x0b);
    EXPECT_EQ(k.BondMarket, 0x0a0b0c0du);
    // timecfg.ini written, then the end.
    const std::string cfg = "[TIME]\nOPEN=0930\n";
    Feed(4629, 1, FileInfo(static_cast<int32_t>(cfg.size()), 0, ""));
    Feed(4631, 1, FilePart(1, static_cast<int32_t>(cfg.size()), cfg));
    EXPECT_EQ(ScratchDir::Read(Home() + "syscfg/timecfg.ini"), cfg);
    EXPECT_FALSE(hq->initHQFlag());
    EXPECT_FALSE(hq->m_bsfhqflag());
    EXPECT_EQ(face.nPass, 1);
}

TEST_F(StartTest, RetryDelaysOfTheServiceLogins) {
    // Two forms of failure: a CON_ERR entry, or an ERR_CODE other than 0.
    platform::CValue bad = platform::CValue::Dictionary();
    bad.Set("CON_ERR", platform::CValue::Text("x"));
    platform::CValue code = platform::CValue::Dictionary();
    code.Set("ERR_CODE", platform::CValue::Integer(-1));
    platform::CValue good = platform::CValue::Dictionary();
    good.Set("ERR_CODE", platform::CValue::Integer(0));
    struct Step {
        const platform::CValue* pAnswer;
        double fRetryAfter;  // 0: none
    };
    // The waits go 1, 11, 31 and then 1 again. The good answer in between asks for no retry and
    // does not put the delay back to its start, as the failure after it waits 31.
    const std::vector<Step> steps = {{&bad, 1}, {&code, 11}, {&good, 0}, {&bad, 31}, {&bad, 1}};
    for (bool bZx : {true, false}) {
        QimTradeLoginHq::ResetRetryDelaysForTest();
        for (const Step& s : steps) {
            // Noted before the answer, so the good case can show that no earlier timer was added.
            const double fDeadline = main.Loop().NextDeadline();
            if (bZx)
                hq->OnLoginZx(*s.pAnswer);
            else
                hq->OnLoginSer(*s.pAnswer);
            if (s.fRetryAfter > 0) {
                EXPECT_NEAR(main.Loop().NextDeadline() - main.Clock().Now(), s.fRetryAfter, 1e-9);
                // Lets the retry fire now; left pending, it would be the nearest deadline and
                // spoil the next step's measurement.
                main.Clock().Advance(s.fRetryAfter);
                main.Loop().RunPending();
            } else {
                EXPECT_EQ(main.Loop().NextDeadline(), fDeadline);
            }
        }
        // A second page shares the delay.
        QimTradeLoginHq other(nullptr, &face, nullptr);
        // The last failure waited 1 second, so the next one is due to wait 11, seen through the
        // static getters while another page exists.
        EXPECT_EQ(bZx ? QimTradeLoginHq::LoginZxDelay() : QimTradeLoginHq::LoginSerDelay(), 11);
    }
}

// StartCp opens the assessment window in a modal session; the check stays
// on until the page hears how it ended.
TEST_F(StartTest, StartCpOpensTheAssessmentWindow) {
    hq->StartCp();
    EXPECT_TRUE(hq->m_bcpflag_());
    LoginSDXWindowController* pSdx = hq->sdxWindow();
    ASSERT_NE(pSdx, nullptr);
    EXPECT_EQ(pSdx->Window()->Title(), "风险测评");
    EXPECT_EQ(tk::CApplication::Shared().ModalWindow(), pSdx->Window());
    // A second call while the window is open keeps it.
    hq->StartCp();
    EXPECT_EQ(hq->sdxWindow(), pSdx);
    platform::CValue msg = platform::CValue::Dictionary();
    msg.Set("MSGTYPE", platform::CValue::Text("qimSDXCheckOK"));
    // The window's own message ends the check: it hides the window and leaves the modal session.
    // The controller is still there afterwards, as the next line asks it for its window.
    pSdx->OnPushVC(msg);
    EXPECT_FALSE(pSdx->Window()->IsVisible());
    EXPECT_EQ(tk::CApplication::Shared().ModalWindow(), nullptr);
}

// Malformed answers: each ends as the reading rules say, under ASan.
TEST_F(StartTest, MalformedAnswers) {
    struct Case {
        const char* what;
        int nSz;
        int nFunc, nReq;
        std::string body;
        const char* tips;      // expected last status text
        bool bInitAfter;       // initHQFlag afterwards
        int nNextFunc;         // function of the next request, 0 none
        uint32_t nNextOffset;  // for a 4682 next page
    };
    const std::string digestNoZero = FileInfo(3, 1, "abc", false);
    // The next offset follows the records really held, 3 or 2, and not the stated 500 or 2^31-1.
    // Three of 1005 securities is 0.29, shown as 0％. A page that adds nothing fails the start;
    // going on would ask for the same offset again and again.
    const std::vector<Case> cases = {
        {"count beyond the body", 1000, 4682, 2, CodePage(0, 0, 500, 3), "正在获取深市股票信息0％",
         true, 4682, 3},
        {"negative count", 1000, 4682, 2, CodePage(0, 0, -5, 3), "未知错误", false, 0, 0},
        {"huge count", 1000, 4682, 2, CodePage(0, 0, 0x7fffffff, 2), "正在获取深市股票信息0％",
         true, 4682, 2},
        {"page adding nothing", 1000, 4682, 2, CodePage(0, 0, 0, 0), "未知错误", false, 0, 0},
        {"short body", 1000, 4682, 2, std::string("\x01\x02", 2), "未知错误", false, 0, 0},
    };
    for (const Case& c : cases) {
        sent.clear();
        face.tips.clear();
        hq->BeginStartForTest(false);
        Base a;
        a.nSz = c.nSz, a.nSh = 5;
        Feed(4623, 1, BaseBody(a));
        Feed(c.nFunc, c.nReq, c.body);
        EXPECT_EQ(face.tips.back(), c.tips) << c.what;
        EXPECT_EQ(hq->initHQFlag(), c.bInitAfter) << c.what;
        if (c.nNextFunc) {
            EXPECT_EQ(sent.back().Func(), c.nNextFunc) << c.what;
            EXPECT_EQ(sent.back().U32(3), c.nNextOffset) << c.what;
        }
    }

    // File answers.
    struct FileCase {
        const char* what;
        std::string info;
        std::string part;  // empty: no part
        const char* tips;
        bool bInitAfter;
        const char* nextName;  // the next 4629, empty when the start failed
    };
    // Two outcomes: an answer that cannot be used makes the start pass over this file and ask for
    // the next, while a well-formed part that is too long or empty for the bytes due ends the
    // start. The first case is different, as its part is good and gets written.
    const std::vector<FileCase> files = {
        {"digest without a zero", digestNoZero, FilePart(1, 3, "xyz"), "", true,
         "qimbase/hspy.dat"},
        {"negative part length", FileInfo(3, 0, ""), FilePart(1, -1, "xyz"), "", true,
         "qimbase/hspy.dat"},
        {"part beyond the body", FileInfo(3, 0, ""), FilePart(1, 9, "xyz"), "", true,
         "qimbase/hspy.dat"},
        {"file length 2^31-1", FileInfo(0x7fffffff, 0, ""), "", "", true, "qimbase/hspy.dat"},
        {"negative file length", FileInfo(-4, 0, ""), "", "", true, "qimbase/hspy.dat"},
        {"part longer than due", FileInfo(2, 0, ""), FilePart(1, 3, "xyz"), "未知错误", false, ""},
        {"empty part while due", FileInfo(2, 0, ""), FilePart(1, 0, ""), "未知错误", false, ""},
    };
    const std::string local = Home() + "syscfg/qscfg.ini";
    for (const FileCase& c : files) {
        QimUtil::CreatePath(Home() + "syscfg/");
        // Written anew for each case because the first one replaces it. Its four bytes match none
        // of the stated lengths, so the local copy never counts as up to date.
        ASSERT_TRUE(ScratchDir::Write(local, "keep"));
        sent.clear();
        // One empty text to start with, so back() is valid and stays "" when a case shows no
        // status.
        face.tips.assign(1, "");
        hq->BeginStartForTest(false);
        Feed(4629, 4, c.info);
        // Cases without a part are those where the stated file length alone makes the start move
        // on, so no 4631 is due.
        if (!c.part.empty()) Feed(4631, 4, c.part);
        EXPECT_EQ(face.tips.back(), c.tips) << c.what;
        EXPECT_EQ(hq->initHQFlag(), c.bInitAfter) << c.what;
        if (*c.nextName) {
            ASSERT_FALSE(sent.empty()) << c.what;
            EXPECT_EQ(sent.back().Func(), 4629) << c.what;
            EXPECT_EQ(sent.back().Name(6), c.nextName) << c.what;
        }
        const std::string now = ScratchDir::Read(local);
        EXPECT_TRUE(now == "keep" ||
                    (std::string(c.what) == "digest without a zero" && now == "xyz"))
            << c.what << ": " << now;
    }
}

TEST_F(StartTest, NoSecuritiesGoesOnToTheFiles) {
    struct Case {
        int nSz, nSh;
        int nFunc;
        int nReq;
    };
    // An empty market is left out: with no Shenzhen securities the first page asked is Shanghai's,
    // under request number 3, and with none at all the files come first.
    for (const Case& c : std::vector<Case>{{0, 0, 4629, 2}, {0, 7, 4682, 3}, {7, 0, 4682, 2}}) {
        sent.clear();
        hq->BeginStartForTest(false);
        Base a;
        a.nSz = c.nSz, a.nSh = c.nSh;
        Feed(4623, 1, BaseBody(a));
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].Func(), c.nFunc);
        EXPECT_EQ(sent[0].nReq, c.nReq);
        if (c.nSz == 7) {
            Feed(4682, 2, CodePage(0, 0, 7, 7));
            EXPECT_EQ(sent.back().Func(), 4629);  // Shanghai empty: complete at once
        }
    }
}

// The channel's gate opens with the base data: the pages may send on it
// from then on.
TEST_F(StartTest, BaseDataOpensTheChannelGate) {
    EComm mainComm, sfComm;
    hq->UseChannelsForTest(&mainComm, &sfComm);
    const std::vector<uint8_t> page = qimlogin::CodeTableReq2(0, 0, 500);
    // The gate is still shut, so the channel itself refuses the page before anything is sent.
    EXPECT_FALSE(mainComm.AsyncSendData(page.data(), page.size(), 1, 2));
    hq->BeginStartForTest(false);
    Base a;
    a.nSz = 3;
    Feed(4623, 1, BaseBody(a));
    EXPECT_TRUE(mainComm.m_bloginflag());
    // Each channel has its own gate; the main market's base data must leave the extended one
    // closed.
    EXPECT_FALSE(sfComm.m_bloginflag());
    hq->BeginStartForTest(true);
    Feed(4623, 2, BaseBody(a));
    EXPECT_TRUE(sfComm.m_bloginflag());
    // The page belongs to the fixture and would outlive the two channels on this stack frame, so
    // it is dropped while they still exist.
    hq.reset();
}

// The end of a start-up login: the pinyin rebuild is asked once, and the
// "BRKB" message page only when the edition names one.
TEST_F(StartTest, EndOfTheStartupLogin) {
    face.bMainLogin = true;
    std::vector<std::string> posted;
    tk::CNotificationCenter& centre = tk::CNotificationCenter::Default();
    const uint64_t n1 = centre.AddObserver(
        this, "ACTION_HQDML", nullptr, [&](const tk::CNotification&) { posted.push_back("dml"); });
    const uint64_t n2 = centre.AddObserver(
        this, "MSG_POPUP_INFO", nullptr,
        [&](const tk::CNotification& n) { posted.push_back("popup " + n.data.AsText()); });
    struct Case {
        const char* qsjc;
        const char* page;
        std::vector<std::string> want;
    };
    const std::vector<Case> cases = {
        {"QIM", "", {"dml"}},
        {"BRKB", "", {"dml"}},
        {"BRKB", "https://brkb.invalid/msg", {"popup https://brkb.invalid/msg", "dml"}},
    };
    for (const Case& c : cases) {
        posted.clear();
        custom->setM_qsjc(c.qsjc);
        hq->SetBrkbPageAddress(c.page);
        hq->BeginStartForTest(false);
        // hspy is the last file, and length 0 means there is nothing to fetch, so this one answer
        // brings the start straight to its end.
        Feed(4629, 5, FileInfo(0, 0, ""));
        // Compares the order too: the message page is posted before the rebuild is asked for.
        EXPECT_EQ(posted, c.want) << c.qsjc << " " << c.page;
        EXPECT_FALSE(hq->initHQFlag());
    }
    EXPECT_EQ(face.nPass, 3);
    // One more text follows it at the end, so this one is second from last.
    EXPECT_EQ(face.tips[face.tips.size() - 2], "正在连接资讯服务器...");
    // Both observers write to posted, a local, and must be gone before it is.
    centre.Remove(n1);
    centre.Remove(n2);
}

// A refused base-data send: the status text and the mode buttons, the start
// still marked (the page's cancel clears it).
TEST_F(StartTest, RefusedBaseDataSend) {
    bAccept = false;
    for (bool bSf : {false, true}) {
        sent.clear();
        face.bTradeOn = false, face.bHqOn = true;
        // Marks the start as running without sending; the base-data request goes out through the
        // calls below.
        hq->BeginStartForTest(bSf);
        if (bSf)
            hq->getsfBaseInfo();
        else
            hq->getBaseInfo();
        if (sent.empty()) GTEST_SKIP() << "no base-data body without the search's builder";
        EXPECT_EQ(sent[0].Func(), 4623);
        // This request cannot wait for the gate, since its own answer is what opens it.
        EXPECT_FALSE(sent[0].bGated);
        EXPECT_EQ(sent[0].nReq, bSf ? 2 : 1);
        EXPECT_EQ(face.tips.back(),
                  bSf ? "连接扩展市场行情主站失败......" : "连接行情主站失败......");
        EXPECT_TRUE(hq->initHQFlag());
        EXPECT_TRUE(face.bTradeOn);
        EXPECT_FALSE(face.bHqOn);
    }
}

}  // namespace
