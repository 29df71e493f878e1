#include "base/clib/CodePage.h"

#include <climits>
#include <cstring>

#include "base/clib/Alloc.h"
#include "base/clib/Cp936Table.h"
#include "base/clib/GbkScan.h"
#include "base/clib/Verify.h"

namespace {

using clib::IsGbkLeadByte;
using clib::IsGbkTrailByte;

constexpr char kBlank = ' ';
constexpr BYTE kQuestion = '?';        // a character the target cannot hold
constexpr WCHAR kEuro = 0x20AC;        // what a broken GBK pair decodes to
constexpr UINT kReplacement = 0xFFFD;  // a byte or unit that starts no character
constexpr UINT kMaxChar = 0x10FFFF;    // the last character UTF-16 can hold
constexpr int kWorkUnits = 4096;       // UTF-16 work array kept on the stack

constexpr UINT kHighSurrogate = 0xD800;
constexpr UINT kLowSurrogate = 0xDC00;
constexpr UINT kFirstSupplementary = 0x10000;

inline bool IsHighSurrogate(UINT u) {
    return u >= kHighSurrogate && u < kLowSurrogate;
}
inline bool IsLowSurrogate(UINT u) {
    return u >= kLowSurrogate && u < kLowSurrogate + 0x400;
}

inline WCHAR GbkPairToUcs2(BYTE lead, BYTE trail) {
    return g_awGbkToUcs2[lead - kGbkLeadFirst][trail - kGbkTrailFirst];
}

// A byte that is no lead byte: ASCII is itself, and 0x80 and 0xFF, which
// start no GBK character, give U+FFFD like every other converter.
inline UINT SingleByteToChar(BYTE b) {
    return b < 0x80 ? b : kReplacement;
}

// The two-byte GBK code of a unit of U+0080 or above; 0 when there is none.
inline WORD Ucs2ToGbkCode(WCHAR u) {
    const CLIBUCS2GBKROW& row = g_aUcs2ToGbk[u >> 8];
    BYTE lo = static_cast<BYTE>(u);
    if (row.pCodes == nullptr || lo < row.nFirst || lo > row.nLast) return 0;
    return row.pCodes[lo - row.nFirst];
}

// The length of a UTF-8 sequence by its lead byte; 1 for a byte that
// cannot start one.
inline int Utf8LeadLength(BYTE b) {
    return b < 0xC0   ? 1
           : b < 0xE0 ? 2
           : b < 0xF0 ? 3
           : b < 0xF8 ? 4
           : b < 0xFC ? 5
           : b < 0xFE ? 6
                      : 1;
}

// The length of the UTF-8 sequence at p (p < pEnd) as its lead byte gives
// it; 1 for a byte that cannot start one, and for a lead byte one of whose
// bytes before pEnd is no continuation byte. Above pEnd - p for a sequence
// cut by the end.
inline int Utf8SequenceBytes(const BYTE* p, const BYTE* pEnd) {
    int nLen = Utf8LeadLength(*p);
    for (int i = 1; i < nLen && i < pEnd - p; ++i) {
        if ((p[i] & 0xC0) != 0x80) return 1;
    }
    return nLen;
}

// One UTF-8 sequence from p (p < pEnd) into *pChar. Returns the bytes taken,
// or 0 when the sequence runs past pEnd. A byte that cannot start a sequence,
// or a lead byte not followed by its continuation bytes, gives U+FFFD and
// only that byte is taken: the bytes after it are read again on their own,
// so that a quote behind a broken sequence stays a quote. An overlong form
// (a quote written in two bytes, say) and a value above U+10FFFF give U+FFFD
// for the whole sequence. (Utf8SequenceBytes, in one pass.)
inline int DecodeUtf8(const BYTE* p, const BYTE* pEnd, UINT* pChar) {
    static constexpr UINT kLeast[] = {0, 0, 0x80, 0x800, 0x10000, 0x200000, 0x4000000};
    if (*p < 0x80) {
        *pChar = *p;
        return 1;
    }
    int nLen = Utf8LeadLength(*p);
    UINT v = *p & (0x7F >> nLen);  // the value bits of the lead byte
    int nHave = pEnd - p < nLen ? static_cast<int>(pEnd - p) : nLen;
    for (int i = 1; i < nHave; ++i) {
        if ((p[i] & 0xC0) != 0x80) {
            nLen = 1;
            break;
        }
        v = (v << 6) | (p[i] & 0x3F);
    }
    if (nLen == 1) {
        *pChar = kReplacement;
        return 1;
    }
    if (nHave < nLen) return 0;
    *pChar = v < kLeast[nLen] || v > kMaxChar ? kReplacement : v;
    return nLen;
}

inline int Utf8Length(UINT c) {
    return c < 0x80 ? 1 : (c < 0x800 ? 2 : (c < kFirstSupplementary ? 3 : 4));
}

inline void PutUtf8(UINT c, char* p) {
    if (c < 0x80) {
        p[0] = static_cast<char>(c);
    } else if (c < 0x800) {
        p[0] = static_cast<char>(0xC0 | (c >> 6));
        p[1] = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < kFirstSupplementary) {
        p[0] = static_cast<char>(0xE0 | (c >> 12));
        p[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        p[2] = static_cast<char>(0x80 | (c & 0x3F));
    } else {
        p[0] = static_cast<char>(0xF0 | (c >> 18));
        p[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        p[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        p[3] = static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The character at p (p < pEnd): a surrogate pair is one character beyond
// U+FFFF, any other unit one of its own. A lone surrogate (a high unit
// without its low one, a low unit alone) is no character and gives U+FFFD:
// encoded on its own it would be bytes no UTF-8 reader accepts. Returns the
// units taken.
inline int NextUcs2Char(const WCHAR* p, const WCHAR* pEnd, UINT* pChar) {
    UINT u = p[0];
    if (IsHighSurrogate(u) && pEnd - p > 1 && IsLowSurrogate(p[1])) {
        *pChar = kFirstSupplementary + ((u - kHighSurrogate) << 10) + (p[1] - kLowSurrogate);
        return 2;
    }
    *pChar = IsHighSurrogate(u) || IsLowSurrogate(u) ? kReplacement : u;
    return 1;
}

// The byte encoders below append one character at pOut[n]. When it does not
// fit whole, the rest of the target gets blanks, n becomes the capacity and
// they return false (conversion stops). Without kWrite they only count.
template <bool kWrite>
inline bool EmitByte(BYTE b, char* pOut, int nCap, int& n) {
    if (kWrite) {
        if (n >= nCap) return false;
        pOut[n] = static_cast<char>(b);
    }
    ++n;
    return true;
}

template <bool kWrite>
inline bool EmitSplit(int nNeed, char* pOut, int nCap, int& n) {
    if (!kWrite || n + nNeed <= nCap) return true;
    std::memset(pOut + n, kBlank, static_cast<size_t>(nCap - n));
    n = nCap;
    return false;
}

template <bool kWrite>
inline bool EmitUtf8(UINT c, char* pOut, int nCap, int& n) {
    int nLen = Utf8Length(c);
    if (!EmitSplit<kWrite>(nLen, pOut, nCap, n)) return false;
    if (kWrite) PutUtf8(c, pOut + n);
    n += nLen;
    return true;
}

// ASCII is itself; every other character GBK holds (the twenty below U+0100
// among them) takes its two-byte code, and one it lacks becomes "?": a
// single byte of 0x80 or above would take the byte after it for a trail.
template <bool kWrite>
inline bool EmitGbk(UINT c, char* pOut, int nCap, int& n) {
    if (c < 0x80) return EmitByte<kWrite>(static_cast<BYTE>(c), pOut, nCap, n);
    WORD code = c < kFirstSupplementary ? Ucs2ToGbkCode(static_cast<WCHAR>(c)) : 0;
    if (code == 0) return EmitByte<kWrite>(kQuestion, pOut, nCap, n);
    if (!EmitSplit<kWrite>(2, pOut, nCap, n)) return false;
    if (kWrite) {
        pOut[n] = static_cast<char>(code >> 8);
        pOut[n + 1] = static_cast<char>(code);
    }
    n += 2;
    return true;
}

// A lead byte without its trail byte is taken alone: the byte after it is
// read again, so that a quote or a line end behind a broken pair stays.
template <bool kWrite>
int GbkToUcs2(const BYTE* p, const BYTE* pEnd, WCHAR* pOut, int nCap) {
    int n = 0;
    while (p < pEnd && (!kWrite || n < nCap)) {
        BYTE b = *p++;
        WCHAR u;
        if (!IsGbkLeadByte(b)) {
            u = static_cast<WCHAR>(SingleByteToChar(b));
        } else if (p < pEnd && IsGbkTrailByte(*p)) {
            u = GbkPairToUcs2(b, *p++);
        } else {
            u = kEuro;
        }
        if (kWrite) pOut[n] = u;
        ++n;
    }
    return n;
}

template <bool kWrite>
int Utf8ToUcs2(const BYTE* p, const BYTE* pEnd, WCHAR* pOut, int nCap) {
    int n = 0;
    while (p < pEnd) {
        UINT c;
        int nTaken = DecodeUtf8(p, pEnd, &c);
        if (nTaken == 0) break;
        if (c < kFirstSupplementary) {
            if (kWrite) {
                if (n >= nCap) break;
                pOut[n] = static_cast<WCHAR>(c);
            }
            ++n;
        } else {
            // A pair is never split by the capacity.
            if (kWrite) {
                if (n + 2 > nCap) break;
                c -= kFirstSupplementary;
                pOut[n] = static_cast<WCHAR>(kHighSurrogate + (c >> 10));
                pOut[n + 1] = static_cast<WCHAR>(kLowSurrogate + (c & 0x3FF));
            }
            n += 2;
        }
        p += nTaken;
    }
    return n;
}

template <bool kWrite>
int Ucs2ToUtf8(const WCHAR* p, const WCHAR* pEnd, char* pOut, int nCap) {
    int n = 0;
    while (p < pEnd) {
        UINT c;
        int nTaken = NextUcs2Char(p, pEnd, &c);
        if (!EmitUtf8<kWrite>(c, pOut, nCap, n)) break;
        p += nTaken;
    }
    return n;
}

template <bool kWrite>
int Ucs2ToGbk(const WCHAR* p, const WCHAR* pEnd, char* pOut, int nCap) {
    int n = 0;
    while (p < pEnd) {
        UINT c;
        int nTaken = NextUcs2Char(p, pEnd, &c);
        if (!EmitGbk<kWrite>(c, pOut, nCap, n)) break;
        p += nTaken;
    }
    return n;
}

template <bool kWrite>
int GbkToUtf8(const BYTE* p, const BYTE* pEnd, char* pOut, int nCap) {
    int n = 0;
    while (p < pEnd) {
        BYTE b = *p++;
        bool bGoOn;
        if (b < 0x80) {
            bGoOn = EmitByte<kWrite>(b, pOut, nCap, n);
        } else if (!IsGbkLeadByte(b)) {  // 0x80 or 0xFF: no character starts here
            bGoOn = EmitUtf8<kWrite>(kReplacement, pOut, nCap, n);
        } else if (p < pEnd && IsGbkTrailByte(*p)) {
            bGoOn = EmitUtf8<kWrite>(GbkPairToUcs2(b, *p++), pOut, nCap, n);
        } else {
            bGoOn = EmitByte<kWrite>(kBlank, pOut, nCap, n);
        }
        if (!bGoOn) break;
    }
    return n;
}

template <bool kWrite>
int Utf8ToGbk(const BYTE* p, const BYTE* pEnd, char* pOut, int nCap) {
    int n = 0;
    while (p < pEnd) {
        UINT c;
        int nTaken = DecodeUtf8(p, pEnd, &c);
        if (nTaken == 0 || !EmitGbk<kWrite>(c, pOut, nCap, n)) break;
        p += nTaken;
    }
    return n;
}

// Resolves a byte source: -1 means "up to the zero". False when there is
// nothing to convert.
inline bool ByteSource(const char* psz, int& nCount) {
    if (psz == nullptr) return false;
    if (nCount == -1) nCount = static_cast<int>(std::strlen(psz));
    return nCount > 0;
}

inline bool UnitSource(const WCHAR* pw, int& nCount) {
    if (pw == nullptr) return false;
    if (nCount == -1) {
        nCount = 0;
        while (pw[nCount] != 0)
            ++nCount;
    }
    return nCount > 0;
}

// Runs a converter over [pIn, pIn + nIn): counting without a target, writing
// otherwise (nothing for a capacity of 0 or less).
template <typename TIn, typename TOut>
int RunConverter(int (*pfnCount)(const TIn*, const TIn*, TOut*, int),
                 int (*pfnWrite)(const TIn*, const TIn*, TOut*, int), const TIn* pIn, int nIn,
                 TOut* pOut, int nCap) {
    if (pOut == nullptr) return pfnCount(pIn, pIn + nIn, nullptr, INT_MAX);
    if (nCap <= 0) return 0;
    return pfnWrite(pIn, pIn + nIn, pOut, nCap);
}

inline const BYTE* Bytes(const char* psz) {
    return reinterpret_cast<const BYTE*>(psz);
}

int CopyScript(const char* pszText, int nLen, char* pszBuf, int nSize) {
    if (pszBuf == nullptr || nSize <= 0) return 0;
    if (nLen != -1 && pszText != pszBuf) *pszBuf = 0;
    if (pszText == nullptr || nLen == 0 || nLen < -1) return 0;
    if (nLen == -1) nLen = static_cast<int>(std::strlen(pszText));
    if (nLen >= nSize) return 0;
    std::memmove(pszBuf, pszText, static_cast<size_t>(nLen));
    pszBuf[nLen] = 0;
    return nLen;
}

}  // namespace

extern "C" int clibGbkToUcs2(const char* pszIn, int nInCount, WCHAR* pwOut, int nOutCount) {
    if (!ByteSource(pszIn, nInCount)) return 0;
    return RunConverter(&GbkToUcs2<false>, &GbkToUcs2<true>, Bytes(pszIn), nInCount, pwOut,
                        nOutCount);
}

extern "C" int clibUtf8ToUcs2(const char* pszIn, int nInCount, WCHAR* pwOut, int nOutCount) {
    CLIB_VERIFY(nInCount > 0);
    if (pszIn == nullptr || nInCount <= 0) return 0;
    return RunConverter(&Utf8ToUcs2<false>, &Utf8ToUcs2<true>, Bytes(pszIn), nInCount, pwOut,
                        nOutCount);
}

extern "C" int clibUcs2ToUtf8(const WCHAR* pwIn, int nInCount, char* pszOut, int nOutCount) {
    if (!UnitSource(pwIn, nInCount)) return 0;
    return RunConverter(&Ucs2ToUtf8<false>, &Ucs2ToUtf8<true>, pwIn, nInCount, pszOut, nOutCount);
}

extern "C" int clibUcs2ToGbk(const WCHAR* pwIn, int nInCount, char* pszOut, int nOutCount) {
    if (!UnitSource(pwIn, nInCount)) return 0;
    return RunConverter(&Ucs2ToGbk<false>, &Ucs2ToGbk<true>, pwIn, nInCount, pszOut, nOutCount);
}

extern "C" int clibGbkToUtf8(const char* pszIn, int nInCount, char* pszOut, int nOutCount) {
    if (!ByteSource(pszIn, nInCount)) return 0;
    return RunConverter(&GbkToUtf8<false>, &GbkToUtf8<true>, Bytes(pszIn), nInCount, pszOut,
                        nOutCount);
}

extern "C" int clibUtf8ToGbk(const char* pszIn, int nInCount, char* pszOut, int nOutCount) {
    CLIB_VERIFY(nInCount > 0);
    if (pszIn == nullptr || nInCount <= 0) return 0;
    return RunConverter(&Utf8ToGbk<false>, &Utf8ToGbk<true>, Bytes(pszIn), nInCount, pszOut,
                        nOutCount);
}

extern "C" int clibCharBytes(UINT nCodePage, const char* pszText, int nLeft) {
    if (pszText == nullptr || nLeft <= 0) return 0;
    const BYTE* p = Bytes(pszText);
    if (nCodePage == CP_UTF8) return Utf8SequenceBytes(p, p + nLeft);
    if (!IsGbkLeadByte(p[0])) return 1;
    return nLeft == 1 || IsGbkTrailByte(p[1]) ? 2 : 1;
}

extern "C" int MultiByteToWideChar(UINT nCodePage, DWORD, const char* pszIn, int nInCount,
                                   WCHAR* pwOut, int nOutCount) {
    if (clib::IsGbkCodePage(nCodePage)) return clibGbkToUcs2(pszIn, nInCount, pwOut, nOutCount);
    if (nCodePage == CP_UTF8) return clibUtf8ToUcs2(pszIn, nInCount, pwOut, nOutCount);
    return 0;
}

extern "C" int WideCharToMultiByte(UINT nCodePage, DWORD, const WCHAR* pwIn, int nInCount,
                                   char* pszOut, int nOutCount, const char*, BOOL*) {
    if (clib::IsGbkCodePage(nCodePage)) return clibUcs2ToGbk(pwIn, nInCount, pszOut, nOutCount);
    if (nCodePage == CP_UTF8) return clibUcs2ToUtf8(pwIn, nInCount, pszOut, nOutCount);
    return 0;
}

extern "C" int clibConvertCodePageEx(const char* pszText, int nLen, UINT nFromCodePage,
                                     char* pszBuf, int nSize, UINT nToCodePage) {
    if (pszBuf == nullptr || nSize == 0) return 0;
    *pszBuf = 0;
    if (pszText == nullptr || nLen <= 0) return 0;
    if (nSize < 0) nSize = nLen < INT_MAX ? nLen + 1 : INT_MAX;

    // At most one UTF-16 unit per source byte.
    WCHAR awStack[kWorkUnits];
    WCHAR* pszWide = awStack;
    if (nLen >= kWorkUnits) {
        pszWide = static_cast<WCHAR*>(
            clibMalloc(sizeof(WCHAR) * static_cast<size_t>(nLen), __FILE__, __LINE__));
        CLIB_VERIFY(pszWide != NULL);
        if (pszWide == nullptr) return 0;
    }
    int nOut = 0;
    int nUnits = MultiByteToWideChar(nFromCodePage, 0, pszText, nLen, pszWide, nLen);
    if (nUnits > 0) {
        nOut = WideCharToMultiByte(nToCodePage, 0, pszWide, nUnits, pszBuf, nSize - 1, nullptr,
                                   nullptr);
    }
    if (pszWide != awStack) clibFree(pszWide, __FILE__, __LINE__);
    if (nOut < 0) nOut = 0;
    if (nOut > nSize - 1) nOut = nSize - 1;
    pszBuf[nOut] = 0;
    return nOut;
}

extern "C" int clibUtf8ToAnsiEx(const char* pszText, int nLen, UINT nCodePage, char* pszBuf,
                                int nSize) {
    return clibConvertCodePageEx(pszText, nLen, CP_UTF8, pszBuf, nSize, nCodePage);
}

extern "C" int clibAnsiToUtf8Ex(const char* pszText, int nLen, UINT nCodePage, char* pszBuf,
                                int nSize) {
    return clibConvertCodePageEx(pszText, nLen, nCodePage, pszBuf, nSize, CP_UTF8);
}

static int TextLength(const char* psz) {
    return psz != nullptr ? static_cast<int>(std::strlen(psz)) : 0;
}

extern "C" int clibConvertCodePage(const char* pszText, UINT nFromCodePage, char* pszBuf, int nSize,
                                   UINT nToCodePage) {
    return clibConvertCodePageEx(pszText, TextLength(pszText), nFromCodePage, pszBuf, nSize,
                                 nToCodePage);
}

extern "C" int clibUtf8ToAnsi(const char* pszText, UINT nCodePage, char* pszBuf, int nSize) {
    return clibUtf8ToAnsiEx(pszText, TextLength(pszText), nCodePage, pszBuf, nSize);
}

extern "C" int clibAnsiToUtf8(const char* pszText, UINT nCodePage, char* pszBuf, int nSize) {
    return clibAnsiToUtf8Ex(pszText, TextLength(pszText), nCodePage, pszBuf, nSize);
}

extern "C" int clibGbToBig5(const char* pszText, int nLen, char* pszBuf, int nSize) {
    return CopyScript(pszText, nLen, pszBuf, nSize);
}

extern "C" int clibBig5ToGb(const char* pszText, int nLen, char* pszBuf, int nSize) {
    return CopyScript(pszText, nLen, pszBuf, nSize);
}

extern "C" void clibConvertChinese(char* pszText, int nSize, UINT nFromCodePage, UINT nToCodePage,
                                   BOOL) {
    bool bPair = (nFromCodePage == CP_GBK && nToCodePage == CP_BIG5) ||
                 (nFromCodePage == CP_BIG5 && nToCodePage == CP_GBK);
    if (!bPair || pszText == nullptr) return;
    // No script mapping on this platform: the text keeps its bytes, except
    // that one which does not fit below the size comes back empty.
    if (nSize <= 0 || strnlen(pszText, static_cast<size_t>(nSize)) >= static_cast<size_t>(nSize)) {
        *pszText = 0;
    }
}
