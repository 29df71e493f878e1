// QimMultiStockDataSource: the model behind every table that shows many
// securities at once (ranking lists, the block ranking, the recently viewed
// list, the new-share list, the watch panel's small tables). One source
// belongs to one table page and one zone record (shared with the page, so
// the sort state written here is the page's). It holds the zone's columns,
// the rows of the page on display and the paging state, sends the request
// of its list kind on one of the two quote channels, folds the answer into
// its rows and calls the page's completion block.
//
// List kinds (nStockType), by the zone's name:
//   0 any other name       ranking, sorted and paged by the server   4652
//   1 "QimBKZS", "QimBKZS2"  block ranking                             4657
//   2 "QIM_HISTORY_STOCK"  recently viewed, one request per host       4651
//   3 "QIM_XGSG_STOCK"     new-share subscriptions                     4658
// Rows of kinds 0-2 are dictionaries ("ZQCODE", "ZQSETCODE", "ZQNAME",
// "ZQFLAG", "XSFLAG", "SPECTYPE", prices, "ZD", "ZDF", "ZF", volumes, ...;
// numbers as reals but the market, flag, decimals and special type as
// integers); a row of kind 3 is an array of 11 texts.
//
// Requests: the ranking (45-byte body) and recently viewed (4651) bodies
// are built, and their answers parsed, by the core bridge (GetMultiHQData,
// GetCombHQData, OnCombHQRecive); the block ranking and new-share bodies and
// answers are handled here (QimListAnswers.h). Request index = function
// number, plus 10,000 for a recently viewed request on the extended host.
// Kinds 0 and 1 go to the extended channel when the zone's hostType reads
// as an integer other than 0, else the main one; a request refused for a
// channel not logged in is dropped (for the extended one the channel is
// fetched again, which schedules its login prompt).
//
// Answers come through both channels' receiver registries, with which the
// source registers when it is made (it withdraws when it goes); time-outs,
// empty answers and disconnections are dropped without a call of the
// block, so the page's next timed refresh asks again.
//
// Cells: getValueForeColID gives the text and colour of one column id of
// one row by the rules of QimMultiStockCells.cpp; prices are written with
// the row's "XSFLAG" as a precision (HubDecimals: 2 outside 0 to 5).
//
// clang-format off
// Selector                              Method
// initWithDelegate:cellData:            QimMultiStockDataSource(...)
// setCellData:, initColumnsData         setCellData, initColumnsData
// startIndex / setStartIndex:           startIndex / setStartIndex
// totalNum / setTotalNum:               totalNum / setTotalNum
// GetPageSie, Reset                     GetPageSie, Reset
// setSortType:, setSortColID:, getSortType   same names
// getValueForeColID:originData:obflag:  getValueForeColID
// FetchInfo:                            FetchInfo
// fetchStock, fetchBlockStock, fetchHistoryStock, fetchXgStock, getXgsgReq
//                                       same names
// OnReceiveData:FuncID:HqResult:        OnReceiveData
// OnGetMultiHQ:option:, OnGetCombHQ:option:,
// OnReciveGgBk:option:, OnReciveXgsg:option:   same names
// property accessors                    the property's name, set + name
// clang-format on
//
// Threads: main thread only; the channels deliver answers there and the
// bridge calls the answer handlers there.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Value.h"
#include "platform/WeakPtr.h"
#include "platform/ui/Color.h"
#include "ui/lists/QimStockSectionCell.h"
#include "ui/lists/ZXGColumn.h"
#include "ui/quote/AsyncRecver.h"

class CustomSetting;
class EComm;
class QIMCoreSDKDelegate;
class QimCore;
class multiHqInfo;

// One cell's display: both absent for a column id without a rule.
struct QimCellValue {
    std::optional<std::string> Text;
    std::optional<tk::CColor> TextColor;
};

class QimMultiStockDataSource : public CAsyncRecvObject, public platform::CWeakTarget {
public:
    using Block = std::function<void()>;

    // List kinds.
    static constexpr int64_t kKindRanking = 0;
    static constexpr int64_t kKindBlock = 1;
    static constexpr int64_t kKindHistory = 2;
    static constexpr int64_t kKindNewShares = 3;
    // Function numbers (and request indexes).
    static constexpr int32_t kFuncComb = 4651;
    static constexpr int32_t kFuncRanking = 4652;
    static constexpr int32_t kFuncBlock = 4657;
    static constexpr int32_t kFuncNewShares = 4658;
    // Added to a recently viewed request's index per host (0 main, 1
    // extended).
    static constexpr int32_t kHostIndexStep = 10000;
    // The tab item whose saved state is the recently viewed list.
    static constexpr const char* kHistoryTab = "QIM_HISTORY_STOCK";

    // Stores the service object (not owned; may be null: then nothing is
    // sent) and the zone; registers with both channels' registries; reads
    // the columns and takes the list kind from the zone's name.
    QimMultiStockDataSource(QIMCoreSDKDelegate* pAppDelegate, QimStockSectionCellPtr cellData);
    // Withdraws from the registries (CAsyncRecvObject).
    ~QimMultiStockDataSource() override;

    // The list kind of a zone name (0 when none of the table matches).
    static int64_t KindOfZoneName(const std::string& name);

    // --- Zone, columns, paging, sorting -------------------------------------
    const QimStockSectionCellPtr& cellData() const { return m_cellData; }
    // Replaces the zone: a source without one takes the new zone's kind,
    // one that had a zone keeps its kind; totalNum and startIndex 0; the
    // columns read again.
    void setCellData(QimStockSectionCellPtr cellData);
    // The zone's layout from home/config/domaincol2.xml, read now; no
    // columns without a zone, layout or file.
    void initColumnsData();
    // The columns of a layout: "%" after the titles "涨幅", "涨速", "换手率"
    // and "振幅"; a layout of exactly three columns 10 points narrower each
    // from system version 11 on.
    static std::vector<ZXGColumn> ColumnsOfLayout(const multiHqInfo& layout, float fSystemVersion);

    // Kinds other than 0 keep 0 whatever is given.
    int64_t startIndex() const { return m_startIndex; }
    void setStartIndex(int64_t n);
    // n >= 1 differing from the rows held replaces them by n empty
    // dictionaries.
    int64_t totalNum() const { return m_totalNum; }
    void setTotalNum(int64_t n);
    // m_nwantnum when above 0, else the zone's showNum.
    int32_t GetPageSie() const;
    // Forgets the outstanding recently viewed answers.
    void Reset() { m_nHisNum = 0; }
    // Write the number as decimal text into the zone.
    void setSortType(int64_t nType);
    void setSortColID(int64_t nColID);
    int64_t getSortType() const;

    // --- Cells ----------------------------------------------------------------
    // The text and colour of the column id for the row; obflag adds "%" to
    // the percentage columns. Colours are the current skin scheme's.
    QimCellValue getValueForeColID(int64_t nColID, const platform::CValue& row, bool obflag) const;

    // --- Requests ---------------------------------------------------------------
    // Nothing while the application terminates; else keeps the block, clears
    // m_bsysfetchedflag and sends the request of the list kind.
    void FetchInfo(Block block);
    void fetchStock();
    void fetchBlockStock();
    void fetchHistoryStock();
    void fetchXgStock();
    // The 16-byte new-share request body.
    static std::string getXgsgReq();
    // The 20-byte block ranking request body for the zone and columns.
    std::string getBlockReq() const;

    // --- Answers ----------------------------------------------------------------
    // The registries' entry: the function number and the echoed request
    // index of a complete answer (status 1); other statuses are dropped.
    void OnReceiveData(int32_t nFunc, int32_t nReqIndex, const HqResultData& result) override;
    // The handlers; each takes {"ERR_CODE": n, "KEY_DATA": parsed array
    // (4651, 4652) or raw bytes (4657, 4658)}. The option of OnGetCombHQ is
    // the host as text ("0" or "1"); the others ignore theirs.
    void OnGetMultiHQ(const platform::CValue& answer, const platform::CValue& option);
    void OnGetCombHQ(const platform::CValue& answer, const platform::CValue& option);
    void OnReciveGgBk(const platform::CValue& answer, const platform::CValue& option);
    void OnReciveXgsg(const platform::CValue& answer, const platform::CValue& option);

    // --- Properties -------------------------------------------------------------
    const std::vector<ZXGColumn>& columnArray() const { return m_columnArray; }
    void setColumnArray(std::vector<ZXGColumn> columns) { m_columnArray = std::move(columns); }
    const std::vector<platform::CValue>& array() const { return m_array; }
    void setArray(std::vector<platform::CValue> rows) { m_array = std::move(rows); }
    int64_t nStockType() const { return m_nStockType; }
    void setNStockType(int64_t n) { m_nStockType = n; }
    int32_t m_nwantnum() const { return m_nWantNum; }
    void setM_nwantnum(int32_t n) { m_nWantNum = n; }
    bool m_btailflag() const { return m_bTailFlag; }
    void setM_btailflag(bool b) { m_bTailFlag = b; }
    bool m_bsysfetchedflag() const { return m_bSysFetchedFlag; }
    void setM_bsysfetchedflag(bool b) { m_bSysFetchedFlag = b; }
    int32_t m_nhisnum() const { return m_nHisNum; }
    int64_t m_nlastsendtime() const { return m_nLastSendTime; }
    int64_t m_nlastrecvtime() const { return m_nLastRecvTime; }
    int32_t nwindindex() const { return m_nWindIndex; }
    int32_t nsfwindindex() const { return m_nSfWindIndex; }
    EComm* g_pHqComm() const { return m_pHqComm; }
    EComm* g_psfHqComm() const { return m_pSfHqComm; }
    QIMCoreSDKDelegate* m_appDelegate() const { return m_pAppDelegate; }
    const std::shared_ptr<CustomSetting>& m_custom() const { return m_pCustom; }

private:
    // Colours of the cell rules, for one skin scheme.
    struct CellColours {
        tk::CColor up, down, level, volume, name, other, code;
    };
    const CellColours& Colours() const;
    // Whether the main quote host serves the market (IsHsjSc:).
    bool IsHsj(int32_t nMarket) const;

    // Joins a channel's registry; the object index, 0 without a channel.
    int32_t Register(EComm* pComm);
    // Sends a body of kind 0 or 1 on the zone's channel.
    void SendOnZoneChannel(const std::string& body, int32_t nReqIndex);
    // The extended channel fetched again (its login prompt scheduled);
    // joined when it is another channel than before.
    void RefetchSfChannel();
    // Calls the stored block (a copy: the block may store another).
    void CallBlock();
    bool WillExit() const;

    Block m_block;
    QimStockSectionCellPtr m_cellData;
    int32_t m_nHisNum = 0;
    int64_t m_nLastSendTime = 0;
    int64_t m_nLastRecvTime = 0;
    bool m_bTailFlag = false;
    bool m_bSysFetchedFlag = false;
    int32_t m_nWantNum = -1;
    int32_t m_nWindIndex = 0;
    int32_t m_nSfWindIndex = 0;
    std::vector<ZXGColumn> m_columnArray;
    std::vector<platform::CValue> m_array;
    int64_t m_totalNum = 0;
    int64_t m_startIndex = 0;
    int64_t m_nStockType = kKindRanking;
    QIMCoreSDKDelegate* m_pAppDelegate = nullptr;  // not owned
    QimCore* m_pCore = nullptr;                    // the shared hub; not owned
    std::shared_ptr<CustomSetting> m_pCustom;
    EComm* m_pHqComm = nullptr;    // not owned (the host table's)
    EComm* m_pSfHqComm = nullptr;  // not owned (the host table's)

    mutable CellColours m_colours{};
    mutable uint64_t m_nColourScheme = ~uint64_t{0};  // scheme of m_colours; none yet
};
