// The formula editor bridge's "getZbInfo": the whole page call through
// urlCall (address split and decoded, arguments read, formula JSON built
// with its conversions and escapes, answer script made) against a direct
// snprintf of the same JSON from the same record.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "fuzz/ui/indicators/GsEditScene.h"
#include "ui/indicators/QimGsEditText.h"

namespace {

constexpr const char* kText =
    "MID:MA(CLOSE,N);\r\nUPPER:MID+M*STD(CLOSE,N);\r\nLOWER:MID-M*STD(CLOSE,N);";
constexpr const char* kHelp = "Bands around the average";

// The editor over a record of two parameters and three lines.
EQimWebGsDetailController& Editor() {
    static EQimWebGsDetailController* s_p = [] {
        EQimWebGsDetailController* p = &gseditscene::Editor();
        tag_INDEXINFO* r = p->gsinfo();
        std::strcpy(r->acCode, "BANDS");
        std::strcpy(r->acName, "Bands");
        r->lpszDefTxt = strdup(kText);
        r->lpszHelp = strdup(kHelp);
        r->nParaNum = 2;
        r->nLineNum = 3;
        std::strcpy(r->aPara[0].acParaName, "N");
        r->aPara[0].nMin = 2, r->aPara[0].nMax = 120, r->aPara[0].nStep = 1;
        r->aPara[0].nDefault = 20;
        std::strcpy(r->aPara[1].acParaName, "M");
        r->aPara[1].nMin = 1, r->aPara[1].nMax = 10, r->aPara[1].nStep = 1;
        r->aPara[1].nDefault = 2;
        return p;
    }();
    return *s_p;
}

void BM_GetZbInfo_Ours(benchmark::State& state) {
    EQimWebGsDetailController& e = Editor();
    const std::string url = "qim-frame:WebCall;;gs;;qimBjzb;;" +
                            qimgs::PercentEncodePath(R"({"zbFunc":"getZbInfo"})") + ";;onZbInfo";
    for (auto _ : state) {
        benchmark::DoNotOptimize(e.urlCall(url));
        benchmark::DoNotOptimize(e.m_scripts.back().data());
        e.m_scripts.clear();
    }
}
BENCHMARK(BM_GetZbInfo_Ours);

// The same JSON written straight from the record's fields.
void BM_GetZbInfo_Ref(benchmark::State& state) {
    const tag_INDEXINFO& r = *Editor().gsinfo();
    for (auto _ : state) {
        std::string text = qimgs::ToPageText(r.lpszDefTxt);
        std::string help = qimgs::ToPageText(r.lpszHelp);
        std::string paras;
        for (int i = 0; i < r.nParaNum; ++i) {
            char sz[160];
            std::snprintf(sz, sizeof sz,
                          "%s{\"acParaName\":\"%s\",\"nMin\":%.0f,\"nMax\":%.0f,\"nStep\":%.0f,"
                          "\"nDefault\":%.0f}",
                          i ? "," : "", r.aPara[i].acParaName, double{r.aPara[i].nMin},
                          double{r.aPara[i].nMax}, double{r.aPara[i].nStep},
                          double{r.aPara[i].nDefault});
            paras += sz;
        }
        char buf[4096];
        std::snprintf(buf, sizeof buf,
                      "{\"nIndexNo\": %i,\"acCode\": \"%s\",\"acName\": \"%s\",\"lpszDefTxt\": "
                      "\"%s\",%41s\"lpszHelp\": \"%s\",\"nSet\": 0,\"nType\": %i,\"nParaNum\": "
                      "%i,\"nLineNum\": %i,\"nDrawMode\": %i,\"nDelStatus\": 2,\"aPara\": [%s]}",
                      r.nIndexNo, r.acCode, r.acName, text.c_str(), "", help.c_str(), 15,
                      r.nParaNum, r.nLineNum, r.nDrawMode, paras.c_str());
        benchmark::DoNotOptimize(buf);
    }
}
BENCHMARK(BM_GetZbInfo_Ref);

}  // namespace
