// EQimZstView: the intraday (minute) chart of one security. A price pane
// with price and average lines, up to five sub-panes below it (the first
// normally the volume pane), an optional call-auction strip left of the
// time axis, a caption row, scale and legend labels, a period segment bar
// and a cross-hair data window.
//
// The container (QimZstView) makes one view per page, sets its mode flags
// right after construction, feeds it minutes and quotes through the intake
// operations and answers its ZstDelegate calls. The view fetches nothing.
//
// Geometry: the view is flipped (y grows downwards from the top edge); all
// lengths are points. SetFrame stores the frame, sets m_mmpwidth and runs
// the whole layout pass OnReSize synchronously; the pass may run again from
// inside itself (IsJhjjFlag relays out on a change). The paint pass
// (DrawRect) draws only through tk::IDrawContext and ends with preUpdate.
//
// Update protocol: BeginUpdate sets m_bupdateflag, replaces m_pretimer by a
// repeating 0.2 s timer (BringFront) and asks for a repaint; the paint's
// preUpdate clears the flag; the first tick after that drops the timer and
// runs one layout pass. Construction schedules a 0.021 s one-shot that runs
// GenZstCross. Both timers run on the main run loop (its clock) and hold
// the view weakly; release cancels both and removes the five observers.
//
// Ownership: the view owns its labels, buttons, image views, segment bar
// and collections (tk::TRef). m_delegate, m_fxtdelegate, the two feedback
// delegates and the side views m_mmpview, m_segview, m_tickview are not
// owned (the owner outlives the view, or removes them first); vcdelegate is
// weak. The core (m_SDKDelegate) and the formula engine (m_tcalc) are not
// owned; settings and colour data are shared.
//
// Threads: main thread only. dataCondition guards the data collections
// (m_MinuteData, m_MinuteData_LayZs, m_JhjjData) and m_5zstans while they
// are replaced and while the paint pass reads them; it is a plain lock.
//
// Properties are public fields under their own names (a getter reads the
// field, a setter writes it and does nothing else). The label fields that
// the later label work creates stay null until then; every step that writes
// them skips a null label.
//
// clang-format off
// Selector                                          Method
// --- construction, update protocol, release
// initWithFrame:titleHeight:titleFont:btnFont:getdata:qimCoreSDKDelegate:zqdm:setcode:heriflag:qqbdflag:ggflag:
//                                                   EQimZstView(...)
// dealloc, predealloc                               ~EQimZstView, predealloc
// isFlipped, setFrame:                              IsFlipped, SetFrame
// GenZstCross, initTitleArray                       GenZstCross, initTitleArray
// GetZBSys_BreedType:setcode:                       GetZBSys_BreedType
// IsNoJhjjAndLayflag                                IsNoJhjjAndLayflag
// preUpdate, BringFront                             preUpdate, BringFront
// (the update start of UpdateAll)                   BeginUpdate
// OnFullScreen, UpdateSmallQimVert                  OnFullScreen, UpdateSmallQimVert
// --- layout, mapping, paint, grid
// OnReSize                                          OnReSize
// getYFromValue:pOrv:, getYFromValue1:pOrv:day:     getYFromValue, getYFromValue1
// getYFromValue9:pOrv:, getYFromValue11:pOrv:       getYFromValue9, getYFromValue11
// getCCLYFromValue:, getYPriceFromValue:            getCCLYFromValue, getYPriceFromValue
// getYPriceFromValue1:day:, getTimeFromMinute:      getYPriceFromValue1, getTimeFromMinute
// (day length, minute slots, step, x of a minute)  GetZstDayMinLen, GetZstMinuteNum,
//                                                   GetZstMinuteStep, GetXFromMinuteIndex
// drawRect:                                         DrawRect
// (the grid step of drawRect:)                      DrawZstGrid
// --- minute intake, value texts, scales, range
// showMinute:currInfo:, showMinute2:currInfo:       showMinute, showMinute2
// showHisMinute:currInfo:date:                      showHisMinute
// showHisMinute2:currInfo:date:                     showHisMinute2
// showMinute_LayZs:currInfo:, cleanlaydata          showMinute_LayZs, cleanlaydata
// show5Minute:info:currInfo:                        show5Minute
// ReInitInfo:ZQName:ZQSetcode:, CleanScreen         ReInitInfo, CleanScreen
// CloseCross                                        CloseCross
// sethisflag:zqdm:, ResetLayLabel, isggl2flag       sethisflag, ResetLayLabel, isggl2flag
// getMarketTypeFromSetCode:, trim:                  getMarketTypeFromSetCode, trim
// formatVol:, GetJsHq:, IsJjzqflag                  formatVol, GetJsHq, IsJjzqflag
// calIt, calZB2                                     calIt, calZB2
// --- pane geometry
// GetZbRect:, GetZstZbRect:                         GetZbRect, GetZstZbRect
// GetNoffset1, GetNoffset2                          the same
// GetZtZbTop, GetZtZbBottom, GetZtZbHeight          the same
// GetZbTop, GetZbBottom, GetZbHeight, GetFtNum      the same
// getZBYPos2:secNum:index:, getZBYPos:secNum:index: getZBYPos2, getZBYPos
// GetZbValue:index:, IsNanZb:index:                 GetZbValue, IsNanZb
// IsRectCross:rect2:                                IsRectCross
// --- legend layout and the pane legends
// OnResizeZb, ZeroZbLabel:                          OnResizeZb, ZeroZbLabel
// ShowZbInfo:, Showf3ZbInfo: … Showf5ZbInfo:        ShowZbInfo, Showf3ZbInfo … Showf5ZbInfo
// ShowMidZbInfo:, ShowTopZbInfo:                    ShowMidZbInfo, ShowTopZbInfo
// --- call-auction strip
// GetJhjj_GnFlag, IsJhjjFlag, IsJhjjFlag2           the same
// IsZstJhjjFlag, IsNeedQueryJhjj:                   IsZstJhjjFlag, IsNeedQueryJhjj
// showJhjj:, HideJhjjFlag, OnclickJhjj, showPzxh:   showJhjj, HideJhjjFlag, OnclickJhjj, showPzxh
// ShowHideJhjjIcon, OnShowHideJhjj                  the same
// --- mode queries and side views
// IsRightLay, IsRightLay2, IsVolInStock:            IsRightLay, IsRightLay2, IsVolInStock
// IsNowZstGn, IsPtInRect:rect:                      IsNowZstGn, IsPtInRect
// IsPtInRect2:rect:span:, Get5Rate:                 IsPtInRect2, Get5Rate
// determineCameraDirectionIfNeeded:                 determineCameraDirectionIfNeeded
// GetZstHeight, GetLrIconFlag                       the same
// AddMmpView:seg:tkview:, RemoveMMP                 AddMmpView, RemoveMMP
// OnPkSegChange:, SetMmpIndex:, HideFtFlag:         OnPkSegChange, SetMmpIndex, HideFtFlag
// SetVertFullMode:, SetMineflag:, InitZst           SetVertFullMode, SetMineflag, InitZst
// ReinitWithBackColor, ClearFullTip                 the same
// GetSegNum, GetPeriod, OnHisZst, OnHideHisZst      the same
// GetAboveView, IsNoDpydAxis, CacheViewImg:         GetAboveView, IsNoDpydAxis, CacheViewImg
// GenDropDownList, OnClickFz                        the same
// OnDragZst:, OnDragKLine:                          OnDragZst, OnDragKLine
// --- indicator runs, value ranges and choice (ZstIndicatorCalc.cpp)
// calZBFromTcalc, ProcessCalc:out:dnum:dataarr:     calZBFromTcalc, ProcessCalc
// IsBuySellType:, IsNoLineType:name:                IsBuySellType, IsNoLineType
// GetFirstLineIndex:FromIndex:zb:, GetLineColor:index:  GetFirstLineIndex, GetLineColor
// CalcMaxMin, CalcMaxMin_unit:zbdata:showflag:maxvalue:minvalue:zbname:
//                                                   CalcMaxMin, CalcMaxMin_unit
// GetMaxValue:linenum:, GetMinValue:linenum:        GetMaxValue, GetMinValue
// IsFtMaxFlag, setDefZb, UpdateHqInfo:              the same
// OnChangeZb:, OnSwitchNextCyzb:, DoAfterChangeZbParam  the same
// ResetFtNum:                                       ResetFtNum
// (the pane's formula after renumbered user formulas) ZbPaneFormula
// --- later work, called at named points (empty bodies until it lands)
// layoutLabel, GenZbName, SetInitZb:index:, ResetMenu        the same
// RelayoutLabel                                              RelayoutLabel
// setTimeAxiesLabel, UpdateLrFrame                           the same
// ShowLeftRightIcon3:flag2:, AutoProcessTitle                ShowLeftRightIcon3, AutoProcessTitle
// ResetLrflag:, ShowLeftRightIcon:, ShowLeftRightIcon2:      ResetLrflag, ShowLeftRightIcon, ShowLeftRightIcon2
// OnLeftRightZst, OnLeftRightZst2, PushLrMsg                 the same
// drawZb:index:, drawZsCaption, drawDpyd:, drawJyBsIcon:     drawZb, drawZsCaption, drawDpyd, drawJyBsIcon
// drawZsCaption1, drawHisCaption                             the same
// (the caption and scale label placement of OnReSize)        PlaceTopLabels, PlaceScaleLabels
// OnSelZb, OnSelMidZb, OnSelTopZb, OnSelZbf3, OnSelZbf4, OnSelZbf5   the same
// OnLayClick, OnLayNameClick, OnclickHp                      the same
// OnZqClick, OnPreClick, OnNextClick, OnKLeft, OnKRight      the same
// OnKcbPhView, OnExitFullScreen, OnClick:reqid:              OnKcbPhView, OnExitFullScreen, OnClick
// OnClickAlpha, OnClickAlpha2                                the same
// OnGgHqTitle:, OnAddGroup:, OnDelGroup:, OnZxgChange:, OnHqBaseInfo:   the same
// --- cursor, cross-hair, mouse and wheel (EQimZstViewCursor.cpp)
// mouseDown:, mouseDragged:, mouseUp:, mouseMoved:  MouseDown, MouseDragged, MouseUp, MouseMoved
// scrollWheel:, isMultipleTouchEnabled              ScrollWheel, isMultipleTouchEnabled
// GetCursorFromXPos:, GetMinuteFromXpos:            the same
// GetYPriceFromXPos:ypos:, GetYFromXPos:            GetYPriceFromXPos, GetYFromXPos
// handleLongPressGestures:, dismissDetailComponent  the same
// showCrossInfo:, CloseZstCrosss                   the same
// CloseGgZstCross, ClearCross                       the same
// IsZstCrossflag, IsCrossShowFlag                   the same
// showzstDetail:realcursor: (…CursorFigures.cpp)    showzstDetail
// --- title and quote updates, live minute, buttons and periods, context menu
// RefreshNow, cleanTitle, UpdateAll                          the same
// refreshMinute:nowHour:nowMinute:                           refreshMinute
// show5Minute_LayZs:info:currInfo:                           show5Minute_LayZs
// OnSelFz:, layoutButton, fxtClickAction:, BringKLeftRight   OnSelFz, layoutButton, fxtClickAction, BringKLeftRight
// OnL2Expand:, RedrawIt, SwitchToGg, SetZstDckFlag:          OnL2Expand, RedrawIt, SwitchToGg, SetZstDckFlag
// ResetZqTitle:, CleanScreen2:                               ResetZqTitle, CleanScreen2
// (the rows of the list of further periods)                  InitFzList
// addToZXG:, copyZXGToGroup:, copyZXGToNewGroup              addToZXG, copyZXGToGroup, copyZXGToNewGroup
// AddNewGroup, copySelectedZXGToGroup:                       the same
// (the menu shown on a right click)                          RightMouseDown
// clang-format on
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "formula/FormulaTypes.h"
#include "platform/ui/Color.h"
#include "platform/ui/DrawContext.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Image.h"
#include "platform/ui/NotificationCenter.h"
#include "platform/ui/RefObject.h"
#include "platform/ui/RunLoop.h"
#include "platform/ui/View.h"
#include "platform/ui/controls/Alert.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Menu.h"
#include "platform/ui/controls/TextField.h"
#include "ui/intraday/ZstDelegate.h"
#include "ui/quote/EQimSinHqInfo.h"
#include "ui/quote/SeriesUnits.h"
#include "ui/quote/ZbUnit.h"
#include "ui/widgets/EFxtSegment.h"
#include "ui/widgets/EQimCrossView.h"
#include "ui/widgets/NSLabel.h"
#include "ui/widgets/QimBaseViews.h"
#include "ui/widgets/QimWeakDelegate.h"

class CMainCalcInterface;
class ColourInfo;
class DataDetailComponent;
class ZstCalcEngine;
class CustomSetting;
class EQimGetData;
class PositionInfo;
class QIMCoreSDKDelegate;
class QIMCoreSDKDelegateios;
class QimVCProtocol;
class ZstDelegate;
class FxtDelegate;

// Optional feedback of a host that shows the chart full-screen or follows
// its cursor and call-auction switch; nothing in the program sets them.
class QimZstFsViewDelegate {
public:
    virtual ~QimZstFsViewDelegate() = default;
    virtual void ShowZstFsView(bool bShow) { (void)bShow; }
};
class ZstFeedBackDdeDelegate {
public:
    virtual ~ZstFeedBackDdeDelegate() = default;
    virtual void UpdateCrossInfo(bool bShow, float fXPos) { (void)bShow, (void)fXPos; }
    virtual void OnZstJhjjClick() {}
};

// One minute entry of the multi-day answer (14 bytes packed; not read by
// the view).
#pragma pack(push, 1)
struct mp_sim_5zst {
    int16_t Minute = 0;
    float Now = 0;
    float Average = 0;
    int32_t NowVol = 0;
};
// The multi-day day description (85 bytes packed, little-endian), as handed
// to the multi-day intake and kept by the view oldest day first.
struct mp_5zst_ans {
    int16_t setcode = 0;
    char code[22] = {};
    int32_t ldate[5] = {};
    float fClose[5] = {};
    int16_t recentnum = 0;
    uint8_t has_attachinfo = 0;
    int16_t jyminlen = 0;
    int16_t num = 0;
    mp_sim_5zst list;
};
#pragma pack(pop)
static_assert(sizeof(mp_sim_5zst) == 14);
static_assert(sizeof(mp_5zst_ans) == 85);

class EQimZstView : public tk::CView,
                    public CheckViewDelegate,
                    public QimAlphaDelegate,
                    public crossdelegate,
                    public ZstDDEDelegate {
public:
    // Sizes of the minute collections at construction.
    static constexpr size_t kMinuteCapacity = 240;
    static constexpr size_t kJhjjCapacity = 15;
    static constexpr size_t kSignalCapacity = 50;
    static constexpr size_t kZbListCapacity = 20;
    // The update timer's period and the delay of the cross-hair window.
    static constexpr double kUpdateInterval = 0.2;
    static constexpr double kCrossDelay = static_cast<double>(0.021F);
    // Tags of the sub-views made at construction.
    enum ETag : int {
        kTagZqTriangle = 3028,
        kTagKLeft = 1327,
        kTagKRight = 1329,
        kTagFullScreen = 912,
        kTagKcbPh = 1912,
        kTagCloseImage = 1101,
        kTagFlagR = 740,
        kTagFlagQ = 741,
        kTagFlagHk = 742,
        kTagFlagUs = 743,
        kTagFlagNew = 744,
        kTagFlagNewest = 745,
        kTagLayMarker = 7420,
        kTagZbMarker = 7421,
        kTagMidZbMarker = 7422,
    };
    // The five notifications the view observes. "MSG_GGHQ_TITLE" carries
    // texts in its user information; "MSG_BASEHQ" carries the quote
    // snapshot as its object (an EQimSinHqInfo, read, never written); the
    // group ones are not read.
    static constexpr const char* kMsgGgHqTitle = "MSG_GGHQ_TITLE";
    static constexpr const char* kMsgAddGroup = "ADDZXGROUP";
    static constexpr const char* kMsgDelGroup = "DELZXGROUP";
    static constexpr const char* kMsgZxgChange = "Notification_ZXGChange";
    static constexpr const char* kMsgBaseHq = "MSG_BASEHQ";

    // The view of the code and market with the core's settings, colours and
    // metrics, its labels, default indicators, segment bar (hidden) and
    // buttons, and a first layout pass; the cross-hair window comes 0.021 s
    // later. pSdk is not owned and must outlive the view.
    EQimZstView(const tk::CRect& frame, float fTitleHeight, float fTitleFont, float fBtnFont,
                std::shared_ptr<EQimGetData> getdata, QIMCoreSDKDelegateios* pSdk,
                const std::string& zqdm, int32_t nSetcode, bool bHeriflag, bool bQqbdflag,
                bool bGgflag);
    ~EQimZstView() override;

    // ------------------------------------------------------------------
    // Construction, update protocol and release.
    bool IsFlipped() const override { return true; }
    // Stores the frame in m_rect, sets m_mmpwidth = HP_Width1 × width and
    // runs OnReSize.
    void SetFrame(const tk::CRect& frame) override;
    // Makes the cross-hair window once and lays the view out again.
    void GenZstCross();
    // The 17 caption labels, lOpen/lHigh/lLow/lClose and the close button.
    void initTitleArray();
    // The breed key that picks default indicators ("BREED_HK" ... "BREED_OT").
    std::string GetZBSys_BreedType(const std::string& code, int32_t nSetcode);
    // The caption row has neither call-auction strip nor overlaid index.
    bool IsNoJhjjAndLayflag();
    // End of a paint pass: the update in progress is drawn.
    void preUpdate();
    // The update timer's tick: once the update is drawn, drops the timer and
    // lays the view out once.
    void BringFront();
    // Start of an update: m_bupdateflag, a fresh 0.2 s timer, a repaint.
    void BeginUpdate();
    void OnFullScreen();
    void UpdateSmallQimVert();
    // Cancels the update timer, empties the collections, forgets the side
    // views and drops the process-wide snapshot kept for the formula engine.
    void predealloc();

    // ------------------------------------------------------------------
    // Pane layout (EQimZstViewLayout.cpp).
    void OnReSize();

    // Value-to-position mapping (EQimZstViewMapping.cpp). pOrv: > 0 price
    // pane, 0 volume pane, −n a bar in a call-auction strip n high. A y is
    // finite, or the invalid-value marker for a value that cannot be placed
    // (NaN among them): test it with FmlIsValid. A bar length is finite (0
    // when it cannot be measured); a price is 0 for a y that gives none.
    float getYFromValue(float fValue, int32_t pOrv);
    float getYFromValue1(float fValue, int32_t pOrv, int32_t nDay);
    float getYFromValue9(float fValue, int32_t pOrv);
    float getYFromValue11(float fValue, float fOrv);
    float getCCLYFromValue(float fValue);
    float getYPriceFromValue(float fY);
    float getYPriceFromValue1(float fY, int32_t nDay);
    std::string getTimeFromMinute(int32_t nMinute);
    // Minutes of one day of the multi-day chart: jyminlen when above 0, else
    // the trading day's minutes, else 240. The x of a minute and the day
    // breaks of the multi-day walks both count with it.
    int32_t GetZstDayMinLen();
    // Minute slots across the plot: the trading day (+30 for bond
    // repurchase with the setting), with the call-auction strip's share when
    // bJhjj, or five days in multi-day mode.
    double GetZstMinuteNum(bool bJhjj);
    // The minute step m_pos: plot width / GetZstMinuteNum, or the plot width
    // when that is 0; always finite.
    float GetZstMinuteStep(bool bJhjj);
    // x of minute index i with m_pos, right of the strip when bJhjj, never
    // beyond viewWidth − m_nrightblank; always finite.
    float GetXFromMinuteIndex(int32_t nIndex, bool bJhjj);
    // The same with the minute step given (the marker layers compute the
    // step at each call; the line walks use m_pos).
    float GetXFromMinuteIndex(int32_t nIndex, bool bJhjj, float fStep);

    // Paint pass (EQimZstViewPaint.cpp) and its grid step
    // (EQimZstViewGrid.cpp): frames, horizontal lines and time separators of
    // the price pane rectangle p0 for market type nMarketType; fBase is the
    // strip's width in units (0 when hidden). The grid answers false when
    // the pass ends with it (multi-day mode without a day).
    void DrawRect(tk::IDrawContext& ctx, const tk::CRect& rDirty) override;
    bool DrawZstGrid(tk::IDrawContext& ctx, const tk::CRect& p0, int16_t nMarketType, bool bJhjj,
                     float fBase);

    // ------------------------------------------------------------------
    // Minute intake (EQimZstViewIntake.cpp). A null quote is "no quote".
    void showMinute(const std::vector<Minute_Unit>& minutes, const EQimSinHqInfo* pInfo);
    void showMinute2(const std::vector<Minute_Unit>& minutes, const EQimSinHqInfo* pInfo);
    void showHisMinute(const std::vector<Minute_Unit>& minutes, const EQimSinHqInfo* pInfo,
                       int32_t nDate);
    void showHisMinute2(const std::vector<Minute_Unit>& minutes, const EQimSinHqInfo* pInfo,
                        int32_t nDate);
    void showMinute_LayZs(const std::vector<Minute_Unit>& minutes, const EQimSinHqInfo* pInfo);
    // The minutes of several days (newest day first) with their day list,
    // drawn in multi-day mode; nothing outside it.
    void show5Minute(const std::vector<Minute_Unit>& minutes, const mp_5zst_ans& info,
                     const EQimSinHqInfo* pInfo);
    // A new security: when code or market differ, takes them with their
    // breed and type, forgets the overlaid index, clears and lays out.
    void ReInitInfo(const std::string& zqdm, const std::string& zqmc, int32_t nSetcode);
    // Forgets the quote and every minute, call-auction point and day.
    void CleanScreen();
    // Hides the cross-hair (its two flags not copied) and the detail box.
    void CloseCross();
    void cleanlaydata();
    void sethisflag(bool bFlag, const std::string& zqdm);
    void ResetLayLabel();
    bool isggl2flag();
    // Market type 100 to 105 of a market number.
    int16_t getMarketTypeFromSetCode(int16_t nSetcode);
    // The text up to its first NUL (empty for none).
    std::string trim(const std::optional<std::string>& text);

    // Value texts and the fund test (EQimZstViewScales.cpp).
    std::string formatVol(float fVol);
    std::string GetJsHq(int32_t nField);
    bool IsJjzqflag();
    // Scales and axis texts, and the price-pane range.
    void calIt();
    void calZB2();

    // ------------------------------------------------------------------
    // Pane geometry (EQimZstViewGeometry.cpp).
    tk::CRect GetZbRect(int32_t nPane);
    tk::CRect GetZstZbRect(int32_t nPane) override;
    float GetNoffset1();
    float GetNoffset2();
    float GetZtZbTop();
    float GetZtZbBottom();
    float GetZtZbHeight();
    float GetZbTop();
    float GetZbBottom();
    float GetZbHeight();
    int32_t GetFtNum();
    float getZBYPos2(int32_t nMode, int32_t nPane, float fValue);
    float getZBYPos(int32_t nMode, int32_t nPane, float fValue);
    float GetZbValue(const zb_Unit& unit, int32_t nLine);
    bool IsNanZb(const zb_Unit& unit, int32_t nLine);
    bool IsRectCross(const tk::CRect& rect1, const tk::CRect& rect2);

    // ------------------------------------------------------------------
    // Legend layout and the pane legends (ZstLegends.cpp). The layout pass
    // lines each pane's title and sixteen value labels up above the pane, or
    // collapses them; ZeroZbLabel collapses pane 0 to 5 (other numbers do
    // nothing). The Show…ZbInfo calls write the values of one minute (a
    // negative index, or one past the last, is the last minute) into the
    // value labels of pane 2, 3, 4, 5, 1 and 0, re-placing them from the
    // title's frame; a label past the row's right limit is left empty.
    void OnResizeZb();
    void ZeroZbLabel(int32_t nPane);
    void ShowZbInfo(int32_t nIndex);
    void Showf3ZbInfo(int32_t nIndex);
    void Showf4ZbInfo(int32_t nIndex);
    void Showf5ZbInfo(int32_t nIndex);
    void ShowMidZbInfo(int32_t nIndex);
    void ShowTopZbInfo(int32_t nIndex);

    // ------------------------------------------------------------------
    // Call-auction strip state (EQimZstViewModes.cpp).
    bool GetJhjj_GnFlag();
    bool IsJhjjFlag();
    bool IsJhjjFlag2();
    bool IsZstJhjjFlag() override;
    bool IsNeedQueryJhjj(int32_t nSetcode);
    void showJhjj(const std::vector<Jhjj_Unit>& points);
    void HideJhjjFlag();
    void OnclickJhjj();
    void showPzxh(const std::vector<Signal_Unit>& signals);
    void ShowHideJhjjIcon();
    void OnShowHideJhjj();

    // Mode queries and side views (EQimZstViewModes.cpp).
    bool IsRightLay();
    bool IsRightLay2();
    bool IsVolInStock(const std::string& gglb);
    bool IsNowZstGn();
    bool IsPtInRect(tk::CPoint pt, const tk::CRect& rect);
    bool IsPtInRect2(tk::CPoint pt, const tk::CRect& rect, float fSpan);
    static float Get5Rate(float fValue);
    int64_t determineCameraDirectionIfNeeded(tk::CPoint translation);
    float GetZstHeight();
    int32_t GetLrIconFlag();
    // The side views are not owned; they become sub-views while attached.
    void AddMmpView(tk::CView* pMmp, tk::CView* pSeg, tk::CView* pTick);
    void RemoveMMP();
    void OnPkSegChange(int32_t nIndex);
    void SetMmpIndex(int32_t nIndex);
    void HideFtFlag(bool bHide);
    void SetVertFullMode(bool bFlag);
    void SetMineflag(bool bFlag);
    void InitZst();
    void ReinitWithBackColor();
    void ClearFullTip();
    int32_t GetSegNum() override;
    int32_t GetPeriod() override;
    void OnHisZst() override;
    void OnHideHisZst() override;
    tk::CView* GetAboveView() override;
    bool IsNoDpydAxis();
    void CacheViewImg(bool bFlag);
    void GenDropDownList();
    void OnClickFz();
    void OnDragZst(tk::CPoint pt);
    void OnDragKLine(tk::CPoint pt);

    // ------------------------------------------------------------------
    // Later work called at named points: empty until it lands
    // (EQimZstView.cpp).
    void layoutLabel();
    void RelayoutLabel();
    void GenZbName();
    void SetInitZb(const std::string& name, int32_t nIndex);
    void ResetMenu();
    void setTimeAxiesLabel();
    void UpdateLrFrame();
    void ShowLeftRightIcon3(int32_t nRight, int32_t nLeft);
    // The side-panel switch icons one at a time and both to one state
    // (EQimZstViewSwitch.cpp), their clicks, and the page message
    // "ZSFXT_ZOOM" with both states.
    void ResetLrflag(int32_t nFlag);
    void ShowLeftRightIcon(int32_t nRight);
    void ShowLeftRightIcon2(int32_t nLeft);
    void OnLeftRightZst();
    void OnLeftRightZst2();
    void PushLrMsg();
    void AutoProcessTitle();

    // Indicator runs, value ranges and choice (ZstIndicatorCalc.cpp).
    // calZBFromTcalc: true when a formula ran and the ranges were computed.
    bool calZBFromTcalc();
    void ProcessCalc(const tag_INDEXINFO* pFormula, float* const* ppOut, int32_t n,
                     std::vector<zb_Unit>& list);
    bool IsBuySellType(int32_t nKind);
    bool IsNoLineType(int32_t nKind, const std::string& name);
    int32_t GetFirstLineIndex(const tag_INDEXINFO* pFormula, int32_t nFrom, const zb_Unit* pUnit);
    // None for a formula without outputs.
    std::optional<tk::CColor> GetLineColor(const tag_INDEXINFO* pFormula, int32_t nLine);
    void CalcMaxMin();
    void CalcMaxMin_unit(int32_t nIndex, const std::vector<zb_Unit>& list, bool bShow, float* pMax,
                         float* pMin, const std::string& name);
    float GetMaxValue(const zb_Unit& unit, int32_t nLines);
    float GetMinValue(const zb_Unit& unit, int32_t nLines);
    bool IsFtMaxFlag() override;
    void setDefZb();
    void UpdateHqInfo(const EQimSinHqInfo& info);
    void OnChangeZb(int32_t nIndex);
    void OnSwitchNextCyzb(int32_t nPane);
    void DoAfterChangeZbParam();
    // The menu item's title ("1个窗口" … "6个窗口").
    void ResetFtNum(const std::string& title);
    // The pane's formula by the rule that survives renumbered user formulas
    // (its index and caption name fixed up); null when there is none.
    const tag_INDEXINFO* ZbPaneFormula(int32_t nPane);
    void drawZb(tk::IDrawContext& ctx, int32_t nIndex);
    // The quote caption (EQimZstViewCaption.cpp): the caption labels are
    // given texts, colours, fonts and frames and draw themselves. The whole
    // live caption (the history caption in history mode), the price block
    // alone (after the cross-hair window closes), the history caption.
    void drawZsCaption();
    void drawZsCaption1();
    void drawHisCaption();
    void drawDpyd(tk::IDrawContext& ctx);
    void drawJyBsIcon(tk::IDrawContext& ctx);
    void PlaceTopLabels();
    void PlaceScaleLabels();
    // Click actions of the pane titles, the overlay labels and the level-2
    // toggle.
    void OnSelZb();
    void OnSelMidZb();
    void OnSelTopZb();
    void OnSelZbf3();
    void OnSelZbf4();
    void OnSelZbf5();
    void OnLayClick();
    void OnLayNameClick();
    void OnclickHp();
    void OnZqClick();
    void OnPreClick();
    void OnNextClick();
    void OnKLeft();
    void OnKRight();
    void OnKcbPhView();
    void OnExitFullScreen();
    void OnClick(int32_t nTag, int32_t nIndex) override;
    void OnClickAlpha() override;
    void OnClickAlpha2() override;
    void OnGgHqTitle(const tk::CNotification& n);
    void OnAddGroup(const tk::CNotification& n);
    void OnDelGroup(const tk::CNotification& n);
    void OnZxgChange(const tk::CNotification& n);
    void OnHqBaseInfo(const tk::CNotification& n);

    // ------------------------------------------------------------------
    // Cursor, cross-hair, mouse and wheel (EQimZstViewCursor.cpp); the
    // figures of the minute at the cursor (EQimZstViewCursorFigures.cpp).
    // Handlers take the pointer from CEvent::MouseLocation, not the event.
    // Every press and move reports user activity first.
    bool isMultipleTouchEnabled() const { return m_bdynaMode; }
    void MouseDown(const tk::CEvent& e) override;
    void MouseDragged(const tk::CEvent& e) override;
    void MouseUp(const tk::CEvent& e) override;
    void MouseMoved(const tk::CEvent& e) override;
    // On the single-security page one event per 0.1 s (process-wide) steps
    // to the previous or next security; every event not dropped goes on to
    // the superview.
    void ScrollWheel(const tk::CEvent& e) override;
    // The minute at view x (clamped): its figures and the six legends.
    void showCrossInfo(float fX);
    // The minute index of view x, at least 0 and at most the last minute;
    // 0 while the slot width is not known yet.
    int32_t GetCursorFromXPos(float fX);
    // The minute at x as hours and minutes; empty without one.
    std::string GetMinuteFromXpos(float fX);
    // The price at fY below the price pane's top (multi-day: on x's day).
    float GetYPriceFromXPos(float fX, float fY);
    float GetYFromXPos(float fX);
    // Maximises or restores the pane under pt (a double click).
    void handleLongPressGestures(tk::CPoint pt);
    void dismissDetailComponent();
    // Hides the cross-hair unless the mouse moved while pressed.
    void CloseZstCrosss();
    // The Escape key: false when the cross-hair is hidden, else hides it.
    bool CloseGgZstCross();
    void ClearCross();
    bool IsZstCrossflag();
    bool IsCrossShowFlag();
    // The figures of minute nIndex (limited to the list) into the detail
    // box or the captions; nReal is the cursor before that limit.
    void showzstDetail(int32_t nIndex, int32_t nReal);
    // The time of the last accepted wheel event, shared by every view.
    static double& LastWheelTime();
    // The cross-hair window's frame: the plot's width in the broker layout
    // with the dynamic layout (less the period bar in landscape when
    // bLessBar), else the whole view.
    tk::CRect CrossFrame(bool bLessBar);

    // ==================================================================
    // Fields, by the work that owns them, with their construction values.

    // --- Services and shared objects -----------------------------------
    QIMCoreSDKDelegateios* m_SDKDelegate = nullptr;  // not owned
    std::shared_ptr<CustomSetting> m_custom;
    std::shared_ptr<ColourInfo> m_ColourInfo;
    std::shared_ptr<PositionInfo> m_posInfo;
    std::shared_ptr<EQimGetData> eGetData;
    QIMCoreSDKDelegate* m_appDelegate = nullptr;  // the shell's service object; not owned
    CMainCalcInterface* m_tcalc = nullptr;        // not owned
    // The engine calls of an indicator run go through this wrapper when set
    // (tests count them); else straight to m_tcalc. Not owned.
    ZstCalcEngine* m_calcengine = nullptr;
    ZstDelegate* m_delegate = nullptr;     // not owned
    FxtDelegate* m_fxtdelegate = nullptr;  // not owned
    TWeakDelegate<QimVCProtocol> vcdelegate;
    QimZstFsViewDelegate* m_zstfsviewDelegate = nullptr;   // not owned
    ZstFeedBackDdeDelegate* m_zstfdDdeDelegate = nullptr;  // not owned

    // --- Security identity ---------------------------------------------
    std::string m_zqdm;
    int32_t m_nsetcode = 0;
    std::string m_gglb;
    std::string m_zqlb;
    std::string m_strbreedlb;
    bool m_bkcbflag = false;
    // The quote shown (a private deep copy) and the last one received.
    std::optional<EQimSinHqInfo> currInfo;
    std::optional<EQimSinHqInfo> rawcurrInfo;
    std::string m_zscode;
    std::string m_zsname;
    int32_t m_nzssetcode = 0;
    bool m_bwpflag = false;
    int32_t m_nksszt = 0;

    // --- Geometry ------------------------------------------------------
    tk::CRect m_rect;
    int32_t viewWidth = 0;
    int32_t viewHeight = 0;
    float titleHeight = 0;
    float titleFont = 0;
    float btnFont = 0;
    int32_t m_nleftblank = 3;
    float m_nrightblank = 35;
    float m_fbotblank = 13;
    float perSecHeight = 0;
    float perSecWidth = 0;
    float mySecWidth = 0;
    float m_ftotalnum = 0;
    float m_fbaserate = 0;
    float m_nzqheight = 0;
    float m_mmpwidth = 164.5F;
    tk::CRect m_fullviewrect;
    tk::CRect m_kcbphviewrect;
    int32_t m_nlastleftblank = 0;
    int32_t m_nlastrightblank = 0;
    int32_t nlastsecwidth = -1;
    float m_pos = 1;
    float m_nStartPosX = 0;
    // Layout passes run so far, nested ones included (read by the log and
    // the tests).
    int32_t m_nlayoutpasses = 0;
    // Size of the close button's image ("sclose" of the skin, else of the
    // application), read at the first pass that shows the button: the skin
    // reads its files at every request. A scheme change drops it.
    std::optional<tk::CSize> m_closeimagesize;
    // The call-auction icon's alpha (set by the broker layout) and the icon.
    float m_fjhjjviewalpha = 0;
    tk::TRef<QimNSImageView> m_pjhjjview;

    // --- Scales --------------------------------------------------------
    float m_dMaxPrice = 0;
    float m_dMinPrice = 0;
    float m_dPriceStep = 0;
    float m_dMaxVol = 0;
    float m_dmaxJhjjVol = 0;
    float m_dMaxCCL = 0;
    float m_dMinCCL = 0;
    float m_MaxPrice = 0;
    float m_MinPrice = 0;
    float m_fbaseprice = 0;
    float m_maxprice_layzs = 0;
    float m_minprice_layzs = 0;
    float m_fbaseprice_layzs = 0;
    float m_fopenprice_layzs = 0;
    float m_fvolrate = -1;  // not yet known
    float m_MaxZb = FmlInvalidValue();
    float m_MinZb = FmlInvalidValue();
    float m_MaxZb_Top = FmlInvalidValue();
    float m_MinZb_Top = FmlInvalidValue();
    float m_MaxZb_Mid = FmlInvalidValue();
    float m_MinZb_Mid = FmlInvalidValue();
    float m_MaxZb_f3 = FmlInvalidValue();
    float m_MinZb_f3 = FmlInvalidValue();
    float m_MaxZb_f4 = FmlInvalidValue();
    float m_MinZb_f4 = FmlInvalidValue();
    float m_MaxZb_f5 = FmlInvalidValue();
    float m_MinZb_f5 = FmlInvalidValue();

    // --- Data (guarded by dataCondition where said) ---------------------
    std::vector<Minute_Unit> m_MinuteData;        // guarded by dataCondition
    std::vector<Minute_Unit> m_MinuteData_LayZs;  // guarded by dataCondition
    std::vector<Jhjj_Unit> m_JhjjData;            // guarded by dataCondition
    // The second call-auction list the range reads; nothing fills it.
    std::vector<Jhjj_Unit> m_SpjjData;
    std::vector<Signal_Unit> m_PzxhData;
    // Minutes carrying a signal: the decimal text of SignalTime → "1".
    platform::CValue m_pzxhdict = platform::CValue::Dictionary();
    std::vector<Analyse_Unit> m_AnalyseData;
    std::vector<zb_Unit> m_ZbData;
    std::vector<zb_Unit> m_ZbDataTop;
    std::vector<zb_Unit> m_ZbDataMid;
    std::vector<zb_Unit> m_ZbDataf3;
    std::vector<zb_Unit> m_ZbDataf4;
    std::vector<zb_Unit> m_ZbDataf5;
    mp_5zst_ans m_5zstans;  // guarded by dataCondition; jyminlen 240 at construction
    bool dataFlag = false;
    int32_t ndate = 0;
    int32_t m_LeftNum = 0;
    int32_t m_DrawNum = 0;
    // Serialises the replacements of the data collections and m_5zstans
    // with the paint pass's reads. Main thread only, and the other reads go
    // unlocked, so the lock guards no field for the analysis.
    std::mutex dataCondition;
    std::vector<std::string> m_lxzsarr;  // the 27 index codes drawn with the lead line
    std::vector<std::string> m_zstzbarr;

    // --- Indicator panes ------------------------------------------------
    int32_t m_ntopzbindex = 0;
    int32_t m_nmidzbindex = 0;
    int32_t m_nbotzbindex = 0;
    int32_t m_nf3zbindex = 0;
    int32_t m_nf4zbindex = 0;
    int32_t m_nf5zbindex = 0;
    int32_t m_nvolzbindex = 0;
    bool m_bshowtopzbflag = true;
    bool m_bshowmidzbflag = true;
    bool m_bshowbotzbflag = true;
    bool m_bshowf3zbflag = true;
    bool m_bshowf4zbflag = true;
    bool m_bshowf5zbflag = true;
    bool m_bhideftflag = false;
    bool m_bftmaxflag = false;
    int32_t m_nftmaxindex = 0;  // setting nftmaxindex_zst
    int32_t m_nvertzbselindex = 0;
    int32_t zbIndex = 0;
    int32_t m_nlastdatanum = 0;
    int32_t m_nlasttopindex = 0;
    int32_t m_nlastmidindex = 0;
    int32_t m_nlastbotindex = 0;
    int32_t m_nlastf3index = 0;
    int32_t m_nlastf4index = 0;
    int32_t m_nlastf5index = 0;
    int32_t m_nlastzbtopcount = 0;
    int32_t m_nlastzbmidcount = 0;
    int32_t m_nlastzbbotcount = 0;
    int32_t m_nlastzbf3count = 0;
    int32_t m_nlastzbf4count = 0;
    int32_t m_nlastzbf5count = 0;
    float m_nlastvol = 0;
    bool m_blastdrflag = false;

    // --- Mode flags ------------------------------------------------------
    bool m_bdynaMode = true;
    bool m_bbrkfmode = true;
    bool m_bqimvertmode = false;
    bool m_bqimvertmode_hisflag = false;
    bool m_bheriflag = false;
    bool m_bhisflag = false;
    bool m_bduorzst = false;
    bool m_bhasfxtbut = false;
    // Plain properties for the host; nothing in the view reads them.
    platform::CValue positionArray = platform::CValue::Array();
    bool m_bswitchflag = false, m_bnoystipflag = false;
    bool m_bhavemmpflag = false;
    bool m_bhavetickflag = false;
    bool m_bshowzoomflag = false;
    bool m_bhavefullflag = false;
    bool m_btitleflag = true;
    bool m_bnoaxisflag = false;
    bool m_bnozqseg = false;
    bool m_btwocolcaption = false;
    bool m_blayflag = true;
    bool m_babjhjjzst = false;
    bool m_bshowabjhjj = false;  // setting bJhjj_showflag
    bool m_bnojhjjflag = false;
    bool m_bjhjjoverflag = false;
    bool m_bclickmsgflag = false;
    bool m_bggflag = false;
    bool m_bqqbdflag = false;
    bool m_bzstdbkflag = false;
    bool m_bhave5zstflag = true;
    bool m_bshowkcbphflag = true;
    bool m_bexpandflag = false;
    bool m_bysflag = false;
    bool m_bszflag = false;
    bool m_bnofulltipflag = false;
    bool haveMineFlag = false;
    bool slideFlag = false;
    bool m_bdpydflag = false;
    bool m_bsmallxcmode = false;
    bool m_bsmallqimvertflag = false;
    bool m_bl2flag = false;
    bool m_bggl2flag = false;
    bool m_babl2flag = false;
    bool m_bnoclickflag = false;
    bool m_bmainzstflag = false;
    bool m_bshowTimeAxis = true;
    // The period chooser of the title bar is open.
    bool isOpened = false;

    // --- Interaction state ----------------------------------------------
    bool moveFlag = false;
    bool detailShowFlag = false;
    int32_t m_nlrflag = 1;   // setting nzstlrflag when m_bzstinitlrflag
    int32_t m_nlrflag2 = 2;  // setting nzstlrflag2 when m_bzstinitlrflag2
    int32_t m_npkindex = 0;
    bool m_bupdateflag = false;
    int64_t direction = 0;

    // --- Sub-views and owned objects ------------------------------------
    // The cross-hair window: null until GenZstCross makes it (every step
    // that talks to it skips it).
    tk::TRef<EQimCrossView> zstCross;
    tk::TRef<EFxtSegment> m_zqsegment;
    tk::TRef<NSLabelEx> m_zqlabel;
    tk::TRef<NSLabelEx> m_prelabel;
    tk::TRef<NSLabelEx> m_nextlabel;
    tk::TRef<QimNSImageView> pfullview;
    tk::TRef<QimNSImageView> m_kcbphview;
    tk::TRef<QimNSImageView> pkleftview;
    tk::TRef<QimNSImageView> pkrightview;
    tk::TRef<tk::CButton> closeButton;
    tk::TRef<tk::CButton> fxtbut;
    tk::TRef<QimNSImageView> m_plrview;
    tk::TRef<QimNSImageView> m_plrview2;
    tk::TRef<tk::CImage> m_leftimage;
    tk::TRef<tk::CImage> m_rightimage;
    // The detail box of one minute: made, a sub-view of the cross-hair
    // window while detailShowFlag.
    tk::TRef<DataDetailComponent> detailComponent;
    tk::TRef<tk::CTrackingArea> m_trackingArea;
    tk::CView* m_mmpview = nullptr;   // not owned
    tk::CView* m_segview = nullptr;   // not owned
    tk::CView* m_tickview = nullptr;  // not owned
    std::shared_ptr<tk::CTimer> m_pretimer;
    // The 0.021 s one-shot that runs GenZstCross.
    std::shared_ptr<tk::CTimer> m_crosstimer;

    // --- Labels ----------------------------------------------------------
    // Caption labels 0 to 16 and the four price captions (initTitleArray).
    std::vector<tk::TRef<NSLabelEx>> titleArray;
    tk::TRef<NSLabelEx> lOpen, lHigh, lLow, lClose;
    // Made by the label work (null until then).
    tk::TRef<NSLabelEx> m_topzblabel, m_midzblabel, m_zblabel;
    tk::TRef<NSLabelEx> m_f3zblabel, m_f4zblabel, m_f5zblabel;
    // Value labels 1 to 16 of panes 0 to 5 (topzb1 … f5zb16).
    std::array<tk::TRef<NSLabelEx>, 16> topzb, midzb, zb, f3zb, f4zb, f5zb;
    tk::TRef<NSLabelEx> aMaxP, aBaseP, aMinP, aMaxZf, aMinZf, aMaxV;
    tk::TRef<NSLabelEx> CCLLabel, m_cjllabel, m_hplabel, m_jhjjlabel, m_laylabel, m_zsnameLabel;
    tk::TRef<NSLabelEx> afullTip;
    // Written by the intake and the scales, made by no work yet: stay null.
    tk::TRef<NSLabelEx> aHMidP, aLMidP, aHMidZf, aLMidZf, aMidV, aMinV, aBaseZf;
    tk::TRef<NSLabelEx> lTime, lNow, lAve, lZaf, lVol, CCLValue;
    tk::TRef<NSLabelEx> hyTitle, hyValue, hisdate;
    std::vector<std::string> hyTitleArray;  // industry names, 1-based by number

    // --- Further periods behind "周期" (the buttons and period work) -------
    // One element per row: the title, its action key, its count as text.
    std::vector<std::string> m_fzarr;
    std::vector<std::string> m_fzhtmlarr;
    std::vector<std::string> m_fzvaluearr;
    // The dimming overlay shown with the list (its delegate is the view).
    tk::TRef<QimAlphaView> m_alphaView;

    // ==================================================================
    // Title and quote updates, the live minute, buttons and periods, the
    // multi-day intake's overlay and the context menu
    // (EQimZstViewUpdates.cpp, EQimZstViewPeriods.cpp, EQimZstViewMenu.cpp).
    //
    // Recomputes the scales and redraws at once.
    void RefreshNow();
    // Empties the caption labels and hides the caption's badges.
    void cleanTitle();
    // Starts an update outside history mode (the side views forgotten and
    // the caption emptied outside the horizontal layout).
    void UpdateAll();
    // Follows a live quote by one minute: appends or rewrites the last
    // minute, never with a quote that counts less than the stored day
    // (kept as it is); false when the day must be reloaded (or in history
    // mode).
    bool refreshMinute(const EQimSinHqInfo& info, int32_t nHour, int32_t nMinute);
    // The overlaid index in multi-day mode: not shown, so nothing.
    void show5Minute_LayZs(const std::vector<Minute_Unit>& minutes, const mp_5zst_ans& info,
                           const EQimSinHqInfo* pInfo);
    // A row of the list of further periods.
    void OnSelFz(int32_t nRow);
    // Makes the candlestick button when m_bhasfxtbut asks for it.
    void layoutButton();
    void fxtClickAction();
    void BringKLeftRight();
    void OnL2Expand(bool bExpand);
    void RedrawIt();
    void SwitchToGg();
    void SetZstDckFlag(bool bFlag);
    // The period bar's titles with or without "五日" (index 0 selected).
    void ResetZqTitle(bool b5zst);
    void CleanScreen2(int32_t nDate);
    // The fixed rows of the list of further periods and the user's own.
    void InitFzList();
    // Context menu: the own-stock commands.
    void addToZXG();
    void copyZXGToGroup(const tk::CMenuItem* pItem);
    void copyZXGToNewGroup();
    // The new-group sheet; false when the group limit was shown instead.
    bool AddNewGroup();
    void copySelectedZXGToGroup(const std::string& title);
    // A right click shows the menu.
    void RightMouseDown(const tk::CEvent& e) override;

    // The view's context menu (ResetMenu replaces it whole).
    tk::TRef<tk::CMenu> m_menu;
    // The sheet on show and the group-name field of the new-group sheet
    // (null when none).
    tk::TRef<tk::CAlert> m_alertsheet;
    tk::TRef<tk::CTextField> m_groupfield;
    // The one-shot that restores the vertical layout's arrows.
    std::shared_ptr<tk::CTimer> m_klrtimer;

private:
    // Registers the five observers; RemoveObservers ends them.
    void AddObservers();
    void RemoveObservers();
};
