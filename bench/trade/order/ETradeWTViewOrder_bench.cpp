// The road of one order through the form, each step beside a direct
// anchor: the checks, warnings and confirmation text of a STAR limit buy
// (the box not run) against one snprintf of the same text from the same
// values; doBuySell2 up to the text handed to the bridge against the same
// fields written with IXCommon alone; the success answer through
// OnTradeRecv1 (parse, relay, result text) against a direct ParseRecv of
// the same answer and one snprintf.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "SessionManager/bridge/SessionMgrBridge.h"
#include "base/clib/LogFile.h"
#include "bench/trade/order/OrderBenchWorld.h"
#include "platform/ui/NotificationCenter.h"
#include "tests/ui/util/IXFixtures.h"
#include "trade/core/ParseRecv.h"
#include "trade/core/QimJyCoreV2.h"
#include "trade/order/ETradeWTView.h"
#include "ui/util/IXCommon.h"

namespace {

constexpr int32_t kOrderSession = 11;
constexpr const char* kHolder = "A123456789";

struct OrderWorld {
    OrderWorld() {
        OrderBenchWorld& w = TheOrderBenchWorld();
        core =
            std::make_unique<QimJyCoreV2>(QimJyCoreV2::Folders{w.root + "home/", w.root + "docs/"});
        client = std::make_shared<QimTC50ClientInfo>();
        client->sessionid = kOrderSession;
        if (!core->AddClient(client)) std::abort();
        QimJyCoreV2::SetSharedInstance(core.get());
        form = tk::MakeRef<ETradeWTView>(tk::CRect(0, 0, 310, 400), &w.sdk, 0, 0, 0, "ComboJY_Buy2",
                                         0);
        form->setM_pclient(client);
        // A bridge without sessions: it takes the text and refuses it at once.
        bridge = std::make_shared<qim::bridge::SessionMgrBridge>();
        form->m_SessionMgrPro = bridge.get();
        auto gd = std::make_shared<GDInfo>();
        gd->gddm = kHolder;
        gd->zhlb = 1;
        form->m_gdmx = gd;
        holder = form->GetGdDesc(*gd);
        // The STAR limit buy: over the maximum, so the warning joins.
        form->setBkcbflag(true);
        form->m_setcode = 1;
        form->m_shsjwtfsmc = {"限价委托", "最优五档即时成交剩余撤销", "本方最优价格"};
        form->m_nshsjwtfsdm = {"0", "4", "5"};
        form->AddSubview(form->bjfsCombobox.get());
        form->bjfsCombobox->SetStringValue("限价委托");
        form->gpcodeText->SetStringValue("688001");
        form->setM_strzqdm("688001");
        form->setM_strzqmc("星光科技");
        form->gppriceText->SetStringValue("50.00");
        form->gpnumText->SetStringValue("300");
        form->maxbuysellLabel->SetStringValue("200");
        form->fztjg = 55.00F;
        form->fdtjg = 45.00F;
        form->fkcbxj = 51.00F;
    }
    std::unique_ptr<QimJyCoreV2> core;
    QimTC50ClientInfoPtr client;
    std::shared_ptr<qim::bridge::SessionMgrBridge> bridge;
    tk::TRef<ETradeWTView> form;
    std::string holder;
};

OrderWorld& TheOrderWorld() {
    static OrderWorld* s_pWorld = new OrderWorld;  // lives for the run
    // Each world has its trade core: the one installed is the caller's, in
    // whatever order the benchmarks run.
    QimJyCoreV2::SetSharedInstance(s_pWorld->core.get());
    return *s_pWorld;
}

constexpr const char* kStarTip =
    "连续竞价阶段，若您买入科创板股票的委托价格高于基准价格的102%,"
    "可能成为无效申报，请注意查看委托记录。";

void BM_Confirm_Ours(benchmark::State& state) {
    OrderWorld& w = TheOrderWorld();
    std::string text;
    for (auto _ : state) {
        if (w.form->CheckOrderInputs(false)) state.SkipWithError("a check failed");
        text = w.form->ConfirmText();
        benchmark::DoNotOptimize(text);
    }
    char sz[2048];
    std::snprintf(
        sz, sizeof(sz),
        "请确认以下信息:\r\r操作类别:   买入\r股票代码:   688001 星光科技\r报价方式:   "
        "限价委托\r委托价格:   50.00\r委托数量:   300股\r股东代码:   %s\r\r(如果股东代码"
        "有误，请选择正确的股东代码.)\r\r买入数量大于最大可买,交易可能不会成功!\r\r%s\r\r",
        w.holder.c_str(), kStarTip);
    if (text != sz) state.SkipWithError("not the expected text");
}
BENCHMARK(BM_Confirm_Ours);

void BM_Confirm_Ref(benchmark::State& state) {
    OrderWorld& w = TheOrderWorld();
    const std::string code = "688001", name = "星光科技", method = "限价委托", price = "50.00",
                      qty = "300", unit = "股", warn = "买入数量大于最大可买,交易可能不会成功!";
    char sz[2048];
    for (auto _ : state) {
        std::snprintf(sz, sizeof(sz),
                      "请确认以下信息:\r\r操作类别:   %s\r股票代码:   %s %s\r报价方式:   "
                      "%s\r委托价格:   %s\r委托数量:   %s%s\r股东代码:   %s\r\r%s(如果股东代码有误"
                      "，请选择正确的股东代码.)\r\r%s\r\r%s\r\r",
                      "买入", code.c_str(), name.c_str(), method.c_str(), price.c_str(),
                      qty.c_str(), unit.c_str(), w.holder.c_str(), "", warn.c_str(), kStarTip);
        std::string text(sz);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_Confirm_Ref);

// The form's road includes its one log line per request (appended to the
// log file); the first anchor writes no log, the second the same line.
void BM_Send_Ours(benchmark::State& state) {
    OrderWorld& w = TheOrderWorld();
    const int64_t nBefore = w.form->RequestsSent();
    for (auto _ : state) {
        w.form->doBuySell2();
    }
    // Every pass built the text and handed it to the bridge.
    if (w.form->RequestsSent() - nBefore != static_cast<int64_t>(state.iterations()))
        state.SkipWithError("not sent");
}
BENCHMARK(BM_Send_Ours);

void SendRef(benchmark::State& state, bool bLogged) {
    OrderWorld& w = TheOrderWorld();
    for (auto _ : state) {
        std::unique_ptr<IXCommon> ix = w.core->Create5XCommon5(kOrderSession, 0, kHolder, 1);
        ix->SetItemValue2(1302, std::string("39"), 0);
        ix->SetItemValue2(130, std::string("0"), 0);
        ix->SetItemValue2(140, std::string("688001"), 0);
        ix->SetItemValue2(145, std::string("50.00"), 0);
        ix->SetItemValue2(133, std::string("0"), 0);
        ix->SetItemValue2(144, std::string("300"), 0);
        ix->SetItemValue2(166, std::string("0"), 0);
        ix->SetItemValue2(362, std::string("MAC.Stock.Buy"), 0);
        ix->AddEOL();
        ix->SetEOR();
        std::optional<std::string> text = ix->GetMobIXStr();
        benchmark::DoNotOptimize(text);
        if (bLogged)
            clibLogFile("order form: function %llu, tag %d, session %d\n", 202ULL, 1,
                        kOrderSession);
    }
}
void BM_Send_Ref(benchmark::State& state) {
    SendRef(state, false);
}
BENCHMARK(BM_Send_Ref);
void BM_Send_RefLogged(benchmark::State& state) {
    SendRef(state, true);
}
BENCHMARK(BM_Send_RefLogged);

// The success answer with the contract number, as the bridge hands it over.
platform::CValue SuccessAnswer() {
    AnswerPlan plan;
    plan.fields = {{146, nullptr, "F"}, {120, nullptr, "F"}};
    plan.rows = {{"20261218000123", "A"}};
    std::optional<platform::CValue> answer = MobixAnswer(plan);
    if (!answer) std::abort();
    return *answer;
}

void BM_Result_Ours(benchmark::State& state) {
    OrderWorld& w = TheOrderWorld();
    platform::CValue answer = SuccessAnswer();
    platform::CValue option = platform::CValue::Dictionary();
    option.AppendTextEntry("INDEX", "9");
    option.AppendTextEntry("ZQCODE", w.form->m_strzqdm);
    option.AppendTextEntry("ZQSETCODE", "1");
    option.AppendTextEntry("SESSIONID", std::to_string(kOrderSession));
    // The relay reaches a receiver that makes the result text; the form's
    // own would run the modal box and clear the form.
    tk::CNotificationCenter& center = tk::CNotificationCenter::Default();
    center.RemoveObserver(w.form.get(), "MSG_RECV_TRADE");
    std::string text;
    const uint64_t nToken =
        center.AddObserver(&text, "MSG_RECV_TRADE", w.form.get(), [&](const tk::CNotification& n) {
            const auto it = n.userInfo.find("RESULT");
            const auto* p = std::any_cast<std::shared_ptr<ParseRecv>>(&it->second);
            int64_t nIndex = 0;
            nIndex = std::atoll(n.Text("INDEX").c_str());
            text = w.form->OrderResultText(**p, nIndex);
        });
    for (auto _ : state) {
        w.form->OnTradeRecv1(&answer, &option);
        benchmark::DoNotOptimize(text);
    }
    center.Remove(nToken);
    if (text != "委托已提交,合同号是20261218000123") state.SkipWithError("not the expected text");
}
BENCHMARK(BM_Result_Ours);

void BM_Result_Ref(benchmark::State& state) {
    const platform::CValue answer = SuccessAnswer();
    char sz[256];
    for (auto _ : state) {
        ParseRecv parsed;
        parsed.parseit(answer);
        std::snprintf(sz, sizeof(sz), "委托已提交,合同号是%s", parsed.getFieldData(0, 146).c_str());
        std::string text(sz);
        benchmark::DoNotOptimize(text);
    }
    if (std::string(sz) != "委托已提交,合同号是20261218000123")
        state.SkipWithError("not the expected text");
}
BENCHMARK(BM_Result_Ref);

}  // namespace
