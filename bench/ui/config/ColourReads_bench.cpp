// Reads while painting, the colours: 1,000,000 passes each reading the 40
// colours a quote list and its panels take while they draw, through the
// scheme colour table's getters, against the same reads from a plain array
// of tk::CColor. The table is filled from the shipped light scheme.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdlib>
#include <optional>
#include <string>

#include "ui/config/ColourInfo.h"
#include "ui/config/ConfigValues.h"

namespace {

constexpr int kPasses = 1000000;

// clang-format off
#define QIM_PAINT_COLOURS(X) \
    X(SCGrid_BackColor) X(SCGrid_DivideColor) X(SCGrid_BackColor_Sel) X(SCGrid_NameColor) \
    X(SCGrid_CodeColor) X(SCGrid_PriceColor) X(SCGrid_VolumeColor) X(SCGrid_UpDownColor) \
    X(SCGrid_LedColor) X(SCGrid_OddRowBackColor) X(SCGrid_EvenRowBackColor) X(SCGrid_VolumeRatioColor) \
    X(SCGridHead_BackColor) X(SCGridHead_DivideColor) X(SCGridHead_TxtColor) X(SCGridHead_CtrlTxtColor) \
    X(SCGridHead_ArrowColor) X(Default_Up) X(Default_Down) X(Default_Level) \
    X(Default_BackColor) X(Default_TxtColor) X(Default_DivideColor) X(GGHQ1_BackColor) \
    X(GGHQ1_TxtColor) X(GGHQ1_Down) X(GGHQ1_Level) X(GGK_Up) \
    X(GGK_Down) X(GGK_AxisColor) X(GGK_CrossColor) X(GGKPanKou_VolumeColor) \
    X(hq_up_Color) X(hq_down_Color) X(hq_level_Color) X(hq_backColor) \
    X(hq_axis_LineColor) X(Zxg_InPmColor) X(table_BackColor) X(stateBar_Color)
// clang-format on

const ColourInfo& Table() {
    static const ColourInfo table = [] {
        const std::string root = QIM_SOURCE_ROOT;
        setenv("QIM_RESOURCE_DIR", (root + "/resources/bundle/").c_str(), 1);
        ColourInfo info;
        const auto text = qimcfg::ReadFileText(root + "/resources/home/skin/white/color_set.xml");
        if (text) info.FillColorSetText(*text);
        return info;
    }();
    return table;
}

void BM_ColourReads_Ours(benchmark::State& state) {
    const ColourInfo& info = Table();
    for (auto _ : state) {
        double fSum = 0;
        for (int i = 0; i < kPasses; ++i) {
#define QIM_READ(Name) fSum += info.Name()->r;
            QIM_PAINT_COLOURS(QIM_READ)
#undef QIM_READ
            benchmark::ClobberMemory();
        }
        benchmark::DoNotOptimize(fSum);
    }
}
BENCHMARK(BM_ColourReads_Ours)->Unit(benchmark::kMillisecond);

void BM_ColourReads_Ref(benchmark::State& state) {
    enum {
#define QIM_INDEX(Name) k_##Name,
        QIM_PAINT_COLOURS(QIM_INDEX)
#undef QIM_INDEX
            kCount
    };
    std::array<tk::CColor, kCount> colours{};
#define QIM_COPY(Name) colours[k_##Name] = *Table().Name();
    QIM_PAINT_COLOURS(QIM_COPY)
#undef QIM_COPY
    // In memory as the table is, so that every pass reads it again.
    benchmark::DoNotOptimize(colours.data());
    for (auto _ : state) {
        double fSum = 0;
        for (int i = 0; i < kPasses; ++i) {
#define QIM_READ(Name) fSum += colours[k_##Name].r;
            QIM_PAINT_COLOURS(QIM_READ)
#undef QIM_READ
            benchmark::ClobberMemory();
        }
        benchmark::DoNotOptimize(fSum);
    }
}
BENCHMARK(BM_ColourReads_Ref)->Unit(benchmark::kMillisecond);

}  // namespace
