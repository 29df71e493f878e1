// QimChipSource: the chart's half of the chip distribution. It keeps a
// security's bars, the visible range (first bar and bar count) and the
// cursor, copies the bars of a window ending at the cursor bar into its
// queue, and turns the bars of a window into chip records: every bar's
// volume spread over price buckets between its low and high, decayed by the
// turnover of the later bars of the window.
//
// The chip view (EChipView) asks for this through ChipFxtDelegate. Its
// worker must not read the source's fields, so the calculation is split:
// MakeCalcInput copies on the main thread everything the records depend on
// (the window's bars, decimals, index flag, capital, period, settings),
// Compute works on that copy alone (any thread), and TakeCalcResult puts the
// records and the chip bounds back on the main thread. CalcChip does the
// three in a row for callers on the main thread.
//
// Price buckets: K = 10^d buckets per price unit of 1 (d = xsflag), capped at
// nchip_maxfenb per bar (85 when outside 1..999); once a wide bar has
// shrunk K the smaller K stays for the later bars of the same computation.
// A bar whose bucket count comes out 0 (high = low after K shrank) keeps its
// whole volume in one bucket at its low instead of losing it.
//
// Main thread only, except Compute.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/sys/ThreadSafety.h"
#include "ui/quote/EQimSinHqInfo.h"
#include "ui/quote/SeriesUnits.h"
#include "ui/quote/ZbUnit.h"

class CustomSetting;

// The chip settings the records depend on, read on the main thread.
struct ChipSettings {
    int32_t nmaxchipnum = 200;
    int32_t nchip_maxfenb = 85;
    int32_t nchip_cbmethod = 1;
    float fchip_sjxs = 1.0f;
    bool bvolTQ = false;

    static ChipSettings From(const CustomSetting& custom);
};

// Everything one computation of the chip records reads.
struct ChipCalcInput {
    std::vector<Analyse_Unit> bars;  // the window, oldest first
    int32_t nLines = 0;              // lines to make: min(window length, bars)
    int32_t xsflag = 2;
    bool zsflag = false;
    float fActiveCapital = 0;
    int32_t nPeriod = 4;
    ChipSettings settings;
};

// What it gives.
struct ChipCalcOutput {
    std::vector<zb_Unit> lines;  // one per bar, records (price, volume)
    float fMaxChip = 0;          // marker when no bar counted
    float fMinChip = 0;
    int32_t nChipXs = 2;
    bool bBounds = false;  // false: the window had no bars, bounds unchanged
};

// The chip operations of the chart view, which the chip view calls.
class ChipFxtDelegate {
public:
    virtual ~ChipFxtDelegate() = default;
    virtual void GetChipAnalyseData_queue(int32_t nIndex, int32_t nLeft) = 0;
    virtual int32_t GetChipAnalyseData() = 0;
    virtual void CalcChip(int32_t nIndex, int32_t nLeft) = 0;
    virtual float GetChipMaxPrice() = 0;
    virtual float GetChipMinPrice() = 0;
    virtual float GetChipMaxPrice_Cur() const = 0;
    virtual float GetChipMinPrice_Cur() const = 0;
    virtual float GetCrossPrice() const = 0;
    virtual int32_t GetCursor() const = 0;
    virtual int32_t GetXsFlag() const = 0;
    virtual int32_t GetChipXSflag() const = 0;
    virtual bool IsChipFlag() const = 0;
    virtual bool IsPanningFlag() const { return false; }
    virtual bool IsFtMaxFlag2() const = 0;
    virtual void calIt3() = 0;
    virtual void CalcMaxMin() = 0;
};

class QimChipSource : public ChipFxtDelegate {
public:
    QimChipSource();

    // --- What the chart gives ---------------------------------------------------
    // Replaces the bars (a new series or a new day bar); the visible range
    // keeps its count and ends at the last bar.
    void SetBars(std::vector<Analyse_Unit> bars);
    void SetQuote(const EQimSinHqInfo& info) { currInfo = info; }
    void SetSettings(const ChipSettings& settings) { m_settings = settings; }
    void SetPeriod(int32_t nPeriod, int32_t nMulnum);
    // The visible range: nDrawNum bars from nLeft.
    void SetVisible(int32_t nLeft, int32_t nDrawNum);
    // A cross-hair at the bar and price; a bar below 0 hides it.
    void SetCross(int32_t nBar, float fPrice);
    // EnableCmfb and its opposite: chips on (and shown) or off.
    void EnableCmfb(bool bOn);

    // --- ChipFxtDelegate -------------------------------------------------------
    void GetChipAnalyseData_queue(int32_t nIndex, int32_t nLeft) override;
    int32_t GetChipAnalyseData() override;
    void CalcChip(int32_t nIndex, int32_t nLeft) override;
    float GetChipMaxPrice() override;
    float GetChipMinPrice() override;
    float GetChipMaxPrice_Cur() const override;
    float GetChipMinPrice_Cur() const override;
    float GetCrossPrice() const override { return m_nCrossBar >= 0 ? m_fCrossPrice : 0.0f; }
    int32_t GetCursor() const override;
    int32_t GetXsFlag() const override { return currInfo.xsflag; }
    int32_t GetChipXSflag() const override { return m_nchipxsflag; }
    bool IsChipFlag() const override { return m_bmobilechipflag; }
    bool IsFtMaxFlag2() const override { return m_bftmaxflag; }
    void calIt3() override;
    void CalcMaxMin() override;

    // --- The split calculation -------------------------------------------------
    // Whether the chip records can be computed at all (chips on and shown, a
    // security with a code).
    bool ChipsAvailable() const;
    // The window of the chip index and first bar: [*pnStart, *pnEnd].
    void Window(int32_t nIndex, int32_t nLeft, int32_t* pnStart, int32_t* pnEnd) const;
    // CalcChip's skip test and remembered values: true when the records of
    // the window are already m_ChipData.
    bool ChipsCurrent(int32_t nIndex, int32_t nLeft);
    // The input of a computation over m_ChipData_Analyse.
    ChipCalcInput MakeCalcInput(int32_t nIndex, int32_t nLeft) const;
    // The chip records of the input; stops early when *pbStop becomes set.
    static void Compute(const ChipCalcInput& in, ChipCalcOutput* pOut,
                        const std::atomic<bool>* pbStop = nullptr);
    // Takes a computation's result as m_ChipData and the chip bounds.
    void TakeCalcResult(ChipCalcOutput&& out);
    // ResetFlags: the remembered values forgotten, so the next call works.
    void ResetFlags();

    // The number of price buckets per bar when the setting is out of range.
    static constexpr int32_t kDefaultBuckets = 85;
    static int32_t BucketCap(int32_t nSetting);
    // The price unit of d decimals: 10^-d for 0..5, else 0.01.
    static float GetPriceUnit(int32_t nDecimals);

    // --- Fields the chip view reads ----------------------------------------------
    std::vector<Analyse_Unit> m_AnalyseData;
    std::vector<Analyse_Unit> m_ChipData_Analyse_queue GUARDED_BY(quecon);
    std::vector<Analyse_Unit> m_ChipData_Analyse;
    std::vector<zb_Unit> m_ChipData;
    EQimSinHqInfo currInfo;
    int32_t m_LeftNum = 0;
    int32_t m_DrawNum = 80;
    int32_t periodIndex = 4;
    int32_t m_nmulnum = 1;
    int32_t fqFlag = 0;
    bool m_bjyanalyseflag = false;
    bool m_bftmaxflag = false;
    bool m_bpaningflag = false;
    // Chips switched off on the chart. A running worker reads the flag at
    // every bar and holds it by its own reference, so it may outlive the
    // source.
    bool m_bhideflag() const { return m_pHideFlag->load(); }
    const std::shared_ptr<std::atomic<bool>>& HideFlag() const { return m_pHideFlag; }
    // The visible price range (calIt3, CalcMaxMin).
    float m_MaxPrice = 0;
    float m_MinPrice = 0;

private:
    ChipSettings m_settings;
    std::shared_ptr<std::atomic<bool>> m_pHideFlag = std::make_shared<std::atomic<bool>>(true);
    CMutex quecon;
    bool m_bmobilechipflag = false;
    int32_t m_nchipxsflag = 2;
    float m_maxchipprice;
    float m_minchipprice;
    float m_maxprice_tot;
    float m_minprice_tot;
    int32_t m_nCrossBar = -1;
    float m_fCrossPrice = 0;

    int32_t m_nlastperiod3 = -1, m_nlastfqflag2 = -1;
    int32_t m_nlaststartindex_queue = -1, m_nlastendindex_queue = -1;
    int32_t m_nlastchipAnalysecount_queue = -1;
    int32_t m_nlastperiod4 = -1, m_nlastfqflag3 = -1;
    int32_t m_nlaststartindex_chip = -1, m_nlastendindex_chip = -1;
    int32_t m_nlastchipcount = -1, m_nlastchipAnalysecount = -1;
    int32_t m_fmaxtot_lastperiod = -1, m_fmaxtot_lastfqflag = -1;
    int32_t m_fmintot_lastperiod = -1, m_fmintot_lastfqflag = -1;
    // Bar count and newest volume at the last queue copy and computation.
    int32_t m_nlastdatanum_queue = -1, m_nlastdatanum_chip = -1;
    float m_nlastvol_queue = -1, m_nlastvol_chip = -1;
};
