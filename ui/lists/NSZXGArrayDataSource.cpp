// The own-stock data source: construction, columns, rows, the refresh cycle
// with its answers, the add record, sorting and saving. Cells:
// NSZXGArrayCells.cpp.
#include "ui/lists/NSZXGArrayDataSource.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <string_view>

#include "SessionManager/bridge/SessionMgrBridge.h"
#include "base/clib/DateTime.h"
#include "platform/Clock.h"
#include "platform/ThreadCheck.h"
#include "ui/config/ConfigValues.h"
#include "ui/config/MultiHqXmlUtil.h"
#include "ui/config/QimPlatformVersion.h"
#include "ui/config/ZQNameCache.h"
#include "ui/lists/QimListKeys.h"
#include "ui/lists/QimZXGManager.h"
#include "ui/quote/EComm.h"
#include "ui/quote/hub/QIMCoreSDKDelegate.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/quote/hub/QimCoreWire.h"

using namespace qimlist::keys;

using platform::CKey;
using platform::CValue;

namespace {

constexpr const char* kLayout = "ZXG";
constexpr const char* kStockPageLayout = "ZXGGG";
constexpr int64_t kNarrowBy = 10;
constexpr float kNarrowVersion = 11.0f;

// A cycle with batches outstanding is stale when its send and its last
// answer lie further apart, or its send this long ago (seconds).
constexpr int64_t kStaleGap = 3;
constexpr int64_t kStaleAge = 11;
// An add record entry this short holds no date and price.
constexpr size_t kShortEntry = 8;

int64_t Now() {
    return platform::CurrentClock().WallSeconds();
}

std::string Today() {
    return std::to_string(clibTimeToDate(static_cast<time_t>(Now())));
}

int TargetOf(int64_t nMarket) {
    return nMarket >= 0 && nMarket <= 2 ? 0 : 1;
}

// --- Sorting ---------------------------------------------------------------------

// The row key of each numeric column.
struct NumericColumn {
    int64_t nColID;
    CKey key;
};
constexpr NumericColumn kNumericColumns[] = {
    {4, CKey("MAX")},     {5, CKey("MIN")},     {6, CKey("NOW")},    {9, CKey("VOL")},
    {10, CKey("AMOUNT")}, {11, CKey("NOWVOL")}, {12, CKey("ZD")},    {14, CKey("ZDF")},
    {15, CKey("ZF")},     {17, CKey("SYL")},    {35, CKey("LB")},    {36, CKey("HSL")},
    {37, CKey("LTGB")},   {38, CKey("LTSZ")},   {39, CKey("ZSZ")},   {46, CKey("ZANGSU")},
    {52, CKey("ZGB")},    {83, CKey("MGSY")},   {85, CKey("MGJZC")}, {110, CKey("SJING")},
};

// A value that is no number sorts as the missing value, 0.
double SortNumber(const CValue& row, const CKey& key) {
    const double f = qimcfg::EntryFloat(row.Get(key));
    return std::isnan(f) ? 0.0 : f;
}

bool DigitsOnly(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Digit-only codes by value, whatever their length (no overflow).
int CompareDigits(std::string_view a, std::string_view b) {
    a.remove_prefix(std::min(a.size(), a.find_first_not_of('0')));
    b.remove_prefix(std::min(b.size(), b.find_first_not_of('0')));
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    const int n = a.compare(b);
    return n < 0 ? -1 : n > 0 ? 1 : 0;
}

int CompareTexts(const std::string& a, const std::string& b) {
    const int n = a.compare(b);
    return n < 0 ? -1 : n > 0 ? 1 : 0;
}

}  // namespace

// --- Construction ------------------------------------------------------------------

NSZXGArrayDataSource::NSZXGArrayDataSource(QIMCoreSDKDelegate* pAppDelegate, std::string groupName,
                                           bool bGgFlag)
    : m_bGgFlag(bGgFlag), m_groupName(std::move(groupName)), m_pAppDelegate(pAppDelegate) {
    m_pCore = QimCore::sharedInstanceios(pAppDelegate);
    if (m_pCore != nullptr) m_pCustom = m_pCore->GetCustomSetting();
    if (pAppDelegate != nullptr) {
        m_pHqComm = pAppDelegate->pHqComm();
        m_nWindIndex = Register(m_pHqComm);
        m_pSfHqComm = pAppDelegate->psfHqComm();
        m_nSfWindIndex = Register(m_pSfHqComm);
    }
    initColumnsData();
    initRowData();
}

NSZXGArrayDataSource::~NSZXGArrayDataSource() = default;

int32_t NSZXGArrayDataSource::Register(EComm* pComm) {
    return pComm != nullptr ? pComm->areceiver()->SetWinobjs(this) : 0;
}

bool NSZXGArrayDataSource::WillExit() const {
    return m_pAppDelegate != nullptr && m_pAppDelegate->m_bwillexitflag();
}

SessionMgrBridge* NSZXGArrayDataSource::Bridge() const {
    return m_pAppDelegate != nullptr ? m_pAppDelegate->GetSessionMgr() : nullptr;
}

void NSZXGArrayDataSource::CallBlock() {
    if (!m_block) return;
    const Block block = m_block;
    block();
}

void NSZXGArrayDataSource::initColumnsData() {
    m_columnArray.clear();
    MultiHqXmlUtil::LayoutRules rules;
    rules.bRootLayoutsOnly = true;
    rules.bEveryChildAColumn = true;
    const multiHqInfoPtr layout =
        MultiHqXmlUtil::ReadLayout2(m_bGgFlag ? kStockPageLayout : kLayout, rules);
    if (!layout || !layout->hqmxArray()) return;
    m_sortColID = layout->sortColID();
    // The quote lists' reading of a layout, without their narrowing; the
    // stock-page layout is narrowed here from system version 11 on.
    const bool bNarrow = m_bGgFlag && qimcfg::kPlatformVersion >= kNarrowVersion;
    for (ZXGColumn& column : QimMultiStockDataSource::ColumnsOfLayout(*layout, 0)) {
        if (bNarrow) column.width -= kNarrowBy;
        const bool bAddColumns = !m_bGgFlag && column.colid == kAddColumnsAfter;
        m_columnArray.push_back(std::move(column));
        if (bAddColumns) {
            m_columnArray.push_back({"自选日", 100, kAddDateColID});
            m_columnArray.push_back({"自选价格", 80, kAddPriceColID});
            m_columnArray.push_back({"自选收益%", 80, kAddReturnColID});
        }
    }
}

void NSZXGArrayDataSource::initRowData() {
    TK_CHECK_MAIN_THREAD();
    m_array.clear();
    m_originArray.clear();
    if (SessionMgrBridge* pBridge = Bridge()) {
        CValue req = CValue::Dictionary();
        req.Set("MSGTYPE", CValue::Text("GetAllZXG"));
        req.Set("GroupName", CValue::Text(m_groupName));
        const CValue list = pBridge->OperateZXG(req);
        ZQNameCache& names = ZQNameCache::sharedInstance();
        for (size_t i = 0; list.IsArray() && i < list.Count(); ++i) {
            const CValue& e = list.At(i);
            if (!e.IsArray() || e.Count() < 2) continue;
            const int64_t nMarket = qimcfg::EntryInteger(e.At(0));
            const std::string code = TextOf(e.At(1));
            CValue row = CValue::Dictionary(40);
            std::optional<std::string> name = names.GetZQName(code, static_cast<uint64_t>(nMarket));
            {
                CValue::CRecordBuilder fields(row);
                fields.AppendInteger(kTarget, TargetOf(nMarket));
                fields.AppendText(kZqCode, code);
                fields.AppendInteger(kZqSetcode, nMarket);
                if (name && !name->empty()) fields.AppendText(kZqName, *name);
            }
            m_array.push_back(std::move(row));
        }
    }
    m_originArray = m_array;
    m_dateMap = QimZXGManager::LoadSideFile(SideFilePath());
}

std::string NSZXGArrayDataSource::SideFilePath() const {
    SessionMgrBridge* pBridge = Bridge();
    if (pBridge == nullptr) return std::string();
    const std::string folder = pBridge->GetZxgPath();
    if (folder.empty()) return std::string();
    return folder + QimZXGManager::SideFileName(m_groupName);
}

std::string NSZXGArrayDataSource::AddRecordOf(const CValue& row) const {
    const std::string key = QimZXGManager::SecurityKey(TextOf(row.Get(kZqCode)),
                                                       qimcfg::EntryInt32(row.Get(kZqSetcode)));
    return TextOf(m_dateMap.Get(key));
}

// --- Refresh cycle -------------------------------------------------------------------

void NSZXGArrayDataSource::FetchInfo(Block block) {
    TK_CHECK_MAIN_THREAD();
    if (WillExit()) return;
    if (m_nZxgNum > 0) {
        const bool bStale =
            m_nLastSendTime - m_nLastRecvTime > kStaleGap || Now() - m_nLastSendTime >= kStaleAge;
        if (bStale && m_nZxgNum-- > 1) return;
    }
    m_nLastSendTime = 0;
    m_nLastRecvTime = 0;
    m_block = std::move(block);

    std::array<std::vector<const CValue*>, 2> lists;
    m_rowAt.clear();
    for (size_t i = 0; i < m_originArray.size(); ++i) {
        const CValue& row = m_originArray[i];
        const int64_t nTarget = qimcfg::EntryInteger(row.Get(kTarget));
        lists[nTarget == 1 ? 1 : 0].push_back(&row);
        m_rowAt.emplace(
            RowKey(nTarget, static_cast<int16_t>(qimcfg::EntryInteger(row.Get(kZqSetcode))),
                   TextOf(row.Get(kZqCode))),
            i);
    }
    m_nZxgNum = 0;
    for (const auto& list : lists)
        m_nZxgNum += static_cast<int32_t>((list.size() + kBatchSize - 1) / kBatchSize);

    for (int nTarget = 0; nTarget < 2; ++nTarget) {
        const std::vector<const CValue*>& list = lists[static_cast<size_t>(nTarget)];
        for (size_t nFirst = 0; nFirst < list.size(); nFirst += kBatchSize) {
            if (WillExit()) return;
            CValue secu = CValue::Array(kBatchSize);
            for (size_t i = nFirst; i < std::min(list.size(), nFirst + kBatchSize); ++i) {
                CValue key = CValue::Dictionary(2);
                key.Set(kZqCode, list[i]->Get(kZqCode));
                key.Set(kZqSetcode, list[i]->Get(kZqSetcode));
                secu.Append(std::move(key));
            }
            if (!SendBatch(nTarget, secu)) break;
        }
    }
    if (m_nZxgNum == 0) CallBlock();
}

bool NSZXGArrayDataSource::SendBatch(int nTarget, const CValue& secu) {
    SessionMgrBridge* pBridge = Bridge();
    CValue ask = CValue::Dictionary();
    ask.Set("WantCol", qimlist::Names(qimlist::kWantCol, qimlist::kOwnStockWantCol));
    ask.Set("WantCol2", qimlist::Names(qimlist::kWantCol2, qimlist::kOwnStockWantCol2));
    ask.Set("Secu", secu);
    const CValue body = pBridge != nullptr ? pBridge->GetCombHQData(ask) : CValue();
    if (body.AsText().empty()) {
        // No body: the batch counts as done, the next one is tried.
        --m_nZxgNum;
        return true;
    }
    EComm* pComm = nTarget == 0 ? m_pHqComm : m_pSfHqComm;
    if (pComm == nullptr || !pComm->m_bloginflag()) {
        if (nTarget == 1 && m_pAppDelegate != nullptr) {
            // Fetched again: offers the extended-market login.
            EComm* pFresh = m_pAppDelegate->GetsfHqHostComm();
            if (pFresh != nullptr && pFresh != m_pSfHqComm) m_nSfWindIndex = Register(pFresh);
            if (pFresh != nullptr) m_pSfHqComm = pFresh;
        }
        // The rest of this channel's list is dropped for the cycle.
        --m_nZxgNum;
        return false;
    }
    const int32_t nObj = nTarget == 0 ? m_nWindIndex : m_nSfWindIndex;
    const int32_t nReq = kFuncComb + kHostIndexStep * nTarget;
    const std::string& bytes = body.AsText();
    if (!pComm->AsyncSendData(bytes.data(), bytes.size(), static_cast<int16_t>(nObj),
                              static_cast<int16_t>(nReq))) {
        --m_nZxgNum;
        return false;
    }
    m_nLastSendTime = Now();
    return true;
}

void NSZXGArrayDataSource::OnReceiveData(int32_t nFunc, int32_t nReqIndex,
                                         const HqResultData& result) {
    TK_CHECK_MAIN_THREAD();
    if (result.resultStat <= 0 || nFunc != kFuncComb || WillExit()) return;
    SessionMgrBridge* pBridge = Bridge();
    if (pBridge == nullptr) return;
    CValue answer = CValue::Dictionary();
    answer.Set(kErrCode, CValue::Integer(0));
    answer.Set(kKeyData, CValue::Bytes(result.resultData));
    platform::TWeakPtr<NSZXGArrayDataSource> weak(this);
    auto cb = qim::bridge::SessionCallParam::MakeCall(
        [weak](CValue* pAnswer, CValue* pOption) {
            NSZXGArrayDataSource* p = weak.Get();
            if (p == nullptr || pAnswer == nullptr) return;
            p->OnGetCombHQ(*pAnswer, pOption != nullptr ? *pOption : CValue());
        },
        CValue::Text(std::to_string((nReqIndex - kFuncComb) / kHostIndexStep)));
    pBridge->OnCombHQRecive(&answer, cb);
}

std::string NSZXGArrayDataSource::RowKey(int64_t nTarget, int16_t nMarket,
                                         const std::string& code) {
    return std::to_string(nTarget) + "|" + std::to_string(nMarket) + "|" + code;
}

bool NSZXGArrayDataSource::MergeRow(const CValue& e, const qimlist::FieldPositions& at,
                                    int64_t nTarget, bool* pNamesChanged) {
    const std::string code = at.Text(e, qimlist::kFCode);
    const int16_t nMarket = static_cast<int16_t>(at.Int(e, qimlist::kFSetcode));
    auto matches = [&](const CValue& row) {
        return TextOf(row.Get(kZqCode)) == code &&
               static_cast<int16_t>(qimcfg::EntryInteger(row.Get(kZqSetcode))) == nMarket &&
               qimcfg::EntryInteger(row.Get(kTarget)) == nTarget;
    };
    // The row by the cycle's index; by a search when the rows changed since.
    auto found = m_rowAt.find(RowKey(nTarget, nMarket, code));
    auto it = m_originArray.end();
    if (found != m_rowAt.end() && found->second < m_originArray.size() &&
        matches(m_originArray[found->second]))
        it = m_originArray.begin() + static_cast<std::ptrdiff_t>(found->second);
    else
        it = std::find_if(m_originArray.begin(), m_originArray.end(), matches);
    if (it == m_originArray.end()) return false;
    CValue& row = *it;
    // The list's own market number stays (the answer's is 16-bit).
    const CValue listMarket = row.Get(kZqSetcode);
    qimlist::FillSecurity(&row, at, e);
    row.Set(kZqSetcode, listMarket);

    ZQNameCache& names = ZQNameCache::sharedInstance();
    const std::string name = at.Text(e, qimlist::kFName);
    const uint64_t nCacheMarket = static_cast<uint64_t>(qimcfg::EntryInteger(listMarket));
    const std::optional<std::string> cached = names.GetZQName(code, nCacheMarket);
    if (!name.empty()) {
        row.Set(kZqName, CValue::Text(name));
        // A name the cache holds already is not stored again: every answer
        // would rewrite the whole file for nothing.
        if (cached != name) {
            names.UpdateZQInfo(code, nCacheMarket, name);
            *pNamesChanged = true;
        }
    } else if (cached) {
        row.Set(kZqName, CValue::Text(*cached));
    }

    const std::string key = QimZXGManager::SecurityKey(code, qimcfg::EntryInt32(listMarket));
    if (AddRecordOf(row).size() > kShortEntry) return false;
    const double fNow = qimcfg::EntryFloat(row.Get(kNow));
    const double fPrice = fNow < kFlat ? qimcfg::EntryFloat(row.Get(kClose)) : fNow;
    // A price that is no number is no price to record: a later answer will.
    if (!std::isfinite(fPrice)) return false;
    const int nDecimals = HubDecimals(qimcfg::EntryInteger(row.Get(kXsFlag)));
    m_dateMap.Set(key, CValue::Text(Today() + "|" + HubPriceText(fPrice, nDecimals)));
    return true;
}

void NSZXGArrayDataSource::OnGetCombHQ(const CValue& answer, const CValue& option) {
    TK_CHECK_MAIN_THREAD();
    m_nLastRecvTime = Now();
    if (qimcfg::EntryInteger(answer.Get(kErrCode)) != 0) {
        if (m_nZxgNum-- == 1) CallBlock();
        return;
    }
    const CValue& data = answer.Get(kKeyData);
    const size_t nCount = data.IsArray() ? data.Count() : 0;
    bool bNamesChanged = false;
    if (nCount > 0) {
        const int64_t nTarget = qimcfg::EntryInteger(option);
        const qimlist::FieldPositions at(data.At(0));
        m_dateMap.Set(kNewChangeKey, CValue::Text("0"));
        bool bAdded = false;
        for (size_t i = 1; i < nCount; ++i) {
            if (data.At(i).IsArray() && MergeRow(data.At(i), at, nTarget, &bNamesChanged))
                bAdded = true;
        }
        if (bAdded) {
            m_dateMap.Set(kNewChangeKey, CValue::Text("1"));
            SaveDateMap();
        }
    }
    m_array = m_originArray;
    SortRows(&m_array, m_sortColID, m_sortType);
    if (bNamesChanged) ZQNameCache::sharedInstance().flush();
    if (--m_nZxgNum == 0) CallBlock();
}

void NSZXGArrayDataSource::SaveDateMap() {
    // A file that cannot be written now is written with the next entry.
    QimZXGManager::SaveSideFile(SideFilePath(), m_dateMap);
}

// --- Sorting and saving ----------------------------------------------------------------

int NSZXGArrayDataSource::CompareRows(const CValue& a, const CValue& b, int64_t nColID) {
    if (nColID == 1) return CompareTexts(TextOf(a.Get(kZqName)), TextOf(b.Get(kZqName)));
    if (nColID == 9999) {
        const std::string ca = TextOf(a.Get(kZqCode));
        const std::string cb = TextOf(b.Get(kZqCode));
        const bool bDa = DigitsOnly(ca);
        const bool bDb = DigitsOnly(cb);
        if (bDa && bDb) return CompareDigits(ca, cb);
        if (bDa != bDb) return bDa ? -1 : 1;
        return CompareTexts(ca, cb);
    }
    for (const NumericColumn& c : kNumericColumns) {
        if (c.nColID != nColID) continue;
        const double fa = SortNumber(a, c.key);
        const double fb = SortNumber(b, c.key);
        return fa < fb ? -1 : fa > fb ? 1 : 0;
    }
    return 0;
}

void NSZXGArrayDataSource::SortRows(std::vector<CValue>* pRows, int64_t nColID, int64_t nSortType) {
    if (nSortType == 2) {
        std::stable_sort(pRows->begin(), pRows->end(), [nColID](const CValue& a, const CValue& b) {
            return CompareRows(a, b, nColID) < 0;
        });
    } else if (nSortType == 1) {
        std::stable_sort(pRows->begin(), pRows->end(), [nColID](const CValue& a, const CValue& b) {
            return CompareRows(b, a, nColID) < 0;
        });
    }
}

void NSZXGArrayDataSource::saveData() {
    TK_CHECK_MAIN_THREAD();
    SessionMgrBridge* pBridge = Bridge();
    if (pBridge == nullptr) return;
    CValue pairs = CValue::Array(m_originArray.size());
    for (const CValue& row : m_originArray) {
        CValue pair = CValue::Array(2);
        pair.Append(CValue::Integer(qimcfg::EntryInteger(row.Get(kZqSetcode))));
        pair.Append(CValue::Text(TextOf(row.Get(kZqCode))));
        pairs.Append(std::move(pair));
    }
    CValue req = CValue::Dictionary();
    req.Set("MSGTYPE", CValue::Text("SetAllZXG"));
    req.Set("GroupName", CValue::Text(m_groupName));
    req.Set("SECUARR", pairs);
    pBridge->OperateZXG(req);
}
