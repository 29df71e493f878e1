#include "formula/LibNames.h"

#include <cstdio>
#include <cstring>

#include "formula/CalcContext.h"
#include "formula/FuncTable.h"
#include "formula/HostData.h"
#include "formula/HostRecords.h"
#include "formula/LibIndexSeries.h"
#include "formula/SecurityRecords.h"
#include "formula/SharedRoutines.h"
#include "formula/TextPool.h"

namespace {

enum : int32_t {
    kIdNameLike = 1046,
    kIdCodeLike = 1047,
    kIdInBlock = 1048,
    kIdCode = 1049,
    kIdStockName = 1050,
    kIdIndustryBlock = 1051,
    kIdRegionBlock = 1052,
    kIdFirstBlock = 1053,  // GNBLOCK ... ZDBLOCK, then GNBLOCKNUM ... ZDBLOCKNUM
    kIdLastBlock = 1062,
    kIdIndustryIndexCode = 1321,
    kIdMarketIndexCode = 1322,
    kIdNameInclude = 1326,
    kIdIndustryPe = 1327,
    kIdBetaValue = 1332,
};

constexpr int16_t kNamesIndustryMarket = 1;
constexpr int kNamesIndustryCodeBytes = 80;
// The direct name requests: host flag 1, extra argument -1.
constexpr uint8_t kNameHostFlag = 1;
constexpr uintptr_t kNameExtra = static_cast<uintptr_t>(-1);

void FillAll(CCalcContext* p, float* pfResult, float f) {
    for (int i = 0; i < p->m_nBarCount; ++i)
        pfResult[i] = f;
}

// Interns the text and writes its number to every bar; nothing when the
// pool cannot take it.
void WriteText(CCalcContext* p, float* pfResult, const char* pszText) {
    int nNumber = FmlTextPool().Intern(pszText);
    if (nNumber != -1) FillAll(p, pfResult, static_cast<float>(nNumber));
}

// The text of the text number a formula passed (its value at the last bar);
// false when the number names no text.
bool ArgumentText(const CCalcContext* p, const float* pfArg, char (&acText)[kFmlPoolSlotBytes]) {
    int n = p->m_nBarCount;
    return n > 0 && FmlTextPool().Read(FmlTruncToInt(pfArg[n - 1]), acText);
}

// The security's short name, asked directly of the host (zero window, host
// flag 1, extra -1); the record is read whatever the host answers.
void AskName(const CCalcContext* p, char (&acName)[kFmlPoolSlotBytes]) {
    unsigned char abInfo[kFmlSecurityInfoBytes];
    FmlAskHostEx(p->m_acCode, p->m_nMarket, kFmlHostSecurityInfo, abInfo, sizeof(abInfo), 1, 0, 0,
                 kNameHostFlag, kNameExtra, FmlNoAnswer::kKeep);
    FmlRecordText(abInfo, sizeof(abInfo), kFmlInfoName, sizeof(abInfo), acName, sizeof(acName));
}

// The extended-information record; false when the host did not answer.
bool AskExtInfo(CCalcContext* p, unsigned char (&abExt)[kFmlExtInfoBytes]) {
    return FmlAskOwnRecord(p, kFmlHostExtInfo, abExt, sizeof(abExt), FmlNoAnswer::kVoid) > 0;
}

bool IndustryCode(CCalcContext* p, char (&acCode)[kNamesIndustryCodeBytes]) {
    unsigned char abExt[kFmlExtInfoBytes];
    if (!AskExtInfo(p, abExt)) return false;
    int32_t nIndustry = FmlRecordInt32(abExt, kFmlExtIndustryNumber);
    if (nIndustry <= 0) return false;
    std::snprintf(acCode, sizeof(acCode), "880%03d", nIndustry);
    return true;
}

int Code(CCalcContext* p, float* pfResult, float* const*) {
    WriteText(p, pfResult, p->m_acCode);
    return 0;
}

int StockName(CCalcContext* p, float* pfResult, float* const*) {
    if (FmlGetDataCallback() == nullptr) return 0;
    char acName[kFmlPoolSlotBytes];
    AskName(p, acName);
    WriteText(p, pfResult, acName);
    return 0;
}

// NAMELIKE (bInclude false) and NAMEINCLUDE: 1 at every bar when the name
// begins with, or contains, the text; 0 otherwise.
template <bool bInclude>
int NameTest(CCalcContext* p, float* pfResult, float* const* ppfArgs) {
    if (FmlGetDataCallback() == nullptr) return 0;
    FillAll(p, pfResult, 0.0f);
    char acText[kFmlPoolSlotBytes];
    if (!ArgumentText(p, ppfArgs[0], acText)) return 0;
    char acName[kFmlPoolSlotBytes];
    AskName(p, acName);
    bool bMatch = bInclude ? std::strstr(acName, acText) != nullptr
                           : std::strncmp(acName, acText, std::strlen(acText)) == 0;
    if (bMatch) FillAll(p, pfResult, 1.0f);
    return 0;
}

int CodeLike(CCalcContext* p, float* pfResult, float* const* ppfArgs) {
    FillAll(p, pfResult, 0.0f);
    char acText[kFmlPoolSlotBytes];
    if (ArgumentText(p, ppfArgs[0], acText) &&
        std::strncmp(p->m_acCode, acText, std::strlen(acText)) == 0) {
        FillAll(p, pfResult, 1.0f);
    }
    return 0;
}

// HYBLOCK and DYBLOCK: the industry or region name of the extended
// information; nothing for an empty name.
template <size_t nOffset, size_t nChars>
int BlockName(CCalcContext* p, float* pfResult, float* const*) {
    unsigned char abExt[kFmlExtInfoBytes];
    if (!AskExtInfo(p, abExt)) return 0;
    char acName[kFmlPoolSlotBytes];
    if (FmlRecordText(abExt, sizeof(abExt), nOffset, nChars, acName, sizeof(acName)) > 0) {
        WriteText(p, pfResult, acName);
    }
    return 0;
}

int IndustryIndexCode(CCalcContext* p, float* pfResult, float* const*) {
    char acCode[kNamesIndustryCodeBytes];
    if (IndustryCode(p, acCode)) WriteText(p, pfResult, acCode);
    return 0;
}

int MarketIndexCode(CCalcContext* p, float* pfResult, float* const*) {
    char acIndex[kFmlCodeChars + 1];
    int16_t nIndexMarket = 0;
    FmlMarketIndex(p->m_acCode, p->m_nMarket, acIndex, &nIndexMarket);
    WriteText(p, pfResult, acIndex);
    return 0;
}

// HYSYL: the price-earnings ratio of the industry index, asked directly of
// the host (the context's host flag, extra 0).
int IndustryPe(CCalcContext* p, float* pfResult, float* const*) {
    if (FmlGetDataCallback() == nullptr) return 0;
    char acCode[kNamesIndustryCodeBytes];
    if (!IndustryCode(p, acCode)) return 0;
    unsigned char abExt[kFmlExtInfoBytes];
    if (FmlAskHostEx(acCode, kNamesIndustryMarket, kFmlHostExtInfo, abExt, sizeof(abExt), 1, 0, 0,
                     static_cast<uint8_t>(p->m_nHostFlag), 0, FmlNoAnswer::kVoid) > 0) {
        FillAll(p, pfResult, FmlRecordFloat(abExt, kFmlExtPeRatio));
    }
    return 0;
}

int BetaValue(CCalcContext* p, float* pfResult, float* const*) {
    unsigned char abBeta[kFmlBetaBytes];
    if (FmlAskOwnRecord(p, kFmlHostBeta, abBeta, sizeof(abBeta), FmlNoAnswer::kVoid) > 0) {
        FillAll(p, pfResult, FmlRecordFloat(abBeta, kFmlBetaValue));
    }
    return 0;
}

// The block functions of this edition: the marker at every bar.
int NoBlock(CCalcContext* p, float* pfResult, float* const*) {
    if (p->m_nBarCount > 0) FmlFillInvalid(pfResult, static_cast<size_t>(p->m_nBarCount));
    return 0;
}

}  // namespace

void FmlInstallNames() {
    constexpr uint32_t kWholeResult = kFmlImplWritesAllValues | kFmlImplKeepsArgs;
    FmlSetFunctionImpl(kIdCode, Code, kFmlImplKeepsArgs);
    FmlSetFunctionImpl(kIdStockName, StockName, kFmlImplKeepsArgs);
    FmlSetFunctionImpl(kIdNameLike, NameTest<false>, kFmlImplKeepsArgs);
    FmlSetFunctionImpl(kIdNameInclude, NameTest<true>, kFmlImplKeepsArgs);
    FmlSetFunctionImpl(kIdCodeLike, CodeLike, kWholeResult);
    FmlSetFunctionImpl(kIdIndustryBlock, BlockName<kFmlExtIndustryName, kFmlExtIndustryNameChars>,
                       kFmlImplKeepsArgs);
    FmlSetFunctionImpl(kIdRegionBlock, BlockName<kFmlExtRegionName, kFmlExtRegionNameChars>,
                       kFmlImplKeepsArgs);
    FmlSetFunctionImpl(kIdIndustryIndexCode, IndustryIndexCode, kFmlImplKeepsArgs);
    FmlSetFunctionImpl(kIdMarketIndexCode, MarketIndexCode, kFmlImplKeepsArgs);
    FmlSetFunctionImpl(kIdIndustryPe, IndustryPe, kFmlImplKeepsArgs);
    FmlSetFunctionImpl(kIdBetaValue, BetaValue, kFmlImplKeepsArgs);
    FmlSetFunctionImpl(kIdInBlock, NoBlock, kWholeResult);
    for (int32_t nId = kIdFirstBlock; nId <= kIdLastBlock; ++nId)
        FmlSetFunctionImpl(nId, NoBlock, kWholeResult);
}
