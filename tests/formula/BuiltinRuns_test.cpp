// Every built-in formula of group 0 run through a calculation object of the
// engine interface over 2,000 day bars, with a host that answers as the
// candlestick chart does: only about its own security and only the quote
// statistics, capital by date, quote, security and extended information and
// quote date. Each run must succeed and each output line hold values.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "LibFixture.h"
#include "LibraryFixture.h"
#include "formula/BuiltinFormulas.h"

namespace {

constexpr int kBars = 2000;
constexpr float kCirculating = 8e8f;  // shares
constexpr float kTotal = 1.2e9f;

// Lines that stay without values over this host, by formula and line
// name, with the reason.
struct MissingLine {
    const char* pszCode;
    const char* pszLine;  // null: every line of the formula
    const char* pszWhy;
};

// Lines that need data this host does not give, or that the formula
// leaves undrawn by design.
const MissingLine kHostLacks[] = {
    {"XT", nullptr, "INDEXC: the chart answers no bars of the market index"},
    {"MA", "MA5", "a period of 0 draws no line"},
    {"MA", "MA6", "a period of 0 draws no line"},
    {"MA", "MA7", "a period of 0 draws no line"},
};

bool Listed(const MissingLine* pList, size_t nCount, const std::string& strCode,
            const std::string& strLine) {
    for (size_t i = 0; i < nCount; ++i) {
        if (strCode != pList[i].pszCode) continue;
        if (pList[i].pszLine == nullptr || strLine == pList[i].pszLine) return true;
    }
    return false;
}

template <typename T>
void PutAt(std::vector<uint8_t>& bytes, size_t nOffset, T value) {
    std::memcpy(bytes.data() + nOffset, &value, sizeof(value));
}

// The candlestick chart's answers about security 600000 of market 1.
void ServeAsTheChart(StubHost& host, const std::vector<tag_BarRecord>& bars) {
    StubSecurity& security = host.Security("600000", 1);
    const tag_BarRecord& last = bars.back();
    std::vector<uint8_t>& stats = host.Record("600000", 1, kFmlHostQuoteStats, kFmlStatsBytes);
    PutAt<float>(stats, kFmlStatsAveragePrice, last.fClose);
    std::vector<uint8_t>& quote = host.Record("600000", 1, kFmlHostQuote, kFmlQuoteBytes);
    PutAt<float>(quote, kFmlQuotePrevClose, bars[bars.size() - 2].fClose);
    PutAt<float>(quote, kFmlQuoteOpen, last.fOpen);
    PutAt<float>(quote, kFmlQuoteHigh, last.fHigh);
    PutAt<float>(quote, kFmlQuoteLow, last.fLow);
    PutAt<float>(quote, kFmlQuotePrice, last.fClose);
    PutAt<uint32_t>(quote, kFmlQuoteTotalVolume, static_cast<uint32_t>(last.fVolume));
    PutAt<uint32_t>(quote, kFmlQuoteVolume, 100);
    PutAt<float>(quote, kFmlQuoteAmount, last.fAmount);
    PutAt<uint32_t>(quote, kFmlQuoteInnerVolume, static_cast<uint32_t>(last.fVolume / 2));
    PutAt<uint32_t>(quote, kFmlQuoteOuterVolume, static_cast<uint32_t>(last.fVolume / 2));
    PutAt<float>(quote, kFmlQuoteBidPrice, last.fClose - 0.01f);
    PutAt<uint32_t>(quote, kFmlQuoteBidVolume, 500);
    PutAt<float>(quote, kFmlQuoteAskPrice, last.fClose + 0.01f);
    PutAt<uint32_t>(quote, kFmlQuoteAskVolume, 700);
    std::vector<uint8_t>& info =
        host.Record("600000", 1, kFmlHostSecurityInfo, kFmlSecurityInfoBytes);
    std::memcpy(info.data() + kFmlInfoName, "PUFA", 4);
    const int16_t anSessions[] = {570, 690, 780, 900, 900, 900, 900, 900};
    std::memcpy(info.data() + kFmlSessionTableOffset, anSessions, sizeof(anSessions));
    PutAt<float>(info, kFmlInfoCirculating, kCirculating);
    PutAt<float>(info, kFmlInfoTotalCapital, kTotal);
    std::vector<uint8_t>& ext = host.Record("600000", 1, kFmlHostExtInfo, kFmlExtInfoBytes);
    std::memcpy(ext.data() + 8, "PUFA", 4);
    PutAt<int16_t>(ext, kFmlExtInfoPriceDecimals, 2);
    PutAt<float>(ext, kFmlExtPeRatio, 6.5f);
    std::memcpy(ext.data() + kFmlExtIndustryName, "Banks", 5);
    PutAt<int32_t>(ext, kFmlExtIndustryNumber, 480);
    host.Record("600000", 1, kFmlHostQuoteDate, kFmlQuoteDateBytes);
    for (const tag_BarRecord& bar : bars)
        security.capital[BarDateOf(bar)] = {kTotal, kCirculating};
}

TEST(BuiltinRuns, EveryBuiltinFormulaRunsOverTheChartsHost) {
    CMainCalcInterface engine;
    std::vector<tag_BarRecord> bars = WalkDays(kBars, 97);
    StubHost host;
    ServeAsTheChart(host, bars);
    ASSERT_EQ(engine.GetFormulaCount(0), kFmlBuiltinCount);
    std::set<std::string> missing, gaps;
    for (int i = 0; i < kFmlBuiltinCount; ++i) {
        tag_INDEXINFO* pRecord = engine.GetFormulaAt(0, i);
        ASSERT_NE(pRecord, nullptr);
        std::string strCode = pRecord->acCode;
        SCOPED_TRACE(strCode);
        // The chart writes each parameter's value for its period kind.
        for (int k = 0; k < pRecord->nParaNum; ++k) {
            for (int p = 0; p < kFmlPeriodKinds; ++p)
                pRecord->aPara[k].afValue[p] = pRecord->aPara[k].nDefault;
        }
        int nLines = pRecord->nLineNum;
        CalcRun run = RunThrough(engine, i, bars, nLines > 0 ? nLines : 1);
        EXPECT_EQ(run.nResult, 0);
        if (strCode == "CPBS") {
            // Its two texts, the buy and the sell marks at the crossings of
            // the library's SAR, are drawn.
            ASSERT_EQ(nLines, 2);
            for (int k = 0; k < nLines; ++k) {
                EXPECT_GT(run.lines[static_cast<size_t>(k)][6 * bars.size()], 0.0f);
                EXPECT_FALSE(AllInvalid(run.Values(static_cast<size_t>(k))));
            }
        }
        for (int k = 0; k < nLines; ++k) {
            std::string strLine = pRecord->aLine[k].acName;
            std::vector<float> values = run.Values(static_cast<size_t>(k));
            int f = FirstValidBar(values);
            bool bValid = run.nResult == 0 && f < static_cast<int>(values.size());
            // A plain line, once it starts, holds a value at every bar.
            float fKind = run.lines[static_cast<size_t>(k)][6 * values.size()];
            if (bValid && fKind == 0.0f) {
                for (size_t j = static_cast<size_t>(f); j < values.size(); ++j) {
                    if (!FmlIsValid(values[j])) {
                        gaps.insert(strCode + "." + strLine + "@" + std::to_string(j));
                        break;
                    }
                }
            }
            bool bExpectedMissing = Listed(kHostLacks, std::size(kHostLacks), strCode, strLine);
            if (!bValid) missing.insert(strCode + "." + strLine);
            if (!bExpectedMissing) {
                EXPECT_TRUE(bValid) << strCode << "." << strLine << " holds no value";
            }
        }
    }
    std::string strAll;
    for (const std::string& s : missing)
        strAll += s + " ";
    std::printf("lines without values: %s\n", strAll.c_str());
    strAll.clear();
    for (const std::string& s : gaps)
        strAll += s + " ";
    std::printf("plain lines with gaps: %s\n", strAll.c_str());
}

}  // namespace
