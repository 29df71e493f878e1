// Reads while painting, the metric half: one pass reads 40 metrics that the
// views read while they lay out and draw, through PositionInfo's getters,
// against the same reads from a plain struct of floats. An iteration is
// 1,000,000 passes. The memory clobber after each pass makes both sides load
// their fields again, as a view does from one frame to the next.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "bench/support/ScratchHome.h"
#include "ui/config/PositionInfo.h"

namespace {

constexpr int kPasses = 1000000;

// The table loaded from the shipped files, through a scratch data folder
// that points at them; the environment is put back afterwards.
const PositionInfo& Shipped() {
    static const std::unique_ptr<PositionInfo> s_info = [] {
        const std::string data = std::string(BenchScratchHome()) + "position-data";
        std::error_code error;
        std::filesystem::create_directories(data + "/qim", error);
        std::filesystem::create_directory_symlink(std::string(QIM_SOURCE_ROOT) + "/resources/home",
                                                  data + "/qim/home", error);
        const char* psz = getenv("XDG_DATA_HOME");
        const std::optional<std::string> saved =
            psz != nullptr ? std::optional<std::string>(psz) : std::nullopt;
        setenv("XDG_DATA_HOME", data.c_str(), 1);
        auto pInfo = std::make_unique<PositionInfo>();
        if (saved) {
            setenv("XDG_DATA_HOME", saved->c_str(), 1);
        } else {
            unsetenv("XDG_DATA_HOME");
        }
        return pInfo;
    }();
    return *s_info;
}

// The 40 metrics, in the order a pass reads them.
// clang-format off
#define QIM_BENCH_METRICS(X) \
    X(SCGrid_Height) X(SCGrid_Font) X(SCGrid_FontBold) X(SCGridHead_Font) X(SCGridHead_FontBold) \
    X(ZXGrid_Font) X(ZXGrid_FontBold) X(ZXGridHead_Font) X(ZXGridHead_FontBold) X(SCLABEL_Height) \
    X(SCLABEL_Edge) X(SCLABEL_Font) X(SCLABEL_FontBold) X(GGHQ1_Edge) X(GGHQ1_SpaceTop) \
    X(GGHQ1_FontPrice) X(GGHQ1_FontPriceBold) X(GGHQ1_FontUpDown) X(GGHQ2_Edge) X(GGHQ2_FontName) \
    X(GGHQ2_FontNum) X(GGHQ2_Space1) X(GGHQ2_Space2) X(GGHQ22_ImgWidth) X(GGHQ3_FontName) \
    X(GGHQ3_FontNum) X(GGBAR_Height) X(GGBAR_Font) X(GGK_fst_xjx) X(GGK_fst_jjx) \
    X(GGK_fxt_xxx) X(GGKPanKou_Edge) X(GGKPanKou_Font) X(GGKPanKou_MMPSpanLine) X(GGKTab_Height) \
    X(Pop_News_Height) X(HP_Width1) X(HP_Width2) X(GGUnitFXT_IconX) X(HQDPZSTSZ_TitleFont)
// clang-format on

struct PlainMetrics {
#define QIM_BENCH_FIELD(name) float name;
    QIM_BENCH_METRICS(QIM_BENCH_FIELD)
#undef QIM_BENCH_FIELD
};

void BM_PaintMetrics_Ours(benchmark::State& state) {
    const PositionInfo& info = Shipped();
    benchmark::DoNotOptimize(&info);
    for (auto _ : state) {
        float fSum = 0;
        for (int i = 0; i < kPasses; ++i) {
#define QIM_BENCH_READ(name) fSum += info.name();
            QIM_BENCH_METRICS(QIM_BENCH_READ)
#undef QIM_BENCH_READ
            benchmark::ClobberMemory();
        }
        benchmark::DoNotOptimize(fSum);
    }
}
BENCHMARK(BM_PaintMetrics_Ours)->Unit(benchmark::kMillisecond);

void BM_PaintMetrics_Ref(benchmark::State& state) {
    const PositionInfo& info = Shipped();
    PlainMetrics plain;
#define QIM_BENCH_COPY(name) plain.name = info.name();
    QIM_BENCH_METRICS(QIM_BENCH_COPY)
#undef QIM_BENCH_COPY
    benchmark::DoNotOptimize(&plain);
    for (auto _ : state) {
        float fSum = 0;
        for (int i = 0; i < kPasses; ++i) {
#define QIM_BENCH_READ(name) fSum += plain.name;
            QIM_BENCH_METRICS(QIM_BENCH_READ)
#undef QIM_BENCH_READ
            benchmark::ClobberMemory();
        }
        benchmark::DoNotOptimize(fSum);
    }
}
BENCHMARK(BM_PaintMetrics_Ref)->Unit(benchmark::kMillisecond);

}  // namespace
