// The column fetch (function 4651): a JSON request of securities and column
// numbers in, the rows as a JSON text out.
#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "SessionManager/bridge/BridgeText.h"
#include "base/clib/PercentEscape.h"
#include "platform/ThreadCheck.h"
#include "ui/quote/EQimSinHqInfo.h"
#include "ui/quote/QimBytes.h"
#include "ui/quote/QimQuoteHosts.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/quote/hub/QimCoreWire.h"

namespace {

// Request: function 0, mask 2 (64 bits), count 22, keys of 24 bytes from 24
// (market, code). Answer: mask 0 (low) and 4 (high), count 24, rows from 26
// of 68 bytes (market, code 2, name 24) and the mask's values.
constexpr size_t kAnswerCountAt = 24;
constexpr size_t kAnswerRowsAt = 26;
constexpr size_t kRowHead = 68;
constexpr size_t kRowCodeAt = 2;
constexpr size_t kRowNameAt = 24;
constexpr uint32_t kDecimalsBit = 31;
constexpr float kDealFloor = 0.00001f;
constexpr float kCloseFloor = 0.000001f;

struct ColumnBits {
    int32_t nColumn;
    uint32_t nBits;
};

constexpr uint32_t Bit(int n) {
    return uint32_t{1} << n;
}

const ColumnBits kColumnBits[] = {
    {2, Bit(0)},           {3, Bit(1)},           {4, Bit(2)},
    {5, Bit(3)},           {6, Bit(4)},           {9, Bit(5)},
    {10, Bit(7)},          {11, Bit(26)},         {12, Bit(0) | Bit(4)},
    {14, Bit(0) | Bit(4)}, {15, Bit(2) | Bit(3)}, {17, Bit(16)},
    {19, Bit(8)},          {20, Bit(9)},          {23, Bit(24)},
    {1001, Bit(24)},       {24, Bit(25)},         {1002, Bit(25)},
    {25, Bit(17)},         {26, Bit(18)},         {35, Bit(6)},
    {36, Bit(27)},         {37, Bit(11)},         {38, Bit(4) | Bit(11)},
    {39, Bit(15)},         {46, Bit(23)},         {89, Bit(23)},
    {100, Bit(23)},        {52, Bit(10)},         {83, Bit(12)},
    {85, Bit(13)},         {110, Bit(13)},        {107, Bit(21) | Bit(22)},
    {168, Bit(4)},         {171, Bit(4)},         {172, Bit(4)},
    {169, Bit(14)},        {170, Bit(14)},        {173, Bit(0)},
    {1003, Bit(28)},       {1004, Bit(29)},
};

// An element's integer value: a number, or a text read as far as it holds
// digits.
int64_t IntegerValue(const platform::CValue& v) {
    if (v.Kind() == platform::ValueKind::kText)
        return std::strtoll(v.AsText().c_str(), nullptr, 10);
    return v.AsInteger();
}

uint32_t ColumnMask(const platform::CValue& columns) {
    uint32_t nMask = Bit(kDecimalsBit);
    for (size_t i = 0; i < columns.Count(); ++i) {
        const int64_t nColumn = IntegerValue(columns.At(i));
        for (const ColumnBits& c : kColumnBits) {
            if (c.nColumn == nColumn) nMask |= c.nBits;
        }
    }
    return nMask;
}

// Column values are numbers: digits, sign, point, "%", "inf" or "nan", never
// a character JSON escapes, so they are written straight into the text.

// "%.Nf", and "%.Nf%%" when bPercent, as a JSON string.
void Fixed(std::string* pOut, double f, int nDecimals, bool bPercent = false) {
    pOut->push_back('"');
    HubAppendFixed(pOut, f, nDecimals);
    if (bPercent) pOut->push_back('%');
    pOut->push_back('"');
}

void AppendInt(std::string* pOut, int64_t n) {
    char sz[24];
    const std::to_chars_result r = std::to_chars(sz, sz + sizeof(sz), n);
    pOut->append(sz, r.ptr);
}

// Callers cast to the width the value is shown with (counts unsigned).
void Int(std::string* pOut, int64_t n) {
    pOut->push_back('"');
    AppendInt(pOut, n);
    pOut->push_back('"');
}

// A best volume as the views read its level text: a count clamped to 32
// signed bits, 0 when the answer has none.
int32_t LevelInt(bool bRead, uint32_t n) {
    if (!bRead) return 0;
    return n > INT32_MAX ? INT32_MAX : static_cast<int32_t>(n);
}

// A best price as the views read its level text ("%f", six decimals, read
// back into a float), 0 when the answer has none.
double LevelFloat(bool bRead, float f) {
    if (!bRead) return 0.0;
    if (!std::isfinite(f)) return f;
    char sz[64];
    const std::to_chars_result w =
        std::to_chars(sz, sz + sizeof(sz), static_cast<double>(f), std::chars_format::fixed, 6);
    double d = 0.0;
    if (w.ec != std::errc() || std::from_chars(sz, w.ptr, d).ec != std::errc()) return f;
    return static_cast<float>(d);
}

// Appends the value of one column of a row as a JSON string; false for a
// column without a rule.
bool ColumnValue(int64_t nColumn, const EQimSinHqInfo& r, const HqBestLevels& l,
                 std::string* pOut) {
    const int32_t nXs = r.xsflag;
    auto price = [nXs, pOut](double f) { Fixed(pOut, f, nXs); };
    const bool bDeal = r.nowP > kDealFloor;
    const bool bChange = bDeal && r.closeP > kCloseFloor;
    switch (nColumn) {
        case 2:
        case 173:
            price(r.closeP);
            return true;
        case 3:
            price(r.openP);
            return true;
        case 4:
            price(r.maxP);
            return true;
        case 5:
            price(r.minP);
            return true;
        case 6:
        case 168:
        case 171:
        case 172:
            price(bDeal ? r.nowP : r.closeP);
            return true;
        case 9:
            Fixed(pOut, r.volume, 0);
            return true;
        case 10:
            Fixed(pOut, r.amount, 2);
            return true;
        case 11:
            Int(pOut, static_cast<int32_t>(r.nowVol));
            return true;
        case 12:
            price(bChange ? r.nowP - r.closeP : 0.0f);
            return true;
        case 14:
            Fixed(pOut, bChange ? (r.nowP - r.closeP) * 100 / r.closeP : 0.0f, 2, true);
            return true;
        case 15: {
            const bool bRange =
                r.maxP > kDealFloor && r.minP > kCloseFloor && r.closeP > kCloseFloor;
            Fixed(pOut, bRange ? (r.maxP - r.minP) * 100 / r.closeP : 0.0f, 2, true);
            return true;
        }
        case 17:
            Fixed(pOut, r.J_syl, 2);
            return true;
        case 19:
            Int(pOut, r.inside);
            return true;
        case 20:
            Int(pOut, r.outside);
            return true;
        case 23:
        case 1001:
            Int(pOut, LevelInt(l.bBuyV, l.buyV));
            return true;
        case 24:
        case 1002:
            Int(pOut, LevelInt(l.bSellV, l.sellV));
            return true;
        case 25:
            price(LevelFloat(l.bBuyP, l.buyP));
            return true;
        case 26:
            price(LevelFloat(l.bSellP, l.sellP));
            return true;
        case 35:
            Fixed(pOut, r.liangbi, 2);
            return true;
        case 36:
            Fixed(pOut, r.hsl, 2, true);
            return true;
        case 37:
            Fixed(pOut, r.ActiveCapital, 2);
            return true;
        case 38:
            Fixed(pOut, r.ActiveCapital * (bDeal ? r.nowP : r.closeP), 2);
            return true;
        case 39:
            Fixed(pOut, r.J_zsz, 2);
            return true;
        case 46:
        case 89:
        case 100:
            Fixed(pOut, r.clearPrice, 2);
            return true;
        case 52:
            Fixed(pOut, r.J_zgb, 2);
            return true;
        case 83:
            Fixed(pOut, r.J_jly, 2);
            return true;
        case 85:
        case 110:
            Fixed(pOut, r.J_jzc, 2);
            return true;
        case 107:
            Int(pOut, static_cast<int32_t>(r.volInstock - static_cast<uint32_t>(r.preVolInstock)));
            return true;
        case 169:
        case 170:
            price(r.jjjz);
            return true;
        case 1003:
            Int(pOut, static_cast<int32_t>(r.belonghy));
            return true;
        case 1004:
            Fixed(pOut, r.hyzaf, 2, true);
            return true;
        default:
            return false;
    }
}

using Security = HubMaskKey;

// The request record of one batch.
std::string ColumnRequest(uint32_t nMask, const std::vector<Security>& list, size_t nFirst,
                          size_t nCount) {
    return HubMaskRequest(nMask, list, nFirst, nCount);
}

}  // namespace

// --- Sending ---------------------------------------------------------------------

bool QimCore::FetchHqInfo2(const std::string& json, const QimObject& dest,
                           const QimObject& option) {
    TK_CHECK_MAIN_THREAD({});
    if (dest.IsNil()) return false;
    std::vector<char> text(json.size() + 1);
    if (clibUrlUnescape(json.c_str(), text.data(), static_cast<int>(text.size())) < 0) return false;
    const platform::CValue request = qim::bridge::JsonTextToValue(text.data());
    if (!request.IsDictionary() || request.Count() == 0) return false;

    std::vector<Security> mainList, sfList;
    const platform::CValue& stocks = request.Get("StkInfo");
    for (size_t i = 0; i < stocks.Count(); ++i) {
        const platform::CValue& item = stocks.At(i);
        Security s{static_cast<int32_t>(IntegerValue(item.At(0))), item.At(1).AsText()};
        const bool bMain = s.nMarket == -1 || QimQuoteHosts::IsHsjSc(s.nMarket);
        (bMain ? mainList : sfList).push_back(std::move(s));
    }
    if (mainList.empty() && sfList.empty()) return false;

    const platform::CValue& columns = request.Get("ColID");
    const uint32_t nMask = ColumnMask(columns);
    auto pParam = std::make_shared<QimObjectDict>();
    (*pParam)["destview"] = dest;
    (*pParam)["option"] = option.IsNil() ? QimObject(platform::CValue::Text("")) : option;
    (*pParam)["ColID"] = QimObject(columns);

    for (const std::vector<Security>* pList : {&mainList, &sfList}) {
        for (size_t nFirst = 0; nFirst < pList->size(); nFirst += kColumnBatch) {
            const size_t nCount = std::min(kColumnBatch, pList->size() - nFirst);
            // The market of the batch's first security chooses the channel
            // all of its securities share.
            SendHubRequest(kFuncColumns, (*pList)[nFirst].nMarket,
                           ColumnRequest(nMask, *pList, nFirst, nCount), pParam, false);
        }
    }
    return true;
}

// --- Parsing ---------------------------------------------------------------------

bool QimCore::OnReceiveHq2(const platform::CValue& answer, const QimObjectDictPtr& pParam) {
    TK_CHECK_MAIN_THREAD({});
    if (!answer.IsDictionary() || answer.Count() == 0) return false;
    if (answer.Get("ERR_CODE").AsInteger() != 0) return false;

    auto pResult = std::make_shared<QimObjectDict>();
    platform::CValue columns;
    if (pParam) {
        for (const char* pszKey : {"destview", "option"}) {
            auto it = pParam->find(pszKey);
            if (it != pParam->end()) (*pResult)[pszKey] = it->second;
        }
        auto it = pParam->find("ColID");
        if (it != pParam->end()) columns = it->second.value();
    }

    // The column numbers once, not per row.
    std::vector<int64_t> ids(columns.Count());
    for (size_t i = 0; i < ids.size(); ++i)
        ids[i] = IntegerValue(columns.At(i));

    std::string json = "{\"ColID\":\"[";
    for (size_t i = 0; i < ids.size(); ++i) {
        if (i > 0) json.push_back(',');
        AppendInt(&json, static_cast<int32_t>(ids[i]));
    }
    json += "]\",\"StkInfo\":[";

    const std::string& data = answer.Get("KEY_DATA").AsText();
    const std::span<const uint8_t> body = QimByteSpan(data);
    if (!body.empty()) {
        const uint64_t nMask = QimReadU32(body, 0) | uint64_t{QimReadU32(body, 4)} << 32;
        const size_t nRowSize = kRowHead + HqMaskValueBytes(nMask);
        const int32_t nRows = QimReadI16(body, kAnswerCountAt);
        // Only the rows the body holds whole are read.
        size_t nCount = nRows > 0 ? static_cast<size_t>(nRows) : 0;
        const size_t nFit =
            body.size() > kAnswerRowsAt ? (body.size() - kAnswerRowsAt) / nRowSize : 0;
        if (nCount > nFit) nCount = nFit;
        json.reserve(json.size() + nCount * (kRowHead + 12 * ids.size()) + 2);
        // One record for all rows: every row sets the same fields (the
        // answer has one mask), the others keep their defaults.
        EQimSinHqInfo info;
        HqBestLevels levels;
        for (size_t i = 0; i < nCount; ++i) {
            const std::span<const uint8_t> row =
                body.subspan(kAnswerRowsAt + i * nRowSize, nRowSize);
            info.setcode = QimReadI16(row, 0);
            ReadHqMaskValues(nMask, row.subspan(kRowHead), &info, HqClearRule::kKeep, &levels);
            if (i > 0) json.push_back(',');
            json.push_back('[');
            AppendInt(&json, info.setcode);
            json.push_back(',');
            HubAppendJsonString(&json, HubFieldText(row, kRowCodeAt, kHubCodeBytes));
            json.push_back(',');
            HubAppendJsonString(&json, HubFieldText(row, kRowNameAt, kHubNameBytes));
            for (const int64_t nColumn : ids) {
                json.push_back(',');
                if (!ColumnValue(nColumn, info, levels, &json)) json.pop_back();
            }
            json.push_back(']');
        }
    }
    json += "]}";
    (*pResult)["retstr"] = QimObject(platform::CValue::Text(json));

    if (m_f.isbackground) return false;
    return PostToMain([this, pResult] { OnReceiveHqMMp2(pResult); });
}

void QimCore::OnReceiveHqMMp2(const QimObjectDictPtr& pResult) {
    TK_CHECK_MAIN_THREAD();
    if (!pResult) return;
    auto view = pResult->find("destview");
    if (view == pResult->end()) return;
    IQimCoreReceiver* pView = view->second.As<IQimCoreReceiver>();
    if (pView == nullptr || !pView->RespondsTo("OnHQMmpRecive2:Option:")) return;
    auto option = pResult->find("option");
    pView->OnHQMmpRecive2(*pResult, option != pResult->end() ? option->second : QimObject());
}
