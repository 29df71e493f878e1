// Code rules: GetDomainFromCode and GetScNoZS_FromCode over the shipped
// market rules, for the 300 codes of the local market (quote_peer's seed
// and count) and 1,000 generated six-digit codes, each asked with its own
// market and with -1; against a binary search of the same questions'
// precomputed answers in a sorted array.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "platform/TextConv.h"
#include "tests/peers/common/MarketGenerator.h"
#include "tests/peers/quote_peer/QuotePeerMarket.h"
#include "trade/core/QimJyCoreV2.h"
#include "trade/order/TradeCodeRules.h"

#ifndef QIM_SOURCE_ROOT
#error "QIM_SOURCE_ROOT names the source tree"
#endif

namespace {

// Measures what answering market questions about security codes costs when the rules are walked,
// compared with looking up stored results. The rules and the question list are each built once, on
// first use, and shared by both benchmarks. The reference fills its table by calling the measured
// functions before its timed loop, so it shows lookup cost only and does not check the answers.
// Both sides sum the same two numbers per question.
struct Question {
    std::string code;
    int32_t nSetcode;
};

struct Answer {
    std::string code;
    int32_t nSetcode;
    int32_t nDomain;
    int16_t nZhlb;
    // Orders by code and then market, leaving the two results out, because a search knows only the
    // question.
    bool operator<(const Answer& o) const {
        return std::tie(code, nSetcode) < std::tie(o.code, o.nSetcode);
    }
};

const std::vector<ScStrucInfoPtr>& ShippedRules() {
    static const std::vector<ScStrucInfoPtr> s_rules = [] {
        std::ifstream in(QIM_SOURCE_ROOT "/resources/home/jycfg/scinfo2.ini", std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        std::string text;
        std::vector<ScStrucInfoPtr> rules;
        // Parsing runs only after decoding has succeeded. Either failure ends the run, so no
        // timing is taken over an incomplete rule set.
        if (!platform::DecodeText(bytes.str(), platform::TextEncoding::kGb18030, &text) ||
            !QimJyCoreV2::ParseSCinfo(text, &rules)) {
            std::abort();
        }
        return rules;
    }();
    return s_rules;
}

const std::vector<Question>& Questions() {
    static const std::vector<Question> s_questions = [] {
        std::vector<Question> questions;
        // Both draw sequences start from fixed seeds, which keeps the question list the same from
        // run to run and the timings comparable.
        peer::MarketDraws draws(quotepeer::MarketWalk::kDefaultSeed);
        for (const peer::MarketSecurity& s :
             peer::GenerateMarket(draws, quotepeer::MarketWalk::kDefaultCount)) {
            questions.push_back({s.code, s.nMarket});
            questions.push_back({s.code, -1});
        }
        peer::MarketDraws codes(20261218);
        for (int i = 0; i < 1000; ++i) {
            const std::string code = peer::MarketCode6(static_cast<long>(codes.Below(1000000)));
            // Each code is drawn before its market from the same sequence, so adding or moving a
            // draw changes all later questions.
            questions.push_back({code, static_cast<int32_t>(codes.Below(3))});
            questions.push_back({code, -1});
        }
        return questions;
    }();
    return s_questions;
}

void BM_CodeRules_Ours(benchmark::State& state) {
    const std::vector<ScStrucInfoPtr>& rules = ShippedRules();
    const std::vector<Question>& questions = Questions();
    for (auto _ : state) {
        int64_t nSum = 0;
        for (const Question& q : questions) {
            nSum += GetDomainFromCode(rules, q.code, q.nSetcode);
            nSum += GetScNoZS_FromCode(rules, q.code, q.nSetcode);
        }
        benchmark::DoNotOptimize(nSum);
    }
    // One item is one question, which covers two rule calls here and one search in the reference.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(questions.size()));
}
BENCHMARK(BM_CodeRules_Ours);

void BM_CodeRules_Ref(benchmark::State& state) {
    const std::vector<ScStrucInfoPtr>& rules = ShippedRules();
    const std::vector<Question>& questions = Questions();
    std::vector<Answer> answers;
    for (const Question& q : questions) {
        answers.push_back({q.code, q.nSetcode, GetDomainFromCode(rules, q.code, q.nSetcode),
                           GetScNoZS_FromCode(rules, q.code, q.nSetcode)});
    }
    // The search below compares the same pair in the same order as this sort. Changing one
    // comparison alone would break the lookup.
    std::sort(answers.begin(), answers.end());
    for (auto _ : state) {
        int64_t nSum = 0;
        for (const Question& q : questions) {
            const auto it = std::lower_bound(
                answers.begin(), answers.end(), q, [](const Answer& a, const Question& b) {
                    return std::tie(a.code, a.nSetcode) < std::tie(b.code, b.nSetcode);
                });
            // No end check is needed, since each question put its own answer into the table. A
            // repeated question leaves entries with equal keys, and the search stops at the first
            // of them.
            nSum += it->nDomain;
            nSum += it->nZhlb;
        }
        benchmark::DoNotOptimize(nSum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(questions.size()));
}
BENCHMARK(BM_CodeRules_Ref);

}  // namespace
