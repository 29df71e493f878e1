// ETradeUserInfoView: the list view of every trade query page (funds,
// holdings, orders, fills, history, margin contracts and debts,
// subscriptions, repayment priority, contract extension and the rest of the
// query catalogue). It shows a sortable table of answer rows under a trade
// function bar, with an optional second bar at the bottom (tags 187, 188),
// a red tip line (tag 151) and, for five tags, a margin panel in place of
// the table.
//
// The view is configured once, at construction, from its two query tags
// (WTtag, WTtag2) and the host type (0 ordinary, 1 credit); it builds its
// subviews the first time it appears (viewDidAppear) and lays them out in
// plain frame computations on every frame change and after every answer
// (dealBarView, resetToolbar). The view is unflipped: y grows upwards from
// its bottom edge, so "d above the bottom" is y = d.
//
// Ownership: the view owns its subviews, bars, panels, rows and tick sets.
// The hub (m_sdkdelegate), the settings and the page (vcdelegate) are not
// owned; m_pclient is shared with the trade core. Requests hold the view
// through its weak reference; an answer for a view that is gone is dropped.
// The notification observations end with the view.
//
// The operations are grouped by concern; each group's source file:
// ETradeUserInfoView.cpp construction, state, predicates, clearing, the
// busy mark and the bar's buttons; ETradeUserInfoViewLayout.cpp the layout
// passes and colour scheme; ETradeUserInfoViewBars.cpp what the view tells
// its bars and table; ETradeUserInfoViewAppear.cpp appearance by tag;
// ETradeUserInfoViewCatalogue.cpp the catalogue and requests;
// ETradeUserInfoViewAnswers.cpp refresh, answers and sorting;
// ETradeUserInfoViewRows.cpp rows; ETradeUserInfoViewGrid.cpp grid columns
// and repayment priority; ETradeUserInfoViewCells.cpp cells and row views;
// ETradeUserInfoViewHolders.cpp holder accounts; the further files are
// named in their sections below.
//
// Threads: main thread only; answers, timers and notifications arrive
// there, and every entry checks it.
//
// clang-format off
// Selector                                              Method
// initWithFrame:                                        ETradeUserInfoView(frame)
// initWithData:sdk:WithTag:tag2:hostype:chekcflag:      ETradeUserInfoView(frame, sdk, ...)
// InitIndex, OnUserLogin, setFrame:                     InitIndex, OnUserLogin, SetFrame
// darkModeChanged:, dealBarView                         darkModeChanged, dealBarView
// IsHasBotViewBar, GetBotViewBarHeight                  IsHasBotViewBar, GetBotViewBarHeight
// IsLscx, IsOnlyFaceView, IsCanQueryOther               IsLscx, IsOnlyFaceView, IsCanQueryOther
// cleardsdata, cleardsdata2, RemoveAllData              cleardsdata, cleardsdata2, RemoveAllData
// SetDbp_dfkhh:                                         SetDbp_dfkhh
// startanimate, startanimate2, stopanimate              startanimate, startanimate2, stopanimate
// getButtonClick:                                       getButtonClick
// drawRect:, initRightMenu, initTableViewColumns        DrawRect, initRightMenu, initTableViewColumns
// InitControl                                           InitControl
// resetToolbar, changeScheme, IsViewHasBarView          resetToolbar, changeScheme, IsViewHasBarView
// getAttributes:fontSize:theColor:theAliment:           getAttributes
// viewDidAppear, viewDidDisappear, ClearInputView       viewDidAppear, viewDidDisappear, ClearInputView
// IsRowSelflag:, IsRowSelflag_Fail:, IsEndSelflag:      IsRowSelflag, IsRowSelflag_Fail, IsEndSelflag
// GetColWidthArr, IsDBPHzflag, SetHzfx:                 GetColWidthArr, IsDBPHzflag, SetHzfx
// IsHasCheckBox, IsNoTipFlag, IsBjsOrXsbFlag            IsHasCheckBox, IsNoTipFlag, IsBjsOrXsbFlag
// GetSetCodeFromZhlb:, OnQuitJy:, SetFilterStr:         GetSetCodeFromZhlb, OnQuitJy, SetFilterStr
// clang-format on
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/Value.h"
#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/NotificationCenter.h"
#include "platform/ui/RefObject.h"
#include "platform/ui/View.h"
#include "platform/ui/controls/Alert.h"
#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/controls/TableView.h"
#include "platform/ui/controls/TextField.h"
#include "trade/core/ParseRecv.h"
#include "trade/core/QimTC50ClientInfo.h"
#include "trade/core/ZjgfInfoClass.h"
#include "trade/order/WtTradeDelegate.h"
#include "trade/query/CKcXyZhxxCxView.h"
#include "trade/query/CKeXyYdrqjrView.h"
#include "trade/query/CKfFzglView.h"
#include "trade/query/CKfRqfzView.h"
#include "trade/query/CKfRzfzView.h"
#include "trade/query/ETradeFuncBarView.h"
#include "trade/query/TradeQueryCatalogue.h"
#include "trade/query/TradeQueryRows.h"
#include "trade/query/TradeQuerySort.h"
#include "trade/query/myTableView2.h"
#include "ui/quote/hub/QIMCoreSDKDelegateios.h"
#include "ui/widgets/CustonInputs.h"
#include "ui/widgets/NSLabel.h"
#include "ui/widgets/NSRightClickSelTableView.h"
#include "ui/widgets/SkinScrollView.h"
#include "ui/widgets/customTextFieldFormatter.h"
#include "ui/widgets/getFocusDelegate.h"

class CustomSetting;
class PositionInfo;
class QIMCoreSDKDelegate;
class QimVCProtocol;

// --- Rows ------------------------------------------------------------------------
// The typed list row (QueryRow, QueryCell, QueryEditCell) and the sort state
// (EQuerySortType) are TradeQuerySort.h's.

// Host type of the trade session a page works on.
enum class EQueryHostType : int32_t { kOrdinary = 0, kCredit = 1 };

class ETradeUserInfoView : public tk::CView,
                           public TableRowDelegate,
                           public tk::ITableViewDataSource,
                           public tk::ITableViewDelegate,
                           public WtTradeDelegate,
                           public barViewDelegate,
                           public getFocusDelegate,
                           public tk::ITextFieldDelegate,
                           public tk::IComboBoxDataSource,
                           public tk::IComboBoxDelegate {
public:
    // Heights and gaps of the layout, in points.
    static constexpr double kBarHeight = 25;
    static constexpr double kBotBarLift = 47;  // bottom bar's bottom above the view's
    static constexpr double kBotBarGap = 5;    // table to bottom bar
    static constexpr double kTipHeight = 80;   // tag 151's tip line, and its reserve
    static constexpr double kTipLift = 30;     // tip line above the bottom bar's height
    static constexpr double kBottomReserve = 5;
    static constexpr double kResortDelay = 0.021;  // s, SetDbp_dfkhh's refresh
    static constexpr double kNoDataTipHeight = 30;
    static constexpr double kNoDataTipGap = 10;  // below the header reserve

    // --- Construction and state -----------------------------------------------------
    // The plain initialiser: InitIndex and cleared flags, nothing built.
    explicit ETradeUserInfoView(const tk::CRect& frame);
    // The page's initialiser (initWithData:…): configuration from the tags
    // and host type, the client of that host type, the tip line, the
    // observers. Sends nothing and builds no bar or table. sdk not owned.
    ETradeUserInfoView(const tk::CRect& frame, QIMCoreSDKDelegate* sdk, int32_t WithTag,
                       int32_t tag2, int32_t hostype, bool chekcflag);
    ~ETradeUserInfoView() override;
    ETradeUserInfoView(const ETradeUserInfoView&) = delete;
    ETradeUserInfoView& operator=(const ETradeUserInfoView&) = delete;

    bool IsFlipped() const override { return false; }

    // Sort and column-position state back to "none" (the 37 positions -1).
    void InitIndex();
    // Takes the active client of the host type; a new client re-reads the
    // trade settings. Forwards to the bars and the borrowing form.
    void OnUserLogin();
    // Stores the frame in viewRect, tells both bars the width, resetToolbar.
    void SetFrame(const tk::CRect& frame) override;
    void darkModeChanged(const tk::CNotification& n);
    // Lays out bars, table and tip for the tag (see the class comment).
    void dealBarView();
    bool IsHasBotViewBar() const { return WTtag2 == 187 || WTtag2 == 188; }
    float GetBotViewBarHeight() const { return IsHasBotViewBar() ? float(kBarHeight) : 0.F; }
    // A history query with a date range, by the two tags and the broker.
    bool IsLscx() const;
    bool IsOnlyFaceView() const { return WTtag2 == 191; }
    // Whether a query may leave now; also follows a change of the client
    // (clears the rows and the bars when it changed or went).
    bool IsCanQueryOther();
    void cleardsdata();
    void cleardsdata2();
    void RemoveAllData();
    // The busy mark. startanimate also tells the bar a query runs.
    void startanimate();
    void startanimate2();
    void stopanimate();
    // The function bar's buttons, dispatched by the second tag.
    void getButtonClick(EBarClickTag nButton) override;
    void initRightMenu() {}
    void initTableViewColumns() {}
    void InitControl() {}
    // "MSG_LOGIN_QUIT": clears the rows when every account left.
    void OnQuitJy(const tk::CNotification& n);
    // The broker code of the settings ("" without settings).
    std::string Qsjc() const;
    // The view's modal alert while it shows (null when none).
    tk::CAlert* ShownAlert() const { return m_pShownAlert.get(); }
    // The page's item feature id as sent ("" when none).
    void setMenuFeatureID(const std::string& s) { menuFeatureID = s; }

    // --- Order form's protocol ----------------------------------------------------------
    // GetZqInfo: the selection dictionary of the first row of the code
    // whose holder account is gddm (the first row of the code when none
    // is), null when no row has the code. GetSelectRowCount: the number of
    // ticked rows. OnHyzq: starts the contract-extension batch over the
    // ticked rows for nDays days; nothing while a batch runs.
    platform::CValue GetZqInfo(const std::string& zqdm, const std::string& gddm) override;
    int32_t GetSelectRowCount() override;
    void OnHyzq(int32_t nDays) override;
    void SetFilterStr(const std::string& filter) override { m_strfilter = filter; }
    // Stores the counterpart customer, clears and refreshes 0.021 s later.
    void SetDbp_dfkhh(const std::string& dfkhh) override;

    // --- Flag queries ----------------------------------------------------------------
    bool IsHasCheckBox() const;
    bool IsNoTipFlag() const { return WTtag2 == 233 || WTtag2 == 234 || WTtag2 == 235; }
    bool IsBjsOrXsbFlag() const { return false; }
    // Account kind to market: 0, 2, 4 give 0; 1, 3, 5 give 1; else -1.
    static int32_t GetSetCodeFromZhlb(int32_t zhlb);

    // --- Bar layout -------------------------------------------------------------------
    // Lays out the bars and the table area after an answer, hands the bar
    // the paging numbers.
    void resetToolbar();
    // Re-colours from the scheme, clears and re-queries.
    void changeScheme();
    // Text attributes for measuring titles: the system font of the size,
    // the colour, tail truncation and the alignment (the name is unused).
    static tk::CTextStyle getAttributes(const std::string& fontName, double fontSize,
                                        const tk::CColor& theColor, int32_t theAliment);
    bool IsViewHasBarView() const;
    // The bar is shown: toolbarShowFlag, but never for trade types 2 and 3
    // nor the tags without a bar.
    bool IsBarShown() const;
    // Frames of one layout pass in the view's bounds (unflipped); a member
    // left empty is not laid out by the pass.
    struct QueryViewFrames {
        std::optional<tk::CRect> bar;
        std::optional<tk::CRect> botBar;
        std::optional<tk::CRect> scroll;
        std::optional<tk::CRect> tip;  // dealBarView's pass only
    };
    // dealBarView's pass for the tag, the bar's visibility and the up-view.
    QueryViewFrames DealBarFrames() const;
    // resetToolbar's pass; none where it changes nothing (no bar, or 146
    // with the bar hidden).
    std::optional<QueryViewFrames> ToolbarFrames() const;

    // --- Appearance -------------------------------------------------------------------
    // Builds the bars, scroll view and table or panel on the first call;
    // on every call resets the bar's dates and client and refreshes.
    void viewDidAppear();
    void viewDidDisappear();
    void ClearInputView();
    bool IsRowSelflag(int nRow) override;
    bool IsRowSelflag_Fail(int nRow) override;
    bool IsEndSelflag(int nRow) override;
    // The right edge of each column, left to right.
    std::vector<float> GetColWidthArr() const;
    bool IsDBPHzflag() const { return WTtag2 == 111; }
    void SetHzfx(int32_t nHzfx) { m_nHZFX = nHzfx; }
    // The header height of the size set ("SCGridHead"/"Height").
    static double HeaderHeight();
    // The table's first click step: a click after a header click only
    // clears m_bclickcolflag (the row actions come later).
    void singleClick();
    void doubleClick();

    // --- Catalogue and requests -------------------------------------------------------
    // The query index of a second tag (with the credit remapping); trade
    // types 20, 21 and 23 of a credit page set the bar's saved dates to 0.
    int32_t GetQueryindexFromTag(int32_t nTag) const;
    bool IsLscxFlag() override;
    bool IsGGTFlag() override;
    // Builds the catalogue's request of the query index (TradeQueryCatalogue.h)
    // on the trade core's data set, field by field, and hands it to the
    // bridge with a callback record that holds the view weakly. Every path
    // that sends nothing (no client, no or another active client, an
    // unlisted index or a variant that sends nothing, the bridge refusing)
    // stops the busy mark; without an active client the bars are reset too.
    // pageIndex, objIndex, session, reqLines, totalLines and positionstr are
    // accepted and not used. True when the bridge took the request.
    bool sendTradeQueryData(int16_t nIndex, int16_t pageIndex, int16_t objIndex, int64_t session,
                            int32_t startIndex, int32_t reqLines, int32_t totalLines,
                            const std::string& positionstr);
    // Query 131, the subscription quotas of the bar's quota line.
    bool sendXGSGZDKS();
    // The catalogue's input from the view's and the bar's state.
    tradequery::QueryInput CatalogueInput(int32_t nIndex);

    // --- Answers, refresh and sorting -------------------------------------------------
    // A refresh: checks, the busy mark, the whole-list query on the next turn.
    void refreshpage();
    // The whole-list query of the current index (the holder list from the
    // client's records).
    void refreshpage1();
    // The same after a date change.
    void refreshpage2();
    // A refresh when the list is short or the last query is recent.
    void refreshpage3();
    // The history tags' date range checked (alerts), then refreshpage2.
    void refreshpageWithDate();
    // The holdings page's shown funds summaries cleared (146 with the bar).
    void ResetZjgf(int32_t nQuery);
    // YES when the query is answered from the client's holder accounts.
    bool QueryCache(int32_t nQuery);
    bool QueryCache2(int32_t nQuery) const { return (void)nQuery, false; }
    // Shows a cached list on appearance; YES when one was shown.
    bool showCache(int32_t nQuery);
    // Cached fund and financial-product lists: nothing is cached yet.
    void showJjgs() {}
    void showJjzh() {}
    void showJjdm() {}
    void showLcgs() {}
    void showLczh() {}
    void showLcdm() {}
    // The answer of a catalogue query (the bridge's callback).
    void OnReceiveData(platform::CValue* pAnswer, platform::CValue* pOption);
    // The received rows into the shown rows in the current sort order.
    void SortDataArray();
    // SortDataArray, reload, the pending click cleared.
    void ResortData();
    // The answer of an order or of the funds queries: parsed and posted to
    // this view as "MSG_RECV_TRADEINFO".
    void OnTradeRecv1(platform::CValue* pAnswer, platform::CValue* pOption);
    // "MSG_RECV_TRADEINFO" with this view as object.
    void OnTradeRecv(const tk::CNotification& n);
    // m_pclient is the active client of the host type.
    bool IsCurClient() const;
    bool IsZqTsFlag() const;
    bool IsPcKcbMode() const { return Qsjc() == "BRKC"; }
    // What the comparators compare (the sort field, the view's tag, the
    // auto-subscribe column); the field is -1 after cleardsdata.
    TradeSortKey m_sortKey;

    // --- Rows -------------------------------------------------------------------------
    // Alert results of the view's modal alerts (1 default, 0 alternate):
    // the default button ends the error alert's mark.
    void handleResult(int32_t nResult, int32_t nTag);
    // The ordinary row builder: appends the rows of the answer for query
    // index Q (none for the quota answer 131, whose quotas go to the bar's
    // saved state) and returns the position text. A failed answer adds
    // nothing and may raise the error alert (not for "取回空包", "无此功能"
    // or an empty text).
    std::string getCxInfo(ParseRecv& parser, std::vector<QueryRow>& listdata, int32_t nQuery);
    // The funds builder (query 10): the summary handed to the bar; *pRowNum
    // -2 for a failed answer, *pSucFlag its success.
    std::string getCXInfo(ParseRecv& parser, std::vector<QueryRow>& listdata, int32_t nQuery,
                          int32_t* pRowNum, bool* pSucFlag);
    // A holdings answer into strawzjgf.
    void GetGfcxInfo(const ParseRecv& parser);
    static std::string GetBzStr(int32_t nBz);
    static int32_t GetBzFromZhlb(int32_t nZhlb);
    // The account kind of the client's holder account with that code, 0
    // when none.
    int32_t GetZhlbFromGddm(const std::string& gddm) const;
    // The answer's named column positions into the view's fields.
    void SetColumnPositions(const TradeColumnPositions& pos);

    // --- Grid -------------------------------------------------------------------------
    // Rebuilds the table's columns from a first page's header and looks up
    // the column positions.
    void initGridFrame(ParseRecv& parser, int32_t nQuery);
    void initGridFrame(const std::shared_ptr<ParseRecv>& parser, int32_t nQuery) {
        if (parser) initGridFrame(*parser, nQuery);
    }
    void addColumn(const std::string& identifier, const std::string& title, int32_t nWidth,
                   int32_t nColType, int32_t nColIndex);
    // The repayment priority (tag 151): number in order, save the changes,
    // clear all; each sends one text of "<xtparam><number>" entries joined
    // by ";".
    void SxYxjSz();
    void SaveYxjSz();
    void ClearAllYxjSz();
    void SendYxjSz(const std::string& text);
    // The view's own orders: the priority indexes 152 to 154 (function
    // 170, fields 113 "13" and 1285) and the contract extension 166
    // (function 202); any other index sends nothing. True when the bridge
    // took the request.
    bool sendTradeWTData(int16_t nIndex, const std::string& gpCode, const std::string& gpPrice,
                         int32_t gpNum, int32_t bsFlag, bool zqflag, int32_t wtfs);
    // The columns as last built, in order (also without a table).
    struct QueryGridColumn {
        std::string identifier;
        std::string title;
        int32_t nWidth = 0;
        int32_t nColType = 0;
        int32_t nColIndex = 0;
    };
    std::vector<QueryGridColumn> m_gridColumns;
    // The priority operation being sent (152 save, 153 clear, 154 number).
    int32_t m_nYxjCode = 152;

    // --- Cells ------------------------------------------------------------------------
    // 3 for the summary (228), else the shown rows; the no-data tip follows
    // the count once a query was made.
    int NumberOfRows(tk::CTableView* pTable) override;
    // 26 for 187/188; 50, 60, 90 for the summary's rows; else 20.
    double HeightOfRow(tk::CTableView* pTable, int nRow) override;
    // Never on the summary; not while the first page of 164 loads.
    bool ShouldSelectRow(tk::CTableView* pTable, int nRow) override;
    tk::TRef<tk::CView> ViewForColumn(tk::CTableView* pTable, tk::CTableColumn* pColumn,
                                      int nRow) override;
    tk::TRef<tk::CTableRowView> RowViewForRow(tk::CTableView* pTable, int nRow) override;
    // A header click cycles the clicked column's sort and re-sorts 0.021 s
    // later; ignored while a re-sort is pending.
    void DidClickColumn(tk::CTableView* pTable, tk::CTableColumn* pColumn) override;
    // The column's title with the arrow of the sort type ("↓" 1, "↑" -1).
    void setColumnName(MyNSTableColumn* pColumn, int32_t nSortType);
    // The summary's fee line: interest, overdue penalty and their total.
    tk::TRef<tk::CView> GenLxFxView(double fLx, double fYqfx, int32_t nLines);
    // The text cell's parts for row r's cell n: its colour (none: the
    // scheme's note colour), left alignment, and its text.
    std::optional<tk::CColor> CellTextColour(const QueryRow& row, int32_t n) const;
    bool IsCellLeftAligned(int32_t n) const;
    std::string CellText(const QueryRow& row, int32_t n) const;

    // --- Holder accounts --------------------------------------------------------------
    // The holder page's whole-list query: the client's stored accounts.
    void QueryGddm();
    // Builds the four-column list from the client's records and shows it.
    void showGddm();
    // Empties rows and fills one row per shown holder record (the host
    // type's records, then othergdinfo; BRKA leaves out accounts that are
    // not main), widening parser's columns to the texts; the row count (0
    // without a client or when it is not the active one).
    int32_t GetGdInfo(std::vector<QueryRow>& rows, ParseRecv* parser);
    // The market name of an account kind ("" for others).
    static std::string GetWtTypeStrGDLB(int32_t nZhlb);
    // A holder-account answer (1122) of the view's client replaces its
    // ordinary and credit lists (an empty list leaves the stored one);
    // any other answer changes nothing.
    void OnGDDM(const platform::CValue& answer, int64_t nSession);

    // --- Row actions, batches and keys (their pages come later) -----------------------
    void OnXgCbj2(int32_t nRow);
    void OnCancelAll();
    void OnSelAll();
    void OnHyZqEx();
    void OnZdHyHk();
    void OnYjxgsg();
    void GetServerTradeCCf();
    void OnMsgEnter(const tk::CNotification& n);
    void OnArrowDown(const tk::CNotification& n);
    void OnArrowUp(const tk::CNotification& n);
    void OnRecvXYZQXz(const tk::CNotification& n);
    void getEnter(int nTag) override;
    // The other focus callbacks do nothing.
    void getFocus(int) override {}
    void getPrev(int) override {}
    void getEsc(int) override {}
    void getKeyUp(const tk::CEvent&) override {}
    int NumberOfItems(tk::CComboBox* pCombo) override;
    std::string ObjectValueForItem(tk::CComboBox* pCombo, int nIndex) override;

    // ==================================================================================
    // Fields, grouped by role.

    // --- Configuration and collaborators ----------------------------------------------
    int32_t WTtag = 0;
    int32_t WTtag2 = 0;
    int32_t tradeType = 0;
    int32_t m_nhostype = 0;
    QimTC50ClientInfoPtr m_pclient;               // shared with the trade core
    QIMCoreSDKDelegate* m_sdkdelegate = nullptr;  // not owned
    std::shared_ptr<CustomSetting> m_custom;      // the hub's
    std::shared_ptr<PositionInfo> m_posInfo;      // the hub's
    QimVCProtocol* vcdelegate = nullptr;          // the page; not owned
    int64_t tag = 0;
    std::string menuFeatureID;
    int32_t m_ngnid = -1;

    // --- Subviews (owned) ---------------------------------------------------------------
    tk::TRef<myTableView2> myTableView;  // none for the panel tags
    tk::TRef<NSQimHeaderView> tableHeadView;
    tk::TRef<SkinScrollView> scrollView;
    // The bars: made when the view first appears; null without a bar.
    tk::TRef<ETradeFuncBarView> barView;
    tk::TRef<ETradeFuncBarView> barView_bot;  // tags 187 and 188 only
    tk::TRef<NSLabel> m_fzchtip;
    tk::TRef<NSLabel> m_nodatatipLabel;
    tk::TRef<CustonTextField> m_inputview;
    // The margin panels (credit summary 183, borrowing form 191, financing
    // debt 233, lending debt 234, debt management 235); null until built.
    tk::TRef<CKcXyZhxxCxView> m_kcxyzhxxVc;
    tk::TRef<CKeXyYdrqjrView> m_kexyydrqjrVc;
    tk::TRef<CKfRzfzView> m_kfrzfzVc;
    tk::TRef<CKfRqfzView> m_kfrqfzVc;
    tk::TRef<CKfFzglView> m_kffzglVc;
    tk::CRect viewRect;

    // --- Rows, paging and busy state ------------------------------------------------------
    std::vector<QueryRow> rawDataArray;
    std::vector<QueryRow> showDataArray;
    int16_t pageIndex = 0;
    int16_t nmaxpage = 0;
    int64_t ntotalline = 0;
    int32_t nrealtotalline = 0;
    int32_t npagemode = 1004;
    std::optional<std::string> m_positionstr;
    bool m_bbusy = false;
    int64_t m_lastreftime = 0;  // seconds since 1970
    bool m_bfirstviewflag = false;
    bool m_bfirstcxflag = false;
    bool m_bqueryflag = false;
    bool m_bquerydflag = false;
    bool m_buserrefflag = false;
    bool m_bappearflag = false;
    bool m_bloadflag = false;
    bool toolbarShowFlag = false;
    bool m_bupview = false;
    bool isGotoMCView = false;

    // --- Sorting and selection -------------------------------------------------------------
    int32_t m_nsortcol = -1;
    int32_t m_nsorttype = 0;  // EQuerySortType's numbers
    bool m_bclickcolflag = false;
    // Present only when the view has check boxes.
    std::optional<tk::CIndexSet> m_checkset;
    std::optional<tk::CIndexSet> m_checkset_fail;
    std::optional<std::map<std::string, tk::TRef<TableRow>>> m_rowviewdict;  // "row_%i"
    int32_t m_nrowindex = -1;
    int32_t m_ncurindex = 0;
    int32_t m_ntotalnum = 0;
    int32_t m_nselnum = 0;
    int32_t m_nsuc = 0;
    int32_t m_nfail = 0;
    bool m_bhyzqflag = false;
    int32_t m_nzqts = 0;  // days; up to 182, so wider than a byte
    bool m_byjxgsgflag = false;
    std::string m_errinfo;

    // --- Column positions (-1: the answer lacks the field) -----------------------------------
    int32_t m_zqdmindex = 0;
    int32_t m_nxwdmindex = -1;
    int32_t m_nptgddmindex = -1;
    int32_t m_nzhlbindex = -1;
    int32_t m_nsclbindex = -1;
    int32_t m_nkmslindex = -1;
    int32_t m_nhybhindex = -1;
    int32_t m_nkcrqindex = -1;
    int32_t m_ncbjindex = -1;
    int32_t m_nfdykindex = 0;
    int32_t m_nzxszindex = 0;
    int32_t m_nykblindex = 0;
    int32_t m_nmmbzindex = 0;
    int32_t m_nbzindex = 0;
    int32_t m_nxgsg_nameindex = -1;
    int32_t m_nxgsg_sgjgindex = -1;
    int32_t m_nxgsg_sgxxindex = -1;
    int32_t m_nxgsg_msgsindex = -1;
    int32_t m_nxgsg_sgsxindex = -1;
    int32_t m_nxgsg_zdksindex = -1;
    int32_t m_nxgsg_kcbxgsgedindex = -1;
    int32_t m_nxgsg_jgxxindex = -1;
    int32_t m_nxgsg_jgsxindex = -1;
    int32_t m_nxgsg_fxztindex = -1;
    int32_t m_nxgsg_fxrqindex = -1;
    int32_t m_nxgsg_ksrqindex = -1;
    int32_t m_nxgsg_zzrqindex = -1;
    int32_t m_nxgsg_xtparamindex = -1;
    int32_t m_nzdhy_hylxindex = -1;
    int32_t m_nzdhy_fzslindex = -1;
    int32_t m_nzdhy_fzjeindex = -1;
    int32_t m_nzdhy_kcrqindex = -1;
    int32_t m_nzdhy_lshindex = -1;
    int32_t m_nzdhy_nameindex = -1;
    int32_t m_nzdhy_rowindex = -1;  // a row number
    int32_t m_nzslxfy_xycpindex = -1;
    int32_t m_nzslxfy_wjwflxindex = -1;
    int32_t m_nzslxfy_wjwfyqfxindex = -1;
    int32_t m_nzslxfy_wjwfhzfxindex = -1;
    int32_t m_nzslxfy_yjwflxindex = -1;
    int32_t m_nzslxfy_yjwfyqfxindex = -1;
    int32_t m_nzslxfy_yjwfhzfxindex = -1;

    // --- Funds summaries: as received and as the bar shows them ------------------------------
    st_zjgfinfo strawzjgf{};
    st_zjgfinfo strawzjgfjj{};
    st_zjgfinfo strawzjgflc{};
    st_zjgfinfo stzjgf{};
    st_zjgfinfo stzjgfjj{};
    st_zjgfinfo stzjgflc{};

    // --- Page flags -----------------------------------------------------------------------
    bool m_bbsflag = false;       // sell side (run-tag position 8)
    bool m_bhascheckbox = false;  // check boxes asked by the page
    bool m_bxgcbjflag = false;    // cost price may be changed
    int32_t m_nzdhy_tradetype = 0;

    // --- Other state ----------------------------------------------------------------------
    bool showAlertFlag = false;
    int32_t m_nHZFX = 0;
    bool m_bzhxxcxflag = false;
    int32_t m_ncbj_zhlb = 0;
    int32_t m_ncbj_scflag = 0;
    std::string m_strcbj_zqdm;
    std::string m_strcbj_gddm;
    std::string m_strcbj_xwdm;
    std::string m_strcbj_newcbj;
    int32_t m_nxsgcx_zhlb = 1;
    // Interest added after clearing (tag 228); a double, as every amount.
    double m_fzslxfy_qshjlxfy = 0;
    std::string m_strfilter;
    std::string dbphz_ptgddm;
    std::string dbphz_zhlb;
    std::string dbphz_zjzh;
    std::string m_strdbpdfkhh;
    std::vector<std::string> m_zqbzArr;  // tag 188 only

private:
    // Construction steps.
    void MakeTipLabel();
    void Observe();
    // The bars' side of the operations above; each does nothing for an
    // absent bar.
    void ForwardLoginToBars();
    void TellBarsWidth(double fWidth);
    void ResetBarsClient();
    void TellBarQuerying(bool bQuerying);
    // The table's side: reload, selected row (-1 none), nothing without a
    // table.
    void ReloadTable();
    int32_t SelectedRow() const;
    // The comparators' sort field back to none.
    void ResetSortField();
    // The borrowing form of tag 191 cleared.
    void CleanBorrowingForm();
    // The last layout rule applied; a frame change applies it again.
    enum class ELayoutRule { kNone, kDealBar, kToolbar };
    void ApplyLayout();
    void PlaceBar(ETradeFuncBarView* pBar, const tk::CRect& frame);
    void TellBarPaging();
    // Every appearance: the bar's latest date and client again.
    void ResetBarOnAppearance();
    int32_t BarZjgfLines() const;
    void BarsChangeScheme();
    // The table's columns and background in the scheme's colours.
    void RecolourTable();
    // The first margin panel that exists (none: the view has a table).
    tk::CResponder* FirstPanel() const;
    ELayoutRule m_eLastLayout = ELayoutRule::kNone;
    tk::TRef<tk::CAlert> m_pShownAlert;
    // First appearance: bars, scroll view, table or empty panel area.
    void BuildOnFirstAppearance();
    void MakeBars(double fWidth);
    void MakeTable();
    void MakeTableView();
    // The no-data line below the table's top by the header reserve and 10.
    void PlaceNoDataTip();
    // The right edge of each table column, left to right.
    void AppendColumnEdges(std::vector<float>& edges) const;
    // A modal "提示" alert with "确定"; its result goes to handleResult (10).
    void ShowAlert(const std::string& informative);
    // Answers: the busy state ended (mark, bar's refresh label and buttons),
    // the rows kept.
    void EndBusy();
    // The credit summary of a 214 answer to the bar.
    void TakeCreditSummary(const ParseRecv& parser);
    // Rows: what the row builders need of the view; the builders' error
    // alert (bOrdinary: the quiet texts and the late mark of getCxInfo).
    TradeRowContext RowContext(int32_t nQuery) const;
    TradeSummaryContext SummaryContext() const;
    void RowsErrorAlert(const ParseRecv& parser, bool bOrdinary);

public:
    // --- Row actions, editor and keys --------------------------------------------------
    // ETradeUserInfoViewActions.cpp: clicks, row buttons, the hand-over of a
    // row to the order form and the cost-price change;
    // ETradeUserInfoViewEditor.cpp: check boxes, the inline editor and the
    // extension-mode combo, the table's keys and the alert dispatcher.
    // Alert tags of the dispatcher (handleResult) that the row actions use.
    static constexpr int32_t kAlertTagXgCbj = 915;
    static constexpr int32_t kAlertTagInfo = 10;
    // Inline editor tags by query, and the controls of the editable rows.
    static constexpr int kTagEditCbj = 888;
    static constexpr int kTagEditYxj = 999;
    static constexpr int kTagEditXgsg = 1990;
    static constexpr int kTagRowNumber = 1992;
    static constexpr int kTagModeRowNumber = 1993;
    static constexpr int kTagDays = 1994;
    static constexpr int kTagModeCombo = 1995;
    // The request index of the cost-price change.
    static constexpr int32_t kIndexXgCbj = 182;

    // A point hits a cell when the cell is at least 0.0001 wide and high and
    // the point's x lies within its edges (y is not compared: callers test
    // cells of the clicked row).
    static bool IsPtInRect(const tk::CPoint& pt, const tk::CRect& r);
    // Hands a row's security on. Flag 2 answers the selection dictionary;
    // flag 1 writes the selection into the bar's saved state and asks the
    // quote hub for the security's quote, whose answer (OnHQMmpRecive)
    // posts the row-selection notification; it answers null. Null for a
    // row outside the rows, a row without a code and every query without a
    // row action.
    platform::CValue OnDSelRow(int32_t nRow, int32_t nFlag);
    // The hub's bid/ask answer of a flag-1 selection: posts
    // "NOTIFY_ZJGF_ZQDM_CHANGE" (holdings, 146) or "NOTIFY_ZQDM_CHANGE"
    // with the selection dictionary as the data and, in the user
    // information, the view ("userinfo") and the bar's saved state
    // ("saveDate", a DateSave*; both valid during the delivery). False
    // (nothing posted) for an answer of 6 entries or fewer, a code not of 6
    // characters or a market other than 0, 1 and 44.
    bool OnHQMmpRecive(const QimObjectDict& answer);
    // The row buttons of queries 187 and 188 (1997 save, 1998 delete, 1999
    // edit); only delete acts. Always true.
    bool OperClickbut(int32_t nTag, int32_t nRow);
    // Opens the cost-price editor on the row after the click's hit test
    // (OnXgCbj) or without it (OpenXgCbj with bHitTest false); true when
    // the editor was opened.
    bool OnXgCbj(int32_t nRow);
    bool OpenXgCbj(int32_t nRow, bool bHitTest);
    // Sends the pending cost-price change (1128) for the active client.
    void DoXgCbj();
    // The bridge's answer of the cost-price change: posted to this view as
    // "MSG_RECV_TRADEINFO" with index 182 unless it belongs to another
    // client or request or timed out (those only stop the busy mark).
    void OnXgCbjRecv1(platform::CValue* pAnswer, platform::CValue* pOption);
    // The selection dictionary of a row (flag 2's answer; the notification
    // adds the quote's keys).
    platform::CValue RowSelection(bool bUserSel) const;

    // Editor and dispatch.
    void GenInputView();
    void ControlTextDidChange(tk::CTextField* pField) override;
    void ControlTextDidEndEditing(tk::CTextField* pField) override;
    using tk::ITableViewDelegate::SelectionDidChange;
    void SelectionDidChange(tk::CComboBox* pCombo) override;
    // The view's modal confirmations: a "提示" alert with "确定" and "取消"
    // whose result goes to handleResult with the tag.
    void ShowConfirm(const std::string& informative, int32_t nTag);

private:
    // The editor laid over the cell (column, row) with the text.
    void OpenInputView(int32_t nColumn, int32_t nRow, const std::string& text);
    // The mouse position of the current click in the table's coordinates;
    // none without a table in a window.
    std::optional<tk::CPoint> ClickPoint() const;
    bool ClickHitsCell(int32_t nColumn, int32_t nRow) const;
    // The check-box step of a single click; true when the click ends there.
    bool ClickCheckBox(int32_t nRow);
    // The row buttons' step of queries 187 and 188; true when the click ends.
    bool ClickRowButtons(int32_t nRow);
    // The edit flag of a row of 187/188 (element count - 3) set and stored.
    void SetRowEditFlag(int32_t nRow, const char* pszFlag);
    // The editor committed on the cost-price cell: confirmation, then 1128.
    void CommitXgCbj(const std::string& typed);
    // A row re-checked and its row view redisplayed.
    void RedisplayRow(int32_t nRow);
    // The key notifications come from this view's table (or from the
    // application's key handling while the table has the focus).
    bool FromThisTable(const tk::CNotification& n) const;
    // The inline editor's format (the editor holds it, not owned).
    std::unique_ptr<customTextFieldFormatter> m_inputFormatter;

public:
    // --- Orders, subscription and contract extension ----------------------------------
    // ETradeUserInfoViewOrders.cpp: the order senders, the batches of the
    // one-key subscription and of the contract extension, their answers;
    // ETradeUserInfoViewHyzq.cpp: the extension's starts (OnHyZqEx,
    // OnHyzq), the BRKF notice path (OnRecvXYZQXz observes the notice's
    // acceptance naming this view by ViewId), the policy texts
    // (GetServerTradeCCf) and the designated-contract repayment (OnZdHyHk).
    //
    // A batch sends the ticked rows one at a time in row order, each after
    // the answer to the one before. A row whose quantity is below 1 is
    // passed over (not counted); a client that is no longer the active one,
    // a failed send, a lost answer (time-out, another client's session) or
    // no answer within kBatchAnswerWait ends the batch at once: flag
    // cleared, busy mark stopped, the page refreshed. An answer that comes
    // after its order was given up starts nothing. No row is sent twice.

    // How one row's order went.
    enum class EBatchSend { kSent, kSkipped, kNotSent };
    // The subscription order (index 232, function 202 with 1302 "39"); true
    // when the bridge took it.
    bool sendTradeWTData(int16_t nIndex, const std::string& gpCode, const std::string& gpPrice,
                         int32_t gpNum, int32_t bsFlag, bool zqflag, int32_t wtfs,
                         const std::string& featureid, int32_t zhlb);
    // Starts the confirmed subscription batch (nothing while one runs).
    void OnYjxgsg2();
    EBatchSend SendYjXgsg(int32_t nRow);
    // The extension batch with length 20 (the confirmation's "确定"), one
    // row's order, the declined confirmation's message.
    void hyzqdoBuySell2();
    EBatchSend SendHyzq(int32_t nRow);
    void OnCancelHyzq();
    // BRKF: the notice, then after its acceptance query 230 and the prompt.
    void OnBrKfXz();
    void OnPopBrKfTsDlg();
    int64_t ViewId() const { return static_cast<int64_t>(reinterpret_cast<intptr_t>(this)); }
    // The repayment confirmation of row nRow (tag 714); false when it is
    // not a row of query 195.
    bool ShowZdhyConfirm(int32_t nRow);
    void OnSelZdhy();
    // The dispatcher's part for the batch and repayment alerts (tags 5, 51
    // and 714); false for any other tag.
    bool HandleOrderAlert(int32_t nResult, int32_t nTag);
    // The notice file: the home folder + "jycfg/zqxz.txt" ("" without a
    // home folder, so nothing is read from the working folder).
    static std::string ZqxzPath();

private:
    // Starts the batch of the index (232 or 166) at the first ticked row;
    // nothing while a batch runs or when no row is ticked.
    void StartBatch(int32_t nIndex);
    // The batch's driver: sends the first ticked row at or after nFrom
    // whose order goes out; ends the batch when none does.
    void SendBatchFrom(int32_t nFrom);
    // The first ticked row at or above nRow inside the shown rows (-1 none).
    int32_t TickedRowFrom(int32_t nRow) const;
    // The answer of the batch's order in flight: counted, next row or end.
    void OnBatchAnswer(const ParseRecv& p);
    // The batch over: flag cleared, busy stopped; bLost: the page refreshed
    // without a summary; else the summary when an order was sent.
    void EndBatch(bool bLost);
    // Row n's text at column nCol ("" outside the row).
    std::string RowText(int32_t nRow, int32_t nCol) const;
    // A modal alert; its result (1 default, 0 alternate).
    int RunAlert(const std::string& message, const std::string& informative, bool bCancel);
    // The answers on the order path for 182, 166 and 232 (OnTradeRecv), and
    // an answer of the index lost (OnTradeRecv1: time-out, another session).
    void OnOrderAnswer(const ParseRecv& p, int32_t nIndex);
    void OnOrderLost(int32_t nIndex);
    // The view's orders on their one road: the core's data set for the
    // session (with the holder account of the kind when one is given), the
    // fields, the callback record, the bridge. False when nothing left.
    bool SendWtOrder(int16_t nIndex, int64_t nFunction, std::optional<int32_t> zhlb,
                     const std::vector<std::pair<int32_t, std::string>>& fields);
    // The batch's order nOrder is still unanswered at its deadline.
    void OnBatchOrderOverdue(uint32_t nOrder);
    // The batch's index: 232 subscription, 166 extension, 0 none.
    int32_t m_nBatchIndex = 0;
    // The serial of the batch's order in flight (0 none), and the last one
    // given out; an answer or deadline of another serial is of an order the
    // batch no longer waits for.
    uint32_t m_nBatchOrder = 0;
    uint32_t m_nBatchSerial = 0;

public:
    // How long a batch waits for one order's answer, in seconds: the
    // trading stack reports no time-out of a centre that stays silent.
    static constexpr double kBatchAnswerWait = 15;

    // Margin panels and the borrowing form (ETradeUserInfoViewPanels.cpp).
    // The panel or form of the tag made and placed as the scroll view's
    // document view (183, 191, 233, 234, 235; the form gets the page as its
    // vcdelegate); false for the other tags.
    bool MakePanel();
    // A panel page's answer of query index nIndex to its panel's show
    // method (the chain's order is the answer path's); false when the tag
    // shows no panel or the answer is not one of its panel's.
    bool ShowPanelAnswer(int32_t nIndex, const ParseRecv& parser);
    // The first existing panel (or the form) re-coloured from the scheme.
    void PanelChangeScheme();
};
