/*
 * Serves the formula functions that read security data, quotes and context values.
 * FmlInstallCapital binds each routine to a function id. Most routines fetch a raw byte record
 * from the host, read a field at a known offset and spread that one number over all bars; FINANCE
 * 1 and 7 and DYNAINFO 37 give a value per bar instead. FINANCE and DYNAINFO pick their field by
 * the argument's value at the last bar. An unhandled number sets m_nError, while a handled number
 * without a value leaves the result as it was.
 */
#include "formula/LibCapital.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "formula/CalcContext.h"
#include "formula/FuncTable.h"
#include "formula/HostData.h"
#include "formula/HostRecords.h"
#include "formula/SecurityRecords.h"
#include "formula/SharedRoutines.h"

namespace {

enum : int32_t {
    kIdTestSkip = 1149,
    kIdCapital = 1241,
    kIdTotalCapital = 1242,
    kIdMinDiff = 1251,
    kIdMultiplier = 1252,
    kIdAdjustFlag = 1253,
    kIdUsedDataNum = 1254,
};

// Floats at or below this count as zero, so a price this small means there is no price yet.
constexpr float kCapitalEps = 0.00001f;
// Divides the share counts for CAPITAL and TOTALCAPITAL only: 50000 becomes 500. The FINANCE
// numbers use the counts undivided.
constexpr float kSharesPerUnit = 100.0f;
constexpr float kExerciseRatioScale = 10000.0f;
constexpr double kFundFlowScale = 10000.0;

// What FINANCE and DYNAINFO know of the security before they read a number.
struct Security {
    unsigned char abInfo[kFmlSecurityInfoBytes];
    int16_t nMarket;
    int nClass;
    bool bIndex;

    float Info(size_t nOffset) const { return FmlRecordFloat(abInfo, nOffset); }
    // The byte is read as signed, so 0xFF gives -1 and not 255.
    float InfoByte(size_t nOffset) const {
        return static_cast<float>(static_cast<int8_t>(abInfo[nOffset]));
    }
    bool IsMarket(std::initializer_list<int> markets) const {
        for (int m : markets) {
            if (nMarket == m) return true;
        }
        return false;
    }
    // Markets whose capital is the H-share field.
    bool HongKongCapital() const { return IsMarket({31, 48, 71}); }
    // Markets of warrants and options.
    bool OptionMarket() const { return (nMarket >= 4 && nMarket <= 9) || nMarket == 32; }
    bool Warrant() const { return nClass == 1 || nClass == 12; }
    // In the H-share markets the circulating field is not consulted at all, which affects every
    // caller: CAPITAL, FINANCE 40 and DYNAINFO 37.
    float Circulating() const {
        return Info(HongKongCapital() ? kFmlInfoHShares : kFmlInfoCirculating);
    }
};

void AskSecurity(CCalcContext* p, Security* pSecurity) {
    FmlAskOwnRecord(p, kFmlHostSecurityInfo, pSecurity->abInfo, sizeof(pSecurity->abInfo),
                    FmlNoAnswer::kKeep);
    // Market, class and index flag come from the context rather than from the host's record, so
    // they do not depend on the host's answer.
    pSecurity->nMarket = p->m_nMarket;
    pSecurity->nClass = FmlSecurityClass(p->m_nMarket, p->m_acCode);
    pSecurity->bIndex = FmlIsIndexCode(p->m_acCode, p->m_nMarket);
}

struct Quote {
    unsigned char abQuote[kFmlQuoteBytes];

    float Float(size_t nOffset) const { return FmlRecordFloat(abQuote, nOffset); }
    // Volumes use the full unsigned range; read as signed, a count above 2147483647 would turn
    // negative. A float holds 24 significant bits, so counts above 16777216 may be rounded.
    float Unsigned(size_t nOffset) const {
        return static_cast<float>(FmlRecordUInt32(abQuote, nOffset));
    }
    float Signed(size_t nOffset) const {
        return static_cast<float>(FmlRecordInt32(abQuote, nOffset));
    }
    float Price() const { return Float(kFmlQuotePrice); }
    float PrevClose() const { return Float(kFmlQuotePrevClose); }
    // The current price once there is one, else the previous close.
    float LastPrice() const { return Price() > kCapitalEps ? Price() : PrevClose(); }
};

void AskQuote(CCalcContext* p, Quote* pQuote) {
    FmlAskOwnRecord(p, kFmlHostQuote, pQuote->abQuote, sizeof(pQuote->abQuote), FmlNoAnswer::kKeep);
}

void FillAll(const CCalcContext* p, float* pfResult, float f) {
    for (int i = 0; i < p->m_nBarCount; ++i)
        pfResult[i] = f;
}

// Needs at least one bar, since the index would be -1 otherwise; Finance and DynaInfo return
// before this call when there are none. An argument that varies over the bars still selects a
// single number.
int NumberArgument(const CCalcContext* p, float* const* ppfArgs) {
    return FmlTruncToInt(ppfArgs[0][p->m_nBarCount - 1]);
}

// FINANCE 1 and 7: the capital of each bar's date, total (nField 0) or
// circulating (1); nothing when the host wrote none.
void CapitalByDate(CCalcContext* p, float* pfResult, int nField) {
    int n = p->m_nBarCount;
    // The host fills two floats per bar: bar i has its total capital at 2 * i and its circulating
    // capital at 2 * i + 1.
    auto* pfPairs = static_cast<float*>(std::malloc(static_cast<size_t>(n) * kFmlCapitalBytes));
    // When the allocation or the request fails the result stays untouched and no error is set.
    if (pfPairs != nullptr && FmlAskCapitalByDate(p, pfPairs)) {
        for (int i = 0; i < n; ++i)
            pfResult[i] = pfPairs[2 * i + nField];
    }
    // Freeing null does nothing, so this one call serves both paths.
    std::free(pfPairs);
}

// The security class of FINANCE 3 by classification code 0 ... 21 of the
// two exchanges.
float ExchangeClass(int nClass) {
    static const float s_afClass[] = {1, 8, 6, 6, 6, 6, 7, 5, 2, 3, 9,
                                      1, 8, 6, 6, 6, 6, 7, 5, 9, 9, 4};
    constexpr int kClasses = static_cast<int>(sizeof(s_afClass) / sizeof(s_afClass[0]));
    // Code 8 gives 2 and code 21 gives 4; a negative code or one from 22 up falls back to 9.
    return nClass >= 0 && nClass < kClasses ? s_afClass[nClass] : 9.0f;
}

float IndustryCode(CCalcContext* p) {
    unsigned char abExt[kFmlExtInfoBytes];
    FmlAskOwnRecord(p, kFmlHostExtInfo, abExt, sizeof(abExt), FmlNoAnswer::kKeep);
    // One byte more than the field, for the terminator that strtol needs.
    char acCode[kFmlExtIndustryCodeChars + 1];
    FmlRecordText(abExt, sizeof(abExt), kFmlExtIndustryCode, kFmlExtIndustryCodeChars, acCode,
                  sizeof(acCode));
    // A text without leading digits gives 0.
    return static_cast<float>(std::strtol(acCode, nullptr, 10));
}

// The security-information field of the FINANCE numbers that read one as
// it stands; 0 for the others.
size_t PlainField(int k) {
    // Returning 0 tells FinanceValue that the number is not a plain field, so no field listed here
    // may stand at offset 0.
    switch (k) {
        case 5:
            return kFmlInfoBShares;
        case 6:
            return kFmlInfoHShares;
        case 8:
            return kFmlInfoShareholders;
        case 10:
        case 11:
        case 12:
        case 13:
            // The four numbers map to consecutive four-byte floats: k = 12 reads 8 bytes after the
            // total assets. The default case steps through its run in the same way.
            return kFmlInfoTotalAssets + 4 * static_cast<size_t>(k - 10);
        case 15:
            return kFmlInfoCurrentLiabilities;
        case 16:
            return kFmlInfoMinority;
        case 17:
            return kFmlInfoCapitalReserve;
        case 18:
            return kFmlInfoReservePerShare;
        case 19:
            return kFmlInfoNetAssets;
        case 32:
            return kFmlInfoUndistributedPerShare;
        case 33:
            return kFmlInfoYearEarnings;
        case 34:
            return kFmlInfoNetAssetsPerShare;
        case 35:
            return kFmlInfoAdjustedNetAssets;
        case 36:
            return kFmlInfoEquityRatio;
        case 43:
            return kFmlInfoProfitGrowth;
        case 44:
            return kFmlInfoRevenueGrowth;
        default:
            // 20 ... 30: operating revenue through net profit, in order.
            return k >= 20 && k <= 30 ? kFmlInfoRevenue + 4 * static_cast<size_t>(k - 20) : 0;
    }
}

// The value of FINANCE number k; false when it writes nothing, with
// *pbError set for the numbers it does not handle.
bool FinanceValue(CCalcContext* p, const Security& sec, int k, float* pf, bool* pbError) {
    // Plain fields are settled first; the switch only sees numbers that need a market test, a
    // calculation or another record.
    size_t nField = PlainField(k);
    if (nField != 0) {
        *pf = sec.Info(nField);
        return true;
    }
    bool bOption = sec.OptionMarket();
    switch (k) {
        case 2:
            *pf = static_cast<float>(sec.nMarket);
            return true;
        // An index gives 0 whatever its market. Outside markets 0 and 1 the class code is ignored:
        // market 44 gives 4 and the others 10.
        case 3:
            if (sec.bIndex) {
                *pf = 0.0f;
            } else if (sec.nMarket != 0 && sec.nMarket != 1) {
                *pf = sec.nMarket == 44 ? 4.0f : 10.0f;
            } else {
                *pf = ExchangeClass(sec.nClass);
            }
            return true;
        case 4:
            *pf = IndustryCode(p);
            return true;
        // Share of the assets that is neither net assets nor minority interest, in percent: assets
        // 200, net 110 and minority 10 give 40. Doubles limit the rounding when large floats are
        // subtracted, and assets of 1 or less give 0 instead of a division by zero.
        case 9: {
            float fAssets = sec.Info(kFmlInfoTotalAssets);
            *pf = fAssets > 1.0f
                      ? static_cast<float>((static_cast<double>(fAssets) -
                                            static_cast<double>(sec.Info(kFmlInfoNetAssets)) -
                                            static_cast<double>(sec.Info(kFmlInfoMinority))) *
                                           100.0 / static_cast<double>(fAssets))
                      : 0.0f;
            return true;
        }
        // Numbers 31, 53 and 67 read the same field, each for its own set of markets, and give 0
        // elsewhere.
        case 31:
            *pf = sec.IsMarket({0, 1}) ? sec.Info(kFmlInfoUndistributed) : 0.0f;
            return true;
        // Net profit per share over the year's earnings, times 4: profit 200, capital 100 and
        // earnings 0.5 give 16. The absolute value lets negative earnings through and stops only a
        // divisor near zero.
        case 37: {
            float fTotal = sec.Info(kFmlInfoTotalCapital);
            float fEarnings = sec.Info(kFmlInfoYearEarnings);
            *pf = fTotal > 1.0f && std::fabs(fEarnings) > kCapitalEps
                      ? sec.Info(kFmlInfoNetProfit) / fTotal / fEarnings * 4.0f
                      : 0.0f;
            return true;
        }
        // Profit per share, falling back to the H shares when the total capital is not above 1,
        // and to 0 when neither is.
        case 38: {
            float fProfit = sec.Info(kFmlInfoNetProfit);
            float fTotal = sec.Info(kFmlInfoTotalCapital);
            float fH = sec.Info(kFmlInfoHShares);
            *pf = fTotal > 1.0f ? fProfit / fTotal : (fH > 1.0f ? fProfit / fH : 0.0f);
            return true;
        }
        // Market value at the last price: 40 uses the circulating shares, 41 the total less the H
        // shares, so price 5, total 1000 and H 200 give 4000. An index gives 0 for both; classes 7
        // and 18 give 0 only for 41.
        case 40:
        case 41: {
            bool bNone = sec.bIndex || (k == 41 && (sec.nClass == 7 || sec.nClass == 18));
            Quote quote;
            AskQuote(p, &quote);
            float fShares = k == 40 ? sec.Circulating()
                                    : sec.Info(kFmlInfoTotalCapital) - sec.Info(kFmlInfoHShares);
            *pf = bNone ? 0.0f : quote.LastPrice() * fShares;
            return true;
        }
        // A handled number that has no value: false without *pbError, so the bars stay as they
        // were and no error is raised.
        case 42:
            return false;
        case 49:
            *pf = sec.InfoByte(kFmlInfoExRights);
            return true;
        case 50:
        // Three adjacent signed bytes, so k = 52 reads two bytes after the first.
        case 51:
        case 52:
            *pf = sec.InfoByte(kFmlInfoCsi300 + static_cast<size_t>(k - 50));
            return true;
        case 53:
            *pf = sec.IsMarket({31, 48, 71, 74}) ? sec.Info(kFmlInfoUndistributed) : 0.0f;
            return true;
        // Only the warrant classes store the ratio scaled: 5000 becomes 0.5. This test comes
        // before the market test, so a warrant in an option market is scaled too. Everything else
        // has the ratio 1.
        case 60:
            if (sec.Warrant()) {
                *pf = sec.Info(kFmlInfoExerciseRatio) / kExerciseRatioScale;
            } else {
                *pf = bOption ? sec.Info(kFmlInfoExerciseRatio) : 1.0f;
            }
            return true;
        case 61:
        case 62:
        case 63:
        // Both tables are indexed by k - 61 and must keep the order of the case labels. Outside
        // warrants and option markets, 62 gives 1 and the other three give 0.
        case 64: {
            static const size_t s_anField[] = {kFmlInfoAdjustedNetAssets,
                                               kFmlInfoUndistributedPerShare, kFmlInfoYearEarnings,
                                               kFmlInfoReservePerShare};
            static const float s_afOther[] = {0, 1, 0, 0};
            *pf = sec.Warrant() || bOption ? sec.Info(s_anField[k - 61]) : s_afOther[k - 61];
            return true;
        }
        case 65:
        case 66:
        case 67:
        // Unlike 61 to 64 this depends on the market alone; a warrant class outside the option
        // markets gets 0.
        case 68: {
            static const size_t s_anField[] = {kFmlInfoEquityRatio, kFmlInfoRemainingDays,
                                               kFmlInfoUndistributed, kFmlInfoInventory};
            *pf = bOption ? sec.Info(s_anField[k - 65]) : 0.0f;
            return true;
        }
        case 69:
            *pf = sec.IsMarket({8, 9}) && sec.abInfo[kFmlInfoNameByte7] == 'P' ? 1.0f : 0.0f;
            return true;
        default:
            *pbError = true;
            return false;
    }
}

int Finance(CCalcContext* p, float* pfResult, float* const* ppfArgs) {
    if (p->m_nBarCount <= 0) return 0;
    Security sec;
    AskSecurity(p, &sec);
    int k = NumberArgument(p, ppfArgs);
    // These two must branch off here because they differ from bar to bar; FinanceValue does not
    // know them and would report an error.
    if (k == 1 || k == 7) {
        CapitalByDate(p, pfResult, k == 1 ? 0 : 1);
        return 0;
    }
    float f = 0.0f;
    bool bError = false;
    if (FinanceValue(p, sec, k, &f, &bError)) FillAll(p, pfResult, f);
    // The return value stays 0, so an unhandled number is reported through the context only.
    if (bError) p->m_nError = 1;
    return 0;
}

// The value of DYNAINFO number k other than the per-bar turnover; false
// when it writes nothing, with *pbError set for the numbers it does not
// handle.
bool DynaValue(CCalcContext* p, int k, float* pf, bool* pbError) {
    // These three read the statistics record, so they finish before the quote is requested.
    if (k == 11 || k == 24 || k == 25) {
        unsigned char abStats[kFmlStatsBytes];
        FmlAskOwnRecord(p, kFmlHostQuoteStats, abStats, sizeof(abStats), FmlNoAnswer::kKeep);
        size_t nField = k == 11   ? kFmlStatsAveragePrice
                        : k == 24 ? kFmlStatsRiseSpeed
                                  : kFmlStatsPriceBefore;
        *pf = FmlRecordFloat(abStats, nField);
        return true;
    }
    Quote quote;
    AskQuote(p, &quote);
    Security sec = {};
    // Only these numbers read sec. A new case that uses it must be added here, or it would read
    // the zeros set above.
    if (k == 16 || k == 17 || k == 39 || k == 52) AskSecurity(p, &sec);
    // Worked out separately because sec.bIndex is filled only for the four numbers above.
    bool bIndex = FmlIsIndexCode(p->m_acCode, p->m_nMarket);
    float fPrev = quote.PrevClose();
    float fPrice = quote.Price();
    switch (k) {
        // Five consecutive floats starting at the previous close: k = 5 reads 8 bytes after it.
        case 3:
        case 4:
        case 5:
        case 6:
        case 7:
            *pf = quote.Float(kFmlQuotePrevClose + 4 * static_cast<size_t>(k - 3));
            return true;
        case 8:
            *pf = quote.Unsigned(kFmlQuoteTotalVolume);
            return true;
        case 9:
            *pf = quote.Unsigned(kFmlQuoteVolume);
            return true;
        case 10:
            *pf = quote.Float(kFmlQuoteAmount);
            return true;
        // Without a current price the change is 0, not the negated previous close.
        case 12:
            *pf = fPrice > kCapitalEps ? fPrice - fPrev : 0.0f;
            return true;
        case 13: {
            // Written as a negated comparison so that a NaN is refused along with zero. High 11,
            // low 10 and previous close 10 give 0.1, a fraction and not a percentage.
            if (!(fPrev > kCapitalEps)) return false;
            float fHigh = quote.Float(kFmlQuoteHigh);
            float fLow = quote.Float(kFmlQuoteLow);
            *pf = (fHigh > kCapitalEps && fLow > kCapitalEps ? fHigh - fLow : 0.0f) / fPrev;
            return true;
        }
        case 14:
            if (!(fPrev > kCapitalEps)) return false;
            *pf = (fPrice > kCapitalEps ? fPrice - fPrev : 0.0f) / fPrev;
            return true;
        case 16:
            *pf = static_cast<float>(FmlRecordInt32(sec.abInfo, kFmlInfoMinuteVolume));
            return true;
        // Volume per minute so far against the average volume per minute: 120000 over 60 minutes
        // with an average of 1000 gives 2. Both divisors are tested for 0 first, and then nothing
        // is written.
        case 17: {
            unsigned char abData[kFmlDataBytes];
            FmlAskOwnRecord(p, kFmlHostSecurityData, abData, sizeof(abData), FmlNoAnswer::kKeep);
            int16_t nMinutes = FmlRecordInt16(abData, kFmlDataMinutes);
            int32_t nAverage = FmlRecordInt32(sec.abInfo, kFmlInfoMinuteVolume);
            if (nMinutes == 0 || nAverage == 0) return false;
            *pf = quote.Unsigned(kFmlQuoteTotalVolume) / static_cast<float>(nMinutes) /
                  static_cast<float>(nAverage);
            return true;
        }
        case 18:
        case 19:
            // The advancing and declining counts are given for an index only; any other security
            // leaves the result unwritten.
            if (!bIndex) return false;
            *pf = quote.Signed(k == 18 ? kFmlQuoteAdvancing : kFmlQuoteDeclining);
            return true;
        case 20:
            *pf = quote.Float(kFmlQuoteBidPrice);
            return true;
        case 21:
            *pf = quote.Float(kFmlQuoteAskPrice);
            return true;
        case 22:
            *pf = quote.Unsigned(kFmlQuoteInnerVolume);
            return true;
        case 23:
            *pf = quote.Unsigned(kFmlQuoteOuterVolume);
            return true;
        case 39: {
            float fEarnings = sec.Info(kFmlInfoYearEarnings);
            // Loss-making securities have no ratio here, as negative earnings are refused too,
            // unlike in FINANCE 37. One of the two prices must exist, since LastPrice falls back
            // to the previous close: price 10 and earnings 0.5 give 20.
            if (bIndex || fEarnings < kCapitalEps || !(fPrice > kCapitalEps || fPrev > kCapitalEps))
                return false;
            *pf = quote.LastPrice() / fEarnings;
            return true;
        }
        case 40:
            *pf = static_cast<float>(quote.abQuote[kFmlQuoteLastSide]);
            return true;
        case 50:
            *pf = static_cast<float>(FmlRecordField<uint16_t>(quote.abQuote, kFmlQuoteTicks));
            return true;
        case 51: {
            float fOuter = quote.Unsigned(kFmlQuoteOuterVolume);
            // A zero outer volume leaves the bars unwritten rather than dividing by it.
            if (bIndex || fOuter == 0.0f) return false;
            *pf = quote.Unsigned(kFmlQuoteInnerVolume) / fOuter;
            return true;
        }
        case 52: {
            if (sec.abInfo[kFmlInfoHkFundFlow] == 0) return false;
            double dPrice = fPrice < kCapitalEps ? fPrev : fPrice;
            // Each volume becomes a double before the subtraction, because an unsigned difference
            // would wrap when the inner volume is larger. Price 20, outer 3000 and inner 5000 give
            // -4.
            double dNet =
                static_cast<double>(FmlRecordUInt32(quote.abQuote, kFmlQuoteOuterVolume)) -
                static_cast<double>(FmlRecordUInt32(quote.abQuote, kFmlQuoteInnerVolume));
            *pf = static_cast<float>(dPrice * dNet / kFundFlowScale);
            return true;
        }
        case 57:
            *pf = quote.Float(kFmlQuoteTickChange);
            return true;
        case 58:
            *pf = quote.Unsigned(kFmlQuoteBidVolume);
            return true;
        case 59:
            *pf = quote.Unsigned(kFmlQuoteAskVolume);
            return true;
        default:
            *pbError = true;
            return false;
    }
}

// DYNAINFO 37: each bar's volume as a fraction of the circulating capital.
void Turnover(CCalcContext* p, float* pfResult) {
    Quote quote;
    AskQuote(p, &quote);
    Security sec;
    AskSecurity(p, &sec);
    float fCapital = sec.Circulating();
    // With no usable capital, no bars or an index, the result keeps its previous contents.
    if (sec.bIndex || !(fCapital > 1.0f) || p->m_pBars == nullptr) return;
    // Uses the undivided share count: a volume of 500 on a capital of 10000 gives 0.05.
    for (int i = 0; i < p->m_nBarCount; ++i)
        pfResult[i] = p->m_pBars[i].fVolume / fCapital;
}

int DynaInfo(CCalcContext* p, float* pfResult, float* const* ppfArgs) {
    if (p->m_nBarCount <= 0) return 0;
    int k = NumberArgument(p, ppfArgs);
    // Turnover needs a value for each bar, so it bypasses DynaValue, which would report 37 as
    // unhandled.
    if (k == 37) {
        Turnover(p, pfResult);
        return 0;
    }
    float f = 0.0f;
    bool bError = false;
    if (DynaValue(p, k, &f, &bError)) FillAll(p, pfResult, f);
    if (bError) p->m_nError = 1;
    return 0;
}

int Capital(CCalcContext* p, float* pfResult, float* const*) {
    Security sec;
    AskSecurity(p, &sec);
    // No test for an empty series is needed, because FillAll then writes nothing.
    FillAll(p, pfResult, sec.Circulating() / kSharesPerUnit);
    return 0;
}

int TotalCapital(CCalcContext* p, float* pfResult, float* const*) {
    Security sec;
    AskSecurity(p, &sec);
    FillAll(p, pfResult, sec.Info(kFmlInfoTotalCapital) / kSharesPerUnit);
    return 0;
}

int MinDiff(CCalcContext* p, float* pfResult, float* const*) {
    Security sec;
    AskSecurity(p, &sec);
    FillAll(p, pfResult, sec.Info(kFmlInfoPriceStep));
    return 0;
}

int Multiplier(CCalcContext* p, float* pfResult, float* const*) {
    Security sec;
    AskSecurity(p, &sec);
    // This field is a 16-bit integer, so reading it through Info as a float would give a
    // meaningless number.
    FillAll(p, pfResult, static_cast<float>(FmlRecordInt16(sec.abInfo, kFmlInfoMultiplier)));
    return 0;
}

int AdjustFlag(CCalcContext* p, float* pfResult, float* const*) {
    FillAll(p, pfResult, static_cast<float>(p->m_nHostFlag));
    return 0;
}

int UsedDataNum(CCalcContext* p, float* pfResult, float* const*) {
    FillAll(p, pfResult, static_cast<float>(p->m_nBarCount));
    return 0;
}

// TESTSKIP(A): the marker at every bar; 1 (stop the run) when A at the last
// bar is not 0.
int TestSkip(CCalcContext* p, float* pfResult, float* const* ppfArgs) {
    int n = p->m_nBarCount;
    if (n <= 0) return 0;
    // The fill comes before the return, so the result is complete even when the run stops here.
    FmlFillInvalid(pfResult, static_cast<size_t>(n));
    return std::fabs(ppfArgs[0][n - 1]) > kCapitalEps ? 1 : 0;
}

}  // namespace

void FmlInstallCapital() {
    // Declares that a routine writes every bar and leaves its arguments unchanged. FINANCE and
    // DYNAINFO get only the second flag, since they may leave bars unwritten. A routine here that
    // gains an early return without writing must lose the first flag.
    constexpr uint32_t kWholeResult = kFmlImplWritesAllValues | kFmlImplKeepsArgs;
    FmlSetFunctionImpl(kIdCapital, Capital, kWholeResult);
    FmlSetFunctionImpl(kIdTotalCapital, TotalCapital, kWholeResult);
    FmlSetFunctionImpl(kIdMinDiff, MinDiff, kWholeResult);
    FmlSetFunctionImpl(kIdMultiplier, Multiplier, kWholeResult);
    FmlSetFunctionImpl(kIdAdjustFlag, AdjustFlag, kWholeResult);
    FmlSetFunctionImpl(kIdUsedDataNum, UsedDataNum, kWholeResult);
    FmlSetFunctionImpl(kFmlFuncFinance, Finance, kFmlImplKeepsArgs);
    FmlSetFunctionImpl(kFmlFuncDynaInfo, DynaInfo, kFmlImplKeepsArgs);
    FmlSetFunctionImpl(kIdTestSkip, TestSkip, kWholeResult);
}
