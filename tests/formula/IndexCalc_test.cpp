#include "formula/IndexCalc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "BuiltinTexts.h"
#include "CalcFixture.h"

namespace {

// Closes of a random walk, with a few gaps when asked.
std::vector<float> Walk(size_t n, unsigned nSeed) {
    std::mt19937 rng(nSeed);
    std::uniform_real_distribution<float> step(-0.5f, 0.5f);
    std::vector<float> closes;
    float f = 20.0f;
    for (size_t i = 0; i < n; ++i) {
        f += step(rng);
        if (f < 1.0f) f = 1.0f;
        closes.push_back(f);
    }
    return closes;
}

// The plain average of the last n closes, written out independently.
std::vector<float> ReferenceMa(const std::vector<float>& x, int n) {
    std::vector<float> y(x.size(), Invalid());
    for (size_t i = n - 1; i < x.size(); ++i) {
        float fSum = 0.0f;
        for (int k = 0; k < n; ++k)
            fSum += x[i - k];
        y[i] = fSum / static_cast<float>(n);
    }
    return y;
}

std::vector<float> ReferenceEma(const std::vector<float>& x, int n) {
    std::vector<float> y(x.size());
    y[0] = x[0];
    for (size_t i = 1; i < x.size(); ++i)
        y[i] = (y[i - 1] * static_cast<float>(n - 1) + 2.0f * x[i]) / static_cast<float>(n + 1);
    return y;
}

class IndexCalcTest : public CalcFixture {};

TEST_F(IndexCalcTest, MovingAverageMatchesAnIndependentReference) {
    std::vector<float> closes = Walk(300, 1);
    tag_INDEXINFO* pRecord = AddFormula("MA5:MA(CLOSE,N);", {"N"});
    SetParam(pRecord, 0, "N", 1, 250, 5, 5);
    CalcRun run = RunIndex(kFmlGroupIndicator, pRecord->nIndexNo, DayBars(closes), 4);
    ASSERT_EQ(run.nResult, 0);
    std::vector<float> expected = ReferenceMa(closes, 5);
    std::vector<float> values = run.Values(0);
    for (size_t i = 0; i < closes.size(); ++i) {
        SCOPED_TRACE(i);
        if (i < 4) {
            EXPECT_FALSE(FmlIsValid(values[i]));
        } else {
            EXPECT_FLOAT_EQ(values[i], expected[i]);
        }
    }
    // A plain line: drawing kind 0, one plane, planes left at the marker.
    const std::vector<float>& line = run.lines[0];
    EXPECT_EQ(line[6 * closes.size()], 0.0f);
    EXPECT_EQ(line[6 * closes.size() + 1], 1.0f);
    EXPECT_FALSE(FmlIsValid(line[closes.size() + 7]));
}

TEST_F(IndexCalcTest, MacdMatchesAnIndependentReference) {
    const BuiltinText* pMacd = nullptr;
    for (const BuiltinText& text : BuiltinTexts()) {
        if (std::string(text.pszCode) == "MACD") pMacd = &text;
    }
    ASSERT_NE(pMacd, nullptr);
    tag_INDEXINFO* pRecord = Add(kFmlGroupIndicator, "MACD", pMacd->pszText, pMacd->params);
    SetParam(pRecord, 0, "SHORT", 2, 200, 12, 12);
    SetParam(pRecord, 1, "LONG", 2, 200, 26, 26);
    SetParam(pRecord, 2, "MID", 2, 200, 9, 9);
    std::vector<float> closes = Walk(500, 2);
    CalcRun run = RunIndex(kFmlGroupIndicator, pRecord->nIndexNo, DayBars(closes), 4);
    ASSERT_EQ(run.nResult, 0);
    ASSERT_EQ(pRecord->nLineNum, 3);

    std::vector<float> fast = ReferenceEma(closes, 12);
    std::vector<float> slow = ReferenceEma(closes, 26);
    std::vector<float> dif(closes.size());
    for (size_t i = 0; i < closes.size(); ++i)
        dif[i] = fast[i] - slow[i];
    std::vector<float> dea = ReferenceEma(dif, 9);
    for (size_t i = 0; i < closes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(run.Values(0)[i], dif[i]);
        EXPECT_FLOAT_EQ(run.Values(1)[i], dea[i]);
        EXPECT_FLOAT_EQ(run.Values(2)[i], (dif[i] - dea[i]) * 2.0f);
    }
    // The fourth host buffer stays as the host left it.
    EXPECT_EQ(run.lines[3][0], 0.0f);
}

TEST_F(IndexCalcTest, SetDataConvertsHostBars) {
    CIndexCalc calc(1);
    tag_HostBarRecord host = {};
    host.nDate = 20240131;
    host.nSeconds = 34200;
    host.fOpen = 1;
    host.fHigh = 2;
    host.fLow = 0.5f;
    host.fClose = 1.5f;
    host.fAmount = 300;
    host.fVolume = 200;
    host.abExtra[0] = 0x2C;  // 812 and 1040
    host.abExtra[1] = 0x03;
    host.abExtra[2] = 0x10;
    host.abExtra[3] = 0x04;
    EXPECT_EQ(calc.SetData("600000", 1, 4, &host, 1, 0), 1);
    const auto* pBar = static_cast<const tag_BarRecord*>(calc.GetDataBuffer());
    ASSERT_NE(pBar, nullptr);
    EXPECT_EQ(uint16_t{pBar->nYear}, 2024);
    EXPECT_EQ(pBar->nMonth, 1);
    EXPECT_EQ(pBar->nDay, 31);
    EXPECT_EQ(pBar->nHour, 9);
    EXPECT_EQ(pBar->nMinute, 30);
    EXPECT_EQ(pBar->nSecond, 0);
    EXPECT_EQ(float{pBar->fClose}, 1.5f);
    EXPECT_EQ(float{pBar->fVolume}, 200.0f);
    EXPECT_EQ(std::memcmp(pBar->abExtra, host.abExtra, 4), 0);

    // Dates and times out of any range convert without trouble.
    host.nDate = INT64_MIN / 2;
    host.nSeconds = -1;
    EXPECT_EQ(calc.SetData("600000", 1, 4, &host, 1, 0), 1);
}

TEST_F(IndexCalcTest, RunsFailWithoutUsableBars) {
    tag_INDEXINFO* pRecord = AddFormula("X:CLOSE;");
    std::vector<tag_HostBarRecord> host = ToHost(DayBars({1, 2, 3}));
    std::vector<float> line(FmlSeriesFloats(3));
    float* apOutputs[kFmlMaxLines] = {line.data()};
    struct Case {
        int nPeriod;
        int nCount;
        int nResult;
    };
    const Case cases[] = {
        {30, 3, -1},   // not a period kind: no data buffer
        {4, 0, -1},    // no bars
        {105, 3, -1},  // security records, not bars
        {4, 3, 0},
    };
    std::vector<uint8_t> infos(3 * kFmlInfoRecordBytes, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nPeriod);
        CIndexCalc calc(1);
        const void* pRecords = c.nPeriod == kFmlDataSecurityInfo
                                   ? static_cast<const void*>(infos.data())
                                   : static_cast<const void*>(host.data());
        EXPECT_EQ(calc.SetData("600000", 1, static_cast<int16_t>(c.nPeriod), pRecords, c.nCount, 0),
                  c.nCount);
        EXPECT_EQ(calc.GetDataBuffer() != nullptr, c.nPeriod != 30);
        EXPECT_EQ(calc.CalcByIndex(0, pRecord->nIndexNo, apOutputs, 0), c.nResult);
        EXPECT_EQ(calc.GetNotFound(), 0);
    }
    CIndexCalc calc(1);
    EXPECT_EQ(calc.CalcByIndex(0, 0, apOutputs, 0), -1);  // before any SetData
}

TEST_F(IndexCalcTest, MissingFormulasSetTheNotFoundFlag) {
    Add(kFmlGroupIndicator, "BOLL", "MID:MA(CLOSE,20);");
    std::vector<tag_HostBarRecord> host = ToHost(DayBars({1, 2, 3}));
    CIndexCalc calc(1);
    calc.SetData("600000", 1, 4, host.data(), 3, 0);
    std::vector<float> line(FmlSeriesFloats(3));
    float* apOutputs[kFmlMaxLines] = {line.data()};

    EXPECT_EQ(calc.CalcByIndex(0, -1, apOutputs, 0), 0);
    EXPECT_EQ(calc.GetNotFound(), 1);
    EXPECT_EQ(calc.CalcByIndex(0, 5, apOutputs, 0), -1);  // no such record: a failure
    EXPECT_EQ(calc.GetNotFound(), 0);
    for (const char* pszName : {"boll", "", "NONE"}) {
        EXPECT_EQ(calc.CalcByName(pszName, apOutputs, 0), 0);
        EXPECT_EQ(calc.GetNotFound(), 1);
    }
    EXPECT_EQ(calc.CalcByName(nullptr, apOutputs, 0), 0);
    EXPECT_EQ(calc.GetNotFound(), 1);
    EXPECT_EQ(calc.CalcByName("BOLL", apOutputs, 0), 0);
    EXPECT_EQ(calc.GetNotFound(), 0);
}

TEST_F(IndexCalcTest, ResultBuffersComeFromAPool) {
    FmlFreeResultPool();
    CIndexCalc calc(1);
    float* pf = calc.AllocResult(100);
    ASSERT_NE(pf, nullptr);
    EXPECT_EQ(FmlResultPoolBlockCapacity(0), 602);
    for (int i = 0; i < 602; ++i)
        ASSERT_EQ(pf[i], 0.0f);
    pf[5] = 1.0f;
    calc.FreeResult(pf);
    EXPECT_EQ(calc.AllocResult(100), pf);  // reused, zeroed again
    EXPECT_EQ(pf[5], 0.0f);
    calc.FreeResult(pf);
    float* pfLarge = calc.AllocResult(700);
    ASSERT_NE(pfLarge, nullptr);
    EXPECT_EQ(FmlResultPoolBlockCapacity(0), 4302);
    float* pfSecond = calc.AllocResult(10);  // every block in use: a new exact one
    EXPECT_EQ(FmlResultPoolBlockCapacity(1), 62);
    calc.FreeResult(nullptr);
    float fUnknown = 0;
    calc.FreeResult(&fUnknown);
    EXPECT_EQ(FmlResultPoolBlockCount(), 2);
    EXPECT_EQ(calc.AllocResult(-1), nullptr);
    calc.FreeResult(pfLarge);
    calc.FreeResult(pfSecond);
    FmlFreeResultPool();
    EXPECT_EQ(FmlResultPoolBlockCount(), 0);
}

TEST_F(IndexCalcTest, ExtraValueAndModeReachTheContext) {
    // Through a native formula, which sees the context as it runs.
    static int32_t s_nExtra = 0;
    static int32_t s_nMode = 0;
    FmlSetNativeImpl("PEEK", 0, [](CCalcContext* p) {
        s_nExtra = p->m_nExtra;
        s_nMode = p->m_nMode;
    });
    tag_INDEXINFO* pRecord = AddNative("PEEK", {"P"});
    CIndexCalc calc(7);
    std::vector<tag_HostBarRecord> host = ToHost(DayBars({1, 2}));
    calc.SetData("600000", 1, 4, host.data(), 2, 0);
    float* apOutputs[kFmlMaxLines] = {};
    EXPECT_EQ(calc.CalcByIndex(0, pRecord->nIndexNo, apOutputs, 42), 0);
    EXPECT_EQ(s_nExtra, 42);
    EXPECT_EQ(s_nMode, 7);
    FmlSetNativeImpl("PEEK", 0, nullptr);
}

}  // namespace
