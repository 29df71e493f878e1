// Test support for calculations: a stub host data callback that serves bars
// and single records from tables per security and kind and logs every call,
// bar builders, and a fixture that runs formulas through a calculation
// object and hands back the output lines.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "FormulaFixture.h"
#include "formula/CalcContext.h"
#include "formula/HostData.h"
#include "formula/HostRecords.h"
#include "formula/IndexCalc.h"
#include "formula/Interpreter.h"
#include "formula/Library.h"

inline float Invalid() {
    return FmlInvalidValue();
}
inline bool SameBits(float a, float b) {
    return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
}
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
inline const float kInv = FmlInvalidValue();
// Two prices closer than this are one price.
inline constexpr float kEps = 0.00001f;

// A bar at yyyymmdd and hhmm; open, high and low follow the close unless given.
inline tag_BarRecord MakeBar(int nDate, int nHhmm, float fClose, float fVolume = 100.0f,
                             float fAmount = 1000.0f) {
    tag_BarRecord bar = {};
    bar.nYear = static_cast<uint16_t>(nDate / 10000);
    bar.nMonth = static_cast<uint8_t>(nDate / 100 % 100);
    bar.nDay = static_cast<uint8_t>(nDate % 100);
    bar.nHour = static_cast<uint8_t>(nHhmm / 100);
    bar.nMinute = static_cast<uint8_t>(nHhmm % 100);
    bar.fOpen = fClose;
    bar.fHigh = fClose;
    bar.fLow = fClose;
    bar.fClose = fClose;
    bar.fAmount = fAmount;
    bar.fVolume = fVolume;
    return bar;
}

// Day bars on consecutive calendar days from 2024-01-01 with the closes given.
inline std::vector<tag_BarRecord> DayBars(const std::vector<float>& closes) {
    std::vector<tag_BarRecord> bars;
    for (size_t i = 0; i < closes.size(); ++i) {
        int nDay = static_cast<int>(i);
        int nDate = 20240101 + (nDay / 28) * 100 + nDay % 28;  // 28 days a month
        bars.push_back(MakeBar(nDate, 0, closes[i]));
    }
    return bars;
}

inline std::vector<HostBarRecord> ToHost(const std::vector<tag_BarRecord>& bars) {
    std::vector<HostBarRecord> host;
    for (const tag_BarRecord& bar : bars) {
        HostBarRecord record = {};
        record.nDate = bar.nYear * 10000 + bar.nMonth * 100 + bar.nDay;
        record.nSeconds = bar.nHour * 3600 + bar.nMinute * 60 + bar.nSecond;
        record.fOpen = bar.fOpen;
        record.fHigh = bar.fHigh;
        record.fLow = bar.fLow;
        record.fClose = bar.fClose;
        record.fAmount = bar.fAmount;
        record.fVolume = bar.fVolume;
        std::memcpy(record.abExtra, bar.abExtra, sizeof(record.abExtra));
        host.push_back(record);
    }
    return host;
}

// What the stub host holds for one security.
struct StubSecurity {
    std::map<int, std::vector<tag_BarRecord>> bars;  // by period kind
    std::map<int, std::vector<uint8_t>> records;     // single-record kinds
    std::map<int, int32_t> forced;                   // answer given after writing
    // Record arrays (level-2, financial series), oldest first, served like
    // bars; counted gives the answer to a count of -1 instead of their size.
    std::map<int, std::vector<std::vector<uint8_t>>> arrays;
    std::map<int, int32_t> counted;
    std::set<int> overAnswer;                            // kinds answered with count + 1
    std::map<int32_t, std::pair<float, float>> capital;  // kind 103 by yyyymmdd
};

struct StubCall {
    std::string strCode;
    int nMarket;
    int nKind;
    int nCount;
    uintptr_t nExtra;
    bool bZeroed;  // the buffer arrived all zero
    bool bBuffer;
    uint64_t nStart = 0;
    uint64_t nEnd = 0;
    uint8_t nHostFlag = 0;
};

// The host data callback of the tests; one instance at a time, installed for
// its lifetime.
class StubHost {
public:
    StubHost() {
        s_pThis = this;
        FmlSetDataCallback(&Callback);
    }
    ~StubHost() {
        FmlSetDataCallback(nullptr);
        s_pThis = nullptr;
    }
    StubHost(const StubHost&) = delete;
    StubHost& operator=(const StubHost&) = delete;

    StubSecurity& Security(const std::string& strCode, int nMarket) {
        return m_securities[{strCode, nMarket}];
    }
    // A single record of a kind: nBytes zero bytes with the given fields.
    std::vector<uint8_t>& Record(const std::string& strCode, int nMarket, int nKind,
                                 size_t nBytes) {
        std::vector<uint8_t>& bytes = Security(strCode, nMarket).records[nKind];
        bytes.assign(nBytes, 0);
        return bytes;
    }
    // The session table of a security's information record.
    void SetSessions(const std::string& strCode, int nMarket, std::vector<int16_t> table) {
        std::vector<uint8_t>& bytes =
            Record(strCode, nMarket, kFmlHostSecurityInfo, kFmlInfoRecordBytes);
        table.resize(kFmlSessionWords, 0);
        std::memcpy(bytes.data() + kFmlSessionTableOffset, table.data(),
                    kFmlSessionWords * sizeof(int16_t));
    }

    std::vector<StubCall> calls;

private:
    static size_t RecordBytes(int nKind) {
        if (nKind >= 0 && nKind <= 12) return sizeof(tag_BarRecord);
        static const std::map<int, size_t> s_sizes = {
            {kFmlHostQuote, kFmlQuoteBytes},        {kFmlHostSecurityInfo, kFmlInfoRecordBytes},
            {kFmlHostLevel2, kFmlLevel2Bytes},      {kFmlHostQuoteStats, kFmlStatsBytes},
            {kFmlHostCapital, kFmlCapitalBytes},    {kFmlHostExtInfo, kFmlExtInfoBytes},
            {kFmlHostSecurityData, kFmlDataBytes},  {kFmlHostBeta, kFmlBetaBytes},
            {kFmlHostFinance, kFmlFinSeriesBytes},  {kFmlHostFinanceOne, kFmlFinValueBytes},
            {kFmlHostAccount, kFmlAccountBytes},    {kFmlHostPosition, kFmlContractBytes},
            {kFmlHostQuoteDate, kFmlQuoteDateBytes}};
        auto it = s_sizes.find(nKind);
        return it != s_sizes.end() ? it->second : 1;
    }

    // Capital by date: the pairs of the dates the extra argument points to.
    static int32_t Capital(const StubSecurity& security, void* pBuffer, int32_t nCount,
                           uintptr_t nExtra) {
        if (security.capital.empty() || pBuffer == nullptr || nExtra == 0) return 0;
        const auto* pnDates = reinterpret_cast<const int32_t*>(nExtra);
        auto* pf = static_cast<float*>(pBuffer);
        for (int32_t i = 0; i < nCount; ++i) {
            auto it = security.capital.find(pnDates[i]);
            if (it == security.capital.end()) continue;
            pf[2 * i] = it->second.first;
            pf[2 * i + 1] = it->second.second;
        }
        return nCount;
    }

    static int32_t Callback(const char* pszCode, int16_t nMarket, int16_t nKind, void* pBuffer,
                            int32_t nCount, uint64_t nStart, uint64_t nEnd, uint8_t nHostFlag,
                            uintptr_t nExtra) {
        StubHost* p = s_pThis;
        StubCall call{pszCode, nMarket, nKind,    nCount, nExtra, true, pBuffer != nullptr,
                      nStart,  nEnd,    nHostFlag};
        if (pBuffer != nullptr && nCount > 0) {
            const auto* pb = static_cast<const uint8_t*>(pBuffer);
            for (size_t i = 0; i < static_cast<size_t>(nCount) * RecordBytes(nKind); ++i)
                call.bZeroed = call.bZeroed && pb[i] == 0;
        }
        p->calls.push_back(call);
        auto it = p->m_securities.find({pszCode, nMarket});
        if (it == p->m_securities.end()) return 0;
        StubSecurity& security = it->second;
        int32_t nAnswer = 0;
        auto array = security.arrays.find(nKind);
        if (nKind == kFmlHostCapital) {
            nAnswer = Capital(security, pBuffer, nCount, nExtra);
        } else if (array != security.arrays.end()) {
            int32_t nSize = static_cast<int32_t>(array->second.size());
            if (nCount == -1) {
                auto counted = security.counted.find(nKind);
                return counted != security.counted.end() ? counted->second : nSize;
            }
            nAnswer = nSize < nCount ? nSize : nCount;  // the newest records
            auto* pOut = static_cast<uint8_t*>(pBuffer);
            for (int32_t i = 0; pOut != nullptr && i < nAnswer; ++i) {
                const std::vector<uint8_t>& record = array->second[nSize - nAnswer + i];
                std::memcpy(pOut + i * RecordBytes(nKind), record.data(),
                            std::min(record.size(), RecordBytes(nKind)));
            }
        } else if (nKind >= 0 && nKind <= 12) {
            auto bars = security.bars.find(nKind);
            if (bars == security.bars.end()) return 0;
            const std::vector<tag_BarRecord>& all = bars->second;
            int32_t nSize = static_cast<int32_t>(all.size());
            if (nCount == -1) return nSize;
            nAnswer = nSize < nCount ? nSize : nCount;  // the newest records
            if (pBuffer != nullptr && nAnswer > 0) {
                std::memcpy(pBuffer, all.data() + (nSize - nAnswer),
                            static_cast<size_t>(nAnswer) * sizeof(tag_BarRecord));
            }
        } else {
            auto record = security.records.find(nKind);
            if (record == security.records.end()) return 0;
            if (pBuffer != nullptr) {
                std::memcpy(pBuffer, record->second.data(), record->second.size());
            }
            nAnswer = 1;
        }
        if (security.overAnswer.count(nKind) != 0) return nCount + 1;
        auto forced = security.forced.find(nKind);
        return forced != security.forced.end() ? forced->second : nAnswer;
    }

    static inline StubHost* s_pThis = nullptr;
    std::map<std::pair<std::string, int>, StubSecurity> m_securities;
};

struct CalcRun {
    int nResult = -1;
    int nNotFound = 0;
    std::vector<std::vector<float>> lines;  // whole series buffers
    // Values of line j (n floats).
    std::vector<float> Values(size_t j) const {
        const std::vector<float>& line = lines.at(j);
        return std::vector<float>(line.begin(), line.begin() + (line.size() - 2) / 6);
    }
};

class CalcFixture : public FormulaFixture {
protected:
    CalcFixture() { FmlInstallLibrary(); }
    ~CalcFixture() override { FmlFreeContextPool(); }

    // Sets parameter k of a record: range, default and the value of every
    // period kind.
    static void SetParam(tag_INDEXINFO* pRecord, int k, const char* pszName, float fMin, float fMax,
                         float fDefault, float fValue) {
        tag_ParaInfo& para = pRecord->aPara[k];
        std::strncpy(para.acParaName, pszName, kFmlNameBytes - 1);
        para.nMin = fMin;
        para.nMax = fMax;
        para.nDefault = fDefault;
        for (int i = 0; i < kFmlPeriodKinds; ++i)
            para.afValue[i] = fValue;
        if (pRecord->nParaNum <= k) pRecord->nParaNum = static_cast<uint8_t>(k + 1);
    }

    // Runs record nIndex of a group through a calculation object over the
    // bars, with nLines host buffers (filled with fPrefill).
    CalcRun RunIndex(int nGroup, int nIndex, const std::vector<tag_BarRecord>& bars, int nPeriod,
                     int nLines = 4, const char* pszCode = "600000", int nMarket = 1,
                     float fPrefill = 0.0f) {
        CIndexCalc calc(1);
        std::vector<HostBarRecord> host = ToHost(bars);
        calc.SetData(pszCode, static_cast<int16_t>(nMarket), static_cast<int16_t>(nPeriod),
                     host.data(), static_cast<int32_t>(host.size()), 0);
        CalcRun run;
        run.lines.assign(nLines, std::vector<float>(FmlSeriesFloats(bars.size()), fPrefill));
        float* apOutputs[kFmlMaxLines] = {};
        for (int i = 0; i < nLines; ++i)
            apOutputs[i] = run.lines[i].data();
        run.nResult = calc.CalcByIndex(static_cast<uint8_t>(nGroup), nIndex, apOutputs, 0);
        run.nNotFound = calc.GetNotFound();
        return run;
    }

    // Adds the text as indicator formula "T" with parameters PA to PD and runs it.
    CalcRun RunText(const std::string& strText, const std::vector<tag_BarRecord>& bars,
                    int nPeriod = 4, const char* pszCode = "600000", int nMarket = 1) {
        tag_INDEXINFO* pRecord = AddFormula(strText);
        return RunIndex(kFmlGroupIndicator, pRecord->nIndexNo, bars, nPeriod, 8, pszCode, nMarket);
    }

    // An indicator formula with a fresh code name.
    tag_INDEXINFO* AddFormula(const std::string& strText, std::vector<std::string> params = {}) {
        std::string strCode = "T" + std::to_string(m_nNextCode++);
        return Add(kFmlGroupIndicator, strCode.c_str(), strText.c_str(), params);
    }

    int m_nNextCode = 0;
};

// FNV-1a of n bytes: the digest of a host buffer in differential runs.
inline uint64_t Fnv1a(const void* p, size_t n) {
    uint64_t h = 14695981039346656037ull;
    for (size_t i = 0; i < n; ++i) {
        h ^= static_cast<const uint8_t*>(p)[i];
        h *= 1099511628211ull;
    }
    return h;
}

// Every value at the marker (or NaN).
inline bool AllInvalid(const std::vector<float>& values) {
    for (float f : values) {
        if (FmlIsValid(f)) return false;
    }
    return true;
}
