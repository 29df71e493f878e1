/*
 * Exercises a settings record that starts from built-in defaults, then takes values from an
 * edition file and after it a user file, so the user file wins where both hold a key. Each test
 * prepares files in a scratch home, initializes a record and checks its getters; the saving tests
 * flush it and load a second record from the result. Passwords take a separate path into the
 * keychain, and the period list goes to an INI file in GBK. Static state shared by all records is
 * reset around each test.
 */
#include "ui/config/ControllerCustomSetting.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/clib/GlobalDirs.h"
#include "base/clib/LogFile.h"
#include "platform/desktop/Keychain.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/IconvOracle.h"
#include "tests/support/ScratchHome.h"
#include "ui/config/ConfigValues.h"
#include "ui/util/QimKeychain.h"
#include "ui/util/QimUtil.h"

using platform::CValue;
using platform::ValueKind;

namespace {

// Built from the source root given at compile time, so the fixtures are found whatever the working
// directory is.
const std::string kFixtures = std::string(QIM_SOURCE_ROOT) + "/tests/ui/config/fixtures/edition/";

// Failures come back as text rather than as a status. The caller compares the output with an
// expected string, so the message, or a Python traceback merged in by 2>&1, shows up in the failed
// comparison.
std::string RunPython(const ScratchHome& home, const std::string& script, const std::string& arg) {
    const std::string scriptPath = home / "show.py";
    if (!ScratchDir::Write(scriptPath, script)) return "cannot write the script";
    const std::string command = "/usr/bin/python3 " + scriptPath + " '" + arg + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return "cannot run python3";
    std::string output;
    char buffer[4096];
    size_t n;
    // Appends exactly the n bytes read, as the buffer has no terminator; a count of 0 ends the
    // loop at end of output or on a read error.
    while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        output.append(buffer, n);
    pclose(pipe);
    return output;
}

// The keys of a property list with plistlib's type names, in file order.
std::string PlistKeys(const ScratchHome& home, const std::string& path) {
    // Python dictionaries keep insertion order, so the output follows the file. The type names
    // tell a stored boolean from a stored integer, and print adds the line break that the expected
    // strings end with.
    return RunPython(home,
                     "import plistlib, sys\n"
                     "v = plistlib.load(open(sys.argv[1], 'rb'))\n"
                     "print(' '.join(k + ':' + type(v[k]).__name__ for k in v))\n",
                     path);
}

// Uses EXPECT_TRUE because ASSERT_TRUE returns without a value and so can't be used in a function
// that returns a string.
std::string Utf8ToGbk(const std::string& utf8) {
    iconvoracle::CIconv cd("GBK", "UTF-8");
    std::string out;
    EXPECT_TRUE(cd.Convert(utf8.data(), utf8.size(), out));
    return out;
}

// Gives each test a fresh home and clears what would outlive a record: the keychain item, the
// scheme source and the shared instance.
class EditionSettings : public ::testing::Test {
protected:
    void SetUp() override {
        m_home.Set("TZ", "UTC");
        const std::string users = m_home / "users";
        mkdir(users.c_str(), 0700);
        clibSetUsersDir(users.c_str());
        // A password item left in the keychain would otherwise be loaded by the next record and
        // change its password count.
        QimKeychain::deleteValueForKey(ControllerCustomSetting::kPwdKeychainKey);
        ControllerCustomSetting::SetInitialSchemeSource(nullptr);
        ControllerCustomSetting::ResetSharedInstanceForTesting();
        // WriteQsCfg writes into this folder without creating it, so it has to exist before a test
        // body runs.
        ASSERT_TRUE(QimUtil::CreatePath(QimUtil::GetHomePath() + "syscfg"));
    }
    // Repeats the resets so that nothing set by the last test stays behind, for example a scheme
    // source that returns 3.
    void TearDown() override {
        QimKeychain::deleteValueForKey(ControllerCustomSetting::kPwdKeychainKey);
        ControllerCustomSetting::ResetSharedInstanceForTesting();
        ControllerCustomSetting::SetInitialSchemeSource(nullptr);
    }
    static void Copy(const std::string& from, const std::string& to) {
        // The cut keeps the trailing slash: "/a/b/c.plist" gives "/a/b/", the folder to create
        // before the write.
        QimUtil::CreatePath(to.substr(0, to.rfind('/') + 1));
        ASSERT_TRUE(ScratchDir::Write(to, ScratchDir::Read(from)));
    }
    static void WriteQsCfg(const std::string& text) {
        ASSERT_TRUE(ScratchDir::Write(QimUtil::GetHomePath() + "syscfg/qscfg.ini", text));
    }
    static void WriteEdition(const CValue& dict) {
        ASSERT_TRUE(qimcfg::WritePlistFile(ControllerCustomSetting::EditionFilePath(), dict));
    }

    // As a member it is constructed before SetUp and destroyed after TearDown, so the home exists
    // during both.
    ScratchHome m_home;
};

TEST_F(EditionSettings, DefaultsWithoutFiles) {
    // Without the edition file the quote configuration is not asked.
    WriteQsCfg("[Frame]\nSHOWZXGBIG=1\n");
    // The quote configuration above says 1, yet bZXGBig is expected to be 0 below, which shows
    // that the entry was not used.
    ControllerCustomSetting s;
    s.initialize();

    EXPECT_EQ(s.sessionType(), 6);
    EXPECT_EQ(s.clusterID(), "200");
    EXPECT_EQ(s.feedbackPhone(), "000-00000000");
    EXPECT_EQ(s.kIFlyAppID(), "e7f2a946");
    EXPECT_EQ(s.selectedZXGGroup(), "zxg");
    EXPECT_EQ(s.waityzmSec(), 180u);
    EXPECT_EQ(s.nZXGRows(), 3u);
    EXPECT_EQ(s.bZxgHideXGBtn(), 1);
    EXPECT_EQ(s.bHidewStockTypeSec(), 1);
    EXPECT_EQ(s.bRemaindTradeAcc(), 1);
    EXPECT_EQ(s.bEnableShake(), 1);
    EXPECT_EQ(s.searchMarketCfg(), -100);
    EXPECT_FLOAT_EQ(s.fGuideViewBtnHeightPercent(), 0.08f);
    EXPECT_EQ(s.nHQReflushTime(), 5u);
    EXPECT_EQ(s.nJYLockTime(), 5u);
    EXPECT_EQ(s.nGGReflushTime(), 5u);
    EXPECT_EQ(s.bZXGBig(), 0);
    EXPECT_EQ(s.schemeType(), 0u);

    const CValue& periods = s.zdzqDataArray();
    // Asserted, not just expected, because the loop below indexes four entries.
    ASSERT_EQ(periods.Count(), 4u);
    const char* const names[] = {"周期1", "周期2", "周期3", "周期4"};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(periods.At(i).Get("Name"), CValue::Text(names[i]));
        EXPECT_EQ(periods.At(i).Get("Value"), CValue::Text("0"));
        EXPECT_EQ(periods.At(i).Get("Type"), CValue::Integer(0));
    }
    const CValue& signals = s.dpjkConfigDataArray();
    ASSERT_EQ(signals.Count(), 36u);
    for (size_t i = 0; i < 36; ++i) {
        EXPECT_EQ(signals.At(i).Get("Value"), CValue::Integer(static_cast<int64_t>(i)));
        EXPECT_EQ(signals.At(i).Get("Hidden"), CValue::Integer(0));
    }
    EXPECT_EQ(signals.At(0).Get("Name"), CValue::Text("拖拉机买(L2)"));
    EXPECT_EQ(signals.At(21).Get("Name"), CValue::Text("大单锁盘"));
    EXPECT_EQ(signals.At(35).Get("Name"), CValue::Text("特大空平(期货)"));
    EXPECT_EQ(s.xskLineNumDict().Get("Total"), CValue::Integer(60));
    EXPECT_EQ(s.xskLineNumDict().Get("SelectNum"), CValue::Integer(30));
    EXPECT_EQ(s.xskLineNumDict().Get("ReservedNum"), CValue::Integer(20));
    EXPECT_EQ(s.pulAccountPwdDic().Count(), 0u);
    EXPECT_EQ(s.stockTypeArray().Count(), 0u);
    EXPECT_EQ(s.zqtlConfigDataArray().Count(), 0u);

    // Without the edition file no key has a value, whatever the record holds.
    EXPECT_FALSE(ControllerCustomSetting::getObjectForKey("clusterID"));

    // Each new record builds its own lists.
    ControllerCustomSetting other;
    // Both lists have equal content here, so the check is on container identity: a shared list
    // would let a change through one record show in another.
    EXPECT_FALSE(other.zdzqDataArray().SameContainer(s.zdzqDataArray()));
}

// The defaults matter as much as the files here: a key that is present replaces its default even
// when its value converts to zero, while a value of an unusable kind leaves the default alone.
TEST_F(EditionSettings, EditionFileConversionsThenUserFileWins) {
    Copy(kFixtures + "edition.plist", ControllerCustomSetting::EditionFilePath());
    Copy(kFixtures + "user.plist", ControllerCustomSetting::UserFilePath());
    ControllerCustomSetting s;
    s.initialize();

    EXPECT_EQ(s.schemeType(), 2u);       // user file over edition file 1
    EXPECT_EQ(s.bHidePUL(), 0);          // -1: not greater than 0
    EXPECT_EQ(s.bLimitPUL(), 1);         // 3
    // 256 is 0x100, whose low byte is 0, so the flag is off although the number is positive. The
    // two flags above test for greater than 0 instead, which is why 3 turns bLimitPUL on.
    EXPECT_EQ(s.bShowGuideJump(), 0);    // 256: low byte
    EXPECT_EQ(s.waityzmSec(), 12u);      // "12"
    // The default is 3, so the 0 shows that the unusable text was converted and not skipped.
    EXPECT_EQ(s.nZXGRows(), 0u);         // a text that is no number
    EXPECT_EQ(s.haveSyncZXG(), 5);       // low 32 bits of 4294967301
    EXPECT_EQ(s.bQueryNotice(), 1);      // "YES"
    EXPECT_EQ(s.bEnableShake(), 0);      // "0"
    EXPECT_EQ(s.bZxgHideXGBtn(), 0);     // false
    EXPECT_EQ(s.bL2OffFlag(), 1);        // "true"
    EXPECT_EQ(s.searchMarketCfg(), -7);  // sign-extended
    EXPECT_FLOAT_EQ(s.fGuideViewBtnHeightPercent(), 0.25f);
    EXPECT_FLOAT_EQ(s.fGuideViewBtnWidthPercent(), 0.5f);
    // An empty text in the file counts as a value and replaces the default "200"; the list given
    // for the phone on the next line does not.
    EXPECT_EQ(s.clusterID(), "");                  // stored as it is
    EXPECT_EQ(s.feedbackPhone(), "000-00000000");  // a list is no text
    EXPECT_EQ(s.QIMID(), "qim-0001");
    EXPECT_EQ(s.lastTabIndex(), 4);
    EXPECT_EQ(s.zdzqDataArray().Count(), 2u);  // replaces the four defaults
    EXPECT_EQ(s.stockTypeArray().Count(), 2u);
    EXPECT_EQ(s.bindphone(), "13900000000");
    EXPECT_EQ(s.showBigSize(), 1);
    EXPECT_EQ(s.bShowZS(), 1);
    EXPECT_EQ(s.nHQReflushTime(), 9u);
    EXPECT_EQ(s.zxgSyncNoticeUrl(), "");
    EXPECT_EQ(s.pulAccountPwdDic().Count(), 2u);
}

TEST_F(EditionSettings, UnreadableFilesLeaveTheDefaults) {
    // A well-formed property list whose root is an array, to show that being parseable is not
    // enough.
    CValue array = CValue::Array();
    array.Append(CValue::Integer(3));
    ASSERT_TRUE(qimcfg::WritePlistFile(m_home / "array.plist", array));
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"binary property list", ScratchDir::Read(kFixtures + "edition_binary.plist")},
        {"not a property list", "schemeType=3\n"},
        {"array root", ScratchDir::Read(m_home / "array.plist")},
        {"empty", ""},
    };
    WriteQsCfg("[Frame]\nSHOWZXGBIG=1\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Guards the table itself: if a fixture could not be loaded, its bytes would be empty and
        // the case would silently repeat the "empty" one.
        ASSERT_FALSE(c.bytes.empty() && std::string(c.name) != "empty");
        ASSERT_TRUE(ScratchDir::Write(ControllerCustomSetting::EditionFilePath(), c.bytes));
        // The user file lies in the documents folder, which SetUp does not create.
        QimUtil::CreatePath(QimUtil::GetAppDocumentsPath());
        ASSERT_TRUE(ScratchDir::Write(ControllerCustomSetting::UserFilePath(), c.bytes));
        ControllerCustomSetting s;
        s.initialize();
        // Two of the inputs contain a 3, as "schemeType=3" and as the array's element, so a 0 here
        // means neither leaked into the record.
        EXPECT_EQ(s.schemeType(), 0u);
        EXPECT_EQ(s.bZXGBig(), 0);  // no readable edition file: not asked
        EXPECT_EQ(s.clusterID(), "200");
        EXPECT_FALSE(ControllerCustomSetting::getObjectForKey("schemeType"));
    }
}

TEST_F(EditionSettings, QuoteConfigurationDecidesOnlyForAnEditionFileWithoutTheKey) {
    struct Case {
        const char* name;
        // Separates an absent key from one stored as false. With SHOWZXGBIG=1, the absent key
        // gives 1 and the stored false gives 0.
        bool bKeyInEdition;
        bool bEditionValue;
        const char* qscfg;
        int8_t nExpected;
    };
    const Case cases[] = {
        {"fallback 1", false, false, "[Frame]\nSHOWZXGBIG=1\n", 1},
        {"fallback 0", false, false, "[Frame]\nSHOWZXGBIG=0\n", 0},
        {"fallback empty value", false, false, "[Frame]\nSHOWZXGBIG=\n", 0},
        {"no fallback entry", false, false, "[Other]\nSHOWZXGBIG=1\n", 0},
        {"key present: not asked", true, false, "[Frame]\nSHOWZXGBIG=1\n", 0},
        {"key present true", true, true, "[Frame]\nSHOWZXGBIG=0\n", 1},
    };
    int nCase = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new home per case: the profile reader keeps what it read.
        ScratchHome home;
        home.Set("TZ", "UTC");
        // The folder made by SetUp belongs to the fixture's home, so every inner home needs its
        // own.
        ASSERT_TRUE(QimUtil::CreatePath(QimUtil::GetHomePath() + "syscfg"));
        CValue edition = CValue::Dictionary();
        // Numbers the cases 1 to 6 in the edition file. Reading the same number back below proves
        // that the record loaded this case's file and not an earlier one.
        edition.Set("lastTabIndex", CValue::Integer(++nCase));
        if (c.bKeyInEdition) edition.Set("bZXGBig", CValue::Bool(c.bEditionValue));
        WriteEdition(edition);
        WriteQsCfg(c.qscfg);
        ControllerCustomSetting s;
        s.initialize();
        EXPECT_EQ(s.lastTabIndex(), nCase);
        EXPECT_EQ(s.bZXGBig(), c.nExpected);
    }
}

TEST_F(EditionSettings, FlushWritesBothFilesWithTheirKeysInOrder) {
    Copy(kFixtures + "edition.plist", ControllerCustomSetting::EditionFilePath());
    ControllerCustomSetting s;
    s.initialize();
    // An empty text and an unset one are treated alike in the edition file: neither clusterID nor
    // QIMID appears in the key list expected below.
    s.setClusterID(std::string(""));
    s.setQIMID(std::nullopt);
    s.setBindphone(std::string("13700000000"));
    s.setZxgSyncTime(std::string("20261215"));
    // This is 2^32 + 2, so only 2 is left after saving and loading through 32 bits.
    s.setJyloginyzfs(4294967298LL);
    s.flush();

    // Compares the whole key list at once, so an added, missing, moved or retyped key fails. Both
    // schemeType and lastTabIndex belong to the user file's list and must not appear here.
    EXPECT_EQ(PlistKeys(m_home, ControllerCustomSetting::EditionFilePath()),
              "haveSyncZXG:int bHidePUL:int bLimitPUL:int bHideAnonymousLogin:int bShowZS:int "
              "bSyncInZXGEdit:int bHideZXGSZView:int bHidewStockTypeSec:int feedbackPhone:str "
              "waityzmSec:int bHidePULInAccountManager:int bQueryNotice:bool bZxgHideXGBtn:bool "
              "guideViewCount:int ggguideViewCount:int bShowGuideJump:int guideShowDuration:int "
              "fGuideViewBtnHeightPercent:float fGuideViewBtnWidthPercent:float nZXGRows:int "
              "stockTypeArray:list zxgNewStockView:int kIFlyAppID:str posterViewCount:int "
              "ggjyFlag:int posterViewMode:int posterShowDuration:int refreshImageCount:int "
              "bShowL2InAccountManager:int selectedZXGGroup:str zdzqDataArray:list "
              "xskLineNumDict:dict dpjkConfigDataArray:list searchMarketCfg:int bFTFlag:int "
              "bQDXFlag:int bEnableShake:bool bL2OffFlag:bool bZXGBig:bool jyloginyzfs:int\n");
    EXPECT_EQ(PlistKeys(m_home, ControllerCustomSetting::UserFilePath()),
              "bindphone:str schemeType:int showBigSize:bool reverseRedGreen:int zxgSyncTime:str "
              "marketShowType:int nCloudSyncType:int iPhoneIdleTimerDisabled:bool "
              "bProtectTradeAcc:bool bRemaindTradeAcc:bool lastTabIndex:int nHQReflushTime:int "
              "nJYLockTime:int nGGReflushTime:int zxgSyncNoticeUrl:str\n");

    // Texts written only when not empty come back as their defaults.
    ControllerCustomSetting again;
    // Loads both files into a fresh record, so its values come from what the flush stored and not
    // from the setters above.
    again.initialize();
    EXPECT_EQ(again.clusterID(), "200");
    EXPECT_EQ(again.QIMID(), "");
    EXPECT_EQ(again.haveSyncZXG(), 5);
    EXPECT_EQ(again.jyloginyzfs(), 2);  // low 32 bits
    EXPECT_EQ(again.bindphone(), "13700000000");
    EXPECT_EQ(again.zxgSyncTime(), "20261215");
    EXPECT_EQ(again.zdzqDataArray(), s.zdzqDataArray());
    EXPECT_EQ(again.dpjkConfigDataArray(), s.dpjkConfigDataArray());
    EXPECT_FALSE(ControllerCustomSetting::getObjectForKey("unknownKey"));
    // The fixture had a text that is no number under this key. The flush stored the converted
    // value, so the key now holds the integer 0.
    EXPECT_EQ(ControllerCustomSetting::getObjectForKey("nZXGRows"), CValue::Integer(0));

    // An unset notice address is not written; an empty one is.
    s.setZxgSyncNoticeUrl(std::nullopt);
    s.flush();
    // Looks the key up through Find, whose null result tells an absent key from one stored with an
    // empty text.
    EXPECT_EQ(qimcfg::ReadPlistFile(ControllerCustomSetting::UserFilePath(), ValueKind::kDictionary)
                  ->Find("zxgSyncNoticeUrl"),
              nullptr);
}

TEST_F(EditionSettings, FailedWritesKeepTheOldFilesAndTheValues) {
    Copy(kFixtures + "edition.plist", ControllerCustomSetting::EditionFilePath());
    Copy(kFixtures + "user.plist", ControllerCustomSetting::UserFilePath());
    // Both files are kept byte for byte, so that even a partial write or a rewrite with equal
    // values in another layout would be noticed.
    const std::string edition = ScratchDir::Read(ControllerCustomSetting::EditionFilePath());
    const std::string user = ScratchDir::Read(ControllerCustomSetting::UserFilePath());
    ControllerCustomSetting s;
    s.initialize();
    // One change for each file: lastTabIndex is saved in the user file and nZXGRows in the edition
    // file, so both writes have something new to lose.
    s.setLastTabIndex(7);
    s.setNZXGRows(9);
    {
        // The inner block ends the limit's lifetime before the second flush, which has to be able
        // to write again.
        FileSizeLimit limit(64);  // every file written here is larger
        ASSERT_TRUE(limit.Ok());
        s.flush();
    }
    EXPECT_EQ(ScratchDir::Read(ControllerCustomSetting::EditionFilePath()), edition);
    EXPECT_EQ(ScratchDir::Read(ControllerCustomSetting::UserFilePath()), user);
    EXPECT_EQ(s.nZXGRows(), 9u);
    EXPECT_EQ(s.lastTabIndex(), 7);
    // The next flush succeeds with the values kept.
    s.flush();
    // Reads the key from the edition file and not from the record, so it shows that the retained 9
    // really reached the disk.
    EXPECT_EQ(ControllerCustomSetting::getObjectForKey("nZXGRows"), CValue::Integer(9));
}

// The lines of one section of an INI text, up to the next section.
std::string Section(const std::string& ini, const std::string& name) {
    // Both brackets are part of the search, so asking for "ZDYZQ1" doesn't match a section called
    // "ZDYZQ10".
    const size_t nStart = ini.find("[" + name + "]");
    if (nStart == std::string::npos) return "(missing)";
    // Starts one past the section's own bracket. In "[A]\nx\n[B]\n" the search for A starts at 1
    // and finds 6, giving the first six characters; the last section has no next bracket and runs
    // to the end of the text. A '[' inside a value would cut the section short.
    const size_t nEnd = ini.find('[', nStart + 1);
    return ini.substr(nStart, nEnd == std::string::npos ? std::string::npos : nEnd - nStart);
}

TEST_F(EditionSettings, PeriodsGoToTheIniFileAsGbk) {
    // Not initialized on purpose: the constructor already builds the four default periods, which
    // is all the first flush needs.
    ControllerCustomSetting s;
    // An earlier, longer list: the four defaults.
    s.flushToINI();
    CValue two = CValue::Array();
    CValue first = CValue::Dictionary();
    first.Set("Name", CValue::Text("a"));
    first.Set("Value", CValue::Text("5"));
    first.Set("Type", CValue::Integer(0));
    CValue second = CValue::Dictionary();
    // The second entry swaps the kinds, with an integer value and a text type, and has no name.
    // Both forms must be accepted when the list is written.
    second.Set("Value", CValue::Integer(3));
    second.Set("Type", CValue::Text("1"));
    two.Append(first);
    two.Append(second);
    s.setZdzqDataArray(two);
    // The setter keeps a copy.
    first.Set("Value", CValue::Text("99"));
    EXPECT_EQ(s.zdzqDataArray().At(0).Get("Value"), CValue::Text("5"));
    s.flushToINI();

    const std::string ini = ScratchDir::Read(ControllerCustomSetting::PeriodsIniPath());
    const std::string zero = Section(ini, "ZDYZQ0");
    // Type 0 selects the minute label and unit, type 1 the day ones. The written name is made from
    // value and unit, 5 giving "5分", and the entry's own name "a" is not used.
    EXPECT_NE(zero.find("V=5\r\n"), std::string::npos) << zero;
    EXPECT_NE(zero.find("A=LAB_FXT_MINN"), std::string::npos) << zero;
    EXPECT_NE(zero.find("N=" + Utf8ToGbk("5分")), std::string::npos) << zero;
    // Spells out the bytes, so the encoding is also checked without relying on the converter that
    // the line above uses.
    EXPECT_NE(zero.find("N=5\xB7\xD6"), std::string::npos) << zero;  // 35 B7 D6
    const std::string one = Section(ini, "ZDYZQ1");
    EXPECT_NE(one.find("V=3\r\n"), std::string::npos) << one;
    EXPECT_NE(one.find("A=LAB_FXT_DAYN"), std::string::npos) << one;
    EXPECT_NE(one.find("N=" + Utf8ToGbk("3日")), std::string::npos) << one;
    // Sections 2 and 3 of the four defaults stay.
    EXPECT_NE(Section(ini, "ZDYZQ2").find("N=" + Utf8ToGbk("0分")), std::string::npos) << ini;
    // The second flush had two entries and rewrote only sections 0 and 1; a shorter list does not
    // remove the sections beyond its end.
    EXPECT_NE(Section(ini, "ZDYZQ3").find("V=0"), std::string::npos) << ini;

    // An empty list writes nothing.
    s.setZdzqDataArray(CValue::Array());
    s.flushToINI();
    EXPECT_EQ(ScratchDir::Read(ControllerCustomSetting::PeriodsIniPath()), ini);
}

TEST_F(EditionSettings, SchemeTypeFollowsTheInitialSkin) {
    // Stands in for the skin chosen at first start. The source stays installed for the second half
    // of the test, so the 1 there wins over an available 3.
    ControllerCustomSetting::SetInitialSchemeSource([] { return uint64_t{3}; });
    ControllerCustomSetting s;
    s.initialize();
    EXPECT_EQ(s.schemeType(), 3u);
    // A saved scheme wins.
    CValue edition = CValue::Dictionary();
    edition.Set("schemeType", CValue::Integer(1));
    WriteEdition(edition);
    // initialize returns the record, which lets the getter be chained on a temporary within one
    // expression.
    EXPECT_EQ(ControllerCustomSetting().initialize().schemeType(), 1u);
}

TEST_F(EditionSettings, SharedInstanceIsMadeOnceAndLoadsTheFiles) {
    CValue edition = CValue::Dictionary();
    edition.Set("QIMID", CValue::Text("shared"));
    // Has to come before the first sharedInstance call, because the instance loads its files when
    // it is made and later calls return the same object.
    WriteEdition(edition);
    ControllerCustomSetting& first = ControllerCustomSetting::sharedInstance();
    EXPECT_EQ(first.QIMID(), "shared");
    EXPECT_EQ(&ControllerCustomSetting::sharedInstance(), &first);
    // getObjectForKey reads the file, not the instance.
    first.setQIMID(std::string("changed"));
    EXPECT_EQ(ControllerCustomSetting::getObjectForKey("QIMID"), CValue::Text("shared"));
    // The instance has a value for this key, but the file doesn't, so there is nothing to return.
    EXPECT_FALSE(ControllerCustomSetting::getObjectForKey("bZXGBig"));
}

TEST_F(EditionSettings, PasswordsMoveFromTheUserFileIntoTheKeychain) {
    // The run inside a session bus says so; every other run has the file store.
    const bool bSecretService = std::getenv("QIM_TEST_SECRET_SERVICE") != nullptr;
    EXPECT_EQ(platform::OpenKeychain()->Kind(), bSecretService
                                                    ? platform::KeychainStoreKind::kSecretService
                                                    : platform::KeychainStoreKind::kFileStore);
    Copy(kFixtures + "user.plist", ControllerCustomSetting::UserFilePath());
    ControllerCustomSetting s;
    s.initialize();
    ASSERT_EQ(s.pulAccountPwdDic().Count(), 2u);
    EXPECT_EQ(s.pulAccountPwdDic().Get("10001"), CValue::Text("pw-SECRET-10001"));
    // Moved at once; the file keeps it until the next flush.
    const std::optional<CValue> kept =
        QimKeychain::valueForKey(ControllerCustomSetting::kPwdKeychainKey);
    // Asserted because the next line dereferences the optional.
    ASSERT_TRUE(kept);
    EXPECT_EQ(*kept, s.pulAccountPwdDic());

    // Works on a deep copy so that the record's own dictionary stays as it is until the setter is
    // called.
    CValue changed = s.pulAccountPwdDic().DeepCopy();
    changed.Set("10003", CValue::Text("pw-SECRET-10003"));
    s.setPulAccountPwdDic(changed);
    s.flush();
    const std::string userFile = ScratchDir::Read(ControllerCustomSetting::UserFilePath());
    EXPECT_EQ(userFile.find("pulAccountPwdDic"), std::string::npos);
    // Searches for the prefix that the test passwords share, so one check covers the two from the
    // fixture and the one added above.
    EXPECT_EQ(userFile.find("pw-SECRET"), std::string::npos);
    EXPECT_EQ(ScratchDir::Read(ControllerCustomSetting::EditionFilePath()).find("pw-SECRET"),
              std::string::npos);
    EXPECT_NE(userFile.find("13900000000"), std::string::npos);  // the other keys stay

    // The next start finds them in the keychain only.
    ControllerCustomSetting again;
    again.initialize();
    // Two entries came from the user file and one was added before the flush. As the file no
    // longer holds any, a count of 3 can only come from the keychain.
    EXPECT_EQ(again.pulAccountPwdDic().Count(), 3u);
    EXPECT_EQ(again.pulAccountPwdDic().Get("10003"), CValue::Text("pw-SECRET-10003"));

    // Emptied, the keychain item goes too.
    again.setPulAccountPwdDic(CValue::Dictionary());
    again.flush();
    EXPECT_FALSE(QimKeychain::valueForKey(ControllerCustomSetting::kPwdKeychainKey));

    char szLog[1024] = {};
    // The log is checked last, after loading, moving, saving and deleting, so a password written
    // to it by any of those steps would be found.
    clibGetLogFilePath(szLog, sizeof(szLog));
    EXPECT_EQ(ScratchDir::Read(szLog).find("pw-SECRET"), std::string::npos);
}

}  // namespace

namespace {

TEST_F(EditionSettings, ShippedEditionFile) {
    Copy(std::string(QIM_SOURCE_ROOT) + "/resources/home/controllercustomsetting.plist",
         ControllerCustomSetting::EditionFilePath());
    // Set against the shipped file on purpose: a 1 in the result would mean the file lacks the
    // bZXGBig key and the quote configuration was asked.
    WriteQsCfg("[Frame]\nSHOWZXGBIG=1\n");
    ControllerCustomSetting s;
    s.initialize();
    EXPECT_EQ(s.bZXGBig(), 0);  // the file decides
    EXPECT_EQ(s.clusterID(), "200");
    EXPECT_EQ(s.feedbackPhone(), "000-00000000");
    ASSERT_EQ(s.zdzqDataArray().Count(), 4u);
    EXPECT_EQ(s.zdzqDataArray().At(3).Get("Type"), CValue::Integer(1));
    EXPECT_EQ(s.dpjkConfigDataArray().Count(), 36u);  // not in the file: the default
    // Saving it again changes no value it holds.
    const CValue before = s.EditionDictionary();
    s.flush();
    ControllerCustomSetting again;
    again.initialize();
    EXPECT_EQ(again.EditionDictionary(), before);
    s.flushToINI();
    EXPECT_NE(ScratchDir::Read(ControllerCustomSetting::PeriodsIniPath()).find("N=45"),
              std::string::npos);
}

}  // namespace
