// EQimCqcxView: the ex-rights and ex-dividend history of one security (one
// row per event of kind 1: date, bonus and transferred shares, dividend,
// rights issue and its price), newest first under a fixed header row and
// ending in a blank row; the row of the date set by setCurDate is drawn in
// the highlight colour. The data is function 4638 on the quote channel that
// serves the market; the hub may also hand answers in to the view
// registered under "QimGbbqView_<lock index>" ({"ERR_CODE", "KEY_DATA"}).
// QimCqcxViewCell is the row and the header.
//
// Answers are read with bounded reads: a header shorter than 42 bytes or a
// code field (bytes 2-37) without a zero byte counts as another
// security's; the records are walked while their kind byte lies in the
// body, never by the count alone (a count of 2^31 - 1 reads only what came).
// The security is remembered once its answer is taken, so that showing the
// view again for it reloads the rows without a request.
//
// clang-format off
// Selector                                   Method
// initWithFrame:curdate:sdk:                 EQimCqcxView(frame, date, hub)
// setCurDate:, OnViewWillAppear              setCurDate, OnViewWillAppear
// OnViewWillDisappear, OnExit                OnViewWillDisappear, OnExit
// OnReceiveData:FuncID:HqResult:             OnReceiveData
// OnGbbqReceive:Option:                      OnGbbqReceive (the receiver), OnGbbqAnswer
// ChangeScheme                               ChangeScheme
// numberOfRowsInTableView:                   NumberOfRows
// tableView:heightOfRow:                     HeightOfRow
// tableView:viewForTableColumn:row:          ViewForColumn
// QimCqcxViewCell:
// initWithFrame:sdk:                         QimCqcxViewCell(frame, hub)
// SetHeaderFlag:, SetInfo:, setCurDate:      the same
// cleanscreen, ChangeScheme, layoutSubviews  the same
// clang-format on
//
// Ownership: the channel registrations and the hub's registry entry end
// with the view (the entry also on disappearing). Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/Value.h"
#include "platform/ui/View.h"
#include "ui/quote/AsyncRecver.h"
#include "ui/quote/hub/QIMCoreSDKDelegateios.h"
#include "ui/shell/sdk/QimChartPanels.h"
#include "ui/widgets/NSRightClickSelTableView.h"

class ColourInfo;
class CustomSetting;
class EComm;
class NSLabelEx;
class PositionInfo;
class QIMCoreSDKDelegate;
class QimCore;
class SkinScrollView;

// One listed event in column order: date, bonus and transferred shares,
// dividend, rights issue, rights-issue price.
using CqcxRow = std::array<std::string, 5>;

// A 4638 answer as read: bHeader is false for a header that cannot be
// trusted (shorter than 42 bytes, or no zero byte in the code field).
struct CqcxAnswer {
    bool bHeader = false;
    int16_t nMarket = 0;
    std::string code;
    int32_t nCount = 0;
    std::vector<CqcxRow> rows;  // kind 1 records, in answer order
};
CqcxAnswer ReadCqcxAnswer(std::span<const uint8_t> body);

class QimCqcxViewCell : public tk::CView {
public:
    static constexpr size_t kLabels = 5;

    QimCqcxViewCell(const tk::CRect& frame, QimCore* hub);

    bool IsFlipped() const override { return true; }
    void SetFrame(const tk::CRect& frame) override;
    void SetHeaderFlag(bool bHeader);
    // Lists of fewer than five texts are ignored.
    void SetInfo(const std::vector<std::string>& info);
    void setCurDate(int32_t nDate) { ndate = nDate; }
    void cleanscreen();
    void ChangeScheme();
    void layoutSubviews();

    NSLabelEx& label(size_t i) { return *m_labels[i]; }

    bool bheaderflag = false;
    int32_t ndate = 0;

private:
    std::array<tk::TRef<NSLabelEx>, kLabels> m_labels;
    std::shared_ptr<ColourInfo> m_ColourInfo;
    std::shared_ptr<PositionInfo> m_PosInfo;
    std::shared_ptr<CustomSetting> m_custom;
};

class EQimCqcxView : public tk::CView,
                     public CAsyncRecvObject,
                     public IQimCoreReceiver,
                     public tk::ITableViewDataSource,
                     public tk::ITableViewDelegate {
public:
    static constexpr int16_t kFunction = 4638;
    static constexpr size_t kRequestSize = 40;
    static constexpr size_t kCodeAt = 4;
    static constexpr size_t kCodeBytes = 21;
    static constexpr size_t kAnswerCodeAt = 2;
    static constexpr size_t kCountAt = 38;
    static constexpr size_t kHeaderSize = 42;
    static constexpr size_t kRecordsAt = 50;
    static constexpr size_t kRecordSize = 29;
    static constexpr int kTableTag = 8124;
    static constexpr double kRowHeight = 20;
    static constexpr double kColumnWidth = 320;
    static constexpr const char* kColumnId = "Column0";
    static constexpr const char* kRegistryPrefix = "QimGbbqView_";

    // hub: the quote hub (process-wide, not owned). The date is not used
    // (setCurDate gives it).
    EQimCqcxView(const tk::CRect& frame, int32_t nDate, QimCore* hub);
    ~EQimCqcxView() override;
    EQimCqcxView(const EQimCqcxView&) = delete;
    EQimCqcxView& operator=(const EQimCqcxView&) = delete;

    bool IsFlipped() const override { return true; }
    void SetFrame(const tk::CRect& frame) override;

    void setCurDate(int32_t nDate) { ncurdate = nDate; }
    void OnViewWillAppear();
    void OnViewWillDisappear();
    void OnExit() {}
    void ChangeScheme();
    std::string RequestBody() const;
    std::string RegistryKey() const;

    // CAsyncRecvObject
    void OnReceiveData(int32_t nFuncId, int32_t nReqId, const HqResultData& result) override;
    // IQimCoreReceiver
    bool RespondsTo(std::string_view selector) const override;
    void OnGbbqReceive(const QimObject& data, const QimObjectDict* pOption) override;
    void OnGbbqAnswer(const platform::CValue& answer);

    // Table
    int NumberOfRows(tk::CTableView*) override;
    double HeightOfRow(tk::CTableView*, int) override { return kRowHeight; }
    tk::TRef<tk::CView> ViewForColumn(tk::CTableView* pTable, tk::CTableColumn* pColumn,
                                      int nRow) override;

    tk::CTableView& table() { return *m_table; }
    QimCqcxViewCell& header() { return *m_pcqcxview; }

    std::string m_zqdm;
    int32_t m_nsetcode = 0;
    int32_t ncurdate = 0;
    std::vector<CqcxRow> m_cqcxarr;
    bool m_bqueryflag = false;
    std::string m_lastzqdm;
    int32_t m_nlastsetcode = 0;
    int64_t m_nlockindex = 0;

private:
    void Send();

    QimCore* m_SDKDelegate = nullptr;             // not owned
    QIMCoreSDKDelegate* m_appDelegate = nullptr;  // not owned
    std::shared_ptr<ColourInfo> m_ColourInfo;
    std::shared_ptr<PositionInfo> m_PosInfo;
    std::shared_ptr<CustomSetting> m_custom;
    EComm* g_pHqComm = nullptr;    // not owned
    EComm* g_psfHqComm = nullptr;  // not owned
    int32_t nwindindex = 0;
    int32_t nsfwindindex = 0;
    tk::TRef<QimCqcxViewCell> m_pcqcxview;
    tk::TRef<NSRightClickSelTableView> m_table;
    tk::TRef<SkinScrollView> m_scroll;
    tk::TRef<tk::CRefObject> m_registryEntry;  // what the hub's registry holds
};

// The candlestick chart's ex-rights table.
class QimCqcxTable : public ICqcxTable {
public:
    QimCqcxTable(const tk::CRect& frame, int32_t nDate, QimCore* hub);
    tk::CView* view() override { return m_view.get(); }
    void setCurDate(int32_t nDate) override { m_view->setCurDate(nDate); }
    void setM_zqdm(const std::string& code) override { m_view->m_zqdm = code; }
    void setM_nsetcode(int32_t nSetcode) override { m_view->m_nsetcode = nSetcode; }
    void OnViewWillAppear() override { m_view->OnViewWillAppear(); }
    void OnViewWillDisappear() override { m_view->OnViewWillDisappear(); }
    EQimCqcxView& table() { return *m_view; }

private:
    tk::TRef<EQimCqcxView> m_view;
};

// Installs the ex-rights table's maker (the program's start).
void InstallCqcxTableMaker();
