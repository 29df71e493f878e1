#include "formula/PriceSeries.h"

#include <cstring>

#include "formula/CalcContext.h"
#include "formula/FuncTable.h"
#include "formula/HostData.h"
#include "formula/SharedRoutines.h"

namespace {

enum : int32_t {
    kIdVolInStock = 1007,
    kIdSettlement = 1008,
    kIdAdvance = 1009,
    kIdDecline = 1010,
    kIdSetCode = 1250,
    kIdIsBuyOrder = 1255,
    kIdSellVol = 1301,
    kIdBuyVol = 1302,
    kIdShortVol = 1314,
    kIdAveragePrice = 1328,
};

// Byte offsets in the host's answers.
constexpr int kQuoteInnerVol = 34;
constexpr int kQuoteOuterVol = 38;
constexpr int kQuoteLastSide = 46;
constexpr int kInfoOpenInterest1 = 40;
constexpr int kInfoOpenInterest2 = 48;

constexpr float kAmountScale = 0.000001f;

enum class Field { kOpen, kHigh, kLow, kClose, kAmount, kVolume, kExtra, kAdvance, kDecline };

// A field of a bar record; floats keep their bit pattern, the issue counts
// of an index bar are read as unsigned 16-bit numbers.
float FieldOf(const tag_BarRecord& bar, Field field) {
    const void* pSrc = nullptr;
    switch (field) {
        case Field::kOpen:
            pSrc = &bar.fOpen;
            break;
        case Field::kHigh:
            pSrc = &bar.fHigh;
            break;
        case Field::kLow:
            pSrc = &bar.fLow;
            break;
        case Field::kClose:
            pSrc = &bar.fClose;
            break;
        case Field::kAmount:
            pSrc = &bar.fAmount;
            break;
        case Field::kVolume:
            pSrc = &bar.fVolume;
            break;
        case Field::kExtra:
            pSrc = bar.abExtra;
            break;
        case Field::kAdvance:
        case Field::kDecline: {
            uint16_t nCount;
            std::memcpy(&nCount, bar.abExtra + (field == Field::kDecline ? 2 : 0), sizeof(nCount));
            return static_cast<float>(nCount);
        }
    }
    float f;
    std::memcpy(&f, pSrc, sizeof(f));
    return f;
}

static_assert(static_cast<int>(Field::kExtra) < kFmlBarColumns);

// Copies the field of every bar, or of the foreign security's bars aligned
// onto them, the marker where there is none; false when the foreign
// security gave nothing. Writes every value. The own bars' fields come from
// the context's columns once gathered: the packed records are read whole for
// one field, while a column is a tenth of that.
bool CopyField(CCalcContext* p, float* pfResult, Field field) {
    int n = p->m_nBarCount;
    if (n <= 0) return true;
    if (p->m_pBars != nullptr && !p->m_bForeign) {
        size_t nBytes = static_cast<size_t>(n) * sizeof(float);
        bool bFilled = false;
        float* pfColumn =
            field <= Field::kExtra ? p->BarColumn(static_cast<int>(field), &bFilled) : nullptr;
        if (bFilled) {
            std::memcpy(pfResult, pfColumn, nBytes);
            return true;
        }
        const tag_BarRecord* pBars = p->m_pBars;
        for (int i = 0; i < n; ++i)
            pfResult[i] = FieldOf(pBars[i], field);
        if (pfColumn != nullptr) {
            std::memcpy(pfColumn, pfResult, nBytes);
            p->MarkColumnFilled(static_cast<int>(field));
        }
        return true;
    }
    FmlFillInvalid(pfResult, static_cast<size_t>(n));
    if (p->m_pBars == nullptr) return true;
    if (!FmlReserveForeignBars(p, n)) return false;
    int k = FmlFetchBars(p, p->m_nPeriod, p->m_pForeignBars, n);
    if (k <= 0) return false;
    for (int j = 0; j < k; ++j)
        pfResult[n - k + j] = FieldOf(p->m_pForeignBars[j], field);
    return true;
}

// Only valid values are scaled, so that bars without data stay invalid.
void DivideValid(float* pfResult, int n, float fBy) {
    for (int i = 0; i < n; ++i) {
        if (FmlIsValid(pfResult[i])) pfResult[i] = pfResult[i] / fBy;
    }
}

bool MillionScaled(int nMarket) {
    return nMarket == 12 || nMarket == 27 || nMarket == 62 || nMarket == 70;
}

void FillAll(float* pfResult, int n, float f) {
    for (int i = 0; i < n; ++i)
        pfResult[i] = f;
}

template <Field field>
int BarField(CCalcContext* p, float* pfResult, float* const*) {
    CopyField(p, pfResult, field);
    return 0;
}

template <Field field>
int RequiredField(CCalcContext* p, float* pfResult, float* const*) {
    if (!CopyField(p, pfResult, field)) p->m_nError = 1;
    return 0;
}

int Vol(CCalcContext* p, float* pfResult, float* const*) {
    if (!CopyField(p, pfResult, Field::kVolume)) {
        p->m_nError = 1;
        return 0;
    }
    DivideValid(pfResult, p->m_nBarCount, FmlVolumeUnit(p->m_nMarket, p->m_acCode));
    return 0;
}

int Amount(CCalcContext* p, float* pfResult, float* const*) {
    if (!CopyField(p, pfResult, Field::kAmount)) {
        p->m_nError = 1;
        return 0;
    }
    if (MillionScaled(p->m_nMarket)) DivideValid(pfResult, p->m_nBarCount, kAmountScale);
    return 0;
}

int VolInStock(CCalcContext* p, float* pfResult, float* const*) {
    unsigned char abInfo[kFmlSecurityInfoBytes];
    if (FmlAskHost(p, p->m_acCode, p->m_nMarket, kFmlHostSecurityInfo, abInfo, sizeof(abInfo), 1,
                   1) <= 0) {
        return 0;
    }
    if (abInfo[kInfoOpenInterest1] == 0 && abInfo[kInfoOpenInterest2] == 0) {
        FillAll(pfResult, p->m_nBarCount, 0.0f);
        return 0;
    }
    CopyField(p, pfResult, Field::kAmount);
    return 0;
}

// The current quote's answer, or false (with the error flag set). Single
// records are asked of the chart's own security, also inside a security
// switch: they are not bars that could be aligned.
bool AskQuote(CCalcContext* p, unsigned char* pQuote) {
    int nAnswer =
        FmlAskHost(p, p->m_acCode, p->m_nMarket, kFmlHostQuote, pQuote, kFmlQuoteBytes, 1, 1);
    p->m_nError = nAnswer > 0 ? 0 : 1;
    return nAnswer > 0;
}

float QuoteVolume(const unsigned char* pQuote, int nOffset) {
    uint32_t nVolume;
    std::memcpy(&nVolume, pQuote + nOffset, sizeof(nVolume));
    return static_cast<float>(nVolume);
}

int BuyVol(CCalcContext* p, float* pfResult, float* const*) {
    unsigned char abQuote[kFmlQuoteBytes];
    if (AskQuote(p, abQuote))
        FillAll(pfResult, p->m_nBarCount, QuoteVolume(abQuote, kQuoteOuterVol));
    return 0;
}

int SellVol(CCalcContext* p, float* pfResult, float* const*) {
    unsigned char abQuote[kFmlQuoteBytes];
    if (AskQuote(p, abQuote))
        FillAll(pfResult, p->m_nBarCount, QuoteVolume(abQuote, kQuoteInnerVol));
    return 0;
}

int IsBuyOrder(CCalcContext* p, float* pfResult, float* const*) {
    unsigned char abQuote[kFmlQuoteBytes];
    if (AskQuote(p, abQuote)) {
        FillAll(pfResult, p->m_nBarCount, abQuote[kQuoteLastSide] == 0 ? 1.0f : 0.0f);
    }
    return 0;
}

int SetCode(CCalcContext* p, float* pfResult, float* const*) {
    FillAll(pfResult, p->m_nBarCount, static_cast<float>(p->m_nMarket));
    return 0;
}

}  // namespace

void FmlInstallPriceSeries() {
    // The bar fields write every value (CopyField).
    constexpr uint32_t kField = kFmlImplWritesAllValues | kFmlImplKeepsArgs;
    FmlSetFunctionImpl(kFmlFuncOpen, BarField<Field::kOpen>, kField);
    FmlSetFunctionImpl(kFmlFuncHigh, BarField<Field::kHigh>, kField);
    FmlSetFunctionImpl(kFmlFuncLow, BarField<Field::kLow>, kField);
    FmlSetFunctionImpl(kFmlFuncClose, BarField<Field::kClose>, kField);
    FmlSetFunctionImpl(kFmlFuncVol, Vol, kField);
    FmlSetFunctionImpl(kFmlFuncAmount, Amount, kField);
    FmlSetFunctionImpl(kIdVolInStock, VolInStock);
    FmlSetFunctionImpl(kIdSettlement, BarField<Field::kExtra>, kField);
    FmlSetFunctionImpl(kIdShortVol, BarField<Field::kExtra>, kField);
    FmlSetFunctionImpl(kIdAveragePrice, BarField<Field::kExtra>, kField);
    FmlSetFunctionImpl(kIdAdvance, RequiredField<Field::kAdvance>, kField);
    FmlSetFunctionImpl(kIdDecline, RequiredField<Field::kDecline>, kField);
    FmlSetFunctionImpl(kIdSetCode, SetCode);
    FmlSetFunctionImpl(kIdIsBuyOrder, IsBuyOrder);
    FmlSetFunctionImpl(kIdSellVol, SellVol);
    FmlSetFunctionImpl(kIdBuyVol, BuyVol);
}
