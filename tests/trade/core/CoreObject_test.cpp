// The trade core object: its flags with and without the flag file, the
// build date, the one shared object and the unlock observers.
#include <gtest/gtest.h>

#include "platform/ui/NotificationCenter.h"
#include "tests/trade/core/TradeCoreFixture.h"

namespace {

using tradecore_test::Fixture;
using tradecore_test::TradeCoreTest;

// These tests build a core through the fixture's MakeCore and read its flags and queries back
// directly. Flag tests write a property list into the scratch home first and build a fresh core
// for each file, because the flags are checked with no load call in between. The loading test
// copies shipped files there and drives the core through its interface. The build date, the
// installed shared object and the notification centre outlive a single core, so the tests touching
// them use static calls or compare against a count taken beforehand.
class CoreObjectTest : public TradeCoreTest {};

TEST_F(CoreObjectTest, DefaultsWithoutTheFlagFileAndNothingLoaded) {
    auto core = MakeCore();
    struct Case {
        const char* pszName;
        // One unsigned 64-bit column holds booleans and integers of different widths, so true
        // compares as 1.
        uint64_t nValue;
        uint64_t nExpected;
    } cases[] = {
        {"isFxcpJump", core->isFxcpJump, 1},
        {"loginLayoutStyle", core->loginLayoutStyle, 1},
        {"accountformat_firstshow", core->accountformat_firstshow, 3},
        {"accountformat_starlengh", core->accountformat_starlengh, 2},
        {"jyFxcpFlag", core->jyFxcpFlag, 0},
        {"jyHostType", core->jyHostType, 0},
        {"loginInputZHType", core->loginInputZHType, 0},
        {"segmentshowtable", core->segmentshowtable, 0},
        {"isHideLoginZHLB", core->isHideLoginZHLB, 0},
        {"isDBPSearchShowALL", core->isDBPSearchShowALL, 0},
        {"isDYHzzcx", core->isDYHzzcx, 0},
        {"isOtherGDCX", core->isOtherGDCX, 0},
        {"isSJWTKT", core->isSJWTKT, 0},
        {"isDZHYQS", core->isDZHYQS, 0},
        {"isPopJYMMYZ", core->isPopJYMMYZ, 0},
        {"canSameAcount", core->canSameAcount, 0},
        {"isShowTXMM", core->isShowTXMM, 0},
        {"isHideRelationPhone", core->isHideRelationPhone, 0},
        {"isRQMCPTCX", core->isRQMCPTCX, 0},
        {"isHSSearchOther", core->isHSSearchOther, 0},
        {"m_bnewmacflag", core->m_bnewmacflag, 1},
        {"IsTradeLocked", core->IsTradeLocked(), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.nValue, c.nExpected) << c.pszName;
    EXPECT_TRUE(core->rzmrSearchIndex.IsNull());
    EXPECT_FALSE(core->jyFxcpAlertExpiredString);
    // Checks reserved room, not content: the capacity must be exactly 4.
    EXPECT_EQ(core->segTitleArr.capacity(), 4u);

    // Before the shell's loads every query answers none or 0.
    EXPECT_EQ(core->GetCurrentQSInfoRecord(), nullptr);
    EXPECT_EQ(core->GetAllQsNum(), 0u);
    EXPECT_EQ(core->GetQSInfo(999), nullptr);
    // -1 means no market was found; the next line passes that -1 on and must get a null pointer,
    // not a stray entry.
    EXPECT_EQ(core->GetNowSC("600000", 1), -1);
    EXPECT_EQ(core->GetScStructInfo("600000", -1), nullptr);
    EXPECT_TRUE(core->histAccountInfo().IsNull());
    // This getter returns a record by value, so with no broker it answers an empty one with qsid
    // 0, where GetCurrentQSInfoRecord answers null.
    EXPECT_EQ(core->GetCurrentQSInfo().qsid, 0);
    EXPECT_TRUE(core->clientinfos().empty());
    EXPECT_FALSE(core->LoadMobilePhone());
}

TEST_F(CoreObjectTest, FlagFileKeysApplyAloneAndByKind) {
    WriteHome("jycfg/QimJyCoreV2.plist", Fixture("flags_same.plist"));
    auto same = MakeCore();
    EXPECT_TRUE(same->canSameAcount);
    // Equals the default from the first test, as do the two checks below: setting one flag leaves
    // these alone.
    EXPECT_TRUE(same->isFxcpJump);
    EXPECT_EQ(same->loginLayoutStyle, 1u);
    EXPECT_FALSE(same->isShowTXMM);

    // Numbers and numeric texts for booleans and integers; a list and a
    // text as the file holds them.
    WriteHome("jycfg/QimJyCoreV2.plist", Fixture("flags_kinds.plist"));
    auto kinds = MakeCore();
    EXPECT_EQ(kinds->jyFxcpFlag, 2u);
    EXPECT_EQ(kinds->jyHostType, 4u);
    EXPECT_TRUE(kinds->isHideLoginZHLB);
    EXPECT_TRUE(kinds->isShowTXMM);
    // The default is 1, so a false here proves that the file can also switch a flag off.
    EXPECT_FALSE(kinds->isFxcpJump);
    EXPECT_TRUE(kinds->isDYHzzcx);
    // True in the previous core; a new core starts from the defaults again and carries nothing
    // over.
    EXPECT_FALSE(kinds->canSameAcount);
    EXPECT_EQ(kinds->loginLayoutStyle, 7u);
    EXPECT_EQ(kinds->segmentshowtable, 3u);
    ASSERT_TRUE(kinds->rzmrSearchIndex.IsArray());
    EXPECT_EQ(kinds->rzmrSearchIndex.Count(), 2u);
    EXPECT_EQ(kinds->jyFxcpAlertExpiredString, "过期了");

    // A file that is no property list leaves every default.
    WriteHome("jycfg/QimJyCoreV2.plist", "not a list");
    auto broken = MakeCore();
    EXPECT_TRUE(broken->isFxcpJump);
    EXPECT_EQ(broken->loginLayoutStyle, 1u);
}

TEST_F(CoreObjectTest, ShellLoadsThroughTheSeamOnTheShippedFiles) {
    // The expected broker and market values below come from these shipped files, so editing them
    // can break this test.
    for (const char* pszFile : {"jycfg/eTrade.xml", "jycfg/scinfo2.ini"}) {
        WriteHome(pszFile, tradecore_test::ReadFile(
                               std::string(QIM_SOURCE_ROOT "/resources/home/") + pszFile));
    }
    auto core = MakeCore();
    IQimJyCoreV2* pSeam = core.get();
    // The shell's order: market rules, broker list, accounts used before.
    pSeam->LoadSCinfo();
    pSeam->LoadTradeXML();
    pSeam->LoadHistAccountInfo();
    const QimJyQSInfo broker = pSeam->GetCurrentQSInfo();
    EXPECT_EQ(broker.qsid, 999);
    EXPECT_EQ(broker.ptjysite, "700");
    EXPECT_EQ(broker.xyjysite, "701");
    // Stops the test on null, since the next line dereferences the result. Code 600000 in market 1
    // is matched to the entry whose zqdm is "60", its first two digits.
    ASSERT_TRUE(core->GetScStructInfo("600000", 1));
    EXPECT_EQ(*core->GetScStructInfo("600000", 1)->zqdm, "60");
    EXPECT_TRUE(core->histAccountInfo().IsNull());  // none saved yet
    EXPECT_EQ(pSeam->GetActiveClientInfo(8), nullptr);
    EXPECT_TRUE(pSeam->GetAllClientInfo().empty());
}

TEST(CoreBuildDate, CompilerDateBecomesYearMonthDay) {
    struct Case {
        const char* pszDate;
        const char* pszText;
    } cases[] = {
        {"Apr  7 2023", "2023-04-07"},
        {"Dec 31 2026", "2026-12-31"},
        {"Xyz 15 2024", "2024-01-15"},  // a month outside the table
    };
    for (const Case& c : cases)
        EXPECT_EQ(QimJyCoreV2::CompileDateOf(c.pszDate), c.pszText) << c.pszDate;
    QimJyCoreV2::SetBuildDate("Apr  7 2023");
    EXPECT_EQ(QimJyCoreV2::GetCompileDate2(), "2023-04-07");
}

TEST_F(CoreObjectTest, SharedInstanceAnswersTheInstalledObjectAndObservesUnlockOnce) {
    tk::CNotificationCenter& center = tk::CNotificationCenter::Default();
    // The centre is shared by the whole process, so only differences count: with 3 observers
    // before, a core makes it 5 and its release returns it to 3.
    const int nBefore = center.ObserverCount();
    auto core = MakeCore();
    EXPECT_EQ(center.ObserverCount(), nBefore + 2);
    QimJyCoreV2::SetSharedInstance(core.get());
    EXPECT_EQ(QimJyCoreV2::sharedInstance(), core.get());
    // Asked twice, then counted: answering must neither build another core nor register more
    // observers.
    EXPECT_EQ(QimJyCoreV2::sharedInstance(), core.get());
    EXPECT_EQ(center.ObserverCount(), nBefore + 2);

    // The unlock notifications reach the one core.
    core->LockTrade();
    // Without a confirmed lock, the unlocked check after the post would pass even if nothing had
    // been delivered.
    ASSERT_TRUE(core->IsTradeLocked());
    // The result is checked with no loop run between, so delivery has to happen inside Post.
    center.Post("MSG_UNLOCK_QUIT");
    EXPECT_FALSE(core->IsTradeLocked());

    // Released by its owner: the observers go, the installation is cleared.
    core.reset();
    EXPECT_EQ(center.ObserverCount(), nBefore);
    // The installation is static state, so it is cleared to keep this test's core out of later
    // ones.
    QimJyCoreV2::SetSharedInstance(nullptr);
}

TEST(QimMacJY, EntryDoesNothing) {
    QimMacJY::QimMacJY_Init(nullptr, platform::CValue());
    QimMacJY jy;
    // Even a call with a real text argument yields a false result.
    EXPECT_FALSE(jy.callfunc(platform::CValue::Text("x")));
    EXPECT_EQ(jy.vcdelegate, nullptr);
}

}  // namespace
