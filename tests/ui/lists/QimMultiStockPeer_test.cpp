// The data source on the real road: its requests over the two quote
// channels to quote_peer's listeners on 127.0.0.1 (the bodies byte for
// byte in the peer's journal, with the request and object indexes), the
// answers the peer sends back read into rows, the choice of channel by the
// zone's host and the gate of each channel, and the recently viewed cycle
// across both hosts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/ui/lists/ListsFixture.h"
#include "ui/lists/QimMultiStockDataSource.h"

using platform::CValue;

namespace {

constexpr uint32_t kMask1 = 0xCCE1FCFF;
constexpr uint32_t kMask2 = 0x0200083F;

uint32_t U32(const std::string& s, size_t nAt) {
    uint32_t n = 0;
    std::memcpy(&n, s.data() + nAt, 4);
    return n;
}

class PeerTest : public ListsTest {
protected:
    std::unique_ptr<QimMultiStockDataSource> Counted(QimStockSectionCellPtr zone) {
        auto source = Source(std::move(zone));
        block = [this] { ++nBlocks; };
        return source;
    }
    // The peer's listener of each channel: the first request of each shows
    // it, the main one listening first.
    static constexpr int kMainListener = 0;
    static constexpr int kSfListener = 1;

    std::function<void()> block;
    int nBlocks = 0;
};

TEST_F(PeerTest, RankingRequestAndItsAnswer) {
    const std::string answer =
        MaskAnswer(kMask1, kMask2,
                   {{1, "600000", "浦发银行", {{0, Bits(10.0f)}, {4, Bits(10.5f)}, {31, 2}}},
                    {1, "600519", "贵州茅台", {{0, Bits(1500.0f)}, {4, Bits(1485.0f)}, {31, 2}}}});
    StartPeer("chan 4652 hex=" + Hex(answer) + "\n");
    auto zone = ZoneOf("HQ_RANK", "6", "0", "30");
    zone->setSubcode("A");
    zone->setSortColID("14");
    zone->setSortType("1");
    auto source = Counted(zone);
    source->FetchInfo(block);
    ASSERT_TRUE(Await([&] { return nBlocks == 1; }));

    const std::vector<peer::JournalEntry> journal = Journal();
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_EQ(journal[0].nListener, kMainListener);
    EXPECT_EQ(ReqIndexOf(journal[0]), 4652);
    EXPECT_EQ(ObjIndexOf(journal[0]), source->nwindindex());
    EXPECT_GT(source->nwindindex(), 0);
    // The 45-byte body: function, domain, sub-code (11), sort column, first
    // row, rows wanted, sort direction, the two masks, 11 zeros, NoGGT 0.
    const std::string expected =
        Bytes({0x2C, 0x12, 6, 0}) + std::string("A") + std::string(10, '\0') +
        Bytes({14, 0, 0, 0, 0, 0, 30, 0, 1, 0, 0xFF, 0xFC, 0xE1, 0xCC, 0x3F, 0x08, 0x00, 0x02}) +
        std::string(12, '\0');
    ASSERT_EQ(expected.size(), 45u);
    EXPECT_EQ(journal[0].body, expected);

    ASSERT_EQ(source->array().size(), 2u);
    EXPECT_EQ(source->totalNum(), 2);
    EXPECT_TRUE(source->m_bsysfetchedflag());
    const QimCellValue up = source->getValueForeColID(6, source->array()[0], false);
    const QimCellValue down = source->getValueForeColID(6, source->array()[1], false);
    EXPECT_EQ(up.Text, "10.50");
    EXPECT_EQ(down.Text, "1485.00");
    EXPECT_NE(up.TextColor, down.TextColor);
    EXPECT_EQ(source->getValueForeColID(1, source->array()[1], false).Text, "贵州茅台");

    // The next page: its first row and the rows wanted as the page sets them.
    source->setStartIndex(30);
    source->setM_nwantnum(12);
    source->setSortType(2);
    source->FetchInfo(block);
    ASSERT_TRUE(Await([&] { return nBlocks == 2; }));
    const std::string second = Journal().at(1).body;
    EXPECT_EQ(second.substr(17, 8), Bytes({30, 0, 0, 0, 12, 0, 2, 0}));
}

TEST_F(PeerTest, ExtendedHostZoneGoesToItsChannelOrFetchesItsLogin) {
    StartPeer(
        "chan 4652 hex=" + Hex(MaskAnswer(kMask1, kMask2, {{31, "00700", "腾讯控股", {}}})) + "\n",
        true, true);
    auto source = Counted(ZoneOf("HK_RANK", "20", "1", "10"));
    EXPECT_EQ(shell->nSfFetches, 1) << "a zone of host \"1\" asks for the extended channel";
    EXPECT_GT(source->nsfwindindex(), 0);
    source->FetchInfo(block);
    ASSERT_TRUE(Await([&] { return nBlocks == 1; }));
    ASSERT_EQ(Journal().size(), 1u);
    EXPECT_EQ(Journal()[0].nListener, kSfListener);
    EXPECT_EQ(ReqIndexOf(Journal()[0]), 4652) << "only the recently viewed request adds 10,000";
    EXPECT_EQ(ObjIndexOf(Journal()[0]), source->nsfwindindex());
    EXPECT_EQ(source->array().size(), 1u);

    // Logged out: nothing sent, the channel fetched again (its prompt).
    hosts->GetsfHqHostComm2()->setM_bloginflag(false);
    source->FetchInfo(block);
    EXPECT_EQ(shell->nSfFetches, 2);
    // A request on the main channel afterwards is the next in the journal.
    auto main = Counted(ZoneOf("HQ_RANK", "6"));
    main->FetchInfo(block);
    ASSERT_TRUE(Await([&] { return nBlocks == 2; }));
    ASSERT_EQ(Journal().size(), 2u);
    EXPECT_EQ(Journal()[1].nListener, kMainListener);

    // A negative domain asks nothing, and calls no block.
    auto none = Counted(ZoneOf("HQ_RANK", "-1"));
    none->FetchInfo(block);
    main->FetchInfo(block);
    ASSERT_TRUE(Await([&] { return nBlocks == 3; }));
    EXPECT_EQ(Journal().size(), 3u);
}

TEST_F(PeerTest, MainChannelNotLoggedInSendsNothing) {
    StartPeer("", false, true);
    auto source = Counted(ZoneOf("HQ_RANK", "6"));
    source->FetchInfo(block);
    auto other = Counted(ZoneOf("HK_RANK", "20", "1"));
    other->FetchInfo(block);
    ASSERT_TRUE(AwaitJournal(1));
    ASSERT_EQ(Journal().size(), 1u);
    EXPECT_EQ(Journal()[0].nListener, kSfListener);
}

TEST_F(PeerTest, BlockRankingAndNewSharesRequests) {
    const HomeFile layouts("config/domaincol2.xml",
                           "<Nodes><NodesCol ID=\"QimBKZS\"><Node Name=\"板块\" Width=\"90\" "
                           "ColID=\"1\"/><Node Name=\"涨速\" Width=\"60\" ColID=\"46\"/>"
                           "</NodesCol></Nodes>");
    // One block with its leading stock; one new share.
    std::string blocks(4 + 160, '\0');
    blocks[0] = 1;
    blocks[2] = 1;
    std::memcpy(&blocks[4 + 2], "880471", 6);
    std::memcpy(&blocks[4 + 24], "BANK", 4);
    std::memcpy(&blocks[84 + 2], "600036", 6);
    std::memcpy(&blocks[84 + 24], "CMB", 3);
    std::string shares(2 + 56, '\0');
    shares[0] = 1;
    std::memcpy(&shares[2 + 2], "732001", 6);
    std::memcpy(&shares[2 + 13], "NEW", 3);
    StartPeer("chan 4657 hex=" + Hex(blocks) + "\nchan 4658 hex=" + Hex(shares) + "\n", true, true);

    auto zone = ZoneOf("QimBKZS", "0", "1");
    zone->setBlockType("3");
    zone->setSortType("2");
    zone->setSortColID("46");
    auto ranking = Counted(zone);
    ranking->FetchInfo(block);
    ASSERT_TRUE(Await([&] { return nBlocks == 1; }));
    ASSERT_EQ(Journal().size(), 1u);
    EXPECT_EQ(Journal()[0].nListener, kSfListener);
    EXPECT_EQ(ReqIndexOf(Journal()[0]), 4657);
    EXPECT_EQ(Journal()[0].body,
              Bytes({0x31, 0x12, 0x2C, 0x01, 3, 1, 1, 1, 0, 0, 1}) + std::string(9, '\0'));
    ASSERT_EQ(ranking->array().size(), 1u);
    EXPECT_EQ(ranking->array()[0].Get("LINGZHANGGU").AsText(), "CMB");

    // New shares always go to the main host.
    auto shareZone = ZoneOf("QIM_XGSG_STOCK", "0", "1");
    auto newShares = Counted(shareZone);
    newShares->FetchInfo(block);
    ASSERT_TRUE(Await([&] { return nBlocks == 2; }));
    ASSERT_EQ(Journal().size(), 2u);
    EXPECT_EQ(Journal()[1].nListener, kMainListener);
    EXPECT_EQ(ReqIndexOf(Journal()[1]), 4658);
    EXPECT_EQ(ObjIndexOf(Journal()[1]), newShares->nwindindex());
    EXPECT_EQ(Journal()[1].body, Bytes({0x32, 0x12}) + std::string(14, '\0'));
    ASSERT_EQ(newShares->array().size(), 1u);
    EXPECT_EQ(newShares->array()[0].At(1).AsText(), "732001");
}

TEST_F(PeerTest, RecentlyViewedAcrossBothHosts) {
    CValue saved = CValue::Array();
    saved.Append(Dict({{"ZQCODE", T("600000")}, {"ZQSETCODE", I(1)}}));
    saved.Append(Dict({{"ZQCODE", T("00700")}, {"ZQSETCODE", I(31)}}));
    shell->frame.setTabPersistents("QIM_HISTORY_STOCK", saved);
    const uint32_t nMask2 = kMask2 & ~0x02000000u;  // no order ratio
    const std::string mainAnswer =
        MaskAnswer(kMask1, nMask2, {{1, "600000", "浦发银行", {{4, Bits(10.0f)}}}});
    const std::string sfAnswer =
        MaskAnswer(kMask1, nMask2, {{31, "00700", "腾讯控股", {{4, Bits(300.0f)}}}});
    // The extended host answers once released: the block waits for both.
    StartPeer("chan 4651@4651 hex=" + Hex(mainAnswer) + "\nchan 4651@14651 hex=" + Hex(sfAnswer) +
                  " hold=sf\n",
              true, true);
    auto source = Counted(ZoneOf("QIM_HISTORY_STOCK"));
    source->FetchInfo(block);
    EXPECT_EQ(source->m_nhisnum(), 2);
    ASSERT_TRUE(AwaitJournal(2));
    ASSERT_TRUE(Await([&] { return source->array()[0].Find("NOW") != nullptr; }));
    EXPECT_EQ(nBlocks, 0) << "one answer still outstanding";
    ASSERT_EQ(peer.Command("release sf"), "ok");
    ASSERT_TRUE(Await([&] { return nBlocks == 1; }));
    EXPECT_EQ(source->array()[1].Get("ZQNAME").AsText(), "腾讯控股");
    EXPECT_EQ(source->m_nhisnum(), 0);

    std::vector<peer::JournalEntry> journal = Journal();
    ASSERT_EQ(journal.size(), 2u);
    if (journal[0].nListener != kMainListener) std::swap(journal[0], journal[1]);
    const struct {
        int nListener;
        int16_t nReq;
        int32_t nObj;
        int16_t nMarket;
        const char* pszCode;
    } kSent[] = {{kMainListener, 4651, source->nwindindex(), 1, "600000"},
                 {kSfListener, 14651, source->nsfwindindex(), 31, "00700"}};
    for (size_t i = 0; i < 2; ++i) {
        const peer::JournalEntry& e = journal[i];
        SCOPED_TRACE(kSent[i].pszCode);
        EXPECT_EQ(e.nListener, kSent[i].nListener);
        EXPECT_EQ(ReqIndexOf(e), kSent[i].nReq);
        EXPECT_EQ(ObjIndexOf(e), kSent[i].nObj);
        ASSERT_EQ(e.body.size(), 48u);
        EXPECT_EQ(e.body.substr(0, 2), Bytes({0x2B, 0x12}));
        EXPECT_EQ(U32(e.body, 2), kMask1);
        EXPECT_EQ(U32(e.body, 6), nMask2);
        EXPECT_EQ(e.body[22], 1);
        EXPECT_EQ(e.body.substr(24, 2), Bytes({kSent[i].nMarket, 0}));
        EXPECT_EQ(e.body.substr(26, std::strlen(kSent[i].pszCode)), kSent[i].pszCode);
    }
}

TEST_F(PeerTest, StaleRecentlyViewedCyclesAreWrittenOff) {
    CValue saved = CValue::Array();
    saved.Append(Dict({{"ZQCODE", T("600000")}, {"ZQSETCODE", I(1)}}));
    saved.Append(Dict({{"ZQCODE", T("00700")}, {"ZQSETCODE", I(31)}}));
    shell->frame.setTabPersistents("QIM_HISTORY_STOCK", saved);
    // Neither host answers.
    StartPeer("chan 4651 silent\n", true, true);
    auto source = Counted(ZoneOf("QIM_HISTORY_STOCK"));
    source->FetchInfo(block);
    ASSERT_TRUE(AwaitJournal(2));
    EXPECT_EQ(source->m_nhisnum(), 2);
    const int64_t nFirstSend = source->m_nlastsendtime();
    EXPECT_GT(nFirstSend, 0);

    // Two outstanding and no answer of the cycle: the next refresh writes
    // one off and sends nothing, the one after writes the other off and
    // asks anew. (The clock stays short of the channels' time-out.)
    Tick(1);
    source->FetchInfo(block);
    EXPECT_EQ(source->m_nhisnum(), 1);
    EXPECT_EQ(source->m_nlastsendtime(), nFirstSend);
    Tick(1);
    source->FetchInfo(block);
    EXPECT_EQ(source->m_nhisnum(), 2);
    EXPECT_EQ(source->m_nlastsendtime(), nFirstSend + 2);
    EXPECT_EQ(nBlocks, 0);

    // Reset forgets them: the next refresh asks at once.
    source->Reset();
    Tick(1);
    source->FetchInfo(block);
    EXPECT_EQ(source->m_nhisnum(), 2);
    EXPECT_EQ(source->m_nlastsendtime(), nFirstSend + 3);
}

TEST_F(PeerTest, OneHostAnsweredTheOtherNotYet) {
    CValue saved = CValue::Array();
    saved.Append(Dict({{"ZQCODE", T("600000")}, {"ZQSETCODE", I(1)}}));
    saved.Append(Dict({{"ZQCODE", T("00700")}, {"ZQSETCODE", I(31)}}));
    shell->frame.setTabPersistents("QIM_HISTORY_STOCK", saved);
    StartPeer("chan 4651@4651 hex=" +
                  Hex(MaskAnswer(kMask1, kMask2 & ~0x02000000u, {{1, "600000", "浦发银行", {}}})) +
                  "\nchan 4651@14651 silent\n",
              true, true);
    auto source = Counted(ZoneOf("QIM_HISTORY_STOCK"));
    source->FetchInfo(block);
    ASSERT_TRUE(Await([&] { return source->m_nhisnum() == 1; }));
    EXPECT_GT(source->m_nlastrecvtime(), 0);
    const int64_t nFirstSend = source->m_nlastsendtime();
    // An answer of the cycle came within 3 s of its send and the send is
    // recent: the cycle is not stale, the list is asked for again at once.
    Tick(5);
    source->FetchInfo(block);
    EXPECT_EQ(source->m_nhisnum(), 2);
    EXPECT_EQ(source->m_nlastrecvtime(), 0);
    EXPECT_EQ(source->m_nlastsendtime(), nFirstSend + 5);
    ASSERT_TRUE(Await([&] { return source->m_nhisnum() == 1; }));
    // The send more than 10 s back: stale; the last outstanding answer
    // written off, the list is asked for anew.
    Tick(11);
    source->FetchInfo(block);
    EXPECT_EQ(source->m_nlastsendtime(), nFirstSend + 16);
    EXPECT_EQ(source->m_nlastrecvtime(), 0);
    EXPECT_EQ(nBlocks, 0);
}

TEST_F(PeerTest, NothingIsFetchedWhileTheProgramEnds) {
    StartPeer();
    auto source = Counted(ZoneOf("HQ_RANK", "6"));
    shell->bWillExit = true;
    source->FetchInfo(block);
    shell->bWillExit = false;
    source->setM_bsysfetchedflag(true);
    auto marker = Counted(ZoneOf("HQ_RANK", "7"));
    marker->FetchInfo(block);
    ASSERT_TRUE(AwaitJournal(1));
    EXPECT_EQ(Journal().size(), 1u);
    EXPECT_EQ(Journal()[0].body[2], 7);
    EXPECT_TRUE(source->m_bsysfetchedflag()) << "FetchInfo did nothing";
}

TEST_F(PeerTest, ASourceThatGoesWithdrawsFromBothChannels) {
    StartPeer("", true, true);
    const size_t nMain = hosts->GetHqHostComm()->areceiver()->Count();
    const size_t nSf = hosts->GetsfHqHostComm2()->areceiver()->Count();
    {
        auto source = Counted(ZoneOf("HQ_RANK"));
        EXPECT_EQ(hosts->GetHqHostComm()->areceiver()->Count(), nMain + 1);
        EXPECT_EQ(hosts->GetsfHqHostComm2()->areceiver()->Count(), nSf + 1);
    }
    EXPECT_EQ(hosts->GetHqHostComm()->areceiver()->Count(), nMain);
    EXPECT_EQ(hosts->GetsfHqHostComm2()->areceiver()->Count(), nSf);
}

}  // namespace
