// The candlestick container's bar requests (4654) and their answers.
#include <algorithm>
#include <string_view>

#include "SessionManager/XLog.h"
#include "platform/ThreadCheck.h"
#include "ui/candle/QimFxtView.h"
#include "ui/config/ConfigValues.h"
#include "ui/config/CustomSetting.h"
#include "ui/quote/EComm.h"
#include "ui/quote/QimBytes.h"
#include "ui/quote/hub/QimCoreWire.h"
#include "ui/quote/hub/QimQuoteChannels.h"

using platform::CValue;

namespace {

// Builds the bar requests for the shown security and for the series laid over it, sends them, and
// turns the answers into chart updates. A request leaves through Send, which files an option
// record under its sequence number; OnReceiveData finds that record again from the request index
// and passes both on. Forwarded answers enter at the same two handlers with their own option
// record. Before the chart is touched, an answer has to match the security it was asked for and
// the period and adjustment the chart has now, so late answers are dropped. The records and the
// chart are used on the main thread.
constexpr const char* kKeyErr = "ERR_CODE";
constexpr const char* kKeyData = "KEY_DATA";
constexpr const char* kKeyPeriod = "PERIOD";
constexpr const char* kKeyFq = "FQFLAG";
constexpr const char* kKeyReadNum = "READNUM";
constexpr const char* kKeyIndex = "INDEX";
constexpr const char* kKeySort = "sortindex";
constexpr const char* kKeyLay = "LAYZS";
constexpr const char* kKeyLayCode = "LAYCODE";
constexpr const char* kKeyLaySetcode = "LAYSETCODE";
constexpr const char* kKeyLayName = "LAYNAME";
// Splits a request index into kind and number: 4654 / 10000 is 0 for a refresh, 14654 / 10000 is 1
// for older bars, and the remainder is on the same 4654 base for both.
constexpr int32_t kKindDivisor = 10000;
constexpr int32_t kDrawExtra = 20;
constexpr int32_t kVertPages = 5;
constexpr int16_t kFundMarket = 33;
constexpr int16_t kUsMarket = 74;

// Reads text as well as numeric entries, because Send stores its numbers as text while ERR_CODE is
// an integer. An option that is not a dictionary gives 0.
int64_t OptionNumber(const CValue& option, const char* pszKey) {
    if (!option.IsDictionary()) return 0;
    const CValue& v = option.Get(pszKey);
    if (v.Kind() == platform::ValueKind::kText) return qimcfg::TextInteger(v.AsText());
    return qimcfg::EntryInteger(v);
}

// Send files records under this key and OnReceiveData looks them up with it, so both have to build
// it here.
std::string IndexKey(int64_t n) {
    return "index_" + std::to_string(n);
}

// The count field of a request is 16 bits wide; a plain cast would wrap. 70000 becomes 65535 and a
// negative count becomes 0.
uint16_t Clamp16(int64_t n) {
    return static_cast<uint16_t>(std::clamp<int64_t>(n, 0, UINT16_MAX));
}

// The option record of a forwarded answer as a value dictionary.
CValue OptionValue(const QimObjectDict* pOption) {
    CValue option;
    if (pOption == nullptr) return option;
    // A null pOption has already returned a null value, which OptionNumber reads as 0 for every
    // key. Here null entries are left out of the dictionary.
    option = CValue::Dictionary();
    for (const auto& [key, value] : *pOption) {
        if (!value.value().IsNull()) option.Set(key, value.value());
    }
    return option;
}

}  // namespace

// Returns the current number and then advances, so 1000 is still handed out and the next call
// gives 0. That makes 1001 distinct numbers, and the highest index, 14654 + 1000 = 15654, still
// fits the signed 16 bits Send casts to.
int32_t QimFxtView::NextRequestNumber() {
    CMutexLock lock(m_lock);
    const int32_t n = m_ndateindex;
    m_ndateindex = n >= kMaxRequestNumber ? 0 : n + 1;
    return n;
}

// Takes the larger of one read page (five in vertical mode) and the drawn bars plus 20. With 200
// per read and 100 drawn it is max(200, 120) = 200; with 300 drawn it is 320. The 64-bit
// arithmetic keeps the product from overflowing before the clamp.
uint16_t QimFxtView::RefreshCount() const {
    const EQimFxtView& c = *m_efxt;
    const int64_t nPer = c.m_bqimvertmode ? int64_t{c.m_PerReadNum} * kVertPages : c.m_PerReadNum;
    return Clamp16(std::max<int64_t>(nPer, int64_t{c.m_DrawNum} + kDrawExtra));
}

// Older bars are asked for five pages at a time whatever the mode: 200 per read gives 1000.
uint16_t QimFxtView::OlderCount() const {
    const EQimFxtView& c = *m_efxt;
    return Clamp16(
        std::max<int64_t>(int64_t{c.m_PerReadNum} * kVertPages, int64_t{c.m_DrawNum} + kDrawExtra));
}

std::string QimFxtView::BuildBody(uint32_t nStart, uint16_t nCount, bool* pSide) const {
    return BuildBody(m_zqcode, m_setcode, m_target == 1, nStart, nCount, pSide);
}

// Fills the request from the chart's current period, adjustment and multiple, so the body has to
// be built before any of them changes. pSide may be null when only the body is wanted; it is left
// untouched when the code is empty.
std::string QimFxtView::BuildBody(const std::string& code, int16_t nSetcode, bool bSide,
                                  uint32_t nStart, uint16_t nCount, bool* pSide) const {
    if (code.empty()) return {};
    const EQimFxtView& c = *m_efxt;
    FxtRequest r;
    const bool bL2 = m_SDKDelegate != nullptr && m_SDKDelegate->GetGgL2Hqflag();
    const bool bBrkf = m_custom && m_custom->bbrkfflag() != 0;
    r.nMarket = static_cast<int16_t>(HubSentMarket(nSetcode, bL2, bBrkf));
    // A JYSJJ security with the chart's m_bjzflag set is asked for under market 33 instead, which
    // replaces the market worked out above and forces the extended-market channel, whatever the
    // caller passed in bSide.
    if (m_SDKDelegate != nullptr && c.m_bjzflag && IsHsj(nSetcode) &&
        m_SDKDelegate->GetBreedTypeStr3(nSetcode, code) == "JYSJJ") {
        r.nMarket = kFundMarket;
        bSide = true;
    }
    r.code = code;
    r.nPeriod = static_cast<uint16_t>(c.periodIndex);
    // The multiple counts only for the two N-fold periods. With m_nmulnum at 10, kNMin sends 10,
    // while a weekly chart sends 1 even though the field still holds 10.
    const bool bMulti = c.periodIndex == static_cast<int32_t>(EFxtPeriod::kNMin) ||
                        c.periodIndex == static_cast<int32_t>(EFxtPeriod::kNDay);
    r.nMulnum = bMulti ? static_cast<uint16_t>(c.m_nmulnum) : 1;
    r.nStart = nStart;
    r.nCount = nCount;
    r.nFqFlag = static_cast<uint16_t>(c.fqFlag);
    r.nVolFlag = m_custom && m_custom->bvolTQ() != 0 ? 1 : 0;
    if (pSide != nullptr) *pSide = bSide;
    return FxtRequestBody(r);
}

std::string QimFxtView::RefreshBody() const {
    return BuildBody(0, RefreshCount(), nullptr);
}

std::string QimFxtView::OlderBody() const {
    return BuildBody(static_cast<uint32_t>(m_efxt->m_ReadNum), OlderCount(), nullptr);
}

// The result speaks for the main request alone. The overlay request follows with its own sequence
// number, and its failure is not reported.
bool QimFxtView::FetchFxtInfo() {
    TK_CHECK_MAIN_THREAD(false);
    bool bSide = false;
    const std::string body = BuildBody(0, RefreshCount(), &bSide);
    if (body.empty()) return false;
    const bool bSent = Send(kRefreshBase, body, bSide, CValue::Dictionary());
    FetchLayZs();
    return bSent;
}

// The overlay needs the setting switched on, a period and chart state that allow it, and a
// snapshot that names a series with a market of 0 or more. The outputs are written only on
// success.
bool QimFxtView::LayZsSecurity(std::string* pCode, int16_t* pSetcode) const {
    const EQimFxtView& c = *m_efxt;
    const EQimSinHqInfo& info = c.currInfo;
    if (!m_custom || m_custom->m_nautolayType_fxt() <= 0 || !c.IsLayPeriod() || !c.IsRightLay())
        return false;
    if (!info.zscode_fxt || info.zscode_fxt->empty() || info.zssetcode_fxt < 0) return false;
    *pCode = *info.zscode_fxt;
    *pSetcode = static_cast<int16_t>(info.zssetcode_fxt);
    return true;
}

bool QimFxtView::FetchLayZs() {
    std::string code;
    int16_t nSetcode = 0;
    if (!LayZsSecurity(&code, &nSetcode)) return false;
    bool bSide = false;
    // A series whose market IsHsj does not accept goes to the extended-market channel. The count
    // is the main series' refresh count, so both cover the same number of bars.
    const std::string body = BuildBody(code, nSetcode, !IsHsj(nSetcode), 0, RefreshCount(), &bSide);
    if (body.empty()) return false;
    CValue option = CValue::Dictionary();
    // This mark makes OnHQFxtRecive branch off to the overlay path. The request uses the refresh
    // base, so its index alone cannot tell it from a main refresh.
    option.Set(kKeyLay, CValue::Text("1"));
    option.Set(kKeyLayCode, CValue::Text(code));
    option.Set(kKeyLaySetcode, CValue::Text(std::to_string(nSetcode)));
    option.Set(kKeyLayName, CValue::Text(m_efxt->currInfo.zsname_fxt.value_or("")));
    return Send(kRefreshBase, body, bSide, std::move(option));
}

bool QimFxtView::SendOlderBars() {
    TK_CHECK_MAIN_THREAD(false);
    bool bSide = false;
    const std::string body =
        BuildBody(static_cast<uint32_t>(m_efxt->m_ReadNum), OlderCount(), &bSide);
    if (body.empty()) return false;
    CValue option = CValue::Dictionary();
    // The start position travels with the request, because m_ReadNum may have moved by the time
    // the answer comes; OnHQFxtRecive1 hands this value to the chart.
    option.Set(kKeyReadNum, CValue::Text(std::to_string(m_efxt->m_ReadNum)));
    return Send(kOlderBase, body, bSide, std::move(option));
}

bool QimFxtView::Send(int32_t nBase, const std::string& body, bool bSide, CValue option) {
    option.Set(kKeyPeriod, CValue::Text(std::to_string(m_efxt->periodIndex)));
    option.Set(kKeyFq, CValue::Text(std::to_string(m_efxt->fqFlag)));
    option.Set(kKeyIndex, CValue::Text(std::to_string(m_nlockindex)));
    const int32_t n = NextRequestNumber();
    option.Set(kKeySort, CValue::Text(std::to_string(n)));
    // The record is stored before the send, so that it is in place whenever the answer arrives. A
    // number that comes round again overwrites the record of its previous use.
    m_lsdatearr.Set(IndexKey(n), option);
    const int16_t nReq = static_cast<int16_t>(nBase + n);
    return QimSendOnViewChannel(QimViewChannels{g_pHqComm, nwindindex, g_psfHqComm, nsfwindindex},
                                !bSide, body, nReq, m_appDelegate, this);
}

// ---------------------------------------------------------------------------
// Answers.

void QimFxtView::OnReceiveData(int32_t nFuncId, int32_t nReqId, const HqResultData& result) {
    TK_CHECK_MAIN_THREAD();
    // A failed result or another function's answer stops here, before the record is looked up or
    // removed.
    if (result.resultStat <= 0 || nFuncId != kFxtFunc) return;
    // The request index is 16 bits on the wire.
    const int32_t nReq = static_cast<uint16_t>(nReqId);
    // Index 14660 gives the low part 4660, hence the key index_6, and kind 1, so it goes to the
    // older-bars handler. Index 4660 finds the same key but goes to the refresh handler.
    const int32_t nLow = nReq % kKindDivisor;
    const std::string key = IndexKey(nLow - kRefreshBase);
    // Held as a value and not by reference, because the entry is removed from m_lsdatearr before
    // the handlers read it.
    const CValue option = m_lsdatearr.Get(key);
    if (option.IsDictionary() && OptionNumber(option, kKeySort) + kRefreshBase != nLow) return;
    CValue answer = CValue::Dictionary();
    // Gives a direct answer the form of a forwarded one, so that ReadAnswerOf can take both; it
    // rejects any error code other than 0.
    answer.Set(kKeyErr, CValue::Integer(0));
    answer.Set(kKeyData, CValue::Bytes(result.resultData));
    // The record goes first: the parsers may send the next request.
    m_lsdatearr.Remove(key);
    switch (nReq / kKindDivisor) {
        case 0:
            OnHQFxtRecive(answer, option);
            break;
        case 1:
            OnHQFxtRecive1(answer, option);
            break;
        default:
            break;
    }
}

bool QimFxtView::ReadAnswer(const CValue& answer, FxtAnswer* pAnswer) const {
    if (!ReadAnswerOf(answer, m_zqcode, m_setcode, pAnswer)) return false;
    // The quote takes its identity from the container, not from the bytes of the answer. An answer
    // without a quote is left alone and still counts as read.
    if (pAnswer->bQuote) {
        pAnswer->quote.setcode = m_setcode;
        pAnswer->quote.gpcode = m_zqcode;
        pAnswer->quote.gpname = m_zqname;
    }
    return true;
}

// Parses with the chart's period of this moment, not the one the request was made for. After a
// switch the bars could be scaled wrongly, so each caller compares the recorded period before it
// uses them.
bool QimFxtView::ReadAnswerOf(const CValue& answer, const std::string& code, int16_t nSetcode,
                              FxtAnswer* pAnswer) const {
    if (!answer.IsDictionary() || answer.Count() == 0 || OptionNumber(answer, kKeyErr) != 0)
        return false;
    const std::string& data = answer.Get(kKeyData).AsText();
    if (data.empty()) return false;
    const std::span<const uint8_t> body = QimByteSpan(data);
    const std::string breed = m_SDKDelegate != nullptr
                                  ? std::string(m_SDKDelegate->GetBreedTypeStr3(nSetcode, code))
                                  : std::string();
    const int32_t nPeriod = m_efxt->periodIndex;
    using P = EFxtPeriod;
    // Weekly, monthly, quarterly and yearly answers are parsed with this flag set, all other
    // periods without it.
    const bool bHundreds =
        nPeriod == static_cast<int32_t>(P::kWeek) || nPeriod == static_cast<int32_t>(P::kMonth) ||
        nPeriod == static_cast<int32_t>(P::kQuarter) || nPeriod == static_cast<int32_t>(P::kYear);
    *pAnswer = ReadFxtAnswer(body, IsVolInStock(breed), bHundreds);
    // The security's own market: a substituted one (31, 33) is not ours.
    if (pAnswer->code != code || pAnswer->nMarket != nSetcode) return false;
    // A negative announced count is taken as 0, which keeps the cast below from turning it into a
    // huge number. A short body is only logged: with 300 announced and 280 read, the 280 bars are
    // still used.
    const int64_t nAnnounced = std::max<int16_t>(pAnswer->nCount, 0);
    if (static_cast<size_t>(nAnnounced) > pAnswer->bars.size())
        XLOG(qim::mobile::XLOG_WARN, 0, "bars: %d announced, %zu in the body", pAnswer->nCount,
             pAnswer->bars.size());
    return true;
}

void QimFxtView::OnHQFxtRecive(const CValue& answer, const CValue& option) {
    TK_CHECK_MAIN_THREAD();
    // Has to come first: ReadAnswer compares with the shown security and would reject the overlaid
    // series.
    if (OptionNumber(option, kKeyLay) != 0) {
        OnLayZsRecive(answer, option);
        return;
    }
    FxtAnswer a;
    if (!ReadAnswer(answer, &a)) return;
    // The user may have switched period or adjustment while the request was under way; these bars
    // would then be drawn under the wrong heading.
    if (m_efxt->periodIndex != OptionNumber(option, kKeyPeriod) ||
        m_efxt->fqFlag != OptionNumber(option, kKeyFq))
        return;
    m_efxt->setTheOffset(a.nOffset);
    m_efxt->showAnalyse(std::move(a.bars), a.bQuote ? a.quote : EQimSinHqInfo());
}

void QimFxtView::OnLayZsRecive(const CValue& answer, const CValue& option) {
    // The series named when it was asked for: a main answer in between
    // may have brought a snapshot that does not name it yet.
    const std::string& code = option.Get(kKeyLayCode).AsText();
    const auto nSetcode = static_cast<int16_t>(OptionNumber(option, kKeyLaySetcode));
    FxtAnswer a;
    if (code.empty() || !ReadAnswerOf(answer, code, nSetcode, &a)) return;
    if (m_efxt->periodIndex != OptionNumber(option, kKeyPeriod) ||
        m_efxt->fqFlag != OptionNumber(option, kKeyFq))
        return;
    // Works on a copy of the snapshot with the three overlay fields filled from the option record,
    // so the chart gets the name that belongs to these bars.
    EQimSinHqInfo info = m_efxt->currInfo;
    info.zscode_fxt = code;
    info.zssetcode_fxt = nSetcode;
    info.zsname_fxt = option.Get(kKeyLayName).AsText();
    m_efxt->showAnalyse_LayZs(std::move(a.bars), &info);
    // The main series was drawn before these bars came: the price scale
    // takes them in now.
    m_efxt->calIt();
    m_efxt->display11();
}

void QimFxtView::OnHQFxtRecive1(const CValue& answer, const CValue& option) {
    TK_CHECK_MAIN_THREAD();
    FxtAnswer a;
    if (!ReadAnswer(answer, &a)) return;
    // Unlike a refresh, an empty answer ends here and leaves the bars already held as they are.
    if (m_efxt->periodIndex != OptionNumber(option, kKeyPeriod) || a.bars.empty() ||
        m_efxt->fqFlag != OptionNumber(option, kKeyFq))
        return;
    m_efxt->setTheOffset(a.nOffset);
    m_efxt->updateKLine2(std::move(a.bars),
                         static_cast<int32_t>(OptionNumber(option, kKeyReadNum)));
}

void QimFxtView::OnHQFxtRecive(const QimObject& data, const QimObjectDict* pOption) {
    OnHQFxtRecive(data.value(), OptionValue(pOption));
}

void QimFxtView::OnHQFxtRecive1(const QimObject& data, const QimObjectDict* pOption) {
    OnHQFxtRecive1(data.value(), OptionValue(pOption));
}

// Exact, case-sensitive match. An empty breed, as ReadAnswerOf passes without a hub, gives false.
bool QimFxtView::IsVolInStock(const std::string& breed) {
    for (std::string_view b : {"QHZS", "MAINQH", "SIMPLEQH", "OTHERQH", "QQGG"})
        if (breed == b) return true;
    return false;
}

bool QimFxtView::IsRealGgHq() {
    return m_SDKDelegate != nullptr && m_SDKDelegate->GetGgL2Hqflag();
}

void QimFxtView::ResetL2flag(const std::string& code, int32_t nSetcode) {
    if (m_SDKDelegate == nullptr) return;
    const std::string breed(m_SDKDelegate->GetBreedTypeStr3(static_cast<int16_t>(nSetcode), code));
    auto ask = [&](const char* pszType) {
        CValue msg = CValue::Dictionary();
        msg.Set("MSGTYPE", CValue::Text(pszType));
        msg.Set("SETCODE", CValue::Integer(nSetcode));
        std::optional<CValue> answer = m_SDKDelegate->GetParms(msg);
        // No answer from the hub counts as no level 2.
        m_bLevel2 = answer && qimcfg::EntryInteger(answer->Get("RESULT")) != 0;
    };
    // The breed decides before the market: HKGG and HKQZ copy the hub's flag, the four listed
    // breeds ask the hub, and market 74 is looked at only after those. In any other case m_bLevel2
    // keeps its value.
    if (breed == "HKGG" || breed == "HKQZ") {
        m_bLevel2 = m_SDKDelegate->GetGgL2Hqflag();
    } else if (breed == "AGG" || breed == "BGG" || breed == "KCB" || breed == "CYB") {
        ask("GETL2HQFLAG");
    } else if (nSetcode == kUsMarket) {
        ask("GETMGL2HQFLAG");
    }
}
