// Login answer intake: OnLoginJy over an answer of one customer row and 50
// fund-account rows (the rows placed in the attempt's record: the working
// host type, the row filter, the main and further fund accounts), against
// a direct loop reading the same fields with IXCommon into plain structs.
// The bridge has no session, so each attempt ends at the holder request.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "SessionManager/bridge/SessionMgr.h"
#include "SessionManager/bridge/SessionMgrBridge.h"
#include "bench/trade/login/BenchMainLoop.h"
#include "tests/ui/util/IXFixtures.h"
#include "trade/core/QimJyCoreV2.h"
#include "trade/login/QimTradeLoginControllerV2.h"
#include "trade/login/QimTradeLoginIx.h"
#include "ui/config/CustomSetting.h"

namespace {

using platform::CValue;

constexpr int kFunds = 50;
constexpr WORD kFields[] = {120, 122, 125, 281, 1224, 1212, 166, 149, 293, 1210, 1232};

// One customer row and the fund rows (the first the main account).
CValue LoginAnswer() {
    std::string caption;
    platform::EncodeText("字段", platform::TextEncoding::kGb18030, &caption);
    AnswerPlan plan;
    for (WORD w : kFields)
        plan.fields.push_back({w, nullptr, caption.c_str()});
    auto row = [](const std::string& account, const char* kind, const char* nojy) {
        return std::vector<std::string>{account, "", kind, "0", nojy, "7", "", "", "", "", ""};
    };
    plan.rows.push_back(row("C1", "9", ""));
    for (int i = 0; i < kFunds; ++i) {
        std::string account = "F";
        account += std::to_string(i);
        plan.rows.push_back(row(account, "8", i == 0 ? "0" : "1"));
    }
    std::optional<CValue> answer = MobixAnswer(plan);
    if (!answer) {
        std::fprintf(stderr, "the login answer was not written\n");
        std::abort();
    }
    return *answer;
}

// A scratch home for the trade core and the bridge, for the run.
std::string ScratchFolder() {
    char sz[] = "/tmp/qim-login-bench-XXXXXX";
    const char* p = mkdtemp(sz);
    return p ? std::string(p) + "/" : std::string();
}

void BM_LoginAnswer_Ours(benchmark::State& state) {
    BenchMainLoop();
    const std::string home = ScratchFolder();
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "data").c_str(), 1);
    qim::bridge::SessionMgr::CreateInstance();
    auto bridge = std::make_shared<qim::bridge::SessionMgrBridge>();
    auto core = std::make_unique<QimJyCoreV2>(QimJyCoreV2::Folders{home, home});
    core->SetSysSessionMgr(bridge.get());
    auto custom = std::make_shared<CustomSetting>();
    core->setM_custom(custom);
    auto page = std::make_unique<QimTradeLoginControllerV2>(core.get(), bridge.get(), custom);
    const CValue answer = LoginAnswer();
    CValue param = CValue::Array(4);
    param.Append(CValue::Integer(5));
    param.Append(CValue::Integer(1));
    param.Append(CValue::Bool(false));
    param.Append(CValue::Text(""));
    size_t nPlaced = 0;
    for (auto _ : state) {
        state.PauseTiming();
        page->toDoLogin("LOGIN1", "pw");  // no cluster: the attempt's record only
        QimTC50ClientInfoPtr a = page->m_clientinfo();
        a->sessionid = 5;
        state.ResumeTiming();
        page->OnLoginJy(answer, param);
        state.PauseTiming();
        nPlaced = a->mainzjzh() && a->subzjzh ? 1 + a->subzjzh->size() : 0;
        state.ResumeTiming();
    }
    if (nPlaced != kFunds) state.SkipWithError("fund rows lost");
    page.reset();
    core.reset();
    bridge.reset();
    qim::bridge::SessionMgr::DestroyInstance();
}
BENCHMARK(BM_LoginAnswer_Ours);

struct PlainRow {
    std::string account, name, kind, credit, nojy, branch, f166, f149, f293, f1210, f1232;
};

void BM_LoginAnswer_Ref(benchmark::State& state) {
    const std::string text = LoginAnswer().Get("KEY_DATA").AsText();
    std::vector<PlainRow> rows;
    for (auto _ : state) {
        rows.clear();
        IXCommon ix;
        ix.ReadInitHttp5XStr("0", text);
        const int64_t n = ix.GetTotalReturn();
        ix.MoveToFirst();
        for (int64_t i = 0; i < n; ++i) {
            using qimlogin::TextOf;
            rows.push_back({TextOf(ix, 120), TextOf(ix, 122), TextOf(ix, 125), TextOf(ix, 281),
                            TextOf(ix, 1224), TextOf(ix, 1212), TextOf(ix, 166),
                            TextOf(ix, 149, qimlogin::kMessageText),
                            TextOf(ix, 293, qimlogin::kMessageText), TextOf(ix, 1210),
                            TextOf(ix, 1232)});
            ix.MoveNext();
        }
        benchmark::DoNotOptimize(rows.data());
    }
    if (rows.size() != kFunds + 1) state.SkipWithError("rows lost");
}
BENCHMARK(BM_LoginAnswer_Ref);

}  // namespace
