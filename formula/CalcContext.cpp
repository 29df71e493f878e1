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
    std::free(m_pForeignBars);
    std::free(m_pNodes);
    std::free(m_pLevel2);
}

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
}

float* CCalcContext::TakeSeries() {
    if (m_nBarCount < 0) return nullptr;
    int64_t nNeed = static_cast<int64_t>(FmlSeriesFloats(static_cast<size_t>(m_nBarCount)));
    if (nNeed + kFmlPoolSpareFloats > INT32_MAX) return nullptr;
    SeriesBlock** ppLink = &m_pPoolHead;
    for (SeriesBlock* pBlock = m_pPoolHead; pBlock != nullptr; pBlock = pBlock->pNext) {
        ppLink = &pBlock->pNext;
        if (pBlock->pfData == nullptr || pBlock->bInUse) continue;
        if (pBlock->nCapacity < nNeed) {
            int nGrown = static_cast<int>(nNeed + kFmlPoolSpareFloats);
            auto* pfNew =
                static_cast<float*>(std::malloc(static_cast<size_t>(nGrown) * sizeof(float)));
            if (pfNew == nullptr) return nullptr;
            std::free(pBlock->pfData);
            m_nPoolSize += nGrown - pBlock->nCapacity;
            pBlock->pfData = pfNew;
            pBlock->nCapacity = nGrown;
        }
        pBlock->bInUse = true;
        FmlFillInvalid(pBlock->pfData, static_cast<size_t>(pBlock->nCapacity));
        return pBlock->pfData;
    }
    auto* pBlock = new (std::nothrow) SeriesBlock{true, static_cast<int>(nNeed), nullptr, nullptr};
    if (pBlock == nullptr) return nullptr;
    pBlock->pfData = static_cast<float*>(std::malloc(static_cast<size_t>(nNeed) * sizeof(float)));
    if (pBlock->pfData == nullptr) {
        delete pBlock;
        return nullptr;
    }
    FmlFillInvalid(pBlock->pfData, static_cast<size_t>(nNeed));
    m_nPoolSize += nNeed;
    *ppLink = pBlock;
    return pBlock->pfData;
}

void CCalcContext::ReleaseSeriesPool() {
    for (SeriesBlock* pBlock = m_pPoolHead; pBlock != nullptr; pBlock = pBlock->pNext) {
        pBlock->bInUse = false;
    }
    if (m_nPoolSize > kFmlPoolLimitFloats) FreeSeriesPool();
}

void CCalcContext::FreeSeriesPool() {
    SeriesBlock* pBlock = m_pPoolHead;
    while (pBlock != nullptr) {
        SeriesBlock* pNext = pBlock->pNext;
        std::free(pBlock->pfData);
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

void FmlReturnPooledContext(CCalcContext* pContext) {
    for (ContextBlock* pBlock = g_pContextPool; pBlock != nullptr; pBlock = pBlock->pNext) {
        if (pBlock->pContext == pContext) {
            pBlock->bInUse = false;
            return;
        }
    }
}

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
