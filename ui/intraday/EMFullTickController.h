// EMFullTickController: the full tick window. It lists the day's trades of
// one security, up to 1000 of them, one trade a table row: time, price,
// volume and a direction mark (for futures and options the change of the
// open interest). The tick panel of a stock page makes it, hands it the
// security and shows its view in the first shared window runner.
//
// Requests: the 46-byte tick request (TickAnswer.h) with the market as it
// is, the first tick 0, 1000 ticks and attach flag 0, request index 4655,
// on the main channel for the main host's markets (and market -1), else on
// the extended one while it is logged in (else the application delegate is
// asked for that channel, which brings up its login, and nothing is sent).
// One request at a time: m_bloading is set when one goes out and cleared
// by its answer, by the channel's failure notice (time-out 0, bad body -1,
// connection lost -2) or by an answer for another security.
//
// Answers: read by ReadTickAnswer. An answer whose code or market is not
// the security shown changes no row; when it is the answer of an earlier
// request and the security shown has changed since, the shown one is
// fetched at once. Only the records wholly inside the body become rows.
// After a good answer the list reloads and scrolls to its end.
//
// Rows: the table's cell view of column "Column0" is an NSLabelEx reused
// under "Column0_TickData", holding four labels (tags 101 to 104: time,
// price, volume, mark) placed by the window rectangle m_rect. Prices are
// written with dataPre decimals (2 when it lies outside 0 to 5).
//
// Layout: the list (in an overlay scroll view) fills the view; with the
// level-2 tab bar ("分笔成交" / "逐笔成交") the bar takes a band at the top
// and the list the rest. Both are laid out again whenever the view gets a
// size, so a bar made while the view had a zero frame finds its place.
//
// Registrations: both channels' receiver registries from creation to
// destruction (CAsyncRecvObject); the hub's registry under
// "QimTickView_<lock index>" from viewDidAppear to viewDidDisappear.
//
// Ownership: the controller holds its view, the list, the scroll view and
// the tab bar; the hub and the application delegate are not owned and
// outlive it. Main thread only.
//
// clang-format off
// Selector                                  Method
// init:, setQIMCoreSDKDelegate:             EMFullTickController(hub), setQIMCoreSDKDelegate
// loadView, viewDidLoad                     LoadView, ViewDidLoad
// InitWithGGInfos:, SetWindowFrame:         InitWithGGInfos, SetWindowFrame
// viewDidAppear:, viewDidDisappear:         viewDidAppear, viewDidDisappear
// viewWillAppear:, ChangeScheme             viewWillAppear, ChangeScheme
// OnTime, OnFetch, OnTime2                  the same
// FetchTickInfo:, FetchTickL2Info:          FetchTickInfo, FetchTickL2Info
// OnReceiveData:FuncID:HqResult:            OnReceiveData
// OnHQTickRecive:Option:                    OnHQTickRecive
// OnHQMmpRecive:Option:                     OnHQMmpRecive (TakeMmpAnswer answers YES/NO)
// UpdateXsflag:, ResetL2flag:, GenL2Seg:    UpdateXsflag, ResetL2flag, GenL2Seg
// OnTickL2Click:, isKCBPHFlag:              OnTickL2Click, isKCBPHFlag (static)
// getMarketTypeFromSetCode:                 getMarketTypeFromSetCode (static)
// getTimeFromSecond:, getTimeFromMinute:    the same (static)
// numberOfRowsInTableView:                  NumberOfRows
// tableView:heightOfRow:                    HeightOfRow
// tableView:viewForTableColumn:row:         ViewForColumn
// configCell:, FillCell:tickInfo:           configCell, FillCell
// GetQHTickDescription:theSetcode:          GetQHTickDescription (static)
// OnTickSingleClick, OnTickDoubleClick,
// OnTickPrePage, OnTickNextPage             the same (nothing)
// clang-format on
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Value.h"
#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/RefObject.h"
#include "platform/ui/controls/TableView.h"
#include "platform/ui/controls/ViewController.h"
#include "ui/intraday/TickInfo.h"
#include "ui/quote/AsyncRecver.h"
#include "ui/quote/hub/QIMCoreSDKDelegateios.h"

class ColourInfo;
class CustomSetting;
class EComm;
class IndicatorTabBar;
class NSLabelEx;
class PositionInfo;
class QIMCoreSDKDelegate;
class SkinScrollView;

class EMFullTickController : public tk::CViewController,
                             public CAsyncRecvObject,
                             public IQimCoreReceiver,
                             public tk::ITableViewDataSource,
                             public tk::ITableViewDelegate {
public:
    static constexpr const char* kTitle = "分笔明细";
    static constexpr uint16_t kWantedTicks = 1000;
    static constexpr int kListTag = 8;
    static constexpr const char* kColumnId = "Column0";
    static constexpr const char* kRowIdentifier = "Column0_TickData";
    static constexpr double kColumnWidth = 320;
    static constexpr double kTableRowHeight = 20;
    // Tags of a row's labels.
    static constexpr int kTagTime = 101;
    static constexpr int kTagPrice = 102;
    static constexpr int kTagVolume = 103;
    static constexpr int kTagMark = 104;
    // The first market class of every volume below this keeps the volume
    // colour; from here on the system purple.
    static constexpr uint32_t kPurpleVolume = 500;

    // init: the controller of the hub (not owned; may be null: nothing is
    // asked or sent then).
    explicit EMFullTickController(QIMCoreSDKDelegateios* pHub);
    ~EMFullTickController() override;
    EMFullTickController(const EMFullTickController&) = delete;
    EMFullTickController& operator=(const EMFullTickController&) = delete;

    // Takes the hub, its colours, metrics and settings, the application
    // delegate and its two quote channels, and registers with both.
    void setQIMCoreSDKDelegate(QIMCoreSDKDelegateios* pHub);

    // --- Security and window ---------------------------------------------------
    // Takes the security of a one-element array ("ZQCODE", "ZQSETCODE",
    // "XSFLAG", "CLOSEP", "ZQNAME"); any array loads the view and places a
    // tab bar that is wanted and missing. A non-array does nothing.
    void InitWithGGInfos(const platform::CValue& infos);
    void SetWindowFrame(const tk::CRect& rect) { m_rect = rect; }
    // ChangeScheme, the hub registration and a fetch.
    void viewDidAppear(bool bAnimated);
    // The hub registration goes.
    void viewDidDisappear(bool bAnimated);
    void viewWillAppear(bool) {}
    // Backgrounds of the view and the list, the scroll view's colours.
    void ChangeScheme();

    // --- Fetching ------------------------------------------------------------------
    void OnTime();
    void OnFetch();
    void OnTime2();
    // Sends the tick request for the dictionary's code; nothing while one
    // is outstanding or for an empty code.
    void FetchTickInfo(const platform::CValue& secu);
    // The second tab has no request: nothing is sent.
    void FetchTickL2Info(const platform::CValue& secu);

    // --- Answers ---------------------------------------------------------------------
    // Status 1 of function 4655: OnHQTickRecive. Status 0 or less for the
    // tick request in flight: the loading mark goes.
    void OnReceiveData(int32_t nFuncId, int32_t nReqId, const HqResultData& result) override;
    // {"KEY_DATA": body}: the rows of an answer of the security shown. (The
    // hub's forwarded form is not used: the window asks the channels itself.)
    using IQimCoreReceiver::OnHQTickRecive;
    void OnHQTickRecive(const platform::CValue& answer, const platform::CValue& option);
    bool RespondsTo(std::string_view selector) const override;
    void OnHQMmpRecive(const QimObjectDict& result, const QimObject& option) override;
    // The hub's bid/ask answer: with 8 entries or more, its "XSFLAG" (when
    // present) becomes dataPre and the answer is true; otherwise false.
    bool TakeMmpAnswer(const QimObjectDict& result);
    void UpdateXsflag(int32_t nDecimals) { dataPre = nDecimals; }

    // --- Level 2 and the tab bar -------------------------------------------------------
    // m_bLevel2 from the hub for mySetcode and the code.
    void ResetL2flag(const std::string& code);
    // Makes the tab bar in the rectangle when level-2 quotes are available
    // and it does not exist yet.
    void GenL2Seg(const tk::CRect& rect);
    void OnTickL2Click(tk::CControl* pSender);
    // The tab bar's band over a list of that height (the list keeps whole
    // rows below it).
    double TabBandHeight(double fListHeight) const;

    // --- Texts -------------------------------------------------------------------------
    static bool isKCBPHFlag(const TickInfo& tick);
    static int16_t getMarketTypeFromSetCode(int16_t nSetcode);
    static std::string getTimeFromSecond(int64_t nSecond);
    static std::string getTimeFromMinute(int32_t nMinute);
    // The position-change description, through the traditional-characters
    // switch.
    static std::string GetQHTickDescription(const TickInfo& tick, int16_t nSetcode);
    // The volume text of a row and its colour (null: the label's own).
    std::string VolumeText(uint32_t nVolume, std::optional<tk::CColor>* pColour) const;

    // --- Table -------------------------------------------------------------------------
    int NumberOfRows(tk::CTableView*) override { return static_cast<int>(m_tickarr.size()); }
    double HeightOfRow(tk::CTableView*, int) override { return m_rowheight; }
    tk::TRef<tk::CView> ViewForColumn(tk::CTableView* pTable, tk::CTableColumn* pColumn,
                                      int nRow) override;
    void configCell(NSLabelEx& cell);
    void FillCell(NSLabelEx& cell, const TickInfo& tick);

    void OnTickSingleClick() {}
    void OnTickDoubleClick() {}
    void OnTickPrePage() {}
    void OnTickNextPage() {}

    // --- Properties ----------------------------------------------------------------------
    std::string m_name;
    std::string m_zqdm;
    void* vcdelegate = nullptr;  // for the owner; not used here
    bool m_bFirstAppear = true;
    QIMCoreSDKDelegateios* qimcore = nullptr;  // not owned

    // --- Fields --------------------------------------------------------------------------
    QIMCoreSDKDelegateios* m_SDKDelegate = nullptr;  // not owned
    QIMCoreSDKDelegate* m_appDelegate = nullptr;     // not owned
    std::shared_ptr<ColourInfo> m_ColourInfo;
    std::shared_ptr<PositionInfo> m_PosInfo;
    std::shared_ptr<CustomSetting> m_custom;
    platform::CValue m_zqinfos;
    platform::CValue m_cur_fxzst_secu;
    int16_t mySetcode = 0;
    bool zsFlag = false;
    int32_t dataPre = 2;
    float closep = 0;
    int32_t m_bLevel2 = 0;
    tk::TRef<IndicatorTabBar> m_tickseg;
    tk::TRef<tk::CTableView> m_etick;
    tk::TRef<SkinScrollView> m_scroll;
    std::vector<TickInfo> m_tickarr;
    float m_rowheight = 0;
    tk::CRect m_rect;
    int64_t m_nstartxh = 0;
    int64_t m_npagenum = kWantedTicks;
    int64_t m_ncurpagenum = 0;
    bool m_bloading = false;
    int64_t m_nlockindex = -1;
    EComm* g_pHqComm = nullptr;  // not owned
    int32_t nwindindex = 0;
    EComm* g_psfHqComm = nullptr;  // not owned
    int32_t nsfwindindex = 0;
    // The security the outstanding (or last) request asked for.
    std::string m_sentcode;
    int32_t m_nsentsetcode = 0;

protected:
    void LoadView() override;
    void ViewDidLoad() override;

private:
    class CTickView;

    // The width rows are laid out in: m_rect's, else the view's.
    double RowWidth();
    // The list font's point size and weight.
    float ListFontSize() const;
    bool ListFontBold() const;
    // An 8-character code on market 7, 8, 9 or 47.
    bool IsOptionCode() const;
    // Whether rows are futures rows (class 102, or an option code).
    bool IsFuturesRow() const;
    std::optional<tk::CColor> UpDown(int32_t nFlag) const;
    // The tab bar over the band and the list below it, or the list over
    // the whole view; from the view's size.
    void LayOutList();
    // The list after new rows: its row count read again and the rows on
    // show filled with their ticks.
    void ReloadRows();
    // Fetches the security shown now when the last request asked for
    // another one.
    void FetchShownIfChanged();
    // Sends the body on the channel of the market.
    bool Send(const std::string& body, int32_t nMarket);
};
