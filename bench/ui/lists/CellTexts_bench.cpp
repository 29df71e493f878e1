// The cells of a filled ranking page, 60 rows by 12 columns (name, code,
// latest, change %, change, volume, turnover, turnover rate, amplitude,
// volume ratio, rise speed, P/E): the data source's texts and colours from
// rows as its answers make them, against a direct loop of snprintf over the
// same values held in plain structs, with the same formats and the same
// colour choice from colours read once. The shipped black scheme.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/ui/lists/ListsBenchWorld.h"
#include "platform/Value.h"
#include "ui/lists/QimMultiStockDataSource.h"
#include "ui/util/QimUtil.h"
#include "ui/util/skin/QimColorSet.h"

namespace {

using platform::CValue;

constexpr int kRows = 60;
// The ids follow the order of the column names in the head comment: 1 is the name, 9999 the code,
// 6 the latest price, 14 the change %, 12 the change, and so on to 17, the P/E. Both benchmarks
// walk this one list, so an id added here also needs its case in the reference's switch.
constexpr int64_t kColumns[] = {1, 9999, 6, 14, 12, 9, 10, 36, 15, 35, 46, 17};

// One security's values, as the reference holds them.
struct Security {
    std::string code, name;
    int32_t nMarket;
    int64_t nFlag, nSpec, nDecimals;
    // fZdf is a fraction, not a percentage: 0.013 stands for 1.3 %, and the reference multiplies
    // it by 100 before printing.
    double fClose, fNow, fZd, fZdf, fVol, fAmount, fHsl, fZf, fLb, fZangsu, fSyl;
};

// Everything is derived from the row number, without random draws, so both benchmarks work on
// identical values in every run.
std::vector<Security> Securities() {
    static const char* const kNames[] = {"浦发银行", "平安银行", "宁德时代", "贵州茅台",
                                         "招商银行", "万科A",    "中国平安", "东方财富"};
    std::vector<Security> list;
    for (int i = 0; i < kRows; ++i) {
        Security s;
        // Three kinds in turn: row 0 is 600000 on market 1, row 1 is 000001 on market 0, row 2 is
        // 300002 on market 0.
        const int nKind = i % 3;
        s.nMarket = nKind == 0 ? 1 : 0;
        char sz[16];
        std::snprintf(sz, sizeof(sz), "%s%03d", nKind == 0 ? "600" : nKind == 1 ? "000" : "300", i);
        s.code = sz;
        s.name = kNames[i % 8];
        // The periods 5 and 7 run across the period 3 of the codes, so the name suffixes meet in
        // different combinations: row 5 gets the flag alone, row 14 the 55000 alone, and row 35
        // both, each on a 300 code.
        s.nFlag = i % 5 == 0 ? 0x2 : 0;
        s.nSpec = i % 7 == 0 ? 55000 : 0;
        s.nDecimals = i % 4 == 0 ? 3 : 2;
        s.fClose = 10.0 + i * 0.37;
        // The factor steps from -6.5 % to +6.5 % in steps of 1.3 %. Rows 5, 16, 27, 38 and 49 stay
        // exactly at the close, which gives the neutral colour some cells too.
        s.fNow = s.fClose * (1.0 + ((i % 11) - 5) * 0.013);
        s.fZd = s.fNow - s.fClose;
        s.fZdf = s.fZd / s.fClose;
        // The volume grows from 37000 in row 0 to 133,200,000 in row 59 and passes 1e8 at row 51,
        // so the column shows both the 万 and the 亿 scaling.
        s.fVol = 1000.0 * (i + 1) * (i + 1) * 37;
        s.fAmount = s.fVol * s.fNow;
        s.fHsl = 0.1 * i;
        s.fZf = 1.5 + 0.05 * i;
        s.fLb = 0.8 + 0.02 * i;
        s.fZangsu = ((i % 9) - 4) * 0.11;
        // Every tenth row has a negative P/E, which the reference shows as "--".
        s.fSyl = i % 10 == 0 ? -1.0 : 5.0 + i;
        list.push_back(s);
    }
    return list;
}

// The rows as the ranking answer makes them.
std::vector<CValue> Rows(const std::vector<Security>& list) {
    std::vector<CValue> rows;
    for (const Security& s : list) {
        CValue row = CValue::Dictionary(40);
        row.Set("ZQCODE", CValue::Text(s.code));
        row.Set("ZQSETCODE", CValue::Integer(s.nMarket));
        row.Set("ZQNAME", CValue::Text(s.name));
        row.Set("ZQFLAG", CValue::Integer(s.nFlag));
        row.Set("XSFLAG", CValue::Integer(s.nDecimals));
        row.Set("SPECTYPE", CValue::Integer(s.nSpec));
        // Only the first entry spells out its pair type; the element type of the whole list is
        // deduced from it, so it must stay when entries are reordered. Keys that no listed column
        // is named after, such as ZGB or MGSY, are filled as well.
        for (const auto& [key, f] : {std::pair<const char*, double>{"CLOSE", s.fClose},
                                     {"OPEN", s.fClose},
                                     {"MAX", s.fNow},
                                     {"MIN", s.fClose},
                                     {"NOW", s.fNow},
                                     {"ZD", s.fZd},
                                     {"ZDF", s.fZdf},
                                     {"ZF", s.fZf},
                                     {"VOL", s.fVol},
                                     {"NOWVOL", 100.0},
                                     {"AMOUNT", s.fAmount},
                                     {"LB", s.fLb},
                                     {"HSL", s.fHsl},
                                     {"WTB", 0.0},
                                     {"ZANGSU", s.fZangsu},
                                     {"ZGB", 1000.0},
                                     {"LTGB", 800.0},
                                     {"ZSZ", 1e9},
                                     {"LTSZ", 8e5},
                                     {"SYL", s.fSyl},
                                     {"SJING", 1.2},
                                     {"MGSY", 0.3},
                                     {"MGJZC", 4.0},
                                     {"ClearPrice", 0.0},
                                     {"VolInStock", 0.0},
                                     {"PreVolInStock", 0.0},
                                     {"WFSY", 0.0},
                                     {"NHSY", s.fNow}})
            row.Set(key, CValue::Real(f));
        rows.push_back(std::move(row));
    }
    return rows;
}

// The shell, the zone, the source and its rows are made before the loop, so the measured time is
// that of the getValueForColID calls and of releasing their results.
void BM_CellTexts_Ours(benchmark::State& state) {
    listsbench::CBenchShell& shell = listsbench::Shell();
    auto zone = std::make_shared<QimStockSectionCell>();
    zone->setName("HQ_RANK");
    QimMultiStockDataSource source(&shell, zone);
    source.setArray(Rows(Securities()));
    for (auto _ : state) {
        for (const CValue& row : source.array()) {
            for (int64_t nColID : kColumns) {
                QimCellValue cell = source.getValueForeColID(nColID, row, false);
                benchmark::DoNotOptimize(cell);
            }
        }
    }
    // An item is one cell: 60 rows by 12 columns make 720 per iteration. The reference counts the
    // same way, so the two rates compare directly.
    state.SetItemsProcessed(state.iterations() * kRows * std::size(kColumns));
}
BENCHMARK(BM_CellTexts_Ours)->Unit(benchmark::kMicrosecond);

// The reference: the same formats by snprintf into a buffer, the text kept
// as a string, the colour picked by the same comparisons.
struct RefCell {
    std::string text;
    tk::CColor colour;
};

void BM_CellTexts_Ref(benchmark::State& state) {
    // Called for its effect: the first call builds the scene. The colours are read after it, and
    // this benchmark may run alone through a filter, without the other one having built the scene.
    listsbench::Shell();
    const QimColorSet& set = QimColorSet::sharedInstance();
    const tk::CColor up = set.GetColor("Default", "Up");
    const tk::CColor down = set.GetColor("Default", "Down");
    const tk::CColor volume = set.GetColor("SCGrid", "VolumeColor");
    const tk::CColor name = set.GetColor("SCGrid", "NameColor");
    const tk::CColor code = set.GetColor("SCGrid", "CodeColor");
    const std::vector<Security> list = Securities();
    // The colour follows the percentage as printed, not the raw one: a fraction of 0.00004 prints
    // as "0.00", reads back as zero and takes the volume colour instead of the rising one.
    auto change = [&](const Security& s) {
        char sz[64];
        std::snprintf(sz, sizeof(sz), "%.2f", s.fZdf * 100.0);
        const double f = std::strtod(sz, nullptr);
        return f > 0.00001 ? up : f < -0.00001 ? down : volume;
    };
    // Unlike the change colour, this one tests the unrounded value: -0.001 prints as "-0.00" and
    // still takes the falling colour.
    auto sign = [&](double f) {
        if (f >= 0 && f < 0.00001) return volume;
        return f > 0.00001 ? up : down;
    };
    for (auto _ : state) {
        for (const Security& s : list) {
            for (int64_t nColID : kColumns) {
                char sz[64];
                RefCell cell;
                // A decimals count outside 0 to 5 falls back to 2, which also bounds the precision
                // handed to "%.*f" below.
                const int nDecimals =
                    s.nDecimals >= 0 && s.nDecimals <= 5 ? static_cast<int>(s.nDecimals) : 2;
                switch (nColID) {
                    case 1: {
                        // Both conditions count: a code beginning with 30 on another market gets
                        // no C.
                        const bool bC = s.code.compare(0, 2, "30") == 0 && s.nMarket == 0;
                        const bool bR = (s.nFlag & 2) != 0;
                        const bool bZ = s.nSpec >= 50000 && s.nSpec <= 59999;
                        // The z appears only together with the C. Row 0 has the flag and the 55000
                        // but the code 600000, so it reads "浦发银行 R"; row 35 reads "贵州茅台 C R z".
                        if (bC)
                            std::snprintf(
                                sz, sizeof(sz),
                                bR ? (bZ ? "%s C R z" : "%s C R") : (bZ ? "%s C z" : "%s C"),
                                s.name.c_str());
                        else
                            std::snprintf(sz, sizeof(sz), bR ? "%s R" : "%s", s.name.c_str());
                        cell = {sz, name};
                        break;
                    }
                    case 9999:
                        cell = {s.code, code};
                        break;
                    case 6:
                        std::snprintf(sz, sizeof(sz), "%.*f", nDecimals, s.fNow);
                        // The price takes its colour from the change %, as the two change columns
                        // do, so the three cells of a row agree. Row 0 closes at 10 and stands at
                        // 9.35: "9.350" with three decimals, in the falling colour.
                        cell = {sz, change(s)};
                        break;
                    case 12:
                        std::snprintf(sz, sizeof(sz), "%.*f", nDecimals, s.fZd);
                        cell = {sz, change(s)};
                        break;
                    case 14:
                        std::snprintf(sz, sizeof(sz), "%.2f", s.fZdf * 100.0);
                        cell = {sz, change(s)};
                        break;
                    case 9:
                        // The unit is chosen before rounding, so 99,999,999 is still below the
                        // limit and prints as "10000万".
                        if (s.fVol >= 1e8)
                            std::snprintf(sz, sizeof(sz), "%.0f亿", s.fVol / 1e8);
                        else if (s.fVol >= 1e4)
                            std::snprintf(sz, sizeof(sz), "%.0f万", s.fVol / 1e4);
                        else
                            std::snprintf(sz, sizeof(sz), "%.0f", s.fVol);
                        cell = {sz, volume};
                        break;
                    case 10: {
                        // Narrowed to float before the comparison, so the unit and the digits
                        // follow single precision: 99,999,999 becomes 100,000,000 and prints as
                        // "1.00亿", where a double would have stayed in 万.
                        const float v = static_cast<float>(s.fAmount);
                        if (v >= 1e8f) {
                            const float m = v / 1e8f;
                            std::snprintf(sz, sizeof(sz),
                                          m >= 1000  ? "%.0f亿"
                                          : m >= 100 ? "%.1f亿"
                                                     : "%.2f亿",
                                          static_cast<double>(m));
                        } else {
                            // There is no unscaled form here as there is for the volume: 500
                            // prints as "0.05万". Exactly 100 keeps two decimals in this unit,
                            // "100.00万", but one in the other, "100.0亿".
                            const float m = v / 1e4f;
                            std::snprintf(sz, sizeof(sz),
                                          m >= 1000 ? "%.0f万"
                                          : m > 100 ? "%.1f万"
                                                    : "%.2f万",
                                          static_cast<double>(m));
                        }
                        cell = {sz, volume};
                        break;
                    }
                    case 36:
                        std::snprintf(sz, sizeof(sz), "%.2f", s.fHsl);
                        cell = {sz, volume};
                        break;
                    case 15:
                        std::snprintf(sz, sizeof(sz), "%.2f", s.fZf);
                        cell = {sz, volume};
                        break;
                    case 35:
                        std::snprintf(sz, sizeof(sz), "%.2f", s.fLb);
                        cell = {sz, volume};
                        break;
                    case 46:
                        std::snprintf(sz, sizeof(sz), "%.2f", s.fZangsu);
                        cell = {sz, sign(s.fZangsu)};
                        break;
                    case 17:
                        // Only negative values become "--"; a zero would print as "0.00".
                        if (s.fSyl < 0)
                            cell = {"--", volume};
                        else {
                            std::snprintf(sz, sizeof(sz), "%.2f", s.fSyl);
                            cell = {sz, volume};
                        }
                        break;
                    // An id without a case would leave an empty cell that is still counted as an
                    // item and would flatter the reference's rate.
                    default:
                        break;
                }
                // Takes the finished cell as used, so that the compiler cannot drop the formatting
                // and the colour choice as dead work.
                benchmark::DoNotOptimize(cell);
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * kRows * std::size(kColumns));
}
BENCHMARK(BM_CellTexts_Ref)->Unit(benchmark::kMicrosecond);

}  // namespace
