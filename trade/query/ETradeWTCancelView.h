// ETradeWTCancelView: the list of today's orders of the logged-in trading
// account, either those that may still be cancelled (the cancel list, with
// tick boxes) or all of them (today's orders). The variant is reduced to
// one query index (GetQueryindexFromTag) that picks the list request:
//   7 cancellable orders (1100), 12 today's orders (1102), 120 cancellable
//   collateral transfers (3260), 135/138 the science board's after-hours
//   today's/cancellable orders (1544), 169/170 the growth board's (1560);
//   0 (a view tag other than 0) sends nothing.
// The rows are sorted in a table under the trade function bar; ticked or
// double-clicked orders are cancelled one request after another (200, or
// 1384 for an after-hours order of a holder account of kind 1), the next
// request leaving only when the previous answer has arrived, with one
// summary at the end of a run.
//
// A row holds the answer's visible values (the account-kind column 125
// included, though it gets no table column), then the trade core's
// trailing values for the query (market flag, buy/sell flag, for today's
// orders the order kind) and the text colour last.
//
// The source files: ETradeWTCancelView.cpp state, requests and answers;
// ETradeWTCancelViewCancel.cpp cancellation; ETradeWTCancelViewTable.cpp
// subviews, columns, cells, ticks and sorting.
//
// Ownership: the view owns its subviews and rows; the hub, the settings
// and the page (vcdelegate) are not owned; m_pclient is shared with the
// trade core. Requests hold the view weakly: an answer for a view that is
// gone is dropped. Observations end with the view.
//
// Threads: main thread only; answers, timers and notifications arrive
// there, and every entry checks it.
//
// clang-format off
// Selector                                              Method
// initWithFrame:, initWithData:sdk:WithTag:hostype:     constructors
// OnUserLogin, IsCanQueryOther, GetQueryindexFromTag    OnUserLogin, IsCanQueryOther, GetQueryindexFromTag
// refreshpage, refreshpage1, refreshpage3               refreshpage, refreshpage1, refreshpage3
// getButtonClick:, IsLscxFlag, IsGGTFlag, IsHasCheckBox getButtonClick, IsLscxFlag, IsGGTFlag, IsHasCheckBox
// sendTradeQueryData:pageIndex:…                        sendTradeQueryData
// OnReceiveData:Option:, OnReceiveDataCancel:           OnReceiveData, OnReceiveDataCancel
// getCXInfo:listdata:withqueryindex:…                   getCXInfo
// GetBzStr:, cleardsdata, cleardsdata2, RemoveAllData   GetBzStr, cleardsdata, cleardsdata2, RemoveAllData
// cleanscreen, OnQuitJy:, startanimate(2), stopanimate  cleanscreen, OnQuitJy, startanimate(2), stopanimate
// resetToolbar, viewDidAppear, viewDidDisappear         resetToolbar, viewDidAppear, viewDidDisappear
// setFrame:, dealBarView, initGridFrame:                SetFrame, dealBarView, initGridFrame
// addColumn:withTitle:withWidth:colindex:               addColumn
// setColumnName:withSortType:                           setColumnName
// singleClick:, doubleClick:, OnSelAll, OnCancelAll     singleClick, doubleClick, OnSelAll, OnCancelAll
// OnCancelAll2, RefreshRow:, SortDataArray, ResortData  OnCancelAll2, RefreshRow, SortDataArray, ResortData
// IsPtInRect:rect:, changeScheme                        IsPtInRect, changeScheme
// myWtCancel, handleResult:withResult:, DoWtCancel      myWtCancel, handleResult, DoWtCancel
// sendTradeWTData:objIndex:Session:gpCode:…             sendTradeWTData
// GetCdTitlestr                                         GetCdTitlestr
// clang-format on
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Value.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/NotificationCenter.h"
#include "platform/ui/RefObject.h"
#include "platform/ui/View.h"
#include "platform/ui/controls/Alert.h"
#include "platform/ui/controls/TableView.h"
#include "trade/core/ParseRecv.h"
#include "trade/core/QimTC50ClientInfo.h"
#include "trade/query/ETradeFuncBarView.h"
#include "trade/query/TradeQueryCatalogue.h"
#include "trade/query/TradeQuerySort.h"
#include "trade/query/myTableView2.h"
#include "ui/widgets/NSLabel.h"
#include "ui/widgets/NSRightClickSelTableView.h"
#include "ui/widgets/SkinScrollView.h"

class CustomSetting;
class PositionInfo;
class QIMCoreSDKDelegate;
class QimVCProtocol;

// What the page cancels: ordinary orders, collateral transfers or
// after-hours fixed-price orders.
enum class ECancelType : int32_t { kOrdinary = 0, kCollateral = 1, kAfterHours = 2 };
// The run in progress: none, one order, the ticked orders one by one.
enum class ECancelMode : int32_t { kNone = 0, kOne = 2, kTicked = 5 };

// The list request of a cancel-list query index (TradeQueryCatalogue.h's
// form: 1207 "P" first, then the list's fields, the page's feature id in
// place of any 362); function 0 for an index without a list.
struct CancelListInput {
    int32_t nIndex = 0;
    std::string qsjc;
    int32_t nHostType = 0;
    int32_t nStartDate = 0, nEndDate = 0;  // the bar's saved dates (120 only)
    std::string featureId;
};
tradequery::QueryRequest CancelListRequest(const CancelListInput& in);

// The cancel request of one order: 130, 146, 140, 100; for 1384 also 362
// "PC.Stock.KCB_wtcd"; the page's feature id in place of 362. Starts from
// the holder code and account kind.
struct CancelOrderInput {
    uint16_t nFunction = 200;
    std::string bsflag, contract, code, market, holder;
    int32_t nZhlb = 0;
    std::string featureId;
};
tradequery::QueryRequest CancelOrderRequest(const CancelOrderInput& in);

class ETradeWTCancelView : public tk::CView,
                           public TableRowDelegate,
                           public tk::ITableViewDataSource,
                           public tk::ITableViewDelegate,
                           public barViewDelegate {
public:
    static constexpr double kBarHeight = 25;
    static constexpr double kRowHeight = 20;
    static constexpr double kTickWidth = 20;       // the tick zone of column 0
    static constexpr double kResortDelay = 0.021;  // s after a header click
    // "INDEX" of a cancel request: one order, the ticked run; after-hours.
    static constexpr int32_t kTagOne = 8;
    static constexpr int32_t kTagOnePh = 140;
    static constexpr int32_t kTagRun = 95;
    static constexpr int32_t kTagRunPh = 141;
    static constexpr const char* kMsgRecvCancel = "MSG_RECV_TRADECANCELs";
    static constexpr const char* kNoDataText = "没有相应的查询信息";
    // The trading tip of broker BRKN's messages.
    static constexpr const char* kTradeTip =
        "\r\r温馨提示：如属于集合竞价时段或委托已成交，\r交易所将不允许撤单";

    // --- Construction and state -------------------------------------------------------
    // The plain variant: flags cleared, sort none; nothing is made.
    explicit ETradeWTCancelView(const tk::CRect& frame);
    // The page's: settings from the hub, the active client of the host
    // type, tick sets, observers. Sends nothing and builds no subview.
    ETradeWTCancelView(const tk::CRect& frame, QIMCoreSDKDelegate* sdk, int32_t WithTag,
                       int32_t hostype);
    ~ETradeWTCancelView() override;
    ETradeWTCancelView(const ETradeWTCancelView&) = delete;
    ETradeWTCancelView& operator=(const ETradeWTCancelView&) = delete;

    bool IsFlipped() const override { return true; }
    void SetFrame(const tk::CRect& frame) override;

    // Re-reads the active client of the host type and tells the bar.
    void OnUserLogin();
    // Whether a request may leave now; follows a change of the client (the
    // old account's rows are dropped so that none of them can be cancelled
    // on the new session).
    bool IsCanQueryOther();
    int32_t GetQueryindexFromTag() const;
    bool IsLscxFlag() override { return GetQueryindexFromTag() == 120; }
    bool IsGGTFlag() override { return false; }
    bool IsHasCheckBox() const { return !m_bdrwtcx; }
    void SetDBPHzCdFlag() { m_ncdType = ECancelType::kCollateral; }
    void SetPhCdFlag() { m_ncdType = ECancelType::kAfterHours; }
    // The after-hours request tags apply (cancel type 2 or after-hours
    // today's orders).
    bool IsPhTags() const { return m_ncdType == ECancelType::kAfterHours || m_bphdrwtcx; }
    std::string Qsjc() const;

    // --- Refresh, list requests and answers --------------------------------------------
    void refreshpage();
    void refreshpage1();
    // refreshpage for at most 100 rows, or while the last refresh began no
    // more than rows ÷ 10 seconds ago.
    void refreshpage3();
    // 1 untick all, 3 tick all, 5 the refresh button, 6 cancel the ticked.
    void getButtonClick(EBarClickTag nButton) override;
    // The list request of the query index (only it and the start index are
    // read); every path that sends nothing ends the busy mark.
    bool sendTradeQueryData(int16_t nIndex, int16_t pageIndex, int16_t objIndex, uint64_t session,
                            int32_t startIndex, int32_t reqLines, int32_t totalLines,
                            const std::string& positionstr);
    // The bridge's callback of every request of the view: parsed and posted
    // to the view itself as "MSG_RECV_TRADECANCELs".
    void OnReceiveData(platform::CValue* pAnswer, platform::CValue* pOption);
    void OnReceiveDataCancel(const tk::CNotification& n);
    // Appends the rows of a list answer; the position text. *pRowNum the
    // rows appended, *pSucFlag the answer's success.
    std::string getCXInfo(ParseRecv& parser, std::vector<QueryRow>& listdata, int32_t nQuery,
                          int32_t* pRowNum, bool* pSucFlag);
    static std::string GetBzStr(int32_t nBz);
    void cleardsdata();
    void cleardsdata2();
    void RemoveAllData();
    void cleanscreen();
    void OnQuitJy(const tk::CNotification& n);
    void startanimate();
    void startanimate2();
    void stopanimate() { m_bbusy = false; }
    void resetToolbar();
    void viewDidAppear();
    void viewDidDisappear();
    // The view's modal alert while it shows (null when none).
    tk::CAlert* ShownAlert() const { return m_pShownAlert.get(); }

    // --- Table: layout, columns, cells, ticks and sorting ------------------------------
    void dealBarView();
    // Columns and row positions from a list answer.
    void initGridFrame(ParseRecv& parser);
    void addColumn(const std::string& identifier, const std::string& title, int32_t nWidth,
                   int32_t nColIndex);
    void setColumnName(MyNSTableColumn* pColumn, int32_t nSortType);
    int NumberOfRows(tk::CTableView* pTable) override;
    double HeightOfRow(tk::CTableView*, int) override { return kRowHeight; }
    bool ShouldSelectRow(tk::CTableView* pTable, int nRow) override;
    tk::TRef<tk::CView> ViewForColumn(tk::CTableView* pTable, tk::CTableColumn* pColumn,
                                      int nRow) override;
    tk::TRef<tk::CTableRowView> RowViewForRow(tk::CTableView* pTable, int nRow) override;
    void DidClickColumn(tk::CTableView* pTable, tk::CTableColumn* pColumn) override;
    bool IsRowSelflag(int nRow) override;
    bool IsRowSelflag_Fail(int nRow) override;
    bool IsEndSelflag(int nRow) override;
    // The table's click at the pointer's place in the window.
    void singleClick();
    // The same with the point in the table's coordinates.
    void singleClickAt(const tk::CPoint& ptInTable);
    void doubleClick();
    void OnSelAll();
    void OnCancelAll();
    void OnCancelAll2();
    void RefreshRow(int32_t nRow);
    void SortDataArray();
    void ResortData();
    static bool IsPtInRect(const tk::CPoint& pt, const tk::CRect& rect);
    void changeScheme();

    // --- Cancellation --------------------------------------------------------------------
    // Asks to cancel the ticked orders (confirmation, then the run).
    void myWtCancel();
    // The confirmation's result: 1 starts the run.
    void handleResult(int32_t nResult);
    void DoWtCancel();
    // One cancel request of a row's values; false when nothing was sent
    // (the run then ends without a final message).
    bool sendTradeWTData(int16_t nTag, int16_t objIndex, uint64_t session,
                         const std::string& gpCode, const std::string& Wtbhs,
                         const std::string& scflags, const std::string& zhlbs,
                         const std::string& gddms, const std::string& mmbzs,
                         const std::string& wtjg, const std::string& wtsl, const std::string& wtlx);
    std::string GetCdTitlestr() const { return WTtag == 0 ? "证券" : ""; }
    const std::string& errinfo() const { return m_errinfo; }
    void setErrinfo(const std::string& s) { m_errinfo = s; }

    // ==================================================================================
    // Configuration (the page's, or the constructor's).
    int32_t WTtag = 0;
    int32_t m_nhostype = 0;
    bool m_bdrwtcx = false;
    ECancelType m_ncdType = ECancelType::kOrdinary;
    bool m_bphdrwtcx = false;
    bool m_bcybphwtflag = false;
    bool m_bxgsgflag = false;
    std::string menuFeatureID;
    QimVCProtocol* vcdelegate = nullptr;  // the page; not owned
    bool toolbarShowFlag = false;
    bool m_bupview = false;
    int32_t tag = 0;
    QIMCoreSDKDelegate* m_sdkdelegate = nullptr;  // not owned
    std::shared_ptr<CustomSetting> m_custom;      // the hub's
    std::shared_ptr<PositionInfo> m_posInfo;      // the hub's
    QimTC50ClientInfoPtr m_pclient;               // shared with the trade core

    // Rows and their positions (-1: the answer lacks the field).
    std::vector<QueryRow> rawDataArray;
    std::vector<QueryRow> showDataArray;
    int32_t m_zqdmindex = -1;
    int32_t m_gpcodeindex = -1;
    int32_t m_wtbhindex = -1;
    int32_t m_nzhlbindex = -1;
    int32_t m_ngddmindex = -1;
    int32_t m_nnameindex = -1;
    int32_t m_nwtjgindex = -1;
    int32_t m_wtnumindex = -1;
    int32_t m_ncdbzsmindex = -1;
    int32_t m_nywmcindex = -1;
    int32_t m_scflagindex = -1;
    int32_t m_bsflagindex = -1;
    int32_t m_nlxindex = 0;
    int16_t pageIndex = 0;
    int16_t nmaxpage = 0;
    int64_t ntotalline = 0;
    std::string m_positionstr;

    // Status.
    bool m_bbusy = false;
    int64_t m_lastreftime = 0;  // seconds since 1970
    bool m_bqueryflag = false;
    bool m_bappearflag = false;
    bool m_bloadflag = false;
    bool m_bfirstcxflag = false;
    bool m_buserrefflag = false;

    // Ticks and the cancel run.
    tk::CIndexSet m_checkset;
    tk::CIndexSet m_checkset_fail;
    std::map<std::string, tk::TRef<TableRow>> m_rowviewdict;  // "row_%i"
    ECancelMode m_ncdflag = ECancelMode::kNone;
    int32_t m_ntotal = 0;
    int32_t m_nsuc = 0;
    int32_t m_nfail = 0;
    int32_t m_ncurindex = 0;
    int32_t multiSelectCount = 0;

    // Sorting.
    int32_t m_nsortcol = -1;  // table column index
    int32_t m_nsorttype = 0;  // EQuerySortType's numbers
    bool m_bclickcolflag = false;
    // What the comparators compare: the row position and the cancel list's
    // 9-character numeric rule; -1 after cleardsdata.
    TradeSortKey m_sortKey{-1, 0, -1, kCancelSortDigits};

    // Subviews (owned; made on the first appearance).
    tk::TRef<myTableView2> myTableView;
    tk::TRef<NSQimHeaderView> tableHeadView;
    tk::TRef<SkinScrollView> scrollView;
    tk::TRef<ETradeFuncBarView> barView;
    tk::TRef<NSLabel> m_nodatatipLabel;
    tk::CRect viewRect;

private:
    void Observe();
    void ReloadTable();
    int32_t SelectedRow() const;
    void BuildSubviews();
    // The list answer: rows, columns, sort, table.
    void TakeListAnswer(ParseRecv& parser);
    // A modal "提示"/"确定" alert with the text.
    void ShowAlert(const std::string& title, const std::string& text);
    // The confirmation with "确定" and "取消"; its result.
    int RunConfirm(const std::string& text);
    // The cancel answers.
    void OnCancelOneAnswer(ParseRecv& parser, int32_t nTag);
    void OnCancelRunAnswer(ParseRecv& parser);
    void FinishRun();
    // A row's cancel request with the tag; false when nothing was sent.
    bool SendRowCancel(int32_t nRow, int32_t nTag);
    // The row's text at a position ("" when missing).
    std::string RowText(int32_t nRow, int32_t nPos) const;
    // The lowest ticked row, -1 when none.
    int32_t FirstTicked() const;
    void RedisplayRow(int32_t nRow);
    int32_t ShownRows() const { return static_cast<int32_t>(showDataArray.size()); }

    int32_t m_nHeaderHeight = 0;
    std::string m_errinfo;
    tk::TRef<tk::CAlert> m_pShownAlert;
};
