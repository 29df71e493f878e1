/*
 * Lends float buffers to running formulas and keeps them for reuse, as blocks inside a context and
 * as whole contexts in a process-wide list. Each buffer is preceded by a pointer to its block,
 * which leads the static plane and copy routines to its bookkeeping. Filling the drawing planes is
 * put off: a flag says they read as the marker, and PreparePlanes writes it when a drawing routine
 * is about to run. Reset begins a run and frees every block, so buffers from the run before must
 * not be used after it.
 */
#include "formula/CalcContext.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "formula/FormulaText.h"

CCalcContext::CCalcContext() {
    std::memset(m_anVarList, 0, sizeof(m_anVarList));
}

CCalcContext::~CCalcContext() {
    FreeSeriesPool();
    for (float* pf : m_apfColumns)
        std::free(pf);
    std::free(m_pForeignBars);
    std::free(m_pNodes);
    std::free(m_pLevel2);
}

// Bar columns and the data generation are left alone, so columns can outlive a run; BarColumn
// checks whether they still match the bars.
void CCalcContext::Reset(const char* pszCode, int16_t nMarket, int nPeriod,
                         const tag_BarRecord* pBars, int nBarCount, uint32_t nHostFlag) {
    m_bForeign = 0;
    m_nError = 0;
    m_nGroup = 0;
    m_pRecord = nullptr;
    m_nVarCount = 0;
    ReleaseSeriesPool();
    FmlCopyText(m_acCode, sizeof(m_acCode), pszCode, kFmlCodeChars);
    m_nMarket = nMarket;
    m_nPeriod = nPeriod;
    m_pBars = pBars;
    m_nBarCount = nBarCount;
    m_nHostFlag = nHostFlag;
    m_nLevel2Count = 0;
    m_bSessionLoaded = false;
    m_bSessionValid = false;
}

float* CCalcContext::BarColumn(int nField, bool* pbFilled) {
    *pbFilled = false;
    if (m_nDataGeneration == 0 || m_pBars == nullptr || m_nBarCount <= 0 || nField < 0 ||
        nField >= kFmlBarColumns) {
        return nullptr;
    }
    // A new generation, bar array or count makes every column stale at once, but the arrays stay
    // allocated for refilling.
    if (m_nColumnGeneration != m_nDataGeneration || m_pColumnBars != m_pBars ||
        m_nColumnBars != m_nBarCount) {
        m_nColumnsFilled = 0;
        m_nColumnGeneration = m_nDataGeneration;
        m_pColumnBars = m_pBars;
        m_nColumnBars = m_nBarCount;
    }
    // The old values are not wanted, so the array is replaced rather than resized. On failure the
    // capacity becomes 0, which makes the next call try again.
    if (m_anColumnCapacity[nField] < m_nBarCount) {
        std::free(m_apfColumns[nField]);
        m_apfColumns[nField] =
            static_cast<float*>(std::malloc(static_cast<size_t>(m_nBarCount) * sizeof(float)));
        m_anColumnCapacity[nField] = m_apfColumns[nField] != nullptr ? m_nBarCount : 0;
        m_nColumnsFilled &= ~(1u << nField);
        if (m_apfColumns[nField] == nullptr) return nullptr;
    }
    *pbFilled = (m_nColumnsFilled & (1u << nField)) != 0;
    return m_apfColumns[nField];
}

void CCalcContext::MarkColumnFilled(int nField) {
    if (nField >= 0 && nField < kFmlBarColumns && m_apfColumns[nField] != nullptr) {
        m_nColumnsFilled |= 1u << nField;
    }
}

namespace {

// Every pool array is preceded by a header holding its block, so that a
// buffer handed out leads back to its block without a search.
constexpr int kHeaderFloats = 4;

// A series of n bars is laid out as n values, five planes of n floats, then a trailer of two. For
// 100 bars the values are 0 to 99, the planes 100 to 599 and the trailer 600 to 601.
void FillPlanes(float* pf, int nBars) {
    FmlFillInvalid(pf + nBars, 5 * static_cast<size_t>(nBars));
}

}  // namespace

// Works only for the exact pointer a Take method returned; a pointer into the middle of a buffer,
// or one from outside a pool, would yield a meaningless block address.
CCalcContext::SeriesBlock* CCalcContext::BlockOf(const float* pf) {
    SeriesBlock* pBlock;
    std::memcpy(&pBlock, pf - kHeaderFloats, sizeof(pBlock));
    return pBlock;
}

// Gets the new array before freeing the old one, so a failure leaves the block as it was. Contents
// are not carried over, and callers must refill the buffer.
bool CCalcContext::AllocArray(SeriesBlock* pBlock, int nCapacity) {
    size_t nFloats = static_cast<size_t>(nCapacity) + kHeaderFloats;
    auto* pfAlloc = static_cast<float*>(std::malloc(nFloats * sizeof(float)));
    if (pfAlloc == nullptr) return false;
    std::free(pBlock->pfAlloc);
    // Adds only the difference: a block going from 602 to 1802 floats adds 1200. Header floats are
    // not counted.
    m_nPoolSize += nCapacity - pBlock->nCapacity;
    pBlock->pfAlloc = pfAlloc;
    pBlock->pfData = pfAlloc + kHeaderFloats;
    pBlock->nCapacity = nCapacity;
    pBlock->nCleanBars = -1;
    pBlock->bPlanesSet = true;
    std::memcpy(pfAlloc, &pBlock, sizeof(pBlock));
    return true;
}

CCalcContext::SeriesBlock* CCalcContext::TakeBlock() {
    if (m_nBarCount < 0) return nullptr;
    int64_t nNeed = static_cast<int64_t>(FmlSeriesFloats(static_cast<size_t>(m_nBarCount)));
    // Keeps the casts to int below in range. The need is 6 x bars + 2, so with the 600 spare
    // floats the largest count accepted is 357913840.
    if (nNeed + kFmlPoolSpareFloats > INT32_MAX) return nullptr;
    SeriesBlock** ppLink = &m_pPoolHead;
    for (SeriesBlock* pBlock = m_pPoolHead; pBlock != nullptr; pBlock = pBlock->pNext) {
        ppLink = &pBlock->pNext;
        if (pBlock->pfData == nullptr || pBlock->bInUse) continue;
        // At 100 bars the need is 602 floats, so a smaller free block is regrown to 1202, while a
        // brand new block gets exactly 602.
        if (pBlock->nCapacity < nNeed &&
            !AllocArray(pBlock, static_cast<int>(nNeed + kFmlPoolSpareFloats))) {
            return nullptr;
        }
        pBlock->bInUse = true;
        return pBlock;
    }
    // Starts out in use, and joins the tail of the list only after its array exists, so a failure
    // leaves the list unchanged.
    auto* pBlock = new (std::nothrow) SeriesBlock{true, true, 0, -1, nullptr, nullptr, nullptr};
    if (pBlock == nullptr) return nullptr;
    if (!AllocArray(pBlock, static_cast<int>(nNeed))) {
        delete pBlock;
        return nullptr;
    }
    *ppLink = pBlock;
    return pBlock;
}

float* CCalcContext::TakeSeries() {
    SeriesBlock* pBlock = TakeBlock();
    if (pBlock == nullptr) return nullptr;
    FmlFillInvalid(pBlock->pfData, static_cast<size_t>(pBlock->nCapacity));
    pBlock->nCleanBars = -1;  // the caller may write anywhere
    pBlock->bPlanesSet = true;
    return pBlock->pfData;
}

float* CCalcContext::TakeNodeSeries(bool bFillValues) {
    SeriesBlock* pBlock = TakeBlock();
    if (pBlock == nullptr) return nullptr;
    FillNodeSeries(pBlock, bFillValues);
    return pBlock->pfData;
}

void CCalcContext::FillNodeSeries(SeriesBlock* pBlock, bool bFillValues) {
    // Pages of planes nobody writes are never touched.
    pBlock->bPlanesSet = false;
    if (bFillValues) FmlFillInvalid(pBlock->pfData, static_cast<size_t>(m_nBarCount));
    // The trailer is always filled, even when the caller supplies the values, because it lies
    // beyond them at 6 x bar count.
    FmlFillInvalid(pBlock->pfData + 6 * static_cast<size_t>(m_nBarCount), 2);
}

void CCalcContext::RefillSeries(float* pf, bool bFillValues) {
    if (pf != nullptr && m_nBarCount >= 0) FillNodeSeries(BlockOf(pf), bFillValues);
}

void CCalcContext::GiveBackSeries(float* pf) {
    if (pf != nullptr) BlockOf(pf)->bInUse = false;
}

void CCalcContext::PreparePlanes(float* pf, int nBars) {
    if (pf == nullptr || nBars < 0) return;
    SeriesBlock* pBlock = BlockOf(pf);
    // The count must match exactly because the planes move with it: those of 100 bars are floats
    // 100 to 599, those of 50 bars floats 50 to 299. Two calls in a row with the same count fill
    // once.
    if (pBlock->nCleanBars != nBars) {
        FillPlanes(pf, nBars);
        pBlock->nCleanBars = nBars;
    }
    pBlock->bPlanesSet = true;
}

// Must follow any drawing into the planes; otherwise they may still pass for the marker and
// CopySeries would leave the drawing behind.
void CCalcContext::MarkPlanesWritten(float* pf) {
    if (pf == nullptr) return;
    BlockOf(pf)->nCleanBars = -1;
    BlockOf(pf)->bPlanesSet = true;
}

bool CCalcContext::PlanesAreMarker(const float* pf, int nBars) {
    if (pf == nullptr) return false;
    const SeriesBlock* pBlock = BlockOf(pf);
    return !pBlock->bPlanesSet || pBlock->nCleanBars == nBars;
}

void CCalcContext::CopySeries(float* pfDst, const float* pfSrc, int nBars) {
    if (pfDst == nullptr || pfSrc == nullptr || pfDst == pfSrc || nBars < 0) return;
    size_t n = static_cast<size_t>(nBars);
    SeriesBlock* pDst = BlockOf(pfDst);
    // Planes with real content need the whole buffer, and the target's clean count is dropped
    // because they may hold anything.
    if (!PlanesAreMarker(pfSrc, nBars)) {
        std::memcpy(pfDst, pfSrc, FmlSeriesFloats(n) * sizeof(float));
        pDst->nCleanBars = -1;
        pDst->bPlanesSet = true;
        return;
    }
    // Values and trailer are not adjacent, hence two copies. At 100 bars this moves 102 floats
    // instead of 602, and the flag on the target stands for the planes.
    std::memcpy(pfDst, pfSrc, n * sizeof(float));
    std::memcpy(pfDst + 6 * n, pfSrc + 6 * n, 2 * sizeof(float));
    pDst->bPlanesSet = false;
}

void CCalcContext::CopySeriesOut(float* pfDst, const float* pfSrc, int nBars) {
    if (pfDst == nullptr || pfSrc == nullptr || nBars < 0) return;
    size_t n = static_cast<size_t>(nBars);
    if (!PlanesAreMarker(pfSrc, nBars)) {
        std::memcpy(pfDst, pfSrc, FmlSeriesFloats(n) * sizeof(float));
        return;
    }
    std::memcpy(pfDst, pfSrc, n * sizeof(float));
    // The target has no block header to carry the flag, so the marker has to be written out here.
    FillPlanes(pfDst, nBars);
    std::memcpy(pfDst + 6 * n, pfSrc + 6 * n, 2 * sizeof(float));
}

void CCalcContext::ReleaseSeriesPool() {
    for (SeriesBlock* pBlock = m_pPoolHead; pBlock != nullptr; pBlock = pBlock->pNext) {
        pBlock->bInUse = false;
    }
    // Exactly the limit is still kept. Below it the arrays stay allocated, and the next run takes
    // them again from the head of the list.
    if (m_nPoolSize > kFmlPoolLimitFloats) FreeSeriesPool();
}

void CCalcContext::FreeSeriesPool() {
    SeriesBlock* pBlock = m_pPoolHead;
    while (pBlock != nullptr) {
        SeriesBlock* pNext = pBlock->pNext;
        std::free(pBlock->pfAlloc);
        delete pBlock;
        pBlock = pNext;
    }
    m_pPoolHead = nullptr;
    m_nPoolSize = 0;
}

int CCalcContext::GetPoolBlockCount() const {
    int n = 0;
    for (SeriesBlock* pBlock = m_pPoolHead; pBlock != nullptr; pBlock = pBlock->pNext)
        ++n;
    return n;
}

// Counts n down along the list; a negative n never meets zero and ends in -1 like one past the
// end.
int CCalcContext::GetPoolBlockCapacity(int n) const {
    for (SeriesBlock* pBlock = m_pPoolHead; pBlock != nullptr; pBlock = pBlock->pNext) {
        if (n-- == 0) return pBlock->nCapacity;
    }
    return -1;
}

namespace {

struct ContextBlock {
    bool bInUse;
    CCalcContext* pContext;
    ContextBlock* pNext;
};

ContextBlock* g_pContextPool = nullptr;

}  // namespace

// A reused context still carries the state of its last run, so the caller has to Reset it before
// calculating. A new one goes to the head of the list, and only once its context exists.
CCalcContext* FmlTakePooledContext() {
    for (ContextBlock* pBlock = g_pContextPool; pBlock != nullptr; pBlock = pBlock->pNext) {
        if (pBlock->bInUse) continue;
        if (pBlock->pContext == nullptr) {
            pBlock->pContext = new (std::nothrow) CCalcContext;
            if (pBlock->pContext == nullptr) return nullptr;
        }
        pBlock->bInUse = true;
        return pBlock->pContext;
    }
    auto* pBlock = new (std::nothrow) ContextBlock{true, nullptr, g_pContextPool};
    if (pBlock == nullptr) return nullptr;
    pBlock->pContext = new (std::nothrow) CCalcContext;
    if (pBlock->pContext == nullptr) {
        delete pBlock;
        return nullptr;
    }
    g_pContextPool = pBlock;
    return pBlock->pContext;
}

// Only frees the slot; the context keeps its buffers. A pointer that is not in the pool is
// ignored.
void FmlReturnPooledContext(CCalcContext* pContext) {
    for (ContextBlock* pBlock = g_pContextPool; pBlock != nullptr; pBlock = pBlock->pNext) {
        if (pBlock->pContext == pContext) {
            pBlock->bInUse = false;
            return;
        }
    }
}

// Starts at the second block, so the head survives whether free or not. From head, A (free), B (in
// use) the list becomes head, B; pPrev moves on only past blocks that stay.
void FmlTrimContextPool() {
    if (g_pContextPool == nullptr) return;
    ContextBlock* pPrev = g_pContextPool;
    ContextBlock* pBlock = g_pContextPool->pNext;
    while (pBlock != nullptr) {
        ContextBlock* pNext = pBlock->pNext;
        if (!pBlock->bInUse) {
            delete pBlock->pContext;
            delete pBlock;
            pPrev->pNext = pNext;
        } else {
            pPrev = pBlock;
        }
        pBlock = pNext;
    }
}

// Also destroys contexts still in use, so no caller may hold one by then.
void FmlFreeContextPool() {
    ContextBlock* pBlock = g_pContextPool;
    while (pBlock != nullptr) {
        ContextBlock* pNext = pBlock->pNext;
        delete pBlock->pContext;
        delete pBlock;
        pBlock = pNext;
    }
    g_pContextPool = nullptr;
}

int FmlContextPoolSize() {
    int n = 0;
    for (ContextBlock* pBlock = g_pContextPool; pBlock != nullptr; pBlock = pBlock->pNext)
        ++n;
    return n;
}
