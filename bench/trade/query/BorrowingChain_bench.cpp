// The borrowing form's lookup chain end to end against both peers, in real
// time: from a complete code to the available margin shown (the quote
// snapshot 4651 on quote_peer's channel, then 178 and 1124 from
// trading_peer's demo centre, with everything the form does between),
// against a direct loop sending the same three requests (the same bytes,
// the same prebuilt data set texts) on the same channel and session, each
// after the previous answer, on the same main loop.
//
// Both run in one world, the tests' fixture of the two peers.
#include <benchmark/benchmark.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/trade/order/peer/OrderFormPeerFixture.h"
#include "trade/query/CKeXyYdrqjrView.h"
#include "ui/quote/EComm.h"
#include "ui/quote/hub/QimCoreWire.h"
#include "ui/util/IXCommon.h"

namespace {

// The direct side's receiver on the quote channel: counts the answers.
class SnapshotCounter : public CAsyncRecvObject {
public:
    void OnReceiveData(int32_t, int32_t nReq, const HqResultData& result) override {
        if (result.resultStat == 1 && nReq == CKeXyYdrqjrView::kSnapshotReq) ++nAnswers;
    }
    using CAsyncRecvObject::OnReceiveData;
    int nAnswers = 0;
};

class ChainWorld : public OrderBothPeersTest {
public:
    ChainWorld() {
        SetUp();
        p = Position(1);
        if (p == nullptr) return;
        StartBoth(ListLine(*p));
        if (HasFatalFailure()) return;
        MainAccount(1);
        form = tk::MakeRef<CKeXyYdrqjrView>(&m_sdk);
        form->m_SessionMgrPro = m_bridge.get();
        (void)form->View();
        // A first chain of ours gives the holder the direct side sends with.
        if (!OursOnce()) return;
        comm = m_sdk.GetHqHostComm();
        if (comm == nullptr) return;
        nIndex = comm->areceiver()->SetWinobjs(&counter);
        snapshot = HubMaskRequest(CKeXyYdrqjrView::kSnapshotMask, {{-1, p->code}}, 0, 1);
        text178 = Text({{140, p->code}, {362, "MAC.Stock.Buy"}});
        text1124 =
            Text({{140, p->code}, {166, "-1"}, {1223, "1"}, {213, "X"}, {113, "0"}, {130, "0"}});
        bReady = !text178.empty() && !text1124.empty() && RefOnce();
    }
    ~ChainWorld() override {
        form = nullptr;
        TearDown();
    }
    void TestBody() override {}

    bool OursOnce() {
        form->m_kybzj_textctl->SetStringValue("");
        form->m_zqdm_textctl->SetStringValue(p->code);
        form->QueryGpInfo();
        return RunUntil([&] { return !form->m_kybzj_textctl->StringValue().empty(); });
    }

    bool RefOnce() {
        const int nBefore = counter.nAnswers;
        if (!comm->AsyncSendData(snapshot.data(), snapshot.size(), static_cast<int16_t>(nIndex),
                                 CKeXyYdrqjrView::kSnapshotReq) ||
            !RunUntil([&] { return counter.nAnswers > nBefore; }))
            return false;
        for (const std::string* pText : {&text178, &text1124}) {
            const uint64_t nFunction = pText == &text178 ? 178 : 1124;
            CValue answer = Call([&](SessionCallParamPtr cb) {
                return m_bridge->TCJYCall5xHJob(nFunction, *pText, static_cast<int>(m_nSession),
                                                std::move(cb)) >= 0
                           ? 1
                           : 0;
            });
            if (answer.IsNull() || answer.Get("ERR_CODE").AsInteger() != 0) return false;
        }
        return true;
    }

    std::string Text(const std::vector<std::pair<int32_t, std::string>>& fields) {
        std::unique_ptr<IXCommon> ix =
            core->Create5XCommon5(static_cast<uint64_t>(m_nSession), 1,
                                  form->inputSave->gddm.value_or(""), form->inputSave->accoutType);
        if (!ix) return "";
        for (const auto& [nField, value] : fields)
            ix->SetItemValue2(nField, value, 0);
        ix->AddEOL();
        ix->SetEOR();
        return ix->GetMobIXStr().value_or("");
    }

    const tradingpeer::DemoPosition* p = nullptr;
    tk::TRef<CKeXyYdrqjrView> form;
    EComm* comm = nullptr;
    int32_t nIndex = 0;
    SnapshotCounter counter;
    std::string snapshot, text178, text1124;
    bool bReady = false;
};

ChainWorld& World() {
    static ChainWorld world;
    return world;
}

void BM_BorrowingChain_Ours(benchmark::State& state) {
    ChainWorld& w = World();
    if (!w.bReady) {
        state.SkipWithError("the peers or the first chain failed");
        return;
    }
    for (auto _ : state) {
        if (!w.OursOnce()) {
            state.SkipWithError("chain failed");
            break;
        }
    }
}
BENCHMARK(BM_BorrowingChain_Ours)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_BorrowingChain_Ref(benchmark::State& state) {
    ChainWorld& w = World();
    if (!w.bReady) {
        state.SkipWithError("the peers or the first chain failed");
        return;
    }
    for (auto _ : state) {
        if (!w.RefOnce()) {
            state.SkipWithError("direct loop failed");
            break;
        }
    }
}
BENCHMARK(BM_BorrowingChain_Ref)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
