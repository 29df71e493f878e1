/*
 * Writes and reads the parts of an IX text: header line, field line, summary line, '|'-ended items
 * and a binary attachment behind the rows. The writers fill a caller's buffer and return the bytes
 * used without the closing nul, or -1. The line readers work on offsets into the text;
 * IXReadHeader and IXReadFieldLine return nullptr for success or a GBK message. IXReadHeader comes
 * first when reading, because the option bits it settles choose the line end and tell
 * IXReadFieldLine which tokens to take. The functions keep no state between calls; results live in
 * the caller's buffers or point into the text.
 */
#include "data/ix/IXFormat.h"

#include <strings.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/clib/Alloc.h"
#include "base/clib/CodePage.h"
#include "data/ix/ixfunc.h"

namespace {

// CIXCommon::CreateStructAs:版本标记不存在
constexpr char kNoHeaderEnd[] =
    "CIXCommon::CreateStructAs:"
    "\xb0\xe6\xb1\xbe\xb1\xea\xbc\xc7\xb2\xbb\xb4\xe6\xd4\xda";
// CIXCommon::CreateStructAs:头信息定义(SPEC)错误
constexpr char kBadSpec[] =
    "CIXCommon::CreateStructAs:"
    "\xcd\xb7\xd0\xc5\xcf\xa2\xb6\xa8\xd2\xe5"
    "(SPEC)"
    "\xb4\xed\xce\xf3";
// CIXCommon::CreateStructAs:头信息定义(STRUCT)错误
constexpr char kBadStruct[] =
    "CIXCommon::CreateStructAs:"
    "\xcd\xb7\xd0\xc5\xcf\xa2\xb6\xa8\xd2\xe5"
    "(STRUCT)"
    "\xb4\xed\xce\xf3";
// CIXCommon::CreateStructAs:数据版本不支持
constexpr char kFormatBadForm[] =
    "CIXCommon::CreateStructAs:"
    "\xca\xfd\xbe\xdd\xb0\xe6\xb1\xbe\xb2\xbb\xd6\xa7\xb3\xd6";
// CIXCommon::CreateStructAs:字段定义信息错误
constexpr char kNoFieldLine[] =
    "CIXCommon::CreateStructAs:"
    "\xd7\xd6\xb6\xce\xb6\xa8\xd2\xe5\xd0\xc5\xcf\xa2\xb4\xed\xce\xf3";
// CIXCommon::CreateStructAs:字段定义信息缺失
constexpr char kTooManyTokens[] =
    "CIXCommon::CreateStructAs:"
    "\xd7\xd6\xb6\xce\xb6\xa8\xd2\xe5\xd0\xc5\xcf\xa2\xc8\xb1\xca\xa7";
// CIXCommon::CreateStructAs:字段太多,不支持
constexpr char kFormatTooManyFields[] =
    "CIXCommon::CreateStructAs:"
    "\xd7\xd6\xb6\xce\xcc\xab\xb6\xe0"
    ","
    "\xb2\xbb\xd6\xa7\xb3\xd6";
// CIXCommon::CreateStructAs:字段定义错误,ID为空
constexpr char kFormatZeroFieldID[] =
    "CIXCommon::CreateStructAs:"
    "\xd7\xd6\xb6\xce\xb6\xa8\xd2\xe5\xb4\xed\xce\xf3"
    ",ID"
    "\xce\xaa\xbf\xd5";
// CIXCommon::CreateStructAs:字段太多,缓冲不足
constexpr char kKeyPoolFull[] =
    "CIXCommon::CreateStructAs:"
    "\xd7\xd6\xb6\xce\xcc\xab\xb6\xe0"
    ","
    "\xbb\xba\xb3\xe5\xb2\xbb\xd7\xe3";
// IXCOMMON,ERRINFO转义编码错误!
constexpr char kMessageNotEscaped[] =
    "IXCOMMON,ERRINFO"
    "\xd7\xaa\xd2\xe5\xb1\xe0\xc2\xeb\xb4\xed\xce\xf3"
    "!";

// These three bytes at the very start decide whether a text has a header at all; the length leaves
// out the nul and must follow the string.
constexpr char kHeaderMark[] = "IX,";
constexpr int kHeaderMarkLength = 3;
constexpr int kHeaderTokenMax = 32;  // tokens of this length or longer are skipped

// Defaults of a field description read from a short item.
constexpr BYTE kDefaultType = QIM_DT_STRING;
constexpr BYTE kDefaultAlign = QIM_DISP_RIGHT;

// The length must match the string, since callers step over a line end by nLength, and FindLineEnd
// compares two bytes at most.
const IXLineEnd kCrLf = {"\r\n", 2};
const IXLineEnd kLf = {"\n", 1};
const IXLineEnd kCr = {"\r", 1};

bool Contains(const char* p, int n, const char* pszNeedle) {
    return n > 0 && IXMemStr(p, n, pszNeedle) != nullptr;
}

// The next line end from nOffset, or NULL.
// Line ends are one or two bytes: the first byte is found with memchr.
const char* FindLineEnd(const char* pText, int nLength, const IXLineEnd& eol, int nOffset) {
    const char* p = pText + nOffset;
    const char* pEnd = pText + nLength;
    while (p < pEnd) {
        p = static_cast<const char*>(std::memchr(p, eol.psz[0], static_cast<size_t>(pEnd - p)));
        if (p == nullptr) return nullptr;
        if (eol.nLength == 1) return p;
        // The length test comes before p[1] is read, so a '\r' as the last byte is not taken for
        // "\r\n". In "a\rb\r\n" the '\r' at 1 is passed over and the line end is found at 3.
        if (pEnd - p >= eol.nLength && p[1] == eol.psz[1]) return p;
        ++p;
    }
    return nullptr;
}

// A text converted between GBK and UTF-8 when the options say UTF-8.
const char* ToWire(DWORD dwPkgOpt, const char* psz, char* pszBuf, int nSize) {
    // The result is either the caller's own string or pszBuf, so both must outlive its use. Null
    // becomes "", which lets the result go straight to "%s" or strlen.
    if (!(dwPkgOpt & IXPKGOPT_UTF8) || psz == nullptr || *psz == '\0') return psz ? psz : "";
    clibAnsiToUtf8(psz, CP_GBK, pszBuf, nSize);
    return pszBuf;
}

const char* FromWire(DWORD dwPkgOpt, const char* psz, char* pszBuf, int nSize) {
    // Same contract as ToWire: without the UTF-8 option the result still points at the input, here
    // a token inside the caller's item buffer.
    if (!(dwPkgOpt & IXPKGOPT_UTF8) || psz == nullptr || *psz == '\0') return psz ? psz : "";
    clibUtf8ToAnsi(psz, CP_GBK, pszBuf, nSize);
    return pszBuf;
}

// Escapes bytes behind the text at pszOut[*pnUsed], then a '|'.
bool AppendItem(char* pszOut, int nSize, int* pnUsed, const char* pData, int nLength) {
    int nWritten = IXEscape(pData, nLength, pszOut + *pnUsed, nSize - *pnUsed);
    // The two extra bytes are the '|' and the nul. With nSize 10, 4 bytes used and 4 written, 4 +
    // 4 + 2 just fits. On failure the used count stays as it was, though bytes behind it may have
    // changed.
    if (nWritten < 0 || *pnUsed + nWritten + 2 > nSize) return false;
    *pnUsed += nWritten;
    pszOut[(*pnUsed)++] = kIXItemSep;
    pszOut[*pnUsed] = '\0';
    return true;
}

// Copies bytes without escaping, so it is for separators, line ends and text that is escaped
// already. The used count never includes the nul, and the next append overwrites it.
bool AppendText(char* pszOut, int nSize, int* pnUsed, const char* psz, int nLength) {
    if (*pnUsed + nLength + 1 > nSize) return false;
    std::memcpy(pszOut + *pnUsed, psz, static_cast<size_t>(nLength));
    *pnUsed += nLength;
    pszOut[*pnUsed] = '\0';
    return true;
}

}  // namespace

// LF is tested before CR, so LF wins when both bits are set; with neither bit the line end is
// "\r\n".
IXLineEnd IXGetLineEnd(DWORD dwPkgOpt) {
    if (dwPkgOpt & IXPKGOPT_LF) return kLf;
    if (dwPkgOpt & IXPKGOPT_CR) return kCr;
    return kCrLf;
}

int IXFormatHeader(char* pszOut, int nSize, DWORD dwPkgOpt, const char* pszStructName) {
    if (pszOut == nullptr || nSize < 1) return -1;
    // The cap equals the size of the line buffer in IXReadHeader, so a header written here is
    // never cut when read back.
    if (nSize > kIXHeaderSize) nSize = kIXHeaderSize;
    // The options go out as a signed decimal. With the top bit of 32 set the number is negative,
    // and the strtol and DWORD cast in IXReadHeader give the same bits back.
    int nLength = std::snprintf(pszOut, static_cast<size_t>(nSize), "%sSPEC=%d,STRUCT=%s%s",
                                kHeaderMark, static_cast<int>(dwPkgOpt),
                                pszStructName ? pszStructName : "", IXGetLineEnd(dwPkgOpt).psz);
    if (nLength < 0 || nLength >= nSize) {
        pszOut[0] = '\0';
        return -1;
    }
    return nLength;
}

// The options are both input and output. A missing SPEC keeps the caller's bits, and a missing or
// empty STRUCT leaves pszStructName untouched. The name buffer must hold kIXStructNameSize bytes.
const char* IXReadHeader(const char* pText, int nLength, DWORD* pdwPkgOpt, char* pszStructName) {
    DWORD dwOpt = *pdwPkgOpt;
    // A text without the mark, a null one included, is no error: it counts as the dictionary form.
    // Only the version bits change, and the caller's line-end bits stay in force.
    if (pText == nullptr || nLength < kHeaderMarkLength ||
        std::memcmp(pText, kHeaderMark, kHeaderMarkLength) != 0) {
        *pdwPkgOpt = (dwOpt & ~IXPKGOPT_VERMASK) | IXPKGVER_DICT;
        return nullptr;
    }

    DWORD dwLineEnds = dwOpt & IXPKGOPT_LINEENDS;
    // The line end is taken from the whole text, not just its first line. "\r\n" must be tested
    // first, because the single-byte tests would match its halves too. If no line end occurs at
    // all, the search below fails and the header is refused.
    if (Contains(pText, nLength, "\r\n")) {
        dwLineEnds = 0;
    } else {
        if (Contains(pText, nLength, "\n")) dwLineEnds |= IXPKGOPT_LF;
        if (Contains(pText, nLength, "\r")) dwLineEnds |= IXPKGOPT_CR;
    }
    IXLineEnd eol = IXGetLineEnd(dwLineEnds);
    const char* pEnd = FindLineEnd(pText, nLength, eol, 0);
    if (pEnd == nullptr) return kNoHeaderEnd;

    char szLine[kIXHeaderSize];
    int nLine = static_cast<int>(pEnd - pText);
    // A longer header line is cut to leave room for the nul; tokens beyond the cut are not seen.
    if (nLine >= static_cast<int>(sizeof(szLine))) nLine = sizeof(szLine) - 1;
    std::memcpy(szLine, pText, static_cast<size_t>(nLine));
    szLine[nLine] = '\0';

    // Splits the line in place at its commas. The first token is the "IX" of the mark; like
    // unknown names it matches neither comparison and is passed over.
    for (char* pszToken = szLine; pszToken != nullptr;) {
        char* pszComma = std::strchr(pszToken, ',');
        if (pszComma != nullptr) *pszComma++ = '\0';
        size_t nToken = std::strlen(pszToken);
        // The limit counts the whole token. "STRUCT=" takes 7 of the 31 characters allowed, so a
        // name of up to 24 characters is read and a longer one leaves the caller's name as it was.
        if (nToken > 0 && nToken < kHeaderTokenMax) {
            char* pszValue = std::strchr(pszToken, '=');
            if (pszValue != nullptr) *pszValue++ = '\0';
            if (strcasecmp(pszToken, "SPEC") == 0) {
                if (pszValue == nullptr) return kBadSpec;
                auto dwSpec = static_cast<DWORD>(std::strtol(pszValue, nullptr, 10));
                // SPEC replaces all options except the line ends: those found in the text count
                // for more than those the header states.
                dwOpt = (dwSpec & ~IXPKGOPT_LINEENDS) | dwLineEnds;
            } else if (strcasecmp(pszToken, "STRUCT") == 0) {
                if (pszValue == nullptr) return kBadStruct;
                if (*pszValue != '\0' && pszStructName != nullptr) {
                    size_t nName = strnlen(pszValue, kIXStructNameSize - 1);
                    std::memcpy(pszStructName, pszValue, nName);
                    pszStructName[nName] = '\0';
                }
            }
        }
        pszToken = pszComma;
    }
    // Repeated for a header without SPEC, where dwOpt still has the line-end bits passed in.
    dwOpt = (dwOpt & ~IXPKGOPT_LINEENDS) | dwLineEnds;
    *pdwPkgOpt = dwOpt;
    // The options are stored before this check, so the caller has them even when the form is
    // refused. The earlier error returns leave *pdwPkgOpt unchanged.
    if (IXForm(dwOpt) != IXPKGVER_DICT && IXForm(dwOpt) != IXPKGVER_HEADED) return kFormatBadForm;
    return nullptr;
}

int IXFindLine(const char* pText, int nLength, const IXLineEnd& eol, int nLine) {
    if (pText == nullptr || nLine < 0) return -1;
    int nOffset = 0;
    for (int i = 0; i < nLine; ++i) {
        const char* pEnd = FindLineEnd(pText, nLength, eol, nOffset);
        if (pEnd == nullptr) return -1;
        nOffset = static_cast<int>(pEnd - pText) + eol.nLength;
    }
    return nOffset;
}

int IXLineLength(const char* pText, int nLength, const IXLineEnd& eol, int nOffset, bool* pbEnded) {
    const char* pEnd = FindLineEnd(pText, nLength, eol, nOffset);
    if (pbEnded != nullptr) *pbEnded = pEnd != nullptr;
    // A last line without a line end runs to the end of the text, and an offset at or past the end
    // gives 0. Only *pbEnded tells such a line from a finished one.
    if (pEnd == nullptr) return nOffset < nLength ? nLength - nOffset : 0;
    return static_cast<int>(pEnd - (pText + nOffset));
}

// An item counts only when a '|' closes it. In "1|ab|c" item 1 is "ab" at offset 2, and item 2 is
// not found. The pointer goes into pText and the bytes are still escaped. The search knows no
// escapes, so a '|' within a value must have been escaped by the writer.
bool IXFindItem(const char* pText, int nLength, const IXLineEnd& eol, int nOffset, int nItem,
                const char** ppItem, int* pnItemLength) {
    if (pText == nullptr || nOffset < 0 || nOffset > nLength || nItem < 0) return false;
    int nLine = IXLineLength(pText, nLength, eol, nOffset, nullptr);
    const char* p = pText + nOffset;
    // Bounding the search by this line keeps a missing item from being found in the next one.
    const char* pLineEnd = p + nLine;
    for (int i = 0;; ++i) {
        const char* pSep =
            static_cast<const char*>(IXMemChr(p, static_cast<int>(pLineEnd - p), kIXItemSep));
        if (pSep == nullptr) return false;
        if (i == nItem) {
            if (ppItem != nullptr) *ppItem = p;
            if (pnItemLength != nullptr) *pnItemLength = static_cast<int>(pSep - p);
            return true;
        }
        p = pSep + 1;
    }
}

// Both limits are checked before anything is stored, so false leaves the list as it was. Duplicate
// IDs are not looked for.
bool IXFieldList::Add(WORD wFieldID, const char* pszKey, const IXFieldInfo* pInfo) {
    if (nCount >= kIXMaxStructFields) return false;
    int nKey = -1;
    if (pszKey != nullptr) {
        int nBytes = static_cast<int>(std::strlen(pszKey)) + 1;
        if (nKeyPoolUsed + nBytes > kIXKeyPoolSize) return false;
        std::memcpy(szKeyPool + nKeyPoolUsed, pszKey, static_cast<size_t>(nBytes));
        // Keys are kept as offsets into the pool, nul included, and -1 means no key. From an empty
        // pool "ab" gets offset 0 and "c" offset 3, with 5 bytes used. An empty key still takes
        // one byte and an offset.
        nKey = nKeyPoolUsed;
        nKeyPoolUsed += nBytes;
    }
    awFieldID[nCount] = wFieldID;
    anKey[nCount] = nKey;
    if (pInfo != nullptr) {
        aInfo[nCount] = *pInfo;
    } else {
        std::memset(&aInfo[nCount], 0, sizeof(IXFieldInfo));
    }
    ++nCount;
    return true;
}

const char* IXReadFieldLine(const char* pText, int nLength, const IXLineEnd& eol, int nOffset,
                            DWORD dwPkgOpt, IXFieldList* pList) {
    // The list is emptied even if the call then fails; after a later error it holds the fields
    // read up to that point.
    pList->nCount = 0;
    pList->nKeyPoolUsed = 0;
    if (nOffset < 0) return kNoFieldLine;
    char szItem[kIXFieldLineSize];
    char szKey[kIXFieldLineSize];
    char szDesc[kIXFieldLineSize];
    for (int nItem = 0;; ++nItem) {
        const char* pItem = nullptr;
        int nItemLength = 0;
        if (!IXFindItem(pText, nLength, eol, nOffset, nItem, &pItem, &nItemLength)) break;
        // One byte is held back for the nul set below, which the splitting and strtol rely on.
        int nUnescaped = IXUnescape(pItem, nItemLength, szItem, kIXFieldLineSize - 1);
        if (nUnescaped < 0) break;
        szItem[nUnescaped] = '\0';

        char* apTokens[kIXFieldItemTokens];
        int nTokens = IXSplit(szItem, ',', false, apTokens, kIXFieldItemTokens);
        if (nTokens < 0) return kTooManyTokens;
        // Checked here although Add checks it too: with the count ruled out, a false from Add can
        // only mean a full key pool, which is what the message below says.
        if (pList->nCount >= kIXMaxStructFields) return kFormatTooManyFields;
        auto wFieldID = static_cast<WORD>(std::strtol(apTokens[0], nullptr, 10));
        // This also refuses an ID that is not a number, which strtol turns into 0, and 65536,
        // which becomes 0 as a WORD.
        if (wFieldID == 0) return kFormatZeroFieldID;

        const char* pszKey = nullptr;
        if ((dwPkgOpt & IXPKGOPT_FIELDKEYS) && nTokens > 1) {
            pszKey = FromWire(dwPkgOpt, apTokens[1], szKey, sizeof(szKey));
        }
        IXFieldInfo info{};
        IXFieldInfo* pInfo = nullptr;
        if (dwPkgOpt & IXPKGOPT_FIELDINFOS) {
            // Defaults apply only to tokens missing at the end. "7,k,Name" has three tokens, so it
            // becomes a right-aligned string field with width, hidden and cache 0. A token that is
            // present but empty reads as 0, not as the default.
            auto Number = [&](int i, long nDefault) {
                return nTokens > i ? std::strtol(apTokens[i], nullptr, 10) : nDefault;
            };
            info.m_wFieldID = wFieldID;
            if (nTokens > 2)
                IXSetCaption(info, FromWire(dwPkgOpt, apTokens[2], szDesc, sizeof(szDesc)));
            info.m_cDataType = static_cast<BYTE>(Number(3, kDefaultType));
            info.m_cDisplay = static_cast<BYTE>(Number(4, kDefaultAlign));
            info.m_wWidth = static_cast<WORD>(Number(5, 0));
            info.m_cHidden = static_cast<BYTE>(Number(6, 0));
            info.m_cCache = static_cast<BYTE>(Number(7, 0));
            pInfo = &info;
        }
        if (!pList->Add(wFieldID, pszKey, pInfo)) return kKeyPoolFull;
    }
    return nullptr;
}

// On -1 the buffer may hold the items written so far, so callers must go by the return value. The
// limit of kIXMaxDescribedFields holds even when the options ask for bare IDs.
int IXFormatFieldLine(char* pszOut, int nSize, DWORD dwPkgOpt, const IXFieldList& list) {
    if (pszOut == nullptr || nSize < 1) return -1;
    pszOut[0] = '\0';
    if (list.nCount > kIXMaxDescribedFields) return -1;
    if (nSize > kIXFieldLineSize) nSize = kIXFieldLineSize;
    char szKey[kIXFieldItemMax + 1];
    char szDesc[kIXFieldItemMax + 1];
    char szCaption[kIXCaptionSize];
    int nUsed = 0;
    for (int i = 0; i < list.nCount; ++i) {
        const char* pszKey = list.Key(i);
        char szItem[kIXFieldItemMax + 1];
        int nItem;
        if (dwPkgOpt & IXPKGOPT_FIELDINFOS) {
            const IXFieldInfo& info = list.aInfo[i];
            // The stored caption is not relied on to end in a nul, so it is copied and closed here
            // before it is used as a string.
            std::memcpy(szCaption, info.m_szCaption, kIXCaptionSize - 1);
            szCaption[kIXCaptionSize - 1] = '\0';
            // The key's place is written even when it is empty, so that the caption stays the
            // third token. Field 7 with caption "Name", no key and zero values gives
            // "7,,Name,0,0,0,0,0".
            const char* pszWireKey = (dwPkgOpt & IXPKGOPT_FIELDKEYS)
                                         ? ToWire(dwPkgOpt, pszKey, szKey, sizeof(szKey))
                                         : "";
            nItem = std::snprintf(
                szItem, sizeof(szItem), "%d,%s,%s,%d,%d,%d,%d,%d", list.awFieldID[i], pszWireKey,
                ToWire(dwPkgOpt, szCaption, szDesc, sizeof(szDesc)), info.m_cDataType,
                info.m_cDisplay, info.m_wWidth, info.m_cHidden, info.m_cCache);
        } else if ((dwPkgOpt & IXPKGOPT_FIELDKEYS) && pszKey != nullptr && *pszKey != '\0') {
            nItem = std::snprintf(szItem, sizeof(szItem), "%d,%s", list.awFieldID[i],
                                  ToWire(dwPkgOpt, pszKey, szKey, sizeof(szKey)));
        } else {
            nItem = std::snprintf(szItem, sizeof(szItem), "%d", list.awFieldID[i]);
        }
        // snprintf returns the length it needed, so a larger value means the item was cut; it is
        // refused rather than written short.
        if (nItem < 0 || nItem > kIXFieldItemMax) return -1;
        if (!AppendItem(pszOut, nSize, &nUsed, szItem, nItem)) return -1;
    }
    IXLineEnd eol = IXGetLineEnd(dwPkgOpt);
    if (!AppendText(pszOut, nSize, &nUsed, eol.psz, eol.nLength)) return -1;
    return nUsed;
}

// Writes return number, message, total, cookies and next page, each closed by '|', then the line
// end. For 0, "ok", 5 and neither cookies nor next page this is "0|ok|5|||" and "\r\n", 11 bytes.
// On failure the buffer is left empty.
int IXFormatSummary(char* pszOut, int nSize, DWORD dwPkgOpt, int nReturnNo, const char* pszMessage,
                    int nTotal, const char* pszCookies, const char* pszNextPage) {
    if (pszOut == nullptr || nSize < 1) return -1;
    pszOut[0] = '\0';
    if (pszMessage == nullptr) pszMessage = "";
    if (pszCookies == nullptr) pszCookies = "";
    int nMessage = static_cast<int>(std::strlen(pszMessage));
    int nCookies = static_cast<int>(std::strlen(pszCookies));
    // Three bytes for each GBK byte are enough for its UTF-8 form, plus the nul: a message of 4
    // bytes gets 13.
    int nWireSize = 3 * nMessage + 1;
    char* pszWire = static_cast<char*>(clibAllocBlock(nWireSize));
    bool bOk = pszWire != nullptr;
    char* pszEscaped = nullptr;
    int nUsed = 0;
    if (bOk) {
        // The escaped message has room for every byte escaped; only a
        // message that cannot be held is replaced by the fixed text.
        const char* pszText = ToWire(dwPkgOpt, pszMessage, pszWire, nWireSize);
        int nText = static_cast<int>(std::strlen(pszText));
        int nRoom = 2 * nText + 2;
        // A short message would get a block smaller than the fixed text, an empty one just 2
        // bytes. The raise makes sure the strcpy below fits.
        if (nRoom < static_cast<int>(sizeof(kMessageNotEscaped))) {
            nRoom = sizeof(kMessageNotEscaped);
        }
        pszEscaped = static_cast<char*>(clibAllocBlock(nRoom));
        bOk = pszEscaped != nullptr;
        if (bOk && IXEscape(pszText, nText, pszEscaped, nRoom) < 0) {
            std::strcpy(pszEscaped, kMessageNotEscaped);
        }
    }
    if (bOk) {
        char szNumber[16];
        int nNumber = std::snprintf(szNumber, sizeof(szNumber), "%-d|", nReturnNo);
        // The message is escaped already, so it goes through AppendText with its own '|';
        // AppendItem would escape it a second time.
        bOk = AppendText(pszOut, nSize, &nUsed, szNumber, nNumber) &&
              AppendText(pszOut, nSize, &nUsed, pszEscaped,
                         static_cast<int>(std::strlen(pszEscaped))) &&
              AppendText(pszOut, nSize, &nUsed, "|", 1);
        nNumber = std::snprintf(szNumber, sizeof(szNumber), "%-d", nTotal);
        bOk = bOk && AppendItem(pszOut, nSize, &nUsed, szNumber, nNumber) &&
              AppendItem(pszOut, nSize, &nUsed, pszCookies, nCookies);
        // The "P" tells an empty next-page text from none: "" gives "P|", while null gives just
        // "|".
        if (bOk && pszNextPage != nullptr) {
            bOk = AppendText(pszOut, nSize, &nUsed, "P", 1);
        }
        if (bOk) {
            bOk = AppendItem(pszOut, nSize, &nUsed, pszNextPage ? pszNextPage : "",
                             pszNextPage ? static_cast<int>(std::strlen(pszNextPage)) : 0);
        }
        IXLineEnd eol = IXGetLineEnd(dwPkgOpt);
        bOk = bOk && AppendText(pszOut, nSize, &nUsed, eol.psz, eol.nLength);
    }
    clibFreeBlock(pszWire);
    clibFreeBlock(pszEscaped);
    if (!bOk) {
        pszOut[0] = '\0';
        return -1;
    }
    return nUsed;
}

// Puts behind the text a nul, the data, the count in four bytes, the mark and a closing nul that
// the result does not count. With 10 bytes of text and 3 of data the data is at 11, the count at
// 14, the mark at 18, and 19 is returned. Null data is accepted for a count of 0.
int IXAppendAttachment(char* pBuffer, int nLength, int nCapacity, const void* pData,
                       DWORD dwCount) {
    if (pBuffer == nullptr || nLength < 0 || (pData == nullptr && dwCount > 0)) return -1;
    // Summed in 64 bits, because a DWORD count near its maximum would overflow an int. The check
    // comes before the first write, so a refused call leaves the buffer unchanged.
    long long nNeed = static_cast<long long>(nLength) + kIXTrailerSize + dwCount + 1;
    if (nNeed > nCapacity) return -1;
    char* p = pBuffer + nLength;
    *p++ = '\0';
    if (dwCount > 0) std::memcpy(p, pData, dwCount);
    p += dwCount;
    // The low byte goes first whatever the byte order of the machine; IXTextLength puts the count
    // together in the same order.
    for (int i = 0; i < 4; ++i)
        *p++ = static_cast<char>(dwCount >> (8 * i));
    *p++ = static_cast<char>(kIXTrailerMark);
    *p = '\0';
    return static_cast<int>(p - pBuffer);
}

// The reverse of IXAppendAttachment; nLength must be the length that returned, without the closing
// nul. For its 19 bytes the count is read at 14, the text length is 19 - 6 - 3 = 10 and the data
// starts at 11. The data is not copied, so it lives only as long as pText.
int IXTextLength(const char* pText, int nLength, const BYTE** ppData, DWORD* pdwCount) {
    // Cleared first, so every return without an attachment leaves null and 0 behind.
    if (ppData != nullptr) *ppData = nullptr;
    if (pdwCount != nullptr) *pdwCount = 0;
    if (pText == nullptr || nLength < kIXTrailerSize ||
        static_cast<BYTE>(pText[nLength - 1]) != kIXTrailerMark) {
        return nLength;
    }
    const auto* pCount = reinterpret_cast<const BYTE*>(pText + nLength - 5);
    DWORD dwCount =
        pCount[0] | pCount[1] << 8 | pCount[2] << 16 | static_cast<DWORD>(pCount[3]) << 24;
    // A count the text cannot hold is no trailer of ours. An empty trailer
    // is still six bytes that are no part of the rows.
    if (dwCount > static_cast<DWORD>(nLength - kIXTrailerSize)) return nLength;
    if (dwCount == 0) return nLength - kIXTrailerSize;
    int nText = nLength - kIXTrailerSize - static_cast<int>(dwCount);
    if (ppData != nullptr) *ppData = reinterpret_cast<const BYTE*>(pText + nText + 1);
    if (pdwCount != nullptr) *pdwCount = dwCount;
    return nText;
}
