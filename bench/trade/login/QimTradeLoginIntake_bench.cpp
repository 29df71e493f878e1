// Code-table intake: one 4682 answer of 500 records taken into the settings'
// security arrays (getAllStockChainAsn2), against a direct loop copying the
// same fields into StockInfoKeys with memcpy and decoding the names with
// iconv.
#include <benchmark/benchmark.h>
#include <iconv.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/peers/common/QuoteLoginAnswers.h"
#include "trade/login/QimTradeLoginHq.h"
#include "ui/config/CustomSetting.h"
#include "ui/quote/SegmentRecords.h"

namespace {

constexpr int kRecords = 500;

std::string Page() {
    // Names "证券NNNN" in GB18030 (证 D6A4, 券 C8AF).
    std::vector<peer::StockEntry> records;
    for (int i = 0; i < kRecords; ++i) {
        char code[8], name[16];
        snprintf(code, sizeof(code), "%06d", i + 1);
        snprintf(name, sizeof(name), "\xd6\xa4\xc8\xaf%04d", i + 1);
        records.push_back({0, code, name, std::string("ZQ") + (code + 2)});
    }
    return peer::BuildStockChainAnswer(records, kRecords);
}

void BM_Intake_Ours(benchmark::State& state) {
    const std::string page = Page();
    HqResultData result;
    result.resultStat = 1;
    result.resultData = page;
    result.receiveLen = static_cast<int32_t>(page.size());
    CustomSetting custom;
    QimTradeLoginHq hq(nullptr, nullptr, nullptr);
    hq.SetCustomSetting(&custom);
    for (auto _ : state) {
        state.PauseTiming();
        // The arrays as the base-data answer leaves them, new with room for
        // the host's count (as the anchor's vector keeps its room).
        platform::CValue sz = platform::CValue::Array();
        sz.Reserve(kRecords + 1);
        custom.setSzStockArray(std::move(sz));
        custom.setShStockArray(platform::CValue::Array());
        state.ResumeTiming();
        benchmark::DoNotOptimize(hq.getAllStockChainAsn2(result, 0));
    }
    if (custom.szStockArray().Count() != kRecords) state.SkipWithError("records lost");
}
BENCHMARK(BM_Intake_Ours);

std::string Field(const char* p, size_t n) {
    return std::string(p, strnlen(p, n));
}

void BM_Intake_Ref(benchmark::State& state) {
    const std::string page = Page();
    iconv_t cd = iconv_open("UTF-8", "GB18030");
    std::vector<StockInfoKey> keys;
    for (auto _ : state) {
        state.PauseTiming();
        keys.clear();
        state.ResumeTiming();
        uint32_t nCount;
        memcpy(&nCount, page.data() + 4, 4);
        for (uint32_t i = 0; i < nCount && 8 + 35 * (i + 1) <= page.size(); ++i) {
            const char* r = page.data() + 8 + 35 * i;
            StockInfoKey k;
            memcpy(&k.setcode, r, 1);
            k.gpcode = Field(r + 1, 6);
            std::string gb = Field(r + 7, 16);
            char out[64];
            char* pIn = gb.data();
            char* pOut = out;
            size_t nIn = gb.size(), nOut = sizeof(out);
            iconv(cd, &pIn, &nIn, &pOut, &nOut);
            k.gpname.assign(out, static_cast<size_t>(pOut - out));
            k.gpspell = Field(r + 23, 8);
            keys.push_back(std::move(k));
        }
        benchmark::DoNotOptimize(keys.data());
    }
    iconv_close(cd);
}
BENCHMARK(BM_Intake_Ref);

}  // namespace
