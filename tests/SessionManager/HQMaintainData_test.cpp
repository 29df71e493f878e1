// Kept quote data without a network: the timers of each mode, the minute
// completion, tick derivation and its tails, the bid/ask levels a push may
// replace, the switch to refresh mode on a slow push, the field-mask values
// and the last daily bar that follow the snapshot, and malformed records
// that change nothing. Records are built here from their byte layouts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "SessionManager/HQDataMaintain.h"
#include "platform/Clock.h"
#include "tests/SessionManager/CoreFixture.h"
#include "tests/support/ScratchDir.h"

namespace {

using namespace qim::mobile;

template <typename T>
void Put(std::string* s, size_t n, T v) {
    std::memcpy(&(*s)[n], &v, sizeof v);
}
template <typename T>
T Get(const std::string& s, size_t n) {
    T v;
    std::memcpy(&v, s.data() + n, sizeof v);
    return v;
}
template <typename T>
T GetA(const TClibArray<BYTE>& a, size_t n) {
    T v;
    std::memcpy(&v, a.GetData() + n, sizeof v);
    return v;
}

int LocalDateOf(int64_t t) {
    time_t tt = static_cast<time_t>(t);
    struct tm tmv {};
    localtime_r(&tt, &tmv);
    return (tmv.tm_year + 1900) * 10000 + (tmv.tm_mon + 1) * 100 + tmv.tm_mday;
}

// The snapshot values a test sets.
struct Snap {
    int nDate = 0;
    int nTime = 95900;
    float fClose = 10, fOpen = 10.1f, fHigh = 10.6f, fLow = 9.9f, fNow = 10.5f;
    int nValue32 = 77;
    int nVol = 1000;
    int nRestVol = 0;
    float fAverage = 10.4f;
};

// A combined-quote answer: one snapshot and the levels.
std::string CombAnswer(const Snap& s, int nMarket, const char* pszCode, int nLevels) {
    std::string a(96 + 120 + 20 * nLevels, '\0');
    a[0] = 1;
    a[5] = static_cast<char>(nLevels);
    Put<int16_t>(&a, 8, static_cast<int16_t>(nMarket));
    std::memcpy(&a[10], pszCode, std::strlen(pszCode));
    const size_t p = 96;
    Put<int32_t>(&a, p + 0, s.nDate);
    Put<int32_t>(&a, p + 4, s.nTime);
    Put<float>(&a, p + 12, s.fClose);
    Put<float>(&a, p + 16, s.fOpen);
    Put<float>(&a, p + 20, s.fHigh);
    Put<float>(&a, p + 24, s.fLow);
    Put<float>(&a, p + 28, s.fNow);
    Put<int32_t>(&a, p + 32, s.nValue32);
    Put<int32_t>(&a, p + 36, s.nVol);
    Put<int32_t>(&a, p + 54, s.nRestVol);
    Put<float>(&a, p + 94, s.fAverage);
    for (int i = 0; i < nLevels; ++i)
        Put<float>(&a, 216 + 20 * i, 100.0f + i);  // a level's first price
    return a;
}

// A quote record (push 111 or 4680 answer).
std::string QuoteRecord(const Snap& s, int nMarket, const char* pszCode, int nLevels,
                        float fLevelBase = 200.0f) {
    std::string r(99 + 20 * nLevels, '\0');
    Put<int16_t>(&r, 0, static_cast<int16_t>(nMarket));
    std::memcpy(&r[2], pszCode, std::strlen(pszCode));
    r[24] = static_cast<char>(nLevels);
    Put<int32_t>(&r, 35, s.nTime);
    Put<float>(&r, 43, s.fClose);
    Put<float>(&r, 47, s.fOpen);
    Put<float>(&r, 51, s.fHigh);
    Put<float>(&r, 55, s.fLow);
    Put<float>(&r, 59, s.fNow);
    Put<int32_t>(&r, 63, s.nValue32);
    Put<int32_t>(&r, 67, s.nVol);
    Put<int32_t>(&r, 71, s.nRestVol);
    for (int i = 0; i < nLevels; ++i)
        Put<float>(&r, 99 + 20 * i, fLevelBase + i);
    return r;
}

// A minute answer of n entries (minute 570 + i, Now 10, Average 10,
// volume 40, value 1).
std::string MinuteAnswer(int n, bool bAttach) {
    std::string a(35 + 18 * n + (bAttach ? 120 : 0), '\0');
    a[28] = bAttach ? 1 : 0;
    Put<uint16_t>(&a, 33, static_cast<uint16_t>(n));
    for (int i = 0; i < n; ++i) {
        const size_t e = 35 + 18 * i;
        Put<int16_t>(&a, e, static_cast<int16_t>(570 + i));
        Put<float>(&a, e + 2, 10.0f);
        Put<float>(&a, e + 6, 10.0f);
        Put<int32_t>(&a, e + 10, 40);
        Put<int32_t>(&a, e + 14, 1);
    }
    return a;
}

// A tick answer of n entries (volume 10 + i), with or without the block.
std::string TickAnswer(int n, bool bAttach) {
    std::string a(39 + 18 * n + (bAttach ? 120 : 0), '\0');
    a[28] = bAttach ? 1 : 0;
    Put<uint16_t>(&a, 29, static_cast<uint16_t>(n));
    Put<int32_t>(&a, 35, n);
    for (int i = 0; i < n; ++i) {
        Put<int32_t>(&a, 39 + 18 * i, 34200 + i);
        Put<int32_t>(&a, 39 + 18 * i + 8, 10 + i);
    }
    if (bAttach) a[39 + 18 * n] = 'N';  // the block's name
    return a;
}

std::string TickRequest(int nWanted, bool bAttach) {
    std::string r(46, '\0');
    Put<uint16_t>(&r, 0, 4655);
    Put<int16_t>(&r, 2, 1);
    std::memcpy(&r[4], "600000", 6);
    Put<uint16_t>(&r, 34, static_cast<uint16_t>(nWanted));
    r[36] = bAttach ? 1 : 0;
    return r;
}

const BYTE* B(const std::string& s) {
    return reinterpret_cast<const BYTE*>(s.data());
}

// A core with the system configuration and a record of the timers.
class TimerCore : public FakeAppCore {
public:
    qim::mobile::ILocalCfg* GetSystemCfg() override { return m_pCfg; }
    uint32_t SetTimer(int nInterval, qim::mobile::IMBTimer*, bool) override {
        m_intervals.push_back(nInterval);
        return static_cast<uint32_t>(m_intervals.size());
    }
    qim::mobile::ILocalCfg* m_pCfg = nullptr;
    std::vector<int> m_intervals;
};

class MaintainDataTest : public ::testing::Test {
protected:
    // The service over the configuration; the kept stock of the security.
    void Make(const std::string& mode, int nLX = 2, const char* pszCode = "600000",
              int nMarket = 1) {
        // A file of its own each time: the model keeps what it opened.
        const std::string path = m_dir.Path() + "syscfg" + std::to_string(++m_nCfg) + ".json";
        ASSERT_TRUE(ScratchDir::Write(
            path, "{\"Public\":{\"UseHQDataMaintain\":1},\"HQ\":{" +
                      (mode.empty() ? std::string() : "\"HQMaintainMode\":" + mode) + "}}"));
        m_core.m_pCfg = m_core.Model().OpenCfg(path.c_str(), CfgType_Json, TRUE);
        ASSERT_NE(m_core.m_pCfg, nullptr);
        // The default sessions 09:30-11:30 and 13:00-15:00 only.
        ASSERT_TRUE(ScratchDir::Write(m_dir.Path() + "timecfg.ini", "\n"));
        HQProcessTimeTable().Read((m_dir.Path() + "timecfg.ini").c_str());
        m_pSvc = new CHQDataMaintainSvr(nullptr, &m_core);
        m_core.m_intervals.clear();
        m_pSvc->SubscribeStock(pszCode, nMarket, nLX, "");
        m_pStock = m_pSvc->FindStock(pszCode, nMarket);
        ASSERT_NE(m_pStock.Get(), nullptr);
    }
    void TearDown() override {
        m_pStock.Reset();
        delete m_pSvc;
        platform::SetCurrentClock(m_pOldClock);
    }
    // The wall clock at a moment of the market's day (UTC+8).
    void AtMarketTime(int nHour, int nMinute) {
        m_clock.SetWallMs((kDay + (nHour - 8) * 3600LL + nMinute * 60LL) * 1000);
    }
    int64_t Now() const { return m_clock.WallSeconds(); }
    // The first combined quote (path A) with today's date.
    void KeepComb(Snap s, int nLevels = 5, const char* pszCode = "600000", int nMarket = 1) {
        s.nDate = LocalDateOf(Now());
        m_comb = CombAnswer(s, nMarket, pszCode, nLevels);
        std::string req(42, '\0');
        m_pStock->GetNewHq(B(req), B(m_comb) + 8, B(m_comb) + 96, B(m_comb),
                           static_cast<int>(m_comb.size()), 4650);
        ASSERT_TRUE(m_pStock->IsHQInfoSet());
    }
    std::string HQInfo() {
        TClibArray<BYTE> a;
        const int n = m_pStock->GetHQInfo(a);
        return std::string(reinterpret_cast<const char*>(a.GetData()), n);
    }

    static constexpr int64_t kDay = 1699920000;  // 2023-11-14 00:00 UTC
    ScratchDir m_dir;
    platform::CFakeClock m_clock{1000.0, kDay * 1000};
    platform::IClock* m_pOldClock = platform::SetCurrentClock(&m_clock);
    TimerCore m_core;
    CHQDataMaintainSvr* m_pSvc = nullptr;
    CMaintainDataPtr m_pStock;
    std::string m_comb;
    int m_nCfg = 0;
};

TEST_F(MaintainDataTest, EachModeRegistersItsTimers) {
    struct Case {
        const char* pszMode;
        int nMode;
        std::vector<int> timers;  // sorted
    } const cases[] = {
        {"", -1, {2}},        {"-3", -3, {2}},  {"0", 0, {1, 2, 10}},
        {"5", 0, {1, 2, 10}}, {"1", 1, {2, 2}}, {"2", 2, {2, 10, 60}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("mode '") + c.pszMode + "'");
        TearDown();
        m_pStock.Reset();
        m_pSvc = nullptr;
        m_pOldClock = platform::SetCurrentClock(&m_clock);
        Make(c.pszMode);
        EXPECT_EQ(m_pStock->GetMode(), c.nMode);
        std::vector<int> timers = m_core.m_intervals;
        std::sort(timers.begin(), timers.end());
        EXPECT_EQ(timers, c.timers);
    }
}

TEST_F(MaintainDataTest, ElevenMinutesAreAppendedAtTen) {
    Make("");
    AtMarketTime(10, 0);
    Snap s;
    KeepComb(s);
    const std::string minutes = MinuteAnswer(20, true);
    std::string req(40, '\0');
    m_pStock->SetZST(B(req), B(minutes), static_cast<int>(minutes.size()));
    EXPECT_TRUE(m_pStock->FillMinutes(true));
    TClibArray<BYTE> a;
    ASSERT_EQ(m_pStock->GetZST(a), 35 + 18 * 31 + 120);
    EXPECT_EQ(GetA<uint16_t>(a, 33), 31);
    for (int i = 20; i < 30; ++i) {
        SCOPED_TRACE(i);
        const size_t e = 35 + 18 * i;
        EXPECT_EQ(GetA<int16_t>(a, e), 570 + i);
        EXPECT_EQ(GetA<float>(a, e + 2), 10.0f);
        EXPECT_EQ(GetA<int32_t>(a, e + 10), 0);
        EXPECT_EQ(GetA<int32_t>(a, e + 14), 1);
    }
    const size_t last = 35 + 18 * 30;
    EXPECT_EQ(GetA<int16_t>(a, last), 600);
    EXPECT_EQ(GetA<float>(a, last + 2), 10.5f);
    EXPECT_EQ(GetA<float>(a, last + 6), 10.4f);
    EXPECT_EQ(GetA<int32_t>(a, last + 10), 1000 - 20 * 40);  // what the kept minutes lack
    EXPECT_EQ(GetA<int32_t>(a, last + 14), 77);
    // Not forced and within 2 seconds: nothing runs.
    EXPECT_FALSE(m_pStock->FillMinutes(false));
    m_clock.Advance(3);
    EXPECT_TRUE(m_pStock->FillMinutes(false));
    // A new trade a minute later appends one; the attach block after the
    // new last entry carries the snapshot (Now at 80).
    AtMarketTime(10, 1);
    const std::string ticks = TickAnswer(1, false);
    m_pStock->SetTick(nullptr, B(ticks), static_cast<int>(ticks.size()));
    s.nVol = 1100;
    s.fNow = 10.7f;
    const std::string rec = QuoteRecord(s, 1, "600000", 5);
    m_pStock->OnPushData(B(rec), static_cast<int>(rec.size()), 4680);
    ASSERT_EQ(m_pStock->GetZST(a), 35 + 18 * 32 + 120);
    EXPECT_EQ(GetA<int32_t>(a, last + 18 + 10), 1100 - 20 * 40 - 200);
    EXPECT_EQ(GetA<float>(a, 35 + 18 * 32 + 80), 10.7f);
}

TEST_F(MaintainDataTest, ANewTradeAppendsATickAndTheTailsFollowTheRequest) {
    Make("");
    AtMarketTime(10, 0);
    Snap s;
    KeepComb(s);
    const std::string ticks = TickAnswer(300, true);
    m_pStock->SetTick(B(TickRequest(20, true)), B(ticks), static_cast<int>(ticks.size()));

    // The same volume and remainder: no trade, nothing appended.
    std::string rec = QuoteRecord(s, 1, "600000", 5);
    m_pStock->OnPushData(B(rec), static_cast<int>(rec.size()), 4680);
    TClibArray<BYTE> a;
    EXPECT_EQ(m_pStock->GetTick(a.GetData(), 0), static_cast<int>(ticks.size()));

    s.nVol = 1100;
    s.fNow = 10.6f;
    rec = QuoteRecord(s, 1, "600000", 5);
    m_pStock->OnPushData(B(rec), static_cast<int>(rec.size()), 4680);
    const std::string all = TickRequest(999, true);
    ASSERT_EQ(m_pStock->GetTick(B(all), 46, a), 39 + 18 * 301 + 120);
    EXPECT_EQ(GetA<uint16_t>(a, 29), 301);
    const size_t e = 39 + 18 * 300;
    EXPECT_EQ(GetA<int32_t>(a, e), 36000);  // 10:00:00 by the market clock
    EXPECT_EQ(GetA<float>(a, e + 4), 10.6f);
    EXPECT_EQ(GetA<int32_t>(a, e + 8), 100);
    EXPECT_EQ(a.GetData()[e + 18], 'N');  // the block after the new entry

    // Tails of 20 with and without the block; a small buffer learns the
    // length and receives nothing.
    struct Case {
        bool bAttach;
        int nLen;
    } const cases[] = {{true, 39 + 360 + 120}, {false, 39 + 360}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bAttach);
        const std::string req = TickRequest(20, c.bAttach);
        ASSERT_EQ(m_pStock->GetTick(B(req), 46, a), c.nLen);
        EXPECT_EQ(GetA<uint16_t>(a, 29), 20);
        EXPECT_EQ(a.GetData()[28], c.bAttach ? 1 : 0);
        EXPECT_EQ(GetA<int32_t>(a, 39 + 18 * 19 + 8), 100);
        EXPECT_EQ(GetA<int32_t>(a, 39 + 8), 10 + 281);
    }
    BYTE small[100] = {};
    EXPECT_EQ(m_pStock->GetHQInfo(small, sizeof small), static_cast<int>(m_comb.size()));
    EXPECT_EQ(small[0], 0);
}

TEST_F(MaintainDataTest, Market44GetsNoTickAfterTwentyPastThree) {
    struct Case {
        int nLocalHour, nLocalMinute;
        bool bTick;
    } const cases[] = {{15, 0, true}, {15, 30, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nLocalMinute);
        TearDown();
        m_pStock.Reset();
        m_pSvc = nullptr;
        m_pOldClock = platform::SetCurrentClock(&m_clock);
        Make("", 2, "FUT1", 44);
        struct tm tmv {};
        time_t tt = static_cast<time_t>(kDay);
        localtime_r(&tt, &tmv);
        tmv.tm_hour = c.nLocalHour;
        tmv.tm_min = c.nLocalMinute;
        tmv.tm_sec = 0;
        m_clock.SetWallMs(static_cast<int64_t>(mktime(&tmv)) * 1000);
        Snap s;
        KeepComb(s, 5, "FUT1", 44);
        const std::string ticks = TickAnswer(3, false);
        m_pStock->SetTick(nullptr, B(ticks), static_cast<int>(ticks.size()));
        s.nVol = 1100;
        const std::string rec = QuoteRecord(s, 44, "FUT1", 5);
        m_pStock->OnPushData(B(rec), static_cast<int>(rec.size()), 4680);
        TClibArray<BYTE> a;
        m_pStock->GetTick(nullptr, 0, a);
        EXPECT_EQ(GetA<uint16_t>(a, 29), c.bTick ? 4 : 3);
    }
}

TEST_F(MaintainDataTest, PushedLevelsAndSlowPushes) {
    struct Case {
        const char* pszName;
        int nLX;
        int nPushLevels;
        int nPushVol;
        float fFirstLevel;  // kept level 0 afterwards
        float fSixthLevel;  // kept level 5
        int nMode;
    } const cases[] = {
        {"5 into 10, server type 1: dropped", 1, 5, 1100, 100.0f, 105.0f, 2},
        {"5 into 10, server type 2: the first 5", 2, 5, 1100, 200.0f, 105.0f, 2},
        {"10 into 10", 1, 10, 1100, 200.0f, 205.0f, 2},
        {"2 hands below the kept volume", 2, 10, 998, 200.0f, 205.0f, 0},
        {"1 hand below", 2, 10, 999, 200.0f, 205.0f, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        TearDown();
        m_pStock.Reset();
        m_pSvc = nullptr;
        m_pOldClock = platform::SetCurrentClock(&m_clock);
        Make("2", c.nLX);
        AtMarketTime(10, 0);
        Snap s;
        KeepComb(s, 10);
        // With ticks kept the baseline stays with the kept volume.
        const std::string ticks = TickAnswer(1, false);
        m_pStock->SetTick(nullptr, B(ticks), static_cast<int>(ticks.size()));
        s.nVol = c.nPushVol;
        const std::string rec = QuoteRecord(s, 1, "600000", c.nPushLevels);
        m_pStock->OnPushData(B(rec), static_cast<int>(rec.size()), 111);
        const std::string kept = HQInfo();
        EXPECT_EQ(Get<float>(kept, 216), c.fFirstLevel);
        EXPECT_EQ(Get<float>(kept, 216 + 100), c.fSixthLevel);
        EXPECT_EQ(m_pStock->GetMode(), c.nMode);
    }
}

TEST_F(MaintainDataTest, APushWithoutNowKeepsTheKeptNow) {
    Make("2");
    AtMarketTime(10, 0);
    Snap s;
    KeepComb(s);
    s.fNow = 0;
    s.nVol = 1200;
    const std::string rec = QuoteRecord(s, 1, "600000", 5);
    m_pStock->OnPushData(B(rec), static_cast<int>(rec.size()), 111);
    const std::string kept = HQInfo();
    EXPECT_EQ(Get<float>(kept, 96 + 28), 10.5f);
    EXPECT_EQ(Get<int32_t>(kept, 96 + 36), 1200);
}

TEST_F(MaintainDataTest, MalformedRecordsChangeNothing) {
    Make("2");
    AtMarketTime(10, 0);
    Snap s;
    KeepComb(s);
    std::string queue(40 + 4, '\0');
    Put<uint16_t>(&queue, 36, 1);
    Put<uint16_t>(&queue, 38, 1);
    m_pStock->SetQueue(B(queue), static_cast<int>(queue.size()));
    const std::string before = HQInfo();
    s.nVol = 5000;
    s.fNow = 11;
    const std::string rec = QuoteRecord(s, 1, "600000", 5);
    std::string bad112(44, '\0');
    Put<uint16_t>(&bad112, 36, 2);
    Put<uint16_t>(&bad112, 38, 1);  // 6 bytes of order sizes in 4
    struct Case {
        const char* pszName;
        int nKind;
        std::string record;
    } const cases[] = {
        {"111 cut short", 111, rec.substr(0, 60)},
        {"111 one byte long", 111, rec + "x"},
        {"111 shorter than its head", 111, rec.substr(0, 20)},
        {"4680 cut short", 4680, rec.substr(0, 98)},
        {"112 counts past the length", 112, bad112},
        {"112 shorter than its head", 112, bad112.substr(0, 39)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        if (c.nKind == 112)
            m_pStock->SetQueue(B(c.record), static_cast<int>(c.record.size()));
        else
            m_pStock->OnPushData(B(c.record), static_cast<int>(c.record.size()), c.nKind);
        EXPECT_EQ(HQInfo(), before);
        TClibArray<BYTE> q;
        EXPECT_EQ(m_pStock->GetQueue(q), 44);
    }
}

TEST_F(MaintainDataTest, FieldMaskValuesFollowTheSnapshot) {
    Make("");
    AtMarketTime(10, 0);
    // Low word bits 0, 4 and 5: Close, Now and Vol at 94, 98 and 102.
    std::string mask(94 + 12, '\0');
    Put<uint32_t>(&mask, 0, 0x31);
    std::string req(48, '\0');
    Put<int32_t>(&req, 2, -1);
    m_pStock->SetCombHQData(B(req), 48, B(mask), static_cast<int>(mask.size()));
    Snap s;
    s.fClose = 9.5f;
    s.fNow = 9.75f;
    s.nVol = 4321;
    KeepComb(s);
    TClibArray<BYTE> a;
    ASSERT_EQ(m_pStock->GetCombHQ(a), 106);
    EXPECT_EQ(GetA<float>(a, 94), 9.5f);
    EXPECT_EQ(GetA<float>(a, 98), 9.75f);
    EXPECT_EQ(GetA<int32_t>(a, 102), 4321);
    // A shorter field-mask answer does not replace a longer one.
    m_pStock->SetCombHQData(B(req), 48, B(mask), 98);
    EXPECT_EQ(m_pStock->GetCombHQ(a), 106);
}

TEST_F(MaintainDataTest, TheLastDailyBarFollowsTheSnapshot) {
    struct Case {
        const char* pszName;
        float fKeptNow;
        float O, H, L, N;
        float open, high, low, close;
    } const cases[] = {
        {"all prices", 10.5f, 10.1f, 10.6f, 9.9f, 10.8f, 10.1f, 10.8f, 9.9f, 10.8f},
        // No trade yet: a pushed Now of 0 keeps the kept 0.
        {"no Now: the open", 0, 10.1f, 10.6f, 9.9f, 0, 10.1f, 10.6f, 9.9f, 10.1f},
        // No open: the close of the bar before the last (3.5).
        {"no open", 10.5f, 0, 10.6f, 0, 10.2f, 3.5f, 10.6f, 3.5f, 10.2f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        TearDown();
        m_pStock.Reset();
        m_pSvc = nullptr;
        m_pOldClock = platform::SetCurrentClock(&m_clock);
        Make("");
        AtMarketTime(10, 0);
        Snap s;
        s.fNow = c.fKeptNow;
        KeepComb(s);
        const std::string ticks = TickAnswer(1, false);
        m_pStock->SetTick(nullptr, B(ticks), static_cast<int>(ticks.size()));
        std::string bars(33 + 36 * 3, '\0');
        Put<uint16_t>(&bars, 27, 3);
        Put<float>(&bars, 33 + 36 + 20, 3.5f);
        std::string req(48, '\0');
        m_pStock->SetFXT(B(req), B(bars), static_cast<int>(bars.size()));
        s.fOpen = c.O;
        s.fHigh = c.H;
        s.fLow = c.L;
        s.fNow = c.N;
        s.nVol = 1500;
        const std::string rec = QuoteRecord(s, 1, "600000", 5);
        m_pStock->OnPushData(B(rec), static_cast<int>(rec.size()), 4680);
        TClibArray<BYTE> a;
        ASSERT_EQ(m_pStock->GetFXT(a), static_cast<int>(bars.size()));
        const size_t b = 33 + 72;
        EXPECT_EQ(GetA<float>(a, b + 8), c.open);
        EXPECT_EQ(GetA<float>(a, b + 12), c.high);
        EXPECT_EQ(GetA<float>(a, b + 16), c.low);
        EXPECT_EQ(GetA<float>(a, b + 20), c.close);
        EXPECT_EQ(GetA<int32_t>(a, b + 28), 1500);
    }
}

}  // namespace
