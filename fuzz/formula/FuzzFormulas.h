// The formula group of the formula fuzz targets: N records in group 0, each
// with the parameters N and M, whose texts the target sets. Leaving the group
// and releasing the compiled programs happens when the object goes.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "formula/FormulaGroups.h"
#include "formula/FormulaTypes.h"

// Past this many texts in the formula text pool a target empties it, so that a
// long run does not grow it without end.
constexpr int kFuzzPoolTextsKept = 20000;

template <int N>
struct TFuzzFormulas {
    tag_INDEXINFO aRecords[N] = {};
    tag_INDEXINFO* apGroup[N] = {};
    std::string astrTexts[N];

    TFuzzFormulas() = default;
    TFuzzFormulas(const TFuzzFormulas&) = delete;
    TFuzzFormulas& operator=(const TFuzzFormulas&) = delete;
    ~TFuzzFormulas() {
        FmlSetFormulaGroup(0, nullptr, 0);
        for (tag_INDEXINFO& record : aRecords)
            FmlReleaseProgram(&record);
    }

    // Record n: the code, the text (NULL: none, as a native has) and the flags.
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
    // Makes the records group 0.
    void Publish() { FmlSetFormulaGroup(0, apGroup, N); }
    // Replaces the text of record n by the bytes.
    void SetText(int n, const uint8_t* pData, size_t nSize) {
        astrTexts[n].assign(reinterpret_cast<const char*>(pData), nSize);
        aRecords[n].lpszDefTxt = astrTexts[n].data();
    }
};
