/*
 * Checks ZQNameCache, a list of code, market and name entries that is loaded from a property list,
 * searched from the front and written back. An update removes the first match and appends the new
 * entry, so the order of the list shows what happened. initialize() reads the file for a local
 * cache, while sharedInstance() has its entries ready on first use. The file is prepared before
 * either, because later changes to it would not be seen.
 */
#include "ui/config/ZQNameCache.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/desktop/PropertyList.h"
#include "tests/support/ScratchHome.h"
#include "tests/ui/config/PlistlibRun.h"

using platform::CValue;

namespace {

// The shared instance outlives a single test, so it is dropped before and after each one.
// Otherwise names from one scratch home would still answer in the next.
class ZQNameCacheTest : public ::testing::Test {
protected:
    void SetUp() override { ZQNameCache::ResetSharedInstance(); }
    void TearDown() override { ZQNameCache::ResetSharedInstance(); }

    ScratchHome m_home;
};

// Takes texts only, as the market is stored as text too; the number 1 appears as "1".
CValue Entry(std::initializer_list<const char*> texts) {
    CValue entry = CValue::Array();
    for (const char* psz : texts)
        entry.Append(CValue::Text(psz));
    return entry;
}

TEST_F(ZQNameCacheTest, StoresOneEntryPerCodeAndMarket) {
    ZQNameCache cache;
    cache.initialize();
    cache.UpdateZQInfo("600000", 1, "A");
    cache.UpdateZQInfo("000001", 0, "P");
    cache.UpdateZQInfo("600000", 1, "B");
    // The renamed security moves to the end, its market as the text "1".
    ASSERT_EQ(cache.m_arr().Count(), 2u);
    EXPECT_EQ(cache.m_arr().At(1), Entry({"600000", "1", "B"}));
    cache.UpdateZQInfo("000001", 0, "");  // an empty name changes nothing
    // An empty code is refused just like an empty name, so the count below stays at two.
    cache.UpdateZQInfo("", 0, "N");
    EXPECT_EQ(cache.m_arr().Count(), 2u);

    struct Case {
        const char* pszCode;
        uint64_t nSetcode;
        std::optional<std::string> name;
    } cases[] = {
        {"600000", 1, "B"},          {"000001", 0, "P"},
        {"600000", 0, std::nullopt},  // stored under another market
        {"60000", 1, std::nullopt},  {"", 1, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszCode);
        // Code and market must both match in full: "60000" does not find "600000".
        EXPECT_EQ(cache.GetZQName(c.pszCode, c.nSetcode), c.name);
    }
}

TEST_F(ZQNameCacheTest, FileRoundTripAndOddEntries) {
    // An entry of two elements and one that is no list stay in the file and
    // are never matched nor removed.
    CValue list = CValue::Array();
    list.Append(Entry({"600000", "1"}));
    list.Append(CValue::Text("loose"));
    // The text " 0" with its leading blank still matches market 0.
    list.Append(Entry({"000002", " 0", "V"}));  // the market read as an integer
    std::string text;
    ASSERT_TRUE(platform::WritePropertyList(list, &text));
    ASSERT_TRUE(plistlibrun::WriteWithFolders(ZQNameCache::FilePath(), text));

    ZQNameCache& cache = ZQNameCache::sharedInstance();
    EXPECT_EQ(&ZQNameCache::sharedInstance(), &cache);
    // The two-element entry has the right code and market but no name, so it does not answer.
    EXPECT_EQ(cache.GetZQName("600000", 1), std::nullopt);
    EXPECT_EQ(cache.GetZQName("000002", 0), "V");
    cache.UpdateZQInfo("600000", 1, "A");
    // The update finds nothing to remove and appends, which takes the list from three entries to
    // four.
    ASSERT_EQ(cache.m_arr().Count(), 4u);
    EXPECT_EQ(cache.GetZQName("600000", 1), "A");
    ASSERT_TRUE(cache.flush());

    // Read with plistlib, independently of the code under test. The odd entries come back
    // unchanged, with the blank in " 0" kept.
    EXPECT_EQ(plistlibrun::Show(ZQNameCache::FilePath(), "print(value)\n"),
              "[['600000', '1'], 'loose', ['000002', ' 0', 'V'], ['600000', '1', 'A']]\n");
    // Forces the next call to load from the file, so the answer proves what flush wrote.
    ZQNameCache::ResetSharedInstance();
    EXPECT_EQ(ZQNameCache::sharedInstance().GetZQName("600000", 1), "A");
}

TEST_F(ZQNameCacheTest, RenameKeepsLaterEntriesAndFileDuplicatesFound) {
    // A file holding one pair twice: the first answers; once it is renamed
    // the second does, and the entries behind the removed one still answer.
    CValue list = CValue::Array();
    list.Append(Entry({"600000", "1", "A1"}));
    list.Append(Entry({"000001", "0", "P"}));
    list.Append(Entry({"600000", "1", "A2"}));
    list.Append(Entry({"000002", "0", "V"}));
    std::string text;
    ASSERT_TRUE(platform::WritePropertyList(list, &text));
    ASSERT_TRUE(plistlibrun::WriteWithFolders(ZQNameCache::FilePath(), text));

    ZQNameCache cache;
    cache.initialize();
    EXPECT_EQ(cache.GetZQName("600000", 1), "A1");
    // Removes A1 and appends B, which leaves A2 ahead of B in the order P, A2, V, B.
    cache.UpdateZQInfo("600000", 1, "B");
    EXPECT_EQ(cache.GetZQName("600000", 1), "A2");
    EXPECT_EQ(cache.GetZQName("000001", 0), "P");
    EXPECT_EQ(cache.GetZQName("000002", 0), "V");
    // A2 goes this time and the order becomes P, V, B, C, so B answers before the newer C.
    cache.UpdateZQInfo("600000", 1, "C");
    EXPECT_EQ(cache.GetZQName("600000", 1), "B");
    // Removes P from the front and appends Q. The list is then V, B, C, Q, which the count and the
    // first entry below confirm.
    cache.UpdateZQInfo("000001", 0, "Q");
    EXPECT_EQ(cache.GetZQName("600000", 1), "B");
    EXPECT_EQ(cache.GetZQName("000001", 0), "Q");
    EXPECT_EQ(cache.GetZQName("000002", 0), "V");
    EXPECT_EQ(cache.m_arr().Count(), 4u);
    EXPECT_EQ(cache.m_arr().At(0), Entry({"000002", "0", "V"}));
}

TEST_F(ZQNameCacheTest, DamagedFileGivesAnEmptyCache) {
    // No content, text that is no property list, and a list whose root is a dictionary instead of
    // an array.
    for (const char* pszDamage : {"", "garbage", "<plist><dict/></plist>"}) {
        SCOPED_TRACE(pszDamage);
        ASSERT_TRUE(plistlibrun::WriteWithFolders(ZQNameCache::FilePath(), pszDamage));
        ZQNameCache cache;
        cache.initialize();
        EXPECT_TRUE(cache.m_arr().IsArray());
        EXPECT_EQ(cache.m_arr().Count(), 0u);
        // The cache must still be usable after a failed load, including writing over the damaged
        // file.
        cache.UpdateZQInfo("1", 2, "x");
        EXPECT_TRUE(cache.flush());
    }
}

}  // namespace
