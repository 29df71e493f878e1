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
// Words of the trading-session table: open and close minute of sessions 1 to
// 4, the minute below which a time belongs to the next trading day, and the
// end of the trading day in minutes.
constexpr int kFmlSessionWords = 10;
// Bar fields whose columns a context may keep (see BarColumn).
constexpr int kFmlBarColumns = 7;

#pragma pack(push, 1)
// The trading signals recorded at one bar (12 bytes).
struct tag_SignalRecord {
    uint64_t nFlags;
    int32_t nReserved;
};
#pragma pack(pop)
static_assert(sizeof(tag_SignalRecord) == 12);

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
    // Null when the bar count is negative or memory runs out. The whole array
    // is filled; the caller may write any part of it.
    float* TakeSeries();
    // As TakeSeries for a node result of the interpreter, filling only what
    // is read: the values (unless the caller writes every one of them
    // itself) and the trailer. The drawing planes read as the marker without
    // being written (see PreparePlanes).
    float* TakeNodeSeries(bool bFillValues = true);
    // Fills a buffer of this pool again as TakeNodeSeries would.
    void RefillSeries(float* pf, bool bFillValues = true);
    // Marks the block of a buffer of this pool free again.
    void GiveBackSeries(float* pf);
    // Marks every block free; frees them all when the pool holds more than
    // kFmlPoolLimitFloats floats.
    void ReleaseSeriesPool();

    // Plane bookkeeping of pool buffers (of any context). The planes of a
    // buffer taken by TakeNodeSeries read as the marker until a drawing
    // routine writes them: PreparePlanes gives them the marker in fact
    // before it runs, and MarkPlanesWritten records that it did.
    static void PreparePlanes(float* pf, int nBars);
    static void MarkPlanesWritten(float* pf);
    // True when the planes of a buffer over nBars bars read as the marker.
    static bool PlanesAreMarker(const float* pf, int nBars);
    // Copies a whole series buffer of nBars bars between two pool buffers;
    // planes that read as the marker are not copied.
    static void CopySeries(float* pfDst, const float* pfSrc, int nBars);
    // Copies a whole pool series buffer into a buffer that is not in a pool
    // (a host's result), writing every float.
    static void CopySeriesOut(float* pfDst, const float* pfSrc, int nBars);
    int64_t GetPoolSize() const { return m_nPoolSize; }

    // Columns of bar fields, kept across runs while the context's bars are
    // those of one data generation: the calculation object numbers each
    // SetData (m_nDataGeneration) and never rewrites the bars of a number;
    // contexts left at 0 keep none. The column of field nField (0 to
    // kFmlBarColumns - 1) over the present bars, or null when none is kept
    // (or memory runs out); *pbFilled tells whether it holds the field
    // already, else the caller fills it and calls MarkColumnFilled.
    float* BarColumn(int nField, bool* pbFilled);
    void MarkColumnFilled(int nField);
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
    // Trading-session table of the security, loaded from the host on first
    // use after a reset (see Periods.h); without a valid table the session
    // minute is the plain minute of the day.
    int16_t m_anSession[kFmlSessionWords] = {};
    int16_t m_nSessionDelay = 0;  // minutes the security's quotes lag, with the table
    bool m_bSessionLoaded = false;
    bool m_bSessionValid = false;
    // Trading-signal records, one per bar, for signals to be recorded in and
    // queried from; not owned. Nothing in this system provides them, so every
    // context leaves it null.
    tag_SignalRecord* m_pSignals = nullptr;
    uint64_t m_nDataGeneration = 0;  // see BarColumn

private:
    struct SeriesBlock {
        bool bInUse;
        bool bPlanesSet;  // false: the planes read as the marker, whatever they hold
        int nCapacity;    // floats
        int nCleanBars;   // planes [n, 6n) do hold only the marker for n = this; -1 unknown
        float* pfData;    // behind the header, inside pfAlloc
        float* pfAlloc;
        SeriesBlock* pNext;
    };
    static SeriesBlock* BlockOf(const float* pf);
    SeriesBlock* TakeBlock();
    bool AllocArray(SeriesBlock* pBlock, int nCapacity);
    void FillNodeSeries(SeriesBlock* pBlock, bool bFillValues);
    void FreeSeriesPool();

    SeriesBlock* m_pPoolHead = nullptr;
    int64_t m_nPoolSize = 0;  // floats allocated in the pool

    // The bar columns: each owned, of m_anColumnCapacity[i] floats; the
    // filled ones (bit i of m_nColumnsFilled) hold the field of the bars
    // m_pColumnBars, m_nColumnBars of generation m_nColumnGeneration.
    float* m_apfColumns[kFmlBarColumns] = {};
    int m_anColumnCapacity[kFmlBarColumns] = {};
    uint32_t m_nColumnsFilled = 0;
    uint64_t m_nColumnGeneration = 0;
    const tag_BarRecord* m_pColumnBars = nullptr;
    int m_nColumnBars = 0;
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
