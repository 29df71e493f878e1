#include "formula/IndexCalc.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

#include "formula/FormulaGroups.h"
#include "formula/FormulaText.h"
#include "formula/Interpreter.h"
#include "formula/Library.h"

namespace {

// A reused result block that is too small grows with this many floats to spare.
constexpr int kResultSpareFloats = 100;

struct ResultBlock {
    bool bInUse;
    int nCapacity;  // floats
    float* pfData;
    ResultBlock* pNext;
};

ResultBlock* g_pResultPool = nullptr;

// Data generations are numbered process-wide: calculation objects may live
// on different threads.
std::atomic<uint64_t> g_nDataGeneration{0};

uint64_t NextDataGeneration() {
    return g_nDataGeneration.fetch_add(1, std::memory_order_relaxed) + 1;
}

bool IsBarPeriod(int nPeriod) {
    return nPeriod >= 0 && nPeriod <= kFmlLastBarPeriod;
}

int RecordBytesOf(int nPeriod) {
    switch (nPeriod) {
        case kFmlDataCapital:
            return kFmlCapitalRecordBytes;
        case kFmlDataQuote:
            return kFmlQuoteRecordBytes;
        case kFmlDataSecurityInfo:
            return kFmlInfoRecordBytes;
        default:
            return IsBarPeriod(nPeriod) ? static_cast<int>(sizeof(tag_BarRecord)) : 0;
    }
}

void ConvertBar(const unsigned char* pHost, tag_BarRecord* pBar) {
    HostBarRecord host;
    std::memcpy(&host, pHost, sizeof(host));
    pBar->nYear = static_cast<uint16_t>(host.nDate / 10000);
    pBar->nMonth = static_cast<uint8_t>(host.nDate / 100 % 100);
    pBar->nDay = static_cast<uint8_t>(host.nDate % 100);
    pBar->nHour = static_cast<uint8_t>(host.nSeconds / 3600);
    pBar->nMinute = static_cast<uint8_t>(host.nSeconds / 60 % 60);
    pBar->nSecond = static_cast<uint8_t>(host.nSeconds % 60);
    pBar->fOpen = host.fOpen;
    pBar->fHigh = host.fHigh;
    pBar->fLow = host.fLow;
    pBar->fClose = host.fClose;
    pBar->fAmount = host.fAmount;
    pBar->fVolume = host.fVolume;
    std::memcpy(pBar->abExtra, host.abExtra, sizeof(pBar->abExtra));
}

}  // namespace

float* FmlAllocResult(int32_t nBars) {
    if (nBars < 0) return nullptr;
    int64_t nNeed = static_cast<int64_t>(FmlSeriesFloats(static_cast<size_t>(nBars)));
    if (nNeed + kResultSpareFloats > INT32_MAX) return nullptr;
    ResultBlock** ppLink = &g_pResultPool;
    ResultBlock* pBlock = g_pResultPool;
    for (; pBlock != nullptr; pBlock = pBlock->pNext) {
        ppLink = &pBlock->pNext;
        if (!pBlock->bInUse) break;
    }
    if (pBlock != nullptr && pBlock->nCapacity < nNeed) {
        int nGrown = static_cast<int>(nNeed + kResultSpareFloats);
        auto* pfNew = static_cast<float*>(std::malloc(static_cast<size_t>(nGrown) * sizeof(float)));
        if (pfNew == nullptr) return nullptr;
        std::free(pBlock->pfData);
        pBlock->pfData = pfNew;
        pBlock->nCapacity = nGrown;
    } else if (pBlock == nullptr) {
        pBlock = new (std::nothrow) ResultBlock{false, static_cast<int>(nNeed), nullptr, nullptr};
        if (pBlock == nullptr) return nullptr;
        pBlock->pfData =
            static_cast<float*>(std::malloc(static_cast<size_t>(nNeed) * sizeof(float)));
        if (pBlock->pfData == nullptr) {
            delete pBlock;
            return nullptr;
        }
        *ppLink = pBlock;
    }
    pBlock->bInUse = true;
    std::memset(pBlock->pfData, 0, static_cast<size_t>(pBlock->nCapacity) * sizeof(float));
    return pBlock->pfData;
}

void FmlFreeResult(float* pfResult) {
    if (pfResult == nullptr) return;
    for (ResultBlock* pBlock = g_pResultPool; pBlock != nullptr; pBlock = pBlock->pNext) {
        if (pBlock->pfData == pfResult) {
            pBlock->bInUse = false;
            return;
        }
    }
}

void FmlFreeResultPool() {
    ResultBlock* pBlock = g_pResultPool;
    while (pBlock != nullptr) {
        ResultBlock* pNext = pBlock->pNext;
        std::free(pBlock->pfData);
        delete pBlock;
        pBlock = pNext;
    }
    g_pResultPool = nullptr;
}

int FmlResultPoolBlockCount() {
    int n = 0;
    for (ResultBlock* pBlock = g_pResultPool; pBlock != nullptr; pBlock = pBlock->pNext)
        ++n;
    return n;
}

int FmlResultPoolBlockCapacity(int n) {
    for (ResultBlock* pBlock = g_pResultPool; pBlock != nullptr; pBlock = pBlock->pNext) {
        if (n-- == 0) return pBlock->nCapacity;
    }
    return -1;
}

CIndexCalc::CIndexCalc(int32_t nMode) : m_nMode(nMode) {
    static const bool s_bInstalled = (FmlInstallLibrary(), true);
    (void)s_bInstalled;
}

CIndexCalc::~CIndexCalc() {
    std::free(m_pData);
}

bool CIndexCalc::ReserveData(size_t nBytes) {
    if (m_pData != nullptr && nBytes <= m_nDataCapacity) return true;
    std::free(m_pData);
    m_pData = std::malloc(nBytes);
    m_nDataCapacity = m_pData != nullptr ? nBytes : 0;
    return m_pData != nullptr;
}

int CIndexCalc::SetData(const char* pszCode, int16_t nMarket, int16_t nPeriod, const void* pRecords,
                        int32_t nCount, uint8_t nHostFlag) {
    m_nMarket = nMarket;
    FmlCopyText(m_acCode, sizeof(m_acCode), pszCode != nullptr ? pszCode : "", kFmlCodeChars);
    m_nPeriod = nPeriod;
    m_nCount = nCount;
    m_nHostFlag = nHostFlag;
    m_bHasData = false;
    m_nGeneration = NextDataGeneration();

    int nRecordBytes = RecordBytesOf(nPeriod);
    if (nRecordBytes == 0) return nCount;
    // count + 1 records, the one after the last zero, as the readers expect.
    size_t nRecords = static_cast<size_t>(nCount > 0 ? nCount : 0);
    size_t nBytes = (nRecords + 1) * static_cast<size_t>(nRecordBytes);
    if (!ReserveData(nBytes)) return nCount;
    m_bHasData = true;
    auto* pOut = static_cast<unsigned char*>(m_pData);
    if (pRecords == nullptr || nCount <= 0) {
        std::memset(pOut, 0, nBytes);
        return nCount;
    }
    size_t nFilled = nRecords * static_cast<size_t>(nRecordBytes);
    std::memset(pOut + nFilled, 0, static_cast<size_t>(nRecordBytes));
    const auto* pIn = static_cast<const unsigned char*>(pRecords);
    if (!IsBarPeriod(nPeriod)) {
        std::memcpy(pOut, pIn, nFilled);
        return nCount;
    }
    auto* pBars = static_cast<tag_BarRecord*>(m_pData);
    for (int32_t i = 0; i < nCount; ++i)
        ConvertBar(pIn + static_cast<size_t>(i) * sizeof(HostBarRecord), &pBars[i]);
    return nCount;
}

int CIndexCalc::Run(int nGroup, int nIndex, float** ppOutputs, int32_t nExtra) {
    // The 8-, 103- and 201-byte record kinds are kept, but they are not bars.
    if (!m_bHasData || !IsBarPeriod(m_nPeriod)) return -1;
    m_context.m_nExtra = nExtra;
    m_context.m_nMode = m_nMode;
    m_context.m_nDataGeneration = m_nGeneration;
    m_context.Reset(m_acCode, m_nMarket, m_nPeriod, static_cast<const tag_BarRecord*>(m_pData),
                    m_nCount, static_cast<uint32_t>(m_nHostFlag));
    int nResult;
    try {
        nResult = FmlRunFormula(&m_context, nGroup, nIndex, ppOutputs);
    } catch (...) {
        nResult = -1;
    }
    FmlTrimContextPool();
    return nResult;
}

int CIndexCalc::CalcByIndex(uint8_t nGroup, int32_t nIndex, float** ppOutputs, int32_t nExtra) {
    if (nIndex < 0) {
        m_nNotFound = 1;
        return 0;
    }
    m_nNotFound = 0;
    return Run(nGroup, nIndex, ppOutputs, nExtra);
}

int CIndexCalc::CalcByName(const char* pszCode, float** ppOutputs, int32_t nExtra) {
    m_nNotFound = 1;
    if (pszCode == nullptr || pszCode[0] == '\0') return 0;
    size_t nLen = std::strlen(pszCode);
    const tag_FormulaGroup* pGroup = FmlGetFormulaGroup(kFmlGroupIndicator);
    for (int i = 0; i < pGroup->nCount; ++i) {
        const tag_INDEXINFO* pRecord = pGroup->ppRecords[i];
        if (pRecord != nullptr && FmlFieldLen(pRecord->acCode, sizeof(pRecord->acCode)) == nLen &&
            std::memcmp(pRecord->acCode, pszCode, nLen) == 0) {
            m_nNotFound = 0;
            return Run(kFmlGroupIndicator, i, ppOutputs, nExtra);
        }
    }
    return 0;
}

float* CIndexCalc::AllocResult(int32_t nBars) {
    return FmlAllocResult(nBars);
}

void CIndexCalc::FreeResult(float* pfResult) {
    FmlFreeResult(pfResult);
}
