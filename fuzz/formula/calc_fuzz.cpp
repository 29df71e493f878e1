// Compiles arbitrary formula texts and runs them through a calculation
// object over a small fixed bar set. The first byte chooses the chart's
// period kind (low 3 bits), whether the bars hold invalid markers and NaN
// (bit 3), whether the host answers with more records than asked (bit 4),
// whether a host is there at all (bit 5), whether the formula counts as
// user-made (bit 6) and whether the host misbehaves in its records (bit 7:
// every byte 0xFF, texts without an end, single records filled but
// answered with 0, record counts negative or beyond what a count carries);
// the rest is the text. Group 0 holds a formula to reference, a native and
// the formula under test. A text "@CODE p1 p2 ..." runs instead a record
// with that code name, no text and the parameters given (any value): the
// engine's native of that name.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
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
#include "fuzz/formula/FuzzFormulas.h"

namespace {

constexpr int kBars = 48;
constexpr int kOutputs = 8;
const int kPeriods[8] = {4, 7, 0, 1, 3, 5, 9, 12};

bool g_bOverAnswer = false;
bool g_bMisbehave = false;
constexpr int kLevel2Records = 20;
constexpr int kFinanceRecords = 6;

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

// The size of a single record of a kind, as the engine's buffer holds it.
size_t SingleRecordBytes(int nKind) {
    switch (nKind) {
        case kFmlHostQuoteStats:
            return kFmlStatsBytes;
        case kFmlHostQuote:
            return kFmlQuoteBytes;
        case kFmlHostSecurityInfo:
            return kFmlSecurityInfoBytes;
        case kFmlHostExtInfo:
            return kFmlExtInfoBytes;
        case kFmlHostSecurityData:
            return kFmlDataBytes;
        case kFmlHostBeta:
            return kFmlBetaBytes;
        case kFmlHostFinanceOne:
            return kFmlFinValueBytes;
        case kFmlHostAccount:
            return kFmlAccountBytes;
        case kFmlHostPosition:
            return kFmlContractBytes;
        case kFmlHostQuoteDate:
            return kFmlQuoteDateBytes;
        default:
            return 0;
    }
}

template <typename T>
void PutField(uint8_t* pb, size_t nOffset, T value) {
    std::memcpy(pb + nOffset, &value, sizeof(value));
}

// The level-2 and financial series (record arrays, count -1 first), and
// the capital of the dates the extra argument points to.
int32_t ArrayAnswer(int16_t nKind, void* pBuffer, int32_t nCount, uintptr_t nExtra) {
    auto* pb = static_cast<uint8_t*>(pBuffer);
    if (nKind == kFmlHostCapital) {
        if (pb == nullptr || nCount < 1 || nExtra == 0) return 0;
        const auto* pnDates = reinterpret_cast<const int32_t*>(nExtra);
        for (int32_t i = 0; i < nCount; ++i) {
            float afPair[2] = {1e6f + static_cast<float>(pnDates[i] % 1000), 5e5f};
            std::memcpy(pb + i * sizeof(afPair), afPair, sizeof(afPair));
        }
        return g_bMisbehave ? 0 : nCount;
    }
    int32_t nHave = nKind == kFmlHostLevel2 ? kLevel2Records : kFinanceRecords;
    if (nCount == -1) {
        if (!g_bMisbehave) return nHave;
        return nKind == kFmlHostLevel2 ? INT32_MAX : -5;
    }
    if (pb == nullptr || nCount < 1) return 0;
    int32_t n = nHave < nCount ? nHave : nCount;
    size_t nBytes = nKind == kFmlHostLevel2 ? kFmlLevel2Bytes : kFmlFinSeriesBytes;
    for (int32_t i = 0; i < n; ++i) {
        uint8_t* pRecord = pb + i * nBytes;
        std::memset(pRecord, g_bMisbehave ? 0xFF : 0x42, nBytes);
        // Days of the bars, every third one left out.
        int32_t nDate = 20240101 + (i * 3 / 2) / 28 * 100 + (i * 3 / 2) % 28;
        PutField<int32_t>(pRecord, 0, nDate);
    }
    return g_bOverAnswer ? n + 1 : n;
}

// A single record of one of the library's kinds; false for other kinds.
bool SingleRecord(int16_t nKind, uint8_t* pb) {
    size_t nBytes = SingleRecordBytes(nKind);
    if (nBytes == 0 || nKind == kFmlHostQuote || nKind == kFmlHostSecurityInfo) return false;
    if (g_bMisbehave) {
        std::memset(pb, 0xFF, nBytes);
        return true;
    }
    if (nKind == kFmlHostQuoteStats) {
        PutField<float>(pb, kFmlStatsRiseSpeed, 1.25f);
        PutField<float>(pb, kFmlStatsAveragePrice, 10.25f);
    } else if (nKind == kFmlHostExtInfo) {
        std::memcpy(pb + kFmlExtIndustryName, "Banks", 5);
        std::memcpy(pb + kFmlExtRegionName, "East", 4);
        std::memcpy(pb + kFmlExtIndustryCode, "270", 3);
        PutField<int32_t>(pb, kFmlExtIndustryNumber, 7);
        PutField<float>(pb, kFmlExtPeRatio, 15.5f);
        PutField<int16_t>(pb, kFmlExtUnderlyingMarket, 0);
        std::memcpy(pb + kFmlExtUnderlyingCode, "000001", 6);
        PutField<int16_t>(pb, kFmlExtInfoPriceDecimals, 3);
    } else if (nKind == kFmlHostSecurityData) {
        PutField<int16_t>(pb, kFmlDataMinutes, 90);
    } else if (nKind == kFmlHostBeta) {
        PutField<float>(pb, kFmlBetaValue, 1.1f);
    } else if (nKind == kFmlHostFinanceOne) {
        PutField<float>(pb, 0, 3.5f);
    } else if (nKind == kFmlHostAccount) {
        for (size_t nOffset = 0; nOffset + sizeof(int64_t) <= kFmlAccountClosedProfit;
             nOffset += sizeof(int64_t)) {
            PutField<int64_t>(pb, nOffset, 100);
        }
        PutField<double>(pb, kFmlAccountFreeMoney, 1234.5);
    } else if (nKind == kFmlHostPosition) {
        PutField<float>(pb, kFmlContractFeeRate, 0.0003f);
        PutField<int16_t>(pb, kFmlContractMarket, 47);
        std::memcpy(pb + kFmlContractCode, "IF2406", 6);
    } else if (nKind == kFmlHostQuoteDate) {
        PutField<int64_t>(pb, kFmlQuoteDateTime, 103000);
    }
    return true;
}

int32_t Host(const char* pszCode, int16_t nMarket, int16_t nKind, void* pBuffer, int32_t nCount,
             uint64_t, uint64_t, uint8_t, uintptr_t nExtra) {
    bool bOwn = std::strcmp(pszCode, "600000") == 0 && nMarket == 1;
    bool bOther = (std::strcmp(pszCode, "000001") == 0 && nMarket == 0) ||
                  (nKind >= 0 && nKind <= 12 &&
                   (std::strcmp(pszCode, "999999") == 0 || std::strcmp(pszCode, "880007") == 0));
    if (!bOwn && !bOther) return 0;
    if (nKind == kFmlHostLevel2 || nKind == kFmlHostFinance || nKind == kFmlHostCapital) {
        return ArrayAnswer(nKind, pBuffer, nCount, nExtra);
    }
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
        PutField<float>(pb, kFmlQuotePrevClose, 10.0f);
        PutField<float>(pb, kFmlQuotePrice,
                        g_bMisbehave ? std::numeric_limits<float>::quiet_NaN() : 10.5f);
    } else if (nKind == kFmlHostSecurityInfo) {
        const int16_t anSessions[kFmlSessionWords] = {570, 690, 780, 900, 900, 900, 900, 900, 0, 0};
        std::memcpy(pb + kFmlSessionTableOffset, anSessions, sizeof(anSessions));
        pb[48] = 1;
        // A name that runs up to the session table when misbehaving.
        std::memset(pb, 'N', g_bMisbehave ? kFmlSessionTableOffset : 4);
        PutField<float>(pb, kFmlInfoCirculating, 1e6f);
        PutField<float>(pb, kFmlInfoTotalCapital, 2e6f);
        PutField<float>(pb, kFmlInfoYearEarnings, g_bMisbehave ? -0.0f : 0.8f);
    } else if (!SingleRecord(nKind, pb)) {
        return 0;
    }
    if (g_bMisbehave) return 0;  // filled, yet answered with nothing
    return g_bOverAnswer ? 2 : 1;
}

void Native(CCalcContext* p) {
    for (int i = 0; i < p->m_nBarCount; ++i)
        p->m_apNativeOut[0][i] = p->m_afNativePara[0] + p->m_pBars[i].fClose;
}

constexpr int kNativeParams = 4;

struct CalcFormulas : TFuzzFormulas<4> {
    CalcFormulas() {
        Set(0, "BASE", "B1:MA(CLOSE,N);B2:EMA(CLOSE,M)-OPEN;", 0);
        Set(1, "NAT", nullptr, kFmlFlagNative | kFmlFlagNameMayBeFunc);
        aRecords[1].nLineNum = 1;
        std::strcpy(aRecords[1].aLine[0].acName, "NAT");
        Set(2, "FZ", "", 0);
        Set(3, "NATV", "", 0);
        Publish();
        FmlSetNativeImpl("NAT", 0, Native);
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

// Makes record 3 the native named by "@CODE p1 p2 ...".
void SetNative(tag_INDEXINFO& record, const std::string& strText) {
    size_t nEnd = strText.find_first_of(" \t\r\n", 1);
    std::string strCode = strText.substr(1, nEnd == std::string::npos ? nEnd : nEnd - 1);
    std::memset(record.acCode, 0, sizeof(record.acCode));
    std::memcpy(record.acCode, strCode.data(), std::min(strCode.size(), sizeof(record.acCode) - 1));
    record.nParaNum = kNativeParams;
    record.nLineNum = kOutputs;
    const char* psz = nEnd == std::string::npos ? "" : strText.c_str() + nEnd;
    for (int k = 0; k < kNativeParams; ++k) {
        char* pszNext = nullptr;
        float f = std::strtof(psz, &pszNext);
        if (pszNext != psz) psz = pszNext;
        tag_ParaInfo& para = record.aPara[k];
        para.nMin = -std::numeric_limits<float>::max();
        para.nMax = std::numeric_limits<float>::max();
        para.nDefault = 1;
        for (size_t i = 0; i < sizeof(para.afValue) / sizeof(para.afValue[0]); ++i)
            para.afValue[i] = f;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static CalcFormulas s_formulas;
    if (size == 0) return 0;
    uint8_t nControl = data[0];
    int nPeriod = kPeriods[nControl & 0x07];
    g_bOverAnswer = (nControl & 0x10) != 0;
    g_bMisbehave = (nControl & 0x80) != 0;
    FmlSetDataCallback((nControl & 0x20) ? nullptr : Host);

    bool bNative = size > 1 && data[1] == '@';
    int nIndex = bNative ? 3 : 2;
    tag_INDEXINFO& record = s_formulas.aRecords[2];
    FmlReleaseProgram(&record);
    s_formulas.SetText(2, data + 1, size - 1);
    record.nDelStatus = (nControl & 0x40) ? uint32_t{kFmlFlagUserMade} : 0u;
    if (bNative) SetNative(s_formulas.aRecords[3], s_formulas.astrTexts[2]);

    std::vector<tag_BarRecord> bars = MakeBars(nPeriod, kBars, 10.0f);
    if (nControl & 0x08) {
        bars[3].fClose = FmlInvalidValue();
        bars[7].fVolume = std::numeric_limits<float>::quiet_NaN();
        bars[11].fHigh = std::numeric_limits<float>::infinity();
        bars[kBars - 1].fLow = FmlInvalidValue();
    }
    std::vector<HostBarRecord> host(bars.size());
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
    int nFirst = calc.CalcByIndex(0, nIndex, apOutputs, 0);

    // Run again on buffers that another formula and this one left behind:
    // nothing of theirs may show in the results.
    std::vector<float> first = lines;
    calc.CalcByIndex(0, 0, apOutputs, 0);
    std::fill(lines.begin(), lines.end(), 0.0f);
    int nSecond = calc.CalcByIndex(0, nIndex, apOutputs, 0);
    // RAND draws anew with each second: its runs may differ.
    if (!MentionsRand(s_formulas.astrTexts[2]) &&
        (nFirst != nSecond ||
         std::memcmp(first.data(), lines.data(), lines.size() * sizeof(float)) != 0)) {
        __builtin_trap();
    }

    if (FmlTextPool().GetCount() > kFuzzPoolTextsKept) FmlTextPool().Destroy();
    if (FmlVisitingDepth() != 0 || FmlCompilingDepth() != 0) __builtin_trap();
    return 0;
}
