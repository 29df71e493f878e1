// Structured quote requests: the tip text of one security (4668), its
// trading seats (4640) and the market-change signals of blocks (4677 or
// the function the caller names).
#include <optional>

#include "SessionManager/bridge/QuoteRecords.h"
#include "SessionManager/bridge/QuoteRequests.h"
#include "SessionManager/bridge/SessionMgrBridge.h"
#include "platform/TextConv.h"
#include "platform/ThreadCheck.h"

namespace qim::bridge {

namespace {

using platform::TextEncoding;

// A tip answer starts with a two-byte set code, the code text from 2, a type byte at 24 and a
// two-byte length at 25, so the text itself begins at 27.
constexpr size_t kTipHead = 27;
constexpr size_t kSeatHead = 26;
constexpr size_t kSeatSlots = 80;
// The 80 seat numbers of 5 bytes follow the 26-byte head, and the names follow them at 26 + 80 * 5
// = 426. Changing the slot count or the number width moves the names.
constexpr size_t kSeatNoAt = 26;
constexpr size_t kSeatNoSize = 5;
constexpr size_t kSeatNameAt = 426;
constexpr size_t kSeatNameSize = 11;
constexpr size_t kChangeHead = 28;
constexpr size_t kChangeRow = 128;
constexpr uint32_t kMaxChangeRows = 200;

// The text of a field up to its first zero (within the field and the
// bytes there); none when it does not decode.
std::optional<std::string> FieldText(std::string_view bytes, size_t nPos, size_t nWidth,
                                     TextEncoding eFrom) {
    // substr throws when its start lies beyond the end, so a field that begins past a short answer
    // is given as empty text here. A width that runs over the end is merely cut to the bytes
    // present.
    if (nPos > bytes.size()) return std::string();
    std::string_view field = bytes.substr(nPos, nWidth);
    field = field.substr(0, field.find('\0'));
    std::string out;
    if (!platform::DecodeText(field, eFrom, &out)) return std::nullopt;
    return out;
}

// A text that did not decode leaves its key out, so a reader can tell it from a field that decoded
// to nothing.
void SetText(CValue& dict, const char* pszKey, const std::optional<std::string>& text) {
    if (text) dict.Set(pszKey, CValue::Text(*text));
}

}  // namespace

std::string BuildTipRequest(const CValue& dict) {
    CQuoteRecord rec(kTipRequestSize);
    rec.Put16(kQuoteTip);
    rec.Put16(static_cast<uint16_t>(QuoteInt(dict.Get("ZQSETCODE"))));
    rec.PutText(dict.Get("ZQCODE").AsText(), kQuoteCodeSize);
    rec.Put8(static_cast<uint8_t>(QuoteInt(dict.Get("TYPE"))));
    return rec.Take();
}

// An answer shorter than the 27-byte head gives an empty dictionary, without default values for
// the keys.
CValue DecodeTipAnswer(std::string_view bytes) {
    CValue out = CValue::Dictionary();
    CQuoteAnswer a(bytes);
    if (!a.Has(0, kTipHead)) return out;
    SetText(out, "CODE", FieldText(bytes, 2, kQuoteCodeSize, TextEncoding::kUtf8));
    out.Set("SETCODE", CValue::Integer(a.I16(0)));
    // The byte is taken as signed: 0xFF becomes -1, not 255.
    out.Set("TYPE", CValue::Integer(static_cast<int8_t>(a.U8(24))));
    // The length is handed on as sent and does not limit how much of TXT is read below.
    out.Set("TXTLEN", CValue::Integer(a.I16(25)));
    // The text ends at its zero or at the end of the answer.
    SetText(out, "TXT", FieldText(bytes, kTipHead, bytes.size(), TextEncoding::kUtf8));
    return out;
}

std::string BuildSeatRequest(const CValue& dict) {
    CQuoteRecord rec(kSeatRequestSize);
    rec.Put16(kQuoteSeats);
    rec.Put16(static_cast<uint16_t>(QuoteInt(dict.Get("ZQSETCODE"))));
    rec.PutText(dict.Get("ZQCODE").AsText(), kQuoteCodeSize);
    return rec.Take();
}

CValue DecodeSeatAnswer(std::string_view bytes) {
    CValue out = CValue::Dictionary();
    CQuoteAnswer a(bytes);
    if (!a.Has(0, kSeatHead)) return out;
    SetText(out, "CODE", FieldText(bytes, 2, kQuoteCodeSize, TextEncoding::kUtf8));
    out.Set("SETCODE", CValue::Integer(a.I16(0)));
    // Both counts are unsigned bytes and neither limits the arrays below.
    out.Set("NUMB", CValue::Integer(a.U8(24)));
    out.Set("NUMS", CValue::Integer(a.U8(25)));
    // Always 80 slots; slots past the end of the answer are empty.
    CValue numbers = CValue::Array(), names = CValue::Array();
    // The two arrays are paired by index: for i = 2 the number is at 26 + 10 = 36 and the name at
    // 426 + 22 = 448. A text that does not decode becomes "" instead of being skipped, since a
    // missing slot would shift all later ones against the other array.
    for (size_t i = 0; i < kSeatSlots; ++i) {
        numbers.Append(CValue::Text(
            FieldText(bytes, kSeatNoAt + kSeatNoSize * i, kSeatNoSize, TextEncoding::kUtf8)
                .value_or("")));
        names.Append(CValue::Text(
            FieldText(bytes, kSeatNameAt + kSeatNameSize * i, kSeatNameSize, TextEncoding::kGb18030)
                .value_or("")));
    }
    out.Set("SEATNO", numbers);
    out.Set("SEATSTR", names);
    return out;
}

// Gives the function number both to SendQuote and to the record itself, so the two agree for one
// dictionary. A REQ of zero or less selects kQuoteMarketChange.
uint16_t MarketChangeFunction(const CValue& dict) {
    const int32_t nReq = QuoteInt(dict.Get("REQ"));
    return static_cast<uint16_t>(nReq > 0 ? nReq : kQuoteMarketChange);
}

std::string BuildMarketChangeRequest(const CValue& dict) {
    CQuoteRecord rec(kMarketChangeRequestSize);
    rec.Put16(MarketChangeFunction(dict));
    rec.Put32(1);
    // The order of this list is the order of the fields in the record.
    for (const char* psz : {"LASTHMS", "WANTPOS", "DATE"})
        rec.Put32(static_cast<uint32_t>(QuoteInt(dict.Get(psz))));
    return rec.Take();
}

CValue DecodeMarketChangeAnswer(std::string_view bytes) {
    CValue out = CValue::Dictionary();
    CQuoteAnswer a(bytes);
    if (!a.Has(0, kChangeHead)) return out;
    out.Set("TotalNum", CValue::Integer(a.I32(20)));
    // The same four bytes are read unsigned for the limit and signed for GetNum. A count of -1 is
    // 4294967295 here and so fails the limit.
    const uint32_t nRows = a.U32(24);
    out.Set("GetNum", CValue::Integer(a.I32(24)));
    // Above 200 rows the result keeps TotalNum and GetNum but has no Data key, while a count of 0
    // gives an empty Data array. The limit matters because rows missing from the answer still
    // produce entries.
    if (nRows > kMaxChangeRows) return out;
    CValue rows = CValue::Array();
    for (uint32_t r = 0; r < nRows; ++r) {
        // Rows past the end read as zeros.
        const std::string row = a.Bytes(kChangeHead + kChangeRow * r, kChangeRow);
        // From here on offsets count from the start of the row, for b as well as for FieldText.
        const CQuoteAnswer b(row);
        CValue d = CValue::Dictionary();
        d.Set("SignalType", CValue::Integer(static_cast<int8_t>(b.U8(0))));
        d.Set("SignalTime", CValue::Integer(b.I32(1)));
        SetText(d, "Name", FieldText(row, 5, 30, TextEncoding::kGb18030));
        SetText(d, "SignalDesc", FieldText(row, 35, 10, TextEncoding::kGb18030));
        d.Set("BkType", CValue::Integer(static_cast<int8_t>(b.U8(45))));
        d.Set("Bkzscode", CValue::Integer(b.I32(46)));
        d.Set("Data", CValue::Single(b.F32(50)));
        // Three stocks, 24 bytes apart: a set code byte, 9 bytes of code, a float and 9 bytes of
        // name. The third has its code at 103, its float at 112 and its name at 116, all inside
        // the 128-byte row. Their keys are numbered from 1.
        static const size_t kStocks[] = {54, 78, 102};
        for (size_t k = 0; k < 3; ++k) {
            const size_t n = kStocks[k];
            const std::string i = std::to_string(k + 1);
            d.Set("SetCode" + i, CValue::Integer(static_cast<int8_t>(b.U8(n))));
            SetText(d, ("Code" + i).c_str(), FieldText(row, n + 1, 9, TextEncoding::kUtf8));
            d.Set("Zaf" + i, CValue::Single(b.F32(n + 10)));
            SetText(d, ("Name" + i).c_str(), FieldText(row, n + 14, 9, TextEncoding::kGb18030));
        }
        rows.Append(d);
    }
    out.Set("Data", rows);
    return out;
}

// --- The bridge's members -------------------------------------------------------

long SessionMgrBridge::GetTipInfo(const CValue& dict, uint64_t nTarget, uint64_t nUseBridge,
                                  int nType, SessionCallParamPtr cb) {
    TK_CHECK_MAIN_THREAD({});
    // The receiver is chosen here, so the function number, the request builder and the decoder
    // used by OnGetTipsRecive must belong together.
    return SendQuote(kQuoteTip, nTarget, nUseBridge, BuildTipRequest(dict), nType, std::move(cb),
                     &SessionMgrBridge::OnGetTipsRecive);
}

void SessionMgrBridge::OnGetTipsRecive(CValue* pDict, const SessionCallParamPtr& cb) {
    TK_CHECK_MAIN_THREAD();
    DecodeAndCall(pDict, cb, &DecodeTipAnswer, true);
}

long SessionMgrBridge::GetSeatInfo(const CValue& dict, uint64_t nTarget, uint64_t nUseBridge,
                                   int nType, SessionCallParamPtr cb) {
    TK_CHECK_MAIN_THREAD({});
    return SendQuote(kQuoteSeats, nTarget, nUseBridge, BuildSeatRequest(dict), nType, std::move(cb),
                     &SessionMgrBridge::OnGetSeatInfoRecive);
}

void SessionMgrBridge::OnGetSeatInfoRecive(CValue* pDict, const SessionCallParamPtr& cb) {
    TK_CHECK_MAIN_THREAD();
    DecodeAndCall(pDict, cb, &DecodeSeatAnswer, true);
}

long SessionMgrBridge::GetMarketChange(const CValue& dict, uint64_t nTarget, uint64_t nUseBridge,
                                       int nType, SessionCallParamPtr cb) {
    TK_CHECK_MAIN_THREAD({});
    // Whatever function REQ names, its answer is decoded with the one market-change layout, so it
    // must answer in that layout.
    return SendQuote(MarketChangeFunction(dict), nTarget, nUseBridge,
                     BuildMarketChangeRequest(dict), nType, std::move(cb),
                     &SessionMgrBridge::OnGetMarketChangeRecive);
}

void SessionMgrBridge::OnGetMarketChangeRecive(CValue* pDict, const SessionCallParamPtr& cb) {
    TK_CHECK_MAIN_THREAD();
    DecodeAndCall(pDict, cb, &DecodeMarketChangeAnswer, true);
}

}  // namespace qim::bridge
