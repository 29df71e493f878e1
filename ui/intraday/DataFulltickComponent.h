// DataFulltickComponent: the self-drawing panel beside a stock page's chart
// that shows one security's order book (five levels, or ten with level-2
// quotes), the level-2 order queue or the list of ticks. A page makes one
// panel per role with a tick flag, sets its mode fields, then hands it data;
// the panel draws everything itself and works out the protective limit
// price of a market order, which it posts to its page ("GGMMP_BHXJ").
//
// Geometry: the panel is flipped (y grows downwards); tickrect, the drawing
// area, is always (0, 5, width, height - 5). Transparent NSLabelEx click
// areas lie over the order-book rows: tags 1000 upward (how many follows the
// tick flag), each with a volume click area tagged 1000 higher inside it
// when the setting bmmpvolswitch is on. The drawing gives them their frames
// on every pass; a frame is set only when it changes, so a pass never asks
// for another.
//
//   tick flag   made at creation
//   0           the more-details link m_morelabel only
//   1, 4        10 row click areas, tags 1000 to 1009
//   8, 9        20 row click areas, tags 1000 to 1019
//   99          15 row click areas, tags 1000 to 1014 (five asks, five
//               bids and the five order-form rows below them)
//   other       nothing
//
// Drawing (DrawRect) runs exactly one method: drawQueue with bonlymmpQueue,
// else drawtick with bonlytickflag, else draw10 with bLevel2, else draw5
// (draw10 hands over to draw5 for Hong Kong stocks and warrants and to
// draw102 with m_bdraw10flag). Every price text is written with dataPre
// decimals as a precision (HubPriceText); decimals handed in from answers
// outside 0 to 5 are taken as 2. Every fixed Chinese text passes through
// QimUtil::F. Colours come from the hub's ColourInfo, sizes and fonts from
// its PositionInfo, both read on every pass; the panel draws only through
// the drawing context.
//
// Protective limit price (UpdateBhxj): from the best levels, the latest
// price or the previous close, moved by the price-cage rules and capped by
// the limit prices the order form gave (UpdateZdxPrice). A reference price
// whose scaled value is not finite or does not fit 32 bits gives no limit
// (0) and no message.
//
// Tool tips: the limit-price row (click area 1014 and its volume area 2014)
// gets the order form's tip as its own tool tip and, once drawn with a tip,
// a registered tool-tip rectangle over each of the two views (their bounds)
// whose text the panel gives; nbhxjtip1 and nbhxjtip2 keep the registration
// numbers (-1 none). AutoRemoveToolTip removes both registrations.
//
// Ownership: the panel owns its click areas and the more-details link. The
// quote hub (m_SDKDelegateios) and the application delegate are not owned
// and outlive the panel; vcdelegate is weak; the settings, colour table and
// metrics are shared.
//
// Threads: main thread only; no lock.
//
// clang-format off
// Selector                                  Method
// initWithFrame:sdkdelegate:tickflag:       DataFulltickComponent(...)
// dealloc                                   ~DataFulltickComponent
// isFlipped, setFrame:, drawRect:           IsFlipped, SetFrame, DrawRect
// ResetBlackColorInfo, getDeviceVersion     the same
// changeScheme                              changeScheme
// InitWithGGInfos:, UpdateFlag              InitWithGGInfos, UpdateFlag
// UpdateZdxPrice:, UpdateBhxj               UpdateZdxPrice, UpdateBhxj
// showMmp:xsflag:, showMmp2:                showMmp, showMmp2
// showTick:, showTick2                      showTick, showTick2
// showMmpQueue:ansInfo:, clearMmpQueue      showMmpQueue, clearMmpQueue
// UpdateXsflag:                             UpdateXsflag
// releasemmpdata, releasemmpQueuedata, releasetickdata   the same
// draw5:, draw10:, draw102:                 draw5, draw10, draw102
// drawQueue:, drawtick:                     drawQueue, drawtick
// GetQHTickDescription:theSetcode:          GetQHTickDescription
// getTimeFromMinute:, getTimeFromSecond:    getTimeFromMinute, getTimeFromSecond
// getMarketTypeFromSetCode: (class)         getMarketTypeFromSetCode (static)
// AutoRemoveToolTip                         AutoRemoveToolTip
// mouseUp:, rightMouseDown:                MouseUp, RightMouseDown
// OnClickPk:, OnClickVol:, OnClickVolMenu:  the same
// OnPkVol, ResetMenu:, IsPtInRect:rect:     the same (IsPtInRect static)
// OnSdMr:, OnSdMc:, OnXySdMr:, OnXySdMc:    the same
// GenFullvc, OnFullTick                     the same
// OnCloseWindowController                   the same
// OnClickTick, OnClickTickMore              the same
// clang-format on
//
// Clicks (DataFulltickClicks.cpp): every user action reports activity to
// the trade core first (QimReportUserActivity). A left click on a level
// row sends its price to the page ("GGMMP_PRICE" with "WTJG"); the context
// menu offers quick buy and sell, ordinary and credit ("ACTION_SDMR" and
// "ACTION_SDMC" with "HOSTFLAG" and the price of the row under the right
// click), and the switch between volumes and amounts; a click on a tick
// list with ticks opens the full tick window (EMFullTickController) in the
// first shared window runner, or refreshes it while it is open.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Value.h"
#include "platform/ui/Color.h"
#include "platform/ui/DrawContext.h"
#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/RefObject.h"
#include "platform/ui/RunLoop.h"
#include "platform/ui/View.h"
#include "platform/ui/controls/Menu.h"
#include "ui/intraday/EMFullTickController.h"
#include "ui/intraday/TickInfo.h"
#include "ui/quote/MmpInfo.h"
#include "ui/widgets/NSLabel.h"
#include "ui/widgets/QimWeakDelegate.h"
#include "ui/widgets/QimWndDelegate.h"

class ColourInfo;
class CustomSetting;
class PositionInfo;
class QIMCoreSDKDelegate;
class QIMCoreSDKDelegateios;
class QimVCProtocol;

// The order-queue answer header a page hands to showMmpQueue; the queue
// entries themselves come as the array beside it.
struct mp_queue_ans {
    int16_t setcode = 0;
    char code[22] = {};
    uint32_t RefreshNum = 0;
    float Buyp = 0;
    float Sellp = 0;
    uint16_t buy1num = 0;
    uint16_t sell1num = 0;
};

// The receiver of the panel's tick clicks; no page of the system sets one.
class QimPkTickDelegate {
public:
    virtual ~QimPkTickDelegate() = default;
    // The panel's m_npktickindex, or 999 for the more-details link.
    virtual void OnClickPkTick(int32_t nIndex) = 0;
};

// The system purple that the full tick window draws large volumes in.
inline constexpr tk::CColor kSystemPurple{0.686, 0.322, 0.871, 1};

class DataFulltickComponent : public tk::CView, public tk::IToolTipOwner, public QimWndDelegate {
public:
    // Tags of the click areas.
    static constexpr int kTagFirstRow = 1000;
    static constexpr int kVolumeTagOffset = 1000;
    static constexpr int kAskTagBase = 999;        // ask level L: 999 + L
    static constexpr int kBidTagBase5 = 1004;      // five levels: 1004 + L
    static constexpr int kBidTagBase10 = 1009;     // ten levels: 1009 + L
    static constexpr int kTagLimitRow = 1014;      // the limit-price row
    static constexpr int kTagLimitVolume = 2014;   // its volume click area
    static constexpr int kTickFlagOrderForm = 99;  // with the order-form rows
    static constexpr int kTickFlagMoreLink = 0;    // the more-details link
    // Market types (getMarketTypeFromSetCode).
    static constexpr int16_t kTypeShSz = 100;
    static constexpr int16_t kTypeHk = 101;
    static constexpr int16_t kTypeFutures = 102;
    static constexpr int16_t kTypeOther = 103;
    // A price at or below this counts as absent (the float 1e-5).
    static constexpr double kEpsilon = 1e-5F;
    // A price is drawn only below this.
    static constexpr double kMaxPrice = 10000000;

    // The panel with the hub's colour table, metrics and settings and the
    // click areas of the tick flag. pSdk is not owned and must outlive it.
    DataFulltickComponent(const tk::CRect& frame, QIMCoreSDKDelegateios* pSdk, int32_t nTickflag);
    ~DataFulltickComponent() override;
    DataFulltickComponent(const DataFulltickComponent&) = delete;
    DataFulltickComponent& operator=(const DataFulltickComponent&) = delete;

    bool IsFlipped() const override { return true; }
    // The base's, then the layout values and a redraw.
    void SetFrame(const tk::CRect& frame) override;
    void DrawRect(tk::IDrawContext& ctx, const tk::CRect& rDirty) override;
    // The black scheme's colour table, a clear background and the link's
    // text colour from it.
    void ResetBlackColorInfo();
    // The current scheme's colour table and metrics again, then a redraw.
    void changeScheme();
    // The machine's hardware name ("x86_64").
    static std::string getDeviceVersion();

    // --- Security set-up ---------------------------------------------------
    // From the first security dictionary ("ZQCODE", "ZQSETCODE"): prices
    // and limits zeroed, breed flags set. An empty array changes nothing.
    void InitWithGGInfos(const platform::CValue& infos);
    // The breed flags of mySetcode and m_zqdm (zsFlag and m_bzczflag kept).
    void UpdateFlag();
    // The order form's limit prices and price-cage parameters ("ZTJ",
    // "DTJ", "BHXJ", "BHXJTIP" ...; a missing entry reads as 0); the tip
    // goes onto the limit-price row's two click areas, or is removed. No
    // redraw.
    void UpdateZdxPrice(const platform::CValue& dict);
    // Works out the protective limit price for side m_nbhxjflag (1 buy, 2
    // sell; any other: nothing) and posts "GGMMP_BHXJ" when it changed by
    // more than the epsilon.
    void UpdateBhxj();

    // --- Data intake: each replaces what was held --------------------------
    void showMmp(const std::vector<MmpInfo>& levels, int32_t nDecimals);
    void showMmp2(int32_t nDecimals);
    void showTick(const std::vector<TickInfo>& ticks);
    void showTick2();
    void showMmpQueue(const std::vector<int64_t>& entries, const mp_queue_ans& ans);
    void clearMmpQueue();
    void UpdateXsflag(int32_t nDecimals);
    void releasemmpdata() { m_mmpData.clear(); }
    void releasemmpQueuedata() { m_mmpQueueData.clear(); }
    void releasetickdata() { m_tickData.clear(); }

    // --- Drawing (DataFulltickLevels.cpp, DataFulltickLists.cpp) -----------
    void draw5(tk::IDrawContext& ctx, const tk::CRect& rect);
    void draw10(tk::IDrawContext& ctx, const tk::CRect& rect);
    void draw102(tk::IDrawContext& ctx, const tk::CRect& rect);
    void drawQueue(tk::IDrawContext& ctx, const tk::CRect& rect);
    void drawtick(tk::IDrawContext& ctx, const tk::CRect& rect);

    // --- Texts ---------------------------------------------------------------
    // What a futures tick did to the open interest ("双开", "多换" ...).
    static std::string GetQHTickDescription(const TickInfo& tick, int16_t nSetcode);
    // "09:30" for 570; minutes from 1440 on count from midnight again.
    static std::string getTimeFromMinute(int32_t nMinute);
    // "%02i:%02i" of the hours and minutes.
    static std::string getTimeFromSecond(int64_t nSecond);
    // 100 (Shanghai, Shenzhen and the like), 101 (Hong Kong), 102 (futures)
    // or 103 (the rest, and every number outside 0 to 76).
    static int16_t getMarketTypeFromSetCode(int16_t nSetcode);
    // The price with dataPre decimals (2 when it lies outside 0 to 5).
    std::string PriceText(double fPrice) const;

    // --- Tool tips -------------------------------------------------------------
    // Removes the registered tool tips of the limit-price row's two click
    // areas and sets both numbers to -1.
    void AutoRemoveToolTip();
    std::string ToolTipText(tk::CView* pView, int nTag, tk::CPoint pt, void* pUserData) override;

    // --- Clicks, the context menu and the full tick window -----------------
    static constexpr double kFullTickDelay = 0.021;  // seconds before the window opens
    static constexpr double kFullTickWidth = 325;
    static constexpr double kFullTickHeight = 800;
    static constexpr int32_t kMenuNoTrade = 2;  // the menu mode without quick trades

    // A click on a tick list with ticks opens the full tick window, or
    // refreshes it while it is open.
    void MouseUp(const tk::CEvent& e) override;
    // Keeps the point (the panel's coordinates) and shows the menu.
    void RightMouseDown(const tk::CEvent& e) override;
    // The level's price to the page ("GGMMP_PRICE"); nothing for an empty
    // level, outside the order-book mode, without a code or a page.
    void OnClickPk(tk::CView* pArea);
    void OnClickVol(tk::CView* pArea);
    void OnClickVolMenu();
    // Volumes or amounts: toggled, saved in the user settings, redrawn.
    void OnPkVol();
    // A new menu for the mode: quick trades unless nMode is 2 (the credit
    // ones when the application delegate allows them), then the switch.
    void ResetMenu(int32_t nMode);
    tk::CMenu* Menu() const { return m_menu.get(); }
    // Quick buy and sell, ordinary and credit: the notification with the
    // price of the row under the last right click.
    void OnSdMr();
    void OnSdMc();
    void OnXySdMr();
    void OnXySdMc();
    // Whether the rectangle is not empty and y lies within its top and
    // bottom (ends included); x is not tested.
    static bool IsPtInRect(tk::CPoint pt, const tk::CRect& rect);
    // Makes the full tick window's controller in tick mode (once).
    void GenFullvc();
    void OnFullTick();
    void OnCloseWindowController() override;
    void OnClickTick();
    void OnClickTickMore();
    tk::TRef<EMFullTickController> m_pfullvc;
    QimPkTickDelegate* m_pktickdelegate = nullptr;  // not owned; must outlive the panel or go

    // --- Properties --------------------------------------------------------
    int32_t dataPre = 2;  // decimals of every price text
    float closep = 0;     // previous close: the reference of price colours
    float nowp = 0;
    bool zsFlag = false;  // an index
    int16_t mySetcode = 0;
    bool bLevel2 = false;
    bool bonlymmpflag = false;  // order book only (else 10 points kept free below)
    bool bonlytickflag = false;
    TWeakDelegate<QimVCProtocol> vcdelegate;
    std::string m_zqname;
    std::string m_zqdm;
    bool bsmallonlytickflag = false;
    bool m_bsmallpktickflag = false;
    int32_t m_npktickindex = 0;
    bool m_bheriflag = false;
    bool bonlymmpQueue = false;
    bool m_bdraw10flag = false;
    bool m_bablevel2flag = false;
    bool m_btwocolflag = false;  // not drawn: no page sets it
    bool m_bqhmgflag = false;
    bool m_bzstexpandvertflag = false;
    bool m_bnotickdividflag = false;
    float m_buyavg = 0;
    float m_sellavg = 0;
    uint32_t m_buytotal = 0;
    uint32_t m_selltotal = 0;
    std::string m_strbhxjtip;
    bool m_bqimvertmode = false;  // first order-book row 1 point above tickrect

    // --- Fields --------------------------------------------------------------
    tk::IDrawContext* m_context = nullptr;  // the pass under way; null outside one
    std::vector<TickInfo> m_tickData;
    std::vector<MmpInfo> m_mmpData;  // element i: level i + 1
    std::vector<int64_t> m_mmpQueueData;
    float viewWidth = 0;
    float viewHeight = 0;
    tk::CRect tickrect;
    mp_queue_ans m_Queueans;
    int32_t m_nggmode = 0;
    QIMCoreSDKDelegateios* m_SDKDelegateios = nullptr;  // not owned
    std::shared_ptr<ColourInfo> m_ColourInfo;
    std::shared_ptr<PositionInfo> m_PosInfo;
    std::shared_ptr<CustomSetting> m_custom;
    tk::TRef<NSLabel> m_morelabel;                // tick flag 0 only
    QIMCoreSDKDelegate* m_appDelegate = nullptr;  // not owned
    int32_t m_nlastbuy1num = 0;
    int32_t m_nlastsell1num = 0;
    int32_t m_nlastlastbuy1num = 0;
    int32_t m_nlastlastsell1num = 0;
    bool m_bpkvolflag = false;  // volumes (else amounts)
    bool m_bfulltickflag = false;
    int32_t m_ntickflag = 0;
    float m_fztj = 0;
    float m_fdtj = 0;
    float m_fbhxj = 0;
    int32_t m_nbhxjflag = 0;  // 1 buy, 2 sell
    bool m_bkcbflag = false;
    bool m_bcybflag = false;
    uint8_t m_bzqflag = 0;  // a bond
    uint8_t m_bzczflag = 0;
    bool m_bbjagflag = false;
    bool m_bkzzflag = false;
    float m_fzkts = 0;
    float m_fzqqj = 0;
    tk::CPoint m_rightmousept;
    int32_t nbhxjtip1 = -1;
    int32_t nbhxjtip2 = -1;
    tk::TRef<tk::CMenu> m_menu;
    std::shared_ptr<tk::CTimer> m_pFullTickTimer;  // the window's opening, once
    int32_t m_njglz_udunit = 10;
    float m_fjglz_rate = 0.02F;
    uint8_t m_bkv_rangerate1 = 0;
    uint8_t m_bkv_rangerate2 = 0;

private:
    // The layout of one order-book picture.
    struct CBook {
        int nLevels = 5;  // the most per side
        int nTagBid = kBidTagBase5;
        double fTop = 0;     // T
        double fRow = 0;     // R
        double fColumn = 0;  // C
        double fEdges = 0;   // the edges within a column
        double fLabelX = 0;  // X_l
        double fBidGap = 4;  // extra space above the first bid (one column)
        bool bTwoColumns = false;
        bool bFirstOnly = false;   // only level 1 of each side
        bool bHideOthers = false;  // the click areas of the levels not shown go
        bool bShortRect = false;   // draw5 with tickrect 35 high
        tk::CFontDesc font;
        // Measured and placed.
        double fLabelW = 0, fPriceW = 0, fVolumeW = 0;
        double fPriceX = 0, fVolumeX = 0, fWideW = 0;
    };

    void MakeClickAreas(const tk::CRect& frame);
    void MakeMoreLabel(const tk::CRect& frame);
    void SetLayoutValues(const tk::CRect& frame);
    // Prices, limits and breed flags of a security of that market and code.
    void SetBreedFlags(int16_t nSetcode, const std::string& code, bool bIndexFlag);
    // The limit for one side; false when a scaled price does not fit.
    bool UpLimit(double fUp, double fTick, double* pLimit) const;
    bool DownLimit(double fDown, double fTick, double* pLimit) const;
    void PostBhxj(double fPrice);

    // Order-book drawing steps (DataFulltickLevels.cpp).
    double BookHeight() const;
    CBook TenLevelBook() const;
    void DrawTenLevels(tk::IDrawContext& ctx, CBook* pBook);
    void BeginBook(tk::IDrawContext& ctx, bool bFill);
    void MeasureBook(CBook* pBook, bool bOrderForm) const;
    void DrawBookLevels(tk::IDrawContext& ctx, CBook* pBook);
    void DrawBookSide(tk::IDrawContext& ctx, const CBook& book, int nLevel, bool bAsk, double y,
                      double fColumnX);
    void DrawOrderForm(tk::IDrawContext& ctx, const CBook& book);
    std::string VolumeText(uint64_t nVolume, float fPrice, int16_t nType) const;
    std::string LevelName(int nLevel, bool bAsk, int16_t nType) const;
    // True for the rows of the limit-price row's condition.
    bool LimitRowShows() const;
    double BookRowHeight5(double fHeight) const;

    // Tick list and queue steps (DataFulltickLists.cpp).
    bool IsFuturesOrOption() const;
    uint64_t ShownVolume(uint32_t nVolume) const;
    std::string TickVolumeText(uint32_t nVolume) const;
    // The tick's mark and its colour; false when it has none.
    bool TickMark(const TickInfo& tick, std::string* pText,
                  std::optional<tk::CColor>* pColour) const;
    // The colour of a queue total against its last two values, which it
    // then moves on.
    std::optional<tk::CColor> QueueTotalColour(uint32_t nTotal, int32_t* pLast,
                                               int32_t* pLastLast) const;

    // Colours and metrics.
    std::optional<tk::CColor> Colour(int nId) const;
    std::optional<tk::CColor> UpDown(int32_t nFlag) const;
    std::optional<tk::CColor> PriceColour(double fPrice) const;
    float FontSize() const;
    bool FontBold() const;
    float Edge() const;
    float SpanLine() const;
    float IosVersion() const;
    bool IsHsj() const;
    // The fixed text through the traditional-character switch.
    static std::string F(std::string_view text);
    // The colour to hand to the text drawing (null: its default).
    static const tk::CColor* Ptr(const std::optional<tk::CColor>& colour) {
        return colour ? &*colour : nullptr;
    }
    static void StrokeLine(tk::IDrawContext& ctx, double x1, double y1, double x2, double y2);

    // Clicks (DataFulltickClicks.cpp).
    // The price of a level row (sell levels first); false for a row that
    // is no level row; *pbLevel tells whether the level exists.
    bool LevelPrice(int nRow, double* pPrice, bool* pbLevel) const;
    int RowAreaCount() const;
    // The quick-trade notification.
    void PostQuickTrade(const char* pszName, bool bCredit);
    // "name  code 成交明细".
    std::string FullTickTitle() const;
};
