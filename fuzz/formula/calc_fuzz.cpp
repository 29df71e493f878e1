// Compiles arbitrary formula texts and runs them through a calculation
// object over a small fixed bar set. The first byte chooses the chart's
// period kind (low 3 bits), whether the bars hold invalid markers and NaN
// (bit 3), whether the host answers with more records than asked (bit 4),
// whether a host is there at all (bit 5), whether the formula counts as
// user-made (bit 6) and whether the host misbehaves with its single records
// (bit 7: fills them and answers 0 or less, leaves texts unterminated,
// writes NaN and extreme fields); the rest is the text. Group 0 holds a
// formula to reference, a native and the formula under test.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "formula/CalcContext.h"
#include "formula/FormulaGroups.h"
#include "formula/FormulaRefs.h"
#include "formula/HostData.h"
#include "formula/HostRecords.h"
#include "formula/IndexCalc.h"
#include "formula/Interpreter.h"
#include "formula/TextPool.h"

namespace {

constexpr int kBars = 48;
constexpr int kPoolTextsKept = 20000;
constexpr int kOutputs = 8;
const int kPeriods[8] = {4, 7, 0, 1, 3, 5, 9, 12};

bool g_bOverAnswer = false;
bool g_bMisbehave = false;

tag_BarRecord Bar(int nDay, int nMinute, float fClose) {
    tag_BarRecord bar = {};
    bar.nYear = 2024;
    bar.nMonth = static_cast<uint8_t>(1 + nDay / 28);
    bar.nDay = static_cast<uint8_t>(1 + nDay % 28);
    bar.nHour = static_cast<uint8_t>(nMinute / 60);
    bar.nMinute = static_cast<uint8_t>(nMinute % 60);
    bar.fOpen = fClose - 0.5f;
    bar.fHigh = fClose + 1;
    bar.fLow = fClose - 1;
    bar.fClose = fClose;
    bar.fAmount = fClose * 1000;
    bar.fVolume = 100 + fClose;
    bar.abExtra[0] = static_cast<uint8_t>(fClose);
    return bar;
}

// Bars of a period kind: minute bars through a trading day, else one a day.
std::vector<tag_BarRecord> MakeBars(int nPeriod, int nCount, float fBase) {
    std::vector<tag_BarRecord> bars;
    bool bMinutes = nPeriod <= 3 || nPeriod == 7 || nPeriod == 8 || nPeriod == 12;
    for (int i = 0; i < nCount; ++i) {
        float fClose = fBase + static_cast<float>((i * 7) % 11);
        if (bMinutes) {
            bars.push_back(Bar(i / 20, 571 + (i % 20) * 6, fClose));
        } else {
            bars.push_back(Bar(i, 0, fClose));
        }
    }
    return bars;
}

template <typename T>
void Put(uint8_t* pb, size_t nOffset, T value) {
    std::memcpy(pb + nOffset, &value, sizeof(value));
}

// The account, contract, extended-information and quote-date records;
// misbehaving, with NaN and extreme fields and an unterminated code.
bool AnswerRecord(int nKind, uint8_t* pb) {
    const double fOdd = g_bMisbehave ? std::numeric_limits<double>::quiet_NaN() : 1234.5;
    switch (nKind) {
        case kFmlHostAccount:
            for (size_t nOffset = 0; nOffset + 8 <= 124; nOffset += 8)
                Put(pb, nOffset, g_bMisbehave ? int64_t{INT64_MIN} : int64_t{100});
            Put(pb, kFmlAccountFreeMoney, fOdd);
            Put(pb, kFmlAccountBuyAvgPrice, static_cast<float>(fOdd));
            return true;
        case kFmlHostPosition:
            Put(pb, kFmlContractFeeRate, static_cast<float>(fOdd));
            Put(pb, kFmlContractMarket, int16_t{47});
            if (g_bMisbehave) {
                std::memset(pb + kFmlContractCode, 'A', kFmlContractBytes - kFmlContractCode);
            } else {
                std::memcpy(pb + kFmlContractCode, "600000", 7);
            }
            return true;
        case kFmlHostExtInfo:
            Put(pb, kFmlExtInfoPriceDecimals, int16_t{g_bMisbehave ? int16_t{3} : int16_t{2}});
            return true;
        case kFmlHostQuoteDate:
            Put(pb, kFmlQuoteDateTime, g_bMisbehave ? int64_t{INT64_MIN} : int64_t{103000});
            return true;
        default:
            return false;
    }
}

int32_t Host(const char* pszCode, int16_t nMarket, int16_t nKind, void* pBuffer, int32_t nCount,
             uint64_t, uint64_t, uint8_t, uintptr_t) {
    bool bOwn = std::strcmp(pszCode, "600000") == 0 && nMarket == 1;
    bool bOther = std::strcmp(pszCode, "000001") == 0 && nMarket == 0;
    if (!bOwn && !bOther) return 0;
    if (nKind >= 0 && nKind <= 12) {
        std::vector<tag_BarRecord> bars = MakeBars(nKind, bOwn ? 60 : 30, bOwn ? 10.0f : 20.0f);
        int32_t nSize = static_cast<int32_t>(bars.size());
        if (nCount == -1) return nSize;
        int32_t n = nSize < nCount ? nSize : nCount;
        if (pBuffer != nullptr && n > 0) {
            std::memcpy(pBuffer, bars.data() + (nSize - n), n * sizeof(tag_BarRecord));
        }
        return g_bOverAnswer ? n + 1 : n;
    }
    if (pBuffer == nullptr || nCount < 1) return 0;
    auto* pb = static_cast<uint8_t*>(pBuffer);
    if (nKind == kFmlHostQuote) {
        pb[34] = 5;
        pb[38] = 6;
        pb[46] = 1;
    } else if (nKind == kFmlHostSecurityInfo) {
        const int16_t anSessions[kFmlSessionWords] = {570, 690, 780, 900, 900, 900, 900, 900, 0, 0};
        std::memcpy(pb + kFmlSessionTableOffset, anSessions, sizeof(anSessions));
        pb[48] = 1;
    } else if (!AnswerRecord(nKind, pb)) {
        return 0;
    }
    if (g_bOverAnswer) return 2;
    return g_bMisbehave ? -static_cast<int32_t>(nKind % 2) : 1;
}

void Native(CCalcContext* p) {
    for (int i = 0; i < p->m_nBarCount; ++i)
        p->m_apNativeOut[0][i] = p->m_afNativePara[0] + p->m_pBars[i].fClose;
}

struct Formulas {
    tag_INDEXINFO aRecords[3] = {};
    tag_INDEXINFO* apGroup[3] = {};
    std::string astrTexts[3];

    void Set(int n, const char* pszCode, const char* pszText, uint32_t nFlags) {
        tag_INDEXINFO& record = aRecords[n];
        std::strncpy(record.acCode, pszCode, sizeof(record.acCode) - 1);
        const char* apszParams[2] = {"N", "M"};
        for (int k = 0; k < 2; ++k) {
            std::strcpy(record.aPara[k].acParaName, apszParams[k]);
            record.aPara[k].nMin = 1;
            record.aPara[k].nMax = 100;
            record.aPara[k].nDefault = static_cast<float>(3 + k);
            for (int i = 0; i < kFmlPeriodKinds; ++i)
                record.aPara[k].afValue[i] = static_cast<float>(5 + k);
        }
        record.nParaNum = 2;
        record.nIndexNo = static_cast<int16_t>(n);
        record.nDelStatus = nFlags;
        astrTexts[n] = pszText != nullptr ? pszText : "";
        record.lpszDefTxt = pszText != nullptr ? astrTexts[n].data() : nullptr;
        apGroup[n] = &record;
    }

    Formulas() {
        Set(0, "BASE", "B1:MA(CLOSE,N);B2:EMA(CLOSE,M)-OPEN;", 0);
        Set(1, "NAT", nullptr, kFmlFlagNative | kFmlFlagNameMayBeFunc);
        aRecords[1].nLineNum = 1;
        std::strcpy(aRecords[1].aLine[0].acName, "NAT");
        Set(2, "FZ", "", 0);
        FmlSetFormulaGroup(0, apGroup, 3);
        FmlSetNativeImpl("NAT", 0, Native);
    }
    ~Formulas() {
        FmlSetFormulaGroup(0, nullptr, 0);
        for (tag_INDEXINFO& record : aRecords)
            FmlReleaseProgram(&record);
    }
};

bool MentionsRand(const std::string& strText) {
    for (size_t i = 0; i + 4 <= strText.size(); ++i) {
        if ((strText[i] | 0x20) == 'r' && (strText[i + 1] | 0x20) == 'a' &&
            (strText[i + 2] | 0x20) == 'n' && (strText[i + 3] | 0x20) == 'd') {
            return true;
        }
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Formulas s_formulas;
    if (size == 0) return 0;
    uint8_t nControl = data[0];
    int nPeriod = kPeriods[nControl & 0x07];
    g_bOverAnswer = (nControl & 0x10) != 0;
    g_bMisbehave = (nControl & 0x80) != 0;
    FmlSetDataCallback((nControl & 0x20) ? nullptr : Host);

    tag_INDEXINFO& record = s_formulas.aRecords[2];
    FmlReleaseProgram(&record);
    s_formulas.astrTexts[2].assign(reinterpret_cast<const char*>(data + 1), size - 1);
    record.lpszDefTxt = s_formulas.astrTexts[2].data();
    record.nDelStatus = (nControl & 0x40) ? uint32_t{kFmlFlagUserMade} : 0u;

    std::vector<tag_BarRecord> bars = MakeBars(nPeriod, kBars, 10.0f);
    if (nControl & 0x08) {
        bars[3].fClose = FmlInvalidValue();
        bars[7].fVolume = std::numeric_limits<float>::quiet_NaN();
        bars[11].fHigh = std::numeric_limits<float>::infinity();
        bars[kBars - 1].fLow = FmlInvalidValue();
    }
    std::vector<tag_HostBarRecord> host(bars.size());
    for (size_t i = 0; i < bars.size(); ++i) {
        const tag_BarRecord& bar = bars[i];
        host[i] = {bar.nYear * 10000 + bar.nMonth * 100 + bar.nDay,
                   bar.nHour * 3600 + bar.nMinute * 60,
                   bar.fOpen,
                   bar.fHigh,
                   bar.fLow,
                   bar.fClose,
                   bar.fAmount,
                   bar.fVolume,
                   {bar.abExtra[0], 0, 0, 0}};
    }

    CIndexCalc calc(1);
    calc.SetData("600000", 1, static_cast<int16_t>(nPeriod), host.data(), kBars, 0);
    std::vector<float> lines(kOutputs * FmlSeriesFloats(kBars));
    float* apOutputs[kFmlMaxLines] = {};
    for (int i = 0; i < kOutputs; ++i)
        apOutputs[i] = lines.data() + i * FmlSeriesFloats(kBars);
    int nFirst = calc.CalcByIndex(0, 2, apOutputs, 0);

    // Run again on buffers that another formula and this one left behind:
    // nothing of theirs may show in the results.
    std::vector<float> first = lines;
    calc.CalcByIndex(0, 0, apOutputs, 0);
    std::fill(lines.begin(), lines.end(), 0.0f);
    int nSecond = calc.CalcByIndex(0, 2, apOutputs, 0);
    // RAND draws anew with each second: its runs may differ.
    if (!MentionsRand(s_formulas.astrTexts[2]) &&
        (nFirst != nSecond ||
         std::memcmp(first.data(), lines.data(), lines.size() * sizeof(float)) != 0)) {
        __builtin_trap();
    }

    if (FmlTextPool().GetCount() > kPoolTextsKept) FmlTextPool().Destroy();
    if (FmlVisitingDepth() != 0 || FmlCompilingDepth() != 0) __builtin_trap();
    return 0;
}
