// EQimFxtView: the candlestick chart view of one security in one period.
// It holds the bars (oldest first), the window of bars in view with the bar
// geometry, the indicator values of up to six panes with their ranges, and
// the flags of its layout modes. Its container (QimFxtView) fetches the
// bars and hands them in through showAnalyse (refresh) and updateKLine2
// (older bars).
//
// Panes: 0 price (kLineRect), 1 volume (volRect), 2 bottom (zbRect), 3 to 5
// further sub-panes (zbf3Rect … zbf5Rect).
//
// Locks: dataCondition is held around every replacement of the bar arrays
// and never across a call out to the container or the engine.
//
// Process-wide values shared by every chart view: one quote-snapshot slot
// (replaced under a lock that lives as long as the process), one bar slot
// (the bars of the view that computes) and one trading-time list. A view
// clears a slot at teardown only while it still holds this view's values.
//
// Lifetime: a reference-counted view. Its one-shot timers hold it weakly,
// so a view released before they fire is not called. Main thread only.
//
// clang-format off
// Selector                                              Method
// initWithFrame:titleHeight:dateHeight:btnHeight:
//   titleFont:btnFont:zbFlag:getdata:twomode:
//   qimCoreSDKDelegate:zqdm:setcode:heriflag:
//   qqbdflag:ggflag:                                    EQimFxtView(...)
// PreDealloc, OnHqBaseInfo:                             PreDealloc, OnHqBaseInfo
// isFlipped, setFrame:                                  IsFlipped, SetFrame
// ReInitInfo:ZQName:ZQSetcode:                          ReInitInfo
// cleanDataAndZb, ResetFlags                            cleanDataAndZb, ResetFlags
// IsMinutePeriod, IsDayPeriod, IsFqPeriod               the same
// IsCqcxPeriod, IsLayPeriod                             the same
// GetCursor, IsPtInRect:rect:                           GetCursor, IsPtInRect
// handleLongPressGestures:                              handleLongPressGestures
// getMarketTypeFromSetCode:                             getMarketTypeFromSetCode
// IsRightPeriod:, ResetPeriod:index:, ResetPeriod2:index: IsRightPeriod, ResetPeriod, ResetPeriod2
// IsJjzqflag, IsRightLay, IsRightLay2, IsMidZqflag      the same
// GetVolUnit, GetBreedsArr:, GetZqIndex:                GetVolUnit, GetBreedsArr, GetZqIndex
// cleanlaydata, GetZbBot                                the same
// GetLineColor:index:start:                             GetLineColor
// setTheOffset:                                         setTheOffset
// updateKLine:, updateKLine2_LayZs:index:               updateKLine, updateKLine2_LayZs
// showAnalyse_LayZs:currInfos:                          showAnalyse_LayZs
// refreshAnalyse:nowDate:nowHour:nowMinute:             refreshAnalyse
// getTodayCursor:nowMinute:                             getTodayCursor
// showAnalyse:currInfos:                                showAnalyse
// updateKLine2:index:                                   updateKLine2
// prepareData, calData, calDataEx, calData2, calMiniData the same
// calPreNextData:                                       calPreNextData
// setfqFlagx:, Get5Rate:                                setfqFlagx, Get5Rate
// calZB2, calZBFromTcalc                                the same
// ProcessCalc:out:dnum:dataarr:, IsBuySellType:         ProcessCalc, IsBuySellType
// SetInitZb:index:, SetInitZb2:index:, GetFtZbIndex:    SetInitZb, SetInitZb2, GetFtZbIndex
// calIt, calIt3, GetZsUnit:index:, CalcMaxMin           the same
// CalcMaxMin_unit:zbdata:showflag:maxvalue:minvalue:zbname: CalcMaxMin_unit
// GetMainAxis:value:, GetVolUnit:, GetVolAxis:          GetMainAxis, GetVolUnit, GetVolAxis
// IsFtMaxFlag2, IsFtMaxFlag                             the same
// GetZbAxis:axis:                                       GetZbAxis
// CompareZbUnitByMax, CompareZbUnitByMin                the same
// display11, display12, display2                        the same
// RefreshNow, OnSelfRefresh, IsNeedRefresh              the same
// OnSelMainZb, OnSelVolZb, OnSelZb, OnSelZbf3..5        the same
// SyncCyzb, OnChangeZb:, OnSwitchNextCyzb:zbindex:      SyncCyzb, OnChangeZb, OnSwitchNextCyzb
// ShowHideZb:flag:, GetZbHeight, IsHeriFqflag           ShowHideZb, GetZbHeight, IsHeriFqflag
// ClearFullTip, OnVertFullView, setM_bqimvertmode:      the same
// GetNextCyzb:index:, DoAfterChangeZbParam              GetNextCyzb, DoAfterChangeZbParam
// OnKRight, OnKLeft, GetMidCursor, GetMidCursor2:       the same
// OnMoveCursor, OnKHis, OnPreClick, OnNextClick         the same
// IsHavePrview, IsHavePrview2                           the same
// GetKLineDateLeft, GetKLineDateLeft2                   the same
// getPriceFromYPos:                                     getPriceFromYPos
// OnClick:reqid:, MoveCursor:, CloseFxtCrosss           OnClick, MoveCursor, CloseFxtCrosss
// SetFxtDelegate:, CloseCmfb, hisClickAction:, GetSegNum the same
// OnSubView, OnAddView, OnSubView2 … OnSubView5:endflag: the same
// OnAddView2 … OnAddView5:endflag:                      the same
// EnableCmfb, OnCloseChip, GetKLineHeight, GetChipHeight the same
// GetChipTop, IsPanningFlag, GetAxisPrice:, GetAxisTop: the same
// OnLayClick, OnLayNameClick                            the same
// ProcessGnBtn, OnCmfbImage, ReinitWithBackColor        the same
// OnExitFullScreen, IsFqLb                              the same
// ResetMenu, addToZXG:, copyZXGToGroup:                 ResetMenu, addToZXG, copyZXGToGroup
// copyZXGToNewGroup, AddNewGroup                        the same
// copySelectedZXGToGroup:, ResetFtNum:                  copySelectedZXGToGroup, ResetFtNum
// OnAddGroup:, OnDelGroup:, OnZxgChange:                OnAddGroup, OnDelGroup, OnZxgChange
// IsGgFlag, ResetTouch, IsNowFxtGn, CloseGgFxtCross     the same
// IsCrossShowFlag, rightMouseDown:                      IsCrossShowFlag, RightMouseDown
// OnDragKLine:state:                                    OnDragKLine
// determineCameraDirectionIfNeeded:last:                determineCameraDirectionIfNeeded
// OnInertia_Right, OnInertia_Left                       the same
// OnInertia_Up:, OnInertia_Down:, OnInertia_Up1/Down1   OnInertia_Up, OnInertia_Down, …
// SetDragKLine:, OnSwipKLine_Up:/Down:, OnPinchKLine:   SetDragKLine, OnSwipKLine_Up/Down, …
// GetPointPer                                           GetPointPer
// SetMatchZone:startp:endp:, SetMatchZone2:starti:endi: SetMatchZone, SetMatchZone2
// CenterDate:                                           CenterDate
// clang-format on
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/sys/ThreadSafety.h"
#include "formula/FormulaTypes.h"
#include "platform/Value.h"
#include "platform/ui/Color.h"
#include "platform/ui/Image.h"
#include "platform/ui/NotificationCenter.h"
#include "platform/ui/RunLoop.h"
#include "platform/ui/View.h"
#include "platform/ui/controls/Alert.h"
#include "platform/ui/controls/Menu.h"
#include "platform/ui/controls/TextField.h"
#include "ui/quote/EQimSinHqInfo.h"
#include "ui/quote/SegmentRecords.h"
#include "ui/quote/SeriesUnits.h"
#include "ui/quote/ZbUnit.h"
#include "ui/quote/hub/QIMCoreSDKDelegate.h"
#include "ui/shell/sdk/QimVCProtocol.h"
#include "ui/widgets/EFxtSegment.h"
#include "ui/widgets/EQimCrossView.h"
#include "ui/widgets/NSLabel.h"
#include "ui/widgets/QimBaseViews.h"
#include "ui/widgets/QimWeakDelegate.h"

class CMainCalcInterface;
class QimAlphaView;
class ZstCalcEngine;
struct HostBarRecord;
struct tag_INDEXINFO;
class ColourInfo;
struct _EQIMCOLORREF;
struct tagEQIMCLRCFG;
class CustomSetting;
class EQimGetData;
class FxtChipHost;
class FxtDelegate;
class QimFxtHisViewDelegate;
class PositionInfo;
class QIMCoreSDKDelegate;
class QIMCoreSDKDelegateios;
class ZstDelegate;

// The closed sets the chart numbers; each value is the number the wire,
// the settings and the option records carry.
enum class EFxtPeriod : int32_t {
    k5Min = 0,
    k15Min = 1,
    k30Min = 2,
    k60Min = 3,
    kDay = 4,
    kWeek = 5,
    kMonth = 6,
    k1Min = 7,
    kNMin = 8,
    kNDay = 9,
    kQuarter = 10,
    kYear = 11,
};
enum class EFxtAdjust : int32_t { kNone = 0, kForward = 1, kBackward = 2 };
enum class EFxtPane : int32_t { kTop = 0, kMid = 1, kBot = 2, kF3 = 3, kF4 = 4, kF5 = 5 };

// The chart's answer to the engine's host requests (FMLDATACALLBACK): kinds
// 102 to 105, 120 to 122 for the security of the process-wide snapshot,
// 103 from the bar slot; 0 and the buffer untouched otherwise.
int32_t FxtCalcDataCallback(const char* pszCode, int16_t nMarket, int16_t nKind, void* pBuffer,
                            int32_t nCount, uint64_t nStart, uint64_t nEnd, uint8_t nHostFlag,
                            uintptr_t nDates);

// The engine's invalid value (its planes hold it where a formula has none).
inline float FxtInvalidValue() {
    return FmlInvalidValue();
}
// Neither NaN nor the invalid value (inline: the range scans test every value).
inline bool FxtIsValid(float f) {
    return FmlIsValid(f);
}

class EQimFxtView : public tk::CView,
                    public IQimGgChartKeys,
                    public CheckViewDelegate,
                    public crossdelegate,
                    public QimAlphaDelegate {
public:
    static constexpr int kPaneCount = 6;
    static constexpr const char* kMsgAddGroup = "ADDZXGROUP";
    static constexpr const char* kMsgDelGroup = "DELZXGROUP";
    static constexpr const char* kMsgZxgChange = "Notification_ZXGChange";
    static constexpr const char* kMsgInitUp = "MSG_FXT_INIT_UP";
    static constexpr const char* kMsgInitDown = "MSG_FXT_INIT_DOWN";
    static constexpr const char* kMsgBaseHq = "MSG_BASEHQ";
    // The one-shot after which a change is painted.
    static constexpr double kRedrawDelay = 0.021;

    // The view of the code and market with the hub's services (pSdk is
    // not owned and must outlive the view); the construction values of
    // every field; the six observers.
    EQimFxtView(const tk::CRect& frame, float fTitleHeight, float fDateHeight, float fBtnHeight,
                float fTitleFont, float fBtnFont, bool bZbFlag,
                std::shared_ptr<EQimGetData> getdata, bool bTwomode, QIMCoreSDKDelegateios* pSdk,
                const std::string& zqdm, int32_t nSetcode, bool bHeriflag, bool bQqbdflag,
                bool bGgflag);
    ~EQimFxtView() override;

    bool IsFlipped() const override { return true; }
    // The layout pass: sizes, panes, the cross-hair window, captions and
    // one redraw; before the drawing view exists only the frame is kept.
    void SetFrame(const tk::CRect& frame) override;

    // ------------------------------------------------------------------
    // State and lifecycle.
    // Detaches the container and the page, stops the timers, empties the
    // arrays and clears the process-wide slots this view holds.
    void PreDealloc();
    // "MSG_BASEHQ": the snapshot becomes the process-wide one when it is the
    // shown security's; the stock type is set on the view's own copy.
    void OnHqBaseInfo(const EQimSinHqInfo& info);

    // The process-wide slots.
    static std::shared_ptr<const EQimSinHqInfo> SharedSnapshot();
    static void SetSharedSnapshot(std::shared_ptr<const EQimSinHqInfo> pInfo);
    // The bars the engine's data callback reads (null when none).
    static const std::vector<Analyse_Unit>* SharedBars();
    // Points the bar slot at this view's bars (the view that computes).
    void ClaimSharedBars();
    static platform::CValue& SharedTimeList();

    // ------------------------------------------------------------------
    // Periods, classes and queries.
    void ReInitInfo(const std::string& zqdm, const std::string& zqmc, int32_t nSetcode);
    void cleanDataAndZb();
    void ResetFlags();
    bool IsMinutePeriod() const;
    bool IsDayPeriod() const;
    bool IsFqPeriod() const;
    bool IsCqcxPeriod() const;
    bool IsLayPeriod() const;
    // The slot under the cursor's bar count: the bars in view, one more
    // while the strip is offset (unless zooming).
    int32_t GetCursor() const;
    static bool IsPtInRect(const tk::CPoint& pt, const tk::CRect& rect);
    // A long press maximises the pane under the point, or restores.
    void handleLongPressGestures(const tk::CPoint& pt);
    int16_t getMarketTypeFromSetCode(int16_t nSetcode) const;
    // Period labels of the tool bars and menus.
    bool IsRightPeriod(const std::string& label) const;
    void ResetPeriod(const std::string& label, int32_t nIndex);
    void ResetPeriod2(const std::string& label, int32_t nIndex);
    bool IsJjzqflag() const;
    bool IsRightLay() const;
    bool IsRightLay2() const { return m_blayflaggn; }
    bool IsMidZqflag() const { return m_bvert_midzq && m_bqimvertmode && !m_bheriflag; }
    float GetVolUnit() const { return m_fvolunit; }
    // The breed's tool-bar file "config/breedlable_<class>.xml" of the home
    // folder: the period entries and the "More" entries (two empty lists
    // without a file); sets m_nmidzqcount and m_bvert_midzq.
    std::vector<std::vector<EQimSegDict1>> GetBreedsArr(const std::string& breed);
    int32_t GetZqIndex(const std::string& html) const;
    void cleanlaydata();
    float GetZbBot() const;
    // The colour of output line nLine of a pane whose colour sequence starts
    // at line nStart: its own when it has one, else the next palette entry;
    // clear without a formula, none for a line outside those walked.
    std::optional<tk::CColor> GetLineColor(const tag_INDEXINFO* pFormula, int32_t nLine,
                                           int32_t nStart) const;

    // ------------------------------------------------------------------
    // Intake and geometry.
    void setTheOffset(uint32_t nOffset) { theOffset = nOffset; }
    // A refresh answer's bars (oldest first) and quote snapshot.
    void showAnalyse(std::vector<Analyse_Unit> bars, const EQimSinHqInfo& info);
    // An older-bars answer asked for while nIndex bars were held.
    void updateKLine2(std::vector<Analyse_Unit> bars, int32_t nIndex);
    // Older bars without the staleness test; older overlay bars.
    void updateKLine(std::vector<Analyse_Unit> bars);
    void updateKLine2_LayZs(std::vector<Analyse_Unit> bars, int32_t nIndex);
    // An answer of the overlaid series: its bars (oldest first) and the
    // shown security's snapshot naming the series, or none. The overlay
    // bars are replaced, or only the newest one refreshed once bars are
    // held; nothing while the user holds the cursor.
    void showAnalyse_LayZs(std::vector<Analyse_Unit> bars, const EQimSinHqInfo* pInfo);
    // The snapshot folded into the newest bar (minute, day, week and month
    // bars); always true.
    bool refreshAnalyse(const EQimSinHqInfo& info, int32_t nDate, int32_t nHour, int32_t nMinute);
    // The newest bar of that date and time; -1 when none.
    int32_t getTodayCursor(int32_t nDate, int32_t nMinute) const;
    // The window and bar geometry for the price pane's width, and its
    // variants (dense strips of the vertical layout and the zoom).
    void prepareData();
    void calData();
    void calDataEx();
    void calData2();
    bool calMiniData();
    // The slot width with one bar fewer (true) or more; 0 when that leaves
    // no bar.
    float calPreNextData(bool bFewer) const;
    // Half-unit rounding of a half width (shared with the intraday chart).
    static float Get5Rate(float fValue);
    // An adjustment of fqArray (else nothing): the next answer loads anew.
    void setfqFlagx(int32_t nFlag);
    // ------------------------------------------------------------------
    // Indicator computation.
    void calZB2();
    // False with no bars, no snapshot code, or fewer than one bar.
    bool calZBFromTcalc();
    void ProcessCalc(const tag_INDEXINFO* pFormula, float* const* ppOut, int32_t n,
                     std::vector<zb_Unit>& list);
    static bool IsBuySellType(int32_t nKind);
    void SetInitZb(const std::string& name, int32_t nPane);
    void SetInitZb2(int32_t nFormula, int32_t nPane);
    int32_t GetFtZbIndex(int32_t nPane) const;
    // The formula a pane computes and captions: the record at its index
    // while that carries the caption name, else the caption name's record
    // (its number stored), else the breed's default when it was deleted.
    const tag_INDEXINFO* PaneFormula(int32_t nPane);
    // The host bar records of the first n bars.
    std::vector<HostBarRecord> HostRecords(size_t n) const;

    // ------------------------------------------------------------------
    // Value ranges, scales and axis texts.
    void calIt();
    // The same for the chip view; nothing while the chips are hidden.
    void calIt3();
    // The overlay bar of a date, searched from the hint; null when none.
    const Analyse_Unit* GetZsUnit(int32_t nDate, int32_t nHint) const;
    void CalcMaxMin();
    void CalcMaxMin_unit(int32_t nFormula, const std::vector<zb_Unit>& list, bool bShow,
                         float* pMax, float* pMin, const std::string& name);
    std::string GetMainAxis(int32_t nDecimals, float fValue) const;
    float GetVolUnit(float fVolume);
    std::string GetVolAxis(bool bValue);
    // The axis text of line nLine (0 top, 1 middle, 2 bottom) of pane nPane.
    std::string GetZbAxis(int32_t nPane, int32_t nLine) const;
    // Orderings of bar records for sorting a line array (a before b).
    static bool CompareZbUnitByMax(const zb_Unit& a, const zb_Unit& b);
    static bool CompareZbUnitByMin(const zb_Unit& a, const zb_Unit& b);
    bool IsFtMaxFlag2() const;
    bool IsFtMaxFlag() const { return IsFtMaxFlag2(); }

    // The redraw passes (one process-wide re-entry flag each); later
    // issues add their drawing steps.
    void display11();
    void display12();
    // Ranges and redraw after a frame or overlay change.
    void display2();
    void RefreshNow();
    void OnSelfRefresh();
    // No while touching or within 30 s of the last refresh; else the time
    // is taken and yes.
    bool IsNeedRefresh();
    // The indicator selection of each pane's caption.
    void OnSelMainZb();
    void OnSelVolZb();
    void OnSelZb();
    void OnSelZbf3();
    void OnSelZbf4();
    void OnSelZbf5();
    void SyncCyzb();
    // The chosen formula into the pane of m_nvertzbselindex.
    void OnChangeZb(int32_t nFormula);
    void OnSwitchNextCyzb(int32_t nPane, int32_t nCurrent);
    void ShowHideZb(int32_t nPane, bool bShow);
    float GetZbHeight() const { return m_zbrectHeight; }
    bool IsHeriFqflag() const { return false; }
    void ClearFullTip() {}
    void OnVertFullView();
    std::string GetNextCyzb(const std::string& name, int32_t nPane) const;
    void DoAfterChangeZbParam();
    // The 0.021-second one-shot to display11 (held weakly).
    void ScheduleDisplay11();

    // ------------------------------------------------------------------
    // Cursor stepping and bar lookup.
    // One bar right or left within the window while the cross-hair is
    // shown; the container follows with the history intraday chart.
    void OnKRight();
    void OnKLeft();
    // The slot under m_moveStart_pt into m_nmidcursor (unchanged beyond
    // the last bar or without a slot width); the slot under x, limited to
    // the bars held (0 without a slot width).
    void GetMidCursor();
    int32_t GetMidCursor2(float x) const;
    void OnMoveCursor();
    // The history intraday chart of the cursor bar's day.
    void OnKHis();
    // The top of the history window in the superview's coordinates; none
    // when a maximised sub-pane has no height.
    std::optional<float> HisZstTop() const;
    void OnPreClick();
    void OnNextClick();
    bool IsHavePrview() const;
    bool IsHavePrview2() const;
    // The right end and the left start of the date axis beside the panel
    // toggle icons.
    float GetKLineDateLeft() const;
    float GetKLineDateLeft2() const;
    // The price at a height of the price pane (0 without a scale).
    float getPriceFromYPos(float y) const;
    // The cross-hair window (null until it is made).
    class EQimCrossView* CrossView() const;

    // ------------------------------------------------------------------
    // Clicks, function buttons and cursor moves.
    // CheckViewDelegate: the period bar (tag 1) sends the clicked item.
    void OnClick(int32_t nTag, int32_t nIndex) override;
    // The cross-hair one bar left (yes) or right; no at either end.
    bool MoveCursor(bool bLeft);
    void CloseFxtCrosss();
    void SetFxtDelegate(FxtDelegate* pDelegate);
    void CloseCmfb();
    void hisClickAction();
    int32_t GetSegNum() override { return 7; }
    // The interval selection cleared (its band goes at the next redraw).
    void ResetQjtj();

    // ------------------------------------------------------------------
    // The chart's side of the chip distribution.
    // The chip host, made on first use and fed with the chart's state.
    FxtChipHost& ChipHost();
    // Chips on: the drawing view places its chip view; OnCloseChip does
    // what CloseCmfb does and frees the column again.
    void EnableCmfb();
    void OnCloseChip();
    // The bottom of the price pane (half of it while it is maximised).
    float GetKLineHeight() const;
    float GetChipHeight() const;
    float GetChipTop() const { return 0; }
    bool IsPanningFlag() const { return false; }
    std::string GetAxisPrice(int32_t n) const;
    float GetAxisTop(int32_t n) const;
    void OnLayClick();
    void OnLayNameClick();

    // ------------------------------------------------------------------
    // Zoom in and out: fewer or more bars share the price pane, the
    // window's right edge kept, at least 15 bars and at most nmaxknum.
    // The buttons of the vertical layout; the buttons' step (2), the drag
    // step (3: a proportional scale with bbrkfflag, else one bar), the
    // inertia and arrow step (4: span bars) and the proportional step (5).
    void OnSubView();
    void OnAddView();
    void OnSubView2();
    void OnAddView2();
    void OnSubView3(float fScale, bool bEnd);
    void OnAddView3(float fScale, bool bEnd);
    void OnSubView4(float fScale, bool bEnd, int32_t nSpan);
    void OnAddView4(float fScale, bool bEnd, int32_t nSpan);
    void OnSubView5(float fScale, bool bEnd);
    void OnAddView5(float fScale, bool bEnd);
    void setM_bqimvertmode(bool bFlag) { m_bqimvertmode = bFlag; }

    // ------------------------------------------------------------------
    // Function buttons and labels, colour scheme, full screen
    // (EQimFxtViewGn.cpp).
    // Shows or hides the function buttons and labels for the layout, the
    // period, the security and the settings (those not made yet skipped).
    void ProcessGnBtn();
    // The security's class takes price adjustment (stocks).
    bool IsFqLb() const;
    // The chip label's image: "chip_hide" while the chips show, else
    // "chip_show".
    void OnCmfbImage();
    // The scheme changed: the captions, the function labels, the period
    // bar and its label take its colours, and the chart is drawn again.
    void ReinitWithBackColor();
    // The function labels' colours and pictures as layoutButton gives them.
    void RecolourFunctionLabels();
    // The drawing view's picture of the bars goes (a scheme, data or layout
    // change it would not see otherwise); the next pass draws them afresh.
    void DropChartImage();
    void OnExitFullScreen();
    // The chart shows no pop-up tips and no selectable items: both do
    // nothing.
    void dismissAllPopTipViews() {}
    void setSelectedItem(int32_t nItem) { (void)nItem; }

    // ------------------------------------------------------------------
    // Context menu, own-stock groups and the page-level queries
    // (EQimFxtViewMenu.cpp). The groups, the limit and the creation are
    // the own-stock helpers' (QimZXGGroups); the menu is rebuilt whole.
    void ResetMenu();
    void addToZXG();
    void copyZXGToGroup(const tk::CMenuItem* pItem);
    void copyZXGToNewGroup();
    // False at the group limit (its alert shown), else the name sheet.
    bool AddNewGroup();
    void copySelectedZXGToGroup(const std::string& title);
    // The single-stock page's window count by the item's title, saved.
    void ResetFtNum(const std::string& title);
    void OnAddGroup(const tk::CNotification& n);
    void OnDelGroup(const tk::CNotification& n);
    void OnZxgChange(const tk::CNotification& n);
    bool IsGgFlag() const { return m_bggflag; }
    void ResetTouch() { m_btouching = false; }
    // IQimGgChartKeys: the single-stock page's chart in front, and Escape
    // closing its cross-hair.
    bool IsNowFxtGn() override;
    bool CloseGgFxtCross() override;
    bool IsCrossShowFlag() const;
    void RightMouseDown(const tk::CEvent& e) override;

    // ------------------------------------------------------------------
    // Captions of the first layout, their line helpers and the price marks
    // (EQimFxtViewCaption.cpp, EQimFxtViewCaptionRows.cpp,
    // EQimFxtViewMaxMin.cpp). They run under the data side's redraw or in
    // the cursor handlers, set only properties of the labels construction
    // made, and take no lock.
    // The shared legend rule of ui/quote (the intraday view's too).
    bool IsNoLineType(int32_t nKind, const std::string& name) const;
    int32_t GetFirstLineIndex(const tag_INDEXINFO* pFormula, int32_t nFrom,
                              const zb_Unit* pUnit) const;
    // No bar record, or line nLine's value NaN or the engine's marker.
    static bool IsNanZb(const zb_Unit* pUnit, int32_t nLine);
    // The futures markets 28, 29, 30 and 47.
    static bool IsQhSetcode(int16_t nSetcode);
    // The whole caption of the described bar.
    void drawCaption();
    // The second caption layout (dynamic mode outside the vertical layout).
    void drawCaption2();
    // The name with its parameters in brackets ("MACD(12,26,9)"); with
    // bMaRule "MA" leaves out its trailing parameters of 0 or less. Empty
    // without a formula.
    std::string ZbNameText(const tag_INDEXINFO* pFormula, bool bMaRule) const;
    // The rows of the indicator pane and sub-panes, of the volume pane and
    // (vertical layout) of the main chart's indicator.
    void DrawZbCaptionRows();
    void DrawVolCaptionRow();
    // The volume row's header, stored name and values emptied.
    void ClearVolCaption();
    void DrawMainZbCaptionRow();

    // Pieces both caption layouts use.
    using CaptionField = const _EQIMCOLORREF tagEQIMCLRCFG::*;
    // A colour of the scheme record; the all-zero entry without a colour store.
    std::optional<tk::CColor> CaptionColour(CaptionField f) const;
    // The text's size in the font (0 for an empty text).
    tk::CSize CaptionSize(const std::string& text, const tk::CFontDesc& font) const;
    // Rising, falling or level against a reference (NaN: level).
    static CaptionField UpDownField(float fValue, float fRef);
    NSLabelEx* TitleLabel(size_t i) const;
    // Text and colour of a label that may be missing.
    static void SetLabelText(NSLabelEx* p, const std::string& text);
    static void SetLabelColour(NSLabelEx* p, std::optional<tk::CColor> c);
    // A title-row label in 10 points, left aligned, as wide as its text, on
    // the line's y and height; where its text ends.
    void PlaceCaptionLabel(NSLabelEx* p, float x, const tk::CRect& line);
    float CaptionLabelEnd(const NSLabelEx& label) const;
    // The captions 0 to 3 each followed by lOpen, lHigh, lLow, lClose, from
    // x0 with 10 points between the pairs.
    void PlacePricePairs(float x0);
    // The date and change boxes of the described bar under the bottom pane
    // at the cross-hair; bShow: they stand in for the axis dates.
    void PlaceDateTip(const Analyse_Unit& bar, const Analyse_Unit& pre, bool bShow);
    // The value labels of one pane row.
    struct CaptionRowValues {
        const tag_INDEXINFO* pFormula = nullptr;  // not null
        std::array<tk::TRef<NSLabelEx>, 16>* pValues = nullptr;
        const NSLabelEx* pName = nullptr;  // the row's header: y, and the first label after it
        const zb_Unit* pUnit = nullptr;    // the described bar's outputs
        int32_t nStart = 0;                // first line searched
        bool bVolume = false;              // volume units, whole values, no line names
        bool bMain = false;                // the main chart's row: MA unnamed, missing ones empty
        bool bEveryLine = false;           // label k shows line k - 1, a missing one empty
        bool bBrkfMa = false;              // "MA5:" and "10:" before the values
        std::optional<double> fFirstX;     // the first label's x (else after the header)
        double fRight = 0;                 // labels ending past it are emptied
    };
    void FillCaptionValues(const CaptionRowValues& r);
    // The outputs at the cursor (the last of a shorter list); null when none.
    const zb_Unit* CaptionUnit(const std::vector<zb_Unit>& list) const;

    // The second layout's steps (EQimFxtViewCaption2.cpp).
    // Weekday 0 Sunday to 6 of a yyyymmdd date; -1 outside 1600 to 4000,
    // months 1 to 12 and days 1 to 31 (a day past its month's end counts on).
    static int GetWeek(int64_t nDate);
    // "日", "一" … "六", or "" for a date GetWeek refuses.
    static std::string GetWeekStr(int64_t nDate);
    // The five prices the title row shows.
    struct CaptionPrices {
        float fClose = 0, fPreClose = 0, fOpen = 0, fHigh = 0, fLow = 0;
    };
    // Name and code at the left of the title row (bHeader: the quote
    // header's sizes).
    void PlaceNameAndCode(float fsize, bool bHeader);
    // The quote header of the title row.
    void DrawCaption2Header(const Analyse_Unit& bar, const CaptionPrices& p, float fsize);
    void DrawCaption2Badges();
    // The right block of the quote header from the left block's end fLeft.
    void PlaceHeaderColumns(float fLeft, float fsize);
    // The main chart's indicator row; the volume and bottom pane rows.
    void DrawCaption2MainRow();
    void DrawCaption2PaneRows();
    // "MA5:" (first label) or "10:" before a broker-layout MA value; empty
    // for a line without a parameter.
    std::string MaPeriodText(const tag_INDEXINFO* pFormula, int32_t nLine, bool bFirst) const;
    // The right end of the main chart's row: 5 points before the first
    // function label shown (bChipOnly: the chip label alone).
    float MainRowRight(bool bChipOnly, bool bStoredAlpha) const;
    // Largest system font size from fFrom down to 9 at which the text is no
    // wider than fLimit; 8 when none is.
    float FitFontSize(const std::string& text, float fFrom, float fLimit) const;

    // Marks of the highest and lowest price in view (tags 23 and 24).
    void drawMaxMinPrice();
    // The two prices for the chip side; the engine's marker without a bar.
    float GetMaxPrice_chip() const;
    float GetMinPrice_chip() const;

    // ------------------------------------------------------------------
    // Drag gestures and inertia (EQimFxtViewDrag.cpp). A drag over the
    // price pane pans (horizontal) or zooms (vertical); a quick release
    // runs on. States: 0 press, 1 drag, 2 release.
    static constexpr double kInertiaTick = 0.042;
    static constexpr const char* kArrowKey = "ARROWKEY";
    virtual void OnDragKLine(const tk::CPoint& pt, int32_t nState);
    // Direction codes: 0 none, 1 up (zoom in), 2 down (zoom out), 3 right
    // (older bars), 4 left (newer bars).
    int64_t determineCameraDirectionIfNeeded(const tk::CPoint& pt, const tk::CPoint& last) const;
    void OnInertia_Right();
    void OnInertia_Left();
    // Whether a zoom note names this chart: as a view or as its key
    // interface.
    bool IsZoomNoteFor(const tk::CNotification& n) const;
    void OnInertia_Up(const tk::CNotification& n);
    void OnInertia_Down(const tk::CNotification& n);
    void OnInertia_Up1();
    void OnInertia_Down1();
    // An arrow key's zoom animation begins: the gesture's start values.
    void BeginArrowZoom();
    void SetDragKLine(bool bFlag) { m_bdragklineflag = bFlag; }
    void OnSwipKLine_Up();
    void OnSwipKLine_Down();
    void OnPinchKLine() {}
    float GetPointPer() const { return (drawWidth - 4) / 15; }
    // The page message "DRAG_KLINE" when m_bcustomdragmsg is set.
    void SendDragMessage();

    // ------------------------------------------------------------------
    // Interval selection and centring on a date (EQimFxtViewMatch.cpp).
    // The interval answer ("STARTDICT", "ENDDICT", "XSFLAG", "CLOSEVOL");
    // an empty dictionary when no interval applies.
    platform::CValue SetMatchZone(bool bFlag, float fStart, float fEnd);
    platform::CValue SetMatchZone2(bool bFlag, int32_t nFirst, int32_t nLast);
    void CenterDate(int32_t nDate);

    // ------------------------------------------------------------------
    // Mouse, wheel and price mapping (EQimFxtViewMouse.cpp). Presses and
    // moves report user activity first. A slot width that is not above 0 or not finite gives
    // no slot.
    // Main pane (n > 0): the y of price v; n <= 0: a volume bar's height.
    float getYPos(float fValue, int32_t nSecNum) const;
    // An indicator value's height in pane 2 (from its base) or pane 1
    // (centred); 0 in any other pane. An empty range answers the base (2)
    // or the half height (1).
    float getZBYPos(float fValue, int32_t nPane) const;
    void MouseDown(const tk::CEvent& e) override;
    void MouseDragged(const tk::CEvent& e) override;
    void MouseUp(const tk::CEvent& e) override;
    void MouseMoved(const tk::CEvent& e) override;
    // On the single-stock page one event per 0.1 s (shared by every chart
    // view) steps to the previous or next security; every event not
    // dropped goes on to the superview.
    void ScrollWheel(const tk::CEvent& e) override;
    bool isMultipleTouchEnabled() const { return m_bdynaMode; }
    static double distanceBetweenTwoPoints(tk::CPoint a, tk::CPoint b);
    void zbClickAction();
    void singleTap() {}
    // The bar under view x (limited to the last bar held); none right of
    // the last slot or without a usable slot width.
    std::optional<int32_t> BarAtX(float x) const;
    // Clears the inertia flags and the strip offset of a running inertia.
    void StopInertia();
    tk::TRef<tk::CTrackingArea> m_trackingArea;

    // ------------------------------------------------------------------
    // The cross-hair window's questions (crossdelegate) and the small
    // actions (EQimFxtViewActions.cpp).
    void OnHisZst() override;
    int32_t GetPeriod() override;
    void OnHideHisZst() override;
    // The cross-hair hidden: in the vertical layout the history intraday
    // chart closes and the history view's owner hears of it.
    void HideHisViews();
    bool IsFtMaxFlag() override { return IsFtMaxFlag2(); }
    tk::CView* GetAboveView() override { return drawView.get(); }
    // Leaves the cross-hair for a full-screen switch.
    void OnFullScreen();
    // Entry n of the extra-period lists; an entry beyond the lists changes
    // no period.
    void OnSelFz(int32_t n);
    void ShowQkFlag(bool bFlag) { m_bshowqkflag = bFlag; }
    bool GetShowQkFlag() const { return m_bshowqkflag; }
    std::string GetHyName() const { return currInfo.hyname.value_or(""); }
    std::string GetZsName() const { return currInfo.zsname_fxt.value_or(""); }
    bool IsChipFlag() const { return (m_bheriflag || m_bqimvertmode) && m_bmobilechipflag; }
    // The price step of a number of decimals (0.01 outside 0 to 5).
    static float GetPriceUnit(int32_t nDecimals);
    void GenDropDownList() {}
    void UpdateCmfb() {}

    // ==================================================================
    // Fields, grouped by the state they belong to.

    // --- Collaborators and services ----------------------------------
    QIMCoreSDKDelegateios* m_SDKDelegate = nullptr;  // not owned
    QIMCoreSDKDelegate* m_appDelegate = nullptr;     // not owned
    std::shared_ptr<CustomSetting> m_custom;
    std::shared_ptr<ColourInfo> m_ColourInfo;
    std::shared_ptr<PositionInfo> m_posInfo;
    std::shared_ptr<EQimGetData> eGetData;
    CMainCalcInterface* m_tcalc = nullptr;  // not owned
    FxtDelegate* m_delegate = nullptr;      // not retained
    FxtDelegate* m_delegate2 = nullptr;     // not retained
    // Not retained; no object of the program is one yet.
    QimFxtHisViewDelegate* m_fxtHisviewDelegate = nullptr;
    FxtDelegate* m_delegate3 = nullptr;    // not retained
    FxtDelegate* myDelegate = nullptr;     // not retained
    ZstDelegate* m_zstdelegate = nullptr;  // not retained
    // The page, held weakly: a page gone gets nothing.
    TWeakDelegate<QimVCProtocol> vcdelegate;
    EQimSinHqInfo currInfo;
    // Sub-views and widgets stay null until their issues create them.
    tk::TRef<tk::CView> drawView;
    tk::TRef<tk::CView> fxtCross;
    tk::TRef<tk::CView> detailView;
    tk::TRef<QimNSImageView> m_plrview, m_plrview2;  // the panel arrows
    // The function buttons ProcessGnBtn shows and hides (its labels are
    // construction's).
    tk::TRef<tk::CView> zbButton, fqButton, hisButton, periodButton, zstButton;
    // The context menu (ResetMenu replaces it whole), the sheet on show and
    // the new group's name field while it is asked.
    tk::TRef<tk::CMenu> m_menu;
    tk::TRef<tk::CAlert> m_alertsheet;
    tk::TRef<tk::CTextField> m_groupfield;
    // Serialises the replacements of m_AnalyseData and m_AnalyseData_LayZs.
    // The view is main-thread only and its other reads go unlocked, so the
    // lock guards no field for the analysis.
    std::mutex dataCondition;
    std::shared_ptr<tk::CTimer> m_pretimer;
    std::shared_ptr<tk::CTimer> m_displayTimer;

    // --- Construction arguments kept ---------------------------------
    tk::CRect m_rect;
    float titleHeight = 0, timeheight = 0, dateHeight = 0, btnHeight = 0;
    float titleFont = 0, btnFont = 0;
    bool zbFlag = false;
    bool m_btwomode = false;
    bool m_bheriflag = false;
    bool m_bqqbdflag = false;
    bool m_bggflag = false;
    int32_t m_nsetcode = 0;
    std::string m_zqdm;
    std::string m_zqmc;

    // --- Bar data -----------------------------------------------------
    std::vector<Analyse_Unit> m_AnalyseData;        // under dataCondition
    std::vector<Analyse_Unit> m_AnalyseData_LayZs;  // under dataCondition
    int32_t m_ReadNum = 0;
    int32_t m_PerReadNum = 150;
    bool dataFlag = false;
    float oriAmount = 0, oriVol = 0;
    bool m_binitmsg = false;
    uint32_t theOffset = 0;

    // --- Window in view -----------------------------------------------
    int32_t m_DrawNum = 80;
    int32_t m_LeftNum = 0;
    int32_t cursor = 0;
    std::vector<std::string> drawNumArray{"5", "15", "80", "60"};
    int32_t drawIndex = 2;
    float m_fklineoffset = 0;
    bool m_bzoomflag = false;
    int16_t m_nZoomfreshConunt = 0;
    int32_t m_nmidcursor = -1;
    int64_t m_nlastreftime = 0;
    bool m_btouching = false;
    bool moveFlag = false;

    // --- Bar geometry -------------------------------------------------
    float dPer = 0;
    float m_dWidth = 0;
    float m_dDistance = 0;
    float m_fcurper = 0, m_frawlimit = 0;
    float m_rawdper = 0;

    // --- Panes ----------------------------------------------------------
    tk::CRect kLineRect, volRect, zbRect, zbf3Rect, zbf4Rect, zbf5Rect;
    tk::CRect InfoRect, m_fullrect, leftDetailRect, rightDetailRect;
    std::vector<zb_Unit> m_ZbDataTop, m_ZbDataMid, m_ZbData, m_ZbDataf3, m_ZbDataf4, m_ZbDataf5;
    int32_t m_ntopzbindex = 0, m_nmidzbindex = 0, m_nbotzbindex = 0;
    int32_t m_nf3zbindex = 0, m_nf4zbindex = 0, m_nf5zbindex = 0;
    bool m_bshowtopzbflag = true, m_bshowmidzbflag = true, m_bshowbotzbflag = true;
    bool m_bshowf3zbflag = true, m_bshowf4zbflag = true, m_bshowf5zbflag = true;
    // The code name each pane's caption shows (its formula's), in UTF-8;
    // the caption labels take it over when they exist.
    std::array<std::string, kPaneCount> m_zbcaptions;
    // The engine calls of a run go through this wrapper when set (a test
    // counts them); not owned.
    ZstCalcEngine* m_calcengine = nullptr;
    int32_t m_nvolzbindex = 0;
    int32_t m_nzqzbindex = 0;
    int32_t m_nvertzbselindex = 0;
    bool m_bftmaxflag = false;
    int32_t m_nftmaxindex = 0;
    int32_t m_nftnum = 2;
    int32_t m_nlastftnum = 2;
    bool m_bhideftflag = false;
    int32_t zbIndex = 0;
    float titleHeight_chip = 0;
    float viewWidth = 0, viewHeight = 0, perSecWidth = 0, perSecHeight = 0, drawWidth = 0;
    float m_nleftblank = 3;
    float m_nrightblank = 60;
    float m_chipwidth = 164.5F;
    float m_zbrectHeight = 72;
    float m_zbbottomspace = 4.5F;
    float m_jiajianheight = 25;
    float m_vertfullheight = 25;
    float m_nzqheight = 0;

    // --- Value ranges and scales -----------------------------------------
    float m_MaxPrice = 0, m_MinPrice = 0;
    float m_fPerUnitHeight = 0;
    float m_PricePerUnit = 0;
    float m_PricePerUnitZB = 0;
    int32_t m_MaxIndex = 0, m_MinIndex = 0;
    float m_MaxVol = 0;
    float m_MaxZb = 0, m_MinZb = 0, m_MaxZb_top = 0, m_MinZb_top = 0;
    float m_MaxZb_mid = 0, m_MinZb_mid = 0, m_MaxZb_f3 = 0, m_MinZb_f3 = 0;
    float m_MaxZb_f4 = 0, m_MinZb_f4 = 0, m_MaxZb_f5 = 0, m_MinZb_f5 = 0;
    float m_MaxPrice_LayZs = 0, m_MinPrice_LayZs = 0;
    float m_MaxPrice_LayHy = 0, m_MinPrice_LayHy = 0;
    float m_fvolunit = 1;
    float fVolUnit = 1;

    // --- Period, adjustment and security --------------------------------
    int32_t periodIndex = static_cast<int32_t>(EFxtPeriod::kDay);
    int32_t m_nmulnum = 10;
    int32_t fqFlag = 0;
    std::vector<std::string> periodArray{"5分钟", "15分钟", "30分钟", "60分钟",
                                         "日线",  "周线",   "月线"};
    std::vector<std::string> fqArray{"不复权", "前复权", "后复权"};
    std::string m_strzq = "周期";
    int32_t m_nfzindex = 0;
    std::string m_gglb;
    std::string m_strbreedlb;
    // The breed's tool-bar lists (period entries, the "More" entries).
    std::vector<std::vector<EQimSegDict1>> m_vertbreedsarr;
    int32_t m_nmidzqcount = -1;
    std::string m_zsname, m_zscode;
    int32_t m_nzssetcode = 0;
    std::string m_curcyzbstr;
    platform::CValue m_bsdict = platform::CValue::Dictionary();
    int32_t ncurbsdate = -1;
    bool m_bhave5zstflag = true;
    platform::CValue m_fzarr = platform::CValue::Array();
    platform::CValue m_fzhtmlarr = platform::CValue::Array();
    platform::CValue m_fzvaluearr = platform::CValue::Array();
    platform::CValue zbArray = platform::CValue::Array();
    platform::CValue positionArray = platform::CValue::Array();  // read by nothing
    tk::CAffine originalTransform;                               // identity; read by nothing

    // --- Chip distribution (the chip source's own fields come with it) ---
    // The chip source fed with this chart's bars, and the chip view's
    // questions about the chart.
    std::unique_ptr<FxtChipHost> m_chiphost;
    bool m_bmobilechipflag = false;
    bool m_bhideflag = true;
    int32_t m_nchipxsflag = 2;
    float m_maxchipprice = FxtInvalidValue(), m_minchipprice = FxtInvalidValue();
    float m_maxprice_tot = FxtInvalidValue(), m_minprice_tot = FxtInvalidValue();

    // --- Remembered values that let a computation be skipped ------------
    int32_t m_nlastperiod = -1, m_nlastfqflag = -1, m_nlastdatanum = 0;
    float m_nlastvol = 0;
    int32_t m_nlasttopindex = 0, m_nlastmidindex = 0, m_nlastbotindex = 0;
    int32_t m_nlastf3index = 0, m_nlastf4index = 0, m_nlastf5index = 0;
    int32_t m_nlastzbtopcount = 0, m_nlastzbmidcount = 0, m_nlastzbbotcount = 0;
    int32_t m_nlastzbf3count = 0, m_nlastzbf4count = 0, m_nlastzbf5count = 0;
    int32_t m_nlastperiodindex = -1, m_nlastfqindex = -1, m_nlastmulnum = -1;
    int32_t m_nlastperiod3 = -1, m_nlastfqflag2 = -1;
    int32_t m_nlaststartindex_queue = 0, m_nlastendindex_queue = 0;
    int32_t m_nlastchipAnalysecount_queue = 0;
    int32_t m_nlastperiod4 = -1, m_nlastfqflag3 = -1;
    int32_t m_nlaststartindex_chip = 0, m_nlastendindex_chip = 0;
    int32_t m_nlastchipcount = 0, m_nlastchipAnalysecount = 0;
    int32_t m_fmaxtot_lastperiod = -1, m_fmaxtot_lastfqflag = -1;
    int32_t m_fmintot_lastperiod = -1, m_fmintot_lastfqflag = -1;
    int32_t m_nlaststartindex = 0, m_nlastendindex = 0;

    // --- Mode flags -----------------------------------------------------
    bool m_bqimvertmode = false;
    bool m_bdynaMode = false;
    bool m_bzsmode = true;
    bool m_bjyanalyseflag = false;
    bool m_bdgtlmode = false;
    bool m_bnolayflag = false;
    bool m_blayflaggn = true;
    bool m_blayflag = false;
    float m_flayleft = 0, m_flaywidth = 0;
    bool m_bshowqkflag = true;
    bool m_bdrawrightflag = true;
    bool m_bhidegnflag = false;
    bool m_bhaszbbut = false, m_bhasfqbut = false, m_bhaszstbut = false;
    bool m_bhasperiodbut = false, m_bhashisbut = false;
    int32_t m_nzstbutpos = 1, m_nzbbutpos = 2, m_nperiodbutpos = 3, m_nhisbutpos = 4;
    int32_t m_nfqbutpos = 5;
    bool m_bhasfqlabel = true;
    bool m_bjzflag = false, m_babl2flag = false, m_bexpandflag = false;
    bool m_bnotitleflag = false, m_blrexpandflag = false, m_bvert_midzq = false;
    bool m_bqqbdviewflag = false, m_bshowzoomflag = false, m_bcustomdragmsg = false;
    bool m_bmlqjtjflag = false, m_bmrqjtjflag = false, m_bupdateflag = false;
    bool m_bfirstshowflag = false;
    bool m_bv4heriflag = false;
    bool m_bupdownflagu = false, m_bupdownflagd = false, bBlocking = false;  // read by nothing

    // --- Interaction state ----------------------------------------------
    int16_t m_nShowStyle = 0;
    // Bar indexes are 32-bit: the older-bars road has no end, and a minute
    // chart passes 32,767 bars within months.
    int32_t m_nDirection = 0, m_nStartPosX = 0, m_nLeftPos = 0, m_originPos = 0;
    int16_t m_nStartPosY = 0, m_nOffset = 0, pickIndex = 0, nSelectIndex = 0, isZoom = 0;
    bool freshFlag = false, changeZb = false, aniFlag = false, m_bdragedflag = false;
    float m_nstartxp = 0;
    float originalDistance = 0;
    int64_t direction = 0, lastdirection = 0;
    int64_t m_nstartdragtime = 0;
    double m_nstartdragdate = 0;  // the run loop's clock at the gesture's start
    tk::CPoint m_moveStart, m_moveStart_pt, m_moveStart_rawpt, m_lasttrans, m_firsttrans;
    float m_ndragratel = 0, m_ndragrater = 0, m_ndragrateu = 0, m_ndragrated = 0;
    float m_nstartrate = 0, m_ratezoom = 0.06F, m_midx = 0;
    float m_zoominpinchrate = 1, m_zoomoutpinchrate = 1, m_lastscale = -1;
    int32_t m_bdirectionupdown = -1;
    int32_t m_nstartdrawnum = 0, m_startLeftNum = 0, m_ndragcount = 0;
    bool m_bdragflag = false, m_bdragklineflag = false, m_blastdotflag = false;
    bool m_bpaningflag = false, m_binertia_heri = false, m_binertia_vert = false;
    bool m_bheriflag2 = false, m_bvertflag = false;
    bool m_bmachflag = false;
    float m_fstartx = -1, m_fendx = -1;
    int32_t m_nlrflag = 1, m_nlrflag2 = 2;

    // ==================================================================
    // Construction, layout, captions, sub-view order, grid and axes.
    // Construction's sub-views, tables and defaults (called once by the
    // constructor after the first-issue steps).
    void BuildViews(const tk::CRect& frame);
    // Creates the cross-hair window 0.021 s after construction, once.
    void GenFxtCross();
    std::string GetZBSys_BreedType(const std::string& code, int32_t nSetcode) const;
    void hidegnbut() {}
    // The caption labels (once) and their colours after a scheme change.
    void layoutLabel();
    void RelayoutLabel();
    // The pane rectangles of the current mode (show style 0 only).
    void setShowStyle(int16_t nStyle);
    // Caption placement and the name labels' visibility of a layout pass.
    void LayoutCaptions();
    void ShowCaptionNames(size_t nBars);
    float GetCrossHeight() const;
    // The stacking of the sub-views, and the bar count after a period change.
    void BringSubViews();
    void ResetDrawNum();
    // Background, pane frames and grid (the toolkit's pass and the
    // overload the data side calls with a context).
    void DrawRect(tk::IDrawContext& ctx, const tk::CRect& rDirty) override;
    void DrawRect(const tk::CRect& rect, tk::IDrawContext& ctx);
    void showFxtDetail();
    void hideFxtDetail();
    // Places and fills the axis labels (under the data side's redraw).
    void drawAxis();
    // How many layout passes ran (the GTK test reads it).
    int32_t m_nlayoutcount = 0;

    // --- The click catcher's delegate (QimAlphaDelegate) ---------------
    // Hides the click catcher and brings the shown period-bar controls
    // back to the front.
    void OnClickAlpha() override;
    // The click catcher was clicked: the drop-down (if open) closes first.
    void OnClickAlpha2() override;
    void OnClickFz() {}
    bool isOpened = false;  // the extra-period drop-down is open

    // --- Sub-views made by construction --------------------------------
    tk::TRef<NSLabelEx> ggtiplabel;
    tk::TRef<EFxtSegment> m_zqsegment;
    tk::TRef<QimAlphaView> m_alphaView;
    tk::TRef<NSLabelEx> m_prelabel, m_nextlabel, m_zqlabel, m_zblabel;
    tk::TRef<NSLabelEx> m_fqlabelBack, m_fqlabel, m_laylabelBack, m_laylabel;
    tk::TRef<NSLabelEx> m_zsnamelabelBack, m_zsnameLabel, m_chiplabel, m_hplabel;
    tk::TRef<QimNSImageView> paddview, psubview;  // the zoom buttons' issue makes them
    // Room for a host's settings and full-screen buttons, the cached
    // pictures and the indicator bar; the chart makes none of them.
    tk::TRef<QimNSImageView> psetview, m_preimgview_vert, m_preimgview_heri;
    tk::TRef<tk::CView> m_fullbackview;
    tk::TRef<EFxtSegment> m_zbsegment;
    std::vector<std::string> zbywArray, zbnameArray;
    // --- Caption labels (layoutLabel) ------------------------------------
    tk::TRef<NSLabelEx> preMa5, pMA5, preMa10, pMA10, preMa20, pMA20;
    tk::TRef<NSLabelEx> preMa60, pMA60, preMa120, pMA120, preMa240, pMA240;
    tk::TRef<NSLabelEx> minDate, maxDate, lDate, lZaf, lOpen, lHigh, lLow, lClose;
    std::vector<tk::TRef<NSLabelEx>> titleArray, axisArray;
    // Name labels of the pane rows; the value labels k = 1 … 16 of a row
    // (vol1 … vol16 and so on) at index k − 1. Rows not made stay null.
    tk::TRef<NSLabelEx> mainzb, prevol, prezb, prezbf3, prezbf4, prezbf5;
    std::array<tk::TRef<NSLabelEx>, 16> mainzbs, vols, zbs, zbf3s, zbf4s, zbf5s;
    // The value labels of sub-panes 3, 4 and 5 by their own names.
    NSLabelEx* zbf3_1() const { return zbf3s[0].get(); }
    NSLabelEx* zbf3_2() const { return zbf3s[1].get(); }
    NSLabelEx* zbf3_3() const { return zbf3s[2].get(); }
    NSLabelEx* zbf3_4() const { return zbf3s[3].get(); }
    NSLabelEx* zbf3_5() const { return zbf3s[4].get(); }
    NSLabelEx* zbf3_6() const { return zbf3s[5].get(); }
    NSLabelEx* zbf3_7() const { return zbf3s[6].get(); }
    NSLabelEx* zbf3_8() const { return zbf3s[7].get(); }
    NSLabelEx* zbf3_9() const { return zbf3s[8].get(); }
    NSLabelEx* zbf3_10() const { return zbf3s[9].get(); }
    NSLabelEx* zbf3_11() const { return zbf3s[10].get(); }
    NSLabelEx* zbf3_12() const { return zbf3s[11].get(); }
    NSLabelEx* zbf3_13() const { return zbf3s[12].get(); }
    NSLabelEx* zbf3_14() const { return zbf3s[13].get(); }
    NSLabelEx* zbf3_15() const { return zbf3s[14].get(); }
    NSLabelEx* zbf3_16() const { return zbf3s[15].get(); }
    NSLabelEx* zbf4_1() const { return zbf4s[0].get(); }
    NSLabelEx* zbf4_2() const { return zbf4s[1].get(); }
    NSLabelEx* zbf4_3() const { return zbf4s[2].get(); }
    NSLabelEx* zbf4_4() const { return zbf4s[3].get(); }
    NSLabelEx* zbf4_5() const { return zbf4s[4].get(); }
    NSLabelEx* zbf4_6() const { return zbf4s[5].get(); }
    NSLabelEx* zbf4_7() const { return zbf4s[6].get(); }
    NSLabelEx* zbf4_8() const { return zbf4s[7].get(); }
    NSLabelEx* zbf4_9() const { return zbf4s[8].get(); }
    NSLabelEx* zbf4_10() const { return zbf4s[9].get(); }
    NSLabelEx* zbf4_11() const { return zbf4s[10].get(); }
    NSLabelEx* zbf4_12() const { return zbf4s[11].get(); }
    NSLabelEx* zbf4_13() const { return zbf4s[12].get(); }
    NSLabelEx* zbf4_14() const { return zbf4s[13].get(); }
    NSLabelEx* zbf4_15() const { return zbf4s[14].get(); }
    NSLabelEx* zbf4_16() const { return zbf4s[15].get(); }
    NSLabelEx* zbf5_1() const { return zbf5s[0].get(); }
    NSLabelEx* zbf5_2() const { return zbf5s[1].get(); }
    NSLabelEx* zbf5_3() const { return zbf5s[2].get(); }
    NSLabelEx* zbf5_4() const { return zbf5s[3].get(); }
    NSLabelEx* zbf5_5() const { return zbf5s[4].get(); }
    NSLabelEx* zbf5_6() const { return zbf5s[5].get(); }
    NSLabelEx* zbf5_7() const { return zbf5s[6].get(); }
    NSLabelEx* zbf5_8() const { return zbf5s[7].get(); }
    NSLabelEx* zbf5_9() const { return zbf5s[8].get(); }
    NSLabelEx* zbf5_10() const { return zbf5s[9].get(); }
    NSLabelEx* zbf5_11() const { return zbf5s[10].get(); }
    NSLabelEx* zbf5_12() const { return zbf5s[11].get(); }
    NSLabelEx* zbf5_13() const { return zbf5s[12].get(); }
    NSLabelEx* zbf5_14() const { return zbf5s[13].get(); }
    NSLabelEx* zbf5_15() const { return zbf5s[14].get(); }
    NSLabelEx* zbf5_16() const { return zbf5s[15].get(); }
    tk::IDrawContext* m_context = nullptr;  // valid during a drawing pass only
    float m_dropcellheight = 0;

    // ==================================================================
    // Period bar (EQimFxtViewPeriodBar.cpp).
    // The extra-period lists, the bar's items and (middle bar) the label;
    // bHave5zst: the five-day item wanted.
    void ResetZqTitle(bool bHave5zst);
    // Marks the current period on the bar or in the period label.
    void ResetZqSegment();
    // The period label's caption look (text, plain colours, no underline).
    void ShowZqCaption(const std::string& text);

    // ==================================================================
    // Function labels, zoom buttons, sub-pane hiding
    // (EQimFxtViewFunctionLabels.cpp).
    // Places the chip, overlay and adjustment labels for the layout.
    void ProcessFqLabel();
    // An index of the main markets.
    bool IsHszs() const;
    // The period code the cross-hair window shows (1004: day bars of the
    // vertical layout).
    // The adjustment cycle none, forward, backward; bars fetched again.
    void OnFqClick();
    void OnChipClick();
    // Creates the missing minus and plus buttons of the middle period bar.
    void layoutButton();
    void OnZqClick();
    void OnZbClick();
    // Hides (yes) or shows the indicator sub-panes, and lays out again.
    void HideFtFlag(bool bHide);
    // The level-2 panel's expansion; no page has that panel, so both do
    // nothing.
    void OnHpClick();
    void OnL2Expand(bool bExpand);

    // ==================================================================
    // Left and right panel arrows (EQimFxtViewArrows.cpp). State 1: the
    // page's panel shown, 2: hidden, 0: no arrow.
    void ShowLeftRightIcon3(int32_t nRight, int32_t nLeft);
    void OnLeftRightFxt();
    void OnLeftRightFxt2();
    // "ZSFXT_ZOOM" with both states to the page.
    void PushLrMsg();
    void UpdateLrFrame();
    void UpdateLrFrame2();
    // The skin's arrow pictures again (a scheme change), for arrows made.
    void ReloadArrowImages();
    tk::TRef<tk::CImage> m_leftimage, m_rightimage;

private:
    // Sets m_DrawNum from the kept count or the built-in default.
    void InitDrawNum();
    // The body width and gap of the slot width dPer (54 the cap when
    // bCap).
    void SlotGeometry(bool bCap);
    // Replace, merge or ignore; true when the bars changed.
    bool TakeBars(std::vector<Analyse_Unit>& bars);
    // Older bars are wanted when the window nears the oldest bar.
    bool WantsOlderBars() const;
    // The zoom family's two paths by member (2 to 5).
    void ZoomOut(int nMember, float fScale, bool bEnd, int32_t nSpan);
    void ZoomIn(int nMember, float fScale, bool bEnd, int32_t nSpan);
    void AfterZoom(int nMember);
    const char* PaneDefaultName(int32_t nPane) const;
    void TakeFormula(int32_t nPane, const tag_INDEXINFO& formula);
    void ChooseFormula(const tag_INDEXINFO* pCandidate, int32_t nPane);
    std::string BreedDefault(int32_t nPane) const;
    void StoreBreedDefault(int32_t nPane, const std::string& name);
    void OpenSelection(int32_t nPane, int32_t nFormula, bool bMain, bool bHeriRoute);
    // The bars of the window: m_DrawNum, one more while the strip is offset.
    int32_t WindowCount() const;
    void CalcPriceRange(bool bChip);
    static int CompareZbUnits(const zb_Unit& a, const zb_Unit& b, bool bByMax);
    // m_PricePerUnit and m_PricePerUnitZB; 0 for an empty or flat range.
    void ScaleFactors();

    // Drag and inertia helpers (EQimFxtViewDrag.cpp).
    void DragStep(const tk::CPoint& pt);
    void DragRelease(const tk::CPoint& pt);
    // Step group G: limits m_LeftNum, redraws; bRelease adds the trade
    // analysis condition to the older-bars rule.
    void ApplyWindowRedraw();
    void ApplyWindowTail(bool bRelease, bool bMessage);
    void InertiaTick(bool bRight);
    void ScheduleInertia(bool bRight);
    void EndHeriInertia();
    float RawLimit() const;
    // The bar dictionary of an interval answer.
    platform::CValue MatchBar(int32_t nBar, int32_t nSlot, float fX) const;
    platform::CValue MatchAnswer(int32_t nFirst, int32_t nLast, float fStartX, float fEndX) const;
    std::shared_ptr<tk::CTimer> m_inertiaTimer;

    std::vector<uint64_t> m_observers;
    bool m_bSharedBars = false;                        // the bar slot points here
    std::shared_ptr<const EQimSinHqInfo> m_pSnapshot;  // what this view put in the slot
};

// The slot under x counted from the pane's left edge (x left of it counts
// as one point inside); none without a slot width that divides.
std::optional<int32_t> FxtSlotUnder(float x, const tk::CRect& pane, float fPer);
// The cross-hair on the cursor bar, at its close or at the pointer's
// height fPointY (view coordinates), the chip view following.
void FxtPlaceCursor(EQimFxtView& v, bool bAtClose, float fPointY);
