#include "base/str/ClibStr.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "base/clib/Alloc.h"
#include "base/clib/CodePage.h"
#include "base/clib/Verify.h"
#include "base/str/FixedAlloc.h"

TClibStrEmptyBlock g_clibStrEmptyBlock = {{-1, 0, 0}, {0, 0, 0, 0}};
static_assert(offsetof(TClibStrEmptyBlock, text) == sizeof(TClibStrData),
              "the empty text follows its header");

namespace {

constexpr int kPoolCount = 4;
constexpr int kPoolTexts[kPoolCount] = {64, 128, 256, 512};
constexpr UINT kBlocksPerChunk = 64;
constexpr int kMaxPooledText = 512;

// Header, text and terminator, rounded up to a multiple of 8: 80, 144, 272, 528.
constexpr UINT PoolBlockSize(int nText) {
    return (static_cast<UINT>(sizeof(TClibStrData)) + nText + 1 + 7) & ~7u;
}

// One size class. Counts the blocks it has handed out (those that threads
// keep included), so that the pools' teardown at exit can leave chunks
// alone while strings still hold blocks.
class CStrPool {
public:
    explicit CStrPool(int nText) : m_alloc(PoolBlockSize(nText), kBlocksPerChunk) {}

    // Up to n blocks under one hold of the allocator's lock; how many.
    int Take(void** ppBlocks, int n) {
        __atomic_add_fetch(&m_nHeld, n, __ATOMIC_SEQ_CST);
        int nGot = m_alloc.AllocMany(ppBlocks, n);
        if (nGot < n) __atomic_sub_fetch(&m_nHeld, n - nGot, __ATOMIC_SEQ_CST);
        return nGot;
    }
    void Give(void* const* ppBlocks, int n) {
        m_alloc.FreeMany(ppBlocks, n);
        if (__atomic_sub_fetch(&m_nHeld, n, __ATOMIC_SEQ_CST) == 0 &&
            __atomic_load_n(&m_bTornDown, __ATOMIC_SEQ_CST)) {
            m_alloc.FreeAll();
        }
    }
    // Frees the chunks when no block is held; false otherwise.
    bool FreeIfUnused() {
        if (__atomic_load_n(&m_nHeld, __ATOMIC_SEQ_CST) != 0) return false;
        m_alloc.FreeAll();
        return true;
    }
    void TearDown() {
        __atomic_store_n(&m_bTornDown, true, __ATOMIC_SEQ_CST);
        FreeIfUnused();
    }

private:
    TClibFixedAlloc m_alloc;
    LONG m_nHeld = 0;
    bool m_bTornDown = false;
};

// Teardown order at exit. A static string of another file may be released
// after this file's statics are destroyed, so the pools must outlive every
// string: they live in storage that is never destroyed, and the exit hook
// below only marks them torn down. A pool then frees its chunks as soon as
// none of its blocks is held: at once when all strings are gone, otherwise
// when the last late string returns its block. A late release therefore
// always finds its pool intact, and nothing is freed twice.
struct CStrPools {
    CStrPool pools[kPoolCount] = {CStrPool(kPoolTexts[0]), CStrPool(kPoolTexts[1]),
                                  CStrPool(kPoolTexts[2]), CStrPool(kPoolTexts[3])};
};

alignas(CStrPools) unsigned char s_poolStorage[sizeof(CStrPools)];

CStrPools& Pools() {
    static CStrPools* const s_pPools = new (s_poolStorage) CStrPools;
    return *s_pPools;
}

// Builds the pools during static initialisation and tears them down at exit.
struct CStrPoolsOwner {
    CStrPoolsOwner() { Pools(); }
    ~CStrPoolsOwner() {
        for (CStrPool& pool : Pools().pools)
            pool.TearDown();
    }
} s_poolsOwner;

// Free blocks kept by each thread, so that most strings are made and freed
// without the pools' lock: a thread takes kThreadMove blocks of a class at
// once when it has none, and gives kThreadMove back when it keeps
// kThreadBlocks. Blocks of a class are alike, so a block made on one thread
// may be kept by another. Trivially destructible, so that it can still be
// read after the owner below gave its blocks back at the thread's exit:
// from then on blocks go straight to the pools.
constexpr int kThreadBlocks = 64;
constexpr int kThreadMove = 32;

struct CThreadBlocks {
    void* blocks[kPoolCount][kThreadBlocks];
    int anCount[kPoolCount];
    bool bOwned;  // the owner is registered for this thread
    bool bGone;   // the owner gave the blocks back
};
constinit thread_local CThreadBlocks t_blocks{};

// Gives back every block the calling thread keeps.
void GiveThreadBlocks() {
    for (int i = 0; i < kPoolCount; ++i) {
        if (t_blocks.anCount[i] > 0) Pools().pools[i].Give(t_blocks.blocks[i], t_blocks.anCount[i]);
        t_blocks.anCount[i] = 0;
    }
}

struct CThreadBlocksOwner {
    ~CThreadBlocksOwner() {
        t_blocks.bGone = true;
        GiveThreadBlocks();
    }
    bool bUsed = false;
};
thread_local CThreadBlocksOwner t_blocksOwner;

// Registers the owner on a thread's first use; false once it is gone.
inline bool ThreadKeeps(CThreadBlocks& t) {
    if (t.bGone) return false;
    if (!t.bOwned) {
        t.bOwned = true;
        t_blocksOwner.bUsed = true;
    }
    return true;
}

void* TakeBlock(int nPool) {
    CThreadBlocks& t = t_blocks;
    int& rCount = t.anCount[nPool];
    if (rCount == 0) {
        void* p = nullptr;
        if (!ThreadKeeps(t)) return Pools().pools[nPool].Take(&p, 1) == 1 ? p : nullptr;
        void** ppBlocks = t.blocks[nPool];
        rCount = Pools().pools[nPool].Take(ppBlocks, kThreadMove);
        if (rCount == 0) return nullptr;
        // The pool's first block on top: blocks go out in the pool's order.
        std::reverse(ppBlocks, ppBlocks + rCount);
    }
    return t.blocks[nPool][--rCount];
}

void GiveBlock(int nPool, void* p) {
    CThreadBlocks& t = t_blocks;
    if (!ThreadKeeps(t)) {
        Pools().pools[nPool].Give(&p, 1);
        return;
    }
    int& rCount = t.anCount[nPool];
    if (rCount == kThreadBlocks) {
        rCount -= kThreadMove;
        Pools().pools[nPool].Give(t.blocks[nPool] + rCount, kThreadMove);
    }
    t.blocks[nPool][rCount++] = p;
}

// The pool of a text length or capacity; -1 for the heap.
inline int PoolIndexForLength(int nLen) {
    if (nLen <= 64) return 0;
    if (nLen <= 128) return 1;
    if (nLen <= 256) return 2;
    if (nLen <= kMaxPooledText) return 3;
    return -1;
}

inline int PoolIndexForCapacity(int nAlloc) {
    for (int i = 0; i < kPoolCount; ++i) {
        if (nAlloc == kPoolTexts[i]) return i;
    }
    return -1;
}

// Lengths are 32-bit: a sum that does not fit is refused like a failed
// allocation.
inline bool SumFits(int nLen1, int nLen2, int& nSum) {
    long long n = static_cast<long long>(nLen1) + nLen2;
    CLIB_VERIFY_TEXT(n <= INT_MAX, "pData!=NULL");
    if (n > INT_MAX) return false;
    nSum = static_cast<int>(n);
    return true;
}

inline int WideLength(const WCHAR* pw) {
    int n = 0;
    if (pw != nullptr) {
        while (pw[n] != 0)
            ++n;
    }
    return n;
}

}  // namespace

TClibStrData* TClibStr::NewData(int nLen) {
    TClibStrData* pData;
    int nPool = PoolIndexForLength(nLen);
    if (nPool >= 0) {
        pData = static_cast<TClibStrData*>(TakeBlock(nPool));
        if (pData == nullptr) return nullptr;  // reported by the pool
        pData->nAllocLength = kPoolTexts[nPool];
    } else {
        pData = static_cast<TClibStrData*>(
            clibMalloc(sizeof(TClibStrData) + static_cast<size_t>(nLen) + 1, __FILE__, __LINE__));
        CLIB_VERIFY_TEXT(pData != nullptr, "pData!=NULL");
        if (pData == nullptr) return nullptr;
        pData->nAllocLength = nLen;
    }
    pData->nRefs = 1;
    pData->nDataLength = nLen;
    pData->data()[nLen] = 0;
    return pData;
}

void TClibStr::ReleaseData(TClibStrData* pData) {
    if (pData == &g_clibStrEmptyBlock.hdr) return;
    if (__atomic_sub_fetch(&pData->nRefs, 1, __ATOMIC_SEQ_CST) <= 0) FreeData(pData);
}

void TClibStr::FreeData(TClibStrData* pData) {
    if (pData == &g_clibStrEmptyBlock.hdr) return;
    int nPool = PoolIndexForCapacity(pData->nAllocLength);
    if (nPool >= 0) {
        GiveBlock(nPool, pData);
    } else {
        clibFree(pData, __FILE__, __LINE__);
    }
}

bool TClibStr::AllocBuffer(int nLen) {
    if (nLen <= 0) {
        Init();
        return true;
    }
    TClibStrData* pData = NewData(nLen);
    if (pData == nullptr) {
        Init();
        return false;
    }
    m_pchData = pData->data();
    return true;
}

bool TClibStr::CopyBeforeWrite() {
    if (LoadRefs(MutableData()) > 1) return MoveToNewBlock(GetLength());
    return true;
}

bool TClibStr::AllocBeforeWrite(int nLen) {
    TClibStrData* pOld = MutableData();
    if (LoadRefs(pOld) <= 1 && nLen <= pOld->nAllocLength) return true;
    // The new block is taken before the old one goes, so that a failure
    // leaves the string as it was.
    TClibStr strNew;
    if (!strNew.AllocBuffer(nLen)) return false;
    std::swap(m_pchData, strNew.m_pchData);
    return true;
}

bool TClibStr::MoveToNewBlock(int nAlloc) {
    int nLen = GetLength();
    if (nAlloc < nLen) nAlloc = nLen;
    TClibStr strNew;
    if (!strNew.AllocBuffer(nAlloc)) return false;
    if (!strNew.IsEmptyBlock()) {
        // The old block stays alive until the copy is done.
        std::memcpy(strNew.m_pchData, m_pchData, static_cast<size_t>(nLen) + 1);
        strNew.MutableData()->nDataLength = nLen;
    }
    std::swap(m_pchData, strNew.m_pchData);
    return true;
}

bool TClibStr::InOwnBlock(const void* p) const {
    uintptr_t nAddress = reinterpret_cast<uintptr_t>(p);
    uintptr_t nText = reinterpret_cast<uintptr_t>(m_pchData);
    return !IsEmptyBlock() && nAddress >= nText &&
           nAddress <= nText + static_cast<uintptr_t>(GetData()->nAllocLength);
}

void TClibStr::CopyUnshareable(const TClibStr& src) {
    if (!src.IsEmptyBlock())
        AssignCopy(static_cast<int>(std::strlen(src.m_pchData)), src.m_pchData);
}

TClibStr::TClibStr(const char* psz) {
    Init();
    int nLen = psz != nullptr ? static_cast<int>(std::strlen(psz)) : 0;
    if (nLen > 0 && AllocBuffer(nLen)) std::memcpy(m_pchData, psz, static_cast<size_t>(nLen));
}

TClibStr::TClibStr(const char* pch, int nLength) {
    Init();
    if (pch != nullptr && nLength > 0 && AllocBuffer(nLength)) {
        std::memcpy(m_pchData, pch, static_cast<size_t>(nLength));
    }
}

TClibStr::TClibStr(char ch, int nRepeat) {
    Init();
    if (nRepeat > 0 && AllocBuffer(nRepeat))
        std::memset(m_pchData, ch, static_cast<size_t>(nRepeat));
}

TClibStr::TClibStr(TClibStrFormatTag, const char* pszFormat, ...) {
    Init();
    va_list args;
    va_start(args, pszFormat);
    FormatV(pszFormat, args);
    va_end(args);
}

TClibStr::TClibStr(TClibStrIntTag, int32_t nValue) {
    Init();
    Format("%d", nValue);
}

TClibStr::TClibStr(TClibStrDoubleTag, double dValue, int nDecimals) {
    Init();
    if (nDecimals > 0) {
        char szFormat[32];
        std::snprintf(szFormat, sizeof(szFormat), "%%.%df", nDecimals);
        Format(szFormat, dValue);
    } else {
        Format("%f", dValue);
    }
}

TClibStr::TClibStr(const WCHAR* pwsz) {
    Init();
    AssignWide(pwsz, WideLength(pwsz));
}

TClibStr::TClibStr(const WCHAR* pw, int nCount) {
    Init();
    AssignWide(pw, nCount < 0 ? WideLength(pw) : nCount);
}

void TClibStr::AssignWide(const WCHAR* pw, int nCount) {
    if (pw == nullptr || nCount <= 0) {
        Empty();
        return;
    }
    int nRoom;  // two bytes per unit
    if (!SumFits(nCount, nCount, nRoom) || !AllocBeforeWrite(nRoom)) return;
    int nLen = WideCharToMultiByte(CP_ACP, 0, pw, nCount, m_pchData, nRoom, nullptr, nullptr);
    if (nLen < 0) nLen = static_cast<int>(strnlen(m_pchData, static_cast<size_t>(nRoom)));
    if (!IsEmptyBlock()) {
        MutableData()->nDataLength = nLen;
        m_pchData[nLen] = 0;
    }
}

TClibStr& TClibStr::operator=(const TClibStr& src) {
    if (m_pchData == src.m_pchData) return *this;
    TClibStrData* pOld = MutableData();
    if ((LoadRefs(pOld) < 0 && !IsEmptyBlock()) || LoadRefs(src.GetData()) < 0) {
        AssignCopy(src.GetLength(), src.m_pchData);  // a locked buffer never shares
    } else {
        AddRef(const_cast<TClibStrData*>(src.GetData()));
        m_pchData = src.m_pchData;
        ReleaseData(pOld);
    }
    return *this;
}

TClibStr& TClibStr::operator=(TClibStr&& src) noexcept {
    bool bLocked = LoadRefs(MutableData()) < 0 && !IsEmptyBlock();
    if (this == &src || bLocked || LoadRefs(src.GetData()) < 0) return *this = src;
    Release();
    m_pchData = src.m_pchData;
    src.Init();
    return *this;
}

TClibStr& TClibStr::operator=(const char* psz) {
    AssignCopy(psz != nullptr ? static_cast<int>(std::strlen(psz)) : 0, psz);
    return *this;
}

TClibStr& TClibStr::operator=(char ch) {
    AssignCopy(1, &ch);
    return *this;
}

TClibStr& TClibStr::operator=(const WCHAR* pwsz) {
    AssignWide(pwsz, WideLength(pwsz));
    return *this;
}

void TClibStr::AssignCopy(int nLen, const char* pSrc) {
    if (nLen < 0) nLen = 0;
    if (!AllocBeforeWrite(nLen) || IsEmptyBlock()) return;
    if (nLen > 0) std::memmove(m_pchData, pSrc, static_cast<size_t>(nLen));
    MutableData()->nDataLength = nLen;
    m_pchData[nLen] = 0;
}

void TClibStr::SetData(const void* pData, int nLen) {
    if (pData == nullptr || nLen <= 0 || nLen == INT_MAX) {
        Empty();
        return;
    }
    if (InOwnBlock(pData)) {  // GetBuffer may free the block the bytes are in
        TClibStr strCopy(static_cast<const char*>(pData), nLen);
        SetData(strCopy.Str(), nLen);
        return;
    }
    char* pszBuf = GetBuffer(nLen + 1);
    CLIB_VERIFY_TEXT(pszBuf != nullptr, "pszBuf!=NULL");
    if (pszBuf == nullptr) return;
    std::memcpy(pszBuf, pData, static_cast<size_t>(nLen));
    ReleaseBuffer(nLen);
}

void TClibStr::AssignFromUTF8(const char* pUtf8, int nLen, UINT nCodePage) {
    if (pUtf8 == nullptr || nLen <= 0 || nLen == INT_MAX) {
        Empty();
        return;
    }
    if (InOwnBlock(pUtf8)) {
        TClibStr strCopy(pUtf8, nLen);
        AssignFromUTF8(strCopy.Str(), nLen, nCodePage);
        return;
    }
    char* pszBuf = GetBuffer(nLen + 1);
    CLIB_VERIFY_TEXT(pszBuf != nullptr, "pszBuf!=NULL");
    if (pszBuf == nullptr) return;
    int nConverted = clibUtf8ToAnsiEx(pUtf8, nLen, nCodePage, pszBuf, nLen + 1);
    ReleaseBuffer(nConverted > 0 ? nConverted : 0);
}

void TClibStr::Empty() {
    if (GetLength() == 0) return;
    if (LoadRefs(MutableData()) < 0) {  // locked: keep the block
        MutableData()->nDataLength = 0;
        m_pchData[0] = 0;
        return;
    }
    Release();
}

void TClibStr::ConcatSlow(int nLen, const char* pSrc) {
    if (nLen <= 0) return;
    TClibStrData* pOld = MutableData();
    int nOldLen = pOld->nDataLength;
    int nNewLen;
    if (!SumFits(nOldLen, nLen, nNewLen)) return;
    if (LoadRefs(pOld) <= 1 && nNewLen <= pOld->nAllocLength) {
        std::memcpy(m_pchData + nOldLen, pSrc, static_cast<size_t>(nLen));
    } else {
        // Exactly the new length; pSrc may lie in the old block, which is
        // released only after the copy.
        TClibStrData* pNew = NewData(nNewLen);
        if (pNew == nullptr) return;
        std::memcpy(pNew->data(), m_pchData, static_cast<size_t>(nOldLen));
        std::memcpy(pNew->data() + nOldLen, pSrc, static_cast<size_t>(nLen));
        m_pchData = pNew->data();
        ReleaseData(pOld);
    }
    MutableData()->nDataLength = nNewLen;
    m_pchData[nNewLen] = 0;
}

void TClibStr::ConcatCopy(int nLen1, const char* pSrc1, int nLen2, const char* pSrc2) {
    if (nLen1 < 0) nLen1 = 0;
    if (nLen2 < 0) nLen2 = 0;
    int nNewLen;
    if (!SumFits(nLen1, nLen2, nNewLen) || nNewLen == 0) return;
    TClibStrData* pNew = NewData(nNewLen);
    if (pNew == nullptr) return;
    if (nLen1 > 0) std::memcpy(pNew->data(), pSrc1, static_cast<size_t>(nLen1));
    if (nLen2 > 0) std::memcpy(pNew->data() + nLen1, pSrc2, static_cast<size_t>(nLen2));
    Release();
    m_pchData = pNew->data();
}

static int TextLength(const char* psz) {
    return psz != nullptr ? static_cast<int>(std::strlen(psz)) : 0;
}

TClibStr operator+(const TClibStr& str1, const TClibStr& str2) {
    TClibStr s;
    s.ConcatCopy(str1.GetLength(), str1.Str(), str2.GetLength(), str2.Str());
    return s;
}

TClibStr operator+(const TClibStr& str, const char* psz) {
    TClibStr s;
    s.ConcatCopy(str.GetLength(), str.Str(), TextLength(psz), psz);
    return s;
}

TClibStr operator+(const char* psz, const TClibStr& str) {
    TClibStr s;
    s.ConcatCopy(TextLength(psz), psz, str.GetLength(), str.Str());
    return s;
}

TClibStr operator+(const TClibStr& str, char ch) {
    TClibStr s;
    s.ConcatCopy(str.GetLength(), str.Str(), 1, &ch);
    return s;
}

TClibStr operator+(char ch, const TClibStr& str) {
    TClibStr s;
    s.ConcatCopy(1, &ch, str.GetLength(), str.Str());
    return s;
}

char* TClibStr::GetBuffer(int nMinBufLength) {
    if (LoadRefs(MutableData()) > 1 || nMinBufLength > MutableData()->nAllocLength) {
        if (!MoveToNewBlock(nMinBufLength)) return nullptr;
    }
    return m_pchData;
}

void TClibStr::ReleaseBuffer(int nNewLength) {
    if (!CopyBeforeWrite() || IsEmptyBlock()) return;
    int nAlloc = MutableData()->nAllocLength;
    if (nNewLength == -1)
        nNewLength = static_cast<int>(strnlen(m_pchData, static_cast<size_t>(nAlloc)));
    // A length outside the block would write past it.
    if (nNewLength < 0) nNewLength = 0;
    if (nNewLength > nAlloc) nNewLength = nAlloc;
    MutableData()->nDataLength = nNewLength;
    m_pchData[nNewLength] = 0;
}

char* TClibStr::GetBufferSetLength(int nNewLength) {
    if (nNewLength < 0) nNewLength = 0;
    char* pszBuf = GetBuffer(nNewLength);
    if (pszBuf != nullptr && !IsEmptyBlock()) {
        MutableData()->nDataLength = nNewLength;
        m_pchData[nNewLength] = 0;
    }
    return pszBuf;
}

void TClibStr::FreeExtra() {
    if (GetLength() == MutableData()->nAllocLength) return;
    // A string alone on its block moves too, into the size class of its length.
    TClibStr strNew;
    if (!strNew.AllocBuffer(GetLength())) return;
    if (!strNew.IsEmptyBlock())
        std::memcpy(strNew.m_pchData, m_pchData, static_cast<size_t>(GetLength()));
    std::swap(m_pchData, strNew.m_pchData);
}

char* TClibStr::LockBuffer() {
    if (!CopyBeforeWrite()) return nullptr;
    if (!IsEmptyBlock()) MutableData()->nRefs = -1;
    return m_pchData;
}

void TClibStr::UnlockBuffer() {
    // Only a locked block goes back to one owner: a shared block keeps its count.
    if (!IsEmptyBlock() && LoadRefs(MutableData()) == -1) MutableData()->nRefs = 1;
}

void TClibStr::Format(const char* pszFormat, ...) {
    va_list args;
    va_start(args, pszFormat);
    FormatV(pszFormat, args);
    va_end(args);
}

void TClibStr::FormatV(const char* pszFormat, va_list args) {
    char* pszTemp = nullptr;
    int nResult = vasprintf(&pszTemp, pszFormat, args);
    int nLen = nResult > 0 && pszTemp != nullptr ? static_cast<int>(std::strlen(pszTemp)) : 0;
    if (nLen == 0) {
        Empty();
    } else {
        char* pszBuf = GetBuffer(nLen);
        if (pszBuf != nullptr) {
            std::memcpy(pszBuf, pszTemp, static_cast<size_t>(nLen) + 1);
            MutableData()->nDataLength = nLen;
        }
    }
    if (nResult >= 0) std::free(pszTemp);
}

const TClibStr& TClibStr::GetEmptyString() {
    static const TClibStr s_strEmpty;
    return s_strEmpty;
}

void TClibStr::FreePools() {
    GiveThreadBlocks();
    for (CStrPool& pool : Pools().pools) {
        bool bUnused = pool.FreeIfUnused();
        CLIB_VERIFY(bUnused);
    }
}
