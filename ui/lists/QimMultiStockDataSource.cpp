// The data source's object: construction, zone and list kind, columns,
// paging and sort state. Requests and answers: QimMultiStockFetch.cpp;
// cells: QimMultiStockCells.cpp.
#include "ui/lists/QimMultiStockDataSource.h"

#include <string_view>

#include "platform/ThreadCheck.h"
#include "ui/config/ConfigValues.h"
#include "ui/config/MultiHqXmlUtil.h"
#include "ui/config/QimPlatformVersion.h"
#include "ui/quote/EComm.h"
#include "ui/quote/hub/QimCore.h"

namespace {

// Titles must match the layout's column name exactly; ColumnsOfLayout then appends "%" to them.
constexpr const char* kPercentTitles[] = {"涨幅", "涨速", "换手率", "振幅"};
// A layout of this many columns is narrowed from kDataSourceNarrowVersion on.
constexpr size_t kNarrowColumns = 3;
constexpr int64_t kDataSourceNarrowBy = 10;
constexpr float kDataSourceNarrowVersion = 11.0f;

}  // namespace

// Without a delegate neither channel is set or registered. Without a zone the columns stay empty
// and the kind is the ranking kind until setCellData brings the first zone.
QimMultiStockDataSource::QimMultiStockDataSource(QIMCoreSDKDelegate* pAppDelegate,
                                                 QimStockSectionCellPtr cellData)
    : m_cellData(std::move(cellData)), m_pAppDelegate(pAppDelegate) {
    m_pCore = QimCore::sharedInstanceios(pAppDelegate);
    if (m_pCore != nullptr) m_pCustom = m_pCore->GetCustomSetting();
    if (pAppDelegate != nullptr) {
        m_pHqComm = pAppDelegate->pHqComm();
        m_nWindIndex = Register(m_pHqComm);
        // A zone of the extended host asks for its channel, so that a
        // channel not logged in gets its login prompt.
        const bool bSfZone = m_cellData && m_cellData->hostType() == "1";
        m_pSfHqComm = bSfZone ? pAppDelegate->GetsfHqHostComm() : pAppDelegate->psfHqComm();
        m_nSfWindIndex = Register(m_pSfHqComm);
    }
    initColumnsData();
    m_nStockType = m_cellData ? KindOfZoneName(m_cellData->name()) : kKindRanking;
}

QimMultiStockDataSource::~QimMultiStockDataSource() = default;

// Exact names only; a zone not named here is a ranking, the one kind that setStartIndex lets page.
int64_t QimMultiStockDataSource::KindOfZoneName(const std::string& name) {
    if (name == "QimBKZS" || name == "QimBKZS2") return kKindBlock;
    if (name == kHistoryTab) return kKindHistory;
    if (name == "QIM_XGSG_STOCK") return kKindNewShares;
    return kKindRanking;
}

// Returns the index the receiver gives this object, or 0 when there is no channel.
int32_t QimMultiStockDataSource::Register(EComm* pComm) {
    return pComm != nullptr ? pComm->areceiver()->SetWinobjs(this) : 0;
}

void QimMultiStockDataSource::setCellData(QimStockSectionCellPtr cellData) {
    TK_CHECK_MAIN_THREAD();
    // The kind is decided only when a zone arrives where there was none; replacing one zone by
    // another keeps it. The test has to run before the move below, which overwrites m_cellData and
    // empties the parameter.
    if (!m_cellData && cellData) m_nStockType = KindOfZoneName(cellData->name());
    m_cellData = std::move(cellData);
    // Set directly, not through setTotalNum; rows already in m_array stay.
    m_totalNum = 0;
    m_startIndex = 0;
    initColumnsData();
}

void QimMultiStockDataSource::initColumnsData() {
    if (!m_cellData) return;
    // Cleared before reading, so a zone without a layout ends with no columns instead of those of
    // the zone before.
    m_columnArray.clear();
    MultiHqXmlUtil::LayoutRules rules;
    rules.bRootLayoutsOnly = true;
    rules.bEveryChildAColumn = true;
    const multiHqInfoPtr layout = MultiHqXmlUtil::ReadLayout2(m_cellData->name(), rules);
    if (layout) m_columnArray = ColumnsOfLayout(*layout, qimcfg::kPlatformVersion);
}

std::vector<ZXGColumn> QimMultiStockDataSource::ColumnsOfLayout(const multiHqInfo& layout,
                                                                float fSystemVersion) {
    std::vector<ZXGColumn> columns;
    if (!layout.hqmxArray()) return columns;
    const multiHqInfo::ColumnArray& nodes = *layout.hqmxArray();
    // Missing nodes count too. Three columns of width 100, 80 and 80 become 90, 70 and 70 from
    // version 11 on; four columns keep their widths.
    const bool bNarrow =
        nodes.size() == kNarrowColumns && fSystemVersion >= kDataSourceNarrowVersion;
    columns.reserve(nodes.size());
    for (const multiHqmxPtr& node : nodes) {
        ZXGColumn column;
        if (node) {
            column.name = node->name().value_or("");
            for (std::string_view title : kPercentTitles) {
                if (column.name == title) {
                    column.name += "%";
                    break;
                }
            }
            column.width = node->width() - (bNarrow ? kDataSourceNarrowBy : 0);
            column.colid = node->colID();
        }
        // A missing node still adds a default column, so column positions match those of the
        // layout.
        columns.push_back(std::move(column));
    }
    return columns;
}

void QimMultiStockDataSource::setStartIndex(int64_t n) {
    // Lists of the other kinds start at row 0: 60 stays 60 in a ranking and becomes 0 in a block
    // list.
    m_startIndex = m_nStockType == kKindRanking ? n : 0;
}

void QimMultiStockDataSource::setTotalNum(int64_t n) {
    m_totalNum = n;
    // The total is stored in any case, but rows are rebuilt only for a positive count that differs
    // from the present one. An equal count keeps the row contents; going from 30 to 31 replaces
    // all 30 by empty dictionaries. Testing n < 1 first keeps a negative number out of the
    // unsigned cast.
    if (n < 1 || static_cast<uint64_t>(n) == m_array.size()) return;
    // Each its own dictionary: copies of one would share it.
    m_array.clear();
    m_array.reserve(static_cast<size_t>(n));
    for (int64_t i = 0; i < n; ++i)
        m_array.push_back(platform::CValue::Dictionary());
}

int32_t QimMultiStockDataSource::GetPageSie() const {
    // A wanted number above zero wins over the zone's own; otherwise a showNum of "30" gives 30,
    // and no zone gives 0.
    if (m_nWantNum > 0) return m_nWantNum;
    return m_cellData ? qimcfg::TextInt32(m_cellData->showNum()) : 0;
}

void QimMultiStockDataSource::setSortType(int64_t nType) {
    // The sort state lives in the zone as decimal text, not in this object, so it changes with the
    // zone and a call without a zone has no effect.
    if (m_cellData) m_cellData->setSortType(std::to_string(nType));
}

void QimMultiStockDataSource::setSortColID(int64_t nColID) {
    if (m_cellData) m_cellData->setSortColID(std::to_string(nColID));
}

int64_t QimMultiStockDataSource::getSortType() const {
    return m_cellData ? qimcfg::TextInt32(m_cellData->sortType()) : 0;
}
