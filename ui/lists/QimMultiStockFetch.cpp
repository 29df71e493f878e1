// The data source's network side: the request of each list kind, the
// dispatch of the answers and the four answer handlers.
#include <algorithm>
#include <array>
#include <iterator>
#include <string>

#include "SessionManager/bridge/SessionMgrBridge.h"
#include "platform/Clock.h"
#include "platform/ThreadCheck.h"
#include "ui/config/ConfigValues.h"
#include "ui/config/FrameConfigInfo.h"
#include "ui/config/ZQNameCache.h"
#include "ui/lists/QimListAnswers.h"
#include "ui/lists/QimMultiStockDataSource.h"
#include "ui/quote/EComm.h"
#include "ui/quote/QimBytes.h"
#include "ui/quote/hub/QIMCoreSDKDelegate.h"
#include "ui/util/QimUtil.h"

using platform::CKey;
using platform::CValue;

namespace {

// The fields every list request asks for.
constexpr const char* kWantCol[] = {
    "MAX",  "MIN",   "NOW",        "CLOSE",         "FLAG",       "VOL",           "XSFLAG", "ZSZ",
    "SYL",  "LB",    "ClearPrice", "HSL",           "NOWVOL",     "ACTIVECAPITAL", "AMOUNT", "ZGB",
    "MGSY", "MGJZC", "OPEN",       "PreVolInStock", "VolInStock", "WFSY",          "NHSY"};
constexpr const char* kWantCol2[] = {"ZTPRICE", "DTPRICE", "DELAYMIN", "PREVOL",
                                     "YIELD",   "ZANGSU",  "SPECTYPE", "WTB"};
// The recently viewed request leaves out the last ("WTB").
constexpr size_t kHistoryWantCol2 = std::size(kWantCol2) - 1;

// A history entry of these markets is served by the main host.
constexpr int64_t kMainMarkets[] = {0, 1, 2, -1};

// A recently viewed cycle whose send and last answer lie further apart, or
// whose send lies further back, is stale (seconds).
constexpr int64_t kStaleGap = 3;
constexpr int64_t kStaleAge = 10;

constexpr int64_t kRiseSpeedColumn = 46;
constexpr int32_t kAscending = 2;
constexpr float kFlatF = 0.00001f;

constexpr CKey kErrCode("ERR_CODE");
constexpr CKey kKeyData("KEY_DATA");
constexpr CKey kZqCode("ZQCODE");
constexpr CKey kZqSetcode("ZQSETCODE");
constexpr CKey kZqName("ZQNAME");
constexpr CKey kTarget("TARGET");

CValue Names(const char* const* ppNames, size_t nCount) {
    CValue list = CValue::Array(nCount);
    for (size_t i = 0; i < nCount; ++i)
        list.Append(CValue::Text(ppNames[i]));
    return list;
}

int64_t Now() {
    return platform::CurrentClock().WallSeconds();
}

// --- One security of a parsed 4651/4652 answer ---------------------------------

// The answer fields the lists read, by their names in the answer's header.
enum Field {
    kFSetcode,
    kFCode,
    kFName,
    kFClose,
    kFOpen,
    kFMax,
    kFMin,
    kFNow,
    kFVol,
    kFLb,
    kFAmount,
    kFZgb,
    kFActive,
    kFMgsy,
    kFMgjzc,
    kFLead,
    kFZsz,
    kFSyl,
    kFPreVol,
    kFVolIn,
    kFClear,
    kFNowVol,
    kFHsl,
    kFFlag,
    kFXsflag,
    kFZangsu,
    kFSpec,
    kFWtb,
    kFieldCount
};
constexpr const char* kFieldNames[kFieldCount] = {
    "ZQSETCODE", "ZQCODE", "ZQNAME", "CLOSE",  "OPEN",          "MAX",           "MIN",
    "NOW",       "VOL",    "LB",     "AMOUNT", "ZGB",           "ACTIVECAPITAL", "MGSY",
    "MGJZC",     "LEAD",   "ZSZ",    "SYL",    "PreVolInStock", "VolInStock",    "ClearPrice",
    "NOWVOL",    "HSL",    "FLAG",   "XSFLAG", "ZANGSU",        "SPECTYPE",      "WTB"};
// An answer without the decimals field has prices with two.
constexpr int64_t kAbsentDecimals = 2;

// The position of each field in a header; -1 for a field it lacks.
class FieldPositions {
public:
    explicit FieldPositions(const CValue& header) {
        m_at.fill(-1);
        for (size_t i = 0; i < header.Count(); ++i) {
            const CValue& name = header.At(i);
            if (name.Kind() != platform::ValueKind::kText) continue;
            for (int f = 0; f < kFieldCount; ++f) {
                if (m_at[f] < 0 && name.AsText() == kFieldNames[f]) m_at[f] = static_cast<int>(i);
            }
        }
    }
    // The field of a security: null when the header lacks it or the
    // security's element is too short to hold it.
    const CValue& Of(const CValue& element, Field f) const {
        static const CValue s_none;
        const int n = m_at[f];
        if (n < 0 || static_cast<size_t>(n) >= element.Count()) return s_none;
        return element.At(static_cast<size_t>(n));
    }
    float Float(const CValue& element, Field f) const {
        return static_cast<float>(qimcfg::EntryFloat(Of(element, f)));
    }
    int64_t Int(const CValue& element, Field f, int64_t nAbsent = 0) const {
        const CValue& v = Of(element, f);
        return v.IsNull() ? nAbsent : qimcfg::EntryInteger(v);
    }
    std::string Text(const CValue& element, Field f) const {
        const CValue& v = Of(element, f);
        return v.Kind() == platform::ValueKind::kText ? v.AsText() : std::string();
    }

private:
    std::array<int, kFieldCount> m_at{};
};

CValue Real(float f) {
    return CValue::Real(static_cast<double>(f));
}

// Writes the values of one security into the row (the name is the
// caller's: the two answers name it differently).
void FillSecurity(CValue* pRow, const FieldPositions& at, const CValue& e) {
    const float fClose = at.Float(e, kFClose);
    const float fNowSent = at.Float(e, kFNow);
    // No trade yet: the previous close stands in for the latest price.
    const float fPrice = fNowSent > -kFlatF && fNowSent < kFlatF ? fClose : fNowSent;
    const float fMax = at.Float(e, kFMax);
    const float fMin = at.Float(e, kFMin);
    float fZd = 0, fZdf = 0, fZf = 0;
    if (fClose > 0 && fPrice > 0) {
        fZd = fPrice - fClose;
        fZdf = fZd / fClose;
        fZf = (fMax - fMin) * 100 / fClose;
    }
    const float fMgjzc = at.Float(e, kFMgjzc);
    const float fBookPrice = fPrice < kFlatF ? fClose : fPrice;
    const float fSjing = fBookPrice > kFlatF && fMgjzc > kFlatF ? fBookPrice / fMgjzc : 0;
    const float fActive = at.Float(e, kFActive);
    const float fLtsz = (fPrice > kFlatF ? fPrice : fClose) * fActive;

    CValue& row = *pRow;
    row.Set(kZqCode, CValue::Text(at.Text(e, kFCode)));
    row.Set(kZqSetcode, CValue::Integer(at.Int(e, kFSetcode)));
    row.Set("ZQFLAG", CValue::Integer(at.Int(e, kFFlag)));
    row.Set("CLOSE", Real(fClose));
    row.Set("OPEN", Real(at.Float(e, kFOpen)));
    row.Set("ZD", Real(fZd));
    row.Set("ZDF", Real(fZdf));
    row.Set("ZF", Real(fZf));
    row.Set("ZSZ", Real(at.Float(e, kFZsz)));
    row.Set("SYL", Real(at.Float(e, kFSyl)));
    row.Set("HSL", Real(at.Float(e, kFHsl)));
    row.Set("ClearPrice", Real(at.Float(e, kFClear)));
    row.Set("ZANGSU", Real(at.Float(e, kFZangsu)));
    row.Set("WTB", Real(at.Float(e, kFWtb)));
    row.Set("XSFLAG", CValue::Integer(at.Int(e, kFXsflag, kAbsentDecimals)));
    row.Set("NOW", Real(fPrice));
    row.Set("LB", Real(at.Float(e, kFLb)));
    row.Set("MAX", Real(fMax));
    row.Set("MIN", Real(fMin));
    // The volume is a count: kept whole.
    row.Set("VOL", CValue::Real(static_cast<double>(at.Int(e, kFVol))));
    row.Set("NOWVOL", Real(at.Float(e, kFNowVol)));
    row.Set("AMOUNT", Real(at.Float(e, kFAmount)));
    row.Set("LTGB", Real(fActive));
    row.Set("ZGB", Real(at.Float(e, kFZgb)));
    row.Set("MGSY", Real(at.Float(e, kFMgsy)));
    row.Set("MGJZC", Real(fMgjzc));
    row.Set("PreVolInStock", Real(at.Float(e, kFPreVol)));
    row.Set("VolInStock", Real(at.Float(e, kFVolIn)));
    row.Set("WFSY", Real(at.Float(e, kFLead)));
    row.Set("NHSY", Real(fNowSent));
    row.Set("SPECTYPE", CValue::Integer(at.Int(e, kFSpec)));
    row.Set("SJING", Real(fSjing));
    row.Set("LTSZ", Real(fLtsz));
}

std::string WithoutNul(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), '\0'), text.end());
    return text;
}

}  // namespace

bool QimMultiStockDataSource::WillExit() const {
    return m_pAppDelegate != nullptr && m_pAppDelegate->m_bwillexitflag();
}

void QimMultiStockDataSource::CallBlock() {
    if (!m_block) return;
    const Block block = m_block;
    block();
}

// --- Requests -------------------------------------------------------------------

void QimMultiStockDataSource::FetchInfo(Block block) {
    TK_CHECK_MAIN_THREAD();
    if (WillExit()) return;
    m_block = std::move(block);
    m_bSysFetchedFlag = false;
    switch (m_nStockType) {
        case kKindRanking:
            fetchStock();
            break;
        case kKindBlock:
            fetchBlockStock();
            break;
        case kKindHistory:
            fetchHistoryStock();
            break;
        case kKindNewShares:
            fetchXgStock();
            break;
        default:
            break;
    }
}

void QimMultiStockDataSource::RefetchSfChannel() {
    if (m_pAppDelegate == nullptr) return;
    EComm* pComm = m_pAppDelegate->GetsfHqHostComm();
    if (pComm == nullptr) return;
    // A channel got only now is joined, so that its answers reach the source.
    if (pComm != m_pSfHqComm) m_nSfWindIndex = Register(pComm);
    m_pSfHqComm = pComm;
}

void QimMultiStockDataSource::SendOnZoneChannel(const std::string& body, int32_t nReqIndex) {
    if (!m_cellData) return;
    if (qimcfg::TextInt32(m_cellData->hostType()) == 0) {
        // The channel refuses a send before its login by itself.
        if (m_pHqComm != nullptr)
            m_pHqComm->AsyncSendData(body.data(), body.size(), static_cast<int16_t>(m_nWindIndex),
                                     static_cast<int16_t>(nReqIndex));
        return;
    }
    if (m_pSfHqComm != nullptr && m_pSfHqComm->m_bloginflag()) {
        m_pSfHqComm->AsyncSendData(body.data(), body.size(), static_cast<int16_t>(m_nSfWindIndex),
                                   static_cast<int16_t>(nReqIndex));
        return;
    }
    RefetchSfChannel();
}

void QimMultiStockDataSource::fetchStock() {
    TK_CHECK_MAIN_THREAD();
    if (!m_cellData) return;
    const int32_t nDomain = qimcfg::TextInt32(m_cellData->domain());
    if (nDomain < 0) return;
    SessionMgrBridge* pBridge =
        m_pAppDelegate != nullptr ? m_pAppDelegate->GetSessionMgr() : nullptr;
    if (pBridge == nullptr) return;
    CValue ask = CValue::Dictionary();
    ask.Set("SetDomain", CValue::Integer(nDomain));
    ask.Set("SubCode", CValue::Text(m_cellData->subcode()));
    ask.Set("ColType", CValue::Integer(qimcfg::TextInt32(m_cellData->sortColID())));
    ask.Set("Startxh", CValue::Integer(m_startIndex));
    ask.Set("WantNum", CValue::Integer(m_nWantNum >= 1 ? m_nWantNum
                                                       : qimcfg::TextInt32(m_cellData->showNum())));
    ask.Set("SortType", CValue::Integer(qimcfg::TextInt32(m_cellData->sortType())));
    ask.Set("WantCol", Names(kWantCol, std::size(kWantCol)));
    ask.Set("WantCol2", Names(kWantCol2, std::size(kWantCol2)));
    const CValue body = pBridge->GetMultiHQData(ask);
    if (body.AsText().empty()) return;
    SendOnZoneChannel(body.AsText(), kFuncRanking);
}

std::string QimMultiStockDataSource::getBlockReq() const {
    if (!m_cellData) return QimBlockRankingRequest(0, false, false, false);
    const bool bRiseSpeedColumn =
        std::any_of(m_columnArray.begin(), m_columnArray.end(),
                    [](const ZXGColumn& c) { return c.colid == kRiseSpeedColumn; });
    return QimBlockRankingRequest(qimcfg::TextInt32(m_cellData->blockType()),
                                  qimcfg::TextInt32(m_cellData->sortType()) == kAscending,
                                  qimcfg::TextInt32(m_cellData->sortColID()) == kRiseSpeedColumn,
                                  bRiseSpeedColumn);
}

void QimMultiStockDataSource::fetchBlockStock() {
    TK_CHECK_MAIN_THREAD();
    SendOnZoneChannel(getBlockReq(), kFuncBlock);
}

std::string QimMultiStockDataSource::getXgsgReq() {
    return QimNewShareRequest();
}

void QimMultiStockDataSource::fetchXgStock() {
    TK_CHECK_MAIN_THREAD();
    m_array.clear();
    if (m_pHqComm == nullptr) return;
    const std::string body = getXgsgReq();
    m_pHqComm->AsyncSendData(body.data(), body.size(), static_cast<int16_t>(m_nWindIndex),
                             static_cast<int16_t>(kFuncNewShares));
}

void QimMultiStockDataSource::fetchHistoryStock() {
    TK_CHECK_MAIN_THREAD();
    if (WillExit()) return;
    if (m_nHisNum > 0) {
        const bool bStale =
            m_nLastSendTime - m_nLastRecvTime > kStaleGap || Now() - m_nLastSendTime > kStaleAge;
        // A stale cycle is written off one answer per refresh; the last one
        // written off, the list is asked for anew.
        if (bStale && --m_nHisNum > 0) return;
    }
    m_nLastSendTime = 0;
    m_nLastRecvTime = 0;
    FrameConfigInfo* pFci = m_pAppDelegate != nullptr ? m_pAppDelegate->fci() : nullptr;
    const CValue saved = pFci != nullptr ? pFci->getTabPersistents(kHistoryTab) : CValue();
    const size_t nSaved = saved.IsArray() ? saved.Count() : 0;
    m_totalNum = static_cast<int64_t>(nSaved);
    m_array.clear();

    // The securities of each host.
    std::array<CValue, 2> secu = {CValue::Array(), CValue::Array()};
    for (size_t i = 0; i < nSaved; ++i) {
        const CValue& entry = saved.At(i);
        if (!entry.IsDictionary()) continue;
        const int64_t nMarket = qimcfg::EntryInteger(entry.Get(kZqSetcode));
        const int nTarget = std::find(std::begin(kMainMarkets), std::end(kMainMarkets), nMarket) !=
                                    std::end(kMainMarkets)
                                ? 0
                                : 1;
        CValue row = entry.DeepCopy();
        row.Set(kTarget, CValue::Integer(nTarget));
        m_array.push_back(std::move(row));
        CValue key = CValue::Dictionary();
        key.Set(kZqCode, entry.Get(kZqCode));
        key.Set(kZqSetcode, entry.Get(kZqSetcode));
        secu[static_cast<size_t>(nTarget)].Append(std::move(key));
    }

    m_nHisNum = (secu[0].Count() > 0 ? 1 : 0) + (secu[1].Count() > 0 ? 1 : 0);
    SessionMgrBridge* pBridge =
        m_pAppDelegate != nullptr ? m_pAppDelegate->GetSessionMgr() : nullptr;
    for (int nTarget = 0; nTarget < 2; ++nTarget) {
        if (secu[static_cast<size_t>(nTarget)].Count() == 0) continue;
        CValue ask = CValue::Dictionary();
        ask.Set("WantCol", Names(kWantCol, std::size(kWantCol)));
        ask.Set("WantCol2", Names(kWantCol2, kHistoryWantCol2));
        ask.Set("Secu", secu[static_cast<size_t>(nTarget)]);
        const CValue body = pBridge != nullptr ? pBridge->GetCombHQData(ask) : CValue();
        if (body.AsText().empty()) {
            --m_nHisNum;
            continue;
        }
        EComm* pComm = nTarget == 0 ? m_pHqComm : m_pSfHqComm;
        if (pComm == nullptr || !pComm->m_bloginflag()) {
            if (nTarget == 1) RefetchSfChannel();
            --m_nHisNum;
            continue;
        }
        const int32_t nObj = nTarget == 0 ? m_nWindIndex : m_nSfWindIndex;
        const int32_t nReq = kFuncComb + kHostIndexStep * nTarget;
        if (pComm->AsyncSendData(body.AsText().data(), body.AsText().size(),
                                 static_cast<int16_t>(nObj), static_cast<int16_t>(nReq)))
            m_nLastSendTime = Now();
        else
            --m_nHisNum;
    }
    if (m_nHisNum < 1) CallBlock();
}

// --- Answers --------------------------------------------------------------------

void QimMultiStockDataSource::OnReceiveData(int32_t nFunc, int32_t nReqIndex,
                                            const HqResultData& result) {
    TK_CHECK_MAIN_THREAD();
    if (result.resultStat <= 0 || WillExit()) return;
    CValue answer = CValue::Dictionary();
    answer.Set(kErrCode, CValue::Integer(0));
    answer.Set(kKeyData, CValue::Bytes(result.resultData));
    using Handler = void (QimMultiStockDataSource::*)(const CValue&, const CValue&);
    // The 4651 and 4652 answers go through the bridge's parser, which hands
    // the parsed answer back.
    auto parse = [this, &answer](Handler pfn, CValue option) {
        SessionMgrBridge* pBridge =
            m_pAppDelegate != nullptr ? m_pAppDelegate->GetSessionMgr() : nullptr;
        if (pBridge == nullptr) return;
        platform::TWeakPtr<QimMultiStockDataSource> weak(this);
        auto cb = qim::bridge::SessionCallParam::MakeCall(
            [weak, pfn](CValue* pAnswer, CValue* pOption) {
                QimMultiStockDataSource* p = weak.Get();
                if (p == nullptr || pAnswer == nullptr) return;
                (p->*pfn)(*pAnswer, pOption != nullptr ? *pOption : CValue());
            },
            std::move(option));
        pBridge->OnCombHQRecive(&answer, cb);
    };
    switch (nFunc) {
        case kFuncComb:
            parse(&QimMultiStockDataSource::OnGetCombHQ,
                  CValue::Text(std::to_string((nReqIndex - kFuncComb) / kHostIndexStep)));
            break;
        case kFuncRanking:
            parse(&QimMultiStockDataSource::OnGetMultiHQ, CValue());
            break;
        case kFuncBlock:
            OnReciveGgBk(answer, CValue());
            break;
        case kFuncNewShares:
            OnReciveXgsg(answer, CValue());
            break;
        default:
            break;
    }
}

void QimMultiStockDataSource::OnGetMultiHQ(const CValue& answer, const CValue& option) {
    (void)option;
    TK_CHECK_MAIN_THREAD();
    m_bSysFetchedFlag = true;
    const CValue& data = answer.Get(kKeyData);
    if (qimcfg::EntryInteger(answer.Get(kErrCode)) == 0 && data.IsArray() && data.Count() > 0) {
        const size_t nSecurities = data.Count() - 1;
        m_totalNum = static_cast<int64_t>(nSecurities);
        if (nSecurities == 0) {
            // Past the end of the list: the page keeps the rows it had.
            m_bTailFlag = true;
        } else {
            m_bTailFlag = false;
            m_array.clear();
            m_array.reserve(nSecurities);
            const FieldPositions at(data.At(0));
            for (size_t i = 1; i < data.Count(); ++i) {
                const CValue& e = data.At(i);
                CValue row = CValue::Dictionary(40);
                FillSecurity(&row, at, e);
                const std::string name = at.Text(e, kFName);
                if (!name.empty()) row.Set(kZqName, CValue::Text(name));
                m_array.push_back(std::move(row));
            }
        }
    }
    CallBlock();
}

void QimMultiStockDataSource::OnGetCombHQ(const CValue& answer, const CValue& option) {
    TK_CHECK_MAIN_THREAD();
    m_bSysFetchedFlag = true;
    m_nLastRecvTime = Now();
    if (qimcfg::EntryInteger(answer.Get(kErrCode)) == 0) {
        const int64_t nTarget = qimcfg::EntryInteger(option);
        const CValue& data = answer.Get(kKeyData);
        const size_t nCount = data.IsArray() ? data.Count() : 0;
        ZQNameCache& names = ZQNameCache::sharedInstance();
        const FieldPositions at(nCount > 0 ? data.At(0) : CValue());
        for (size_t i = 1; i < nCount; ++i) {
            const CValue& e = data.At(i);
            const std::string code = at.Text(e, kFCode);
            const int64_t nMarket = at.Int(e, kFSetcode);
            auto it = std::find_if(m_array.begin(), m_array.end(), [&](const CValue& row) {
                const CValue& rowCode = row.Get(kZqCode);
                return rowCode.Kind() == platform::ValueKind::kText &&
                       WithoutNul(rowCode.AsText()) == code &&
                       qimcfg::EntryInteger(row.Get(kZqSetcode)) == nMarket &&
                       qimcfg::EntryInteger(row.Get(kTarget)) == nTarget;
            });
            if (it == m_array.end()) continue;
            FillSecurity(&*it, at, e);
            const std::string name = at.Text(e, kFName);
            const uint64_t nSetcode = static_cast<uint64_t>(nMarket);
            if (!name.empty()) {
                it->Set(kZqName, CValue::Text(name));
            } else if (std::optional<std::string> cached = names.GetZQName(code, nSetcode)) {
                it->Set(kZqName, CValue::Text(*cached));
            }
            names.UpdateZQInfo(code, nSetcode, name);
        }
        names.flush();
    }
    if (m_nHisNum-- <= 1) CallBlock();
}

void QimMultiStockDataSource::OnReciveGgBk(const CValue& answer, const CValue& option) {
    (void)option;
    TK_CHECK_MAIN_THREAD();
    m_bSysFetchedFlag = true;
    const CValue& data = answer.Get(kKeyData);
    if (qimcfg::EntryInteger(answer.Get(kErrCode)) != 0 || data.AsText().empty()) {
        CallBlock();
        return;
    }
    const std::optional<QimBlockRanking> ranking = QimReadBlockRanking(QimByteSpan(data.AsText()));
    if (!ranking) return;
    // The count stands even for blocks that give no row.
    m_totalNum = ranking->nCount;
    const bool bRiseSpeed =
        std::any_of(m_columnArray.begin(), m_columnArray.end(),
                    [](const ZXGColumn& c) { return c.colid == kRiseSpeedColumn; });
    size_t nWritten = 0;
    for (const std::array<QimBlockRecord, 2>& pair : ranking->blocks) {
        const QimBlockRecord& block = pair[0];
        const QimBlockRecord& lead = pair[1];
        const std::string name = QimUtil::F(block.name).value_or("");
        const std::string leadName = QimUtil::F(lead.name).value_or("");
        if (name.empty() || block.code.empty() || lead.code.empty() || leadName.empty()) continue;
        const float fChange = block.fClose > kFlatF && block.fNow > kFlatF
                                  ? (block.fNow - block.fClose) * 100 / block.fClose
                                  : 0.0f;
        CValue row = CValue::Dictionary(6);
        row.Set(kZqName, CValue::Text(name));
        row.Set(kZqCode, CValue::Text(block.code));
        row.Set(kZqSetcode, CValue::Integer(block.nMarket));
        row.Set("ZDF", Real(fChange / 100));
        row.Set("ZANGSU", Real(bRiseSpeed ? block.fZangsu : 0.0f));
        row.Set("LINGZHANGGU", CValue::Text(leadName));
        if (nWritten < m_array.size())
            m_array[nWritten] = std::move(row);
        else
            m_array.push_back(std::move(row));
        ++nWritten;
    }
    m_array.resize(nWritten);
    CallBlock();
}

void QimMultiStockDataSource::OnReciveXgsg(const CValue& answer, const CValue& option) {
    (void)option;
    TK_CHECK_MAIN_THREAD();
    m_bSysFetchedFlag = true;
    const CValue& data = answer.Get(kKeyData);
    if (qimcfg::EntryInteger(answer.Get(kErrCode)) == 0 && !data.AsText().empty()) {
        const std::vector<QimNewShareRow> rows = QimReadNewShares(QimByteSpan(data.AsText()));
        // Last record first.
        for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
            CValue row = CValue::Array(kNewShareTexts);
            for (const std::string& text : *it)
                row.Append(CValue::Text(text));
            m_array.push_back(std::move(row));
        }
    }
    CallBlock();
}
