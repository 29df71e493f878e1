#include "formula/IndexCalc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "BuiltinTexts.h"
#include "CalcDigests.h"
#include "CalcFixture.h"
#include "formula/FuncTable.h"
#include "formula/Periods.h"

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
    HostBarRecord host = {};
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

TEST_F(IndexCalcTest, SetDataKeepsItsBufferWhileTheDataFit) {
    tag_INDEXINFO* pRecord = AddFormula("X:CLOSE*2;");
    std::vector<HostBarRecord> host = ToHost(DayBars({1, 2, 3, 4}));
    std::vector<float> line(FmlSeriesFloats(4));
    float* apOutputs[kFmlMaxLines] = {line.data()};
    CIndexCalc calc(1);
    ASSERT_EQ(calc.SetData("600000", 1, 4, host.data(), 4, 0), 4);
    const void* pFirst = calc.GetDataBuffer();
    ASSERT_NE(pFirst, nullptr);

    // Fewer bars: the same buffer, the record after the last zero again.
    ASSERT_EQ(calc.SetData("600000", 1, 4, host.data() + 2, 2, 0), 2);
    EXPECT_EQ(calc.GetDataBuffer(), pFirst);
    const auto* pBars = static_cast<const tag_BarRecord*>(calc.GetDataBuffer());
    EXPECT_EQ(float{pBars[0].fClose}, 3.0f);
    EXPECT_EQ(float{pBars[1].fClose}, 4.0f);
    tag_BarRecord zero = {};
    EXPECT_EQ(std::memcmp(&pBars[2], &zero, sizeof(zero)), 0);
    ASSERT_EQ(calc.CalcByIndex(0, pRecord->nIndexNo, apOutputs, 0), 0);
    EXPECT_EQ(line[1], 8.0f);

    // No records, then kinds that keep no data: nothing to read or run.
    ASSERT_EQ(calc.SetData("600000", 1, 4, nullptr, 3, 0), 3);
    EXPECT_EQ(std::memcmp(calc.GetDataBuffer(), std::vector<uint8_t>(4 * 35).data(), 4 * 35), 0);
    calc.SetData("600000", 1, 30, host.data(), 4, 0);
    EXPECT_EQ(calc.GetDataBuffer(), nullptr);
    EXPECT_EQ(calc.CalcByIndex(0, pRecord->nIndexNo, apOutputs, 0), -1);

    // More bars than ever: a larger buffer, and the runs go on.
    std::vector<HostBarRecord> more = ToHost(DayBars(std::vector<float>(100, 5.0f)));
    ASSERT_EQ(calc.SetData("600000", 1, 4, more.data(), 100, 0), 100);
    std::vector<float> wide(FmlSeriesFloats(100));
    apOutputs[0] = wide.data();
    ASSERT_EQ(calc.CalcByIndex(0, pRecord->nIndexNo, apOutputs, 0), 0);
    EXPECT_EQ(wide[99], 10.0f);
}

TEST_F(IndexCalcTest, BarFieldsFollowEachSetDataIntoTheSameBuffer) {
    // The fields read once are kept for later runs over the same data; new
    // data of the same size lands in the same buffer and must be read anew,
    // field by field, also by a second calculation object.
    tag_INDEXINFO* pRecord = AddFormula(
        "X0:OPEN;X1:HIGH;X2:LOW;X3:CLOSE;X4:VOL;X5:AMOUNT;X6:CLOSE+OPEN;X7:MA(CLOSE,2);");
    auto bars = [](float fBase) {
        std::vector<tag_BarRecord> set = DayBars({fBase, fBase + 1, fBase + 2});
        for (size_t i = 0; i < set.size(); ++i) {
            set[i].fOpen = fBase + 10 + static_cast<float>(i);
            set[i].fHigh = fBase + 20;
            set[i].fLow = fBase - 1;
            set[i].fVolume = 100 * fBase;
            set[i].fAmount = 1000 * fBase;
        }
        return set;
    };
    CIndexCalc calc(1);
    CIndexCalc other(1);
    std::vector<std::vector<float>> lines(8, std::vector<float>(FmlSeriesFloats(3)));
    float* apOutputs[kFmlMaxLines] = {};
    for (size_t j = 0; j < lines.size(); ++j)
        apOutputs[j] = lines[j].data();
    for (float fBase : {5.0f, 7.0f, 7.0f, 5.0f}) {
        SCOPED_TRACE(fBase);
        std::vector<HostBarRecord> host = ToHost(bars(fBase));
        ASSERT_EQ(calc.SetData("600000", 1, 4, host.data(), 3, 0), 3);
        for (int nRun = 0; nRun < 2; ++nRun) {
            ASSERT_EQ(calc.CalcByIndex(0, pRecord->nIndexNo, apOutputs, 0), 0);
            EXPECT_EQ(lines[0][2], fBase + 12);
            EXPECT_EQ(lines[1][2], fBase + 20);
            EXPECT_EQ(lines[2][2], fBase - 1);
            EXPECT_EQ(lines[3][2], fBase + 2);
            EXPECT_EQ(lines[4][2], fBase);  // hands of 100 shares
            EXPECT_EQ(lines[5][2], 1000 * fBase);
            EXPECT_EQ(lines[6][2], fBase + 2 + fBase + 12);
            EXPECT_EQ(lines[7][2], fBase + 1.5f);
        }
        std::vector<HostBarRecord> shifted = ToHost(bars(fBase + 100));
        ASSERT_EQ(other.SetData("600000", 1, 4, shifted.data(), 3, 0), 3);
        ASSERT_EQ(other.CalcByIndex(0, pRecord->nIndexNo, apOutputs, 0), 0);
        EXPECT_EQ(lines[3][2], fBase + 102);
    }
}

TEST_F(IndexCalcTest, RunsFailWithoutUsableBars) {
    tag_INDEXINFO* pRecord = AddFormula("X:CLOSE;");
    std::vector<HostBarRecord> host = ToHost(DayBars({1, 2, 3}));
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
    std::vector<HostBarRecord> host = ToHost(DayBars({1, 2, 3}));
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
    std::vector<HostBarRecord> host = ToHost(DayBars({1, 2}));
    calc.SetData("600000", 1, 4, host.data(), 2, 0);
    float* apOutputs[kFmlMaxLines] = {};
    EXPECT_EQ(calc.CalcByIndex(0, pRecord->nIndexNo, apOutputs, 42), 0);
    EXPECT_EQ(s_nExtra, 42);
    EXPECT_EQ(s_nMode, 7);
    FmlSetNativeImpl("PEEK", 0, nullptr);
}

// The differential run: every built-in formula text, and texts that take the
// interpreter's buffer paths (variables read more than once, in-place repairs
// of an argument, drawings passed through operators, lazy branches,
// references, periods, foreign securities), over bar sets with gaps, markers
// and NaN. Every host buffer must match, bit for bit, the digest recorded from
// the engine in CalcDigests.h. Setting QIM_WRITE_CALC_DIGESTS to a file name
// writes that header anew from the engine under test.
const BuiltinText kBufferPathTexts[] = {
    {"D1", {}, "A:=CLOSE;B:=A*2;X:A+B;Y:MA(A,3)-B;Z:A;", {}},
    {"D2", {}, "W:=CLOSE;P:WMA(W,4);Q:W;R:MEMA(W,3)+EXPMEMA(W,3);S:W-P;", {}},
    {"D3", {}, "X:WMA(CLOSE,3)+WMA(CLOSE,3);Y:MEMA(OPEN,4);", {}},
    {"D4", {}, "X:DRAWTEXT(CLOSE>OPEN,LOW,'up')+1;Y:2*STICKLINE(CLOSE>OPEN,OPEN,CLOSE,1,0);", {}},
    {"D5", {}, "X:IFC(CLOSE>OPEN,MA(CLOSE,3),EMA(CLOSE,4));Y:IFC(CLOSE<OPEN,HIGH,LOW)+X;", {}},
    {"D6", {}, "X:CLOSE#WEEK;Y:VOL#MONTH+HIGH#WEEK;Z:MA(CLOSE,3)#WEEK;U:LOW#DAY;", {}},
    {"D7", {}, "X:MACD.DEA+MA.MA2;Y:MA.MA1#WEEK;Z:\"SZ000001$CLOSE\";U:\"SZ000001$MA.MA3\";", {}},
    {"D8",
     {},
     "X:CLOSE/OPEN;Y:(HIGH-LOW)/(CLOSE-OPEN);Z:CLOSE OR OPEN;U:VOL AND AMOUNT;"
     "X2:CLOSE=OPEN;X3:CLOSE<>OPEN;",
     {}},
    {"D9", {}, "X:2/0;Y:1 OR 0;Z:5>3;U:7/2;X2:3=3;", {}},
    {"D10", {}, "A:=MA(CLOSE,2);B:A;X:A;D:=B+X;E:D*D;F:D;", {}},
    {"D11", {}, "X:-CLOSE+OPEN;Y:OPEN-(-CLOSE);Z:-MA(CLOSE,3);", {}},
    {"D12",
     {},
     "X:SMA(CLOSE,5,1);Y:TMA(CLOSE,0.5,0.5);Z:AMA(CLOSE,0.3);U:DMA(CLOSE,0.2);"
     "X2:XMA(CLOSE,5);W:EXPMA(VOL,6);",
     {}},
};

constexpr int kDigestLines = 8;
constexpr float kDigestParams[] = {5, 10, 20, 3, 9, 12, 26};

// A bar set: n bars of the period from a seeded random walk, each field at
// the marker or NaN now and then, and the first nLeadGap closes missing.
std::vector<tag_BarRecord> DamagedBars(int n, uint32_t nSeed, int nPeriod, int nLeadGap) {
    std::mt19937 rng(nSeed);
    auto unit = [&] { return static_cast<float>(rng() / 4294967296.0); };
    std::vector<tag_BarRecord> bars;
    float fClose = 20.0f;
    for (int i = 0; i < n; ++i) {
        fClose += unit() - 0.5f;
        if (fClose < 1.0f) fClose = 1.0f;
        int nDay = nPeriod == kFmlPeriodDay ? i : i / 48;
        int nDate = 20240101 + (nDay / 28 % 12) * 100 + nDay % 28 + nDay / 336 * 10000;
        int nMinutes = 9 * 60 + 35 + (nPeriod == kFmlPeriodDay ? 0 : i % 48 * 5);
        // Drawn one by one: the order of calls inside one argument list is
        // the compiler's, and the recorded digests drew the last one first.
        const float fLast = 1000.0f + 9000.0f * unit();
        const float fFirst = 100.0f + 900.0f * unit();
        tag_BarRecord bar =
            MakeBar(nDate, nMinutes / 60 * 100 + nMinutes % 60, fClose, fFirst, fLast);
        float fOpen = fClose + unit() - 0.5f;
        float afFields[6] = {fOpen,
                             std::max(fOpen, fClose) + unit(),
                             std::min(fOpen, fClose) - unit(),
                             fClose,
                             bar.fAmount,
                             bar.fVolume};
        for (float& f : afFields) {
            float fDamage = unit();
            if (fDamage < 0.04f) {
                f = Invalid();
            } else if (fDamage < 0.07f) {
                f = kNaN;
            }
        }
        if (i < nLeadGap) afFields[3] = Invalid();
        bar.fOpen = afFields[0];
        bar.fHigh = afFields[1];
        bar.fLow = afFields[2];
        bar.fClose = afFields[3];
        bar.fAmount = afFields[4];
        bar.fVolume = afFields[5];
        bars.push_back(bar);
    }
    return bars;
}

struct DigestBarSet {
    std::vector<tag_BarRecord> bars;
    int nPeriod;
};

std::vector<DigestBarSet> DigestBarSets() {
    std::vector<DigestBarSet> sets = {
        {DamagedBars(300, 1, kFmlPeriodDay, 7), kFmlPeriodDay},
        {DamagedBars(120, 2, kFmlPeriodMin5, 0), kFmlPeriodMin5},
        {DamagedBars(1, 3, kFmlPeriodDay, 0), kFmlPeriodDay},
        {DamagedBars(5, 4, kFmlPeriodDay, 5), kFmlPeriodDay},
    };
    for (tag_BarRecord& bar : sets[3].bars) {
        bar.fOpen = bar.fHigh = Invalid();
        bar.fLow = bar.fVolume = bar.fAmount = kNaN;
    }
    return sets;
}

// Takes out for its lifetime every library routine that was not installed
// when the digests were recorded, so that they keep their meaning as the
// library grows.
class LibraryAsRecorded {
public:
    LibraryAsRecorded() {
        for (int i = 0; i < kFmlLibraryCount; ++i) {
            const tag_FuncEntry* pEntry = FmlGetFunction(i);
            if (pEntry->pfnImpl == nullptr ||
                std::find(std::begin(kCalcDigestLibrary), std::end(kCalcDigestLibrary),
                          pEntry->nId) != std::end(kCalcDigestLibrary)) {
                continue;
            }
            m_saved.push_back({pEntry->nId, pEntry->pfnImpl, FmlGetImplTraits(pEntry)});
            FmlSetFunctionImpl(pEntry->nId, nullptr);
        }
    }
    ~LibraryAsRecorded() {
        for (const Saved& saved : m_saved)
            FmlSetFunctionImpl(saved.nId, saved.pfnImpl, saved.nTraits);
    }
    LibraryAsRecorded(const LibraryAsRecorded&) = delete;
    LibraryAsRecorded& operator=(const LibraryAsRecorded&) = delete;

private:
    struct Saved {
        int32_t nId;
        FMLFUNCIMPL pfnImpl;
        uint32_t nTraits;
    };
    std::vector<Saved> m_saved;
};

// The SAR line that GSTQ reads: a stand-in computed from the lows.
void StandInSar(CCalcContext* p) {
    for (int i = 0; i < p->m_nBarCount; ++i) {
        float fLow = p->m_pBars[i].fLow;
        if (FmlIsValid(fLow)) p->m_apNativeOut[0][i] = fLow * 0.97f + p->m_afNativePara[0];
    }
}

// The code as a string literal: bytes past ASCII (GBK names) as octal escapes,
// so the header is valid in any source encoding.
std::string CodeLiteral(const char* pszCode) {
    std::string strOut = "\"";
    for (const char* p = pszCode; *p; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c < 0x80) {
            strOut += *p;
            continue;
        }
        char acEscape[8];
        std::snprintf(acEscape, sizeof(acEscape), "\\%03o", c);
        strOut += acEscape;
    }
    return strOut + "\"";
}

std::string WriteDigestHeader(const std::vector<CalcDigest>& digests) {
    std::string strOut =
        "// Digests of every host buffer of the differential run in IndexCalc_test.cpp,\n"
        "// written by it with QIM_WRITE_CALC_DIGESTS set; do not edit by hand.\n"
        "// clang-format off\n"
        "#pragma once\n\n#include <cstdint>\n\n"
        "struct CalcDigest {\n    const char* pszCode;\n    int nBarSet;\n    int nResult;\n"
        "    uint64_t anLines[8];\n};\n\n"
        "// Library routines installed when the digests were recorded.\n"
        "inline constexpr int32_t kCalcDigestLibrary[] = {";
    std::vector<int32_t> ids;
    for (int i = 0; i < kFmlLibraryCount; ++i) {
        const tag_FuncEntry* pEntry = FmlGetFunction(i);
        if (pEntry->pfnImpl != nullptr &&
            std::find(ids.begin(), ids.end(), pEntry->nId) == ids.end()) {
            ids.push_back(pEntry->nId);
        }
    }
    std::sort(ids.begin(), ids.end());
    for (size_t i = 0; i < ids.size(); ++i)
        strOut += (i % 10 == 0 ? "\n    " : " ") + std::to_string(ids[i]) + ",";
    strOut += "\n};\n\ninline constexpr CalcDigest kCalcDigests[] = {\n";
    for (const CalcDigest& digest : digests) {
        char acLine[64];
        strOut += "    {" + CodeLiteral(digest.pszCode) + ", " + std::to_string(digest.nBarSet) +
                  ", " + std::to_string(digest.nResult) + ", {";
        for (int j = 0; j < kDigestLines; ++j) {
            std::snprintf(acLine, sizeof(acLine), "%s0x%016llxull", j ? ", " : "",
                          static_cast<unsigned long long>(digest.anLines[j]));
            strOut += acLine;
        }
        strOut += "}},\n";
    }
    return strOut + "};\n";
}

TEST_F(IndexCalcTest, ResultsMatchTheRecordedDigestsBitForBit) {
    StubHost host;
    LibraryAsRecorded library;
    FmlSetNativeImpl("SAR", 0, StandInSar);
    tag_INDEXINFO* pSar = AddNative("SAR", {"SAR"}, {"N", "S", "M", "L"});
    SetParam(pSar, 0, "N", 1, 100, 3, 3);
    std::vector<const BuiltinText*> texts;
    for (const BuiltinText& text : BuiltinTexts())
        texts.push_back(&text);
    for (const BuiltinText& text : kBufferPathTexts)
        texts.push_back(&text);
    std::vector<tag_INDEXINFO*> records;
    for (const BuiltinText* pText : texts) {
        tag_INDEXINFO* pRecord = Add(kFmlGroupIndicator, pText->pszCode, pText->pszText,
                                     pText->params, kFmlFlagNameMayBeFunc);
        for (size_t k = 0; k < pText->params.size(); ++k) {
            float fValue = kDigestParams[k % std::size(kDigestParams)];
            SetParam(pRecord, static_cast<int>(k), pText->params[k].c_str(), 1, 300, fValue,
                     fValue);
        }
        records.push_back(pRecord);
    }
    std::vector<DigestBarSet> sets = DigestBarSets();
    host.Security("600000", 1).bars[kFmlPeriodWeek] =
        DamagedBars(60, 5, kFmlPeriodDay, 2);  // dated as days, served as weeks
    host.Security("000001", 0).bars[kFmlPeriodDay] = DamagedBars(250, 6, kFmlPeriodDay, 0);
    host.Security("000001", 0).bars[kFmlPeriodMin5] = DamagedBars(90, 7, kFmlPeriodMin5, 3);

    std::vector<CalcDigest> digests;
    for (size_t s = 0; s < sets.size(); ++s) {
        for (size_t t = 0; t < texts.size(); ++t) {
            CalcRun run = RunIndex(kFmlGroupIndicator, records[t]->nIndexNo, sets[s].bars,
                                   sets[s].nPeriod, kDigestLines);
            CalcDigest digest = {texts[t]->pszCode, static_cast<int>(s), run.nResult, {}};
            for (int j = 0; j < kDigestLines; ++j) {
                digest.anLines[j] = Fnv1a(run.lines[j].data(), run.lines[j].size() * sizeof(float));
            }
            digests.push_back(digest);
        }
    }
    FmlSetNativeImpl("SAR", 0, nullptr);

    if (const char* pszOut = std::getenv("QIM_WRITE_CALC_DIGESTS")) {
        FILE* pFile = std::fopen(pszOut, "wb");
        ASSERT_NE(pFile, nullptr) << pszOut;
        std::string strHeader = WriteDigestHeader(digests);
        std::fwrite(strHeader.data(), 1, strHeader.size(), pFile);
        std::fclose(pFile);
        return;
    }
    ASSERT_EQ(digests.size(), std::size(kCalcDigests));
    int nRan = 0;
    for (size_t i = 0; i < digests.size(); ++i) {
        const CalcDigest& got = digests[i];
        const CalcDigest& want = kCalcDigests[i];
        SCOPED_TRACE(std::string(got.pszCode) + " on bar set " + std::to_string(got.nBarSet));
        ASSERT_STREQ(got.pszCode, want.pszCode);
        EXPECT_EQ(got.nResult, want.nResult);
        for (int j = 0; j < kDigestLines; ++j)
            EXPECT_EQ(got.anLines[j], want.anLines[j]) << "line " << j;
        nRan += got.nResult == 0;
    }
    // Most runs succeed: the digests are not those of failures.
    EXPECT_GT(nRan, static_cast<int>(digests.size() * 3 / 4));
}

}  // namespace
