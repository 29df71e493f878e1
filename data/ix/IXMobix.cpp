// The MOBIX line form of a data set, in which the mobile-form trading jobs
// carry requests and answers: lines of "F<id>=<value>" items joined by '&'
// (request), or a status line, a field-description line and the data set's
// own row text (answer).
//
// Request values are percent-encoded where they hold '%', '&', '=', CR or
// LF, so that a value can never add or override a field of the request;
// the reader decodes percent escapes. Answer rows are the IX row text with
// its escapes, which the reader takes back.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "base/clib/Alloc.h"
#include "base/clib/PercentEscape.h"
#include "data/ix/IXCommon.h"
#include "data/ix/IXCommonMessages.h"
#include "data/ix/IXForms.h"
#include "data/ix/IXLog.h"
#include "data/ix/IXText.h"
#include "data/ix/ixfunc.h"

using namespace ixcommon;
using namespace ixforms;

namespace {

constexpr char kOp[] = "LoadFromMOBIX";
constexpr char kFieldLetter = 'F';
constexpr char kItemSep = '&';
constexpr char kBarSep = '|';
// A field named "sKHH" travels as field 120.
constexpr char kCustomerName[] = "sKHH";
constexpr WORD kCustomerField = 120;
constexpr char kMobixCrLf[] = "\r\n";

bool IsLineEnd(char ch) {
    return ch == '\r' || ch == '\n';
}

bool IsBlank(char ch) {
    return ch == ' ' || ch == '\t';
}

// Cuts spaces at both ends in place; returns the first other byte.
char* TrimSpaces(char* psz) {
    while (*psz == ' ')
        ++psz;
    size_t n = std::strlen(psz);
    while (n > 0 && psz[n - 1] == ' ')
        psz[--n] = '\0';
    return psz;
}

// The next line of the text, NUL-terminated in place; a run of CR and LF
// ends it. NULL after the last line.
char* NextLine(char*& p, char* pEnd) {
    while (p < pEnd && IsLineEnd(*p))
        ++p;
    if (p >= pEnd) return nullptr;
    char* pLine = p;
    while (p < pEnd && !IsLineEnd(*p))
        ++p;
    if (p < pEnd) *p++ = '\0';
    return pLine;
}

// Items separated by '|', blanks before each skipped; an empty text after
// the last '|' is no item. Each item is handed to fn, NUL-terminated.
template <class Fn>
bool ForEachBarItem(char* pLine, Fn fn) {
    for (char* p = pLine;;) {
        while (IsBlank(*p))
            ++p;
        char* pBar = std::strchr(p, kBarSep);
        if (pBar == nullptr) return *p == '\0' || fn(p);
        *pBar = '\0';
        if (!fn(p)) return false;
        p = pBar + 1;
    }
}

struct RequestItem {
    WORD wFieldID;
    const char* pszValue;
};

bool LoadRequest(CIXCommon& ix, char* pText, char* pEnd, const char* pszName) {
    if (!ix.CreateStructAs(pszName, nullptr, 0, 0, kNewStyle, kNewRequest)) {
        return FormFail(kOp, kCreateFailed);
    }
    RequestItem aItems[kIXMaxStructFields];
    for (char* p = pText; char* pLine = NextLine(p, pEnd);) {
        int nItems = 0;
        for (char* pItem = pLine; pItem != nullptr;) {
            char* pNext = std::strchr(pItem, kItemSep);
            if (pNext != nullptr) *pNext++ = '\0';
            while (IsBlank(*pItem))
                ++pItem;
            char* pValue = std::strchr(pItem, '=');
            if (pValue != nullptr) {
                *pValue++ = '\0';
            } else {
                pValue = pItem + std::strlen(pItem);
            }
            char* pszField = TrimSpaces(pItem);
            if (*pszField == kFieldLetter) pszField = TrimSpaces(pszField + 1);
            pItem = pNext;
            if (*pszField == '\0') continue;
            if (*pValue != '\0') pValue = TrimSpaces(clibUrlUnescapeInPlace(pValue));
            if (nItems == kIXMaxStructFields) return FormFail(kOp, kFieldCountTooMany);
            aItems[nItems++] = {static_cast<WORD>(std::strtol(pszField, nullptr, 10)), pValue};
        }
        // Fields keep the order of their first use.
        for (int i = 0; i < nItems; ++i) {
            if (!ix.AddFieldDynamic(aItems[i].wFieldID, nullptr, nullptr, 0)) {
                FormFail("AddField", kAddFieldFailed);
                return FormFail(kOp, kSetFieldFailed);
            }
        }
        if (nItems == 0) continue;
        for (int i = 0; i < nItems; ++i) {
            if (!ix.SetItemValue(aItems[i].wFieldID, aItems[i].pszValue)) {
                return FormFail(kOp, kSetFieldFailed);
            }
        }
        if (!ix.AddEOL()) return FormFail(kOp, kAddRowEndFailed);
    }
    if (!ix.SetEOR()) return FormFail(kOp, kAddRequestEndFailed);
    return true;
}

bool SetSummary(CIXCommon& ix, int nReturnNo, const char* pszMessage, int nTotal) {
    if (ix.SetReturn3(nReturnNo, pszMessage, nTotal, nullptr, 0, nullptr)) return true;
    FormFail("SetReturn2", kSetReturnFailed);
    FormFail("SetReturn", kSetReturnFailed);
    return FormFail(kOp, kSetReturnInfoFailed);
}

int ClampedNumber(const char* psz) {
    long long n = std::strtoll(psz, nullptr, 10);
    if (n > INT32_MAX) return INT32_MAX;
    if (n < -INT32_MAX) return -INT32_MAX;
    return static_cast<int>(n);
}

// An answer value as the row text holds it: IX-escaped. A text that is no
// valid escape form is taken as it stands.
bool AddAnswerValue(CIXCommon& ix, const char* pszItem, CIXText* pScratch) {
    int nItem = static_cast<int>(std::strlen(pszItem));
    pScratch->Clear();
    char* pOut = pScratch->AppendSpace(static_cast<size_t>(nItem));
    if (pOut == nullptr) return false;
    int nValue = IXUnescape(pszItem, nItem, pOut, nItem);
    const char* pValue = pOut;
    if (nValue < 0) {
        pValue = pszItem;
        nValue = nItem;
    }
    if (nValue > kIXMaxValueLength) return false;
    return ix.AddItemRawBinaryValue(pValue, static_cast<WORD>(nValue), false, false, true);
}

bool LoadAnswer(CIXCommon& ix, char* pText, char* pEnd, const char* pszName) {
    if (!ix.CreateStructAs(pszName, nullptr, 0, 0, kNewStyle, kNewAnswer)) {
        return FormFail(kOp, kCreateFailed);
    }
    ix.ModifyPkgOpt(IXPKGOPT_FIELDINFOS, 0);

    // The status line ends at the first CR LF, or with the text.
    char* pRest = pEnd;
    const auto* pFound =
        static_cast<const char*>(IXMemStr(pText, static_cast<int>(pEnd - pText), kMobixCrLf));
    if (pFound != nullptr) {
        char* pStatusEnd = pText + (pFound - pText);
        *pStatusEnd = '\0';
        pRest = pStatusEnd + 2;
    }
    char* apszParts[3] = {pText, pText + std::strlen(pText), nullptr};
    apszParts[2] = apszParts[1];
    for (int i = 1; i < 3; ++i) {
        char* pBar = std::strchr(apszParts[i - 1], kBarSep);
        if (pBar == nullptr) break;
        *pBar = '\0';
        apszParts[i] = pBar + 1;
    }
    char* pBar = std::strchr(apszParts[2], kBarSep);
    if (pBar != nullptr) *pBar = '\0';

    if (apszParts[0][0] == 'E') {
        int nCode = ClampedNumber(apszParts[1]);
        return SetSummary(ix, nCode < 0 ? nCode : -nCode, apszParts[2], 0);
    }
    if (apszParts[0][0] == 'I') return SetSummary(ix, ClampedNumber(apszParts[1]), apszParts[2], 0);

    char* p = pRest;
    char* pFieldLine = NextLine(p, pEnd);
    if (pFieldLine != nullptr) {
        char* apszThree[3];
        int nItem = 0;
        bool bOk = ForEachBarItem(pFieldLine, [&](char* pszItem) {
            apszThree[nItem++] = pszItem;
            if (nItem < 3) return true;
            nItem = 0;
            IXFieldInfo info{};
            const char* pszID = apszThree[0];
            if (std::strcmp(pszID, kCustomerName) == 0) {
                info.m_wFieldID = kCustomerField;
            } else {
                if (*pszID == kFieldLetter) ++pszID;
                info.m_wFieldID = static_cast<WORD>(std::strtol(pszID, nullptr, 10));
            }
            IXSetCaption(info, apszThree[1]);
            info.m_cHidden = static_cast<BYTE>(std::strtol(apszThree[2], nullptr, 10));
            if (ix.AddFieldDynamic(info.m_wFieldID, &info, nullptr, 0)) return true;
            FormFail("AddField", kAddFieldFailed);
            return false;
        });
        if (!bOk) return FormFail(kOp, kAddFieldDefsFailed);
    }
    CIXText scratch;
    while (char* pRow = NextLine(p, pEnd)) {
        if (!ForEachBarItem(pRow,
                            [&](char* pszItem) { return AddAnswerValue(ix, pszItem, &scratch); })) {
            return FormFail(kOp, kAddFieldFailed);
        }
        if (!ix.AddEOL()) return FormFail(kOp, kAddRowEndFailed);
    }
    return SetSummary(ix, ClampedNumber(apszParts[0]), apszParts[2], ClampedNumber(apszParts[1]));
}

// Whether a text can stand as an item of a status or description line,
// which the line form carries unescaped (and the reader ends at a zero byte).
bool FitsLine(const char* p, size_t nLength) {
    for (size_t i = 0; i < nLength; ++i) {
        if (p[i] == kBarSep || IsLineEnd(p[i]) || p[i] == '\0') return false;
    }
    return true;
}

// A request value with '%', '&', '=', CR and LF as percent escapes.
bool AppendEncoded(CIXText* pOut, const char* pValue, size_t nLength) {
    static const char kHex[] = "0123456789ABCDEF";
    for (size_t i = 0; i < nLength; ++i) {
        char ch = pValue[i];
        if (ch == '%' || ch == kItemSep || ch == '=' || ch == '\r' || ch == '\n') {
            char szEscape[3] = {'%', kHex[static_cast<BYTE>(ch) >> 4], kHex[ch & 0x0F]};
            if (!pOut->Append(szEscape, sizeof(szEscape))) return false;
        } else if (!pOut->Append(ch)) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool CIXCommon::LoadFromMOBIX(bool bRequest, const char* pszName, const char* pText,
                              DWORD dwLength) {
    Reset();
    // The lines are split as C strings: a zero byte inside the text would
    // drop the rest of its line unseen. Zeros that only end it are no part
    // of it.
    while (dwLength > 0 && pText != nullptr && pText[dwLength - 1] == '\0')
        --dwLength;
    if (dwLength > 0 && pText != nullptr && std::memchr(pText, '\0', dwLength) != nullptr) {
        Trace(kOp, kSourceUnreadable);
        return false;
    }
    // A private copy with a NUL behind it, split in place.
    char* pCopy = dwLength < 0x7FFFFFFF && (pText != nullptr || dwLength == 0)
                      ? static_cast<char*>(clibMalloc(dwLength + 1, __FILE__, __LINE__))
                      : nullptr;
    if (pCopy == nullptr) {
        Trace(kOp, kAllocFailed);
        return false;
    }
    if (dwLength > 0) std::memcpy(pCopy, pText, dwLength);
    pCopy[dwLength] = '\0';
    bool bLoaded = bRequest ? LoadRequest(*this, pCopy, pCopy + dwLength, pszName)
                            : LoadAnswer(*this, pCopy, pCopy + dwLength, pszName);
    clibFree(pCopy, __FILE__, __LINE__);
    if (!bLoaded) return false;
    EnterReadMode();
    return true;
}

bool CIXCommon::SaveToMIX(bool bRequest, const char* /*pszName*/, char* pBuffer, DWORD* pdwSize) {
    const char* const kSaveOp = "SaveToMIX";
    DWORD dwRows = GetRowCount();
    CIXText out(m_bHoldsSecret);
    CIXText value(m_bHoldsSecret);
    bool bOk = true;
    // A message, next page or field name that would break its line fails
    // the writer rather than the reader.
    bool bFits = true;
    if (bRequest) {
        for (DWORD r = 0; r < dwRows && bOk; ++r) {
            if (!HardSeekTo(GetHeaderLineCount() + r)) break;
            for (WORD i = 0; i < m_wFieldNum && bOk; ++i) {
                WORD wFieldID = m_aFieldRefs[i].m_wFieldID;
                bOk = ReadWholeValue(kSaveOp, FindFieldIndexByID(wFieldID), false, &value);
                // The reader takes a value up to a zero byte.
                bFits = bFits && !value.HoldsZero();
                bOk = bOk && out.Append(kFieldLetter) && out.AppendNumber(wFieldID) &&
                      out.Append('=') && AppendEncoded(&out, value.Str(), value.Length()) &&
                      out.Append(kItemSep);
            }
            size_t nLength = out.Length();
            while (nLength > 0 && out.Str()[nLength - 1] == kItemSep)
                --nLength;
            out.SetLength(nLength);
            bOk = bOk && out.Append(kMobixCrLf);
        }
    } else {
        int nReturnNo = GetReturnNo();
        CIXText nextPage;
        bOk = ReadSummaryTexts(kSaveOp, &value, nullptr, &nextPage);
        bFits =
            FitsLine(value.Str(), value.Length()) && FitsLine(nextPage.Str(), nextPage.Length());
        bool bRows = nReturnNo >= 0 && (m_wFieldNum > 0 || nReturnNo != 0);
        if (nReturnNo < 0) {
            bOk = bOk && out.Append("E|") && out.AppendNumber(-static_cast<long long>(nReturnNo));
        } else if (!bRows) {
            bOk = bOk && out.Append("I|0");
        } else {
            bOk = bOk && out.Append("0|") && out.AppendNumber(dwRows);
        }
        bOk = bOk && out.Append(kBarSep) && out.Append(value.Str(), value.Length()) &&
              out.Append(kBarSep) && out.Append(nextPage.Str(), nextPage.Length());
        if (bRows) {
            bOk = bOk && out.Append(kMobixCrLf);
            for (WORD i = 0; i < m_wFieldNum && bOk; ++i) {
                IXFieldInfo* pInfo = i < m_aFieldInfos.GetCount() ? &m_aFieldInfos[i] : nullptr;
                IX_VERIFY_TEXT(kSource, pInfo != nullptr, "pFieldInfo != NULL");
                // A field without its description goes with its ID alone.
                IXFieldInfo info{};
                info.m_wFieldID = m_aFieldRefs[i].m_wFieldID;
                if (pInfo != nullptr) {
                    if (std::strncmp(pInfo->m_szCaption, kCustomerName,
                                     sizeof(pInfo->m_szCaption)) == 0) {
                        pInfo->m_wFieldID = kCustomerField;
                    }
                    info = *pInfo;
                }
                size_t nCaption = strnlen(info.m_szCaption, kIXCaptionSize);
                bFits = bFits && FitsLine(info.m_szCaption, nCaption);
                bOk = out.Append(kFieldLetter) && out.AppendNumber(info.m_wFieldID) &&
                      out.Append(kBarSep) && out.Append(info.m_szCaption, nCaption) &&
                      out.Append(kBarSep) && out.AppendNumber(info.m_cHidden) &&
                      out.Append(kBarSep);
            }
            const char* pContent = GetContentPtr();
            bOk = bOk && out.Append(kMobixCrLf) &&
                  (pContent == nullptr || out.Append(pContent, GetContentLength()));
        }
    }
    if (!bOk || !bFits) {
        Trace(kSaveOp, out.Failed() ? kNoMemory : !bOk ? kReadFieldFailed : kEncodeFailed);
        return false;
    }
    if (pBuffer == nullptr || pdwSize == nullptr || out.Length() >= *pdwSize) {
        Trace(kSaveOp, kBufferShort);
        return false;
    }
    std::memcpy(pBuffer, out.Str(), out.Length() + 1);
    *pdwSize = static_cast<DWORD>(out.Length());
    return true;
}
