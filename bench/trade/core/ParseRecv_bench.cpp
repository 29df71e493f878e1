// Answer parsing: parseit of a 1,000-row, 30-column holdings answer (the IX
// read, the column passes and rules, the rows and the column widths)
// against a direct loop reading the same answer with IXCommon into vectors
// of strings and measuring the same texts with the same measurer.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/trade/core/CoreBenchWorld.h"
#include "data/ix/IXCommon.h"
#include "platform/TextConv.h"
#include "platform/ui/Font.h"
#include "tests/ui/util/IXFixtures.h"
#include "trade/core/ParseRecv.h"
#include "ui/shell/sdk/QimNSText.h"
#include "ui/util/IXCommon.h"

namespace {

// HoldingsAnswer() writes a table as text, turns it into the MIX form and wraps it in the
// dictionary that parseit takes. Holdings() keeps that one answer for the run, so both benchmarks
// read identical bytes and the costly build stays outside the timed loops. Both also call
// corebench::TheWorld() first, because it installs the text measurer that the width measuring
// needs.
constexpr int kRows = 1000;
constexpr int kColumns = 30;

std::string Gb(const std::string& utf8) {
    std::string out;
    platform::EncodeText(utf8, platform::TextEncoding::kGb18030, &out);
    return out;
}

// The holdings answer in the MOBIX form the bridge hands over.
platform::CValue HoldingsAnswer() {
    const std::pair<WORD, const char*> named[] = {
        {140, "证券代码"}, {141, "证券名称"}, {200, "证券数量"}, {201, "可卖数量"},
        {202, "成本价"},   {203, "当前价"},   {204, "最新市值"}, {205, "浮动盈亏"},
        {206, "盈亏比例"}, {123, "股东代码"}, {125, "帐号类别"}, {121, "资金帐号"},
    };
    std::vector<std::string> captions;
    std::vector<WORD> ids;
    for (const auto& [wId, pszName] : named) {
        ids.push_back(wId);
        captions.push_back(Gb(pszName));
    }
    // Filler columns bring the 12 named ones up to kColumns. The id is taken before the push and
    // the caption number after it, so the first filler is id 312 with number 13 and the last is id
    // 329 with number 30.
    while (ids.size() < static_cast<size_t>(kColumns)) {
        ids.push_back(static_cast<WORD>(300 + ids.size()));
        captions.push_back(Gb("字段" + std::to_string(ids.size())));
    }
    AnswerPlan plan;
    // The plan holds bare pointers into captions. The vector must be complete before this loop, as
    // growing it could move the strings, and it must live until WriteAnswer has run.
    for (size_t i = 0; i < ids.size(); ++i)
        plan.fields.push_back({ids[i], nullptr, captions[i].c_str()});
    const std::string name = Gb("华东科技");
    for (int r = 0; r < kRows; ++r) {
        std::vector<std::string> row;
        char sz[32];
        std::snprintf(sz, sizeof(sz), "%06d", 600000 + r);
        row.push_back(sz);
        row.push_back(name);
        for (int c = 2; c < kColumns; ++c) {
            // Values differ by row and column but repeat from run to run: row 1, column 2 gives 1
            // * 37 + 2 * 11 = 59 and (1 + 2) % 100 = 3, hence 59.03.
            std::snprintf(sz, sizeof(sz), "%d.%02d", (r * 37 + c * 11) % 100000, (r + c) % 100);
            row.push_back(sz);
        }
        plan.rows.push_back(std::move(row));
    }
    const std::string text = WriteAnswer(plan);
    std::vector<char> bytes(text.begin(), text.end());
    // The terminator is there for the buffer alone; the length passed below is text.size(), which
    // leaves it out.
    bytes.push_back('\0');
    CIXCommon ix;
    std::vector<char> mix(8 << 20);
    // dwSize goes in as the room in mix, 8 MiB, and is used after SaveToMIX as the length of the
    // text to decode.
    DWORD dwSize = static_cast<DWORD>(mix.size());
    if (text.empty() ||
        !ix.CreateStructToNodeRead("0", bytes.data(), static_cast<DWORD>(text.size())) ||
        !ix.SaveToMIX(false, nullptr, mix.data(), &dwSize)) {
        std::fprintf(stderr, "the holdings answer was not written\n");
        std::abort();
    }
    std::string utf8;
    platform::DecodeText(std::string_view(mix.data(), dwSize), platform::TextEncoding::kGb18030,
                         &utf8);
    platform::CValue answer = platform::CValue::Dictionary();
    answer.Set("ERR_CODE", platform::CValue::Integer(0));
    answer.Set("ERR_INFO", platform::CValue::Text(""));
    answer.Set("KEY_DATA", platform::CValue::Text(utf8));
    return answer;
}

const platform::CValue& Holdings() {
    static const platform::CValue s_answer = HoldingsAnswer();
    return s_answer;
}

void BM_Parse_Ours(benchmark::State& state) {
    corebench::TheWorld();
    const platform::CValue& answer = Holdings();
    for (auto _ : state) {
        ParseRecv parsed;
        // The row count is checked as well as the return code, so an answer that parses but loses
        // rows is reported instead of being timed as a fast run.
        if (parsed.parseit(answer) != 0 || parsed.nrownum != kRows) state.SkipWithError("parse");
        benchmark::DoNotOptimize(parsed.sData);
    }
}
BENCHMARK(BM_Parse_Ours);

void BM_Parse_Ref(benchmark::State& state) {
    corebench::TheWorld();
    const platform::CValue& answer = Holdings();
    const platform::TextEncoding kGb = platform::TextEncoding::kGb18030;
    for (auto _ : state) {
        const tk::CFontDesc font = tk::SystemFont(16);
        IXCommon ix;
        ix.ReadInitHttp5XStr("0", answer.Get("KEY_DATA").AsText());
        const int64_t nFields = ix.GetFieldNum();
        const int64_t nTotal = ix.GetTotalReturn();
        std::vector<std::string> names;
        std::vector<double> widths;
        for (int64_t i = 0; i < nFields; ++i) {
            // A column without field info still gets an empty name and a width, which keeps both
            // vectors in step with the column index j used below.
            std::optional<platform::CValue> info = ix.GetFieldInfoAt(i, kGb);
            names.push_back(info ? info->Get("FieldName").AsText() : std::string());
            // The caption's width is the starting value; the cells read below can widen the column
            // but not narrow it.
            widths.push_back(QimNSString::sizeWithMyFont3(names.back(), &font, 11.0f, 310).width);
        }
        std::vector<std::vector<std::string>> rows;
        ix.MoveToFirst();
        for (int64_t r = 0; r < nTotal; ++r) {
            std::vector<std::string> row;
            row.reserve(static_cast<size_t>(nFields));
            for (int64_t j = 0; j < nFields; ++j) {
                // A missing item becomes an empty string, so a row has nFields cells and cell j
                // belongs to column j.
                row.push_back(ix.GetItemValue3_st(j, 0, kGb).value_or(""));
                const double w = QimNSString::sizeWithMyFont3(row.back(), &font, 11.0f, 1100).width;
                if (w > widths[static_cast<size_t>(j)]) widths[static_cast<size_t>(j)] = w;
            }
            rows.push_back(std::move(row));
            // The getters read the current record, so the move has to come after the whole row has
            // been read.
            ix.MoveNext();
        }
        if (rows.size() != static_cast<size_t>(kRows)) state.SkipWithError("read");
        benchmark::DoNotOptimize(rows);
        benchmark::DoNotOptimize(widths);
    }
}
BENCHMARK(BM_Parse_Ref);

}  // namespace
