// The calculation context in which a program runs over one security's bars,
// with its pool of series buffers, and the process-wide pool of contexts in
// which referenced formulas run. Single-threaded: the engine is used from one
// thread at a time.
#pragma once

#include <cstdint>

#include "formula/FormulaTypes.h"

constexpr int kFmlMaxVariables = 15000;
constexpr int kFmlCodeChars = 22;  // security code, without terminator
constexpr int kFmlForeignCodeBytes = 49;
// Above this many floats held by a context's series pool, the pool is freed
// whole when it is released.
constexpr int64_t kFmlPoolLimitFloats = 300000000;
// A reused series block that is too small grows with this many floats to spare.
constexpr int kFmlPoolSpareFloats = 600;

class CCalcContext {
public:
    CCalcContext();
    ~CCalcContext();
    CCalcContext(const CCalcContext&) = delete;
    CCalcContext& operator=(const CCalcContext&) = delete;

    // Prepares a run: clears the foreign-security and error flags, the running
    // group and record and the variable list, releases the series pool and
    // stores the security (code cut to 22 characters), market, period kind,
    // bars (not owned), bar count and host flag. The level-2 array is kept.
    void Reset(const char* pszCode, int16_t nMarket, int nPeriod, const tag_BarRecord* pBars,
               int nBarCount, uint32_t nHostFlag);

    // A series buffer of 6 x bar count + 2 floats filled with the marker: the
    // first free block of the pool, regrown when too small, or a new block.
    // Null when the bar count is negative or memory runs out.
    float* TakeSeries();
    // Marks every block free; frees them all when the pool holds more than
    // kFmlPoolLimitFloats floats.
    void ReleaseSeriesPool();
    int64_t GetPoolSize() const { return m_nPoolSize; }
    int GetPoolBlockCount() const;
    // Capacity in floats of block n of the pool, or -1.
    int GetPoolBlockCapacity(int n) const;

    int m_nBarCount = 0;
    int m_nPeriod = 0;
    int32_t m_anVarList[kFmlMaxVariables];  // node indices of variables and outputs met
    int m_nVarCount = 0;
    const tag_BarRecord* m_pBars = nullptr;   // not owned
    tag_BarRecord* m_pForeignBars = nullptr;  // owned
    int m_nForeignCapacity = 0;
    float* m_apNativeOut[kFmlMaxLines] = {};  // buffers of native formulas, from the pool
    float m_afNativePara[kFmlMaxParams] = {};
    int m_nCurNode = 0;
    int m_nNodeCount = 0;
    int m_nNodeCapacity = 0;
    tag_FormulaNode* m_pNodes = nullptr;  // the running program's nodes, owned
    char m_acCode[kFmlCodeChars + 1] = {};
    int16_t m_nMarket = 0;
    uint8_t m_nGroup = 0;
    int32_t m_nFormulaIndex = 0;
    uint32_t m_nHostFlag = 0;
    uint32_t m_nError = 0;  // set when data could not be fetched; stops the run
    int32_t m_nFetchStart = 0;
    int16_t m_nFetchStart2 = 0;
    uint8_t m_nFetchStart3 = 0;
    int32_t m_nFetchEnd = 0;
    int16_t m_nFetchEnd2 = 0;
    uint8_t m_nFetchEnd3 = 0;
    uint32_t m_bForeign = 0;
    char m_acForeignCode[kFmlForeignCodeBytes] = {};
    tag_INDEXINFO* m_pRecord = nullptr;  // the running formula, not owned
    int32_t m_nExtra = 0;
    int32_t m_nMode = 0;
    float* m_pLevel2 = nullptr;  // level-2 records, owned
    int m_nLevel2Capacity = 0;
    int m_nLevel2Count = 0;

private:
    struct SeriesBlock {
        bool bInUse;
        int nCapacity;  // floats
        float* pfData;
        SeriesBlock* pNext;
    };
    void FreeSeriesPool();

    SeriesBlock* m_pPoolHead = nullptr;
    int64_t m_nPoolSize = 0;  // floats allocated in the pool
};

// The process-wide pool of contexts for referenced formulas.
// A free context (created on first use), or null when memory runs out.
CCalcContext* FmlTakePooledContext();
// Gives a context taken from the pool back.
void FmlReturnPooledContext(CCalcContext* pContext);
// After a top-level calculation: destroys every free context except the one
// at the head of the pool.
void FmlTrimContextPool();
// Destroys every pooled context (the engine's shutdown).
void FmlFreeContextPool();
int FmlContextPoolSize();
