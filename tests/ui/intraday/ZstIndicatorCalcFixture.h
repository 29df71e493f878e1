// What the indicator tests of the intraday chart share: a day of 240
// minutes fed through the view's intake, a wrapper around the engine's
// calls that counts them and keeps the records handed in (it forwards every
// call to the real engine), user formulas compiled by the engine from small
// texts, and the engine run directly over the same records.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "formula/FormulaTypes.h"
#include "formula/IndexCalc.h"
#include "formula/MainCalcInterface.h"
#include "tests/ui/intraday/ZstViewFixture.h"
#include "ui/config/CustomSetting.h"
#include "ui/intraday/EQimZstView.h"
#include "ui/intraday/ZstIndicatorCalc.h"

// Counts the engine calls of the view's runs and keeps what SetData got.
struct ZstCallCounts {
    int nCallbacks = 0;
    int nCreated = 0;
    int nReleased = 0;
    int nSetData = 0;
    int nAlloc = 0;
    int nFree = 0;
    std::vector<int32_t> calcIndexes;  // CalcByIndex's formula indexes in order
    std::vector<uint8_t> records;      // the last SetData's records
    int32_t nRecordCount = 0;
    int16_t nPeriod = -1;
    std::string code;
    int16_t nMarket = -1;
};

class ZstCountingCalc : public CCalcBase {
public:
    ZstCountingCalc(CCalcBase* pInner, ZstCallCounts& counts) : m_pInner(pInner), m_c(counts) {}
    int SetData(const char* pszCode, int16_t nMarket, int16_t nPeriod, const void* pRecords,
                int32_t nCount, uint8_t nHostFlag) override {
        ++m_c.nSetData;
        m_c.code = pszCode;
        m_c.nMarket = nMarket;
        m_c.nPeriod = nPeriod;
        m_c.nRecordCount = nCount;
        const auto* p = static_cast<const uint8_t*>(pRecords);
        m_c.records.assign(p, p + static_cast<size_t>(nCount) * sizeof(HostBarRecord));
        return m_pInner->SetData(pszCode, nMarket, nPeriod, pRecords, nCount, nHostFlag);
    }
    int CalcByIndex(uint8_t nGroup, int32_t nIndex, float** ppOutputs, int32_t nExtra) override {
        m_c.calcIndexes.push_back(nIndex);
        return m_pInner->CalcByIndex(nGroup, nIndex, ppOutputs, nExtra);
    }
    int CalcByName(const char* pszCode, float** ppOutputs, int32_t nExtra) override {
        return m_pInner->CalcByName(pszCode, ppOutputs, nExtra);
    }
    const void* GetDataBuffer() const override { return m_pInner->GetDataBuffer(); }
    float* AllocResult(int32_t nBars) override {
        ++m_c.nAlloc;
        return m_pInner->AllocResult(nBars);
    }
    void FreeResult(float* pfResult) override {
        ++m_c.nFree;
        m_pInner->FreeResult(pfResult);
    }
    CCalcBase* m_pInner;

private:
    ZstCallCounts& m_c;
};

class ZstCountingEngine : public ZstCalcEngine {
public:
    explicit ZstCountingEngine(CMainCalcInterface* pCalc) : ZstCalcEngine(pCalc) {}
    void SetDataCallback(FMLDATACALLBACK pfn) override {
        ++counts.nCallbacks;
        ZstCalcEngine::SetDataCallback(pfn);
    }
    CCalcBase* CreateIndexCalc(int32_t nMode) override {
        ++counts.nCreated;
        CCalcBase* pInner = ZstCalcEngine::CreateIndexCalc(nMode);
        return pInner ? new ZstCountingCalc(pInner, counts) : nullptr;
    }
    void ReleaseIndexCalc(CCalcBase** ppCalc) override {
        ++counts.nReleased;
        auto* pCounting = static_cast<ZstCountingCalc*>(*ppCalc);
        ZstCalcEngine::ReleaseIndexCalc(&pCounting->m_pInner);
        delete pCounting;
        *ppCalc = nullptr;
    }
    ZstCallCounts counts;
};

// The day: minute 9:30 onwards, 120 in the morning and 120 after 13:00.
// The first minute has no volume; with bMidGap one mid-day minute has
// neither volume nor price.
std::vector<Minute_Unit> ZstCalcDay(bool bMidGap);
EQimSinHqInfo ZstCalcQuote(int32_t nSetcode, const char* pszCode);

// The engine's output lines of a formula run directly over the records:
// plane 0 of every line.
std::vector<std::vector<float>> ZstRunDirect(CMainCalcInterface& calc, const std::string& code,
                                             int16_t nMarket, const std::vector<uint8_t>& records,
                                             int32_t n, const tag_INDEXINFO& formula);

// A user formula compiled by the engine; its index, -1 when refused.
int32_t ZstAddUserFormula(CMainCalcInterface& calc, const char* pszCode, const char* pszText);

// Both missing, or both the same value.
inline bool ZstSameValue(float a, float b) {
    if (!FmlIsValid(a) || !FmlIsValid(b)) return !FmlIsValid(a) && !FmlIsValid(b);
    return a == b;
}

class ZstCalcTest : public ZstViewTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The pane takes the formula of that code name (index and caption).
    void Give(int32_t nPane, const char* pszCode);
    int32_t IndexOf(const char* pszCode);
    // The view of a stock of market 0 fed with the day.
    void Feed(bool bMidGap = true);

    CMainCalcInterface& Calc() { return *view->m_tcalc; }

    tk::TRef<EQimZstView> view;
    ZstCountingEngine* engine = nullptr;
    std::vector<Minute_Unit> minutes;
    EQimSinHqInfo quote;

private:
    std::unique_ptr<ZstCountingEngine> m_pEngine;
    int32_t m_nFtNum = 0;
    int32_t m_nGgFtNum = 0;
};
