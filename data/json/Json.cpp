/*
 * Turns encoded bytes into a JSON tree and writes a tree back out, converting between code pages
 * on both ways. A load drops the old root, works out the encoding, decodes or borrows the bytes
 * and hands the range to ParseRange; a file is first read into memory and then takes the same
 * path. A save is either a measuring call without a buffer or a writing call with one, and saving
 * to a file makes both in that order. m_hRoot carries the tree from a load to a later save.
 */
#include "data/json/Json.h"

#include <sys/stat.h>

#include <climits>
#include <cstdio>
#include <cstring>

#include "base/clib/CodePage.h"
#include "base/clib/Verify.h"
#include "base/coll/Plex.h"
#include "data/lang/MLangConvert.h"

namespace {

constexpr UINT kUtf16Le = 1200;
constexpr UINT kUtf16Be = 1201;
constexpr UINT kUtf7 = 65000;

// The encoding a text is in, from its byte-order mark or the code page given.
enum class Encoding { kUtf8, kUtf16Le, kUtf16Be, kBytes };

// Marks are tested before the code page: bytes FF FE given with source 936 yield kUtf16Le and
// rnMark 2. Each length test stands before the reads it guards, so an empty input is not touched.
Encoding DetectEncoding(const BYTE* p, int nLength, UINT nSourceCodePage, int& rnMark) {
    rnMark = 0;
    if (nLength > 2 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) {
        rnMark = 3;
        return Encoding::kUtf8;
    }
    if (nLength > 1 && p[0] == 0xFE && p[1] == 0xFF) {
        rnMark = 2;
        return Encoding::kUtf16Be;
    }
    if (nLength > 1 && p[0] == 0xFF && p[1] == 0xFE) {
        rnMark = 2;
        return Encoding::kUtf16Le;
    }
    if (nSourceCodePage == CP_UTF8) return Encoding::kUtf8;
    if (nSourceCodePage == kUtf16Le) return Encoding::kUtf16Le;
    if (nSourceCodePage == kUtf16Be) return Encoding::kUtf16Be;
    return Encoding::kBytes;
}

// UTF-16 units into the target code page, terminated in rText. False when
// nothing comes out.
bool WideToText(const WCHAR* pUnits, int nUnits, UINT nTargetCodePage, TClibBuffer& rText) {
    // Two bytes a unit suffice for a double-byte target such as 936; the extra byte holds the
    // terminator.
    if (nUnits <= 0 || !rText.Alloc(2 * static_cast<DWORD>(nUnits) + 1)) return false;
    char* pOut = reinterpret_cast<char*>(rText.m_pBytes);
    int n =
        WideCharToMultiByte(nTargetCodePage, 0, pUnits, nUnits, pOut, 2 * nUnits, nullptr, nullptr);
    if (n <= 0) return false;
    pOut[n] = 0;
    return true;
}

// Decodes into rText (terminated) or points at the bytes as they are;
// rnCodePage gets the code page of the text to read.
bool DecodeInto(const BYTE* p, int nLength, UINT nSourceCodePage, UINT nTargetCodePage,
                TClibBuffer& rText, const char*& rpBegin, UINT& rnCodePage) {
    int nMark;
    Encoding encoding = DetectEncoding(p, nLength, nSourceCodePage, nMark);
    rnCodePage = encoding == Encoding::kBytes ? nSourceCodePage : nTargetCodePage;
    p += nMark;
    int n = nLength - nMark;
    TClibBuffer wide;
    switch (encoding) {
        case Encoding::kUtf8: {
            // An input that is nothing but a mark ends here as a failure, while an empty kBytes
            // input goes on to the parser.
            if (n <= 0 || !wide.Alloc(2 * static_cast<DWORD>(n) + 1)) return false;
            WCHAR* pUnits = reinterpret_cast<WCHAR*>(wide.m_pBytes);
            // UTF-8 gives at most one unit per byte (three bytes make one unit, four make two), so
            // n units of room are enough. A failed conversion returns 0, which WideToText refuses.
            int nUnits =
                MultiByteToWideChar(CP_UTF8, 0, reinterpret_cast<const char*>(p), n, pUnits, n);
            bool bOk = WideToText(pUnits, nUnits, nTargetCodePage, rText);
            rpBegin = reinterpret_cast<const char*>(rText.m_pBytes);
            return bOk;
        }
        case Encoding::kUtf16Le:
        case Encoding::kUtf16Be: {
            // An odd last byte is dropped: 7 bytes give 3 units.
            int nUnits = n / 2;
            if (nUnits <= 0 || !wide.Alloc(2 * static_cast<DWORD>(nUnits))) return false;
            WCHAR* pUnits = reinterpret_cast<WCHAR*>(wide.m_pBytes);
            for (int i = 0; i < nUnits; ++i) {
                BYTE b0 = p[2 * i], b1 = p[2 * i + 1];
                // Units are put together byte by byte, so neither the alignment of p nor the byte
                // order of the machine matters: 41 00 little-endian and 00 41 big-endian both give
                // 0x0041.
                pUnits[i] = encoding == Encoding::kUtf16Le ? static_cast<WCHAR>(b0 | b1 << 8)
                                                           : static_cast<WCHAR>(b1 | b0 << 8);
            }
            bool bOk = WideToText(pUnits, nUnits, nTargetCodePage, rText);
            rpBegin = reinterpret_cast<const char*>(rText.m_pBytes);
            return bOk;
        }
        case Encoding::kBytes:
            rpBegin = reinterpret_cast<const char*>(p);
            return true;
    }
    return false;
}

// The text to parse, up to its first zero byte: decoded into rText in the
// target code page when a mark or the source code page says UTF-8 or
// UTF-16, else the caller's bytes as they are (read without a copy), in the
// source code page. rnCodePage gets the one the text is in.
bool DecodeText(const BYTE* p, int nLength, UINT nSourceCodePage, UINT nTargetCodePage,
                TClibBuffer& rText, const char*& rpBegin, const char*& rpEnd, UINT& rnCodePage) {
    bool bOk = DecodeInto(p, nLength, nSourceCodePage, nTargetCodePage, rText, rpBegin, rnCodePage);
    if (bOk) {
        // An allocated rText is the sign that decoding took place, so the caller must pass it in
        // empty. Borrowed bytes need no terminator, as nLength bounds the search.
        size_t nMax = rText.m_pBytes != nullptr ? rText.m_nBytes : static_cast<size_t>(nLength);
        const void* pZero = std::memchr(rpBegin, 0, nMax);
        rpEnd = pZero != nullptr ? static_cast<const char*>(pZero) : rpBegin + nMax;
    }
    return bOk;
}

int LanguageOf(UINT nCodePage) {
    return nCodePage == CP_BIG5 ? MLANG_TRADITIONAL : MLANG_SIMPLIFIED;
}

}  // namespace

CJson::CJson(int eType) : m_hRoot(nullptr), m_bWholeElements(false) {
    CLIB_VERIFY_TEXT(eType == JT_OBJECT || eType == JT_ARRAY, "eType==JT_OBJECT||eType==JT_ARRAY");
    m_hRoot = JsonCreateChild(nullptr, nullptr, eType);
}

CJson::~CJson() {
    // Only the document's own reference goes; nodes that others still hold live on.
    JsonReleaseAndClear(&m_hRoot);
}

// A root of any type is kept as it is. The root can still be null afterwards if no node could be
// made.
void CJson::EnsureRoot() {
    if (m_hRoot == nullptr) m_hRoot = JsonCreateChild(nullptr, nullptr, JT_OBJECT);
}

BOOL CJson::LoadFromBuffer(const void* pData, int nLength, UINT nSourceCodePage,
                           UINT nTargetCodePage) {
    // The old tree goes before pData is read, so pData must not point into text that only this
    // tree keeps alive.
    JsonReleaseAndClear(&m_hRoot);
    // A length without data is refused as well as no data at all.
    if (pData == nullptr || nLength < 0) return FALSE;
    // Must outlive the ParseRange call, since pBegin and pEnd may point into it.
    TClibBuffer text;
    const char* pBegin;
    const char* pEnd;
    UINT nCodePage;
    if (!DecodeText(static_cast<const BYTE*>(pData), nLength, nSourceCodePage, nTargetCodePage,
                    text, pBegin, pEnd, nCodePage))
        return FALSE;
    return ParseRange(pBegin, pEnd, false, nCodePage);
}

BOOL CJson::LoadFromFile(const char* pszPath, UINT nSourceCodePage, UINT nTargetCodePage) {
    // Cleared here too, because a file that cannot be opened returns before LoadFromBuffer is
    // reached.
    JsonReleaseAndClear(&m_hRoot);
    if (pszPath == nullptr) return FALSE;
    FILE* fp = std::fopen(pszPath, "rb");
    if (fp == nullptr) return FALSE;
    struct stat st;
    TClibBuffer data;
    // The limit keeps the size within the int that LoadFromBuffer takes, and the added byte means
    // an empty file still asks for one byte.
    bool bOk = fstat(fileno(fp), &st) == 0 && st.st_size >= 0 && st.st_size < INT_MAX &&
               data.Alloc(static_cast<DWORD>(st.st_size) + 1);
    size_t nRead = bOk ? std::fread(data.m_pBytes, 1, static_cast<size_t>(st.st_size), fp) : 0;
    std::fclose(fp);
    if (!bOk) return FALSE;
    return LoadFromBuffer(data.m_pBytes, static_cast<int>(nRead), nSourceCodePage, nTargetCodePage);
}

BOOL CJson::SaveToBuffer(BOOL bCompact, char* pBuffer, int nSize, int* pnLength,
                         UINT nTargetCodePage, UINT nSourceCodePage) {
    int nPos = 0;
    if (pBuffer == nullptr || nSize <= 0) {
        if (!JsonWriteValueEx(m_hRoot, 0, bCompact, nullptr, 0, &nPos, nSourceCodePage))
            return FALSE;
        long long nNeed = nPos;
        // The bound grows from the length in the source code page: 100 bytes become 202 for UTF-16
        // and 301 for UTF-7 or UTF-8; other targets keep 100. The sum is done in long long so that
        // it can be compared with INT_MAX before it is narrowed.
        if (nTargetCodePage == kUtf16Le || nTargetCodePage == kUtf16Be) nNeed = 2 * nNeed + 2;
        if (nTargetCodePage == kUtf7 || nTargetCodePage == CP_UTF8) nNeed = 3 * nNeed + 1;
        if (nNeed > INT_MAX) return FALSE;
        if (pnLength != nullptr) *pnLength = static_cast<int>(nNeed);
        return TRUE;
    }
    // The caller's buffer first takes the unconverted text, so nSize has to hold that form as
    // well, even if the converted one is shorter.
    if (!JsonWriteValueEx(m_hRoot, 0, bCompact, pBuffer, nSize, &nPos, nSourceCodePage))
        return FALSE;
    if (nPos > 0) {
        BOOL bConverted = FALSE;
        CMLangBytes converted(0);
        if (!MLangConvertText(LanguageOf(nSourceCodePage), nSourceCodePage,
                              LanguageOf(nTargetCodePage), nTargetCodePage,
                              reinterpret_cast<const BYTE*>(pBuffer), nPos, &bConverted, converted))
            return FALSE;
        if (bConverted) {
            // Checked before the copy. On this failure the buffer holds the unconverted text and
            // *pnLength is not set.
            if (converted.GetSize() > nSize) return FALSE;
            nPos = converted.GetSize();
            if (nPos > 0) std::memcpy(pBuffer, converted.GetData(), static_cast<size_t>(nPos));
        }
    }
    if (pnLength != nullptr) *pnLength = nPos;
    return TRUE;
}

BOOL CJson::SaveToFile(const char* pszPath, BOOL bCompact, UINT nTargetCodePage,
                       UINT nSourceCodePage) {
    if (pszPath == nullptr) return FALSE;
    int nNeed = 0;
    if (!SaveToBuffer(bCompact, nullptr, 0, &nNeed, nTargetCodePage, nSourceCodePage)) return FALSE;
    TClibBuffer data;
    int nLength = 0;
    // The extra byte keeps the size above zero; a size of 0 would turn the second call into
    // another measuring call.
    if (!data.Alloc(static_cast<DWORD>(nNeed) + 1) ||
        !SaveToBuffer(bCompact, reinterpret_cast<char*>(data.m_pBytes), nNeed + 1, &nLength,
                      nTargetCodePage, nSourceCodePage))
        return FALSE;
    // Opened only once the whole text is ready, so a failed conversion leaves an existing file as
    // it was.
    FILE* fp = std::fopen(pszPath, "wb");
    if (fp == nullptr) return FALSE;
    bool bOk = std::fwrite(data.m_pBytes, 1, static_cast<size_t>(nLength), fp) ==
               static_cast<size_t>(nLength);
    // fclose stands first so that it runs even after a short write; its own failure counts too,
    // since buffered bytes may only be written then.
    return std::fclose(fp) == 0 && bOk ? TRUE : FALSE;
}

JsonNode* JsonParseBuffer(const void* pData, int nLength, UINT nSourceCodePage,
                          UINT nTargetCodePage) {
    CJson json;
    if (!json.LoadFromBuffer(pData, nLength, nSourceCodePage, nTargetCodePage)) return nullptr;
    // Detaching before json is destroyed passes its reference to the caller; otherwise the
    // destructor would release the tree.
    return json.DetachRoot();
}

JsonNode* JsonParseText(const char* pszText, UINT nSourceCodePage, UINT nTargetCodePage) {
    if (pszText == nullptr) return nullptr;
    // strlen stops at the first zero byte, so UTF-16 text containing such bytes has to go through
    // JsonParseBuffer with its length.
    return JsonParseBuffer(pszText, static_cast<int>(std::strlen(pszText)), nSourceCodePage,
                           nTargetCodePage);
}
