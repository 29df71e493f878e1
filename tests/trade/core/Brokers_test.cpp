// The broker list over the fixtures and the shipped broker file.
#include <gtest/gtest.h>

#include "tests/trade/core/TradeCoreFixture.h"
#include "ui/config/CustomSetting.h"

namespace {

using tradecore_test::Fixture;
using tradecore_test::TradeCoreTest;

// Loads broker files into a core and checks the records that come out, the choice of the current
// broker and what a failed load leaves behind. Each test writes its text to jycfg/eTrade.xml in
// the test's home, has the core read it, and then asks by position, by id or for the current one.
// The list belongs to the core and outlasts a failed load, so the tests of failure first need a
// good one. The last test reads the broker file that ships with the program.
class BrokersTest : public TradeCoreTest {
protected:
    // The outcome goes out through pLoaded instead of being asserted here, because the entity test
    // accepts a refused document too.
    std::unique_ptr<QimJyCoreV2> Load(const std::string& fixture, bool* pLoaded) {
        // The file has to be in place before LoadTradeXMLFile, which takes no path or text of its
        // own.
        WriteHome("jycfg/eTrade.xml", Fixture(fixture));
        auto core = MakeCore();
        *pLoaded = core->LoadTradeXMLFile();
        return core;
    }
};

TEST_F(BrokersTest, EntriesInDocumentOrderWithTheirSections) {
    bool bLoaded = false;
    auto core = Load("brokers.xml", &bLoaded);
    ASSERT_TRUE(bLoaded);
    ASSERT_EQ(core->GetAllQsNum(), 4u);
    const char* kTags[] = {"First", "Second", "Third", "Fourth"};
    for (uint64_t i = 0; i < 4; ++i)
        EXPECT_EQ(core->GetQSInfo2(i)->qstag, kTags[i]);
    // Positions run from 0 to 3 here; one past the end gives null, so a caller can't dereference
    // without a check.
    EXPECT_EQ(core->GetQSInfo2(4), nullptr);
    EXPECT_EQ(core->GetCurrentQSInfoRecord()->qstag, "First");
    EXPECT_EQ(core->GetQSInfo(101)->qstag, "First");   // shared id: the earlier
    EXPECT_EQ(core->GetQSInfo(104)->qstag, "Fourth");  // leading integer
    EXPECT_EQ(core->GetQSInfo(5), nullptr);

    // The reference points into a record that the core's list keeps, so the core must not reload
    // while it is in use.
    const JYQSInfo& first = *core->GetQSInfo2(0);
    EXPECT_EQ(first.classificationname, "A");
    EXPECT_EQ(first.qsjc, "BRKA");
    EXPECT_EQ(first.qsbs, "bs1");
    EXPECT_EQ(first.njyflag, 3u);
    // The six sites are 700 to 705 in this order, each different, so that two swapped fields would
    // show.
    const std::string sites[] = {first.ptjysite, first.xyjysite, first.ggjysite,
                                 first.qhjysite, first.qqjysite, first.mnjysite};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(sites[i], std::to_string(700 + i));
    ASSERT_EQ(first.jsqsloginmodes.size(), 2u);
    EXPECT_EQ(first.jsqsloginmodes[0]->hosttypes, (std::vector<std::string>{"0", "1"}));
    EXPECT_EQ(first.jsqsloginmodes[0]->prompt, "资金账号");
    // The list holds one empty text; it is not an empty list.
    EXPECT_EQ(first.jsqsloginmodes[1]->hosttypes, (std::vector<std::string>{""}));
    EXPECT_EQ(first.jsqsloginmodes[1]->accounttype, 9u);
    EXPECT_EQ(first.GetBranchNum(1), 2u);
    EXPECT_EQ(first.GetBranchNum(3), 0u);
    EXPECT_EQ(first.GetFirstBranchID(1), "b1");
    // An absent first branch is nullopt, which a caller can tell from a branch whose id is empty.
    EXPECT_EQ(first.GetFirstBranchID(4), std::nullopt);
    ASSERT_EQ(first.jsqssecuremodes.size(), 2u);
    EXPECT_EQ(first.jsqssecuremodes[0]->prompt, "验 证 码");
    ASSERT_EQ(first.jsqsdlxys.size(), 3u);
    EXPECT_EQ(first.jsqsdlxys[0]->strid, "SQS");
    EXPECT_EQ(first.jsqsdlxys[0]->updateDate, 20230407u);
    EXPECT_EQ(first.jsqsdlxys[2]->name, "隐私二");

    // The account rule and its ranges.
    ASSERT_TRUE(first.vyybs);
    EXPECT_EQ(first.vyybs->maxaccountlen, 12);
    EXPECT_EQ(first.vyybs->mustaccountlen, 10);
    EXPECT_EQ(first.vyybs->headlen, 3);
    ASSERT_TRUE(first.vyybs->yybrange);
    const auto& ranges = *first.vyybs->yybrange;
    ASSERT_EQ(ranges.size(), 3u);
    // pairs holds the first and the last range of a record, not the whole list; nCount says how
    // many were kept.
    struct RangeCase {
        size_t nRecord;
        int32_t nIds;
        int32_t nCount;
        std::vector<std::pair<int32_t, int32_t>> pairs;
    } cases[] = {
        {0, 7, 2, {{100, 199}, {200, 299}}},  // the trailing "300" ignored
        {1, 8, 10, {{1, 1}, {10, 10}}},       // twelve closed pieces: ten kept
        {2, 9, 2, {{400, 499}, {600, 699}}},  // "500" without "-": skipped
    };
    for (const RangeCase& c : cases) {
        const YybRange& r = *ranges[c.nRecord];
        EXPECT_EQ(r.ids, c.nIds);
        EXPECT_EQ(r.nRealNum, c.nCount);
        EXPECT_EQ(r.GetStartRange(0), c.pairs[0].first);
        EXPECT_EQ(r.GetEndRange(0), c.pairs[0].second);
        // Record 1 keeps ten ranges, so its last is index 9, the pair {10, 10}. The other two keep
        // two, so their last is index 1.
        const int32_t nLast = c.nRecord == 1 ? 9 : 1;
        EXPECT_EQ(r.GetStartRange(nLast), c.pairs[1].first);
        EXPECT_EQ(r.GetEndRange(nLast), c.pairs[1].second);
        // Indexes 0 to 9 exist. Reading at 10 or -1 gives 0 instead of touching memory outside the
        // record.
        EXPECT_EQ(r.GetStartRange(10), 0);
        EXPECT_EQ(r.GetEndRange(-1), 0);
    }
    // Writes follow the same bounds: those at 10 and -1 are dropped, and 9, the last slot, takes
    // the 5.
    YybRange edit;
    edit.SetStartRange(10, 5);
    edit.SetEndRange(-1, 5);
    edit.SetStartRange(9, 5);
    EXPECT_EQ(edit.GetStartRange(9), 5);
    EXPECT_EQ(edit.GetStartRange(10), 0);

    // A BranchMap without yybs/ITEM: lengths and no range list; none
    // without a BranchMap.
    const JYQSInfo& second = *core->GetQSInfo2(1);
    // A reader has to test twice, first the rule and then its range list, since this broker has
    // the one without the other.
    ASSERT_TRUE(second.vyybs);
    EXPECT_EQ(second.vyybs->maxaccountlen, 8);
    EXPECT_FALSE(second.vyybs->yybrange);
    EXPECT_FALSE(core->GetQSInfo2(2)->vyybs);
    EXPECT_TRUE(core->GetQSInfo2(2)->jsqsloginmodes.empty());

    // The seam's view of the current broker.
    EXPECT_EQ(core->GetCurrentQSInfo().qsid, 101);
    EXPECT_EQ(core->GetCurrentQSInfo().xyjysite, "701");
}

// The broker in use is the one the settings name when the list has it (the
// broker selection sets it), else the file's first; the seam's view follows.
TEST_F(BrokersTest, TheCurrentBrokerIsTheChosenOne) {
    bool bLoaded = false;
    auto core = Load("brokers.xml", &bLoaded);
    ASSERT_TRUE(bLoaded);
    auto custom = std::make_shared<CustomSetting>();
    // The core keeps the settings object and looks at its number on each question: the loop below
    // changes the number alone, with no reload, and the answer follows.
    core->setM_custom(custom);
    // 102 and 104 prove the choice. 101, 5 and -1 end at "First", which is also the answer when
    // nothing is chosen.
    const struct {
        int32_t nChosen;
        const char* pszTag;
    } cases[] = {
        {102, "Second"}, {101, "First"},  // two entries share it: the earlier
        {104, "Fourth"},                  // "104x" read by its leading integer
        {5, "First"},                     // not listed
        {-1, "First"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nChosen);
        custom->setM_ncurqsid(c.nChosen);
        ASSERT_TRUE(core->GetCurrentQSInfoRecord());
        EXPECT_EQ(core->GetCurrentQSInfoRecord()->qstag, c.pszTag);
    }
    // The loop ended on -1, so a listed broker is chosen again before the seam's view is compared.
    custom->setM_ncurqsid(102);
    EXPECT_EQ(core->GetCurrentQSInfo().qsid, 102);
    // Without settings the file's first.
    core->setM_custom(nullptr);
    // 102 was in force until now, so "First" shows that the choice went away with the settings.
    EXPECT_EQ(core->GetCurrentQSInfoRecord()->qstag, "First");
}

// Copy goes one level deep. Clearing a list of the copy leaves the original alone, but the
// elements are the same records, so changing a field of one through the copy changes it for both.
TEST_F(BrokersTest, CopiesShareElementsButNotLists) {
    bool bLoaded = false;
    auto core = Load("brokers.xml", &bLoaded);
    ASSERT_TRUE(bLoaded);
    const JYQSInfoPtr original = core->GetQSInfo2(0);
    const JYQSInfoPtr copy = original->Copy();
    EXPECT_EQ(copy->jsqsbranchs[0], original->jsqsbranchs[0]);  // same element records
    copy->jsqsbranchs.clear();
    EXPECT_EQ(original->jsqsbranchs.size(), 3u);
    // The rule is a new object with its own range list, while the ranges in that list are again
    // shared.
    ASSERT_NE(copy->vyybs, original->vyybs);  // the rule copied
    EXPECT_EQ((*copy->vyybs->yybrange)[0], (*original->vyybs->yybrange)[0]);
    copy->vyybs->yybrange->clear();
    EXPECT_EQ(original->vyybs->yybrange->size(), 3u);
}

TEST_F(BrokersTest, FailedLoadsKeepTheEarlierList) {
    bool bLoaded = false;
    auto core = Load("brokers.xml", &bLoaded);
    ASSERT_TRUE(bLoaded);
    // The last text is 16 << 20 = 16777216 spaces plus 13 characters of tags, just above the
    // limit.
    struct Case {
        const char* pszWhat;
        std::string text;
    } cases[] = {
        {"no Classification", Fixture("brokers_noclass.xml")},
        {"not XML", "<Root><Classification>"},
        {"empty", ""},
        {"above 16 MiB", "<Root>" + std::string(16u << 20, ' ') + "</Root>"},
    };
    // The same core goes through all the failures, so the four entries must survive each one in
    // turn: a new list may replace the old one only after a load has succeeded.
    for (const Case& c : cases) {
        WriteHome("jycfg/eTrade.xml", c.text);
        EXPECT_FALSE(core->LoadTradeXMLFile()) << c.pszWhat;
        EXPECT_EQ(core->GetAllQsNum(), 4u) << c.pszWhat;
    }
    // A missing file is a failure like the others and keeps the list too.
    std::filesystem::remove(Home() + "jycfg/eTrade.xml");
    EXPECT_FALSE(core->LoadTradeXMLFile());
    EXPECT_EQ(core->GetAllQsNum(), 4u);
}

TEST_F(BrokersTest, EntitiesAreNotExpandedNorFetched) {
    bool bLoaded = false;
    auto core = Load("brokers_entity.xml", &bLoaded);
    if (!bLoaded) {
        // A parser that refuses the document is as safe.
        EXPECT_EQ(core->GetAllQsNum(), 0u);
        // A refused document leaves this new core without entries, so the record read below would
        // be null.
        return;
    }
    const JYQSInfo& info = *core->GetQSInfo2(0);
    EXPECT_EQ(info.qsid, 7u);
    // The id above shows that the entry was read. Its qsbs must not contain the text of the
    // machine's own host name file.
    EXPECT_EQ(info.qsbs.find(tradecore_test::ReadFile("/etc/hostname")), std::string::npos);
    EXPECT_NE(info.qstag, "expanded");
}

TEST_F(BrokersTest, ShippedBrokerFile) {
    // The file is read from the source tree and copied into the test's home, so the load takes the
    // same path as for the fixtures.
    WriteHome("jycfg/eTrade.xml",
              tradecore_test::ReadFile(QIM_SOURCE_ROOT "/resources/home/jycfg/eTrade.xml"));
    auto core = MakeCore();
    ASSERT_TRUE(core->LoadTradeXMLFile());
    ASSERT_EQ(core->GetAllQsNum(), 2u);
    // No broker has been chosen, so the current one is the first entry, 999.
    const JYQSInfo& demo = *core->GetCurrentQSInfoRecord();
    EXPECT_EQ(demo.qstag, "演示证券");
    EXPECT_EQ(demo.qsid, 999u);
    EXPECT_EQ(demo.qsjc, "QIM");
    EXPECT_EQ(demo.njyflag, 3u);
    EXPECT_EQ(demo.ptjysite, "700");
    EXPECT_EQ(demo.xyjysite, "701");
    ASSERT_EQ(demo.jsqsloginmodes.size(), 2u);
    EXPECT_EQ(demo.jsqsloginmodes[0]->accounttype, 8u);
    EXPECT_EQ(demo.jsqsloginmodes[0]->prompt, "资金账号");
    EXPECT_EQ(demo.jsqsloginmodes[1]->accounttype, 9u);
    EXPECT_EQ(demo.jsqsloginmodes[1]->hosttypes, (std::vector<std::string>{"0", "1"}));
    EXPECT_EQ(demo.GetBranchNum(0), 1u);
    EXPECT_EQ(demo.GetBranchNum(1), 1u);
    ASSERT_EQ(demo.jsqssecuremodes.size(), 1u);
    EXPECT_EQ(demo.jsqssecuremodes[0]->securetype, 0u);
    EXPECT_EQ(demo.jsqssecuremodes[0]->prompt, "验 证 码");
    EXPECT_TRUE(demo.jsqsdlxys.empty());
    // The second demo broker, to choose instead: ordinary trading on a
    // cluster of its own.
    const JYQSInfo& second = *core->GetQSInfo2(1);
    EXPECT_EQ(second.qstag, "示范证券");
    EXPECT_EQ(second.qsid, 998u);
    // Flag 1 goes with a ptjysite alone and an empty xyjysite, where the first broker has flag 3
    // and both sites.
    EXPECT_EQ(second.njyflag, 1u);
    EXPECT_EQ(second.ptjysite, "702");
    EXPECT_EQ(second.xyjysite, "");
    ASSERT_EQ(second.jsqsloginmodes.size(), 1u);
    EXPECT_EQ(second.GetFirstBranchID(0), "7");
    ASSERT_EQ(second.jsqssecuremodes.size(), 1u);
}

}  // namespace
