#include "SessionManager/ProtocolSZSDK2QIM.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

#include "SessionManager/HQRecords.h"
#include "SessionManager/JsonMembers.h"
#include "SessionManager/LocalCfg.h"
#include "SessionManager/WallClock.h"
#include "SessionManager/XLog.h"
#include "base/clib/SafeFormat.h"
#include "base/sys/Lock.h"
#include "data/json/Json.h"
#include "data/json/JsonNode.h"
#include "data/json/JsonRef.h"
#include "data/json/JsonTree.h"
#include "net/engine/base/TAInterfaces.h"
#include "platform/Clock.h"
#include "ui/util/BreedType.h"

using qim::verav::IJob;

namespace qim::mobile {

namespace {

constexpr int kCodeSize = 22;
constexpr int kMaxCount16 = 0xFFFF;
constexpr int kSnap4650 = 96;  // section 0 of a combined quote
constexpr int kQueuePushType = 112;
constexpr int kQuotePushType = 111;

template <class T>
void Put(L2Bytes& out, size_t nOffset, T value) {
    if (nOffset + sizeof value <= out.size())
        std::memcpy(out.data() + nOffset, &value, sizeof value);
}

template <class T>
T Read(const BYTE* p, int nLen, int nOffset) {
    T value{};
    if (p != nullptr && nOffset >= 0 && nOffset + static_cast<int>(sizeof value) <= nLen)
        std::memcpy(&value, p + nOffset, sizeof value);
    return value;
}

// The request padded with zeros to at least nMin bytes.
L2Bytes Padded(const BYTE* pReq, int nReqLen, int nMin) {
    L2Bytes req(static_cast<size_t>(std::max(nReqLen > 0 ? nReqLen : 0, nMin)), 0);
    if (pReq != nullptr && nReqLen > 0) std::memcpy(req.data(), pReq, nReqLen);
    return req;
}

std::string BodyCodeAt(const BYTE* p, int nLen, int nOffset) {
    std::string code;
    for (int i = nOffset; p != nullptr && i < nLen && i < nOffset + kCodeSize && p[i] != 0; ++i)
        code.push_back(static_cast<char>(p[i]));
    return code;
}

JsonNode* Child(JsonNode* h, const char* pszName) {
    return h != nullptr && JsonGetType(h) == JT_OBJECT ? JsonGetChild(h, pszName, FALSE) : nullptr;
}

// A member's double: numbers and numeric texts, 0 for anything else or
// beyond a double's range.
double ScalarDouble(JsonNode* hValue) {
    const int nType = JsonGetType(hValue);
    const double f = nType == JT_NUMBER || nType == JT_STRING ? JsonAsDouble(hValue) : 0;
    return std::isfinite(f) ? f : 0;
}

// A member's text: "" but for strings and numbers, owned by the member.
const char* ScalarText(JsonNode* hValue) {
    const int nType = JsonGetType(hValue);
    return hValue != nullptr && (nType == JT_NUMBER || nType == JT_STRING) ? hValue->strText.Str()
                                                                           : "";
}

double MemberDouble(JsonNode* h, const char* pszName) {
    return ScalarDouble(CJsonRef(Child(h, pszName)));
}

std::string ScalarMemberText(JsonNode* h, const char* pszName) {
    return ScalarText(CJsonRef(Child(h, pszName)));
}

// A double as a 32-bit integer, fraction dropped, saturated.
int32_t Trunc32(double f) {
    if (!(f > -2147483648.0)) return INT32_MIN;
    if (!(f < 2147483647.0)) return INT32_MAX;
    return static_cast<int32_t>(f);
}

// A double as a float, saturated (a vendor value beyond the float's range
// must not be converted as it stands).
float ToFloat(double f) {
    if (!(f > -FLT_MAX)) return std::isnan(f) ? 0.0f : -FLT_MAX;
    if (!(f < FLT_MAX)) return FLT_MAX;
    return static_cast<float>(f);
}

int32_t Round32(double f) {
    return Trunc32(f + 0.5);
}

// The last n characters of a text read as a number (0 when shorter or not
// digits).
int LastDigits(const std::string& text, size_t n) {
    if (text.size() < n) return 0;
    int value = 0;
    for (size_t i = text.size() - n; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return 0;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

// The element's double, 0 outside the array.
double ArrayDouble(JsonNode* hArray, int nIndex) {
    if (hArray == nullptr || JsonGetType(hArray) != JT_ARRAY || nIndex < 0 ||
        nIndex >= JsonGetCount(hArray))
        return 0;
    CJsonRef h(JsonGetChildAt(hArray, nIndex, FALSE));
    double f = 0;
    const int nType = JsonGetType(h);
    if (h != nullptr && (nType == JT_NUMBER || nType == JT_STRING)) f = JsonAsDouble(h);
    return std::isfinite(f) ? f : 0;
}

int ArrayCount(JsonNode* hArray) {
    return hArray != nullptr && JsonGetType(hArray) == JT_ARRAY ? JsonGetCount(hArray) : 0;
}

void PutAttach(L2Bytes& out, size_t nOffset, int nMarket, const char* pszCode) {
    Put<BYTE>(out, nOffset + 44, static_cast<BYTE>(GetPriceDecimals(nMarket, pszCode)));
    Put<BYTE>(out, nOffset + 45, IsIndexCode(nMarket, pszCode) ? 0 : 1);
}

void PutHead(L2Bytes& out, const L2Bytes& req) {
    std::memcpy(out.data(), req.data() + 2, 2);
    std::memcpy(out.data() + 2, req.data() + 4, kCodeSize);
    out[2 + kCodeSize - 1] = 0;
}

bool StartsWith(const char* psz, const char* pszPrefix) {
    return std::strncmp(psz, pszPrefix, std::strlen(pszPrefix)) == 0;
}

// The members of one trade of a 4655 answer, the first of each name as
// JsonGetChild finds it, without references: they live as long as the
// trade, which the caller's tree holds. NULL where missing or the trade is
// no object.
struct CTradeMembers {
    explicit CTradeMembers(JsonNode* hTrade) {
        const JsonMemberList* pList = JsonMembersOf(hTrade);
        if (pList == nullptr) return;
        static constexpr char kTime[] = "transactionTime";
        static constexpr char kPrice[] = "transactionPrice";
        static constexpr char kVolume[] = "singleVolume";
        static constexpr char kStatus[] = "transactionStatus";
        std::pair<const char*, JsonNode**> slots[] = {
            {kTime, &hTime}, {kPrice, &hPrice}, {kVolume, &hVolume}, {kStatus, &hStatus}};
        const int nLens[] = {sizeof kTime - 1, sizeof kPrice - 1, sizeof kVolume - 1,
                             sizeof kStatus - 1};
        for (TClibPosition pos = pList->GetHeadPosition(); pos != nullptr;) {
            JsonNode* hMember = static_cast<JsonNode*>(pList->GetNext(pos));
            if (hMember == nullptr) continue;
            for (int k = 0; k < 4; ++k) {
                if (*slots[k].second == nullptr &&
                    hMember->strName.IsCText(slots[k].first, nLens[k])) {
                    *slots[k].second = hMember;
                    break;
                }
            }
        }
    }
    JsonNode* hTime = nullptr;
    JsonNode* hPrice = nullptr;
    JsonNode* hVolume = nullptr;
    JsonNode* hStatus = nullptr;
};

// The JobID of a vendor text: decimal, or hexadecimal after "0X".
uint64_t ReadJobID(JsonNode* hRoot) {
    const std::string text = ScalarMemberText(hRoot, "JobID");
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'X' || text[1] == 'x'))
        return std::strtoull(text.c_str() + 2, nullptr, 16);
    return std::strtoull(text.c_str(), nullptr, 10);
}

}  // namespace

// ---- Security rules -------------------------------------------------------

bool IsIndexCode(int nMarket, const char* pszCode) {
    if (pszCode == nullptr) return false;
    if (nMarket == 1) {
        const long n = std::atol(pszCode);
        return pszCode[0] == '8' || n < 1000 || n > 989999;
    }
    if (nMarket == 0) return StartsWith(pszCode, "39");
    return false;
}

int GetPriceDecimals(int nMarket, const char* pszCode) {
    if (pszCode == nullptr || pszCode[0] == '\0') return 0;
    if (IsIndexCode(nMarket, pszCode)) return 2;
    if (nMarket == 0 && StartsWith(pszCode, "131")) return 3;
    if (nMarket == 1 && (StartsWith(pszCode, "201") || StartsWith(pszCode, "202") ||
                         (pszCode[0] == '9' && std::atol(pszCode) <= 998999)))
        return 3;
    for (const char* pszPrefix : {"42", "15", "16", "17", "18", "03", "08", "5"})
        if (StartsWith(pszCode, pszPrefix)) return 3;
    return 2;
}

// ---- Converters -----------------------------------------------------------

L2Bytes L2MinuteAnswer(JsonNode* hData, const BYTE* pReq, int nReqLen) {
    const L2Bytes req = Padded(pReq, nReqLen, 31);
    const int n = std::min(ArrayCount(hData), kMaxCount16);
    const bool bAttach = req[30] != 0;
    L2Bytes out(35 + 18 * static_cast<size_t>(n) + (bAttach ? kL2AttachSize : 0), 0);
    PutHead(out, req);
    std::memcpy(out.data() + 24, req.data() + 26, 4);
    out[28] = req[30];
    Put<uint16_t>(out, 33, static_cast<uint16_t>(n));
    for (int i = 0; i < n; ++i) {
        CJsonRef hPoint(JsonGetChildAt(hData, i, FALSE));
        if (i == 0) Put<float>(out, 29, ToFloat(MemberDouble(hPoint, "reference_price") / 1000));
        const int nHHMM = LastDigits(ScalarMemberText(hPoint, "datetime"), 4);
        const size_t nAt = 35 + 18 * static_cast<size_t>(i);
        Put<uint16_t>(out, nAt, static_cast<uint16_t>((nHHMM / 100) * 60 + nHHMM % 100));
        Put<float>(out, nAt + 2, ToFloat(MemberDouble(hPoint, "closePrice") / 1000));
        Put<float>(out, nAt + 6, ToFloat(MemberDouble(hPoint, "averagePrice") / 1000));
        Put<int32_t>(out, nAt + 10, Trunc32(MemberDouble(hPoint, "tradeVolume")));
    }
    if (bAttach) {
        const std::string code = BodyCodeAt(req.data(), static_cast<int>(req.size()), 4);
        PutAttach(out, 35 + 18 * static_cast<size_t>(n), Read<int16_t>(req.data(), 4, 2),
                  code.c_str());
    }
    return out;
}

L2Bytes L2TickAnswer(JsonNode* hData, const BYTE* pReq, int nReqLen) {
    const L2Bytes req = Padded(pReq, nReqLen, 37);
    const int nAll = ArrayCount(hData);
    const int n = std::min(nAll, kMaxCount16);  // the newest trades when there are more
    const bool bAttach = req[36] != 0;
    const size_t nEntries = 39 + 18 * static_cast<size_t>(std::max(n, 1));
    L2Bytes out(nEntries + (bAttach ? kL2AttachSize : 0), 0);
    PutHead(out, req);
    out[28] = req[36];
    Put<uint16_t>(out, 29, static_cast<uint16_t>(n));
    std::memcpy(out.data() + 31, req.data() + 30, 4);
    Put<int32_t>(out, 35, n);
    // Thousands of trades: the members are read in place, each trade's list
    // walked once, instead of a look-up and a reference per value.
    const JsonElementArray* pTrades = JsonElementsOf(hData);
    for (int i = 0; i < n; ++i) {
        const CTradeMembers trade(static_cast<JsonNode*>((*pTrades)[nAll - 1 - i]));
        const int32_t t = Trunc32(ScalarDouble(trade.hTime));
        const int32_t nSecond = (t / 1000000) * 3600 + (t / 10000 % 100) * 60 + t / 100 % 100;
        const size_t nAt = 39 + 18 * static_cast<size_t>(i);
        Put<int32_t>(out, nAt, nSecond);
        Put<float>(out, nAt + 4, ToFloat(ScalarDouble(trade.hPrice)));
        Put<int32_t>(out, nAt + 8, Trunc32(ScalarDouble(trade.hVolume)));
        const char* pszStatus = ScalarText(trade.hStatus);
        Put<int16_t>(out, nAt + 16,
                     std::strcmp(pszStatus, "B") == 0   ? 0
                     : std::strcmp(pszStatus, "S") == 0 ? 1
                                                        : -1);
    }
    if (bAttach) {
        const std::string code = BodyCodeAt(req.data(), static_cast<int>(req.size()), 4);
        PutAttach(out, 39 + 18 * static_cast<size_t>(n), Read<int16_t>(req.data(), 4, 2),
                  code.c_str());
    }
    return out;
}

L2Bytes L2QueueRecord(JsonNode* hData, int nMarket, const char* pszCode, JsonNode* hHQInfo) {
    L2Bytes out(kL2QueueRecordSize, 0);
    Put<int16_t>(out, 0, static_cast<int16_t>(nMarket));
    if (pszCode != nullptr)
        std::strncpy(reinterpret_cast<char*>(out.data() + 2), pszCode, kCodeSize - 1);
    CJsonRef hBuyList(Child(hData, "buyList"));
    CJsonRef hSellList(Child(hData, "sellList"));
    CJsonRef hBuy(ArrayCount(hBuyList) > 0 ? JsonGetChildAt(hBuyList, 0, FALSE) : nullptr);
    CJsonRef hSell(ArrayCount(hSellList) > 0
                       ? JsonGetChildAt(hSellList, ArrayCount(hSellList) - 1, FALSE)
                       : nullptr);
    CJsonRef hBuySizes(Child(hBuy, "QUANTITY_"));
    CJsonRef hSellSizes(Child(hSell, "QUANTITY_"));
    const int nBuy = std::min(ArrayCount(hBuySizes), kL2MaxQueueSizes);
    const int nSell = std::min(ArrayCount(hSellSizes), kL2MaxQueueSizes);
    int nAt = 40;
    for (int i = 0; i < nBuy; ++i, nAt += 2)
        Put<int16_t>(out, nAt, static_cast<int16_t>(Trunc32(ArrayDouble(hBuySizes, i)) / 100));
    for (int i = 0; i < nSell; ++i, nAt += 2)
        Put<int16_t>(out, nAt, static_cast<int16_t>(Trunc32(ArrayDouble(hSellSizes, i)) / 100));
    if (hHQInfo != nullptr) {
        Put<float>(out, 28, ToFloat(MemberDouble(hHQInfo, "buyPrice")));
        Put<float>(out, 32, ToFloat(MemberDouble(hHQInfo, "sellPrice")));
        Put<int16_t>(out, 36, static_cast<int16_t>(nBuy));
        Put<int16_t>(out, 38, static_cast<int16_t>(nSell));
    } else {
        // Counts past the stored sizes would make a reader run off the record.
        const int nBuyNum = Trunc32(MemberDouble(hData, "buy1Num"));
        const int nSellNum = Trunc32(MemberDouble(hData, "sell1Num"));
        Put<int16_t>(out, 36, static_cast<int16_t>(std::clamp(nBuyNum, 0, kL2MaxQueueSizes)));
        Put<int16_t>(out, 38, static_cast<int16_t>(std::clamp(nSellNum, 0, kL2MaxQueueSizes)));
    }
    return out;
}

L2SnapValues L2SnapValuesOf(JsonNode* hSnap) {
    L2SnapValues v;
    v.nTime = LastDigits(ScalarMemberText(hSnap, "datetime"), 6);
    v.fPreClose = MemberDouble(hSnap, "preClosePrice");
    v.fOpen = MemberDouble(hSnap, "openPrice");
    v.fHigh = MemberDouble(hSnap, "highPrice");
    v.fLow = MemberDouble(hSnap, "lowPrice");
    v.fLast = MemberDouble(hSnap, "lastPrice");
    v.fVolume = MemberDouble(hSnap, "volume");
    v.fAmount = MemberDouble(hSnap, "amount");
    v.fOpenInterest = MemberDouble(hSnap, "openInterest");
    v.fAfterHours = MemberDouble(hSnap, "afterHoursVolume");
    v.fAvgBuy = MemberDouble(hSnap, "averageBuyPrice");
    v.fAvgSell = MemberDouble(hSnap, "averageSellPrice");
    v.fTotalBuy = MemberDouble(hSnap, "totalBuyVolume");
    v.fTotalSell = MemberDouble(hSnap, "totalSellVolume");
    std::pair<const char*, std::vector<double>*> arrays[] = {{"buyPrices", &v.buyPrices},
                                                             {"buyVolumes", &v.buyVolumes},
                                                             {"sellPrices", &v.sellPrices},
                                                             {"sellVolumes", &v.sellVolumes}};
    for (auto& [pszName, pValues] : arrays) {
        CJsonRef hArray(Child(hSnap, pszName));
        const int n = ArrayCount(hArray);
        pValues->resize(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            (*pValues)[static_cast<size_t>(i)] = ArrayDouble(hArray, i);
    }
    return v;
}

namespace {

// The one-pass reader of a flat snapshot object: members of plain names
// whose values are numbers, plain strings, true, false, null or arrays of
// these. Whatever else it meets (escapes, bytes beyond ASCII, nested
// containers, blanks inside names, numbers the JSON parser reads another
// way) it leaves to the JSON parser, so both ways agree.
class CFlatSnapReader {
public:
    CFlatSnapReader(const char* p, L2SnapValues* pOut) : m_p(p), m_pOut(pOut) {}

    bool Read() {
        SkipWhite();
        if (*m_p++ != '{') return false;
        SkipWhite();
        if (*m_p == '}') return End();
        for (;;) {
            std::string_view name;
            if (!ReadString(&name)) return false;
            for (char ch : name)
                if (ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r') return false;
            SkipWhite();
            if (*m_p++ != ':') return false;
            SkipWhite();
            if (!ReadMember(name)) return false;
            SkipWhite();
            if (*m_p == '}') return End();
            if (*m_p++ != ',') return false;
            SkipWhite();
        }
    }

private:
    // A scalar: its number (0 when it has none) and its text (numbers and
    // strings only).
    struct Scalar {
        double f = 0;
        std::string_view text;
    };

    bool End() {
        ++m_p;
        SkipWhite();
        return *m_p == '\0';
    }
    void SkipWhite() {
        while (*m_p == ' ' || *m_p == '\t' || *m_p == '\n' || *m_p == '\r')
            ++m_p;
    }
    bool ReadString(std::string_view* pText) {
        if (*m_p != '"') return false;
        const char* pStart = ++m_p;
        for (; *m_p != '"'; ++m_p) {
            const auto ch = static_cast<unsigned char>(*m_p);
            if (ch == '\0' || ch == '\\' || ch >= 0x80) return false;
        }
        *pText = std::string_view(pStart, static_cast<size_t>(m_p - pStart));
        ++m_p;
        return true;
    }
    static bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }
    bool ReadScalar(Scalar* pOut) {
        if (*m_p == '"') {
            if (!ReadString(&pOut->text)) return false;
            // A string's number as the parsed tree gives it.
            const std::string text(pOut->text);
            pOut->f = std::strtod(text.c_str(), nullptr);
            return true;
        }
        const char* pStart = m_p;
        while (IsDigit(*m_p) || (*m_p >= 'a' && *m_p <= 'z') || (*m_p >= 'A' && *m_p <= 'Z') ||
               *m_p == '-' || *m_p == '.')
            ++m_p;
        const std::string_view token(pStart, static_cast<size_t>(m_p - pStart));
        if (token == "true" || token == "false" || token == "null") return true;
        // -?(0|[1-9][0-9]*)(.[0-9]+)?([eE]-?[0-9]+)? and nothing else.
        size_t i = 0;
        if (i < token.size() && token[i] == '-') ++i;
        if (i >= token.size() || !IsDigit(token[i])) return false;
        if (token[i] == '0') {
            ++i;
        } else {
            while (i < token.size() && IsDigit(token[i]))
                ++i;
        }
        if (i < token.size() && token[i] == '.') {
            if (++i >= token.size() || !IsDigit(token[i])) return false;
            while (i < token.size() && IsDigit(token[i]))
                ++i;
        }
        if (i < token.size() && (token[i] == 'e' || token[i] == 'E')) {
            if (++i < token.size() && token[i] == '-') ++i;
            if (i >= token.size() || !IsDigit(token[i])) return false;
            while (i < token.size() && IsDigit(token[i]))
                ++i;
        }
        if (i != token.size()) return false;
        const auto result = std::from_chars(token.data(), token.data() + token.size(), pOut->f);
        if (result.ec != std::errc() || result.ptr != token.data() + token.size()) return false;
        pOut->text = token;
        return true;
    }
    bool ReadMember(std::string_view name) {
        std::vector<double>* pArray = nullptr;
        double* pValue = nullptr;
        const bool bTime = name == "datetime";
        for (const auto& [pszName, nSlot] : kArrays)
            if (name == pszName) pArray = ArrayOf(nSlot);
        for (const auto& [pszName, pMember] : kScalars)
            if (name == pszName) pValue = &(m_pOut->*pMember);
        // A later member of the same name replaces the earlier one, as in
        // the parsed tree; a member of the other kind reads as nothing.
        if (*m_p == '[') {
            ++m_p;
            SkipWhite();
            std::vector<double> values;
            values.reserve(kLevelsReserve);
            if (*m_p != ']') {
                for (;;) {
                    Scalar element;
                    if (*m_p == '[' || *m_p == '{' || !ReadScalar(&element)) return false;
                    values.push_back(std::isfinite(element.f) ? element.f : 0);
                    SkipWhite();
                    if (*m_p == ']') break;
                    if (*m_p++ != ',') return false;
                    SkipWhite();
                }
            }
            ++m_p;
            if (pArray != nullptr) pArray->swap(values);
            if (pValue != nullptr) *pValue = 0;
            if (bTime) m_pOut->nTime = 0;
            return true;
        }
        Scalar value;
        if (*m_p == '{' || !ReadScalar(&value)) return false;
        if (pArray != nullptr) pArray->clear();
        if (pValue != nullptr) *pValue = std::isfinite(value.f) ? value.f : 0;
        if (bTime) m_pOut->nTime = LastDigits(std::string(value.text), 6);
        return true;
    }
    std::vector<double>* ArrayOf(int nSlot) {
        switch (nSlot) {
            case 0:
                return &m_pOut->buyPrices;
            case 1:
                return &m_pOut->buyVolumes;
            case 2:
                return &m_pOut->sellPrices;
            default:
                return &m_pOut->sellVolumes;
        }
    }

    static constexpr size_t kLevelsReserve = 16;  // ten levels a side, as a rule
    static constexpr std::pair<const char*, int> kArrays[] = {
        {"buyPrices", 0}, {"buyVolumes", 1}, {"sellPrices", 2}, {"sellVolumes", 3}};
    static constexpr std::pair<const char*, double L2SnapValues::*> kScalars[] = {
        {"preClosePrice", &L2SnapValues::fPreClose},
        {"openPrice", &L2SnapValues::fOpen},
        {"highPrice", &L2SnapValues::fHigh},
        {"lowPrice", &L2SnapValues::fLow},
        {"lastPrice", &L2SnapValues::fLast},
        {"volume", &L2SnapValues::fVolume},
        {"amount", &L2SnapValues::fAmount},
        {"openInterest", &L2SnapValues::fOpenInterest},
        {"afterHoursVolume", &L2SnapValues::fAfterHours},
        {"averageBuyPrice", &L2SnapValues::fAvgBuy},
        {"averageSellPrice", &L2SnapValues::fAvgSell},
        {"totalBuyVolume", &L2SnapValues::fTotalBuy},
        {"totalSellVolume", &L2SnapValues::fTotalSell},
    };

    const char* m_p;
    L2SnapValues* m_pOut;
};

}  // namespace

bool L2ReadFlatSnapText(const char* pszText, L2SnapValues* pOut) {
    if (pszText == nullptr || pOut == nullptr) return false;
    *pOut = L2SnapValues();
    return CFlatSnapReader(pszText, pOut).Read();
}

L2SnapValues L2SnapValuesOfText(const char* pszText) {
    L2SnapValues v;
    if (pszText == nullptr || L2ReadFlatSnapText(pszText, &v)) return v;
    return L2SnapValuesOf(CJsonRef(JsonParseText(pszText, CP_GBK, CP_GBK)));
}

L2Bytes L2SnapshotRecord(JsonNode* hSnap, int nMarket, const char* pszCode, int nLevels,
                         bool bRound) {
    return L2SnapshotRecord(L2SnapValuesOf(hSnap), nMarket, pszCode, nLevels, bRound);
}

L2Bytes L2SnapshotRecord(const L2SnapValues& snap, int nMarket, const char* pszCode, int nLevels,
                         bool bRound) {
    nLevels = std::clamp(nLevels, 0, 255);
    const int nBuy = static_cast<int>(snap.buyPrices.size());
    const int nSell = static_cast<int>(snap.sellPrices.size());
    const int nFilled = nLevels == 0 || nBuy == 0 ? 0 : std::min(std::max(nBuy, nSell), nLevels);
    // The record holds the levels it says it holds, as the server's do:
    // readers take its length from the level count.
    nLevels = nFilled;
    L2Bytes out(kL2SnapHeadSize + 20 * static_cast<size_t>(nLevels), 0);
    Put<int16_t>(out, 0, static_cast<int16_t>(nMarket));
    if (pszCode != nullptr)
        std::strncpy(reinterpret_cast<char*>(out.data() + 2), pszCode, kCodeSize);
    out[24] = static_cast<BYTE>(nFilled);
    Put<int32_t>(out, 35, snap.nTime);
    Put<float>(out, 43, ToFloat(snap.fPreClose));
    Put<float>(out, 47, ToFloat(snap.fOpen));
    Put<float>(out, 51, ToFloat(snap.fHigh));
    Put<float>(out, 55, ToFloat(snap.fLow));
    Put<float>(out, 59, ToFloat(snap.fLast));
    Put<int32_t>(out, 67, Trunc32(snap.fVolume));
    Put<float>(out, 75, ToFloat(snap.fAmount));
    Put<int32_t>(out, 79, Trunc32(snap.fOpenInterest));
    Put<float>(out, 90, ToFloat(snap.fAfterHours * 100));
    auto volume = [bRound](double f) { return bRound ? Round32(f) : Trunc32(f); };
    auto at = [](const std::vector<double>& values, int i) {
        return i >= 0 && static_cast<size_t>(i) < values.size() ? values[static_cast<size_t>(i)]
                                                                : 0.0;
    };
    for (int k = 0; k < nLevels; ++k) {
        const size_t nAt = kL2SnapHeadSize + 20 * static_cast<size_t>(k);
        if (k < nBuy) {
            Put<float>(out, nAt, ToFloat(at(snap.buyPrices, nBuy - 1 - k)));
            Put<int32_t>(out, nAt + 4, volume(at(snap.buyVolumes, nBuy - 1 - k)));
        }
        if (k < nSell) {
            Put<float>(out, nAt + 10, ToFloat(at(snap.sellPrices, k)));
            Put<int32_t>(out, nAt + 14, volume(at(snap.sellVolumes, k)));
        }
    }
    return out;
}

// ---- Merges ---------------------------------------------------------------

void MergeL2Into4650(L2Bytes& ans, const L2Bytes& snap, JsonNode* hVendor) {
    if (hVendor == nullptr) {
        MergeL2Into4650(ans, snap, static_cast<const L2SnapValues*>(nullptr));
        return;
    }
    const L2SnapValues vendor = L2SnapValuesOf(hVendor);
    MergeL2Into4650(ans, snap, &vendor);
}

void MergeL2Into4650(L2Bytes& ans, const L2Bytes& snap, const L2SnapValues* pVendor) {
    // Section 0 must be there whole, and the snapshot's head.
    if (ans.size() < static_cast<size_t>(kSnap4650 + kHQSnapSize) || ans[0] != 1 ||
        snap.size() < static_cast<size_t>(kL2SnapHeadSize))
        return;
    BYTE* s0 = ans.data() + kSnap4650;
    const BYTE* p = snap.data();
    std::memcpy(s0 + 12, p + 43, 8);
    std::memcpy(s0 + 20, p + 51, 8);
    std::memcpy(s0 + 28, p + 59, 4);
    std::memcpy(s0 + 32, p + 63, 4);
    std::memcpy(s0 + 36, p + 67, 4);
    std::memcpy(s0 + 40, p + 75, 4);
    s0[52] = p[87];
    s0[53] = p[88];
    std::memcpy(s0 + 54, p + 71, 4);
    std::memcpy(s0 + 66, p + 83, 4);
    std::memcpy(s0 + 74, p + 79, 4);
    if (pVendor != nullptr) {
        const float fAvgBuy = ToFloat(pVendor->fAvgBuy);
        const float fAvgSell = ToFloat(pVendor->fAvgSell);
        const int32_t nBuy = Trunc32(pVendor->fTotalBuy);
        const int32_t nSell = Trunc32(pVendor->fTotalSell);
        std::memcpy(s0 + 98, &fAvgBuy, 4);
        std::memcpy(s0 + 102, &fAvgSell, 4);
        std::memcpy(s0 + 106, &nBuy, 4);
        std::memcpy(s0 + 110, &nSell, 4);
    }
    XLOG(XLOG_INFO, 0, "PushData ItemNum=%d Now=%f,Vol=%d", Read<int32_t>(p, 99, 39),
         static_cast<double>(Read<float>(p, 99, 59)), Read<int32_t>(p, 99, 67));
    const size_t nLevels = ans[5];
    const size_t nBlock = nLevels * kHQLevelSize;
    if (snap[24] == 0 || nLevels == 0 || nBlock > ans.size() - kSnap4650 - kHQSnapSize) return;
    const size_t nRoom = (snap.size() - kL2SnapHeadSize) / kHQLevelSize;
    const size_t nCopy = std::min(nLevels, nRoom);
    std::memcpy(ans.data() + ans.size() - nBlock, p + kL2SnapHeadSize, nCopy * kHQLevelSize);
    XLOG(XLOG_INFO, 0, "PushData has_bspnum=%d ----------------\r\n", snap[24]);
}

void MergeL2Into4651(L2Bytes& ans, const L2Bytes& snap, const L2Bytes& ans4650) {
    if (ans.size() < static_cast<size_t>(kHQMaskAnsValues) ||
        snap.size() < static_cast<size_t>(kL2SnapHeadSize) ||
        ans4650.size() < static_cast<size_t>(kSnap4650 + kHQSnapSize) || ans4650[0] != 1)
        return;
    const BYTE* s0 = ans4650.data() + kSnap4650;
    const bool b80 = ans4650[1] == 1 && ans4650.size() >= 262;
    const uint32_t nMask = Read<uint32_t>(ans.data(), static_cast<int>(ans.size()), 0);
    size_t nSlot = kHQMaskAnsValues;
    for (int bit = 0; bit < 32; ++bit) {
        if ((nMask & (1u << bit)) == 0) continue;
        const size_t nAt = nSlot;
        nSlot += 4;
        if (nAt + 4 > ans.size()) break;  // the answer holds no more values
        const BYTE* pFrom = nullptr;
        switch (bit) {
            case 0:
                pFrom = snap.data() + 43;
                break;
            case 2:
                pFrom = snap.data() + 51;
                break;
            case 3:
                pFrom = snap.data() + 55;
                break;
            case 4:
                pFrom = snap.data() + 59;
                break;
            case 5:
                pFrom = snap.data() + 67;
                break;
            case 6:
                pFrom = s0 + 86;
                break;
            case 7:
                pFrom = snap.data() + 75;
                break;
            case 8:
                pFrom = s0 + 44;
                break;
            case 9:
                pFrom = s0 + 48;
                break;
            case 20:
                pFrom = snap.data() + 35;
                break;
            case 27:
                pFrom = s0 + 90;
                break;
            case 29:
                pFrom = b80 ? ans4650.data() + 258 : nullptr;
                break;
            default:
                break;
        }
        if (pFrom != nullptr) std::memcpy(ans.data() + nAt, pFrom, 4);
    }
}

// ---- The service ----------------------------------------------------------

namespace {
const ServiceClassRecord kL2Record = {"CProtocolSZSDK2QIMSrc", "ProtocolSZSDK2QIMSrc",
                                      &CreateServiceOf<CProtocolSZSDK2QIMSrc>};
}  // namespace

const ServiceClassRecord* CProtocolSZSDK2QIMSrc::GetClassRecord() {
    return &kL2Record;
}

CProtocolSZSDK2QIMSrc::CProtocolSZSDK2QIMSrc(IMBClient* pClient, IAppCore* pAppCore)
    : CDataServiceBase(pClient, pAppCore, "ProtocolSZSDK2QIMSrc", kServiceHookMiddle) {
    clibInitCriticalSection(TRUE, &m_csLock);
    ILocalCfg* pCfg = pAppCore != nullptr ? pAppCore->GetSystemCfg() : nullptr;
    m_bUseSZYL2 = pCfg != nullptr && pCfg->GetInt("Public", "UserSZYL2", -1, FALSE) == 1;
    if (m_bUseSZYL2 && pAppCore != nullptr) {
        pAppCore->AddGlobalEventHook(this);
        m_bHooked = true;
    }
}

CProtocolSZSDK2QIMSrc::~CProtocolSZSDK2QIMSrc() {
    if (m_bHooked && GetAppCore() != nullptr) GetAppCore()->DelGlobalEventHook(this);
    // The jobs kept go before the lock.
    m_mapVendor.clear();
    m_mapStocks.clear();
    DeleteCriticalSection(&m_csLock);
}

int CProtocolSZSDK2QIMSrc::GetOpt(const char* pszKey, ...) {
    if (pszKey != nullptr && std::strcmp(pszKey, "IFTransL2Data") == 0) return 0;
    XLOG(XLOG_NOTICE, 0, "\xb2\xbb\xd6\xa7\xb3\xd6Key-->%s",
         pszKey != nullptr ? pszKey : "");  // 不支持Key-->%s
    return 0;
}

int CProtocolSZSDK2QIMSrc::SetOptV(const char* pszKey, va_list args) {
    if (std::strcmp(pszKey, "SetAnsData") == 0) {
        SetAnsData(va_arg(args, const char*));
        return 0;
    }
    if (std::strcmp(pszKey, "SetPushData") == 0) {
        const char* pszText = va_arg(args, const char*);
        const char* pszCode = va_arg(args, const char*);
        const int nMarket = va_arg(args, int);
        return SetPushData(pszText, pszCode, nMarket);
    }
    return CDataServiceBase::SetOptV(pszKey, args);
}

int CProtocolSZSDK2QIMSrc::VendorJobCount() {
    CAutoLock lock(&m_csLock);
    return static_cast<int>(m_mapVendor.size());
}

bool CProtocolSZSDK2QIMSrc::IsFlying(const char* pszCode, int nMarket, int nFuncID) {
    CAutoLock lock(&m_csLock);
    CL2StockCache* pStock = FindStock(pszCode, nMarket, false);
    return pStock != nullptr && (nFuncID == 4651 ? pStock->bFly4651 : pStock->bFly4650);
}

bool CProtocolSZSDK2QIMSrc::IsL2Job(IJob* pJob, int nMarket, const char* pszCode) {
    if (!m_bUseSZYL2 || pJob == nullptr || pszCode == nullptr || nMarket != 1) return false;
    int nTarget = 0;
    pJob->Get("Target", &nTarget);
    if (nTarget != 4) return false;
    const long nCode = std::atol(pszCode);
    if (nCode < 1000 || nCode > 989999) return false;
    const char* pszGroup = GetBreedGroupStr(1, pszCode);
    return pszGroup == nullptr ||
           (std::strcmp(pszGroup, "BKZS") != 0 && std::strcmp(pszGroup, "HYBKZS") != 0);
}

CL2StockCache* CProtocolSZSDK2QIMSrc::FindStock(const char* pszCode, int nMarket, bool bCreate) {
    char szKey[64];
    clibSafeSprintf(szKey, sizeof(szKey), "%s,%d", pszCode, nMarket);
    auto it = m_mapStocks.find(szKey);
    if (it != m_mapStocks.end()) return it->second.get();
    if (!bCreate) return nullptr;
    auto pStock = std::make_unique<CL2StockCache>();
    pStock->strCode = pszCode;
    pStock->nMarket = static_cast<int16_t>(nMarket);
    pStock->bSnapRequested = true;
    CL2StockCache* p = pStock.get();
    m_mapStocks.emplace(szKey, std::move(pStock));
    return p;
}

void CProtocolSZSDK2QIMSrc::Answer(ISession* pSession, IJob* pJob, const L2Bytes& body) {
    pJob->Set("Body", body.data(), static_cast<int>(body.size()));
    SessionMsg msg{};
    msg.nKind = SMK_JobAnswer;
    msg.pSession = pSession;
    msg.pJob = pJob;
    pSession->PostMsg(msg, 0);
}

void CProtocolSZSDK2QIMSrc::SendPushHQReq(ISession* pSession, const char* pszCode, int nMarket) {
    const IJobPtr pJob = IJobPtr::Adopt(pSession->CreateJob("CTAJob_Redirect", 0, 5));
    if (!pJob) return;
    L2Bytes req(kHQReqRefreshSize, 0);
    Put<int16_t>(req, 0, 4680);
    Put<int16_t>(req, 2, static_cast<int16_t>(nMarket));
    std::strncpy(reinterpret_cast<char*>(req.data() + 4), pszCode, kCodeSize - 1);
    req[26] = 10;
    pJob->Set("ReqNo", 4680);
    pJob->Set("Body", req.data(), static_cast<int>(req.size()));
    pJob->Set("Target", 4);
    pSession->SendJob(pJob.Get());
}

int CProtocolSZSDK2QIMSrc::OnSendBefore(ISession* pSession, HookEvent* pEvent) {
    IJob* pJob = pEvent != nullptr ? pEvent->pJob : nullptr;
    CORE_VERIFY_TEXT(pJob != nullptr, "pEvent->pIJob != NULL");
    if (pJob == nullptr || pSession == nullptr || !m_bUseSZYL2) return 0;
    const char* pszClass = nullptr;
    pJob->Get("ObjClsName", &pszClass);
    if (pszClass == nullptr || std::strcmp(pszClass, "CTAJob_Redirect") != 0) return 0;
    const BYTE* pBody = nullptr;
    int nLen = 0;
    pJob->Get("Body", &pBody, &nLen);
    int nFunc = 0;
    pJob->Get("ReqNo", &nFunc);
    if (pBody == nullptr || nLen < 4) return 0;

    if (nFunc == 4655 || nFunc == 4671 || nFunc == 4680)
        return SendToVendor(pSession, pJob, nFunc, pBody, nLen);
    if (nFunc != 4650 && nFunc != 4651) return 0;
    return SendWithKeptL2(pSession, pJob, nFunc, pBody, nLen);
}

int CProtocolSZSDK2QIMSrc::SendToVendor(ISession* pSession, IJob* pJob, int nFunc,
                                        const BYTE* pBody, int nLen) {
    const int nMarket = Read<int16_t>(pBody, nLen, 2);
    const std::string code = BodyCodeAt(pBody, nLen, 4);
    if (!IsL2Job(pJob, nMarket, code.c_str())) return 0;
    const L2Bytes req = Padded(pBody, nLen, 37);
    const uint64_t nJobID = reinterpret_cast<uintptr_t>(pJob);
    {
        CAutoLock lock(&m_csLock);
        // A job sent again before its answer replaces its earlier entry.
        m_mapVendor[nJobID] = VendorJob{ISessionPtr::Share(pSession), IJobPtr::Share(pJob),
                                        L2Bytes(pBody, pBody + nLen)};
    }
    CJson json(JT_OBJECT);
    JsonNode* hRoot = json.GetRoot();
    SetMember(hRoot, "FuncID", JsonCreateInt(nFunc));
    CJsonRef hData(JsonCreateChild(hRoot, "Data", JT_OBJECT));
    SetMember(hData, "setcode", JsonCreateInt(nMarket));
    SetMember(hData, "code", JsonCreateString(code.c_str()));
    if (nFunc == 4655) {
        SetMember(hData, "ldate", JsonCreateInt(Read<int32_t>(req.data(), 37, 26)));
        SetMember(hData, "startxh", JsonCreateInt(Read<int32_t>(req.data(), 37, 30)));
        SetMember(hData, "wantnum", JsonCreateInt(Read<uint16_t>(req.data(), 37, 34)));
        SetMember(hData, "has_attachinfo", JsonCreateInt(req[36]));
    } else if (nFunc == 4680) {
        SetMember(hData, "has_bspnum", JsonCreateInt(req[26]));
    }
    hData.Reset();
    SetMember(hRoot, "JobID", JsonCreateUInt64(nJobID));
    TClibStr strText;
    JsonToText(hRoot, TRUE, strText);
    // On the request's own session: the instance the maintenance service
    // makes is process-wide and has no client session.
    PostLocalNotifyOn(pSession, strText.Str(), "ProtocolSZSDK2QIMSrc", "0", 0, "", false);
    return 1;
}

int CProtocolSZSDK2QIMSrc::SendWithKeptL2(ISession* pSession, IJob* pJob, int nFunc,
                                          const BYTE* pBody, int nLen) {
    int nMarket = 0;
    std::string code;
    if (nFunc == 4650) {
        nMarket = Read<int16_t>(pBody, nLen, 2);
        code = BodyCodeAt(pBody, nLen, 4);
        if (nLen < 32) return 0;
    } else if (Read<int16_t>(pBody, nLen, kHQReqMaskCount) == 1) {
        nMarket = Read<int16_t>(pBody, nLen, kHQReqMaskMarket);
        code = BodyCodeAt(pBody, nLen, kHQReqMaskCode);
    }
    if (!IsL2Job(pJob, nMarket, code.c_str())) return 0;
    L2Bytes req(pBody, pBody + nLen);
    if (nFunc == 4650) {
        req[26] = 1;
        req[27] = 1;
        req[29] = 1;
        req[31] = 10;
        pJob->Set("Body", req.data(), static_cast<int>(req.size()));
    }
    L2Bytes direct;
    bool bHeld = false;
    bool bSnapDue = false;
    {
        CAutoLock lock(&m_csLock);
        CL2StockCache* pStock = FindStock(code.c_str(), nMarket, false);
        if (pStock == nullptr) {
            pStock = FindStock(code.c_str(), nMarket, true);
            bSnapDue = true;
        }
        const bool b4651 = nFunc == 4651;
        bool& bFly = b4651 ? pStock->bFly4651 : pStock->bFly4650;
        std::vector<IJobPtr>& wait = b4651 ? pStock->wait4651 : pStock->wait4650;
        L2Bytes& kept = b4651 ? pStock->ans4651 : pStock->ans4650;
        const int64_t tNow = WallNow();
        const int64_t nA = tNow - (b4651 ? pStock->tAns4651 : pStock->tAns4650);
        const int64_t nS = tNow - pStock->tSnap;
        if (bFly) {
            bHeld = true;
        } else if (nA <= 10 && nS <= 2 && !kept.empty()) {
            if (b4651)
                MergeL2Into4651(kept, pStock->snap, pStock->ans4650);
            else
                MergeL2Into4650(kept, pStock->snap, nullptr);
            direct = kept;
            XLOG(XLOG_INFO, 0,
                 "\xd4\xda\xb3\xac\xca\xb1\xca\xb1\xbc\xe4\xc4\xda,\xd6\xb1\xbd\xd3\xd3\xa6\xb4"
                 "\xf0");  // 在超时时间内,直接应答
        } else {
            if (nA <= 9 && !kept.empty())
                bHeld = true;
            else
                bFly = true;
            if (!pStock->bSnapRequested) {
                pStock->bSnapRequested = true;
                bSnapDue = true;
            }
        }
        if (bHeld) wait.push_back(IJobPtr::Share(pJob));
        if (!bHeld && direct.empty()) m_mapFollowed[pJob] = FollowedJob{nFunc, req};
    }
    if (!direct.empty()) {
        XLOG(XLOG_INFO, 0,
             "\xca\xfd\xbe\xdd\xce\xaa\xd7\xee\xd0\xc2\xd3\xd0\xd0\xa7\xca\xfd\xbe\xdd,\xd6\xb1"
             "\xbd\xd3\xd3\xa6\xb4\xf0");  // 数据为最新有效数据,直接应答
        Answer(pSession, pJob, direct);
        return 1;
    }
    if (bSnapDue) {
        XLOG(XLOG_INFO, 0, "\xb4\xa5\xb7\xa2\xb7\xa2\xcb\xcdPushHQ");  // 触发发送PushHQ
        SendPushHQReq(pSession, code.c_str(), nMarket);
    }
    return bHeld ? 1 : 0;
}

int CProtocolSZSDK2QIMSrc::OnRecvAfter(ISession* pSession, HookEvent* pEvent) {
    IJob* pJob = pEvent != nullptr ? pEvent->pJob : nullptr;
    if (pJob == nullptr || pSession == nullptr) return 0;
    FollowedJob followed;
    {
        CAutoLock lock(&m_csLock);
        auto it = m_mapFollowed.find(pJob);
        if (it == m_mapFollowed.end()) return 0;
        followed = std::move(it->second);
        m_mapFollowed.erase(it);
    }
    if (followed.req.empty()) return 0;
    const char* pszClass = nullptr;
    pJob->Get("ObjClsName", &pszClass);
    if (pszClass == nullptr || std::strcmp(pszClass, "CTAJob_Redirect") != 0) return 0;
    int nErrType = 0;
    pJob->Get("ErrType", &nErrType);
    const BYTE* pAns = nullptr;
    int nAnsLen = 0;
    pJob->Get("Body", &pAns, &nAnsLen);
    const L2Bytes& req = followed.req;
    const int nReqLen = static_cast<int>(req.size());
    const bool b4651 = followed.nFuncID == 4651;
    const int nMarket = Read<int16_t>(req.data(), nReqLen, b4651 ? kHQReqMaskMarket : 2);
    const std::string code = BodyCodeAt(req.data(), nReqLen, b4651 ? kHQReqMaskCode : 4);
    std::vector<IJobPtr> waiting;
    L2Bytes answer;
    bool bHeld = false;
    {
        CAutoLock lock(&m_csLock);
        CL2StockCache* pStock = FindStock(code.c_str(), nMarket, false);
        if (pStock == nullptr) return 0;
        bool& bFly = b4651 ? pStock->bFly4651 : pStock->bFly4650;
        std::vector<IJobPtr>& wait = b4651 ? pStock->wait4651 : pStock->wait4650;
        L2Bytes& kept = b4651 ? pStock->ans4651 : pStock->ans4650;
        // Only an answer of its function's length is kept and merged into.
        const bool bGood =
            nAnsLen > 0 && CheckAnsLen(pJob, followed.nFuncID, req.data(), nReqLen, pAns, nAnsLen);
        bFly = false;
        if (bGood) {
            kept.assign(pAns, pAns + nAnsLen);
            (b4651 ? pStock->tAns4651 : pStock->tAns4650) = WallNow();
        }
        if (bGood && pStock->bSnapRequested) {
            wait.push_back(IJobPtr::Share(pJob));
            bHeld = true;
        } else {
            if (bGood) {
                if (b4651)
                    MergeL2Into4651(kept, pStock->snap, pStock->ans4650);
                else
                    MergeL2Into4650(kept, pStock->snap, nullptr);
                answer = kept;
            } else if (pAns != nullptr && nAnsLen > 0) {
                answer.assign(pAns, pAns + nAnsLen);
            }
            waiting.swap(wait);
        }
    }
    if (bHeld) return 1;
    if (!answer.empty()) pJob->Set("Body", answer.data(), static_cast<int>(answer.size()));
    for (IJobPtr& pWaiting : waiting) {
        if (nErrType == 0)
            pWaiting->Set("Body", answer.data(), static_cast<int>(answer.size()));
        else
            pWaiting->Set("ErrType", nErrType);
        SessionMsg msg{};
        msg.nKind = SMK_JobAnswer;
        msg.pSession = pSession;
        msg.pJob = pWaiting.Get();
        pSession->PostMsg(msg, 0);
        pWaiting.Reset();
    }
    return 0;
}

void CProtocolSZSDK2QIMSrc::SetAnsData(const char* pszText) {
    if (pszText == nullptr) return;
    CJsonRef hRoot(JsonParseText(pszText, CP_GBK, CP_GBK));
    if (hRoot == nullptr || JsonGetType(hRoot) != JT_OBJECT) return;
    const uint64_t nJobID = ReadJobID(hRoot);
    const int nFunc = Trunc32(MemberDouble(hRoot, "FuncID"));
    VendorJob vendor;
    {
        CAutoLock lock(&m_csLock);
        auto it = m_mapVendor.find(nJobID);
        // An answer of another function than the job asked for is not the
        // job's answer: the job keeps waiting.
        if (it != m_mapVendor.end() &&
            Read<int16_t>(it->second.req.data(), static_cast<int>(it->second.req.size()), 0) ==
                nFunc) {
            vendor = std::move(it->second);
            m_mapVendor.erase(it);
        }
    }
    XLOG(XLOG_INFO, 0,
         "\xbb\xf1\xc8\xa1\xc9\xcf\xd6\xa4\xd4\xc6 MP_ZST_NREQ(nFuncID=%d;pIJob=%p)",  // 获取上证云
                                                                                       // ...
         nFunc, static_cast<void*>(vendor.pJob.Get()));
    if (!vendor.pJob || !vendor.pSession || vendor.req.empty()) return;
    const BYTE* pReq = vendor.req.data();
    const int nReqLen = static_cast<int>(vendor.req.size());
    const int nMarket = Read<int16_t>(pReq, nReqLen, 2);
    const std::string code = BodyCodeAt(pReq, nReqLen, 4);
    CJsonRef hData(JsonGetChild(hRoot, "Data", FALSE));
    L2SnapValues snapValues;
    L2Bytes record;
    switch (nFunc) {
        case 4653:
            XLOG(XLOG_INFO, 0,
                 "\xbb\xf1\xc8\xa1\xc9\xcf\xd6\xa4\xd4\xc6 MP_ZST_NREQ(stock=%s;pIJob=%p)",
                 code.c_str(), static_cast<void*>(vendor.pJob.Get()));
            record = L2MinuteAnswer(hData, pReq, nReqLen);
            break;
        case 4655:
            record = L2TickAnswer(hData, pReq, nReqLen);
            break;
        case 4671:
            record = L2QueueRecord(hData, nMarket, code.c_str(), nullptr);
            break;
        case 4680: {
            if (JsonGetType(hData) == JT_STRING)
                snapValues = L2SnapValuesOfText(JsonGetText(hData, TRUE));
            record = L2SnapshotRecord(snapValues, nMarket, code.c_str(),
                                      Read<BYTE>(pReq, nReqLen, kHQReqRefreshLevels), true);
            break;
        }
        default:
            break;
    }
    if (!record.empty()) Answer(vendor.pSession.Get(), vendor.pJob.Get(), record);
    if (nFunc == 4680) {
        std::vector<IJobPtr> wait4650, wait4651;
        L2Bytes kept4650, kept4651;
        {
            CAutoLock lock(&m_csLock);
            CL2StockCache* pStock = FindStock(code.c_str(), nMarket, true);
            pStock->snap = record;
            if (!pStock->bFly4651) MergeL2Into4651(pStock->ans4651, pStock->snap, pStock->ans4650);
            if (!pStock->bFly4650) MergeL2Into4650(pStock->ans4650, pStock->snap, &snapValues);
            // Jobs held behind a request still at the server wait for its
            // answer: there is nothing kept to give them yet.
            if (!pStock->bFly4650) wait4650.swap(pStock->wait4650);
            if (!pStock->bFly4651) wait4651.swap(pStock->wait4651);
            kept4650 = pStock->ans4650;
            kept4651 = pStock->ans4651;
            pStock->bSnapRequested = false;
            pStock->tSnap = WallNow();
        }
        for (auto* pList : {&wait4650, &wait4651}) {
            const L2Bytes& kept = pList == &wait4650 ? kept4650 : kept4651;
            for (IJobPtr& pWaiting : *pList) {
                void* pLogged = pWaiting.Get();
                Answer(vendor.pSession.Get(), pWaiting.Get(), kept);
                pWaiting.Reset();
                XLOG(XLOG_INFO, 0,
                     "pushHQ\xbb\xd8\xc0\xb4\xba\xf3\xb8\xfc\xd0\xc2\xd3\xa6\xb4\xf0(Job=%p)",
                     pLogged);  // pushHQ回来后更新应答(Job=%p)
            }
        }
    }
}

int CProtocolSZSDK2QIMSrc::SetPushData(const char* pszText, const char* pszCode, int nMarket) {
    if (pszCode == nullptr || pszCode[0] == '\0') return 1;
    if (pszText == nullptr) return 0;
    CJsonRef hRoot(JsonParseText(pszText, CP_GBK, CP_GBK));
    if (hRoot == nullptr || JsonGetType(hRoot) != JT_OBJECT) return 0;
    const int nFunc = Trunc32(MemberDouble(hRoot, "FuncID"));
    CJsonRef hData(JsonGetChild(hRoot, "Data", FALSE));
    IAppCore* pAppCore = GetAppCore();
    IDataService* pMaintain =
        pAppCore != nullptr ? pAppCore->CreateService(nullptr, "HQDataMaintainSvr") : nullptr;
    if (nFunc == 4671) {
        const L2Bytes record = [&] {
            CJsonRef hHQInfo(JsonGetChild(hRoot, "HQInfo", FALSE));
            return L2QueueRecord(hData, nMarket, pszCode, hHQInfo != nullptr ? hHQInfo : hRoot);
        }();
        if (pMaintain != nullptr)
            pMaintain->SetOpt("SetQueue", record.data(), static_cast<int>(record.size()),
                              kQueuePushType);
    } else if (nFunc == 4680) {
        const L2SnapValues snap = JsonGetType(hData) == JT_STRING
                                      ? L2SnapValuesOfText(JsonGetText(hData, TRUE))
                                      : L2SnapValues();
        const L2Bytes record = L2SnapshotRecord(snap, nMarket, pszCode, 10, false);
        if (pMaintain != nullptr)
            pMaintain->SetOpt("SetPushHQ", record.data(), static_cast<int>(record.size()),
                              kQuotePushType);
    }
    return 0;
}

}  // namespace qim::mobile
