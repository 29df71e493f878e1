// Structured quote requests: the new-share calendar (4659), the new-share
// counts of the day (a one-security combined quote, 4651), the symbol
// search (raw command 10003), the order queue at the best prices (4672)
// and the queued volumes at one price (4673).
#include <cstdlib>
#include "SessionManager/bridge/BridgeShared.h"
#include "SessionManager/bridge/QuoteRecords.h"
#include "SessionManager/bridge/QuoteRequests.h"
#include "SessionManager/bridge/SessionMgrBridge.h"
#include "base/clib/GbkScan.h"

#include "platform/TextConv.h"
#include "platform/ThreadCheck.h"

namespace qim::bridge {

namespace {

using T = QuoteFieldType;

constexpr size_t kCalendarHead = 10;
constexpr size_t kCalendarRow = 76;
constexpr size_t kShortCode = 11;
constexpr uint32_t kVolInStockBit = 1u << 22;
constexpr size_t kCombRow = 68;
constexpr size_t kSymbolText = 50;
constexpr size_t kQueueHead = 36;
constexpr size_t kQueueRow = 11;
constexpr size_t kVolumesHead = 30;

constexpr QuoteField kCalendarFields[] = {
    {0, T::kI16, "setcode"},        {24, T::kI32, "SGDate"},      {28, T::kF32, "SGPrice"},
    {32, T::kF32, "PE_Issue"},      {36, T::kI32, "PublicDate"},  {40, T::kF32, "SuccessRate"},
    {44, T::kI32, "SGCode"},        {48, T::kF32, "MaxSG"},       {52, T::kI32, "SuccessDate"},
    {56, T::kF32, "SGPrice_Maybe"}, {60, T::kF32, "MaxSG_Maybe"}, {64, T::kF32, "PE_Issue_Maybe"},
};

constexpr QuoteField kQueueFields[] = {
    {0, T::kF32, "Price"},
    {4, T::kI32, "Volume"},
    {8, T::kI8, "HasBig"},
    {9, T::kI16, "TkNum"},
};

// The rows of a table as dictionaries; rows past the end read as zeros.
template <size_t N>
CValue Rows(const CQuoteAnswer& a, size_t nPos, int nRows, size_t nRowSize,
            const QuoteField (&fields)[N]) {
    CValue rows = CValue::Array();
    for (int r = 0; r < nRows; ++r) {
        const std::string bytes = a.Bytes(nPos + nRowSize * r, nRowSize);
        CQuoteAnswer row(bytes);
        CValue d = CValue::Dictionary();
        ReadQuoteFields(row, 0, fields, d);
        rows.Append(d);
    }
    return rows;
}

// A GBK text of at most n bytes, cut before a character it would split.
std::string GbkCut(const std::string& utf8, size_t n) {
    std::string gbk = platform::Utf8ToGbkPrefix(utf8);
    gbk.resize(clib::GbkFitBytes(gbk.data(), gbk.size(), n));
    return gbk;
}

}  // namespace

std::string BuildXGSG2Request() {
    CQuoteRecord rec(kXGSG2RequestSize);
    rec.Put16(kQuoteNewShares);
    return rec.Take();
}

CValue DecodeXGSG2Answer(std::string_view bytes) {
    CValue out = CValue::Dictionary();
    CQuoteAnswer a(bytes);
    if (!a.Has(0, kCalendarHead)) return out;
    const int nRows = a.I16(0);
    out.Set("lCurDate", CValue::Integer(a.I32(2)));
    if (nRows <= 0) return out;
    CValue rows = CValue::Array();
    for (int r = 0; r < nRows; ++r) {
        const std::string rowBytes = a.Bytes(kCalendarHead + kCalendarRow * r, kCalendarRow);
        CQuoteAnswer row(rowBytes);
        CValue d = CValue::Dictionary();
        d.Set("setcode", CValue::Integer(row.I16(0)));
        SetNonEmptyText(d, "code", row.Text(2, kShortCode));
        SetNonEmptyText(d, "name", row.Text(13, kShortCode));
        ReadQuoteFields(row, 0, kCalendarFields, d);
        rows.Append(d);
    }
    out.Set("XGSG_Cfg", rows);
    return out;
}

std::string BuildXGNumRequest(const CValue& dict) {
    const bool bGG = QuoteInt(dict.Get("GetGG")) == 1;
    CQuoteRecord rec(kXGNumRequestSize);
    rec.Put16(kQuoteCombHQ);
    rec.Put32(kVolInStockBit);
    rec.Put32(0);
    rec.Skip(12);
    rec.Put16(1);
    rec.Put16(bGG ? 0 : 1);
    rec.PutText(bGG ? "399001" : "999999", kQuoteCodeSize);
    return rec.Take();
}

CValue DecodeXGNumAnswer(std::string_view bytes) {
    CValue out = CValue::Dictionary();
    CQuoteAnswer a(bytes);
    if (!a.Has(0, kCombAnswerHead)) return out;
    const bool bValue = (a.U32(0) & kVolInStockBit) != 0;
    const size_t nRow = kCombRow + (bValue ? 4 : 0);
    const int nRows = a.I16(24);
    for (int r = 0; r < nRows; ++r) {
        const uint32_t v = bValue ? a.Get<uint32_t>(kCombAnswerHead + nRow * r + kCombRow) : 0;
        out.Set("SGSL", CValue::Integer(v / 1000000));
        out.Set("XGSL", CValue::Integer(v % 1000000 / 1000));
        out.Set("ZQSL", CValue::Integer(v % 1000));
    }
    return out;
}

std::string BuildSymbolRequest(const CValue& dict) {
    auto num = [&](const char* pszKey) { return QuoteInt(dict.Get(pszKey)); };
    CQuoteRecord rec(kSymbolRequestSize);
    rec.PutText(GbkCut(dict.Get("Code").AsText(), kSymbolText), kSymbolText + 1);
    rec.Put32(static_cast<uint32_t>(num("Offset")));
    rec.Put8(static_cast<uint8_t>(num("WantCount")));
    const char* bits[] = {"Restrict", "FindByClass", "FindSHSZ",     "FindHK",
                          "FindQH",   "FindUS",      "FindALLOTHER", "CReserved"};
    uint8_t nScope = 0;
    for (int i = 0; i < 8; ++i) {
        const char* pszKey = bits[i];
        if (i == 5 && dict.Find("FindUS") == nullptr) pszKey = "FindMG";
        nScope |= static_cast<uint8_t>((num(pszKey) & 1) << i);
    }
    rec.Put8(nScope);
    const bool bUseSetCode = num("UseSetCode") > 0;
    rec.Put8(bUseSetCode ? static_cast<uint8_t>(num("SetCode")) : 0);
    rec.Put8(bUseSetCode ? 1 : 0);
    rec.Skip(3);
    rec.Put8(num("GGFirst") > 0 ? 3 : 0);
    return rec.Take();
}

CValue DecodeSymbolAnswer(std::string_view bytes) {
    CValue out = CValue::Array();
    CQuoteAnswer a(bytes);
    if (!a.Has(0, 4)) return out;
    const int nMatches = a.U8(0);
    size_t nArea = a.U16(2);
    // The walk ends at the end of the announced area and of the answer.
    if (nArea > a.Size() - 4) nArea = a.Size() - 4;
    const std::string_view area = bytes.substr(4, nArea);
    size_t h = 0;
    // The next zero-terminated text from *pAt; false when it runs out.
    auto text = [&](size_t* pAt, std::string_view* pText) {
        const size_t nZero = area.find('\0', *pAt);
        if (nZero == std::string_view::npos) return false;
        *pText = area.substr(*pAt, nZero - *pAt);
        *pAt = nZero + 1;
        return true;
    };
    for (int i = 0; i < nMatches && h < area.size(); ++i) {
        const int nMarket = static_cast<unsigned char>(area[h]);
        size_t nAt = h + 1;
        std::string_view code, name, third;
        if (!text(&nAt, &code) || !text(&nAt, &name) || !text(&nAt, &third)) break;
        CValue d = CValue::Dictionary();
        d.Set("ZQCODE", CValue::Text(QuoteText(code)));
        d.Set("ZQNAME", CValue::Text(QuoteText(name)));
        d.Set("ZQSETCODE", CValue::Integer(nMarket));
        d.Set("TARGET", CValue::Integer(nMarket >= 2 ? 1 : 0));
        out.Append(d);
        h = nAt + 4;
    }
    return out;
}

std::string BuildTMGPXRequest(const CValue& dict) {
    CQuoteRecord rec(kTMGPXRequestSize);
    rec.Put16(kQuoteOrderQueue);
    rec.Put16(static_cast<uint16_t>(QuoteInt(dict.Get("ZQSETCODE"))));
    rec.PutText(dict.Get("ZQCODE").AsText(), kQuoteCodeSize);
    rec.Put16(static_cast<uint16_t>(QuoteInt(dict.Get("NUM"))));
    return rec.Take();
}

CValue DecodeTMGPXAnswer(std::string_view bytes) {
    CValue out = CValue::Dictionary();
    CQuoteAnswer a(bytes);
    if (!a.Has(0, kQueueHead)) return out;
    out.Set("Setcode", CValue::Integer(a.I16(0)));
    SetNonEmptyText(out, "Code", a.Text(2, kQuoteCodeSize));
    out.Set("MaxSeq1", CValue::Integer(a.I32(24)));
    out.Set("MaxSeq2", CValue::Integer(a.I32(28)));
    const int nBuy = a.I16(32) > 0 ? a.I16(32) : 0;
    const int nSell = a.I16(34) > 0 ? a.I16(34) : 0;
    out.Set("Buy", Rows(a, kQueueHead, nBuy, kQueueRow, kQueueFields));
    out.Set("Sell", Rows(a, kQueueHead + kQueueRow * nBuy, nSell, kQueueRow, kQueueFields));
    return out;
}

std::string BuildTMGTKRequest(const CValue& dict) {
    CQuoteRecord rec(kTMGTKRequestSize);
    rec.Put16(kQuoteQueueVolumes);
    rec.Put16(static_cast<uint16_t>(QuoteInt(dict.Get("ZQSETCODE"))));
    rec.PutText(dict.Get("ZQCODE").AsText(), kQuoteCodeSize);
    rec.Put8(QuoteInt(dict.Get("ISBUY")) != 0 ? 1 : 0);
    const CValue& price = dict.Get("PRICE");
    rec.PutFloat(price.Kind() == platform::ValueKind::kText
                     ? std::strtof(price.AsText().c_str(), nullptr)
                     : static_cast<float>(price.AsReal()));
    rec.Put32(0xFFFFFFFFu);
    rec.Put16(5000);
    return rec.Take();
}

CValue DecodeTMGTKAnswer(std::string_view bytes) {
    CValue out = CValue::Dictionary();
    CQuoteAnswer a(bytes);
    if (!a.Has(0, kVolumesHead)) return out;
    out.Set("Setcode", CValue::Integer(a.I16(0)));
    SetNonEmptyText(out, "Code", a.Text(2, kQuoteCodeSize));
    out.Set("nTkBlockNo", CValue::Integer(a.I32(24)));
    const int nCount = a.I16(28);
    CValue list = CValue::Array();
    for (int i = 0; i < nCount; ++i) {
        CValue d = CValue::Dictionary();
        d.Set("Tk_Volume", CValue::Integer(a.I16(kVolumesHead + 2 * i)));
        list.Append(d);
    }
    out.Set("SIM_TMGTK", list);
    return out;
}

// --- The bridge's members -------------------------------------------------------

long SessionMgrBridge::GetXGSG2(uint64_t nTarget, uint64_t nUseBridge, int nType,
                                SessionCallParamPtr cb) {
    TK_CHECK_MAIN_THREAD({});
    return SendQuote(kQuoteNewShares, nTarget, nUseBridge, BuildXGSG2Request(), nType,
                     std::move(cb), &SessionMgrBridge::OnXGSG2Recive);
}

void SessionMgrBridge::OnXGSG2Recive(CValue* pDict, const SessionCallParamPtr& cb) {
    TK_CHECK_MAIN_THREAD();
    DecodeAndCall(pDict, cb, &DecodeXGSG2Answer);
}

long SessionMgrBridge::GetXGNum(const CValue& dict, uint64_t nTarget, uint64_t nUseBridge,
                                int nType, SessionCallParamPtr cb) {
    TK_CHECK_MAIN_THREAD({});
    return SendQuote(kQuoteCombHQ, nTarget, nUseBridge, BuildXGNumRequest(dict), nType,
                     std::move(cb), &SessionMgrBridge::OnGetXGNumRecive);
}

void SessionMgrBridge::OnGetXGNumRecive(CValue* pDict, const SessionCallParamPtr& cb) {
    TK_CHECK_MAIN_THREAD();
    DecodeAndCall(pDict, cb, &DecodeXGNumAnswer, true);
}

CValue SessionMgrBridge::GetSymbolData(const CValue& dict) {
    TK_CHECK_MAIN_THREAD({});
    return CValue::Bytes(BuildSymbolRequest(dict));
}

long SessionMgrBridge::GetSymbol(const CValue& dict, uint64_t, uint64_t, int nType,
                                 SessionCallParamPtr cb) {
    TK_CHECK_MAIN_THREAD({});
    return CallRaw(kSymbolCommand, "", GetSymbolData(dict), nType,
                   Inner(std::move(cb), &SessionMgrBridge::OnFindSymbolRecive));
}

void SessionMgrBridge::OnFindSymbolRecive(CValue* pDict, const SessionCallParamPtr& cb) {
    TK_CHECK_MAIN_THREAD();
    DecodeAndCall(pDict, cb, &DecodeSymbolAnswer, true);
}

long SessionMgrBridge::GetTMGPX(const CValue& dict, uint64_t nTarget, uint64_t nUseBridge,
                                int nType, SessionCallParamPtr cb) {
    TK_CHECK_MAIN_THREAD({});
    return SendQuote(kQuoteOrderQueue, nTarget, nUseBridge, BuildTMGPXRequest(dict), nType,
                     std::move(cb), &SessionMgrBridge::OnGetTMGPXRecive);
}

void SessionMgrBridge::OnGetTMGPXRecive(CValue* pDict, const SessionCallParamPtr& cb) {
    TK_CHECK_MAIN_THREAD();
    DecodeAndCall(pDict, cb, &DecodeTMGPXAnswer, true);
}

long SessionMgrBridge::GetTMGTK(const CValue& dict, uint64_t nTarget, uint64_t nUseBridge,
                                int nType, SessionCallParamPtr cb) {
    TK_CHECK_MAIN_THREAD({});
    return SendQuote(kQuoteQueueVolumes, nTarget, nUseBridge, BuildTMGTKRequest(dict), nType,
                     std::move(cb), &SessionMgrBridge::OnGetTMGTKRecive);
}

void SessionMgrBridge::OnGetTMGTKRecive(CValue* pDict, const SessionCallParamPtr& cb) {
    TK_CHECK_MAIN_THREAD();
    DecodeAndCall(pDict, cb, &DecodeTMGTKAnswer, true);
}

}  // namespace qim::bridge
