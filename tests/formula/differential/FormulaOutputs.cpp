// Writes what the engine gives for every built-in formula and for a list of
// formula texts over fixed bar sets: one line per formula and bar set with
// the run's result and a digest of each of eight host buffers (whole series
// buffers: values, planes and trailer). Two builds of the engine are compared
// by running each on the same texts and comparing the files with diff.
//
//   python3 tests/formula/differential/collect_texts.py > texts.hex
//   formula_outputs texts.hex outputs.txt
//
// Each text runs as a user formula of the engine interface, first as it
// stands and, when that does not compile, with the parameters the tests
// commonly declare; a text that compiles neither way is listed as such.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "../ChartRecords.h"
#include "../EngineFixture.h"
#include "../LibFixture.h"
#include "../LibraryFixture.h"
#include "formula/BuiltinFormulas.h"

namespace {

constexpr int kLines = 8;
// Parameters for texts that do not compile alone, with their values.
const std::pair<const char*, float> kParams[] = {
    {"N", 5},  {"M", 3},  {"M1", 5},     {"M2", 10},   {"M3", 20}, {"N1", 6}, {"N2", 12}, {"P", 2},
    {"P1", 3}, {"P2", 4}, {"SHORT", 12}, {"LONG", 26}, {"MID", 9}, {"K", 2},  {"D", 3},   {"X1", 1},
};

struct BarSet {
    std::string strName;
    std::vector<tag_BarRecord> bars;
    int nPeriod;
};

// Prices off the cent grid, as adjusted prices are.
std::vector<tag_BarRecord> OffGrid(std::vector<tag_BarRecord> bars) {
    auto scale = [](float f) { return FmlIsValid(f) ? f * 0.9876543f : f; };
    for (tag_BarRecord& bar : bars) {  // packed: fields by value
        bar.fOpen = scale(bar.fOpen);
        bar.fHigh = scale(bar.fHigh);
        bar.fLow = scale(bar.fLow);
        bar.fClose = scale(bar.fClose);
    }
    return bars;
}

std::vector<BarSet> BarSets() {
    std::vector<BarSet> sets;
    for (WalkCase& walk : Walks(300, 29))
        sets.push_back({walk.pszName, walk.bars, kFmlPeriodDay});
    sets.push_back({"off grid", OffGrid(RandomWalk(300, 31)), kFmlPeriodDay});
    sets.push_back(
        {"off grid with gaps", OffGrid(RandomWalk(300, 37, Gaps::kInside)), kFmlPeriodDay});
    sets.push_back({"minutes", MinuteBars(1, 41), kFmlPeriodMin1});
    sets.push_back({"one bar", RandomWalk(1, 43), kFmlPeriodDay});
    return sets;
}

// The chart's answers about 600000 for a bar set, and other securities' bars.
void Serve(StubHost& host, const std::vector<tag_BarRecord>& bars) {
    StubSecurity& security = host.Security("600000", 1);
    security = StubSecurity();
    tag_BarRecord before = bars.size() > 1 ? bars[bars.size() - 2] : bars.back();
    for (const chart::Record& record : chart::Records(bars.back(), before.fClose))
        host.Record("600000", 1, record.nKind, record.bytes.size()) = record.bytes;
    for (const tag_BarRecord& bar : bars)
        security.capital[BarDateOf(bar)] = {chart::kTotal, chart::kCirculating};
    security.bars[kFmlPeriodWeek] = RandomWalk(60, 47);
    security.bars[kFmlPeriodDay] = bars;
    host.Security("000001", 0).bars[kFmlPeriodDay] = RandomWalk(250, 53, Gaps::kInside);
    host.Security("999999", 1).bars[kFmlPeriodDay] = RandomWalk(300, 59);
}

std::string Printable(const std::string& str) {
    std::string strOut;
    for (unsigned char c : str) {
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            strOut += static_cast<char>(c);
        } else {
            char ac[8];
            std::snprintf(ac, sizeof(ac), "\\x%02x", c);
            strOut += ac;
        }
    }
    return strOut;
}

std::string Outputs(CMainCalcInterface& engine, int nIndex, const BarSet& set) {
    CCalcBase* pCalc = engine.CreateIndexCalc(1);
    if (pCalc == nullptr) return "no calculation object";
    std::vector<HostBarRecord> host = ToHost(set.bars);
    pCalc->SetData("600000", 1, static_cast<int16_t>(set.nPeriod), host.data(),
                   static_cast<int32_t>(host.size()), 0);
    int32_t nBars = static_cast<int32_t>(set.bars.size());
    float* apOutputs[kFmlMaxLines] = {};
    for (int j = 0; j < kLines; ++j) {
        apOutputs[j] = pCalc->AllocResult(nBars);
        std::fill(apOutputs[j], apOutputs[j] + FmlSeriesFloats(set.bars.size()), 0.0f);
    }
    int nResult = pCalc->CalcByIndex(0, nIndex, apOutputs, 0);
    std::string strOut = std::to_string(nResult);
    for (int j = 0; j < kLines; ++j) {
        char ac[24];
        std::snprintf(ac, sizeof(ac), " %016llx",
                      static_cast<unsigned long long>(
                          Fnv1a(apOutputs[j], FmlSeriesFloats(set.bars.size()) * sizeof(float))));
        strOut += ac;
        pCalc->FreeResult(apOutputs[j]);
    }
    engine.ReleaseIndexCalc(&pCalc);
    return strOut;
}

// Adds the text as a user formula; its index in group 0, or -1.
int AddText(CMainCalcInterface& engine, const std::string& strText, bool bParams) {
    std::vector<ParamDef> params;
    if (bParams) {
        for (const auto& [pszName, fValue] : kParams)
            params.push_back({pszName, 0, 1000, 1, fValue});
    }
    UserFormula formula("DIFF", strText, params);
    if (engine.AddUserFormula(formula.Get()) == 0) return -1;
    return engine.GetFormulaCount(0) - 1;
}

std::vector<std::string> ReadTexts(const char* pszPath) {
    std::vector<std::string> texts;
    std::ifstream in(pszPath);
    std::string strHex;
    while (std::getline(in, strHex)) {
        std::string strText;
        for (size_t i = 0; i + 1 < strHex.size(); i += 2)
            strText += static_cast<char>(std::stoi(strHex.substr(i, 2), nullptr, 16));
        texts.push_back(strText);
    }
    return texts;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <texts.hex> <outputs.txt>\n", argv[0]);
        return 2;
    }
    std::vector<std::string> texts = ReadTexts(argv[1]);
    std::ofstream out(argv[2]);
    if (!out) return 1;
    CMainCalcInterface engine;
    StubHost host;
    std::vector<BarSet> sets = BarSets();
    for (int i = 0; i < kFmlBuiltinCount; ++i) {
        tag_INDEXINFO* pRecord = engine.GetFormulaAt(0, i);
        for (int k = 0; k < pRecord->nParaNum; ++k) {
            for (int p = 0; p < kFmlPeriodKinds; ++p)
                pRecord->aPara[k].afValue[p] = pRecord->aPara[k].nDefault;
        }
    }
    for (const BarSet& set : sets) {
        Serve(host, set.bars);
        for (int i = 0; i < kFmlBuiltinCount; ++i) {
            out << "builtin " << Printable(engine.GetFormulaAt(0, i)->acCode) << "\t" << set.strName
                << "\t" << Outputs(engine, i, set) << "\n";
        }
    }
    int nCompiled = 0;
    for (const std::string& strText : texts) {
        int nIndex = AddText(engine, strText, false);
        if (nIndex < 0) nIndex = AddText(engine, strText, true);
        std::string strName = "text " + Printable(strText);
        if (nIndex < 0) {
            out << strName << "\tno compile\n";
            continue;
        }
        ++nCompiled;
        for (const BarSet& set : sets) {
            Serve(host, set.bars);
            out << strName << "\t" << set.strName << "\t" << Outputs(engine, nIndex, set) << "\n";
        }
        engine.DeleteUserFormulaByIndex(0, nIndex);
    }
    std::printf("%d built-in formulas, %zu texts (%d compiled), %zu bar sets\n", kFmlBuiltinCount,
                texts.size(), nCompiled, sets.size());
    return 0;
}
