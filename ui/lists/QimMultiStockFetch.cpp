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
#include "ui/lists/QimListKeys.h"
#include "ui/lists/QimListRows.h"
#include "ui/lists/QimMultiStockDataSource.h"
#include "ui/quote/EComm.h"
#include "ui/quote/QimBytes.h"
#include "ui/quote/hub/QIMCoreSDKDelegate.h"
#include "ui/util/QimUtil.h"

using namespace qimlist::keys;

using platform::CKey;
using platform::CValue;

namespace {

using qimlist::kWantCol;
using qimlist::kWantCol2;
using qimlist::Names;
// The recently viewed request leaves out the last ("WTB").
constexpr size_t kHistoryWantCol2 = std::size(kWantCol2) - 1;

// A history entry of these markets is served by the main host.
constexpr int64_t kMainMarkets[] = {0, 1, 2, -1};

// A recently viewed cycle whose send and last answer lie further apart, or
// whose send lies further back, is stale (seconds).
constexpr int64_t kFetchStaleGap = 3;
constexpr int64_t kFetchStaleAge = 10;

constexpr int64_t kRiseSpeedColumn = 46;
constexpr int32_t kAscending = 2;
// Prices at or below this count as absent in OnReciveGgBk, which keeps the change calculation from
// dividing by a previous close of 0.
constexpr float kFlatF = 0.00001f;

// Whole seconds, the unit of kFetchStaleGap and kFetchStaleAge, so the send and receive times can
// be compared with them directly.
int64_t FetchNow() {
    return platform::CurrentClock().WallSeconds();
}

CValue Real(float f) {
    return CValue::Real(static_cast<double>(f));
}

using qimlist::FieldPositions;
using qimlist::FillSecurity;
using qimlist::kFCode;
using qimlist::kFName;
using qimlist::kFSetcode;

// Removes zero bytes anywhere in the text, so that a saved security code carrying them still
// compares equal to the code in an answer.
std::string WithoutNul(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), '\0'), text.end());
    return text;
}

}  // namespace

// Without a service object this reads false, so passing this test does not mean m_pAppDelegate can
// be used; the request methods test the pointer again.
bool QimMultiStockDataSource::WillExit() const {
    return m_pAppDelegate != nullptr && m_pAppDelegate->m_bwillexitflag();
}

void QimMultiStockDataSource::CallBlock() {
    if (!m_block) return;
    // The block may call FetchInfo, which assigns m_block; calling the member directly would then
    // replace the function object while it is still running.
    const Block block = m_block;
    block();
}

// --- Requests -------------------------------------------------------------------

void QimMultiStockDataSource::FetchInfo(Block block) {
    TK_CHECK_MAIN_THREAD();
    if (WillExit()) return;
    // The block has to be stored before the dispatch: fetchHistoryStock calls it before returning
    // when no answer is outstanding. In that case the block runs with m_bSysFetchedFlag still
    // false, since only the answer handlers set it. A list kind outside the four keeps the block
    // but sends nothing.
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

// When no channel is returned, the old pointer and object index stay as they are. The index
// belongs to one channel's registry, so m_nSfWindIndex and m_pSfHqComm have to change together.
void QimMultiStockDataSource::RefetchSfChannel() {
    if (m_pAppDelegate == nullptr) return;
    EComm* pComm = m_pAppDelegate->GetsfHqHostComm();
    if (pComm == nullptr) return;
    // A channel got only now is joined, so that its answers reach the source.
    if (pComm != m_pSfHqComm) m_nSfWindIndex = Register(pComm);
    m_pSfHqComm = pComm;
}

// The object index must come from the registry of the channel used: m_nWindIndex for the main one,
// m_nSfWindIndex for the extended one. Nothing is queued; a body that cannot go out now is lost,
// and the page's next refresh builds a new one.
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
    // Reached with no extended channel or one not logged in. Only the channel is renewed here; the
    // body is not sent even if the new channel could take it.
    RefetchSfChannel();
}

// Turns the zone's texts and the paging state into a dictionary, lets the bridge encode it and
// sends the result on the zone's channel. A missing zone, a negative domain, no bridge or an empty
// body ends the request without calling the block.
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
    // A wanted number of 1 or more wins over the zone's own. With m_nWantNum at its initial -1 and
    // a showNum of "20", 20 rows are asked for; with m_nWantNum 50, 50 are. GetPageSie is
    // documented with the same rule, so the two must agree.
    ask.Set("WantNum", CValue::Integer(m_nWantNum >= 1 ? m_nWantNum
                                                       : qimcfg::TextInt32(m_cellData->showNum())));
    ask.Set("SortType", CValue::Integer(qimcfg::TextInt32(m_cellData->sortType())));
    ask.Set("WantCol", Names(kWantCol, std::size(kWantCol)));
    ask.Set("WantCol2", Names(kWantCol2, std::size(kWantCol2)));
    const CValue body = pBridge->GetMultiHQData(ask);
    if (body.AsText().empty()) return;
    SendOnZoneChannel(body.AsText(), kFuncRanking);
}

// The last two flags are independent: one says the list is sorted by column 46, the other that
// column 46 is among the displayed columns. A sortType of "2" with a sortColID of "46" sets both
// the ascending and the sort flag. Without a zone the body is a default one, which
// SendOnZoneChannel then does not send.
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
    // OnReciveXgsg appends to m_array and does not empty it, so the old rows must go before the
    // request. They go even when there is no main channel to send on.
    m_array.clear();
    if (m_pHqComm == nullptr) return;
    const std::string body = getXgsgReq();
    // New shares are asked for on the main channel whatever the zone's hostType says, so
    // SendOnZoneChannel is not used.
    m_pHqComm->AsyncSendData(body.data(), body.size(), static_cast<int16_t>(m_nWindIndex),
                             static_cast<int16_t>(kFuncNewShares));
}

// Builds the rows from the saved list first, in saved order, then sends up to one request per
// host. OnGetCombHQ later fills quotes into these rows and adds none. m_nHisNum counts the answers
// still awaited; the block runs when the last one arrives, or at the end of this method if nothing
// could be sent.
void QimMultiStockDataSource::fetchHistoryStock() {
    TK_CHECK_MAIN_THREAD();
    if (WillExit()) return;
    if (m_nHisNum > 0) {
        const bool bStale = m_nLastSendTime - m_nLastRecvTime > kFetchStaleGap ||
                            FetchNow() - m_nLastSendTime > kFetchStaleAge;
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
        // Host 0 is the main one, host 1 the extended one. Market 1 is in kMainMarkets and gives
        // 0; market 31 is not and gives 1.
        const int nTarget = std::find(std::begin(kMainMarkets), std::end(kMainMarkets), nMarket) !=
                                    std::end(kMainMarkets)
                                ? 0
                                : 1;
        // The row later receives the host number and the quote fields; a deep copy keeps these out
        // of the saved entry.
        CValue row = entry.DeepCopy();
        row.Set(kTarget, CValue::Integer(nTarget));
        m_array.push_back(std::move(row));
        CValue key = CValue::Dictionary();
        key.Set(kZqCode, entry.Get(kZqCode));
        key.Set(kZqSetcode, entry.Get(kZqSetcode));
        secu[static_cast<size_t>(nTarget)].Append(std::move(key));
    }

    // One answer is expected per host that has securities, and every request that fails below
    // takes its own off again. With securities on both hosts and the extended channel not logged
    // in, the count goes from 2 to 1 and the block waits for the main answer alone.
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
        // Both channels are tested for login here, because a request that does not go out must
        // also be taken off m_nHisNum.
        if (pComm == nullptr || !pComm->m_bloginflag()) {
            if (nTarget == 1) RefetchSfChannel();
            --m_nHisNum;
            continue;
        }
        const int32_t nObj = nTarget == 0 ? m_nWindIndex : m_nSfWindIndex;
        // The host is carried in the request index: 4651 for the main host, 14651 for the extended
        // one. Both fit the 16-bit index of AsyncSendData; OnReceiveData recovers the host from
        // the echoed value.
        const int32_t nReq = kFuncComb + kHostIndexStep * nTarget;
        if (pComm->AsyncSendData(body.AsText().data(), body.AsText().size(),
                                 static_cast<int16_t>(nObj), static_cast<int16_t>(nReq)))
            m_nLastSendTime = FetchNow();
        else
            --m_nHisNum;
    }
    // No answer will come to trigger the block, as with an empty saved list or when both sends
    // failed, so the page is told now.
    if (m_nHisNum < 1) CallBlock();
}

// --- Answers --------------------------------------------------------------------

void QimMultiStockDataSource::OnReceiveData(int32_t nFunc, int32_t nReqIndex,
                                            const HqResultData& result) {
    TK_CHECK_MAIN_THREAD();
    // An answer dropped here does not lower m_nHisNum; for a recently viewed request that is left
    // to a later fetchHistoryStock.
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
        // The callback holds a weak pointer, so a source that has gone by the time the bridge
        // calls back is skipped instead of being used.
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
    // The function number alone picks the handler, as both recently viewed requests share 4651.
    // The index only yields the host: (14651 - 4651) / 10000 is 1, (4651 - 4651) / 10000 is 0.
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
        // Element 0 holds the field names, not a security, so an answer of 21 elements carries 20
        // securities.
        const size_t nSecurities = data.Count() - 1;
        // Written directly and not through setTotalNum, which would replace the held rows by empty
        // dictionaries when the number differs.
        m_totalNum = static_cast<int64_t>(nSecurities);
        if (nSecurities == 0) {
            // Past the end of the list: the page keeps the rows it had.
            m_bTailFlag = true;
        } else {
            m_bTailFlag = false;
            m_array.clear();
            m_array.reserve(nSecurities);
            // Values are found through the names in element 0, so the code does not depend on the
            // order of the columns in the answer.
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
    // Also reached after an error or an unusable answer; rows and total are then unchanged.
    CallBlock();
}

void QimMultiStockDataSource::OnGetCombHQ(const CValue& answer, const CValue& option) {
    TK_CHECK_MAIN_THREAD();
    m_bSysFetchedFlag = true;
    m_nLastRecvTime = FetchNow();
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
            // The two hosts answer separately, so rows are matched by code, market and host and
            // not by position. A security whose row is no longer in m_array is passed over.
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
    // The test uses the count before it is lowered: at 2 the block waits for the other host, at 1
    // it runs. It also runs for an answer that arrives after Reset has set the count to 0.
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
    // The same test on column 46 as in getBlockReq, which asks for the value; the two must stay
    // alike. Without that column, 0 is stored.
    const bool bRiseSpeed =
        std::any_of(m_columnArray.begin(), m_columnArray.end(),
                    [](const ZXGColumn& c) { return c.colid == kRiseSpeedColumn; });
    size_t nWritten = 0;
    for (const std::array<QimBlockRecord, 2>& pair : ranking->blocks) {
        const QimBlockRecord& block = pair[0];
        const QimBlockRecord& lead = pair[1];
        const std::string name = QimUtil::F(block.name).value_or("");
        const std::string leadName = QimUtil::F(lead.name).value_or("");
        // Each pair is a block and its leading security; a pair lacking either name or either code
        // gives no row, so there can be fewer rows than m_totalNum.
        if (name.empty() || block.code.empty() || lead.code.empty() || leadName.empty()) continue;
        // A percentage, stored below as a fraction: a close of 10 and a price of 10.5 give 5, and
        // "ZDF" becomes 0.05. With either price absent the change is 0.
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
    // Rows are overwritten from the front, so the surplus of a longer earlier answer must be cut:
    // after 30 rows, an answer giving 20 leaves 10 to remove.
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
