#include "data/lang/MLangConvert.h"

#include <cstring>

#include "base/clib/CodePage.h"
#include "base/clib/Verify.h"
#include "base/sys/SysApi.h"

namespace {

constexpr UINT kConvertUtf16Le = 1200;
constexpr UINT kConvertUtf16Be = 1201;
constexpr UINT kConvertUtf7 = 65000;
constexpr UINT kUtf8 = 65001;
constexpr DWORD kLocaleTraditional = 0x20804;
constexpr DWORD kLocaleSimplified = 2052;
constexpr DWORD kMapTraditional = 0x4000000;
constexpr DWORD kMapSimplified = 0x2000000;

// The form a text is in while it walks the chain.
struct CTextForm {
    int nLanguage;
    UINT nCodePage;
};

UINT NormalCodePage(UINT nCodePage) {
    return nCodePage == 0 || nCodePage == CP_LATIN1 || nCodePage == CP_GB18030 ? CP_GBK : nCodePage;
}

bool IsWideStageCodePage(UINT nCodePage) {
    return nCodePage == kConvertUtf7 || nCodePage == kUtf8 || nCodePage == kConvertUtf16Be;
}

// The stage of a form, or -1 when it has none.
int StageOf(const CTextForm& form, bool bUnspecified) {
    UINT cp = form.nCodePage;
    if (bUnspecified) return IsWideStageCodePage(cp) ? 0 : cp == kConvertUtf16Le ? 1 : -1;
    if (form.nLanguage == MLANG_SIMPLIFIED) {
        if (IsWideStageCodePage(cp)) return 0;
        return cp == kConvertUtf16Le ? 1 : cp == CP_GBK ? 2 : -1;
    }
    if (form.nLanguage == MLANG_TRADITIONAL) {
        if (cp == CP_GBK) return 3;
        if (cp == kConvertUtf16Le) return 4;
        return IsWideStageCodePage(cp) || cp == CP_BIG5 ? 5 : -1;
    }
    return -1;
}

// The text as UTF-16 little-endian, from the current code page.
void ToUtf16(CTextForm& form, CMLangBytes& text) {
    if (form.nCodePage == kConvertUtf16Be) {
        MLangSwapBytes(text, text);
    } else {
        MLangMultiByteToUnicode(form.nCodePage, text, text);
    }
    form.nCodePage = kConvertUtf16Le;
}

// The UTF-16 little-endian text in the code page.
void FromUtf16(CTextForm& form, UINT nCodePage, CMLangBytes& text) {
    if (nCodePage == kConvertUtf16Be) {
        MLangSwapBytes(text, text);
    } else {
        MLangUnicodeToMultiByte(nCodePage, text, text);
    }
    form.nCodePage = nCodePage;
}

// Runs the step from one stage to its neighbour.
void Step(int nFrom, int nTo, CTextForm& form, const CTextForm& target, CMLangBytes& text) {
    if ((nFrom == 0 && nTo == 1) || (nFrom == 5 && nTo == 4)) {
        ToUtf16(form, text);
    } else if ((nFrom == 1 && nTo == 0) || (nFrom == 4 && nTo == 5)) {
        CLIB_VERIFY_TEXT(form.nLanguage == target.nLanguage, "nLanguageID==nLanguageIDTo");
        FromUtf16(form, target.nCodePage, text);
    } else if ((nFrom == 1 && nTo == 2) || (nFrom == 4 && nTo == 3)) {
        FromUtf16(form, CP_GBK, text);
    } else if ((nFrom == 2 && nTo == 1) || (nFrom == 3 && nTo == 4)) {
        MLangMultiByteToUnicode(CP_GBK, text, text);
        form.nCodePage = kConvertUtf16Le;
    } else if (nFrom == 2 && nTo == 3) {
        MLangToTraditional(text, text);
        form.nLanguage = MLANG_TRADITIONAL;
    } else if (nFrom == 3 && nTo == 2) {
        MLangToSimplified(text, text);
        form.nLanguage = MLANG_SIMPLIFIED;
    }
}

// Replaces the array's content by n bytes of a work block.
void TakeBytes(CMLangBytes& out, const CMLangBytes& work, int n) {
    out.SetSize(n > 0 ? n : 0);
    if (n > 0) std::memcpy(out.GetData(), work.GetData(), static_cast<size_t>(n));
}

}  // namespace

void MLangMultiByteToUnicode(UINT nCodePage, const CMLangBytes& in, CMLangBytes& out) {
    const char* pIn = reinterpret_cast<const char*>(in.GetData());
    int nIn = in.GetSize();
    int nUnits = nIn > 0 ? MultiByteToWideChar(nCodePage, 0, pIn, nIn, nullptr, 0) : 0;
    CMLangBytes work(0);
    work.SetSize(2 * (nUnits > 0 ? nUnits + 1 : 1));
    int n = nUnits > 0 ? MultiByteToWideChar(nCodePage, 0, pIn, nIn,
                                             reinterpret_cast<WCHAR*>(work.GetData()), nUnits + 1)
                       : 0;
    TakeBytes(out, work, 2 * n);
}

void MLangUnicodeToMultiByte(UINT nCodePage, const CMLangBytes& in, CMLangBytes& out) {
    const WCHAR* pIn = reinterpret_cast<const WCHAR*>(in.GetData());
    int nUnits = in.GetSize() / 2;
    int nBytes = nUnits > 0
                     ? WideCharToMultiByte(nCodePage, 0, pIn, nUnits, nullptr, 0, nullptr, nullptr)
                     : 0;
    CMLangBytes work(0);
    work.SetSize(nBytes > 0 ? nBytes + 1 : 1);
    int n = nBytes > 0 ? WideCharToMultiByte(nCodePage, 0, pIn, nUnits,
                                             reinterpret_cast<char*>(work.GetData()), nBytes + 1,
                                             nullptr, nullptr)
                       : 0;
    TakeBytes(out, work, n);
}

static void MapScript(DWORD dwLocale, DWORD dwFlags, const CMLangBytes& in, CMLangBytes& out) {
    int nLen = in.GetSize();
    CMLangBytes work(0);
    work.SetSize(nLen > 0 ? nLen : 1);
    int n = nLen > 0
                ? clibLCMapString(dwLocale, dwFlags, reinterpret_cast<const char*>(in.GetData()),
                                  nLen, reinterpret_cast<char*>(work.GetData()), nLen)
                : 0;
    TakeBytes(out, work, n);
}

void MLangToTraditional(const CMLangBytes& in, CMLangBytes& out) {
    MapScript(kLocaleTraditional, kMapTraditional, in, out);
}

void MLangToSimplified(const CMLangBytes& in, CMLangBytes& out) {
    MapScript(kLocaleSimplified, kMapSimplified, in, out);
}

void MLangSwapBytes(const CMLangBytes& in, CMLangBytes& out) {
    if (&out != &in) out.Copy(in);
    BYTE* p = out.GetData();
    for (int i = 0; i + 1 < out.GetSize(); i += 2) {
        BYTE b = p[i];
        p[i] = p[i + 1];
        p[i + 1] = b;
    }
}

BOOL MLangConvertText(int nLanguageID, UINT nCodePage, int nLanguageIDTo, UINT nCodePageTo,
                      const BYTE* pData, int nLength, BOOL* pbConverted, CMLangBytes& out) {
    CTextForm form = {nLanguageID == MLANG_SIMPLIFIED_ALT ? MLANG_SIMPLIFIED : nLanguageID,
                      NormalCodePage(nCodePage)};
    CTextForm target = {nLanguageIDTo == MLANG_SIMPLIFIED_ALT ? MLANG_SIMPLIFIED : nLanguageIDTo,
                        NormalCodePage(nCodePageTo)};
    for (CTextForm* p : {&form, &target}) {
        if (p->nCodePage == CP_GBK) p->nLanguage = MLANG_SIMPLIFIED;
        if (p->nCodePage == CP_BIG5) p->nLanguage = MLANG_TRADITIONAL;
    }
    if (form.nLanguage == MLANG_UNSPECIFIED && target.nLanguage != MLANG_UNSPECIFIED)
        form.nLanguage = target.nLanguage;
    if (target.nLanguage == MLANG_UNSPECIFIED && form.nLanguage != MLANG_UNSPECIFIED)
        target.nLanguage = form.nLanguage;
    if (form.nLanguage == target.nLanguage && form.nCodePage == target.nCodePage) return TRUE;

    if (pbConverted != nullptr) *pbConverted = TRUE;
    out.Copy(pData, pData != nullptr && nLength > 0 ? nLength : 0);
    const bool bUnspecified = form.nLanguage == MLANG_UNSPECIFIED;
    int nStage = StageOf(form, bUnspecified);
    int nTarget = StageOf(target, bUnspecified);
    if (nStage < 0 || nTarget < 0) return FALSE;
    while (nStage != nTarget) {
        int nNext = nStage < nTarget ? nStage + 1 : nStage - 1;
        Step(nStage, nNext, form, target, out);
        nStage = nNext;
    }
    if (form.nLanguage != target.nLanguage) return FALSE;
    if (form.nCodePage != target.nCodePage) {
        ToUtf16(form, out);
        FromUtf16(form, target.nCodePage, out);
    }
    return TRUE;
}
