// NSZXGArrayDataSource: the model behind one table of the own-stock page,
// one group of the user's own-stock lists. It loads the group's securities
// from the own-stock store (the bridge's OperateZXG "GetAllZXG"), keeps one
// row dictionary per security, asks the quote hosts for their quotes in
// batches of 20 (function 4651, the bodies built and the answers parsed by
// the core bridge) over the two quote channels, merges the answers into the
// rows, keeps the group's add record (the date and price at which each
// security was first seen, in the group's ".blkdict" side file of
// QimZXGManager), sorts the rows by a column and writes the list order back
// to the store ("SetAllZXG").
//
// Rows: originArray holds them in the stored order, array in display order
// (sorted or the stored order); both hold the same dictionaries (a CValue
// dictionary is shared by reference), so a value merged into one shows in
// the other. A row: "TARGET" (0 for markets 0 to 2, the main channel, else
// 1), "ZQCODE", "ZQSETCODE" (integer), "ZQNAME" once known, then the answer
// values of qimlist::FillSecurity.
//
// Refresh cycle: FetchInfo splits originArray by channel and sends one
// request per 20 rows (request index 4651 on the main channel, 14651 on the
// extended one, so the answer tells its channel); m_nzxgnum counts the
// batches not yet answered and the block runs once it reaches 0. Lost
// answers are written off by the throttle of the next cycles: while batches
// are outstanding, a cycle whose last send and last answer lie more than 3 s
// apart, or whose last send is 11 s old or more, lowers the count by one and
// is skipped while more than one batch was outstanding; any other cycle
// starts at once.
//
// Names: an answer's name that the name cache (ZQNameCache) does not hold
// for the security is stored there, and the cache is written once after
// that answer; a name it holds already leaves it, and its file, as they are.
//
// Sorting (SortRows, CompareRows): a stable sort, so rows equal under the
// order keep the stored order, ascending or descending. Column 1 compares
// the names as texts; 9999 the codes, codes of digits only (an empty one
// too) before all others and among themselves by value, the others as
// texts; the quote columns their numbers, a value that is not a number
// counting as 0 (a missing one too); every other column leaves the rows
// equal. Descending is the mirror of ascending.
//
// Add record: an entry "<yyyyMMdd>|<price>" per security key
// (QimZXGManager::SecurityKey), the price the latest (or the previous close
// without a trade) written with the security's decimals (HubDecimals,
// HubPriceText). An answer fills a missing entry and one of 8 characters or
// fewer; "NEWCHANGE" is "1" when the last answer added one, else "0", and the
// file is written (whole, atomically) only then. A file that cannot be
// written now is written after the next answer that adds an entry.
//
// The speed-test form of the Part that shares this class is not built
// here; its table gets its data source through its own class.
//
// clang-format off
// Selector                              Method
// initWithDelegate:groupName:ggflag:    NSZXGArrayDataSource(...)
// initColumnsData, initRowData          same names
// reloadData, ResetFlag, saveData       same names
// FetchInfo:                            FetchInfo
// OnReceiveData:FuncID:HqResult:        OnReceiveData
// OnGetCombHQ:option:                   OnGetCombHQ
// getValueForeColID:originData:         getValueForeColID
// setSortType:, getSortType, setSortColID:, getSortColID   same names
// property accessors                    the property's name, set + name
// clang-format on
//
// Threads: main thread only; the channels deliver answers there and the
// bridge calls the answer handler there.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/Value.h"
#include "platform/WeakPtr.h"
#include "platform/ui/Color.h"
#include "ui/lists/QimListRows.h"
#include "ui/lists/QimMultiStockDataSource.h"
#include "ui/lists/ZXGColumn.h"
#include "ui/quote/AsyncRecver.h"

class CustomSetting;
class EComm;
class QIMCoreSDKDelegate;
class QimCore;
namespace qim::bridge {
class SessionMgrBridge;
}

class NSZXGArrayDataSource : public CAsyncRecvObject, public platform::CWeakTarget {
public:
    using Block = std::function<void()>;

    static constexpr int32_t kFuncComb = 4651;
    static constexpr int32_t kHostIndexStep = 10000;
    static constexpr size_t kBatchSize = 20;
    // Columns of the add record, inserted after the turnover-rate column.
    static constexpr int64_t kAddDateColID = 9996;
    static constexpr int64_t kAddPriceColID = 9997;
    static constexpr int64_t kAddReturnColID = 9998;
    static constexpr int64_t kAddColumnsAfter = 36;
    static constexpr const char* kNewChangeKey = "NEWCHANGE";

    // The group's source; bGgFlag: the table sits in a single-stock page
    // (the columns of "ZXGGG"). Registers with both channels' registries,
    // then loads columns and rows.
    NSZXGArrayDataSource(QIMCoreSDKDelegate* pAppDelegate, std::string groupName, bool bGgFlag);
    ~NSZXGArrayDataSource() override;
    NSZXGArrayDataSource(const NSZXGArrayDataSource&) = delete;
    NSZXGArrayDataSource& operator=(const NSZXGArrayDataSource&) = delete;

    // --- Loading ----------------------------------------------------------------
    void initColumnsData();
    void initRowData();
    void reloadData() { initRowData(); }
    // The next cycle starts at once.
    void ResetFlag() { m_nZxgNum = 0; }

    // --- Refresh ----------------------------------------------------------------
    void FetchInfo(Block block);
    void OnReceiveData(int32_t nFunc, int32_t nReqIndex, const HqResultData& result) override;
    // The parsed answer {"ERR_CODE", "KEY_DATA": [header, rows...]}; the
    // option the channel as text ("0" or "1").
    void OnGetCombHQ(const platform::CValue& answer, const platform::CValue& option);

    // --- Cells, sorting, saving ---------------------------------------------------
    QimCellValue getValueForeColID(int64_t nColID, const platform::CValue& row) const;
    // <0, 0 or >0 as a comes before, with or after b in ascending order.
    static int CompareRows(const platform::CValue& a, const platform::CValue& b, int64_t nColID);
    // Sort type 1 descending, 2 ascending (stable); other types leave the
    // rows as they are.
    static void SortRows(std::vector<platform::CValue>* pRows, int64_t nColID, int64_t nSortType);
    // Writes the stored order ("SetAllZXG" with [market, code] pairs).
    void saveData();
    void setSortType(int64_t n) { m_sortType = n; }
    int64_t getSortType() const { return m_sortType; }
    void setSortColID(int64_t n) { m_sortColID = n; }
    int64_t getSortColID() const { return m_sortColID; }

    // --- Add record -----------------------------------------------------------------
    // The entry of a row ("" when none).
    std::string AddRecordOf(const platform::CValue& row) const;
    // The side file's path ("" when the bridge names no folder).
    std::string SideFilePath() const;

    // --- Properties -------------------------------------------------------------------
    const std::string& groupName() const { return m_groupName; }
    void setGroupName(std::string s) { m_groupName = std::move(s); }
    const std::vector<ZXGColumn>& columnArray() const { return m_columnArray; }
    void setColumnArray(std::vector<ZXGColumn> c) { m_columnArray = std::move(c); }
    const std::vector<platform::CValue>& array() const { return m_array; }
    void setArray(std::vector<platform::CValue> rows) { m_array = std::move(rows); }
    std::vector<platform::CValue>& originArray() { return m_originArray; }
    const std::vector<platform::CValue>& originArray() const { return m_originArray; }
    void setOriginArray(std::vector<platform::CValue> rows) { m_originArray = std::move(rows); }
    // The add record; changed in place by callers.
    platform::CValue& m_zxgdatearr() { return m_dateMap; }
    const platform::CValue& m_zxgdatearr() const { return m_dateMap; }
    int32_t m_nzxgnum() const { return m_nZxgNum; }
    int64_t m_nlastsendtime() const { return m_nLastSendTime; }
    int64_t m_nlastrecvtime() const { return m_nLastRecvTime; }
    bool m_bgggnflag() const { return m_bGgFlag; }
    bool m_bxtcsflag() const { return false; }
    int32_t nwindindex() const { return m_nWindIndex; }
    int32_t nsfwindindex() const { return m_nSfWindIndex; }
    EComm* g_pHqComm() const { return m_pHqComm; }
    EComm* g_psfHqComm() const { return m_pSfHqComm; }
    QIMCoreSDKDelegate* m_appDelegate() const { return m_pAppDelegate; }
    const std::shared_ptr<CustomSetting>& m_custom() const { return m_pCustom; }

private:
    struct CellColours {
        tk::CColor up, down, level, name, other, code;
    };
    const CellColours& Colours() const;
    bool IsHsj(int32_t nMarket) const;
    bool WillExit() const;
    qim::bridge::SessionMgrBridge* Bridge() const;
    int32_t Register(EComm* pComm);
    void CallBlock();
    // One batch's body sent on its channel; false when the rest of the
    // channel's list is dropped for this cycle.
    bool SendBatch(int nTarget, const platform::CValue& secu);
    // Merges one answer row into its list row; true when it added an
    // entry to the add record. *pNamesChanged is set when the name cache
    // took a name it did not hold.
    bool MergeRow(const platform::CValue& e, const qimlist::FieldPositions& at, int64_t nTarget,
                  bool* pNamesChanged);
    static std::string RowKey(int64_t nTarget, int16_t nMarket, const std::string& code);
    void SaveDateMap();

    Block m_block;
    int64_t m_sortColID = 0;
    int64_t m_sortType = 0;
    int32_t m_nZxgNum = 0;
    bool m_bGgFlag = false;
    int64_t m_nLastSendTime = 0;
    int64_t m_nLastRecvTime = 0;
    int32_t m_nWindIndex = 0;
    int32_t m_nSfWindIndex = 0;
    std::vector<ZXGColumn> m_columnArray;
    std::vector<platform::CValue> m_array;
    std::string m_groupName;
    std::vector<platform::CValue> m_originArray;
    // The first row of originArray of each channel, market and code when
    // the cycle was sent (RowKey); checked before use, as callers may change
    // the rows meanwhile.
    std::unordered_map<std::string, size_t> m_rowAt;
    platform::CValue m_dateMap = platform::CValue::Dictionary();
    QIMCoreSDKDelegate* m_pAppDelegate = nullptr;  // not owned
    QimCore* m_pCore = nullptr;                    // the shared hub; not owned
    std::shared_ptr<CustomSetting> m_pCustom;
    EComm* m_pHqComm = nullptr;    // not owned (the host table's)
    EComm* m_pSfHqComm = nullptr;  // not owned (the host table's)

    mutable CellColours m_colours{};
    mutable uint64_t m_nColourScheme = ~uint64_t{0};
};
