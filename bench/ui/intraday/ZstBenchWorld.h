// The set-up the intraday benchmarks share, once per process: the toolkit's
// run loop on the system clock as the main thread, a scratch home with the
// shipped home folder, the black scheme, the quote hub made on a host that
// serves the skin's images and the real market rules, and the headless
// backend (Pango text).
//
// The round-trip benchmarks add quote_peer (Network()): both channel
// clusters, one Shanghai day of 600000 with its quote block and its call
// auction, and the host table over it with the main channel logged in,
// whose channels the host hands to the intraday container.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/QuoteScene.h"
#include "bench/ui/widgets/WidgetBenchWorld.h"
#include "platform/ui/WindowHost.h"
#include "ui/intraday/QimZstView.h"
#include "ui/quote/EQimSinHqInfo.h"
#include "ui/quote/SeriesUnits.h"

namespace zstbench {

// The minutes of a Shanghai day: 09:30 to 11:30 and 13:01 to 15:00.
constexpr int kMinutes = 241;

// The time of the day's minute i (0 .. kMinutes - 1), in minutes since
// midnight.
constexpr int16_t ShanghaiMinute(int i) {
    return static_cast<int16_t>(i <= 120 ? 570 + i : 780 + (i - 120));
}

// nMinutes minutes of Shanghai days (minute i at the day's minute
// i % kMinutes): a price wandering about 10.00, its running average,
// volumes of every size.
// The snapshot every chart benchmark shows with its day (decimals 2, close 10).
inline EQimSinHqInfo BenchQuote() {
    EQimSinHqInfo quote;
    quote.setcode = 1;
    quote.gpcode = "600000";
    quote.closeP = 10;
    quote.openP = 9.99F;
    quote.maxP = 10.12F;
    quote.minP = 9.88F;
    quote.volume = 1.2e6F;
    quote.xsflag = 2;
    return quote;
}

inline std::vector<Minute_Unit> WavyDay(int nMinutes = kMinutes) {
    std::vector<Minute_Unit> day(static_cast<size_t>(nMinutes));
    double fAmount = 0, fVolume = 0;
    for (int i = 0; i < nMinutes; ++i) {
        Minute_Unit& m = day[static_cast<size_t>(i)];
        m.minute = ShanghaiMinute(i % kMinutes);
        m.now = static_cast<float>(10.0 + 0.08 * std::sin(i / 17.0) + 0.03 * std::sin(i / 3.0));
        m.nowvol = static_cast<uint32_t>(2000 + 1500 * (1 + std::sin(i * 1.7)) + 40 * (i % 13));
        fAmount += m.now * m.nowvol;
        fVolume += m.nowvol;
        m.average = static_cast<float>(fAmount / fVolume);
    }
    return day;
}

// The hub's host: the skin's images, the real market rules and, once the
// peer runs, the host table's channels.
using CBenchHost = benchsupport::TQuoteHost<widgetbench::CSkinHost>;
using CScene = benchsupport::TQuoteScene<CBenchHost>;

inline CScene& Scene() {
    static CScene* s_pScene = new CScene;  // lives for the run: the hub keeps the host
    return *s_pScene;
}

inline QimCore* Core() {
    return Scene().pCore;
}

// A container of the chart showing 600000 (name "PFYH"), its refresh timer
// stopped (the benchmarks ask themselves), with the shell pAppDelegate's
// channels (none for nullptr: its own requests go nowhere).
inline tk::TRef<QimZstView> ShownContainer(QIMCoreSDKDelegate* pAppDelegate) {
    Scene();
    auto pZst = tk::MakeRef<QimZstView>(tk::CRect(0, 0, 1200, 800), Core(), pAppDelegate, false);
    pZst->ProcessTimer(false);
    platform::CValue secu = platform::CValue::Dictionary();
    secu.Set("ZQSETCODE", platform::CValue::Integer(1));
    secu.Set("ZQCODE", platform::CValue::Text("600000"));
    secu.Set("ZQNAME", platform::CValue::Text("PFYH"));
    platform::CValue list = platform::CValue::Array();
    list.Append(secu);
    pZst->InitWithGGInfos(list);
    return pZst;
}

// --- The references' reading of the container's answers --------------------

// The quote block's fields as a reference reads them.
struct RefQuote {
    int8_t nDecimals = 0, nIndex = 0;
    uint32_t nDate = 0, nTime = 0;
    float afPrices[6] = {};  // close, open, high, low, latest, lead
    uint32_t nVolume = 0;
    float fAmount = 0;
    uint32_t nPreInterest = 0, nInterest = 0;
    float fSettle = 0, fTurnover = 0, fAverage = 0;
    uint32_t nIndustry = 0;
};

// A day-minutes answer (4653) of a market whose minutes carry the lead, read
// with memcpy: the market and code, the minutes that fit (volumes at the cap
// as 0) and the quote block when flagged and whole.
inline void RefReadDay(const char* p, size_t nSize, std::vector<Minute_Unit>* pMinutes,
                       RefQuote* pQuote) {
    if (nSize < 35) return;
    int16_t nMarket, nCount;
    std::memcpy(&nMarket, p, 2);
    const std::string code(p + 2, strnlen(p + 2, 22));
    benchmark::DoNotOptimize(nMarket);
    benchmark::DoNotOptimize(code.data());
    const bool bQuote = p[28] != 0;
    std::memcpy(&nCount, p + 33, 2);
    const size_t nTaken =
        nCount > 0 ? std::min<size_t>(static_cast<size_t>(nCount), (nSize - 35) / 18) : 0;
    pMinutes->resize(nTaken);
    for (size_t i = 0; i < nTaken; ++i) {
        const char* r = p + 35 + 18 * i;
        Minute_Unit& m = (*pMinutes)[i];
        std::memcpy(&m.minute, r, 2);
        std::memcpy(&m.now, r + 2, 4);
        std::memcpy(&m.average, r + 6, 4);
        std::memcpy(&m.nowvol, r + 10, 4);
        if (m.nowvol >= kMinuteVolumeLimit) m.nowvol = 0;
        std::memcpy(&m.lead, r + 14, 4);
    }
    const size_t nAt = 35 + 18 * static_cast<size_t>(std::max<int16_t>(nCount, 0));
    if (!bQuote || nAt + 120 > nSize) return;
    const char* q = p + nAt;
    pQuote->nDecimals = static_cast<int8_t>(q[44]);
    pQuote->nIndex = static_cast<int8_t>(q[45]);
    std::memcpy(&pQuote->nDate, q + 56, 4);
    std::memcpy(&pQuote->nTime, q + 60, 4);
    std::memcpy(pQuote->afPrices, q + 64, 24);
    std::memcpy(&pQuote->nVolume, q + 88, 4);
    std::memcpy(&pQuote->fAmount, q + 92, 4);
    std::memcpy(&pQuote->nPreInterest, q + 96, 4);
    std::memcpy(&pQuote->nInterest, q + 100, 4);
    std::memcpy(&pQuote->fSettle, q + 104, 4);
    std::memcpy(&pQuote->fTurnover, q + 108, 4);
    std::memcpy(&pQuote->fAverage, q + 112, 4);
    std::memcpy(&pQuote->nIndustry, q + 116, 4);
}

// A call-auction answer (4669) read with memcpy: the points that fit.
inline void RefReadAuction(const char* p, size_t nSize, std::vector<Jhjj_Unit>* pPoints) {
    static_assert(sizeof(Jhjj_Unit) == 16);  // the point's four fields in wire order
    if (nSize < 36) return;
    int16_t nCount;
    std::memcpy(&nCount, p + 24, 2);
    const size_t nTaken =
        nCount > 0 ? std::min<size_t>(static_cast<size_t>(nCount), (nSize - 36) / 16) : 0;
    pPoints->resize(nTaken);
    for (size_t i = 0; i < nTaken; ++i)
        std::memcpy(&(*pPoints)[i], p + 36 + 16 * i, 16);
}

// The call-auction points quote_peer serves for 600000.
constexpr int kAuctionPoints = 60;

// quote_peer and the host table over it (see the top of the file).
inline std::string PeerLines() {
    return "cluster 100 channel\ncluster 101 channel\n"
           "zstday 1 600000 gen=" +
           std::to_string(kMinutes) +
           "\n"
           "zstquote 1 600000 name=PFYH decimals=2 close=10 open=10.02 "
           "high=12.5 low=9.9 now=12.41 vol=3000000 amount=3.6e7\n"
           "zstjhjj 1 600000 gen=" +
           std::to_string(kAuctionPoints) + "\n";
}

struct CNetwork : benchsupport::CPeerHosts {
    CNetwork() : CPeerHosts(PeerLines(), Scene().host) {}
};

inline CNetwork& Network() {
    static CNetwork* s_pNet = new CNetwork;  // lives for the run
    return *s_pNet;
}

}  // namespace zstbench
