// Every routine of the functions over the security and its data, called
// directly with hostile arguments over a host that serves every kind and
// misbehaves on request: each runs clean, a routine that says it writes
// every value gives the same result whatever its buffer held, and one that
// says it keeps its arguments leaves them as they were.
#include "formula/Library.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "LibFixture.h"
#include "LibraryFixture.h"

namespace {

// The ids of the names, strings, index series, statistics, chip, turning,
// capital, swing, level-2 and financial functions.
std::vector<int32_t> LibraryIds() {
    std::vector<int32_t> ids;
    auto range = [&](int32_t nFrom, int32_t nTo) {
        for (int32_t n = nFrom; n <= nTo; ++n)
            ids.push_back(n);
    };
    range(1033, 1039);  // strings
    range(1046, 1062);  // names and blocks
    range(1149, 1149);  // TESTSKIP
    range(1182, 1195);  // statistics
    range(1196, 1211);  // chips, turning points, stop and reverse
    range(1212, 1239);  // index series, level-2
    range(1240, 1247);  // FINANCE, CAPITAL, TOTALCAPITAL, DYNAINFO, block statistics
    range(1251, 1254);  // MINDIFF, MULTIPLIER, TQFLAG, USEDDATANUM
    range(1303, 1313);  // STRSPACE, swings, level-2
    range(1315, 1317);
    range(1319, 1319);
    range(1321, 1322);  // HYZSCODE, DPZSCODE
    range(1324, 1327);  // FINVALUE, FINONE, NAMEINCLUDE, HYSYL
    range(1332, 1332);  // BETAVALUE
    std::vector<int32_t> known;
    for (int32_t nId : ids) {
        if (FmlFindFunctionById(nId) != nullptr) known.push_back(nId);
    }
    return known;
}

// The stub host serves every kind about the security, its market and
// industry indexes, with every byte of its records set to one value.
void ServeAll(StubHost& host, const std::vector<tag_BarRecord>& bars, uint8_t nFill) {
    const struct {
        int nKind;
        size_t nBytes;
    } kinds[] = {{kFmlHostQuoteStats, kFmlStatsBytes},          {kFmlHostQuote, kFmlQuoteBytes},
                 {kFmlHostSecurityInfo, kFmlSecurityInfoBytes}, {kFmlHostExtInfo, kFmlExtInfoBytes},
                 {kFmlHostSecurityData, kFmlDataBytes},         {kFmlHostBeta, kFmlBetaBytes},
                 {kFmlHostFinanceOne, kFmlFinValueBytes}};
    for (const char* pszCode : {"600000", "880000", "999999"}) {
        StubSecurity& security = host.Security(pszCode, 1);
        for (const auto& kind : kinds)
            security.records[kind.nKind].assign(kind.nBytes, nFill);
        security.bars[kFmlPeriodDay] = bars;
        security.bars[kFmlPeriodWeek] = Gather(bars, kFmlPeriodWeek);
        security.arrays[kFmlHostLevel2].assign(7, std::vector<uint8_t>(kFmlLevel2Bytes, nFill));
        security.arrays[kFmlHostFinance].assign(5, std::vector<uint8_t>(kFmlFinSeriesBytes, nFill));
        for (const tag_BarRecord& bar : bars)
            security.capital[BarDateOf(bar)] = {kNaN, -1.0f};
    }
}

enum class Behaviour { kAnswers, kAnswersZero, kAnswersAbove, kCountsNegative, kCountsHuge };

void Misbehave(StubHost& host, Behaviour behaviour) {
    for (const char* pszCode : {"600000", "880000", "999999"}) {
        StubSecurity& security = host.Security(pszCode, 1);
        security.forced.clear();
        security.overAnswer.clear();
        security.counted.clear();
        for (int nKind : std::initializer_list<int>{
                 kFmlHostQuoteStats, kFmlHostQuote, kFmlHostSecurityInfo, kFmlHostExtInfo,
                 kFmlHostSecurityData, kFmlHostBeta, kFmlHostFinanceOne, kFmlHostLevel2,
                 kFmlHostFinance, kFmlHostCapital, kFmlPeriodDay}) {
            switch (behaviour) {
                case Behaviour::kAnswers:
                    break;
                case Behaviour::kAnswersZero:
                    security.forced[nKind] = 0;
                    break;
                case Behaviour::kAnswersAbove:
                    security.overAnswer.insert(nKind);
                    break;
                case Behaviour::kCountsNegative:
                    security.counted[nKind] = -7;
                    break;
                case Behaviour::kCountsHuge:
                    security.counted[nKind] = INT32_MAX;
                    break;
            }
        }
    }
}

class LibraryTest : public CalcFixture {
protected:
    LibraryTest() {
        m_bars = WalkDays(40, 7);
        m_bars[5].fClose = Invalid();
        m_bars[9].fHigh = kNaN;
        m_bars[12].fVolume = std::numeric_limits<float>::infinity();
        m_bars[20].fClose = 0.0f;
        m_nText = FmlTextPool().Intern("AB");
    }

    // Calls the routine with the arguments twice, the result prefilled
    // differently, and checks what its traits promise.
    void Check(int32_t nId, const std::vector<std::vector<float>>& args,
               const std::string& strWhat) {
        const tag_FuncEntry* pEntry = FmlFindFunctionById(nId);
        uint32_t nTraits = FmlGetImplTraits(pEntry);
        std::vector<std::vector<float>> results;
        for (float fPrefill : {1.5f, -2.5f}) {
            m_context.Reset("600000", 1, m_nPeriod, m_bars.data(), static_cast<int>(m_bars.size()),
                            1);
            std::vector<std::vector<float>> kept = args;
            results.push_back(CallRoutine(m_context, nId, kept, fPrefill));
            if (nTraits & kFmlImplKeepsArgs) {
                for (size_t k = 0; k < args.size(); ++k) {
                    std::vector<float> before = args[k];
                    if (before.size() == 1) before.assign(m_bars.size(), before[0]);
                    ASSERT_EQ(std::memcmp(before.data(), kept[k].data(), before.size() * 4), 0)
                        << strWhat << " wrote into argument " << k;
                }
            }
        }
        if (nTraits & kFmlImplWritesAllValues) {
            ASSERT_EQ(std::memcmp(results[0].data(), results[1].data(), results[0].size() * 4), 0)
                << strWhat << " left values unwritten";
        }
    }

    CCalcContext m_context;
    std::vector<tag_BarRecord> m_bars;
    int m_nPeriod = kFmlPeriodDay;
    float m_nText = 0;
};

TEST_F(LibraryTest, HostileArgumentsAndHostsRunCleanAndKeepTheTraits) {
    const float kInf = std::numeric_limits<float>::infinity();
    std::vector<float> closes;
    for (const tag_BarRecord& bar : m_bars)
        closes.push_back(float{bar.fClose});
    const std::vector<std::vector<float>> values = {
        {kNaN},  {kInf}, {-kInf}, {1e30f},   {-1e30f},    {0.0f},
        {-3.0f}, {2.5f}, {5.0f},  {m_nText}, {Invalid()}, closes,
    };
    std::vector<int32_t> ids = LibraryIds();
    ASSERT_GT(ids.size(), 100u);
    StubHost host;
    // Every value against a host that answers, on bars of three periods;
    // then every misbehaving host against a few ordinary values.
    auto checkAll = [&](const std::string& strHost, const std::vector<size_t>& which) {
        for (int32_t nId : ids) {
            int nArgs = FmlFindFunctionById(nId)->nArgs;
            for (size_t v : which) {
                std::string strWhat = std::string(FmlFindFunctionById(nId)->acName) + " " +
                                      strHost + " value " + std::to_string(v);
                // Every argument the value, then only the last one.
                Check(nId, std::vector<std::vector<float>>(nArgs, values[v]), strWhat);
                if (nArgs > 1) {
                    std::vector<std::vector<float>> args(nArgs, values[8]);
                    args.back() = values[v];
                    Check(nId, args, strWhat + " last");
                }
            }
        }
    };
    std::vector<size_t> every;
    for (size_t v = 0; v < values.size(); ++v)
        every.push_back(v);
    ServeAll(host, m_bars, 0x41);
    for (int nPeriod : {kFmlPeriodDay, kFmlPeriodWeek, kFmlPeriodMin5}) {
        m_nPeriod = nPeriod;
        checkAll("period " + std::to_string(nPeriod), every);
    }
    m_nPeriod = kFmlPeriodDay;
    for (uint8_t nFill : {0x00, 0x41, 0xF8, 0xFF}) {
        ServeAll(host, m_bars, nFill);
        for (Behaviour behaviour :
             {Behaviour::kAnswers, Behaviour::kAnswersZero, Behaviour::kAnswersAbove,
              Behaviour::kCountsNegative, Behaviour::kCountsHuge}) {
            Misbehave(host, behaviour);
            checkAll("fill " + std::to_string(nFill) + " behaviour " +
                         std::to_string(static_cast<int>(behaviour)),
                     {8, 9, 11});
        }
    }
}

}  // namespace

// Every routine of the function table, called directly on buffers of a
// context's pool with hostile arguments.
namespace {

constexpr int kTraitBars = 40;
constexpr int32_t kIdRand = 1181;
const float kInf = std::numeric_limits<float>::infinity();

// One way of filling every argument of a routine.
struct ArgPattern {
    const char* pszName;
    std::function<float(int nArg, int i)> value;
    float fTrailer;  // drawing kind of every argument
};

std::vector<ArgPattern> HostilePatterns() {
    auto mixed = [](int nArg, int i) {
        static const float s_afValues[] = {
            3.5f, kNaN,   FmlInvalidValue(), 0, -2, 1e30f, 1, 12, -kInf, 0.5f, 250, kInf,
            7,    -1e30f, 1.00001f};
        return s_afValues[(nArg * 7 + i * 3) % std::size(s_afValues)];
    };
    auto walk = [](int nArg, int i) { return static_cast<float>((nArg + 1) * ((i * 37) % 11)); };
    return {
        {"NaN", [](int, int) { return kNaN; }, FmlInvalidValue()},
        {"+inf", [](int, int) { return kInf; }, FmlInvalidValue()},
        {"-inf", [](int, int) { return -kInf; }, FmlInvalidValue()},
        {"1e30", [](int, int) { return 1e30f; }, FmlInvalidValue()},
        {"-1e30", [](int, int) { return -1e30f; }, FmlInvalidValue()},
        {"0", [](int, int) { return 0.0f; }, FmlInvalidValue()},
        {"-5", [](int, int) { return -5.0f; }, FmlInvalidValue()},
        {"marker", [](int, int) { return FmlInvalidValue(); }, FmlInvalidValue()},
        {"mixed", mixed, FmlInvalidValue()},
        {"walk", walk, 0.0f},
        {"drawings", walk, 2.0f},
    };
}

// Every routine of the function table, called directly on buffers of a
// context's pool with hostile arguments: it must run clean (the sanitizers
// and the float-to-integer check watch), keep its arguments when it says
// so, give the same values whatever its result held before when it says it
// writes every value, and never write the trailer the interpreter writes.
TEST(LibraryRoutinesTest, EveryRoutineKeepsItsTraitsUnderHostileArguments) {
    FmlInstallLibrary();
    StubHost host;
    std::vector<tag_BarRecord> bars = RandomWalk(kTraitBars, 11, Gaps::kInside);
    bars[5].fHigh = kInf;
    bars[6].fLow = -kInf;
    bars[7].nMonth = 0;
    bars[8].nDay = 40;
    CCalcContext context;
    std::set<int32_t> seen;
    int nRoutines = 0;
    for (int n = 0; n < kFmlFuncCount; ++n) {
        const tag_FuncEntry* pEntry = FmlGetFunction(n);
        if (pEntry->IsOperator() || pEntry->pfnImpl == nullptr ||
            !seen.insert(pEntry->nId).second) {
            continue;
        }
        ++nRoutines;
        uint32_t nTraits = FmlGetImplTraits(pEntry);
        for (const ArgPattern& pattern : HostilePatterns()) {
            SCOPED_TRACE(std::string(pEntry->acName) + " with " + pattern.pszName);
            context.Reset("600000", 1, 4, bars.data(), kTraitBars, 0);
            size_t nFloats = FmlSeriesFloats(kTraitBars);
            std::vector<float*> args;
            for (int k = 0; k < pEntry->nArgs; ++k) {
                float* pf = context.TakeSeries();
                for (int i = 0; i < kTraitBars; ++i)
                    pf[i] = pattern.value(k, i);
                pf[6 * kTraitBars] = pattern.fTrailer;
                args.push_back(pf);
            }
            std::vector<std::vector<float>> before;
            for (float* pf : args)
                before.emplace_back(pf, pf + nFloats);
            float* pfMarked = context.TakeSeries();
            float* pfDirty = context.TakeSeries();
            for (int i = 0; i < kTraitBars; ++i)
                pfDirty[i] = 1234.5f;
            pEntry->pfnImpl(&context, pfMarked, args.data());
            pEntry->pfnImpl(&context, pfDirty, args.data());
            // A drawing passed on whole (ATAN, COS, SIN) brings its trailer.
            for (float* pf : {pfMarked, pfDirty}) {
                if (pattern.fTrailer > 0) break;
                EXPECT_TRUE(SameBits(pf[6 * kTraitBars], FmlInvalidValue()));
                EXPECT_TRUE(SameBits(pf[6 * kTraitBars + 1], FmlInvalidValue()));
            }
            if ((nTraits & kFmlImplKeepsArgs) != 0) {
                for (size_t k = 0; k < args.size(); ++k) {
                    EXPECT_EQ(std::memcmp(args[k], before[k].data(), nFloats * sizeof(float)), 0)
                        << "argument " << k << " was written";
                }
            }
            if ((nTraits & kFmlImplWritesAllValues) != 0 && pEntry->nId != kIdRand) {
                for (int i = 0; i < kTraitBars; ++i)
                    ASSERT_TRUE(SameBits(pfMarked[i], pfDirty[i]))
                        << "bar " << i << " left unwritten";
            }
        }
    }
    EXPECT_GT(nRoutines, 180);
}

}  // namespace
