// EChipView: the chip (cost) distribution beside the candlestick chart. For
// the bar under the cursor it shows at which prices the volume of the past
// bars is still held, in three modes chosen by image buttons at its top:
// 1 the whole distribution in profit and loss colours against the bar's
// close, with the 90% or 70% band, profit ratio and average cost; 2 the
// chips older than 5 ... 100 bars; 3 the chips of the last 5 ... 100 bars.
//
// Calculation: one worker thread at a time, at most one request waiting
// (the newest). The request made on the main thread carries copies of all
// the worker reads (the window's bars and settings from the chip source,
// the prices, close and cross price, mode and decimals); the worker makes
// the chip records and the distribution maps on its own copies and hands
// one result to the main thread, where OnCalcResult swaps it in under
// mapcon. The hand-over holds a weak reference: a view gone by then drops
// the result.
//
// Price keys: a price's key is its value times 10^d rounded to the nearest
// whole number (d = the security's decimals, those outside 0..5 counting as
// 2), so 10.23 held as 10.229999542 keys 1023, not 1022.
//
// Painting goes through tk::IDrawContext; main thread only except the
// worker's own computation.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/sys/ThreadSafety.h"
#include "platform/ui/Image.h"
#include "ui/stock/QimChipSource.h"
#include "ui/widgets/EFxtSegment.h"
#include "ui/widgets/QimBaseViews.h"

class CustomSetting;
class EQimGetData;
class NSLabelEx;
class QIMCoreSDKDelegateios;

// What the chip view needs of the chart beside it beyond the chip source.
class IChipChartView {
public:
    virtual ~IChipChartView() = default;
    virtual QimChipSource& ChipSource() = 0;
    // The price pane's height (kLineRect), the caption heights.
    virtual double KLineHeight() const = 0;
    virtual double titleHeight() const = 0;
    virtual double titleHeight_chip() const { return titleHeight(); }
    // The chart's price axis: the text of line n (0..8) and the y of its
    // label below the caption.
    virtual std::string GetAxisPrice(int32_t n) const = 0;
    virtual float GetAxisTop(int32_t n) const = 0;
    virtual float ChartAlpha() const { return 1.0f; }
    virtual void ResetTouch() {}
    // The close button: chips off on the chart; the help button: the
    // chart's delegate shows the chip help.
    virtual void OnCloseChip() {}
    virtual void OnChipHelp() {}
};

// The y of the candlestick chart's price-axis label n (0..8) below the
// caption, for charts whose label frames count no height: label 0 sits
// just under the caption, 8 above the pane's bottom, the others centred on
// their grid line, fPerUnitHeight apart; the 11-point system font measured
// at the setting fiosversion.
float ChartAxisLabelTop(int32_t n, double fPerUnitHeight, float fIosVersion);

class EChipView : public QimNSView, public CheckViewDelegate {
public:
    // The period windows of modes 2 and 3.
    static constexpr std::array<int32_t, 6> kWindows = {5, 10, 20, 30, 60, 100};
    using ChipMap = std::map<int64_t, double>;
    using KeyArray = std::shared_ptr<const std::vector<int64_t>>;

    EChipView(const tk::CRect& frame, std::shared_ptr<EQimGetData> getdata,
              QIMCoreSDKDelegateios* pHub, bool bHeriflag);
    ~EChipView() override;

    bool IsFlipped() const override { return true; }
    void SetFrame(const tk::CRect& frame) override;
    void DrawRect(tk::IDrawContext& ctx, const tk::CRect& rDirty) override;

    void UpdateHeriflag(bool b) { m_bheriflag = b; }
    // The chart: layout heights, flags, cursor. Not owned.
    IChipChartView* m_pparent = nullptr;
    // The chip data supplier (the same chart), set by the host before every
    // show request; no request is made without it. Not owned.
    IChipChartView* m_chipdelegate = nullptr;
    void setM_chipdelegate(IChipChartView* p) { m_chipdelegate = p; }
    void* m_pparent2 = nullptr;  // the host, not read

    // --- Requests (main thread) ----------------------------------------------------
    void ShowChipInfo(int32_t nIndex) { ShowChipInfo2(nIndex); }
    void ShowChipInfo2(int32_t nIndex);
    void OnProcessNext();
    // Forgets the shown result and the last calculation (the chart's series
    // became empty): no rows and no panel until the next result.
    void ClearShown();

    // --- Controls ------------------------------------------------------------------
    void OnChipView1() { OnChipView(1); }
    void OnChipView2() { OnChipView(2); }
    void OnChipView3() { OnChipView(3); }
    // Help (not in the broker layout) and close.
    void OnChipViewHelp();
    void OnChipViewClose();
    void OnSel90();
    void OnSel70();
    void OnClick(int32_t nTag, int32_t nIndex) override;
    int32_t GetSegNum() override { return 2; }
    void BringSubViews();

    // --- Painting pieces ----------------------------------------------------------
    float getYPos(float fPrice) const;
    float GetPriceUnit() const;
    // The row thinning step of the shown key array.
    float ThinningStep() const;
    // The four edges of r, stroked once.
    void DrawRectX(const tk::CRect& r, tk::IDrawContext& ctx);
    void DrawChip(tk::IDrawContext& ctx);
    void DrawChip1(tk::IDrawContext& ctx);
    void DrawChip2(tk::IDrawContext& ctx) { DrawAgeMode(ctx, 2); }
    void DrawChip3(tk::IDrawContext& ctx) { DrawAgeMode(ctx, 3); }
    void DrawPeriod(tk::IDrawContext& ctx, int32_t nPeriod, float fStep);

    // Lookups under mapcon: the shown whole distribution and one window's.
    float GetMapValue3(int64_t nKey) const;
    float GetMapValue4(int64_t nKey, int32_t nPeriod) const;
    // The key of a price at d decimals.
    static int64_t PriceKey(double fPrice, int32_t nDecimals);
    static double KeyPrice(int64_t nKey, int32_t nDecimals);

    // --- State --------------------------------------------------------------------
    int32_t m_nchiptype = 1;
    int32_t m_nchipindex = -1;
    int32_t m_nsegindex = 0;
    bool IsCalculating();
    bool HasWaitingRequest();
    // Calculations started on a worker (the repeat test's answers count not).
    int32_t CalcCount() const { return m_nCalcCount; }

    // Shown results (read by the painters).
    float m_maxprice_show = 0, m_minprice_show = 0;
    float m_maxprice_show_tot = 0, m_minprice_show_tot = 0;
    double m_fmaxvol_show = 0;
    float m_fmaxvol_price_show = 0;
    float m_middle_price_show = 0;
    float m_rawmaxprice_show = 0, m_rawminprice_show = 0;
    double m_fvolsum_show = 0;
    float m_fhlbl_show = 0, m_fcrosshlbl_show = 0;
    float m_fcrossprice_show = 0, m_fclosep_show = 0;
    int32_t m_nlastchipindex_show = -1;
    float m_f90_maxprice_show = 0, m_f90_minprice_show = 0;
    float m_f70_maxprice_show = 0, m_f70_minprice_show = 0;
    std::array<double, 6> m_finvol_show{};  // 5 ... 100
    std::array<double, 6> m_foutvol_show{};
    // Working values that the repeat test and the window painter read.
    float m_maxprice = 0, m_minprice = 0;
    double m_fmaxvol = 0;
    float m_fmaxvol_price = 0;

    // The shown key arrays (whole, then the six windows).
    KeyArray ShownKeys(int32_t nWindow = 0) const;

    // One request (a record of numbers made on the main thread).
    struct Request {
        float fMax = 0, fMin = 0, fMaxTot = 0, fMinTot = 0;
        int32_t nPeriod = 0, nMulnum = 0;
        float fClose = 0, fCross = 0;
        int32_t nChipIndex = -1, nLeft = 0;
    };
    // What a worker gives back.
    struct Result;

    // The worker's whole computation on its own copies (any thread).
    struct Job;
    static void OnCalc2(Job& job, Result* pResult);

    // The images of the controls (tests read them): k 1 ... 3 the modes, 4
    // help, 5 close.
    QimNSImageView* ModeImage(int32_t k) const;
    EFxtSegment* Strip() const { return m_chipseg.get(); }
    bool ModeHighlighted(int32_t k) const { return m_bHigh[static_cast<size_t>(k - 1)]; }

private:
    void OnChipView(int32_t k);
    void SetStripAlpha();
    void Start(const Request& req);
    void OnCalcResult(std::shared_ptr<Result> result);
    // Moves the result's maps and keys into the shown ones.
    void CopyToShown(Result& r);
    float ChipTitleHeight() const;
    tk::CColor Colour(int32_t nWhich) const;
    // The row loop shared by the three modes; colour by the mode's rule.
    struct RowState {
        bool bMaxDrawn = false;
        bool bAvgDrawn = false;
    };
    void RowLoop(tk::IDrawContext& ctx, float fStep, int32_t nMode, RowState* pState);
    void DrawRow(tk::IDrawContext& ctx, float fPrice, double fVol);
    void DrawAgeMode(tk::IDrawContext& ctx, int32_t nMode);
    void DrawPanel1(tk::IDrawContext& ctx);
    void DrawLegend(tk::IDrawContext& ctx, int32_t nMode);
    int32_t Decimals() const;

    std::shared_ptr<EQimGetData> m_getdata;
    QIMCoreSDKDelegateios* m_pHub = nullptr;  // not owned
    std::shared_ptr<CustomSetting> m_custom;
    bool m_bheriflag = false;
    bool m_bbrkf = false;
    float m_fIos = 0;
    tk::CRect m_rect;

    // The click areas and images of mode 1..3, help and close, by number.
    QimNSView& BackView(size_t i) const;
    QimNSImageView& ButtonView(size_t i) const;

    tk::TRef<QimNSView> chipbackview1, chipbackview2, chipbackview3;
    tk::TRef<QimNSView> m_chiphelpbackview, m_chipclosebackview;
    tk::TRef<QimNSImageView> m_chipview1, m_chipview2, m_chipview3;
    tk::TRef<QimNSImageView> m_helpview, m_closeview;
    tk::TRef<tk::CImage> pimage1_normal, pimage2_normal, pimage3_normal;
    tk::TRef<tk::CImage> pimage1_high, pimage2_high, pimage3_high;  // loaded, never shown
    tk::TRef<tk::CImage> phelp_normal, pclose_normal;
    std::array<bool, 3> m_bHigh = {true, false, false};
    std::array<tk::CSize, 6> m_size{};
    tk::TRef<EFxtSegment> m_chipseg;
    tk::TRef<NSLabelEx> m_90backLabel;
    tk::TRef<NSLabelEx> m_70backLabel;

    CMutex calccondition;
    bool m_bcalcflag GUARDED_BY(calccondition) = false;
    std::optional<Request> m_queuearr GUARDED_BY(calccondition);  // the newest waiting request
    int32_t m_nCalcCount = 0;

    // The shown distribution and key array by number: 0 whole, then the
    // windows 5 ... 100.
    ChipMap& ShownMap(size_t i) REQUIRES(mapcon);
    const ChipMap& ShownMap(size_t i) const REQUIRES(mapcon);
    KeyArray& ShownKeyArray(size_t i) REQUIRES(mapcon);
    const KeyArray& ShownKeyArray(size_t i) const REQUIRES(mapcon);

    mutable CMutex mapcon;
    ChipMap m_chipmap_show GUARDED_BY(mapcon), m_chipmap_5_show GUARDED_BY(mapcon);
    ChipMap m_chipmap_10_show GUARDED_BY(mapcon), m_chipmap_20_show GUARDED_BY(mapcon);
    ChipMap m_chipmap_30_show GUARDED_BY(mapcon), m_chipmap_60_show GUARDED_BY(mapcon);
    ChipMap m_chipmap_100_show GUARDED_BY(mapcon);
    KeyArray m_chipmax_pricearr_show GUARDED_BY(mapcon);
    KeyArray m_chipmax_pricearr_5_show GUARDED_BY(mapcon);
    KeyArray m_chipmax_pricearr_10_show GUARDED_BY(mapcon);
    KeyArray m_chipmax_pricearr_20_show GUARDED_BY(mapcon);
    KeyArray m_chipmax_pricearr_30_show GUARDED_BY(mapcon);
    KeyArray m_chipmax_pricearr_60_show GUARDED_BY(mapcon);
    KeyArray m_chipmax_pricearr_100_show GUARDED_BY(mapcon);

    // Working request values and the key of the last calculation.
    float m_minprice_tot = 0, m_maxprice_tot = 0;
    float m_rawmaxprice = 0, m_rawminprice = 0;
    float m_fclosep = 0, m_fcrossprice = 0;
    int32_t m_nlastchiptype = -1, m_nlastchipindex = -1, m_nlastchipstartindex = -1;
    int32_t m_nlastdatacount = -1, m_nlastperiod = -1, m_nlastfqflag = -1;
    std::string m_lastcode;
    float m_flastcrossprice = 0, m_flastmaxprice = 0, m_flastminprice = 0, m_flastcloseprice = 0;
};
