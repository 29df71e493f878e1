// The main road of the quote lists against quote_peer's list functions: a
// zone of the shipped zone file fetched page by page over a real channel
// (the 45-byte ranking request byte for byte in the peer's journal), the
// peer's sorted pages read into rows and cells, the page past the end, the
// recently viewed list across both hosts, the block ranking and the new
// shares from the peer's tables, and the peer's fault knobs (counts above
// the data and below 0, a record cut short, names that are no GB18030, a
// time-out and a disconnect with a request in flight).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/TextConv.h"
#include "tests/ui/lists/ListsFixture.h"
#include "ui/lists/QimMultiStockDataSource.h"
#include "ui/lists/QimStockSectionCell.h"
#include "ui/quote/EComm.h"
#include "ui/util/skin/QimColorSet.h"

using platform::CValue;

namespace {

// A source that counts what its channels hand it, by status.
class CountingSource : public QimMultiStockDataSource {
public:
    using QimMultiStockDataSource::QimMultiStockDataSource;
    void OnReceiveData(int32_t nFunc, int32_t nReq, const HqResultData& result) override {
        ++nDelivered;
        lastStat = result.resultStat;
        QimMultiStockDataSource::OnReceiveData(nFunc, nReq, result);
    }
    int nDelivered = 0;
    int32_t lastStat = 99;
};

const char kSecurities[] =
    "list 1 600000 name=浦发银行 CLOSE=10 NOW=10.5 VOL=99999999 AMOUNT=1000000 domain=1\n"
    "list 1 600519 name=贵州茅台 CLOSE=1500 NOW=1485 VOL=100000000 AMOUNT=1000100 domain=1\n"
    "list 1 601318 name=中国平安 CLOSE=40 NOW=40 XSFLAG=3 domain=1\n"
    "list 0 000001 name=平安银行 CLOSE=12 NOW=13 domain=2\n"
    "list 31 00700 name=腾讯控股 CLOSE=300 NOW=310 domain=9\n";

class ListsRoadTest : public ListsTest {
protected:
    std::unique_ptr<CountingSource> Counting(QimStockSectionCellPtr zone) {
        return std::make_unique<CountingSource>(shell.get(), std::move(zone));
    }
    void Fetch(QimMultiStockDataSource& source) {
        const int nBefore = nBlocks;
        source.FetchInfo([this] { ++nBlocks; });
        ASSERT_TRUE(Await([&] { return nBlocks > nBefore; }));
    }
    static std::vector<std::string> Column(const QimMultiStockDataSource& source, int64_t nColID) {
        std::vector<std::string> texts;
        for (const CValue& row : source.array())
            texts.push_back(source.getValueForeColID(nColID, row, false).Text.value_or("?"));
        return texts;
    }
    int nBlocks = 0;
};

TEST_F(ListsRoadTest, ShippedZoneRankedPagedAndPastTheEnd) {
    StartPeer(kSecurities);
    const QimStockSectionCellPtr zone = QimStockSectionCell::getStockSectionByZone("hs_sha");
    ASSERT_TRUE(zone) << "the shipped zone file has the Shanghai A zone";
    auto source = Source(zone);
    ASSERT_FALSE(source->columnArray().empty()) << "its layout is shipped too";
    source->setSortType(1);
    source->setM_nwantnum(2);
    Fetch(*source);

    const std::vector<peer::JournalEntry> sent = peer.ChannelRequests(4652);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(ReqIndexOf(sent[0]), 4652);
    EXPECT_EQ(ObjIndexOf(sent[0]), source->nwindindex());
    // Domain 1, no sub-code, sorted by the change in percent (14),
    // descending, from row 0, two rows, the lists' masks.
    std::string expected(45, '\0');
    const unsigned char kHead[] = {0x2C, 0x12, 1, 0};
    const unsigned char kTail[] = {14, 0,    0,    0,    0,    0,    2,    0,    1,
                                   0,  0xFF, 0xFC, 0xE1, 0xCC, 0x3F, 0x08, 0x00, 0x02};
    std::copy(std::begin(kHead), std::end(kHead), expected.begin());
    std::copy(std::begin(kTail), std::end(kTail), expected.begin() + 15);
    EXPECT_EQ(sent[0].body, expected);

    EXPECT_EQ(Column(*source, 9999), (std::vector<std::string>{"600000", "601318"}));
    EXPECT_EQ(Column(*source, 1), (std::vector<std::string>{"浦发银行", "中国平安"}));
    EXPECT_EQ(Column(*source, 6), (std::vector<std::string>{"10.50", "40.000"}));
    EXPECT_EQ(Column(*source, 14), (std::vector<std::string>{"5.00", "0.00"}));
    EXPECT_EQ(Column(*source, 9), (std::vector<std::string>{"10000万", "0.00"}));
    EXPECT_EQ(Column(*source, 10), (std::vector<std::string>{"100.00万", "0.00万"}));
    const QimColorSet& colours = QimColorSet::sharedInstance();
    EXPECT_EQ(source->getValueForeColID(6, source->array()[0], false).TextColor,
              colours.GetColor("Default", "Up"));
    EXPECT_EQ(source->getValueForeColID(6, source->array()[1], false).TextColor,
              colours.GetColor("SCGrid", "VolumeColor"));

    // The next page, as the table pages: from the rows held.
    source->setStartIndex(2);
    Fetch(*source);
    EXPECT_EQ(Column(*source, 9999), (std::vector<std::string>{"600519"}));
    EXPECT_EQ(Column(*source, 6), (std::vector<std::string>{"1485.00"}));
    EXPECT_EQ(Column(*source, 9), (std::vector<std::string>{"1亿"}));
    EXPECT_EQ(Column(*source, 10), (std::vector<std::string>{"100.0万"}));
    EXPECT_EQ(source->getValueForeColID(6, source->array()[0], false).TextColor,
              colours.GetColor("Default", "Down"));
    EXPECT_FALSE(source->m_btailflag());

    // Past the end: the peer answers the header alone; the page stays.
    source->setStartIndex(4);
    Fetch(*source);
    EXPECT_TRUE(source->m_btailflag());
    EXPECT_EQ(source->totalNum(), 0);
    EXPECT_EQ(Column(*source, 9999), (std::vector<std::string>{"600519"}));
    EXPECT_EQ(peer.ChannelRequests(4652).back().body.substr(17, 4),
              std::string("\x04\x00\x00\x00", 4));
}

TEST_F(ListsRoadTest, RecentlyViewedOfBothHostsFromThePeersTable) {
    StartPeer(kSecurities, true, true);
    CValue saved = CValue::Array();
    saved.Append(Dict({{"ZQCODE", T("00700")}, {"ZQSETCODE", T("31")}}));
    saved.Append(Dict({{"ZQCODE", T("600000")}, {"ZQSETCODE", T("1")}}));
    shell->frame.setTabPersistents("QIM_HISTORY_STOCK", saved);
    auto source = Source(QimStockSectionCell::getStockSectionByZone("hs_history"));
    ASSERT_EQ(source->nStockType(), QimMultiStockDataSource::kKindHistory);
    Fetch(*source);
    EXPECT_EQ(nBlocks, 1);
    ASSERT_TRUE(Await([&] { return peer.ChannelRequests(4651).size() == 2; }));
    EXPECT_EQ(Column(*source, 1), (std::vector<std::string>{"腾讯控股", "浦发银行"}));
    EXPECT_EQ(Column(*source, 6), (std::vector<std::string>{"310.00", "10.50"}));
    std::vector<int16_t> indexes;
    for (const peer::JournalEntry& e : peer.ChannelRequests(4651))
        indexes.push_back(ReqIndexOf(e));
    std::sort(indexes.begin(), indexes.end());
    EXPECT_EQ(indexes, (std::vector<int16_t>{4651, 14651}));
}

TEST_F(ListsRoadTest, BlockRankingWithLeadingStocksFromThePeer) {
    StartPeer(std::string(kSecurities) +
              "listblock 1 880471 name=银行 type=2 close=10 now=10.5 speed=0.3 lead=1,600000\n"
              "listblock 1 880472 name=保险 type=2 close=10 now=10.2 lead=none\n"
              "listblock 1 880473 name=券商 type=2 close=10 now=9.9 lead=1,601318\n"
              "listblock 1 880474 name=地区 type=3 close=10 now=11 lead=1,600000\n");
    const QimStockSectionCellPtr zone = QimStockSectionCell::getStockSectionByZone(
        "hs_hybk", QimStockSectionCell::EBlockType::kRead);
    ASSERT_TRUE(zone);
    EXPECT_EQ(zone->blockType(), "2");
    auto source = Source(zone);
    Fetch(*source);
    const std::vector<peer::JournalEntry> sent = peer.ChannelRequests(4657);
    ASSERT_EQ(sent.size(), 1u);
    // Type 2, descending, by change, rise speeds wanted (the layout shows
    // them).
    EXPECT_EQ(sent[0].body.substr(4, 4), std::string("\x02\x00\x00\x01", 4));
    // The block without a leading stock gives no row; the count keeps it.
    EXPECT_EQ(source->totalNum(), 3);
    EXPECT_EQ(Column(*source, 1), (std::vector<std::string>{"银行", "券商"}));
    EXPECT_EQ(Column(*source, 1003), (std::vector<std::string>{"浦发银行", "中国平安"}));
    EXPECT_EQ(Column(*source, 14), (std::vector<std::string>{"5.00", "-1.00"}));
    EXPECT_EQ(Column(*source, 46), (std::vector<std::string>{"0.30", "0.00"}));

    // A record cut short: the block it holds gives no row.
    peer.Command("listfault 4657 cut=60");
    Fetch(*source);
    EXPECT_EQ(source->totalNum(), 3);
    EXPECT_EQ(Column(*source, 1), (std::vector<std::string>{"银行"}));

    // A value at 0 below 1: the answer came but is dropped, no block call,
    // the rows as they were.
    peer.Command("listfault 4657 clear");
    peer.Command("listfault 4657 head=0");
    auto counting = Counting(zone);
    counting->setTotalNum(2);
    counting->FetchInfo([this] { ++nBlocks; });
    const int nBefore = nBlocks;
    ASSERT_TRUE(Await([&] { return counting->nDelivered == 1; }));
    EXPECT_EQ(counting->lastStat, 1);
    EXPECT_EQ(nBlocks, nBefore);
    EXPECT_TRUE(counting->m_bsysfetchedflag());
    EXPECT_EQ(counting->totalNum(), 2);
    EXPECT_EQ(counting->array().size(), 2u);
}

TEST_F(ListsRoadTest, NewSharesReversedWithPercentagesAndHostileCounts) {
    StartPeer(
        "listnew 1 732001 name=新股甲 i24=732001 f28=12.5 f32=22.1 i36=20260615 f40=0.25 "
        "i44=10000 f48=30 i52=0\n"
        "listnew 0 301001 name=新股乙 i24=301001 f28=30 f32=9.5 i36=20260616 f40=0 i44=5000\n");
    auto source = Source(QimStockSectionCell::getStockSectionByZone("hs_xgsg"));
    ASSERT_EQ(source->nStockType(), QimMultiStockDataSource::kKindNewShares);
    Fetch(*source);
    ASSERT_EQ(source->array().size(), 2u);
    EXPECT_EQ(source->array()[0].At(1).AsText(), "301001");
    EXPECT_EQ(source->array()[0].At(8).AsText(), "");
    EXPECT_EQ(source->array()[1].At(1).AsText(), "732001");
    EXPECT_EQ(source->array()[1].At(2).AsText(), "新股甲");
    EXPECT_EQ(source->array()[1].At(8).AsText(), "0.2500%");
    EXPECT_EQ(source->array()[1].At(5).AsText(), "22.10");

    const struct {
        const char* pszFault;
        size_t nRows;
    } kCases[] = {{"count=500", 2}, {"count=-1", 0},  {"count=-32768", 0}, {"count=1", 1},
                  {"cut=20", 1},    {"names=bad", 2}, {"names=empty", 2}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.pszFault);
        peer.Command("listfault 4658 clear");
        ASSERT_EQ(peer.Command(std::string("listfault 4658 ") + c.pszFault), "ok");
        Fetch(*source);
        EXPECT_EQ(source->array().size(), c.nRows);
        for (const CValue& row : source->array()) {
            ASSERT_EQ(row.Count(), 11u);
            EXPECT_TRUE(platform::IsValidUtf8(row.At(2).AsText()));
        }
    }
}

TEST_F(ListsRoadTest, GarbledRankingAnswers) {
    StartPeer(kSecurities);
    auto source = Source(QimStockSectionCell::getStockSectionByZone("hs_sha"));
    Fetch(*source);
    ASSERT_EQ(source->array().size(), 3u);

    // Names that are no GB18030 text: the rows come, their names are
    // valid texts (the code stands in for an empty one).
    peer.Command("listfault 4652 names=bad times=1");
    Fetch(*source);
    ASSERT_EQ(source->array().size(), 3u);
    for (const CValue& row : source->array())
        EXPECT_TRUE(
            platform::IsValidUtf8(source->getValueForeColID(1, row, false).Text.value_or("")));

    // A count below 0 reads no security: the page is kept as past the end.
    peer.Command("listfault 4652 count=-5 times=1");
    Fetch(*source);
    EXPECT_TRUE(source->m_btailflag());
    EXPECT_EQ(source->array().size(), 3u);

    // A header alone counting 32,767 rows reads none either; a count above
    // the rows sent reads the rows there.
    ASSERT_EQ(peer.Command("listfault 4652 tail count=32767 times=1"), "ok");
    Fetch(*source);
    EXPECT_TRUE(source->m_btailflag());
    EXPECT_EQ(source->array().size(), 3u);
    ASSERT_EQ(peer.Command("listfault 4652 count=500 times=1"), "ok");
    Fetch(*source);
    EXPECT_FALSE(source->m_btailflag());
    EXPECT_EQ(source->array().size(), 3u);
    EXPECT_EQ(source->totalNum(), 3);
}

TEST_F(ListsRoadTest, DisconnectWithTheRequestInFlightCallsNoBlock) {
    StartPeer(std::string(kSecurities) + "chan 4652 close\n");
    auto source = Counting(QimStockSectionCell::getStockSectionByZone("hs_sha"));
    source->FetchInfo([this] { ++nBlocks; });
    ASSERT_TRUE(Await([&] { return source->nDelivered == 1; }));
    EXPECT_EQ(source->lastStat, -2);
    EXPECT_EQ(nBlocks, 0);
    EXPECT_FALSE(source->m_bsysfetchedflag());
}

TEST_F(ListsRoadTest, TimeOutCallsNoBlock) {
    StartPeer(std::string(kSecurities) + "chan 4652 silent\n");
    hosts->GetHqHostComm()->SetTimeoutPoll(0.02);
    auto source = Counting(QimStockSectionCell::getStockSectionByZone("hs_sha"));
    source->FetchInfo([this] { ++nBlocks; });
    ASSERT_TRUE(AwaitJournal(1));
    Tick(EComm::kJobTimeout + 1);
    ASSERT_TRUE(Await([&] { return source->nDelivered == 1; }));
    EXPECT_EQ(source->lastStat, 0);
    EXPECT_EQ(nBlocks, 0);
    EXPECT_FALSE(source->m_bsysfetchedflag());
}

}  // namespace
