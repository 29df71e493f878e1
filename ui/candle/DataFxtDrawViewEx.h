// DataFxtDrawViewEx: the view that paints the candlestick chart's data over
// the chart view's grid: the bars of the price pane with the date row and
// the overlaid security, the volume columns and the indicator panes. It
// keeps no data: every series, scale, pane and flag is read from its owner,
// the chart view (m_pparent). Two strips frame the bar area (tags 1737 and
// 1738); the right one hosts the chip view (1741) on its background (1742).
//
// Positions grow downwards (flipped). The price and volume mappings answer
// NaN for an invalid value (NaN or the engine's marker), which the
// NaN-guarded line helpers leave out; every other position is tested for
// being finite before it reaches the context.
//
// Main thread only.
//
// clang-format off
// Selector                                              Method
// initWithFrame:getdata:qimCoreSDKDelegate:heriflag:    DataFxtDrawViewEx(...)
// setM_pparent:, InitChipView, UpdateRightView          the same
// setFrame:, drawTheView, drawChip, drawRect:           SetFrame, drawTheView, drawChip, DrawRect
// IsDotLine:, Get5Rate:                                 IsDotLine, Get5Rate
// getYPos:secNum:, getYPos2:secNum:zbheight:            getYPos, getYPos2
// getYPos4:secNum:zbheight:maxzb:                       getYPos4
// getZBYPos:secNum:index:topflag:                       getZBYPos
// getZBYPos2:secNum:index:topflag:                      getZBYPos2
// drawKLine:                                            drawKLine
// drawVol:rect:data:index:topflag:                      drawVol
// GetZbValue:index:, IsNanZb:index:                     GetZbValue, IsNanZb
// isFlipped, ShowChipInfo:, UpdateAll                   IsFlipped, ShowChipInfo, UpdateAll
// drawQuekou:, OnJyClick:, PopUpCqcx:                   the same
// OnCqcxClick:, OnCqcxClick1:, GenCqcxView              the same
// OnCloseWindowController                               the same
// clang-format on
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Value.h"
#include "platform/ui/DrawContext.h"
#include "platform/ui/RunLoop.h"
#include "ui/quote/SeriesUnits.h"
#include "ui/quote/ZbUnit.h"
#include "ui/shell/sdk/QimChartPanels.h"
#include "ui/widgets/QimBaseViews.h"
#include "ui/widgets/QimWndDelegate.h"

class ColourInfo;
class CMainCalcInterface;
class CustomSetting;
class EChipView;
class EQimFxtView;
class EQimGetData;
class FxtDelegate;
class PositionInfo;
class QIMCoreSDKDelegateios;
struct tagEQIMCLRCFG;

class DataFxtDrawViewEx : public QimNSView, public QimWndDelegate {
public:
    static constexpr int kLeftStripTag = 1737;
    static constexpr int kRightStripTag = 1738;
    static constexpr int kChipTag = 1741;
    static constexpr int kChipBackTag = 1742;
    static constexpr double kChipDelay = 0.021;

    // pHub is not owned and must outlive the view.
    DataFxtDrawViewEx(const tk::CRect& frame, std::shared_ptr<EQimGetData> getdata,
                      QIMCoreSDKDelegateios* pHub, bool bHeriflag);
    ~DataFxtDrawViewEx() override;

    // --- Frame, strips and chip host -------------------------------------
    void setM_pparent(EQimFxtView* pOwner);
    void InitChipView();
    void SetFrame(const tk::CRect& frame) override;
    void UpdateRightView();
    // Rescales when a visible bar left the scale, removes the placed views
    // and paints at once; the chip view follows 0.021 s later.
    void drawTheView();
    void drawChip();
    void DrawRect(tk::IDrawContext& ctx, const tk::CRect& rDirty) override;
    bool IsDotLine(int32_t nSetcode) const;
    // The chart view's half-unit rounding (one function).
    static float Get5Rate(float fValue);

    // --- Value-to-position mappings --------------------------------------
    float getYPos(float fValue, int32_t nSecNum) const;
    float getYPos2(float fValue, int32_t nSecNum, float fHeight) const;
    float getYPos4(float fValue, int32_t nSecNum, float fHeight, float fMax) const;
    // The height above the pane's bottom (mode 3: the offset from its middle).
    float getZBYPos2(float fValue, int32_t nMode, int32_t nIndex, int32_t nPane) const;
    // The position; the engine's marker when the point is not to be drawn.
    float getZBYPos(float fValue, int32_t nMode, int32_t nIndex, int32_t nPane) const;

    // --- Price pane: candles, date row, overlay --------------------------
    void drawKLine(tk::IDrawContext& ctx);

    // --- Volume columns ------------------------------------------------------
    void drawVol(tk::IDrawContext& ctx, const tk::CRect& rect, const std::vector<zb_Unit>& data,
                 int32_t nIndex, int32_t nPane);
    static float GetZbValue(const zb_Unit& unit, int32_t nLine);
    static bool IsNanZb(const zb_Unit& unit, int32_t nLine);

    // --- Indicator panes ------------------------------------------------------
    // The pane's volume columns (its indicator being the volume) and the
    // plain lines of its formula.
    void drawZb(tk::IDrawContext& ctx, const tk::CRect& rect, const std::vector<zb_Unit>& data,
                int32_t nIndex, int32_t nPane);

    // --- Gap marks, marks over the bars, the ex-rights pop-up ------------------
    // (DataFxtDrawViewMarks.cpp)
    // The open gaps among the bars in view, newest first, as bands to the
    // pane's right edge, at most nmaxqknum of them.
    void drawQuekou(tk::IDrawContext& ctx);
    // A trade-date mark (tag: its date) selects its date, or clears it.
    void OnJyClick(tk::CView* pMark);
    // The ex-rights marks (tags: the date; the date + 100,000,000).
    void OnCqcxClick(tk::CView* pMark);
    void OnCqcxClick1(tk::CView* pMark);
    // The ex-rights table on that date in the shared window.
    void PopUpCqcx(int32_t nDate);
    void GenCqcxView();
    void OnCloseWindowController() override;
    static constexpr int32_t kCqcxTagOffset = 100000000;

    // --- Housekeeping ------------------------------------------------------------
    bool IsFlipped() const override { return true; }
    void ShowChipInfo(int32_t nIndex);
    void UpdateAll();

    // --- Fields ------------------------------------------------------------------
    tk::CRect m_rect;
    bool dataFlag = false;
    QIMCoreSDKDelegateios* m_SDKDelegate = nullptr;  // not owned
    CMainCalcInterface* m_tcalc = nullptr;           // not owned
    std::shared_ptr<CustomSetting> m_custom;
    std::shared_ptr<PositionInfo> m_posInfo;
    std::shared_ptr<ColourInfo> m_colorInfo;
    std::vector<tk::TRef<tk::CView>> pimagearr;
    // The last pass's marks while a pass runs: one equal to the mark placed
    // at its position is kept instead, since a view added or removed asks
    // for another pass and equal marks would redraw the chart forever.
    std::vector<tk::TRef<tk::CView>> m_lastmarks;
    tk::TRef<QimNSView> m_leftview;
    std::shared_ptr<EQimGetData> eGetData;
    int64_t m_nleftviewtag = 0;
    tk::TRef<QimNSView> m_rightview;
    std::unique_ptr<ICqcxTable> m_cqcxview;
    bool m_bcqcxflag = false;
    tk::TRef<QimNSView> m_chipviewback;
    tk::TRef<EChipView> m_chipview;
    int64_t m_nrightviewtag = 0, m_nchipbacktag = 0, m_nchiptag = 0;
    EQimFxtView* m_pparent = nullptr;       // not retained
    tk::IDrawContext* m_context = nullptr;  // only during a pass
    FxtDelegate* m_delegate = nullptr;      // not retained
    bool bfillklinemode = false;
    tk::TRef<QimNSView> layhyview, layzsview;

private:
    const tagEQIMCLRCFG& Colours() const;
    // The pane's rectangle and its drawing height (less the caption for
    // the sub-panes of the two-pane mode); a zero pane outside 0 to 5.
    tk::CRect PaneRect(int32_t nPane) const;
    float PaneHeight(int32_t nPane) const;
    // The formula record of an indicator number; null when none.
    const struct tag_INDEXINFO* Formula(int32_t nIndex) const;
    // The price pane shows an indicator that hides the bars.
    bool BarsHidden() const;
    // The slot range of a pass (start may be -1).
    void SlotRange(int32_t* pStart, int32_t* pEnd) const;
    // One bar in the current style at centre x.
    void DrawBar(tk::IDrawContext& ctx, float x, float w, float yOpen, float yHigh, float yLow,
                 float yClose, bool bRising, bool bFalling, int32_t nStyle, const tk::CColor& up,
                 const tk::CColor& down, const tk::CColor& level, const tk::CColor& hollow,
                 bool bOhlc);
    // The date label of a bar; empty when the period has none.
    std::string DateText(const Analyse_Unit& bar, bool bFirst) const;
    float DateRowY() const;

    // The own-trade record and cost price of one pass.
    struct MarkPass {
        platform::CValue tree;  // the settings' copy the record lies in
        const platform::CValue* pRecord = nullptr;
        bool bDayMarks = false;
        bool bCostLine = false;
        float fCost = 0;
    };
    void PrepareMarks(MarkPass* pPass);
    // The slot's own-trade or trade-date mark and its ex-rights mark.
    void DrawSlotMarks(tk::IDrawContext& ctx, const MarkPass& pass, int32_t nBar, float x,
                       float yHigh, float yLow);
    void DrawCostLine(tk::IDrawContext& ctx, const MarkPass& pass);
    // A placed view of the pass (replaced by the next pass unless that
    // places an equal one in its position).
    void PlaceMark(tk::CView* pView);
    // The last pass's marks that the pass did not keep leave the view.
    void DropStaleMarks();

    std::shared_ptr<tk::CTimer> m_chipTimer;
};
