// The calculation object through which a chart runs indicator formulas over
// one security's bars: it takes the host's bar records, runs a formula by
// index or code name into the host's result buffers, and hands out those
// buffers from a process-wide pool. Used from one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>

#include "formula/CalcContext.h"
#include "formula/FormulaTypes.h"

#pragma pack(push, 1)
// One bar as a host hands it in (44 bytes), oldest first.
struct HostBarRecord {
    int64_t nDate;     // yyyymmdd
    int64_t nSeconds;  // time of day
    float fOpen;
    float fHigh;
    float fLow;
    float fClose;
    float fAmount;
    float fVolume;
    uint8_t abExtra[4];  // two 16-bit issue counts of an index, or a float
};
#pragma pack(pop)
static_assert(sizeof(HostBarRecord) == 44);

// Record kinds SetData keeps as they are, with their record sizes.
enum : int {
    kFmlDataCapital = 103,
    kFmlDataQuote = 104,
    kFmlDataSecurityInfo = 105,
};
constexpr int kFmlCapitalRecordBytes = 8;
constexpr int kFmlQuoteRecordBytes = 103;
constexpr int kFmlInfoRecordBytes = 201;
// Period kinds of bar data.
constexpr int kFmlLastBarPeriod = 24;

// The interface of a calculation object.
class CCalcBase {
public:
    virtual ~CCalcBase() = default;
    // Stores the security and converts the host's records (bar periods 0 to
    // 24: HostBarRecord; kinds 103 to 105 kept as they are); returns the
    // count. The buffer of the previous data is kept when the new data fits.
    virtual int SetData(const char* pszCode, int16_t nMarket, int16_t nPeriod, const void* pRecords,
                        int32_t nCount, uint8_t nHostFlag) = 0;
    // Runs formula nIndex of the group into ppOutputs (kFmlMaxLines entries,
    // null or buffers from AllocResult); 0 success, -1 failure, 0 with the
    // not-found flag for a negative index.
    virtual int CalcByIndex(uint8_t nGroup, int32_t nIndex, float** ppOutputs, int32_t nExtra) = 0;
    // Runs the first formula of group 0 whose code name is pszCode exactly; 0
    // with the not-found flag for a null, empty or unknown name.
    virtual int CalcByName(const char* pszCode, float** ppOutputs, int32_t nExtra) = 0;
    // The converted records, or null before a SetData that kept any.
    virtual const void* GetDataBuffer() const = 0;
    // A zeroed result buffer of 6 x nBars + 2 floats from the process-wide
    // pool; null for a negative count or when memory runs out.
    virtual float* AllocResult(int32_t nBars) = 0;
    // Gives a buffer of AllocResult back; nothing for null or unknown ones.
    virtual void FreeResult(float* pfResult) = 0;
};

class CIndexCalc : public CCalcBase {
public:
    // nMode is the value the host gave CreateIndexCalc (the charts pass 1).
    explicit CIndexCalc(int32_t nMode);
    ~CIndexCalc() override;
    CIndexCalc(const CIndexCalc&) = delete;
    CIndexCalc& operator=(const CIndexCalc&) = delete;

    int SetData(const char* pszCode, int16_t nMarket, int16_t nPeriod, const void* pRecords,
                int32_t nCount, uint8_t nHostFlag) override;
    int CalcByIndex(uint8_t nGroup, int32_t nIndex, float** ppOutputs, int32_t nExtra) override;
    int CalcByName(const char* pszCode, float** ppOutputs, int32_t nExtra) override;
    const void* GetDataBuffer() const override { return m_bHasData ? m_pData : nullptr; }
    float* AllocResult(int32_t nBars) override;
    void FreeResult(float* pfResult) override;

    // 1 after a run asked for a formula that does not exist, else 0.
    int GetNotFound() const { return m_nNotFound; }

private:
    int Run(int nGroup, int nIndex, float** ppOutputs, int32_t nExtra);
    // A data buffer of at least nBytes: the one held when it is large enough.
    bool ReserveData(size_t nBytes);

    CCalcContext m_context;
    void* m_pData = nullptr;  // owned; reused by SetData while the data fit
    size_t m_nDataCapacity = 0;
    bool m_bHasData = false;     // the last SetData kept records
    uint64_t m_nGeneration = 0;  // numbers the data of the last SetData
    int16_t m_nPeriod = -1;
    int32_t m_nCount = 0;
    char m_acCode[kFmlCodeChars + 1] = {};
    int16_t m_nMarket = 0;
    int32_t m_nHostFlag = 0;
    int32_t m_nMode = 0;
    int32_t m_nNotFound = 0;
};

// The process-wide pool of result buffers behind AllocResult and FreeResult.
float* FmlAllocResult(int32_t nBars);
void FmlFreeResult(float* pfResult);
// Frees every block (the engine interface's destructor); buffers handed out
// must have been given back.
void FmlFreeResultPool();
int FmlResultPoolBlockCount();
// Capacity in floats of block n, or -1.
int FmlResultPoolBlockCapacity(int n);
