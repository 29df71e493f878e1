// QimEmptyFxtView: the candlestick container of a program without the
// candlestick library: a chart that never holds bars. It keeps what its
// host gives it (security, period and multiple, mode, flags, page
// delegate) and answers each operation as a chart without bars does; it
// sends no request and logs nothing.
//
// Painting: the frame filled with the scheme's chart background
// (HQ_BACKCOLOR), then the price pane's grid in the axis colour
// (HQ_AXISCOLOR): the pane's outline and its horizontal divisions. The
// price pane lies between the caption row (kTitleHeight) and the date row
// (kDateHeight) across the whole width; it has 6 divisions, 8 in the
// two-pane modes (0 and 5).
//
// The refresh timer: with no bars to ask for, a refresh does nothing, so no
// run-loop timer is scheduled; TimerRunning tells whether the host has the
// refresh on (between ProcessTimer YES and NO).
//
// The chip distribution: the chart holds the chip records of its security
// (QimChipSource) and, while chips are on, the chip view (EChipView) in a
// right-hand area kChipAreaWidth wide beside the price pane, which then
// narrows by that width. On the single-stock page with the chip function
// on (bmobilechip_gnflag) chips start on, as the chart has no chip label to
// click; a shown security's day bars are then asked for through the bridge's
// candlestick-bar request (GetFXTInfo, period 4) and its answer becomes the
// chip bars (an answer for another security is dropped). Hosts may also give
// bars themselves (SetChipBars). The visible range is the last m_DrawNum of
// them, the cursor the last visible bar.
//
// Ownership: the hub is not owned (it outlives every chart); the page
// delegate is not retained. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ui/stock/EChipView.h"
#include "ui/stock/QimChipSource.h"
#include "ui/stock/QimFxtView.h"

class EQimGetData;

class QimEmptyFxtView : public IQimFxtView, public IChipChartView {
public:
    // The caption and date rows of the chart (the container's creation
    // values) and the price pane's divisions.
    static constexpr double kTitleHeight = 13;
    static constexpr double kDateHeight = 12;
    // The chip view's panel: six rows of at most 30 points and its margin.
    static constexpr double kChipPanelRoom = 6 * 30 + 4;
    static constexpr int32_t kDivisions = 6;
    static constexpr int32_t kTwoPaneDivisions = 8;
    // A new chart's period (day bars) and multiple.
    static constexpr int32_t kFirstPeriod = kPeriodDay;
    static constexpr int32_t kFirstMulnum = 10;
    // The chip view's area at the right while chips are on.
    static constexpr double kChipAreaWidth = 220;

    QimEmptyFxtView(const tk::CRect& frame, QIMCoreSDKDelegateios* pHub, bool bGgflag);

    void SetFxtMode(int32_t nMode) override;
    void HideFtflag(bool bHide) override;
    void setVcdelegate(QimVCProtocol* pPage) override { m_vcdelegate = pPage; }
    void changeScheme() override;
    void cleanscreen() override;
    void InitWithGGInfos(const platform::CValue& arr) override;
    void SwitchFxt(int32_t nPeriod, int32_t nMulnum) override;
    bool callfunc(const platform::CValue& msg) override;
    void ProcessTimer(bool bStart) override { m_bTimer = bStart; }

    void DrawRect(tk::IDrawContext& ctx, const tk::CRect& rDirty) override;
    void SetFrame(const tk::CRect& frame) override;

    // --- Chips ------------------------------------------------------------------
    // Chips on (the chip view shown at the right) or off.
    void EnableCmfb(bool bOn);
    bool ChipsOn() const { return m_chips.IsChipFlag(); }
    // The security's day bars and quote for the chips; the chip view shows
    // the last visible bar.
    void SetChipBars(std::vector<Analyse_Unit> bars, const EQimSinHqInfo& info);
    EChipView* ChipView() const { return m_chipview.get(); }
    // The bars asked for with the candlestick-bar request.
    static constexpr int32_t kChipBarCount = 250;
    // The request's dictionary for the shown security.
    platform::CValue ChipBarRequest() const;
    // The decoded answer of the request ("KEY_DATA" of the bridge): its bars
    // for the shown security become the chip bars.
    void OnChipBars(const platform::CValue& data);
    // The answer's rows as bars; rows with a price or volume that is not a
    // finite number, or no positive high, are left out.
    static std::vector<Analyse_Unit> BarsFromAnswer(const platform::CValue& data);

    // IChipChartView
    QimChipSource& ChipSource() override { return m_chips; }
    // A chart with bars leaves the chip panel the room beside its indicator
    // panes; this one has none, so the chip rows stop above the panel's
    // room (else the panel's rows get no height and its texts overlap the
    // lowest rows).
    double KLineHeight() const override {
        const double fPane = PricePane().Height();
        return fPane > 2 * kChipPanelRoom ? fPane - kChipPanelRoom : fPane;
    }
    double titleHeight() const override { return kTitleHeight; }
    std::string GetAxisPrice(int32_t n) const override;
    float GetAxisTop(int32_t n) const override;
    float ChartAlpha() const override { return Alpha(); }

    // The price pane in the chart's coordinates; empty when the chart is too
    // low to hold one.
    tk::CRect PricePane() const;
    int32_t Divisions() const;

    // What the chart was given.
    bool HasSecurity() const { return m_bSecurity; }
    const std::string& m_zqcode() const { return m_code; }
    const std::string& m_zqname() const { return m_name; }
    int32_t m_setcode() const { return m_nSetcode; }
    int32_t periodIndex() const { return m_nPeriod; }
    int32_t m_nmulnum() const { return m_nMulnum; }
    int32_t FxtMode() const { return m_nMode; }
    bool m_bhideftflag() const { return m_bHideFt; }
    bool m_bggflag() const { return m_bGgflag; }
    QimVCProtocol* vcdelegate() const { return m_vcdelegate; }
    bool TimerRunning() const { return m_bTimer; }

private:
    QIMCoreSDKDelegateios* m_pHub = nullptr;  // not owned
    std::shared_ptr<EQimGetData> m_colordata;
    QimVCProtocol* m_vcdelegate = nullptr;  // not retained
    bool m_bGgflag = false;
    bool m_bSecurity = false;
    std::string m_code;
    std::string m_name;
    int32_t m_nSetcode = 0;
    int32_t m_nPeriod = kFirstPeriod;
    int32_t m_nMulnum = kFirstMulnum;
    int32_t m_nMode = 0;
    bool m_bHideFt = false;
    bool m_bTimer = false;
    QimChipSource m_chips;
    tk::TRef<EChipView> m_chipview;

    void LayOutChips();
    void ShowChips();
    void RequestChipBars();
};
