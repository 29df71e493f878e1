// The trading login end to end against trading_peer's demo trading centre
// (--market) through the real bridge, in real time: from toDoLogin to
// DoLoginOK (connect, request 100, the answer, 1122, the completion; no
// quote start), against a direct loop of the same bridge calls
// (TCJYConnectSession, TCJYCall5xHCheck with a prebuilt text,
// TCJYLoginSuccess, TCJYCall5xHJob 1122) waiting on each answer.
//
// Ours ends by saving the account to the list of accounts used before
// ("tradehisacc.plist", written durably on the main thread); a second
// anchor ("Saved") also writes the same bytes the same way.
//
// All run in one world, the tests' login fixture, so they talk to the same
// centre. Each iteration is a fresh connection; the session is quit outside
// the timing.
#include <benchmark/benchmark.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "bench/support/DurableWrite.h"
#include "tests/trade/login/TradeLoginPeerFixture.h"

namespace {

constexpr const char* kCluster = "700";  // the broker's ordinary cluster

// The tests' fixture opened once for the run, with the texts the anchor
// sends taken from a first login of ours.
class LoginWorld : public tradelogin_test::TradeLoginPeerTest {
public:
    LoginWorld() {
        SetUp();
        StartCentre();
        if (HasFailure()) return;
        page->shortVersion = "7.05";
        if (!Login() || core->clientinfos().size() != 1) return;
        const QimTC50ClientInfoPtr a = page->m_clientinfo();
        if (!a || !a->khh()) return;
        text100 = page->Build100Text(*a, false);
        text1122 = page->Build1122Text(*a);
        khh = a->khh()->account.value_or("");
        branch = a->khh()->branchId.value_or("");
        saved = ScratchDir::Read(m_docs / "tradehisacc.plist");
        Quit();
        bReady = !text100.empty() && !text1122.empty() && !khh.empty() && !saved.empty();
    }
    ~LoginWorld() override { TearDown(); }
    void TestBody() override {}

    // Our login, waited for; true when it completed with one client.
    bool OursOnce() { return Login() && page->Alerts().empty() && core->clientinfos().size() == 1; }

    // The same bridge calls in a direct loop, waiting on each answer.
    bool RefOnce(int64_t* pnSession) {
        auto connected = std::make_shared<bridge_fixture::Recorder>();
        const int64_t nId =
            m_bridge->TCJYConnectSession(bridge_fixture::RecordTo(connected), kCluster);
        *pnSession = nId;
        if (nId <= 0 || !RunUntil([&] { return !connected->calls.empty(); }) ||
            !connected->calls[0].bNil) {
            return false;
        }
        const int nSession = static_cast<int>(nId);
        m_bridge->TCJYSetBranchID(static_cast<uint64_t>(page->m_qimvirtbranchid), nSession);
        m_bridge->TCJYSetCliType("39", nSession);
        CValue answer = Call([&](SessionCallParamPtr cb) {
            return m_bridge->TCJYCall5xHCheck(100, text100, nSession, std::move(cb)) > 0 ? 1 : 0;
        });
        if (answer.IsNull() || answer.Get("ERR_CODE").AsInteger() != 0) return false;
        m_bridge->TCJYLoginSuccess(khh, khh, branch, tradelogin_test::kQsid, nSession);
        answer = Call([&](SessionCallParamPtr cb) {
            return m_bridge->TCJYCall5xHJob(1122, text1122, nSession, std::move(cb)) > 0 ? 1 : 0;
        });
        return !answer.IsNull() && answer.Get("ERR_CODE").AsInteger() == 0;
    }

    // Our logged-in client quit (the session closed), the loop run a moment.
    void Quit() {
        core->QuitAllClientList();
        Settle();
    }
    void QuitSession(int64_t nSession) {
        if (nSession > 0) m_bridge->TCJYSessionQuit(static_cast<int>(nSession));
        Settle();
    }
    // The anchor's copy of the saved account list, written durably.
    bool Save() { return DurableWrite(m_docs / "anchor.plist", saved.data(), saved.size()); }
    void Settle() {
        m_loop.RunUntil([] { return false; }, m_loop.Now() + 0.002);
    }

    bool bReady = false;
    std::string text100, text1122, khh, branch, saved;
};

LoginWorld& World() {
    static LoginWorld world;
    return world;
}

void BM_TradingLogin_Ours(benchmark::State& state) {
    LoginWorld& w = World();
    if (!w.bReady) {
        state.SkipWithError("the centre or the first login failed");
        return;
    }
    for (auto _ : state) {
        if (!w.OursOnce()) {
            state.SkipWithError("login failed");
            break;
        }
        state.PauseTiming();
        w.Quit();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TradingLogin_Ours)->UseRealTime()->Unit(benchmark::kMicrosecond);

void DirectLogin(benchmark::State& state, bool bSave) {
    LoginWorld& w = World();
    if (!w.bReady) {
        state.SkipWithError("the centre or the first login failed");
        return;
    }
    for (auto _ : state) {
        int64_t nSession = 0;
        const bool bOk = w.RefOnce(&nSession) && (!bSave || w.Save());
        state.PauseTiming();
        w.QuitSession(nSession);
        state.ResumeTiming();
        if (!bOk) {
            state.SkipWithError("direct login failed");
            break;
        }
    }
}

void BM_TradingLogin_Ref(benchmark::State& state) {
    DirectLogin(state, false);
}
BENCHMARK(BM_TradingLogin_Ref)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_TradingLogin_RefSaved(benchmark::State& state) {
    DirectLogin(state, true);
}
BENCHMARK(BM_TradingLogin_RefSaved)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
