// The container's three requests byte for byte as quote_peer journals them,
// the request counter and indexes, the market sent and the connection
// chosen.
#include <gtest/gtest.h>

#include <string>

#include "tests/peers/common/IntradayAnswers.h"
#include "tests/ui/intraday/ZstContainerFixture.h"
#include "ui/config/CustomSetting.h"
#include "ui/quote/hub/QimCore.h"

using platform::CValue;

namespace {

class ZstRequestsTest : public ZstContainerTest {};

// Sends the cases one after another from the same container and compares the first journal entry
// after each send with the expected fields. The settings are set anew for each case because they
// change what goes out: market 71 is sent as 31 with the level-2 flag on and bbrkfflag 0, but as
// 71 once bbrkfflag is 1 or level 2 is off.
TEST_F(ZstRequestsTest, BodiesIndexesMarketsAndConnections) {
    StartPeer("");
    std::shared_ptr<CustomSetting> pCustom = ZstTestCore()->GetCustomSetting();
    auto* pCore = dynamic_cast<QimCore*>(ZstTestCore());
    ASSERT_NE(pCore, nullptr);
    // The hub outlives this test, so its settings are kept here and put back at the end; otherwise
    // a later test would start from the last values set.
    const int8_t nOldBrkf = pCustom->bbrkfflag();
    const int8_t nOldPlus = pCustom->m_bzqhg_plustime();
    const bool bOldL2 = pCore->m_bGgl2hqflag();

    struct Case {
        const char* name;
        enum { k4653, k4670, k4669 } kind;
        CValue secu;
        uint32_t nDate;
        const char* zqlb;
        int8_t nPlus, nBrkf;
        bool bL2;
        // Expected.
        int16_t nMarket;
        const char* code;
        uint8_t nPlusSent;
    };
    // Of these 25 letters the request keeps the first 21, A to U.
    const std::string code25 = "ABCDEFGHIJKLMNOPQRSTUVWXY";
    const Case cases[] = {
        {"4653 today", Case::k4653, Secu(1, "600000"), 0, "", 0, 0, false, 1, "600000", 0},
        {"4653 history", Case::k4653, Secu(1, "600000"), 20260612, "", 0, 0, false, 1, "600000", 0},
        {"4670", Case::k4670, Secu(0, "000001"), 0, "", 0, 0, false, 0, "000001", 0},
        {"4669", Case::k4669, Secu(1, "600000"), 0, "", 0, 0, false, 1, "600000", 0},
        {"code cut to 21", Case::k4653, Secu(1, code25), 0, "", 0, 0, false, 1,
         "ABCDEFGHIJKLMNOPQRSTU", 0},
        {"ZQHG plus-time on", Case::k4653, Secu(1, "204001"), 0, "ZQHG", 1, 0, false, 1, "204001",
         1},
        {"ZQHG plus-time off", Case::k4670, Secu(1, "204001"), 0, "ZQHG", 0, 0, false, 1, "204001",
         0},
        {"ZQOTHER plus-time on", Case::k4670, Secu(1, "204001"), 0, "ZQOTHER", 1, 0, false, 1,
         "204001", 1},
        {"71 level-2 as 31", Case::k4653, Secu(71, "00700"), 0, "", 0, 0, true, 31, "00700", 0},
        {"71 bbrkfflag on", Case::k4653, Secu(71, "00700"), 0, "", 0, 1, true, 71, "00700", 0},
        {"71 without level 2", Case::k4669, Secu(71, "00700"), 0, "", 0, 0, false, 71, "00700", 0},
    };
    tk::TRef<QimZstView> pZst = MakeContainer();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        pCustom->setM_bzqhg_plustime(k.nPlus);
        pCustom->setBbrkfflag(k.nBrkf);
        pCore->setM_bGgl2hqflag(k.bL2);
        pZst->m_strzqlb = k.zqlb;
        // Whatever an earlier answer chained has gone out first.
        Settle(150);
        // The journal's size before the send is the index at which this request will appear, so
        // later traffic, such as a request an answer chains, does not change which entry is read
        // below.
        const size_t nBefore = peer.Journal().size();
        // Read before the send, because the request carries the value the counter had before it
        // moved on.
        const int32_t n = pZst->m_ndateindex;
        bool bSent = false;
        uint16_t nFunc = 0;
        switch (k.kind) {
            case Case::k4653:
                bSent = pZst->FetchZstInfo(k.nDate, k.secu);
                nFunc = 4653;
                break;
            case Case::k4670:
                bSent = pZst->FetchZstInfo5(k.secu);
                nFunc = 4670;
                break;
            case Case::k4669:
                bSent = pZst->FetchJhjjInfo(k.secu);
                nFunc = 4669;
                break;
        }
        EXPECT_TRUE(bSent);
        ASSERT_TRUE(Await([&] { return peer.Journal().size() > nBefore; }));
        const peer::JournalEntry e = peer.Journal()[nBefore];
        peer::IntradayRequest r;
        // The body is parsed by the peer's reader and not by the container's own code, so a
        // mistake in the container's layout cannot cancel itself out.
        ASSERT_TRUE(peer::ReadIntradayRequest(e.body, &r));
        EXPECT_TRUE(r.bTidy);
        EXPECT_EQ(r.nFunction, nFunc);
        EXPECT_EQ(e.body.size(), nFunc == 4669 ? 44u : 40u);
        EXPECT_EQ(r.nMarket, k.nMarket);
        EXPECT_EQ(r.code, k.code);
        if (nFunc == 4653) {
            EXPECT_EQ(r.nDate, k.nDate);
        }
        if (nFunc != 4669) {
            EXPECT_EQ(r.nPlusTime, k.nPlusSent);
        }
        if (nFunc == 4670) {
            EXPECT_EQ(r.nDays, 5);
        }
        if (nFunc == 4669) {
            EXPECT_EQ(r.nWanted, 500u);
        }
        // A dated request adds 14653 to the counter: a counter of 3 gives 14656. Undated indexes
        // stay within 0 to 1000, so the two ranges never meet.
        EXPECT_EQ(ReqIndexOf(e), k.nDate != 0 ? n + 14653 : n);
        // Markets 0 to 2 on the main host's cluster (the peer's first
        // listener), the others on the extended one.
        const bool bMain = QimQuoteHosts::IsHsjSc(k.nMarket);
        EXPECT_EQ(e.nListener, bMain ? 0 : 1);
    }

    // An empty code sends nothing and leaves the counter.
    Settle(150);
    const int32_t nCounter = pZst->m_ndateindex;
    EXPECT_FALSE(pZst->FetchZstInfo(0, Secu(1, "")));
    EXPECT_FALSE(pZst->FetchZstInfo(0, CValue()));
    EXPECT_EQ(pZst->m_ndateindex, nCounter);

    // The counter runs to 1000, a history request there has index 15653,
    // and the next request takes 0.
    pCustom->setBbrkfflag(0);
    pCore->setM_bGgl2hqflag(false);
    // Set straight to the counter's last value. The wrap comes after this send and not before it,
    // so the index is still 1000 + 14653 = 15653.
    pZst->m_ndateindex = 1000;
    size_t nBefore = peer.Journal().size();
    ASSERT_TRUE(pZst->FetchZstInfo(20260612, Secu(1, "600000")));
    ASSERT_TRUE(Await([&] { return peer.Journal().size() > nBefore; }));
    EXPECT_EQ(ReqIndexOf(peer.Journal().back()), 15653);
    nBefore = peer.Journal().size();
    // A 4669 request takes the value that the 4653 request left behind, which shows that the two
    // kinds share one counter.
    ASSERT_TRUE(pZst->FetchJhjjInfo(Secu(1, "600000")));
    ASSERT_TRUE(Await([&] { return peer.Journal().size() > nBefore; }));
    EXPECT_EQ(ReqIndexOf(peer.Journal()[nBefore]), 0);

    pCustom->setBbrkfflag(nOldBrkf);
    pCustom->setM_bzqhg_plustime(nOldPlus);
    pCore->setM_bGgl2hqflag(bOldL2);
}

// Market 5 goes to the extended channel only while it is logged in;
// otherwise the channel is asked for again (the login prompt) and nothing
// goes out.
TEST_F(ZstRequestsTest, ExtendedMarketWaitsForItsLogin) {
    StartPeer("", {}, false);
    tk::TRef<QimZstView> pZst = MakeContainer();
    EXPECT_FALSE(pZst->FetchZstInfo(0, Secu(5, "CL")));
    EXPECT_EQ(shell.nSfFetches, 1);
    // An empty journal says something only after a stray request has had time to arrive, hence the
    // wait.
    Settle();
    EXPECT_TRUE(Requests(4653).empty());
    // The test changes nothing but the login flag between the two fetches, so the flag is what
    // lets the second one through.
    hosts->GetsfHqHostComm2()->setM_bloginflag(true);
    EXPECT_TRUE(pZst->FetchZstInfo(0, Secu(5, "CL")));
    ASSERT_TRUE(Await([&] { return Requests(4653).size() == 1; }));
    EXPECT_EQ(Requests(4653)[0].nListener, 1);
    // The first 4653 request to reach the peer here carries index 1, not 0.
    EXPECT_EQ(ReqIndexOf(Requests(4653)[0]), 1);
}

}  // namespace
