// ETradeFuncBarView: the strip of controls above the result table of a
// query page and above the cancel list. One class serves every query: the
// owner creates it with its query tag as the show type, and the show type
// alone decides which controls exist, what they say and where they sit.
// The bar queries nothing itself except the bank list of show type 143;
// every click reaches the owner through barViewDelegate as a tag, and the
// dates, the currency and the auto-extension settings are written into
// saveDate, which the owner reads when it builds its request. A second
// instance (initWithData2) is the bottom bar of the batch-extension pages
// 187 and 188.
//
// Coordinates: the bar is not flipped; frames are in its own space with the
// origin at its bottom-left corner. W and H are the width and height kept
// in viewRect. setMyShowType places the show-type controls from the left
// edge (m_leftlimit) and writes the default dates; resetbarView places the
// refresh button, the cancel controls and the page label behind them, or
// the rows of 146, 193/229 and 232 (funds lines, extension information,
// quota lines).
//
// Dates: "today - k" is k civil days before today's local date, today being
// the main loop clock's wall time in the process's zone (TZ); pickers show
// the day only, and a picker's latest date clamps what it shows.
//
// Bank list (show type 143): at most one request of a bar is in flight; its
// answer, refusal or time-out clears the mark, so that the next layout pass
// asks again while the list has not arrived. An answer for a bar that is gone
// is dropped.
//
// Ownership: the bar owns its controls and saveDate (shared with the owner,
// which may hand it on). The owner (parentView and barViewDelegate, one
// object) is not owned and outlives the bar; the service object and the
// settings are only referred to. The bar observes the appearance change from
// construction until its destructor.
//
// Threads: main thread only; the bridge's answers arrive there.
//
// clang-format off
// Selector                                                 Method
// initWithData:sdk:parentView:hosttype:showtype:           initWithData
// initWithData2:sdk:parentView:hosttype:showtype:          initWithData2
// setFrame:, UpdateHeight:, updateWidth:                   SetFrame, UpdateHeight, updateWidth
// setMyShowType, setMyShowType2:, resetbarView             setMyShowType, setMyShowType2, resetbarView
// IsHasNextBut, IsHasCdBut, IsHasPreFirstBut               IsHasNextBut, IsHasCdBut, IsHasPreFirstBut
// IsHasZqTipLab, IsHasBzComboBx, IsSelYhflag               IsHasZqTipLab, IsHasBzComboBx, IsSelYhflag
// UpdateQueryInfo:, ResetMaxDate                           UpdateQueryInfo, ResetMaxDate
// UpdateDateValue, UpdateSDateValue, UpdateEDateValue      UpdateDateValue, UpdateSDateValue, UpdateEDateValue
// UpdateSgdInfo, OnUserLogin, changeScheme, GetYhdm        UpdateSgdInfo, OnUserLogin, changeScheme, GetYhdm
// LabelClick:, clickSXButton, OnSelZqz                     LabelClick, clickSXButton, OnSelZqz
// sDateChange, eDateChange                                 sDateChange, eDateChange
// numberOfItemsInComboBox:                                 NumberOfItems
// comboBox:objectValueForItemAtIndex:                      ObjectValueForItem
// comboBoxSelectionDidChange:                              SelectionDidChange
// controlTextDidChange:                                    ControlTextDidChange
// darkModeChanged:, ProcessDarkMode                        darkModeChanged, ProcessDarkMode
// getAttributes:fontSize:theColor:theAliment:              getAttributes
// IsBzHasValue:index:, FromatZjgf:, GetZjgfHeightNum       IsBzHasValue, FromatZjgf, GetZjgfHeightNum
// QueryYhxx, OnReceiveData:Option:, getYHXXInfo:           QueryYhxx, OnReceiveData, getYHXXInfo
// clang-format on
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Value.h"
#include "platform/ui/Color.h"
#include "platform/ui/DrawContext.h"
#include "platform/ui/NotificationCenter.h"
#include "platform/ui/RefObject.h"
#include "platform/ui/View.h"
#include "platform/ui/controls/Alert.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/controls/DatePicker.h"
#include "platform/ui/controls/TextField.h"
#include "trade/core/ParseRecv.h"
#include "trade/core/QimTC50ClientInfo.h"
#include "trade/core/TradePageRecords.h"
#include "trade/core/ZjgfInfoClass.h"
#include "ui/widgets/CustonInputs.h"
#include "ui/widgets/NSLabel.h"
#include "ui/widgets/customTextFieldFormatter.h"
#include "ui/widgets/getFocusDelegate.h"

class CustomSetting;
class QIMCoreSDKDelegate;

// The clicks the bar reports to its owner.
enum class EBarClickTag : int32_t {
    kFirst = 1,         // firstPageButton
    kNext = 2,          // nextPageButton
    kPrevious = 3,      // prePageButton
    kRefresh = 5,       // refreshButton, and clickSXButton
    kCancel = 6,        // chedanButton "撤单"
    kAutoExtend = 7,    // "设置自动展期标志", after the days check
    kAdd = 8,           // "添加 >>" of the 187/188 top bar
    kChooseFile = 9,    // "选择文件" of the bottom bar
    kExport = 10,       // "导出" of the bottom bar
    kBatchExtend = 11,  // "批量展期" of the bottom bar
};

// Currency codes of the bar's choice; saveDate's nzjlsBZ holds the number.
enum class EBarCurrency : int32_t { kRmb = 0, kUsd = 1, kHkd = 2, kAll = 3 };

// The credit summary of the bar's renminbi line: one slot per currency
// (0 renminbi, 1 US dollar, 2 Hong Kong dollar).
struct st_zjgfinfoex {
    double xy_jzc[3];    // net assets
    double xy_zfz[3];    // total liabilities
    double xy_kybzj[3];  // available margin
};

// What the bar asks of its owner (the query view, the cancel list).
class barViewDelegate {
public:
    virtual ~barViewDelegate() = default;
    // A label button, combo choice or list answer asks the owner to act.
    virtual void getButtonClick(EBarClickTag nTag) = 0;
    // The owner shows a history (date-range) query: only then do the date
    // pickers exist.
    virtual bool IsLscxFlag() = 0;
    // Asked before the currency choice and the funds lines are decided; the
    // bar is described for NO.
    virtual bool IsGGTFlag() = 0;
};

class ETradeFuncBarView : public tk::CView,
                          public getFocusDelegate,
                          public tk::IComboBoxDataSource,
                          public tk::IComboBoxDelegate,
                          public tk::ITextFieldDelegate {
public:
    static constexpr double kBarHeight = 25;  // the button row, and one funds row
    static constexpr int kMaxZqts = 182;      // auto-extension days: 1 to 182
    static constexpr int kBankListIndex = 3;  // "INDEX" of the bank list request
    static constexpr int kBzComboTag = 100000;
    static constexpr int kZqbzComboTag = 100001;
    static constexpr int kZqtsFieldTag = 100002;

    // The top bar. pOwner is both the parent view and the delegate (a
    // tk::CView deriving from barViewDelegate), not owned; its IsLscxFlag
    // is asked here. sdk is not owned and may be null (no settings: every
    // broker rule takes its "any other" row).
    static tk::TRef<ETradeFuncBarView> initWithData(const tk::CRect& frame, QIMCoreSDKDelegate* sdk,
                                                    barViewDelegate* pOwner, int32_t hosttype,
                                                    int32_t showtype);
    // The bottom bar of 187/188 (empty for every other show type).
    static tk::TRef<ETradeFuncBarView> initWithData2(const tk::CRect& frame,
                                                     QIMCoreSDKDelegate* sdk,
                                                     barViewDelegate* pOwner, int32_t hosttype,
                                                     int32_t showtype);
    // Use initWithData or initWithData2; public for tk::MakeRef.
    ETradeFuncBarView(const tk::CRect& frame, QIMCoreSDKDelegate* sdk, barViewDelegate* pOwner,
                      int32_t hosttype, int32_t showtype, bool bBottom);
    ~ETradeFuncBarView() override;

    // --- Layout (setFrame re-runs setMyShowType) ---------------------------
    void SetFrame(const tk::CRect& frame) override;
    void UpdateHeight(float fHeight);
    void updateWidth(float fWidth);
    void setMyShowType();
    void setMyShowType2(int32_t nShowType) { showType = nShowType; }
    void resetbarView();
    // Rows of the funds lines the owner must reserve (0 unless 146); the
    // owner makes the bar 25 × that + 25 high.
    int32_t GetZjgfHeightNum();

    // --- Predicates on the show type and the broker -------------------------
    bool IsHasNextBut() const;
    bool IsHasCdBut() const;
    bool IsHasPreFirstBut() const;
    bool IsHasZqTipLab() const;
    bool IsHasBzComboBx() const;
    bool IsSelYhflag() const;

    // --- Owner-driven updates ----------------------------------------------
    // Keeps the flag; the page label shows "查询中..." for YES, "" for NO,
    // and layout leaves its text alone while the flag holds.
    void UpdateQueryInfo(bool bQuery);
    // Today as the latest date of both pickers (history mode only), except
    // 207 and, for BRKF, 193 and 229.
    void ResetMaxDate();
    void UpdateDateValue();
    void UpdateSDateValue();
    void UpdateEDateValue();
    // The quota line of 232 from saveDate's quotas.
    void UpdateSgdInfo();
    // Re-reads the session; on 143 asks for the bank list again when the
    // session changed or the list has not arrived.
    void OnUserLogin();
    void changeScheme();
    // The selected bank's code for the owner's request, or "".
    std::string GetYhdm() const;

    // --- Events --------------------------------------------------------------
    void LabelClick(tk::CView* sender);
    void clickSXButton();
    void OnSelZqz();
    void sDateChange();
    void eDateChange();
    int NumberOfItems(tk::CComboBox* pCombo) override;
    std::string ObjectValueForItem(tk::CComboBox* pCombo, int nIndex) override;
    void SelectionDidChange(tk::CComboBox* pCombo) override;
    void ControlTextDidChange(tk::CTextField* pField) override;
    void getFocus(int) override {}
    void getPrev(int) override {}
    void getEnter(int) override {}
    void getEsc(int) override {}
    void getKeyUp(const tk::CEvent&) override {}
    void darkModeChanged(const tk::CNotification& n);
    void ProcessDarkMode();
    // The text style the layout measures with: the system font of the size
    // (the name is not used), the colour, tail truncation, the alignment.
    static tk::CTextStyle getAttributes(const std::string& fontName, double fFontSize,
                                        const tk::CColor& color, int32_t nAlign);

    // --- Funds summary and bank list ----------------------------------------
    // A currency (0 to 2) has a value or its flag; NO above 2.
    bool IsBzHasValue(const st_zjgfinfo& info, int32_t index) const;
    // The funds line of the currency by broker and host type; "" outside 0-2.
    std::string FromatZjgf(int32_t index) const;
    // Sends the bank list request (908, or 922 by broker); false when nothing
    // left (no live session of the host type, one in flight, the bridge
    // refused).
    bool QueryYhxx();
    // The bank list answer; pOption the request's parameter.
    void OnReceiveData(platform::CValue* pAnswer, platform::CValue* pOption);
    // Replaces list with one entry per row of a successful answer with rows;
    // YES for any success (a success without rows leaves list as it was).
    // The one reader of the bank list answer.
    static bool getYHXXInfo(const ParseRecv& parser, std::vector<std::shared_ptr<Yhxxmx>>& list);
    bool IsYhxxInFlight() const { return m_bYhxxInFlight; }

    // --- Properties -----------------------------------------------------------
    const QimTC50ClientInfoPtr& m_pclient() const { return m_pClient; }
    int32_t m_nhostype() const { return m_nHostType; }
    int32_t GetShowType() const { return showType; }
    bool IsBottomBar() const { return m_bbotflag; }
    DateSave* saveDate() const { return m_saveDate.get(); }
    const std::shared_ptr<DateSave>& sharedSaveDate() const { return m_saveDate; }
    bool m_bgn_xgcbj = false;  // cost-price edit offered (146)
    std::vector<std::string> m_zjlsbz;
    std::vector<std::string> m_zjlsbzdm;
    std::vector<std::string> m_zqbzArr;
    std::string m_strsgedinfo;
    std::string m_strsgtipinfo;
    std::string menuFeatureID;  // field 362 of the bank list request
    const st_zjgfinfo& stzjgf() const { return m_stzjgf; }
    void setStzjgf(const st_zjgfinfo& info) { m_stzjgf = info; }
    const st_zjgfinfoex& stzjgfex() const { return m_stzjgfex; }
    void setStzjgfex(const st_zjgfinfoex& info) { m_stzjgfex = info; }
    const st_zjgfinfo& stzjgfjj() const { return m_stzjgfjj; }
    void setStzjgfjj(const st_zjgfinfo& info) { m_stzjgfjj = info; }
    const st_zjgfinfo& stzjgflc() const { return m_stzjgflc; }
    void setStzjgflc(const st_zjgfinfo& info) { m_stzjgflc = info; }
    int32_t ntotalline = 0;
    int32_t nmaxpage = 0;
    int32_t pageIndex = 0;
    int32_t m_bzdm() const { return m_nBzdm; }
    bool m_bqueryflag() const { return m_bQueryFlag; }
    bool m_bqueryyhflag() const { return m_bQueryYhFlag; }
    const std::vector<std::shared_ptr<Yhxxmx>>& m_yhxxarr() const { return m_yhxx; }
    const std::shared_ptr<Yhxxmx>& m_pyhmx() const { return m_pYhmx; }
    float m_leftlimit() const { return m_fLeftLimit; }
    const tk::CRect& viewRect() const { return m_viewRect; }
    // The broker code of the settings ("" without settings).
    std::string Qsjc() const;

    // The controls (null where the show type has none).
    tk::TRef<tk::CComboBox> bankComboBox;
    tk::TRef<NSLabel> refreshButton;
    tk::TRef<NSLabel> chedanButton;
    tk::TRef<NSLabel> nextPageButton;
    tk::TRef<NSLabel> prePageButton;
    tk::TRef<NSLabel> firstPageButton;
    tk::TRef<NSLabel> pageInfoLabel;
    tk::TRef<tk::CButton> zqz_ckbut;
    tk::TRef<NSLabel> szzdzqbz_but;
    tk::TRef<NSLabel> zqtslabl;
    tk::TRef<NSLabel> zqtslabeldw;
    tk::TRef<NSLabelEx> rmbInfoLabel;
    tk::TRef<NSLabelEx> gbInfoLabel;
    tk::TRef<NSLabelEx> myInfoLabel;
    tk::TRef<tk::CDatePicker> sDate;
    tk::TRef<tk::CDatePicker> eDate;
    tk::TRef<NSLabel> sDateLabel;
    tk::TRef<NSLabel> eDateLabel;
    tk::TRef<NSLabel> zjlsBzLabel;
    tk::TRef<tk::CComboBox> bzComboBox;
    tk::TRef<NSLabel> zqtiplab;
    tk::TRef<tk::CComboBox> zqbzCombo;
    tk::TRef<CustonTextField> zqtsTextCtrl;

    // Seconds since 1970 of local noon k civil days after today (k may be
    // negative); what the pickers are set to for "today + k".
    static double DayMoment(int32_t k);
    // yyyyMMdd of a picker moment, in the local zone.
    static int32_t DateOfMoment(double fSeconds);

    // The informative texts of the alerts shown so far, and the one shown
    // now (null when none).
    const std::vector<std::string>& Alerts() const { return m_alerts; }
    tk::CAlert* ShownAlert() const { return m_pShownAlert.get(); }

private:
    void BuildTop();
    void BuildBottom();
    void BuildCommon(int32_t hosttype, int32_t showtype);
    tk::TRef<NSLabel> MakeButton(const std::string& text, EBarClickTag nTag);
    tk::TRef<NSLabel> MakeCaption(const std::string& text, long nAlign);
    tk::TRef<NSLabel> MakeHint(const std::string& text);
    tk::TRef<NSLabelEx> MakeInfoLine(const std::string& text, const tk::CColor& color);
    tk::TRef<tk::CDatePicker> MakePicker(bool bMaxToday, void (ETradeFuncBarView::*pAction)());
    tk::TRef<tk::CComboBox> MakeCombo(int nTag);
    bool HasMaxDateLimit() const;
    bool IsLscx() const;
    double TextWidth(const std::string& text) const;
    tk::CFontDesc BarFont() const;
    // Default look-back N by broker and host type.
    int32_t LookBackDays() const;
    void PlaceShowTypeControls(double H);
    void PlaceDateBlock(double H);
    void PlaceBzBlock(double H);
    void PlaceBankBlock(double H);
    void WriteDefaultDates();
    void SelectFirstBank();
    // Which of the three funds lines show and how many rows each needs.
    struct ZjgfLine {
        NSLabelEx* pLabel;
        int32_t nIndex;
        bool bShow;
        int nRows;
    };
    std::vector<ZjgfLine> ZjgfLines();
    // Places a row of the special layouts, cut at the bar's bottom edge.
    static void PlaceRow(tk::CView* p, double x, double y, double w, double h);
    void ResetZjgfRows(double W, double H, double L);
    void ResetZqRows(double W, double H, double L);
    void ResetSgRows(double W, double H, double L);
    std::string PageText() const;
    void ShowPageText(const std::string& text);
    void ShowAlert(const std::string& informative);
    void Report(EBarClickTag nTag);

    QimTC50ClientInfoPtr m_pClient;
    int32_t m_nHostType = 0;
    int32_t showType = 0;
    bool m_bQueryYhFlag = false;
    bool m_bYhxxInFlight = false;
    int32_t m_nYhxxSession = -1;  // the session of the request in flight
    std::vector<std::shared_ptr<Yhxxmx>> m_yhxx;
    std::shared_ptr<Yhxxmx> m_pYhmx;
    tk::CView* parentView = nullptr;               // not owned
    barViewDelegate* m_barViewDelegate = nullptr;  // not owned
    tk::CRect m_viewRect;
    bool m_bQueryFlag = false;
    bool m_bfirstdateflag = true;
    bool m_bbotflag = false;
    std::shared_ptr<DateSave> m_saveDate;
    int32_t m_nBzdm = 3;
    QIMCoreSDKDelegate* m_sdkdelegate = nullptr;  // not owned
    std::shared_ptr<CustomSetting> m_custom;
    double m_fFontSize = 12;
    float m_fLeftLimit = 5;
    st_zjgfinfo m_stzjgf{};
    st_zjgfinfoex m_stzjgfex{};
    st_zjgfinfo m_stzjgfjj{};
    st_zjgfinfo m_stzjgflc{};
    customTextFieldFormatter m_zqtsFormatter;  // of zqtsTextCtrl
    std::vector<std::string> m_alerts;
    tk::TRef<tk::CAlert> m_pShownAlert;
};
