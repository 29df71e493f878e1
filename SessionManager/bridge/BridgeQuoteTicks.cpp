// Structured quote requests: the tick list of one security (4655) and its
// quote information (4650: snapshot, extended data, statistics, financial
// data and bid and ask levels in one answer).
#include "SessionManager/bridge/BridgeShared.h"
#include "SessionManager/bridge/QuoteRecords.h"
#include "SessionManager/bridge/QuoteRequests.h"
#include "SessionManager/bridge/SessionMgrBridge.h"
#include "platform/ThreadCheck.h"
#include "ui/util/BreedType.h"

namespace qim::bridge {

namespace {

using T = QuoteFieldType;

constexpr size_t kTickHead = 39;
constexpr size_t kTickRow = 18;
constexpr size_t kInfoHead = 96;
constexpr size_t kSnapshotBlock = 120;
constexpr size_t kExtBlock = 80;
constexpr size_t kStatBlock = 240;
constexpr size_t kCwBlock = 240;
constexpr size_t kFifthBlock = 240;
constexpr size_t kBspRow = 20;

constexpr QuoteField kTickRowFields[] = {
    {0, T::kI32, "second"},
    {4, T::kF32, "now"},
    {8, T::kI32, "nowVol"},
    {12, T::kI32, "volInStock_dif"},
};

constexpr QuoteField kSnapshotFields[] = {
    {0, T::kI32, "HQDate"},
    {4, T::kI32, "HQTime"},
    {8, T::kI32, "ItemNum"},
    {12, T::kF32, "Close"},
    {16, T::kF32, "Open"},
    {20, T::kF32, "Max"},
    {24, T::kF32, "Min"},
    {28, T::kF32, "Now"},
    {32, T::kF32, "Lead"},
    {36, T::kI32, "Volume"},
    {40, T::kF32, "Amount"},
    {44, T::kI32, "Inside"},
    {48, T::kI32, "Outside"},
    {52, T::kU8, "InOutFlag"},
    {82, T::kI32, "CJBS"},
    {86, T::kF32, "LB"},
    {90, T::kF32, "HSL"},
    {94, T::kF32, "Average"},
    {98, T::kF32, "BuyAvp"},
    {102, T::kF32, "SellAvp"},
    {106, T::kI32, "TotalBuyv"},
    {110, T::kI32, "TotalSellv"},
    // The call auction's values travel in the same four words.
    {98, T::kF32, "Cas_HintPx"},
    {102, T::kF32, "Cas_LowerPx"},
    {106, T::kF32, "Cas_UpperPx"},
    {110, T::kF32, "Cas_ImbVol"},
};

constexpr QuoteField kExtFields[] = {
    {0, T::kF32, "ZTPrice"}, {4, T::kF32, "DTPrice"},   {8, T::kF32, "ZGB"},
    {12, T::kF32, "LTGB"},   {16, T::kF32, "MGSY"},     {20, T::kF32, "MGJZC"},
    {24, T::kF32, "MGGX"},   {28, T::kF32, "ZSZ"},      {32, T::kF32, "SYL"},
    {36, T::kI16, "Addr"},   {38, T::kI32, "BelongHY"}, {42, T::kF32, "HYZF"},
};

constexpr QuoteField kStatFields[] = {
    {0, T::kF32, "AmoSum"},     {36, T::kF32, "ZF"},    {40, T::kF32, "HSL"},
    {44, T::kF32, "AmoSumDay"}, {80, T::kF32, "ZFDay"}, {84, T::kF32, "HSLDay"},
};

constexpr QuoteField kCwHeadFields[] = {
    {0, T::kF32, "LTGB"},      {4, T::kF32, "ZGB"},   {8, T::kI16, "Addr"},
    {10, T::kI32, "BelongHY"}, {14, T::kI32, "GXRQ"}, {18, T::kI32, "Start"},
};
constexpr const char* kCwFloats[] = {
    "BG",   "HG",    "MGSY2", "ZZC",  "LDZC", "GDZC",  "WXZC",   "GDRS", "LDFZ",
    "CPFZ", "ZBGJJ", "JZC",   "YYSR", "YYCB", "YSZK",  "YYLR",   "TZSY", "JYXJL",
    "ZXJL", "CH",    "LYZE",  "SHLY", "JLY",  "WFPLY", "MGJZC2",
};

constexpr QuoteField kBspFields[] = {
    {0, T::kF32, "BuyP"},   {4, T::kI32, "BuyV"},   {8, T::kU16, "BuySeatNum"},
    {10, T::kF32, "SellP"}, {14, T::kI32, "SellV"}, {18, T::kU16, "SellSeatNum"},
};

// Four arrays of four 16-bit values from the offset.
CValue Quads(const CQuoteAnswer& a, size_t nAt) {
    CValue out = CValue::Array();
    for (size_t i = 0; i < 4; ++i) {
        CValue quad = CValue::Array();
        for (size_t j = 0; j < 4; ++j)
            quad.Append(CValue::Integer(a.I16(nAt + 8 * i + 2 * j)));
        out.Append(quad);
    }
    return out;
}

// A block of the answer as its own bytes, zeros past the end.
template <class Fill>
CValue Block(const CQuoteAnswer& answer, size_t nPos, size_t nSize, Fill fill) {
    std::string spill;
    const CQuoteAnswer block = answer.Row(nPos, nSize, &spill);
    CValue dict = CValue::Dictionary();
    fill(block, dict);
    return dict;
}

}  // namespace

std::string BuildTickInfoRequest(const CValue& dict) {
    CQuoteRecord rec(kTickInfoRequestSize);
    rec.Put16(kQuoteTickList);
    rec.Put16(static_cast<uint16_t>(QuoteInt(dict.Get("ZQSETCODE"))));
    rec.PutText(dict.Get("ZQCODE").AsText(), kQuoteCodeSize);
    rec.Skip(4);
    // The field is 32 bits wide and takes the whole value.
    rec.Put32(static_cast<uint32_t>(QuoteInt(dict.Get("Startxh"))));
    rec.Put16(static_cast<uint16_t>(QuoteInt(dict.Get("WantNum"))));
    rec.Put8(static_cast<uint8_t>(QuoteInt(dict.Get("Attachinfo"))));
    return rec.Take();
}

CValue DecodeTickInfoAnswer(std::string_view bytes) {
    CValue out = CValue::Dictionary();
    CQuoteAnswer a(bytes);
    if (!a.Has(0, kTickHead)) return out;
    const int16_t nMarket = a.I16(0);
    out.Set("setcode", CValue::Integer(nMarket));
    SetNonEmptyText(out, "code", a.Text(2, kQuoteCodeSize));
    out.Set("ldate", CValue::Integer(a.I32(24)));
    const int nRows = a.I16(29);
    out.Set("num", CValue::Integer(nRows));
    out.Set("attachinfo", CValue::Integer(static_cast<int8_t>(a.U8(28))));
    out.Set("startxh", CValue::Integer(a.I32(31)));
    out.Set("totalnum", CValue::Integer(a.I32(35)));
    const bool bHongKong = IsHongKongQuoteMarket(nMarket);
    // The flags follow the row's fields in the shape.
    constexpr size_t kInOut = std::size(kTickRowFields), kHktt = kInOut + 1, kHkInOut = kInOut + 2;
    CQuoteRowShape shape(kTickRowFields, {"inOutFlag", "hkttFlag", "hkInOutFlag"});
    CValue rows = CValue::Array();
    for (int r = 0; r < nRows; ++r) {
        // Rows past the end read as zeros.
        std::string spill;
        const CQuoteAnswer row = a.Row(kTickHead + kTickRow * r, kTickRow, &spill);
        shape.Read(row, 0, kTickRowFields);
        if (bHongKong) {
            shape[kHktt] = CValue::Integer(static_cast<int8_t>(row.U8(16)));
            shape[kHkInOut] = CValue::Integer(static_cast<int8_t>(row.U8(17)));
            shape[kInOut] = CValue::Integer(0);
        } else {
            shape[kInOut] = CValue::Integer(row.I16(16));
            shape[kHktt] = CValue::Integer(0);
            shape[kHkInOut] = CValue::Integer(0);
        }
        rows.Append(shape.Row());
    }
    out.Set("array", std::move(rows));
    return out;
}

std::string BuildHQInfoRequest(const CValue& dict) {
    auto num = [&](const char* pszKey) { return QuoteInt(dict.Get(pszKey)); };
    CQuoteRecord rec(kHQInfoRequestSize);
    rec.Put16(kQuoteHQInfo);
    rec.Put16(static_cast<uint16_t>(num("ZQSETCODE")));
    rec.PutText(dict.Get("ZQCODE").AsText(), kQuoteCodeSize);
    for (const char* psz : {"HasHQinfo", "HasExtinfo", "HasStatinfo", "HasCwinfo"})
        rec.Put8(static_cast<uint8_t>(num(psz)));
    rec.Skip(1);
    rec.Put8(static_cast<uint8_t>(num("Bspnum")));
    rec.Skip(2);
    rec.Put32(static_cast<uint32_t>(num("StatParam")));
    return rec.Take();
}

CValue DecodeHQInfoAnswer(std::string_view bytes) {
    CValue out = CValue::Dictionary();
    CQuoteAnswer a(bytes);
    if (!a.Has(0, kInfoHead)) return out;
    out.Set("Setcode", CValue::Integer(a.I16(8)));
    SetNonEmptyText(out, "Code", a.Text(10, kQuoteCodeSize));
    SetNonEmptyText(out, "Name", a.Text(32, kQuoteNameSize));
    out.Set("XSFlag", CValue::Integer(static_cast<int8_t>(a.U8(76))));
    size_t nPos = kInfoHead;
    if (a.U8(0) != 0) {
        out.Set("HQInfo", Block(a, nPos, kSnapshotBlock, [](const CQuoteAnswer& b, CValue& d) {
                    ReadQuoteFields(b, 0, kSnapshotFields, d);
                }));
        nPos += kSnapshotBlock;
    }
    if (a.U8(1) != 0) {
        out.Set("ExtInfo", Block(a, nPos, kExtBlock, [](const CQuoteAnswer& b, CValue& d) {
                    ReadQuoteFields(b, 0, kExtFields, d);
                }));
        nPos += kExtBlock;
    }
    if (a.U8(2) != 0) {
        out.Set("StatInfo", Block(a, nPos, kStatBlock, [](const CQuoteAnswer& b, CValue& d) {
                    ReadQuoteFields(b, 0, kStatFields, d);
                    d.Set("Amo", Quads(b, 4));
                    d.Set("AmoDay", Quads(b, 48));
                }));
        nPos += kStatBlock;
    }
    if (a.U8(3) != 0) {
        out.Set("CwInfo", Block(a, nPos, kCwBlock, [](const CQuoteAnswer& b, CValue& d) {
                    ReadQuoteFields(b, 0, kCwHeadFields, d);
                    for (size_t i = 0; i < std::size(kCwFloats); ++i)
                        d.Set(kCwFloats[i], CValue::Single(b.F32(22 + 4 * i)));
                }));
        nPos += kCwBlock;
    }
    if (a.U8(4) != 0) nPos += kFifthBlock;
    const int nRows = static_cast<int8_t>(a.U8(5));
    if (nRows > 0) {
        CValue rows = CValue::Array();
        for (int r = 0; r < nRows; ++r)
            rows.Append(Block(a, nPos + kBspRow * r, kBspRow, [](const CQuoteAnswer& b, CValue& d) {
                ReadQuoteFields(b, 0, kBspFields, d);
            }));
        out.Set("BspInfo", rows);
    }
    return out;
}

long SessionMgrBridge::GetTickInfo(const CValue& dict, uint64_t nTarget, uint64_t nUseBridge,
                                   int nType, SessionCallParamPtr cb) {
    TK_CHECK_MAIN_THREAD({});
    return SendQuote(kQuoteTickList, nTarget, nUseBridge, BuildTickInfoRequest(dict), nType,
                     std::move(cb), &SessionMgrBridge::OnGetTickRecive);
}

void SessionMgrBridge::OnGetTickRecive(CValue* pDict, const SessionCallParamPtr& cb) {
    TK_CHECK_MAIN_THREAD();
    DecodeAndCall(pDict, cb, &DecodeTickInfoAnswer);
}

long SessionMgrBridge::GetHQInfo(const CValue& dict, uint64_t nTarget, uint64_t nUseBridge,
                                 int nType, SessionCallParamPtr cb) {
    TK_CHECK_MAIN_THREAD({});
    return SendQuote(kQuoteHQInfo, nTarget, nUseBridge, BuildHQInfoRequest(dict), nType,
                     std::move(cb), &SessionMgrBridge::OnHQInfoRecive);
}

void SessionMgrBridge::OnHQInfoRecive(CValue* pDict, const SessionCallParamPtr& cb) {
    TK_CHECK_MAIN_THREAD();
    DecodeAndCall(pDict, cb, &DecodeHQInfoAnswer);
}

}  // namespace qim::bridge
