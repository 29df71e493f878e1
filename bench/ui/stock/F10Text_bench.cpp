// The company-information view's chapter text: 64 KB of GB18030 chapter
// bytes (paragraphs and box-drawing tables with vertical bars) decoded,
// checked and cleaned as the view shows them (F10ChapterText, the decoding
// step of getF10TxtAsnEx). The reference converts the same bytes with one
// iconv call on a descriptor of its own and makes one direct pass that
// writes a new text with the corners turned to the rule and the bars to
// three spaces.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

#include "tests/peers/common/MarketGenerator.h"
#include "tests/support/IconvOracle.h"
#include "ui/stock/EUF10.h"

namespace {

constexpr size_t kChapterBytes = 64 * 1024;

const std::string& Chapter() {
    static const std::string gb = [] {
        const std::string block = peer::ToGb18030(
            "  公司主营业务稳健，报告期内营业收入与净利润保持增长，各项指标见下表。\r\n"
            "┌────────┬────────┬────────┐\r\n"
            "│项目      │本期      ｜上期      │\r\n"
            "├────────┼────────┼────────┤\r\n"
            "│营业收入  │123.45    ｜110.20    │\r\n"
            "└────────┴────────┴────────┘\r\n");
        std::string s;
        while (s.size() + block.size() <= kChapterBytes)
            s += block;
        return s;
    }();
    return gb;
}

void BM_F10ChapterText_Ours(benchmark::State& state) {
    const std::string& gb = Chapter();
    for (auto _ : state) {
        std::string text = F10ChapterText(gb);
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * gb.size()));
}
BENCHMARK(BM_F10ChapterText_Ours)->Unit(benchmark::kMicrosecond);

// The direct pass: a new text, each character copied or replaced (every
// one of them starts with 0xE2 or 0xEF in UTF-8).
std::string Replaced(std::string_view in) {
    std::string out;
    out.reserve(in.size());
    for (size_t i = 0; i < in.size();) {
        const auto b = static_cast<unsigned char>(in[i]);
        if ((b == 0xE2 || b == 0xEF) && i + 2 < in.size()) {
            const std::string_view c = in.substr(i, 3);
            if (c == "┼" || c == "┬" || c == "├" || c == "┤" || c == "┐" || c == "┌" || c == "└" ||
                c == "┴" || c == "┘")
                out += "─";
            else if (c == "｜" || c == "│")
                out += "   ";
            else
                out += c;
            i += 3;
            continue;
        }
        out += in[i++];
    }
    return out;
}

void BM_F10ChapterText_Ref(benchmark::State& state) {
    const std::string& gb = Chapter();
    iconvoracle::CIconv cv("UTF-8", "GB18030");
    std::string utf8;
    for (auto _ : state) {
        if (!cv.Convert(gb.data(), gb.size(), utf8)) state.SkipWithError("iconv");
        std::string text = Replaced(utf8);
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * gb.size()));
}
BENCHMARK(BM_F10ChapterText_Ref)->Unit(benchmark::kMicrosecond);

}  // namespace
