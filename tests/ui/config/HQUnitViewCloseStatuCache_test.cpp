/*
 * Checks that close flags, kept as the texts "1" and "0" in a property list, reach the disk on
 * each change and are read back with the right fallback. Some tests go through the shared
 * instance, others build a cache of their own and call initialize() to load the file. Files are
 * checked from outside with Python's plistlib or by comparing raw bytes, so a mistake shared by
 * our writer and reader still shows. A last test covers the empty state of the user record.
 */
#include "ui/config/HQUnitViewCloseStatuCache.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/FileSizeLimit.h"
#include "tests/support/ScratchHome.h"
#include "tests/ui/config/PlistlibRun.h"
#include "ui/config/QimYHTUserInfo.h"

using platform::CValue;

namespace {

class CloseStateTest : public ::testing::Test {
protected:
    // The shared instance outlives a single test. It is dropped before the test so that the first
    // use loads from this test's home, and again afterwards while m_home still exists.
    void SetUp() override { HQUnitViewCloseStatuCache::ResetSharedInstance(); }
    void TearDown() override { HQUnitViewCloseStatuCache::ResetSharedInstance(); }

    ScratchHome m_home;
};

TEST_F(CloseStateTest, EachChangeIsOnDiskBeforeTheCallReturns) {
    HQUnitViewCloseStatuCache& cache = HQUnitViewCloseStatuCache::sharedInstance();
    cache.setClose("view.a", 1);
    EXPECT_EQ(plistlibrun::Show(HQUnitViewCloseStatuCache::FilePath(), "print(value)\n"),
              "{'view.a': '1'}\n");
    // Any value other than 0 is stored as "1", so 7 reads back as 1.
    cache.setClose("view.b", 7);
    cache.setClose("view.a", 0);
    cache.setClose("", 1);  // no key: nothing
    EXPECT_EQ(plistlibrun::Show(HQUnitViewCloseStatuCache::FilePath(), "print(value)\n"),
              "{'view.a': '0', 'view.b': '1'}\n");
    HQUnitViewCloseStatuCache::ResetSharedInstance();
    HQUnitViewCloseStatuCache& again = HQUnitViewCloseStatuCache::sharedInstance();
    EXPECT_EQ(again.isClose("view.a", 1), 0);
    EXPECT_EQ(again.isClose("view.b", 0), 1);
}

TEST_F(CloseStateTest, ReadsTheFlagOrTheDefault) {
    ASSERT_TRUE(plistlibrun::WriteWithFolders(
        HQUnitViewCloseStatuCache::FilePath(),
        "<plist version='1.0'><dict>"
        "<key>one</key><string>1</string><key>zero</key><string>0</string>"
        "<key>k256</key><string>256</string><key>k257</key><string>257</string>"
        "<key>empty</key><string></string><key>word</key><string>yes</string>"
        "<key>number</key><integer>1</integer></dict></plist>"));
    HQUnitViewCloseStatuCache cache;
    cache.initialize();
    // The stored text is read as a number and cut to 8 bits: 256 is 0x100 and gives 0, 257 is
    // 0x101 and gives 1. A word such as "yes" counts as 0 and does not fall back to the default,
    // while an empty text does.
    struct Case {
        const char* pszKey;
        uint8_t bDefault;
        uint8_t bExpected;
    } cases[] = {
        {"one", 0, 1},   {"zero", 1, 0},   {"k256", 1, 0},  // the low byte only
        {"k257", 0, 1},  {"empty", 1, 1},  {"empty", 0, 0},
        {"word", 1, 0},  {"number", 0, 0},  // no text: the default
        {"never", 1, 1}, {"never", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pszKey) + " default " + std::to_string(c.bDefault));
        EXPECT_EQ(cache.isClose(c.pszKey, c.bDefault), c.bExpected);
    }
}

TEST_F(CloseStateTest, DamagedFileGivesAnEmptyCache) {
    for (const char* pszDamage : {"", "garbage", "<plist><array/></plist>"}) {
        SCOPED_TRACE(pszDamage);
        ASSERT_TRUE(
            plistlibrun::WriteWithFolders(HQUnitViewCloseStatuCache::FilePath(), pszDamage));
        HQUnitViewCloseStatuCache cache;
        cache.initialize();
        // Damage must leave a real empty dictionary, since the setClose below has to store into it
        // and replace the bad file.
        EXPECT_TRUE(cache.m_dict().IsDictionary());
        EXPECT_EQ(cache.m_dict().Count(), 0u);
        cache.setClose("k", 1);
        HQUnitViewCloseStatuCache again;
        again.initialize();
        EXPECT_EQ(again.isClose("k", 0), 1);
    }
}

TEST_F(CloseStateTest, FailedWriteKeepsTheStateInMemory) {
    HQUnitViewCloseStatuCache cache;
    cache.initialize();
    cache.setClose("first", 1);
    const std::string before = ScratchDir::Read(HQUnitViewCloseStatuCache::FilePath());
    {
        // The limit lives only in this block, so it covers the one write that has to fail.
        FileSizeLimit limit(16);
        ASSERT_TRUE(limit.Ok());
        cache.setClose("second", 1);
    }
    EXPECT_EQ(ScratchDir::Read(HQUnitViewCloseStatuCache::FilePath()), before);
    EXPECT_EQ(cache.isClose("second", 0), 1);
}

TEST(QimYHTUserInfo, IsMadeEmpty) {
    QimYHTUserInfo info;
    for (const std::optional<std::string>* pField :
         {&info.m_home(), &info.m_qimid(), &info.m_uid(), &info.m_qsid(), &info.m_token(),
          &info.m_yyb()})
        EXPECT_FALSE(pField->has_value());
    EXPECT_TRUE(info.m_data().IsNull());
}

}  // namespace
