// The adjustment label's click against quote_peer's generated market: each
// click asks the bars again with the next adjustment (none, forward,
// backward, none), as the peer's request journal shows, and the chart takes
// the answer.
#include <gtest/gtest.h>

#include <cstdint>

#include "tests/ui/candle/FxtMarketFixture.h"
#include "ui/config/CustomSetting.h"

namespace {

using namespace fxtmarket;

TEST_F(FxtMarketTest, AdjustmentClickAsksForTheBarsWithTheNextAdjustment) {
    StartMarket();
    CustomSetting& settings = *ZstTestCore()->GetCustomSetting();
    const int32_t nSaved = settings.m_nfqflag();
    tk::TRef<QimFxtView> p = MakeFxt();
    EQimFxtView& v = *p->m_efxt;
    p->InitWithGGInfos(ListOf(Secu(1, "999999", "上证指数")));
    AwaitAnswer(0, v);
    v.fqFlag = 0;
    for (const uint16_t nWant : {1, 2, 0}) {
        SCOPED_TRACE(nWant);
        const size_t nRequests = peer.ChannelRequests(4654).size();
        const size_t nAnswers = peer.ChannelAnswers(4654).size();
        v.OnFqClick();
        ASSERT_TRUE(Await([&] { return peer.ChannelRequests(4654).size() > nRequests; }));
        EXPECT_EQ(At<uint16_t>(peer.ChannelRequests(4654).back().body, 36), nWant);
        AwaitAnswer(nAnswers, v);
        EXPECT_EQ(v.fqFlag, nWant);
        EXPECT_EQ(settings.m_nfqflag(), nWant);
    }
    settings.setM_nfqflag(nSaved);
    settings.flush();
}

}  // namespace
