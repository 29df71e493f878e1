// TClibStr: the reference-counted byte string of the core (GBK as a rule,
// any bytes when built from a length). One pointer wide: it addresses the
// text, and a 12-byte header lies directly in front of it. Copies share the
// block; a string takes a block of its own before it changes it.
//
// Blocks for up to 512 text bytes come from four process-wide pools (64,
// 128, 256 and 512 bytes of text in blocks of 80, 144, 272 and 528 bytes);
// longer ones from the heap, sized exactly. There is no growth factor.
// Each thread keeps up to 64 free blocks of each pool and moves them to and
// from the pool 32 at a time, so that making and freeing a string rarely
// takes the pool's lock.
//
// Reference counts change only by atomic increments and decrements (full
// barriers, as InterlockedIncrement/Decrement, inlined), so
// strings sharing a block may be copied and released on any threads at
// once. A single TClibStr object has no lock: its owner serialises changes.
#pragma once

#include <cstdarg>
#include <cstring>
#include <new>
#include <string_view>

#include "base/coll/Elements.h"  // the traits specialised below (a tie: base/CMakeLists.txt)
#include "base/sys/SysApi.h"

// The block in front of the text.
struct TClibStrData {
    LONG nRefs;        // sharing strings; -1: the shared empty block or a locked buffer
    int nDataLength;   // text bytes, without the terminator
    int nAllocLength;  // text bytes the block can hold: 64/128/256/512 pooled, exact above
    char* data() { return reinterpret_cast<char*>(this + 1); }
};
static_assert(sizeof(TClibStrData) == 12, "the string header is 12 bytes");

// The shared empty block: count -1, length 0, capacity 0. Never freed;
// every empty string points at its text.
struct TClibStrEmptyBlock {
    TClibStrData hdr;
    char text[4];
};
extern TClibStrEmptyBlock g_clibStrEmptyBlock;

// Marker arguments of the formatting and number constructors:
// TClibStr(STRPLH, "memtrans|%s", name), TClibStr(STRINT, 42),
// TClibStr(STRDBL, 3.14159, 2).
struct TClibStrFormatTag {};
struct TClibStrIntTag {};
struct TClibStrDoubleTag {};
inline constexpr TClibStrFormatTag STRPLH{};
inline constexpr TClibStrIntTag STRINT{};
inline constexpr TClibStrDoubleTag STRDBL{};

class TClibStr {
public:
    // Construction; every form starts from the shared empty block.
    constexpr TClibStr() : m_pchData(g_clibStrEmptyBlock.text) {}
    // Shares the block; a locked buffer's text is copied instead.
    TClibStr(const TClibStr& src) {
        if (LoadRefs(src.GetData()) >= 0) {
            m_pchData = src.m_pchData;
            AddRef(MutableData());
        } else {
            Init();
            CopyUnshareable(src);
        }
    }
    TClibStr(TClibStr&& src) noexcept {
        if (LoadRefs(src.GetData()) >= 0) {
            m_pchData = src.m_pchData;
            src.Init();
        } else {
            Init();
            CopyUnshareable(src);
        }
    }
    TClibStr(const char* psz);  // NULL or "" give the empty string
    TClibStr(const unsigned char* psz) : TClibStr(reinterpret_cast<const char*>(psz)) {}
    TClibStr(const char* pch, int nLength);  // nLength bytes, zero bytes included
    TClibStr(char ch, int nRepeat);
    TClibStr(TClibStrFormatTag, const char* pszFormat, ...) __attribute__((format(printf, 3, 4)));
    TClibStr(TClibStrIntTag, int32_t nValue);                   // "%d"
    TClibStr(TClibStrDoubleTag, double dValue, int nDecimals);  // "%.<n>f", or "%f" for n <= 0
    TClibStr(const WCHAR* pwsz);            // zero-terminated UTF-16, converted to GBK
    TClibStr(const WCHAR* pw, int nCount);  // nCount units (below 0: up to the zero unit)
    ~TClibStr() {
        if (m_pchData != g_clibStrEmptyBlock.text) ReleaseData(MutableData());
    }

    const char* Str() const { return m_pchData; }  // never NULL
    int GetLength() const { return GetData()->nDataLength; }
    // As strcmp(Str(), psz) == 0 for a psz of nLen bytes, without walking
    // texts of another length.
    bool IsCText(const char* psz, int nLen) const {
        return GetLength() >= nLen && m_pchData[nLen] == '\0' &&
               std::memcmp(m_pchData, psz, static_cast<size_t>(nLen)) == 0;
    }
    const TClibStrData* GetData() const {
        return reinterpret_cast<const TClibStrData*>(m_pchData) - 1;
    }

    // Assignment; each returns the string itself.
    TClibStr& operator=(const TClibStr& src);
    TClibStr& operator=(TClibStr&& src) noexcept;
    TClibStr& operator=(const char* psz);  // NULL is the empty text
    TClibStr& operator=(const unsigned char* psz) {
        return *this = reinterpret_cast<const char*>(psz);
    }
    TClibStr& operator=(char ch);
    TClibStr& operator=(const WCHAR* pwsz);
    // Replaces the text by nLen bytes of pSrc (which may lie in this text).
    void AssignCopy(int nLen, const char* pSrc);
    void SetData(const void* pData, int nLen);
    // nLen bytes of UTF-8 converted into nCodePage; empty when nothing converts.
    void AssignFromUTF8(const char* pUtf8, int nLen, UINT nCodePage);
    // A locked buffer keeps its block with an empty text.
    void Empty();

    // Appending. A shared or too small block is replaced by one of exactly
    // the new length; appending a string to itself is allowed.
    TClibStr& operator+=(const TClibStr& src) {
        ConcatInPlace(src.GetLength(), src.m_pchData);
        return *this;
    }
    TClibStr& operator+=(const char* psz) {  // NULL is ignored
        if (psz != nullptr) ConcatInPlace(static_cast<int>(std::strlen(psz)), psz);
        return *this;
    }
    TClibStr& operator+=(char ch) {
        ConcatInPlace(1, &ch);
        return *this;
    }
    void ConcatInPlace(int nLen, const char* pSrc) {
        TClibStrData* pData = MutableData();
        if (nLen > 0 && LoadRefs(pData) == 1 && nLen <= pData->nAllocLength - pData->nDataLength) {
            std::memcpy(m_pchData + pData->nDataLength, pSrc, static_cast<size_t>(nLen));
            pData->nDataLength += nLen;
            m_pchData[pData->nDataLength] = 0;
            return;
        }
        ConcatSlow(nLen, pSrc);
    }
    // Fills an empty string with both parts in one block.
    void ConcatCopy(int nLen1, const char* pSrc1, int nLen2, const char* pSrc2);

    friend TClibStr operator+(const TClibStr& str1, const TClibStr& str2);
    friend TClibStr operator+(const TClibStr& str, const char* psz);
    friend TClibStr operator+(const char* psz, const TClibStr& str);
    friend TClibStr operator+(const TClibStr& str, char ch);
    friend TClibStr operator+(char ch, const TClibStr& str);

    // Direct buffer access. GetBuffer returns a writable text of at least
    // nMinBufLength bytes (plus the terminator) keeping the text, or NULL
    // when no block could be had.
    char* GetBuffer(int nMinBufLength);
    void ReleaseBuffer(int nNewLength = -1);  // -1: up to the first zero byte
    char* GetBufferSetLength(int nNewLength);
    void FreeExtra();
    // A locked string never shares: copies of it copy the text.
    char* LockBuffer();
    void UnlockBuffer();

    // printf-style formatting (through vasprintf); empty when nothing results.
    void Format(const char* pszFormat, ...) __attribute__((format(printf, 2, 3)));
    void FormatV(const char* pszFormat, va_list args);

    // Substrings. A part covering the whole text shares the block.
    TClibStr Mid(int nFirst, int nCount) const;
    TClibStr Mid(int nFirst) const;
    TClibStr Left(int nCount) const;
    TClibStr Right(int nCount) const;
    TClibStr SpanIncluding(const char* pszChars) const;  // leading run of bytes in the set
    TClibStr SpanExcluding(const char* pszChars) const;  // leading run of bytes not in it

    // Cuts the token before the first separator (and the separator) off the
    // front. Without a separator: with bEmptyIfMissing the token is empty and
    // the text stays, otherwise the token is the whole text and the text
    // becomes empty. False, changing nothing, for an empty string.
    bool CutToken(char ch, TClibStr& strToken, bool bEmptyIfMissing);
    bool CutToken(const char* pszSep, TClibStr& strToken, bool bEmptyIfMissing);
    // The token after the last separator; the text keeps what is before it.
    bool CutLastToken(char ch, TClibStr& strToken);

    // Byte searches up to the first zero byte; -1 when not found.
    int Find(char ch) const;
    int Find(char ch, int nStart) const;
    int Find(const char* pszSub) const;
    int Find(const char* pszSub, int nStart) const;
    int ReverseFind(char ch) const;
    int FindOneOf(const char* pszChars) const;

    // In-place changes; a shared block is copied first. The trims, Replace of
    // characters and Remove step over GBK double-byte characters as units.
    void SetAt(int nIndex, char ch);
    int Insert(int nIndex, char ch);          // returns the new length
    int Insert(int nIndex, const char* psz);  // returns the new length
    int Delete(int nIndex, int nCount);       // returns the length before
    int Replace(char chOld, char chNew);      // returns the count replaced
    int Replace(const char* pszOld, const char* pszNew);
    int Remove(char ch);  // returns the bytes removed
    void MakeUpper();     // ASCII letters only
    void MakeLower();
    void SwapCase();
    void TrimLeft();  // white space
    void TrimLeft(char ch);
    void TrimLeft(const char* pszChars);
    void TrimRight();
    void TrimRight(char ch);
    void TrimRight(const char* pszChars);

    // Conversions between the code page and UTF-8; empty when nothing converts.
    TClibStr ToUTF8(UINT nCodePage) const;
    TClibStr FromUTF8(UINT nCodePage) const;
    // The whole file, zero bytes included; false (string unchanged) when it
    // cannot be opened.
    bool LoadFromFile(const char* pszPath);
    // False when the file cannot be created or not every byte was written.
    bool SaveToFile(const char* pszPath) const;

    static const TClibStr& GetEmptyString();
    // Gives back the blocks the calling thread keeps, then frees the chunks
    // of the four pools; only pools none of whose blocks is held (or kept by
    // another thread) are freed (a held block is reported).
    static void FreePools();

protected:
    TClibStrData* MutableData() { return reinterpret_cast<TClibStrData*>(m_pchData) - 1; }
    void Init() { m_pchData = g_clibStrEmptyBlock.text; }
    bool IsEmptyBlock() const { return m_pchData == g_clibStrEmptyBlock.text; }
    static void AddRef(TClibStrData* pData) {
        __atomic_add_fetch(&pData->nRefs, 1, __ATOMIC_SEQ_CST);
    }
    static LONG LoadRefs(const TClibStrData* pData) {
        return __atomic_load_n(&pData->nRefs, __ATOMIC_ACQUIRE);
    }

    // A block of nLen text bytes (count 1, length nLen, terminated) from the
    // size class; NULL when none could be had (reported).
    static TClibStrData* NewData(int nLen);
    // Drops one reference; the last one returns the block.
    static void ReleaseData(TClibStrData* pData);
    // Returns a block by its capacity, whatever its count.
    static void FreeData(TClibStrData* pData);

    // Points the string at a new block of nLen bytes, without releasing the
    // old one; false (string empty) when none could be had.
    bool AllocBuffer(int nLen);
    void Release() {
        if (!IsEmptyBlock()) ReleaseData(MutableData());
        Init();
    }
    // Gives a shared string a block of its own before an in-place change.
    bool CopyBeforeWrite();
    // Before replacing the whole text: a block of at least nLen bytes that
    // is not shared; the old text is not kept.
    bool AllocBeforeWrite(int nLen);
    // Moves the text into a new block of nAlloc bytes (at least the length).
    bool MoveToNewBlock(int nAlloc);
    void ConcatSlow(int nLen, const char* pSrc);
    void CopyUnshareable(const TClibStr& src);
    // True when p points into this string's block (text and terminator).
    bool InOwnBlock(const void* p) const;
    void AssignWide(const WCHAR* pw, int nCount);
    int Insert(int nIndex, std::string_view text);
    // Fills strDest with nCopyLen bytes from nCopyIndex in a block of
    // nCopyLen + nExtraLen bytes (the empty string when both are 0).
    void AllocCopy(TClibStr& strDest, int nCopyLen, int nCopyIndex, int nExtraLen) const;

private:
    char* m_pchData;  // the text; the header lies in front of it
};

static_assert(sizeof(TClibStr) == sizeof(char*), "a string is one pointer");

// Element traits: collections keep strings as raw pointer slots.
template <>
struct TClibArgType<TClibStr> {
    typedef const char* type;
};

template <>
inline void ConstructElements<TClibStr>(TClibStr* pElements, int nCount) {
    for (int i = 0; i < nCount; ++i)
        new (pElements + i) TClibStr;
}

template <>
inline void DestructElements<TClibStr>(TClibStr* pElements, int nCount) {
    for (int i = 0; i < nCount; ++i)
        pElements[i].~TClibStr();
}

template <>
inline void CopyElementsByText<TClibStr>(TClibStr* pDest, const TClibStr* pSrc, int nCount) {
    for (int i = 0; i < nCount; ++i)
        pDest[i] = pSrc[i].Str();
}

template <>
inline bool CompareElements<TClibStr>(const TClibStr* pElement1, const TClibStr* pElement2) {
    return std::strcmp(pElement1->Str(), pElement2->Str()) == 0;
}

template <>
inline bool CompareElementArg<TClibStr>(const TClibStr& element, const char* psz) {
    return std::strcmp(element.Str(), psz != nullptr ? psz : "") == 0;
}

template <>
inline const char* ElementArg<TClibStr>(const TClibStr& element) {
    return element.Str();
}

// h = h * 33 + byte (taken as signed) over the text, then shifted right by
// nShift modulo 32; NULL is the empty text.
template <>
inline UINT HashKey<TClibStr>(const char* key, int nShift) {
    UINT nHash = 0;
    if (key != nullptr) {
        for (; *key != 0; ++key) {
            nHash =
                nHash * 33 + static_cast<UINT>(static_cast<int>(static_cast<signed char>(*key)));
        }
    }
    return nHash >> (nShift & 31);
}

// Splits "host:port" or "[v6addr]:port" (at most 2047 characters) into two
// strings; the host is trimmed and its ASCII letters lower-cased. NULL empties
// both.
void clibSplitHostPort(const char* pszAddress, TClibStr& strHost, TClibStr& strPort,
                       BOOL bKeepBrackets);
