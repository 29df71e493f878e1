/*
 * Examines and rewrites formula text as plain characters: one pass derives feature flags from the
 * spellings it finds, another replaces single-quoted literals by their numbers in the text pool.
 * The source map records each replacement, so that a position in the rewritten text can be traced
 * back to the text as written. It must be reset to the text's length before the replacements, and
 * it then has to receive the same replacements in the same order as the text. The flag for text
 * arguments depends on the quotes, so a scan made after the replacement no longer finds the
 * replaced ones.
 */
#include "formula/TextPasses.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "formula/FormulaText.h"
#include "formula/FormulaTypes.h"
#include "formula/KeywordTables.h"
#include "formula/TextPool.h"

namespace {

// Finds hits of a spelling that lie outside comments, and optionally only
// where it stands as a whole word.
class CFeatureSearch {
public:
    explicit CFeatureSearch(const char* pszText)
        : m_pszText(pszText), m_nLen(std::strlen(pszText)) {}

    // Hits come in rising order, so the brace count continues from the last one and reads each
    // character once. In "{ZIG(}ZIG(" the hit at 1 has balance 1 and is skipped; the hit at 6 has
    // balance 0 and counts. Case must match exactly.
    bool Contains(const char* pszWhat, bool bWholeWord) const {
        size_t nWhat = std::strlen(pszWhat);
        int nBalance = 0;  // "{" minus "}" from the text's start to the scan point
        size_t nScanned = 0;
        for (const char* p = std::strstr(m_pszText, pszWhat); p != nullptr;
             p = std::strstr(p + 1, pszWhat)) {
            size_t nHit = static_cast<size_t>(p - m_pszText);
            for (; nScanned <= nHit; ++nScanned) {
                if (m_pszText[nScanned] == '{') ++nBalance;
                if (m_pszText[nScanned] == '}') --nBalance;
            }
            if (nBalance != 0) continue;
            if (bWholeWord) {
                // The ends of the text count as word boundaries. "DLOW" is not found in "DLOWER",
                // but the search goes on and may accept a later hit.
                bool bBefore = nHit == 0 || !FmlIsAsciiAlnum(m_pszText[nHit - 1]);
                bool bAfter = nHit + nWhat >= m_nLen || !FmlIsAsciiAlnum(m_pszText[nHit + nWhat]);
                if (!bBefore || !bAfter) continue;
            }
            return true;
        }
        return false;
    }

    // N comes from the array itself, so a table can grow without a count to keep in step.
    template <size_t N>
    bool ContainsAny(const char* const (&apszWhat)[N], bool bWholeWord) const {
        for (const char* pszWhat : apszWhat) {
            if (Contains(pszWhat, bWholeWord)) return true;
        }
        return false;
    }

private:
    // Borrowed, not copied: the text must outlive the search object.
    const char* m_pszText;
    size_t m_nLen;
};

// Also clears the bit when bOn is false, so a flag from an earlier scan does not survive.
uint32_t SetBit(uint32_t nFlags, uint32_t nBit, bool bOn) {
    return bOn ? (nFlags | nBit) : (nFlags & ~nBit);
}

// The "(" ends the name, so these are searched without the whole-word test, and "REFX(" does not
// cover "REFXV(", which needs its own entry.
const char* const kFutureCalls[] = {"ZIG(",      "ZIGA(",   "BACKSET(",    "PEAK(",
                                    "PEAKBARS(", "TROUGH(", "TROUGHBARS(", "XMA(",
                                    "DRAWLINE(", "REFX(",   "REFXV(",      "BARSNEXT("};
const char* const kFutureWords[] = {"DHIGH", "DOPEN", "DLOW", "DCLOSE", "DVOL"};
const char* const kExternalCalls[] = {"QIMDLL1(", "QIMDLL2(", "QIMDLL3(", "QIMDLL4(", "QIMDLL5(",
                                      "QIMDLL6(", "QIMDLL7(", "QIMDLL8(", "QIMDLL9(", "QIMDLL10("};
const char* const kLevel2Words[] = {
    "TRADENUM",       "TRADEINNUM",    "TRADEOUTNUM",  "LARGETRDINNUM", "LARGETRDOUTNUM",
    "CUR_BUYORDER",   "CUR_SELLORDER", "ACTINVOL",     "ACTOUTVOL",     "LARGEINTRDVOL",
    "LARGEOUTTRDVOL", "BIDORDERVOL",   "BIDCANCELVOL", "AVGBIDPX",      "OFFERORDERVOL",
    "OFFERCANCELVOL", "AVGOFFERPX"};
const char* const kLevel2Calls[] = {"L2_VOLNUM(", "L2_VOL(", "L2_AMO("};
const char* const kTradingCalls[] = {"BUY(",       "SELL(",         "SELLSHORT(",
                                     "BUYSHORT(",  "BUYSHORT_BUY(", "SELL_SELLSHORT(",
                                     "CLOSEALLD(", "CLOSEALLK("};
const char* const kAccountWords[] = {
    "BUYPOSITION",   "TODAYBUY",     "BUYAVGPRICE",    "BUYPROFITLOSS",  "SELLPOSITION",
    "TODAYSELL",     "SELLAVGPRICE", "SELLPROFITLOSS", "TOTALPOSITION",  "CANUSEPOSITION",
    "TOTALAVGPRICE", "FREEMONEY",    "CURRENTEQUITY",  "PREVIOUSEQUITY", "PROFITLOSS",
    "CLOSEPROFIT",   "TOTALMARGIN"};
const char* const kSignalWords[] = {
    "ISLASTBUY", "ISLASTSELL",    "ISLASTSELLSHORT", "ISLASTBUYSHORT", "LASTSIGNAL",
    "BUYPRICE",  "BUYBARS",       "SELLSHORTPRICE",  "SELLSHORTBARS",  "SELLPRICE",
    "SELLBARS",  "BUYSHORTPRICE", "BUYSHORTBARS"};
// Each of these is also in kAccountWords, so the equity flag comes together with the account flag.
const char* const kEquityWords[] = {"FREEMONEY",  "CURRENTEQUITY", "PREVIOUSEQUITY",
                                    "PROFITLOSS", "CLOSEPROFIT",   "TOTALMARGIN"};

}  // namespace

// Flags not handled here pass through unchanged, and a null text is scanned as an empty one.
uint32_t FmlScanFeatures(const char* pszText, uint32_t nFlags) {
    if (pszText == nullptr) pszText = "";
    CFeatureSearch search(pszText);
    nFlags =
        SetBit(nFlags, kFmlFlagFutureData,
               search.ContainsAny(kFutureCalls, false) || search.ContainsAny(kFutureWords, true));
    nFlags = SetBit(nFlags, kFmlFlagExternal, search.ContainsAny(kExternalCalls, false));
    nFlags =
        SetBit(nFlags, kFmlFlagLevel2,
               search.ContainsAny(kLevel2Words, true) || search.ContainsAny(kLevel2Calls, false));
    nFlags = SetBit(nFlags, kFmlFlagIndustryIndex, search.Contains("HY_INDEX", false));
    // Account, signal and equity flags are set only when a trading call is found. Clearing them
    // first keeps them off for a text that has FREEMONEY but no such call.
    nFlags &= ~(kFmlFlagAccount | kFmlFlagSignalQuery | kFmlFlagEquity | kFmlFlagTextArgs);
    nFlags = SetBit(nFlags, kFmlFlagTextArgs, search.Contains("'", false));
    bool bTrading = search.ContainsAny(kTradingCalls, false);
    nFlags = SetBit(nFlags, kFmlFlagTrading, bTrading);
    if (bTrading) {
        nFlags = SetBit(nFlags, kFmlFlagAccount, search.ContainsAny(kAccountWords, true));
        nFlags = SetBit(nFlags, kFmlFlagSignalQuery, search.ContainsAny(kSignalWords, true));
        nFlags = SetBit(nFlags, kFmlFlagEquity, search.ContainsAny(kEquityWords, true));
    }
    nFlags = SetBit(nFlags, kFmlFlagAutoFilter, search.Contains("AUTOFILTER", true));
    return nFlags;
}

CFmlSourceMap::~CFmlSourceMap() {
    std::free(m_pSpans);
}

// Without spans the map stands for unchanged text. m_nWritten keeps the length as written, while
// m_nLen follows each replacement.
void CFmlSourceMap::Reset(int nLen) {
    std::free(m_pSpans);
    m_pSpans = nullptr;
    m_nLen = nLen > 0 ? nLen : 0;
    m_nWritten = m_nLen;
}

// nPos counts in the text as it stands after earlier replacements. The old spans are freed only
// once the new array is complete, so a failure leaves the map as it was.
bool CFmlSourceMap::Replace(int nPos, int nOld, int nNew) {
    if (nPos < 0 || nOld <= 0 || nNew < 0 || nOld > m_nLen - nPos) return false;
    int nLen = m_nLen - nOld + nNew;
    // Asks for at least one element, because malloc may return null for size zero and that would
    // pass for a failure.
    auto* pSpans =
        static_cast<Span*>(std::malloc(static_cast<size_t>(nLen > 0 ? nLen : 1) * sizeof(Span)));
    if (pSpans == nullptr) return false;
    auto spanAt = [this](int n) { return m_pSpans != nullptr ? m_pSpans[n] : Span{n, n + 1}; };
    for (int i = 0; i < nPos; ++i)
        pSpans[i] = spanAt(i);
    // In "F('AB')" replacing 4 characters at 2 by one digit gives that digit the span 2 to 6, and
    // ")" moves from 6 to 3 with its span 6 to 7. Building on existing spans keeps positions true
    // after repeated replacements.
    Span whole = {spanAt(nPos).nBegin, spanAt(nPos + nOld - 1).nEnd};
    for (int i = 0; i < nNew; ++i)
        pSpans[nPos + i] = whole;
    for (int i = nPos + nOld; i < m_nLen; ++i)
        pSpans[i - nOld + nNew] = spanAt(i);
    std::free(m_pSpans);
    m_pSpans = pSpans;
    m_nLen = nLen;
    return true;
}

void CFmlSourceMap::Map(int nOffset, int nLength, int* pnOffset, int* pnLength) const {
    if (m_pSpans == nullptr) {
        *pnOffset = nOffset;
        *pnLength = nLength;
        return;
    }
    // Out-of-range input is cut to the text. In the example above, offset 2 with length 1 maps to
    // offset 2 with length 4; an offset at the end maps to the written length, with length 0.
    if (nOffset < 0) nOffset = 0;
    if (nOffset > m_nLen) nOffset = m_nLen;
    if (nLength < 0) nLength = 0;
    if (nLength > m_nLen - nOffset) nLength = m_nLen - nOffset;
    int nBegin = nOffset < m_nLen ? m_pSpans[nOffset].nBegin : m_nWritten;
    int nEnd = nLength > 0 ? m_pSpans[nOffset + nLength - 1].nEnd : nBegin;
    *pnOffset = nBegin;
    *pnLength = nEnd - nBegin;
}

// Texts that name no string function are left alone, quotes included. On false, text and map may
// be partly rewritten, so neither should be used further.
bool FmlReplaceTextLiterals(CFmlString& strText, CFmlSourceMap* pMap) {
    bool bNeeded = false;
    for (int i = 0; i < kFmlStringFuncCount && !bNeeded; ++i) {
        bNeeded = strText.Find(g_apszFmlStringFunc[i]) >= 0;
    }
    if (!bNeeded) return true;
    for (;;) {
        int nOpen = strText.Find('\'');
        if (nOpen < 0) return true;
        int nClose = strText.Find('\'', nOpen + 1);
        if (nClose < 0) return false;
        // Copied with its quotes, because strText is reassigned while the literal is still being
        // searched for.
        CFmlString strQuoted = strText.Mid(nOpen, nClose - nOpen + 1);
        int nNumber = FmlTextPool().Intern(strText.c_str() + nOpen + 1, nClose - nOpen - 1);
        if (nNumber < 0) return false;
        char acNumber[16];
        int nNew = std::snprintf(acNumber, sizeof(acNumber), "%d", nNumber);
        int nOld = strQuoted.GetLength();
        // Every occurrence, left to right; the number put in is not searched.
        int nCount = 0;
        for (int nPos = strText.Find(strQuoted.c_str()); nPos >= 0;
             nPos = strText.Find(strQuoted.c_str(), nPos + nNew)) {
            // The map and the text have had the same replacements so far, so nPos is valid for
            // both. With number 12, "F('AB','AB')" becomes "F(12,12)" in two steps.
            CFmlString strRebuilt(strText.c_str(), nPos);
            if (!strRebuilt.Append(acNumber) || !strRebuilt.Append(strText.c_str() + nPos + nOld) ||
                (pMap != nullptr && !pMap->Replace(nPos, nOld, nNew)) ||
                !strText.Assign(strRebuilt.c_str())) {
                return false;
            }
            ++nCount;
        }
        // Without a replacement the outer loop would find the same quote again and never end.
        if (nCount == 0) return false;
    }
}
