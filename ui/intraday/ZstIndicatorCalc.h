// The intraday chart's side of the formula engine: the host-data callback
// the chart installs before each indicator run, the process-wide quote
// snapshot it answers from with its lock, the wrapper through which a run
// makes its engine calls, and the conversion of the engine's floats to the
// integers the result records carry.
//
// Threads: the callback runs on the thread of the indicator run (the main
// thread); the snapshot may be replaced from any thread. It is read and
// replaced only under zstCalcSnapshotLock, and the record it points to is
// never changed once it is in the slot.
#pragma once

#include <cstdint>
#include <memory>

#include "base/sys/ThreadSafety.h"
#include "formula/HostData.h"

#include <string>
#include <vector>

#include "ui/quote/ZbUnit.h"

class CCalcBase;
class CMainCalcInterface;
class EQimSinHqInfo;
struct tag_INDEXINFO;

// The chart's answer to the engine's host requests (the FMLDATACALLBACK
// arguments: code, market, kind, buffer, count, from, to, period, and for
// kind 103 the list of bar dates). Answers kinds 102 to 105, 120 and 121 for
// the security of the snapshot with 1; everything else with 0, the buffer
// untouched.
int32_t ZstCalcDataCallback(const char* pszCode, int16_t nMarket, int16_t nKind, void* pBuffer,
                            int32_t nCount, uint64_t nFrom, uint64_t nTo, uint8_t nPeriod,
                            uintptr_t nDates);

// The lock of the snapshot slot; it lives as long as the process.
CMutex& zstCalcSnapshotLock();
// The snapshot slot, shared by every intraday chart of the process (the
// last writer wins); empty at start. Read or replace it only while holding
// zstCalcSnapshotLock.
std::shared_ptr<const EQimSinHqInfo>& zstCalcQuoteSnapshot() REQUIRES(zstCalcSnapshotLock());
// Replaces (null: empties) the slot under its lock.
void ZstSetCalcSnapshot(std::shared_ptr<const EQimSinHqInfo> pInfo);

// The engine calls of one indicator run. The plain object forwards to the
// engine facade; a test derives from it to count the calls and forwards too.
class ZstCalcEngine {
public:
    explicit ZstCalcEngine(CMainCalcInterface* pCalc) : m_pCalc(pCalc) {}
    virtual ~ZstCalcEngine() = default;
    ZstCalcEngine(const ZstCalcEngine&) = delete;
    ZstCalcEngine& operator=(const ZstCalcEngine&) = delete;

    virtual void SetDataCallback(FMLDATACALLBACK pfnCallback);
    virtual CCalcBase* CreateIndexCalc(int32_t nMode);
    virtual void ReleaseIndexCalc(CCalcBase** ppCalc);
    CMainCalcInterface* Calc() const { return m_pCalc; }

private:
    CMainCalcInterface* m_pCalc;
};

// A float of a result plane as an int: NaN and the engine's invalid marker
// give 0; other values are cut toward zero and held within the int range.
int32_t ZstFloatToInt(float f);
// The same into 0 … 2^32 - 1 (a rectangle's per-mille edges).
uint32_t ZstFloatToUint(float f);

// The snapshot's answer to the engine's quote kinds that both charts give
// alike (102, 104, 105, 120, 121): the buffer filled and 1; 0 for another
// kind, the buffer untouched. The caller has matched the security.
int32_t ZstAnswerQuoteKind(const EQimSinHqInfo& q, int16_t nKind, void* pBuffer);

// The formula of group 0 whose code name is the UTF-8 name (null when
// none or the name is empty).
const tag_INDEXINFO* ZstFindFormula(const CMainCalcInterface* pCalc, const std::string& name);

// The outputs of one formula run (buffers of 6 × n + 2 floats, one per
// output line) as drawing records into the first n units of the list; the
// icon kind of kind 3 is read at bar nIconPos (none outside 0 … n - 1).
void ZstProcessOutputs(CMainCalcInterface* pCalc, const tag_INDEXINFO* pFormula,
                       float* const* ppOut, int32_t n, int32_t nIconPos,
                       std::vector<zb_Unit>& list);
