// Structured quote requests: the intraday minutes of one security for one
// day (4653), its candlestick bars (4654) and the XML text of a block
// definition (4632).
#include "SessionManager/bridge/QuoteRecords.h"
#include "SessionManager/bridge/QuoteRequests.h"
#include "SessionManager/bridge/SessionMgrBridge.h"
#include "platform/TextConv.h"
#include "platform/ThreadCheck.h"

namespace qim::bridge {

namespace {

using T = QuoteFieldType;

constexpr size_t kMinuteHead = 35;
constexpr size_t kMinuteRow = 18;
constexpr size_t kBarHead = 33;
constexpr size_t kBarRow = 36;
constexpr size_t kBlockHead = 27;
constexpr size_t kBlockIdSize = 19;
constexpr size_t kBlockIdField = 20;
constexpr uint32_t kVolumeLimit = 4000000000u;

constexpr QuoteField kBarFields[] = {
    {0, T::kI32, "ymd"},     {4, T::kI32, "second"},  {8, T::kF32, "open"},
    {12, T::kF32, "high"},   {16, T::kF32, "low"},    {20, T::kF32, "close"},
    {24, T::kF32, "amount"}, {28, T::kI32, "volume"}, {32, T::kF32, "settle"},
};

// The UTF-8 code of a 22-byte field; left out when it does not decode.
void SetCode(CValue& dict, std::string_view bytes) {
    std::string_view field = bytes.substr(2, kQuoteCodeSize);
    field = field.substr(0, field.find('\0'));
    std::string code;
    if (platform::DecodeText(field, platform::TextEncoding::kUtf8, &code))
        dict.Set("code", CValue::Text(code));
}

}  // namespace

std::string BuildZSTRequest(const CValue& dict) {
    CQuoteRecord rec(kZSTRequestSize);
    rec.Put16(kQuoteMinutes);
    rec.Put16(static_cast<uint16_t>(QuoteInt(dict.Get("ZQSETCODE"))));
    rec.PutText(dict.Get("ZQCODE").AsText(), kQuoteCodeSize);
    rec.Put32(static_cast<uint32_t>(QuoteInt(dict.Get("DATE"))));
    rec.Put8(static_cast<uint8_t>(QuoteInt(dict.Get("ATTACHINFO"))));
    rec.Put8(static_cast<uint8_t>(QuoteInt(dict.Get("GZHGTIME"))));
    return rec.Take();
}

CValue DecodeZSTAnswer(std::string_view bytes) {
    CValue out = CValue::Dictionary();
    CQuoteAnswer a(bytes);
    if (!a.Has(0, kMinuteHead)) return out;
    out.Set("setcode", CValue::Integer(a.I16(0)));
    SetCode(out, bytes);
    out.Set("ldate", CValue::Integer(a.I32(24)));
    out.Set("fClose", CValue::Single(a.F32(29)));
    const int nRows = a.I16(33);
    out.Set("num", CValue::Integer(nRows));
    CValue list = CValue::Array();
    CQuoteRowShape shape({"M", "N", "A", "NV"});
    for (int i = 0; i < nRows; ++i) {
        // Rows past the end read as zeros.
        std::string spill;
        const CQuoteAnswer r = a.Row(kMinuteHead + kMinuteRow * i, kMinuteRow, &spill);
        shape[0] = CValue::Integer(r.I16(0));
        shape[1] = CValue::Single(r.F32(2));
        shape[2] = CValue::Single(r.F32(6));
        const uint32_t nVolume = r.U32(10);
        shape[3] = CValue::Integer(nVolume >= kVolumeLimit ? 0 : nVolume);
        list.Append(shape.Row());
    }
    out.Set("list", std::move(list));
    return out;
}

std::string BuildFXTRequest(const CValue& dict) {
    auto num = [&](const char* pszKey) { return QuoteInt(dict.Get(pszKey)); };
    CQuoteRecord rec(kFXTRequestSize);
    rec.Put16(kQuoteBars);
    rec.Put16(static_cast<uint16_t>(num("ZQSETCODE")));
    rec.PutText(dict.Get("ZQCODE").AsText(), kQuoteCodeSize);
    rec.Put16(static_cast<uint16_t>(num("LINETYPE")));
    rec.Put16(static_cast<uint16_t>(num("MULNUM")));
    rec.Put32(static_cast<uint32_t>(num("STARTXH")));
    rec.Put16(static_cast<uint16_t>(num("WANTNUM")));
    rec.Put16(static_cast<uint16_t>(num("TQFLAG")));
    for (const char* psz : {"ATTACHINFO", "FLOATVOLUME", "VOLTQ", "HASLTGB"})
        rec.Put8(static_cast<uint8_t>(num(psz)));
    return rec.Take();
}

CValue DecodeFXTAnswer(std::string_view bytes) {
    CValue out = CValue::Dictionary();
    CQuoteAnswer a(bytes);
    if (!a.Has(0, kBarHead)) return out;
    out.Set("setcode", CValue::Integer(a.I16(0)));
    SetCode(out, bytes);
    out.Set("linetype", CValue::Integer(a.I16(24)));
    const int nRows = a.I16(27);
    out.Set("num", CValue::Integer(nRows));
    out.Set("startxh", CValue::Integer(a.I32(29)));
    CValue list = CValue::Array();
    CQuoteRowShape shape(kBarFields);
    for (int i = 0; i < nRows; ++i) {
        std::string spill;
        const CQuoteAnswer r = a.Row(kBarHead + kBarRow * i, kBarRow, &spill);
        shape.Read(r, 0, kBarFields);
        list.Append(shape.Row());
    }
    out.Set("list", std::move(list));
    return out;
}

std::string BuildXmlBlockRequest(const CValue& dict) {
    CQuoteRecord rec(kXmlBlockRequestSize);
    rec.Put16(kQuoteXmlBlock);
    rec.Put16(static_cast<uint16_t>(QuoteInt(dict.Get("ZQSETCODE"))));
    rec.PutText(dict.Get("ZQCODE").AsText(), kQuoteCodeSize);
    rec.Put8(static_cast<uint8_t>(QuoteInt(dict.Get("BLOCKTYPE"))));
    rec.Put8(static_cast<uint8_t>(QuoteInt(dict.Get("BLOCKSTYLE"))));
    rec.PutText(dict.Get("BLOCKID").AsText(), kBlockIdField);
    return rec.Take();
}

CValue DecodeXmlBlockAnswer(std::string_view bytes) {
    CValue out = CValue::Dictionary();
    CQuoteAnswer a(bytes);
    if (!a.Has(0, kBlockHead)) return out;
    out.Set("blocktype", CValue::Integer(static_cast<int8_t>(a.U8(0))));
    out.Set("blockstyle", CValue::Integer(static_cast<int8_t>(a.U8(1))));
    const std::string id = a.Text(2, kBlockIdSize);
    if (!id.empty()) out.Set("blockid", CValue::Text(id));
    out.Set("totalrow", CValue::Integer(a.I16(21)));
    const int32_t nLength = a.I32(23);
    out.Set("num", CValue::Integer(nLength));
    if (nLength > 0 && a.Has(kBlockHead, static_cast<size_t>(nLength))) {
        std::string text;
        if (platform::DecodeText(bytes.substr(kBlockHead, static_cast<size_t>(nLength)),
                                 platform::TextEncoding::kGb18030, &text) &&
            !text.empty())
            out.Set("buf", CValue::Text(text));
    }
    return out;
}

// --- The bridge's members -------------------------------------------------------

long SessionMgrBridge::GetZSTInfo(const CValue& dict, uint64_t nTarget, uint64_t nUseBridge,
                                  int nType, SessionCallParamPtr cb) {
    TK_CHECK_MAIN_THREAD({});
    return SendQuote(kQuoteMinutes, nTarget, nUseBridge, BuildZSTRequest(dict), nType,
                     std::move(cb), &SessionMgrBridge::OnGetZSTInfoRecive);
}

void SessionMgrBridge::OnGetZSTInfoRecive(CValue* pDict, const SessionCallParamPtr& cb) {
    TK_CHECK_MAIN_THREAD();
    DecodeAndCall(pDict, cb, &DecodeZSTAnswer, true);
}

long SessionMgrBridge::GetFXTInfo(const CValue& dict, uint64_t nTarget, uint64_t nUseBridge,
                                  int nType, SessionCallParamPtr cb) {
    TK_CHECK_MAIN_THREAD({});
    return SendQuote(kQuoteBars, nTarget, nUseBridge, BuildFXTRequest(dict), nType, std::move(cb),
                     &SessionMgrBridge::OnGetFXTInfoRecive);
}

void SessionMgrBridge::OnGetFXTInfoRecive(CValue* pDict, const SessionCallParamPtr& cb) {
    TK_CHECK_MAIN_THREAD();
    DecodeAndCall(pDict, cb, &DecodeFXTAnswer, true);
}

long SessionMgrBridge::GetXmlBlockInfo(const CValue& dict, uint64_t nTarget, uint64_t nUseBridge,
                                       int nType, SessionCallParamPtr cb) {
    TK_CHECK_MAIN_THREAD({});
    return SendQuote(kQuoteXmlBlock, nTarget, nUseBridge, BuildXmlBlockRequest(dict), nType,
                     std::move(cb), &SessionMgrBridge::OnGetXmlBlockInfo);
}

void SessionMgrBridge::OnGetXmlBlockInfo(CValue* pDict, const SessionCallParamPtr& cb) {
    TK_CHECK_MAIN_THREAD();
    DecodeAndCall(pDict, cb, &DecodeXmlBlockAnswer, true);
}

}  // namespace qim::bridge
