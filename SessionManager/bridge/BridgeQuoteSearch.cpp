// Structured quote requests: condition search (4667), trading-day
// calculation (4666), the hot list (4664) and the option list (4660).
#include <cstdlib>

#include "SessionManager/bridge/QuoteRecords.h"
#include "SessionManager/bridge/QuoteRequests.h"
#include "SessionManager/bridge/SessionMgr.h"
#include "SessionManager/bridge/SessionMgrBridge.h"
#include "platform/TextConv.h"
#include "platform/ThreadCheck.h"

namespace qim::bridge {

namespace {

constexpr size_t kMaxItems = 20;
[[maybe_unused]] constexpr size_t kItemSize = 16;
constexpr size_t kMaxDays = 80;
constexpr size_t kSearchRow = 24;
constexpr size_t kHotHead = 6;
constexpr size_t kHotRow = 74;
constexpr size_t kOptionText = 1023;  // the list text's buffer holds 1,024 with its zero

// A request number as the single-precision value it is sent as: texts
// read as decimal numbers, fractions kept.
float QuoteFloat(const CValue& v) {
    if (v.Kind() == platform::ValueKind::kText) return std::strtof(v.AsText().c_str(), nullptr);
    return static_cast<float>(v.AsReal());
}

std::optional<std::string> Decoded(std::string_view field, platform::TextEncoding eFrom) {
    field = field.substr(0, field.find('\0'));
    std::string out;
    if (!platform::DecodeText(field, eFrom, &out)) return std::nullopt;
    return out;
}

}  // namespace

std::string BuildQQSearchRequest(const CValue& dict) {
    CQuoteRecord rec(kQQSearchRequestSize);
    rec.Put16(kQuoteSearch);
    rec.Put16(static_cast<uint16_t>(QuoteInt(dict.Get("setcode"))));
    rec.PutText(dict.Get("code").AsText(), kQuoteCodeSize);
    rec.PutFloat(QuoteFloat(dict.Get("now")));
    const CValue* pWant = dict.Find("wantnum");
    rec.Put16(static_cast<uint16_t>(pWant != nullptr ? QuoteInt(*pWant) : 500));
    const CValue& items = dict.Get("items");
    const size_t m = items.Count() < kMaxItems ? items.Count() : kMaxItems;
    rec.Put16(static_cast<uint16_t>(items.IsArray() ? m : 0));
    for (size_t j = 0; items.IsArray() && j < m; ++j) {
        const CValue& item = items.At(j);
        rec.Put16(static_cast<uint16_t>(QuoteInt(item.Get("type"))));
        rec.Put16(static_cast<uint16_t>(QuoteInt(item.Get("relation"))));
        // The fields are floats: the values go with their fractions.
        rec.PutFloat(QuoteFloat(item.Get("value1")));
        rec.PutFloat(QuoteFloat(item.Get("value2")));
        rec.Put32(static_cast<uint32_t>(QuoteInt(item.Get("intvalue"))));
    }
    return rec.Take();
}

CValue DecodeQQSearchAnswer(std::string_view bytes) {
    CValue out = CValue::Array();
    CQuoteAnswer a(bytes);
    if (!a.Has(0, 2)) return out;
    const int nRows = a.I16(0);
    for (int i = 0; i < nRows; ++i) {
        const std::string row = a.Bytes(2 + kSearchRow * i, kSearchRow);
        const CQuoteAnswer r(row);
        CValue d = CValue::Dictionary();
        d.Set("market", CValue::Integer(r.I16(0)));
        if (std::optional<std::string> code =
                Decoded(std::string_view(row).substr(2), platform::TextEncoding::kUtf8))
            d.Set("code", CValue::Text(*code));
        out.Append(d);
    }
    return out;
}

std::string BuildCalcDateRequest(const CValue& dict) {
    CQuoteRecord rec(kCalcDateRequestSize);
    rec.Put16(kQuoteCalcDate);
    rec.Put32(static_cast<uint32_t>(QuoteInt(dict.Get("basedate"))));
    for (const char* psz : {"forward_rule", "during_rule", "end_rule"})
        rec.Put16(static_cast<uint16_t>(QuoteInt(dict.Get(psz))));
    const CValue& days = dict.Get("day");
    const size_t d = days.IsArray() ? (days.Count() < kMaxDays ? days.Count() : kMaxDays) : 0;
    rec.Put16(static_cast<uint16_t>(d));
    for (size_t j = 0; j < d; ++j)
        rec.Put16(static_cast<uint16_t>(QuoteInt(days.At(j))));
    return rec.Take();
}

CValue DecodeCalcDateAnswer(std::string_view bytes) {
    CValue out = CValue::Array();
    CQuoteAnswer a(bytes);
    if (!a.Has(0, 2)) return out;
    const int nCount = a.I16(0);
    for (int i = 0; i < nCount; ++i)
        out.Append(CValue::Integer(a.I32(2 + 4 * static_cast<size_t>(i))));
    return out;
}

std::string BuildHotRequest(const CValue& dict) {
    CQuoteRecord rec(kHotRequestSize);
    rec.Put16(kQuoteHot);
    rec.Put16(static_cast<uint16_t>(QuoteInt(dict.Get("TYPE"))));
    rec.Put16(static_cast<uint16_t>(QuoteInt(dict.Get("WANTNUM"))));
    return rec.Take();
}

CValue DecodeHotAnswer(std::string_view bytes) {
    CValue out = CValue::Dictionary();
    CQuoteAnswer a(bytes);
    out.Set("DATE", CValue::Integer(a.I32(0)));
    CValue rows = CValue::Array();
    const int nRows = a.Has(0, kHotHead) ? a.I16(4) : 0;
    for (int i = 0; i < nRows; ++i) {
        const std::string row = a.Bytes(kHotHead + kHotRow * i, kHotRow);
        const CQuoteAnswer r(row);
        CValue d = CValue::Dictionary();
        d.Set("SETCODE", CValue::Integer(r.I16(0)));
        if (auto code = Decoded(std::string_view(row).substr(2, 23), platform::TextEncoding::kUtf8))
            d.Set("CODE", CValue::Text(*code));
        if (auto name =
                Decoded(std::string_view(row).substr(25, 45), platform::TextEncoding::kGb18030))
            d.Set("NAME", CValue::Text(*name));
        // The server may leave the upper two bytes undefined.
        d.Set("RATE", CValue::Integer(r.I16(70)));
        rows.Append(d);
    }
    out.Set("DATA", rows);
    return out;
}

std::string BuildOptionListRequest() {
    CQuoteRecord rec(kOptionListRequestSize);
    rec.Put16(kQuoteOptionList);
    return rec.Take();
}

CValue DecodeOptionListAnswer(std::string_view bytes) {
    CValue out = CValue::Array();
    CQuoteAnswer a(bytes);
    if (!a.Has(0, 4)) return out;
    const int nLength = a.I16(2);
    if (nLength <= 0) return out;
    // Never more than the answer holds or the list text's buffer takes.
    size_t n = static_cast<size_t>(nLength);
    if (n > bytes.size() - 4) n = bytes.size() - 4;
    if (n > kOptionText) n = kOptionText;
    std::string_view text = bytes.substr(4, n);
    text = text.substr(0, text.find('\0'));
    const std::vector<std::string> parts = SessionMgr::SplitText(std::string(text), ",");
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i + 1].empty()) continue;
        CValue d = CValue::Dictionary();
        d.Set("ZQCODE", CValue::Text(parts[i + 1]));
        d.Set("ZQSETCODE", CValue::Integer(QuoteInt(CValue::Text(parts[i]))));
        out.Append(d);
    }
    return out;
}

// --- The bridge's members -------------------------------------------------------

long SessionMgrBridge::GetQQSearchInfo(const CValue& dict, uint64_t nTarget, uint64_t nUseBridge,
                                       int nType, SessionCallParamPtr cb) {
    TK_CHECK_MAIN_THREAD({});
    return SendQuote(kQuoteSearch, nTarget, nUseBridge, BuildQQSearchRequest(dict), nType,
                     std::move(cb), &SessionMgrBridge::OnGetQQSearchInfo);
}

void SessionMgrBridge::OnGetQQSearchInfo(CValue* pDict, const SessionCallParamPtr& cb) {
    TK_CHECK_MAIN_THREAD();
    DecodeAndCall(pDict, cb, &DecodeQQSearchAnswer, true);
}

long SessionMgrBridge::GetCalcDate(const CValue& dict, uint64_t nTarget, uint64_t nUseBridge,
                                   int nType, SessionCallParamPtr cb) {
    TK_CHECK_MAIN_THREAD({});
    return SendQuote(kQuoteCalcDate, nTarget, nUseBridge, BuildCalcDateRequest(dict), nType,
                     std::move(cb), &SessionMgrBridge::OnGetCalcDate);
}

void SessionMgrBridge::OnGetCalcDate(CValue* pDict, const SessionCallParamPtr& cb) {
    TK_CHECK_MAIN_THREAD();
    DecodeAndCall(pDict, cb, &DecodeCalcDateAnswer, true);
}

long SessionMgrBridge::GetHotInfo(const CValue& dict, uint64_t nTarget, uint64_t nUseBridge,
                                  int nType, SessionCallParamPtr cb) {
    TK_CHECK_MAIN_THREAD({});
    return SendQuote(kQuoteHot, nTarget, nUseBridge, BuildHotRequest(dict), nType, std::move(cb),
                     &SessionMgrBridge::OnGetHotInfoReceive);
}

void SessionMgrBridge::OnGetHotInfoReceive(CValue* pDict, const SessionCallParamPtr& cb) {
    TK_CHECK_MAIN_THREAD();
    DecodeAndCall(pDict, cb, &DecodeHotAnswer, true);
}

long SessionMgrBridge::GetOptionInfo(const CValue&, uint64_t nTarget, uint64_t nUseBridge,
                                     int nType, SessionCallParamPtr cb) {
    TK_CHECK_MAIN_THREAD({});
    return SendQuote(kQuoteOptionList, nTarget, nUseBridge, BuildOptionListRequest(), nType,
                     std::move(cb), &SessionMgrBridge::OnGetOptionListRecive);
}

void SessionMgrBridge::OnGetOptionListRecive(CValue* pDict, const SessionCallParamPtr& cb) {
    TK_CHECK_MAIN_THREAD();
    DecodeAndCall(pDict, cb, &DecodeOptionListAnswer, true);
}

}  // namespace qim::bridge
