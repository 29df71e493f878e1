// The frame of the structured quote requests (record, redirect, parser,
// hand-back) and its first members: the combined quote of a list of
// securities (4651) and the sorted quote list of a market (4652), which
// share the column vocabulary and the answer parser.
#include <algorithm>
#include <iterator>
#include <string_view>

#include "SessionManager/bridge/QuoteRecords.h"
#include "SessionManager/bridge/QuoteRequests.h"
#include "SessionManager/bridge/SessionMgrBridge.h"
#include "platform/ThreadCheck.h"

namespace qim::bridge {

namespace {

struct Column {
    uint8_t nMask;  // 1 or 2
    uint8_t nBit;
    const char* pszRequest;
    bool bInt;  // int32, else float32
    const char* pszAnswer;
};

// Table order is answer order: mask 1 from bit 0 up, then mask 2.
constexpr Column kColumns[] = {
    {1, 0, "CLOSE", false, "CLOSE"},
    {1, 1, "OPEN", false, "OPEN"},
    {1, 2, "MAX", false, "MAX"},
    {1, 3, "MIN", false, "MIN"},
    {1, 4, "NOW", false, "NOW"},
    {1, 5, "VOL", true, "VOL"},
    {1, 6, "LB", false, "LB"},
    {1, 7, "AMOUNT", false, "AMOUNT"},
    {1, 8, "INSIDE", false, "INSIDE"},
    {1, 9, "OUTSIDE", false, "OUTSIDE"},
    {1, 10, "ZGB", false, "ZGB"},
    {1, 11, "ACTIVECAPITAL", false, "ACTIVECAPITAL"},
    {1, 12, "MGSY", false, "MGSY"},
    {1, 13, "MGJZC", false, "MGJZC"},
    {1, 14, "LEAD", false, "LEAD"},
    {1, 15, "ZSZ", false, "ZSZ"},
    {1, 16, "SYL", false, "SYL"},
    {1, 17, "BUYP1", false, "BUYP1"},
    {1, 18, "SELLP1", false, "SELLP1"},
    {1, 19, "HqDate", true, "HqDate"},
    {1, 20, "HqTime", true, "HqTime"},
    {1, 21, "PreVolInStock", true, "PreVolInStock"},
    {1, 22, "VolInStock", true, "VolInStock"},
    {1, 23, "ClearPrice", false, "ClearPrice"},
    {1, 24, "BUYV1", true, "BUYV1"},
    {1, 25, "SELLV1", true, "SELLV1"},
    {1, 26, "NOWVOL", true, "NOWVOL"},
    {1, 27, "HSL", false, "HSL"},
    {1, 28, "BELONGHY", true, "BELONGHY"},
    {1, 29, "HYZF", false, "HYZAF"},
    {1, 30, "FLAG", true, "FLAG"},
    {1, 31, "XSFLAG", true, "XSFLAG"},
    {2, 0, "ZTPRICE", false, "ZTPRICE"},
    {2, 1, "DTPRICE", false, "DTPRICE"},
    {2, 2, "DELAYMIN", true, "DELAYMIN"},
    {2, 3, "PREVOL", true, "PREVOL"},
    {2, 4, "YIELD", false, "YIELD"},
    {2, 5, "ZANGSU", false, "ZANGSU"},
    {2, 8, "INOUT", false, "INOUT"},
    {2, 11, "SPECTYPE", true, "SPECTYPE"},
    {2, 24, "INOUTHB", false, "INOUTHB"},
    {2, 25, "WTB", false, "WTB"},
    {2, 27, "20ZF", false, "20ZF"},
    {2, 28, "THISYEARZF", false, "THISYEARZF"},
    {2, 30, "ZTSTATUS1", true, "ZTSTATUS1"},
    {2, 31, "ZTSTATUS2", true, "ZTSTATUS2"},
};

// The mask bit of a request name within one mask; 0 for none. "WFSY" is
// the older name of the "LEAD" column. An open table keyed by the name's
// length and end letters, built once: a name of the table is found in one
// or two probes and one compare (a list request names some twenty).
class CColumnBits {
public:
    CColumnBits() {
        for (const Column& c : kColumns)
            Add(c.pszRequest, c.nMask, 1u << c.nBit);
        Add("WFSY", 1, 1u << 14);
    }
    uint32_t Of(std::string_view name, uint8_t nMask) const {
        if (name.empty()) return 0;
        for (size_t i = Hash(name);; i = (i + 1) % kSlots) {
            const Slot& slot = m_slots[i];
            if (slot.name.empty()) return 0;
            if (slot.nMask == nMask && slot.name == name) return slot.nBit;
        }
    }

private:
    struct Slot {
        std::string_view name;
        uint8_t nMask = 0;
        uint32_t nBit = 0;
    };
    // Four times the names: probes stay short and an empty slot ends each.
    static constexpr size_t kSlots = 256;
    static_assert(kSlots >= 4 * (std::size(kColumns) + 1));

    static size_t Hash(std::string_view name) {
        return (name.size() * 37 + static_cast<uint8_t>(name.front()) * 7 +
                static_cast<uint8_t>(name.back())) %
               kSlots;
    }
    void Add(std::string_view name, uint8_t nMask, uint32_t nBit) {
        size_t i = Hash(name);
        while (!m_slots[i].name.empty())
            i = (i + 1) % kSlots;
        m_slots[i] = {name, nMask, nBit};
    }

    Slot m_slots[kSlots];
};

uint32_t BitOf(std::string_view name, uint8_t nMask) {
    static const CColumnBits s_bits;
    return s_bits.Of(name, nMask);
}

uint32_t MaskOf(const CValue& names, uint8_t nMask) {
    uint32_t nBits = 0;
    for (size_t i = 0; i < names.Count(); ++i)
        nBits |= BitOf(names.At(i).AsText(), nMask);
    return nBits;
}

// The fields of each security of a request.
constexpr platform::CKey kSetcodeKey("ZQSETCODE");
constexpr platform::CKey kCodeKey("ZQCODE");

constexpr size_t kRowFixed = 68;  // market, code, name

}  // namespace

uint32_t ColumnMask1(const CValue& names) {
    return MaskOf(names, 1);
}

uint32_t ColumnMask2(const CValue& names) {
    return MaskOf(names, 2);
}

std::optional<std::string> BuildCombHQRequest(const CValue& dict) {
    const CValue& secu = dict.Get("Secu");
    const size_t n = secu.IsArray() ? secu.Count() : 0;
    if (n == 0 || n > kMaxCombSecurities) return std::nullopt;
    CQuoteRecord rec(24 + 24 * n);
    rec.Put16(kQuoteCombHQ);
    rec.Put32(ColumnMask1(dict.Get("WantCol")));
    rec.Put32(ColumnMask2(dict.Get("WantCol2")));
    rec.Skip(12);
    rec.Put16(static_cast<uint16_t>(n));
    for (size_t i = 0; i < n; ++i) {
        const CValue& one = secu.At(i);
        rec.Put16(static_cast<uint16_t>(QuoteInt(one.Get(kSetcodeKey))));
        rec.PutText(one.Get(kCodeKey).AsText(), kQuoteCodeSize);
    }
    return rec.Take();
}

std::string BuildMultiHQRequest(const CValue& dict) {
    auto num = [&](const char* pszKey) { return QuoteInt(dict.Get(pszKey)); };
    CQuoteRecord rec(kMultiHQRequestSize);
    rec.Put16(kQuoteMultiHQ);
    rec.Put16(static_cast<uint16_t>(num("SetDomain")));
    rec.PutText(dict.Get("SubCode").AsText(), 11);
    rec.Put16(static_cast<uint16_t>(num("ColType")));
    rec.Put32(static_cast<uint32_t>(num("Startxh")));
    rec.Put16(static_cast<uint16_t>(num("WantNum")));
    rec.Put16(static_cast<uint16_t>(num("SortType")));
    rec.Put32(ColumnMask1(dict.Get("WantCol")));
    rec.Put32(ColumnMask2(dict.Get("WantCol2")));
    rec.Skip(11);
    rec.Put8(static_cast<uint8_t>(num("NoGGT")));
    return rec.Take();
}

CValue DecodeCombHQAnswer(std::string_view bytes) {
    CValue result = CValue::Array();
    CValue head = CValue::Array();
    for (const char* psz : {"ZQSETCODE", "ZQCODE", "ZQNAME"})
        head.Append(CValue::Text(psz));
    result.Append(head);
    CQuoteAnswer answer(bytes);
    if (!answer.Has(0, kCombAnswerHead)) return result;
    const uint32_t masks[2] = {answer.U32(0), answer.U32(4)};
    const int nCount = answer.I16(24);
    // The columns the answer carries, in table order.
    const Column* cols[std::size(kColumns)];
    size_t nCols = 0;
    for (const Column& c : kColumns)
        if ((masks[c.nMask - 1] >> c.nBit) & 1u) cols[nCols++] = &c;
    for (size_t k = 0; k < nCols; ++k)
        head.Append(CValue::Text(cols[k]->pszAnswer));
    const size_t nRowSize = kRowFixed + 4 * nCols;
    CValue shape = CValue::Array();
    for (size_t k = 0; k < 3 + nCols; ++k)
        shape.Append(CValue());
    // The count is the server's word: only the rows that fit in the body
    // are read (a cut last row is dropped), and a negative count reads none.
    const size_t nFit = (answer.Size() - kCombAnswerHead) / nRowSize;
    const size_t nRows = nCount > 0 ? std::min(static_cast<size_t>(nCount), nFit) : 0;
    size_t nPos = kCombAnswerHead;
    for (size_t r = 0; r < nRows; ++r, nPos += nRowSize) {
        const CQuoteAnswer row(answer.View().substr(nPos, nRowSize));
        // Sized once: the row's values replace the shape's nulls.
        CValue one = shape.DeepCopy();
        one.SetAt(0, CValue::Integer(row.I16(0)));
        one.SetAt(1, CValue::Text(row.Text(2, kQuoteCodeSize)));
        one.SetAt(2, CValue::Text(row.Text(2 + kQuoteCodeSize, kQuoteNameSize)));
        for (size_t k = 0; k < nCols; ++k) {
            const size_t nAt = kRowFixed + 4 * k;
            one.SetAt(3 + k,
                      cols[k]->bInt ? CValue::Integer(row.I32(nAt)) : CValue::Single(row.F32(nAt)));
        }
        result.Append(std::move(one));
    }
    return result;
}

// --- The bridge's members -------------------------------------------------------

CValue SessionMgrBridge::GetCombHQData(const CValue& dict) {
    TK_CHECK_MAIN_THREAD({});
    std::optional<std::string> rec = BuildCombHQRequest(dict);
    return rec ? CValue::Bytes(*rec) : CValue();
}

CValue SessionMgrBridge::GetMultiHQData(const CValue& dict) {
    TK_CHECK_MAIN_THREAD({});
    return CValue::Bytes(BuildMultiHQRequest(dict));
}

long SessionMgrBridge::GetCombHQ(const CValue& dict, uint64_t nTarget, uint64_t nUseBridge,
                                 int nType, SessionCallParamPtr cb) {
    TK_CHECK_MAIN_THREAD({});
    std::optional<std::string> rec = BuildCombHQRequest(dict);
    if (!rec) return 0;
    return SendQuote(kQuoteCombHQ, nTarget, nUseBridge, std::move(*rec), nType, std::move(cb),
                     &SessionMgrBridge::OnCombHQRecive);
}

long SessionMgrBridge::GetMultiHQ(const CValue& dict, uint64_t nTarget, uint64_t nUseBridge,
                                  int nType, SessionCallParamPtr cb) {
    TK_CHECK_MAIN_THREAD({});
    return SendQuote(kQuoteMultiHQ, nTarget, nUseBridge, BuildMultiHQRequest(dict), nType,
                     std::move(cb), &SessionMgrBridge::OnCombHQRecive);
}

void SessionMgrBridge::OnCombHQRecive(CValue* pDict, const SessionCallParamPtr& cb) {
    TK_CHECK_MAIN_THREAD();
    DecodeAndCall(pDict, cb, &DecodeCombHQAnswer);
}

// --- The frame ----------------------------------------------------------------

namespace {
// The callback object of a request whose caller gave no record: the parser
// still runs, and calls nobody.
std::shared_ptr<void> NoCaller() {
    static const std::shared_ptr<int> s_none = std::make_shared<int>(0);
    return s_none;
}
}  // namespace

SessionCallParamPtr SessionMgrBridge::Inner(SessionCallParamPtr cb, QuoteParser pfnParser) {
    auto inner = std::make_shared<SessionCallParam>();
    inner->CallBackObj = cb != nullptr ? std::shared_ptr<void>(cb) : NoCaller();
    // The record lives in this bridge's table of pending requests, so the
    // bridge outlives it.
    inner->Sel = [this, pfnParser, cb](CValue* pDict, CValue*) { (this->*pfnParser)(pDict, cb); };
    return inner;
}

long SessionMgrBridge::SendQuote(uint16_t nFunc, uint64_t nTarget, uint64_t nUseBridge,
                                 std::string record, int nType, SessionCallParamPtr cb,
                                 QuoteParser pfnParser) {
    return CallRedirectJob(nFunc, nTarget, nUseBridge, CValue::Bytes(record), nType,
                           Inner(std::move(cb), pfnParser));
}

void SessionMgrBridge::DecodeAndCall(CValue* pDict, const SessionCallParamPtr& cb,
                                     CValue (*pfnDecode)(std::string_view), bool bAlways) {
    if (pDict != nullptr && pDict->IsDictionary()) {
        const CValue* pData = pDict->Find("KEY_DATA");
        const bool bBytes = pData != nullptr && !pData->AsText().empty();
        if (bBytes || bAlways) {
            // The decoder reads the entry's own bytes: its result is whole
            // before Set replaces the entry.
            const std::string_view bytes = bBytes ? std::string_view(pData->AsText()) : "";
            pDict->Set("KEY_DATA", pfnDecode(bytes));
        }
    }
    CallCaller(pDict, cb);
}

void SessionMgrBridge::CallCaller(CValue* pDict, const SessionCallParamPtr& cb) {
    if (cb == nullptr || !cb->RespondsToSelector()) return;
    cb->Sel(pDict, &cb->Param);
}

}  // namespace qim::bridge
