// The user settings record's further operations: block domain numbers over
// the rules' edge cases, the toolbar file, device names, the kernel and
// os-release information, the indicator index against the real formula
// engine, the trade marks copied from a registry, the main trade account,
// the debug log as GB18030 bytes, and the chart views' busy guard (from several
// threads in concurrency/).
#include <gtest/gtest.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cmath>
#include <limits>
#include <string>

#include "formula/MainCalcInterface.h"
#include "platform/OsRelease.h"
#include "platform/TextConv.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/IconvOracle.h"
#include "tests/support/ScratchHome.h"
#include "ui/config/CustomSetting.h"
#include "ui/config/IConfigServices.h"
#include "ui/config/QimPlatformVersion.h"
#include "ui/util/QimUtil.h"

using platform::CValue;

namespace {

// QIM_SOURCE_ROOT has to be a string literal macro, because it is joined to the literal beside it
// at compile time. The trailing slash lets callers append relative paths directly.
const std::string kShippedHome = QIM_SOURCE_ROOT "/resources/home/";

// The result ends with a slash, and callers append names such as config/zstoolbar.xml without
// adding one.
std::string HomeOf(const ScratchHome& scratch) {
    return scratch.DataHome() + "qim/home/";
}

// The table lists the market before the code, while GetCfgDomain takes the code first and the
// market second. Both orders matter when a row is added.
TEST(CustomSettingTools, BlockDomainNumbers) {
    struct Case {
        int32_t nSetcode;
        const char* pszCode;
        int32_t nExpected;
    };
    // An expected number is a base plus the integer read from the rest of the code. 881005 gives
    // 21000 + 005 = 21005, 399001 gives 30000 + 001 = 30001, and 899050 gives 32000 + 050 = 32050.
    // With US and HK the number starts after the two letters: US1234 gives 30000 + 1234 = 31234,
    // and US alone gives 30000. A sign counts too, so 880-5 gives 20000 - 5 = 19995. A code that
    // no rule takes gives -1.
    const Case cases[] = {
        {0, "399001", 30001},
        {1, "000001", 31001},  // leading integer below 1000
        {1, "999999", 31999},  // at least 989999
        {1, "989999", 31999},
        {1, "989998", -1},  // one below
        {1, "888880", -1},
        {1, "600000", -1},
        {0, "000001", -1},
        {1, "880001", 20001},
        {1, "881005", 21005},
        {1, "899050", 32050},
        {1, "883456", 31456},  // a code beginning with 8 is a block
        {2, "123456", 32456},
        {2, "880123", 20123},
        {5, "US1234", 31234},
        {1, "US1234", 31234},  // leading integer 0 marks it, but US comes first
        {7, "HK0700", 20700},
        {5, "880001", -1},     // no mark outside markets 0 to 2
        {1, "880US1", 20000},  // rule order, and no digit after the third
        {0, "", -1},
        {1, "", -1},
        {2, "12", -1},  // marked, but without a third character
        {1, "8", -1},
        {0, "39", -1},
        {5, "US", 30000},
        {1, "880-5", 19995},
        // Tails saturate; the sum stays in 32 bits.
        {1, "88099999999999999999999", std::numeric_limits<int32_t>::max()},
        {1, "880-99999999999999999999", std::numeric_limits<int32_t>::min() + 20000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.nSetcode) + " " + c.pszCode);
        EXPECT_EQ(CustomSetting::GetCfgDomain(c.pszCode, c.nSetcode), c.nExpected);
    }
    // Only the first 49 bytes count: a tail that lies beyond reads 0.
    EXPECT_EQ(CustomSetting::GetCfgDomain("880" + std::string(46, ' ') + "7", 1), 20000);
    // With 45 blanks the 7 is byte 3 + 45 + 1 = 49, the last one that counts, and the blanks
    // before it are skipped. With 46 blanks it is byte 50 and is lost.
    EXPECT_EQ(CustomSetting::GetCfgDomain("880" + std::string(45, ' ') + "7", 1), 20007);
}

TEST(CustomSettingTools, ToolbarTable) {
    // The scratch home comes first in the tests that make a record, so that the record looks for
    // its files there and is destroyed before the home is.
    ScratchHome scratch;
    QimUtil::CreatePath(HomeOf(scratch) + "config/");
    ASSERT_TRUE(ScratchDir::Write(
        HomeOf(scratch) + "config/zstoolbar.xml",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<Nodes>\n"
        " <NodesLx ID=\"A\"><Item Code=\"1\" SetCode=\"0\" Jc=\"x\" Name=\"y\"/></NodesLx>\n"
        " <NodesLx ID=\"B\"><Item Code=\"600000\" SetCode=\"1\" Jc=\"\xe6\xb5\xa6\"/>"
        "<Other Code=\"9\"/><Item/></NodesLx>\n"
        " <NodesLx ID=\"A\"><Item Code=\"2\"/></NodesLx>\n"
        " <NodesLx><Item Name=\"no id\"/></NodesLx>\n"
        "</Nodes>\n"));
    const CustomSetting record;
    // Four lists give three entries: A occurs twice and counts once, B is the second, and the list
    // without an ID is the third, under the empty key.
    EXPECT_EQ(record.m_toolbar_dict().Count(), 3u);

    const CValue a = record.GetToolBarInfoDict("A");  // the later list replaces
    ASSERT_EQ(a.Count(), 1u);
    EXPECT_EQ(a.At(0).Get("code").AsText(), "2");
    // An attribute that is absent in the file gives an empty text. The kind is checked as well, so
    // a null value cannot pass for one.
    EXPECT_EQ(a.At(0).Get("zqName").Kind(), platform::ValueKind::kText);
    EXPECT_EQ(a.At(0).Get("zqName").AsText(), "");

    const CValue b = record.GetToolBarInfoDict("B");
    // Of the three children of B only the Item elements count. Other is skipped, while the Item
    // without attributes stays as an entry of empty texts.
    ASSERT_EQ(b.Count(), 2u);
    // The keys do not match the attribute names one to one: Jc arrives as name, and Name arrives
    // as zqName.
    EXPECT_EQ(b.At(0).Get("setCode").AsText(), "1");
    EXPECT_EQ(b.At(0).Get("name").AsText(), "\xe6\xb5\xa6");
    EXPECT_EQ(b.At(0).Get("zqName").AsText(), "");
    EXPECT_EQ(b.At(1).Get("code").AsText(), "");

    EXPECT_EQ(record.GetToolBarInfoDict("").At(0).Get("zqName").AsText(), "no id");
    // An unknown ID gives null and not an empty list, so a caller can tell the two apart.
    EXPECT_TRUE(record.GetToolBarInfoDict("C").IsNull());
}

TEST(CustomSettingTools, ToolbarFilesThatGiveNoTable) {
    // The closing nullptr is both the end mark and the last case, the one without a file. That is
    // why the loop below has no condition and breaks only after its checks have run for it.
    const char* const files[] = {"", "not xml", "<Nodes><NodesLx ID=\"A\">",
                                 "<Other><NodesLx ID=\"A\"><Item Code=\"1\"/></NodesLx></Other>",
                                 nullptr};
    for (const char* const* p = files;; ++p) {
        SCOPED_TRACE(*p != nullptr ? *p : "no file");
        ScratchHome scratch;
        if (*p != nullptr) {
            QimUtil::CreatePath(HomeOf(scratch) + "config/");
            ASSERT_TRUE(ScratchDir::Write(HomeOf(scratch) + "config/zstoolbar.xml", *p));
        }
        const CustomSetting record;
        // An empty file, a text that is not XML, a cut-off document, a wrong root element and a
        // missing file all end the same way: an empty dictionary, not null.
        EXPECT_TRUE(record.m_toolbar_dict().IsDictionary());
        EXPECT_EQ(record.m_toolbar_dict().Count(), 0u);
        if (*p == nullptr) break;
    }
}

// The expectations are tied to the contents of the shipped file. Adding, removing or reordering
// entries of its ZS list means changing the count or the first entry here.
TEST(CustomSettingTools, ShippedToolbarFile) {
    ScratchHome scratch;
    QimUtil::CreatePath(HomeOf(scratch) + "config/");
    ASSERT_TRUE(ScratchDir::Write(HomeOf(scratch) + "config/zstoolbar.xml",
                                  ScratchDir::Read(kShippedHome + "config/zstoolbar.xml")));
    const CustomSetting record;
    const CValue list = record.GetToolBarInfoDict("ZS");
    ASSERT_EQ(list.Count(), 4u);
    EXPECT_EQ(list.At(0).Get("code").AsText(), "999999");
    EXPECT_EQ(list.At(0).Get("setCode").AsText(), "1");
}

TEST(CustomSettingTools, DeviceNames) {
    // The last three rows show the fallback: an identifier that is not known comes back unchanged,
    // even when empty. Case counts, so iPad3,6 becomes iPad 4 while ipad3,6 stays as it is.
    const std::pair<const char*, const char*> rows[] = {
        {"iPhone1,1", "iPhone 1G"},
        {"iPhone3,2", "iPhone 4"},
        {"iPhone7,1", "iPhone 6 Plus"},
        {"iPhone11,1", "iPhone X"},
        {"iPod3,1", "iPod Touch 3G"},
        {"iPad2,4", "iPad 2"},
        {"iPad3,6", "iPad 4"},
        {"iPad4,6", "iPad Mini 2G"},
        {"x86_64", "iPhone Simulator"},
        {"iPhone12,1", "iPhone12,1"},
        {"", ""},
        {"ipad3,6", "ipad3,6"},
    };
    for (const auto& [pszIdentifier, pszName] : rows)
        EXPECT_EQ(CustomSetting::GetPhoneInfo(pszIdentifier), pszName) << pszIdentifier;
}

TEST(CustomSettingTools, KernelInformationIsUname) {
    struct utsname name;
    ASSERT_EQ(uname(&name), 0);
    // The argument picks the field of utsname: 1 is the system name, 2 the release, and a number
    // outside these, such as 3, gives an empty text. The record shows the same two values through
    // strdevice and striosversion.
    EXPECT_EQ(CustomSetting::getSysInfo2(1), name.sysname);
    EXPECT_EQ(CustomSetting::getSysInfo2(2), name.release);
    EXPECT_EQ(CustomSetting::getSysInfo2(3), "");
    ScratchHome scratch;
    const CustomSetting record;
    EXPECT_EQ(record.strdevice(), name.sysname);
    EXPECT_EQ(record.striosversion(), name.release);
}

// Points the os-release lookup at a scratch root for one test.
class OsReleaseRoot {
public:
    // SetOsReleaseRoot hands back the root it replaces. The destructor puts that one back, also
    // when a failed ASSERT leaves the test early, so later tests do not read from a deleted
    // scratch directory.
    explicit OsReleaseRoot(const std::string& root) : m_old(platform::SetOsReleaseRoot(root)) {}
    ~OsReleaseRoot() { platform::SetOsReleaseRoot(m_old); }

private:
    std::string m_old;
};

TEST(CustomSettingTools, SystemNameAndVersionFromOsRelease) {
    struct Case {
        const char* pszName;
        const char* pszEtc;  // nullptr: no file
        const char* pszUsrLib;
        const char* pszProduct;
        const char* pszVersion;
    };
    // The file under etc wins over the one under usr/lib, so NAME=Other is never seen in the first
    // row. Double and single quotes are stripped, a backslash keeps the character after it, and
    // blanks around a line, a carriage return and a line without an equals sign do no harm. A
    // missing or empty VERSION_ID gives an empty version.
    const Case cases[] = {
        {"etc", "NAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\nID=debian\n", "NAME=Other\n",
         "Debian GNU/Linux", "12"},
        {"usr/lib only", nullptr, "# comment\nNAME='Mac Like'\nVERSION_ID=10.15.7\n", "Mac Like",
         "10.15.7"},
        {"no version", "NAME=Plain\nPRETTY_NAME=\"x\"\n", nullptr, "Plain", ""},
        {"escapes and blanks", "  NAME=\"a\\\"b\\\\c\"  \r\nbroken line\nVERSION_ID=\n", nullptr,
         "a\"b\\c", ""},
        {"no file", nullptr, nullptr, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        ScratchHome scratch;
        const std::string root = scratch / "root/";
        if (c.pszEtc != nullptr) {
            QimUtil::CreatePath(root + "etc/");
            ASSERT_TRUE(ScratchDir::Write(root + "etc/os-release", c.pszEtc));
        }
        if (c.pszUsrLib != nullptr) {
            QimUtil::CreatePath(root + "usr/lib/");
            ASSERT_TRUE(ScratchDir::Write(root + "usr/lib/os-release", c.pszUsrLib));
        }
        // The root has to be switched before the record is made, since the record takes its name
        // and version from the files found under it.
        OsReleaseRoot scope(root);
        const CustomSetting record;
        EXPECT_EQ(record.striphone(), c.pszProduct);
        EXPECT_EQ(record.strpdversion(), c.pszVersion);
        // The version gates never follow the system's own numbering.
        EXPECT_EQ(record.fiosversion(), qimcfg::kPlatformVersion);
        // The literal beside the constant pins its value, so a change of kPlatformVersion has to
        // be made here too. 11 is exact as a float, which allows a plain comparison.
        EXPECT_EQ(record.fiosversion(), 11.0f);
    }
}

// The service object as the quote hub would hand it: a real engine, a
// registry of shared objects and an answer to messages.
class Services : public IConfigServices {
public:
    CMainCalcInterface* GetTCalc() override { return m_pEngine; }
    // A key that is not registered gives nullopt, which differs from a registered null value.
    std::optional<CValue> CenterobjectForKey(const std::string& key) override {
        const CValue* p = m_registry.Find(key);
        return p != nullptr ? std::optional<CValue>(*p) : std::nullopt;
    }
    std::optional<CValue> GetParms(const CValue& message) override {
        // The message is kept before answering, so a test can look at what was asked even when
        // m_answer is empty and the reply is nullopt.
        m_lastMessage = message;
        return m_answer;
    }

    // The engine is not owned. The test that sets it keeps it alive, and null stands for a hub
    // without an engine.
    CMainCalcInterface* m_pEngine = nullptr;
    CValue m_registry = CValue::Dictionary();
    std::optional<CValue> m_answer;
    CValue m_lastMessage;
};

TEST(CustomSettingTools, IndicatorIndexFromTheFormulaEngine) {
    CMainCalcInterface engine;
    Services hub;
    hub.m_pEngine = &engine;
    const int nCount = engine.GetFormulaCount(0);
    // The lower bound keeps the loop from passing with nothing checked if the engine came up with
    // an empty or shortened list.
    ASSERT_GE(nCount, 107);
    for (int i = 0; i < nCount; ++i) {
        const tag_INDEXINFO* pFormula = engine.GetFormulaAt(0, i);
        std::string name;
        ASSERT_TRUE(
            platform::DecodeText(pFormula->acCode, platform::TextEncoding::kGb18030, &name));
        // The result is the formula's own nIndexNo, not its position i in the list. The code is
        // stored as GB18030 bytes, so it is decoded before it can serve as a name.
        EXPECT_EQ(CustomSetting::GetZbIndex(&hub, name), pFormula->nIndexNo) << name;
    }
    EXPECT_EQ(CustomSetting::GetZbIndex(&hub, ""), -1);
    EXPECT_EQ(CustomSetting::GetZbIndex(&hub, "NO_SUCH"), -1);
    EXPECT_EQ(CustomSetting::GetZbIndex(&hub, "macd"), -1);  // case counts
    // The length is given explicitly to keep the zero byte inside the text. The whole name has to
    // match, so it must not be taken for MACD.
    EXPECT_EQ(CustomSetting::GetZbIndex(&hub, std::string("MACD\0X", 6)), -1);
    Services withoutEngine;
    // A hub without an engine and a null hub give the same -1 as an unknown name, so callers
    // cannot tell these cases apart.
    EXPECT_EQ(CustomSetting::GetZbIndex(&withoutEngine, "MACD"), -1);
    EXPECT_EQ(CustomSetting::GetZbIndex(nullptr, "MACD"), -1);
}

TEST(CustomSettingTools, TradeMarksAreADeepCopyOfWhatJsonCanHold) {
    ScratchHome scratch;
    CustomSetting record;
    Services registry;

    CValue marks = CValue::Dictionary();
    CValue buys = CValue::Array();
    buys.Append(CValue::Real(12.345678912));
    buys.Append(CValue::Text("\xe4\xb9\xb0"));
    marks.Set("mmfx", buys);
    marks.Set("cccbj", CValue::Integer(7));
    marks.Set("none", CValue());
    registry.m_registry.Set("qimHqggJyBsData", marks);
    record.OnAnalyLsjy(&registry);
    ASSERT_TRUE(record.m_lsjydict().IsDictionary());
    // The comparison covers the whole tree, including the real with its many digits, which must
    // not lose precision on the way.
    EXPECT_EQ(record.m_lsjydict(), marks);
    // Later changes of the registry's object do not reach the copy.
    buys.Append(CValue::Integer(1));
    marks.Set("cccbj", CValue::Integer(8));
    // CValue copies share their containers, so the registry now sees three entries in mmfx and the
    // 8 under cccbj. The record still holds two entries and the 7.
    EXPECT_EQ(record.m_lsjydict().Get("mmfx").Count(), 2u);
    EXPECT_EQ(record.m_lsjydict().Get("cccbj").AsInteger(), 7);

    struct Case {
        const char* pszName;
        CValue object;
    };
    CValue withBytes = CValue::Dictionary();
    withBytes.Set("b", CValue::Bytes("\x01\x02", 2));
    CValue withNan = CValue::Array();
    CValue inner = CValue::Dictionary();
    inner.Set("x", CValue::Real(std::nan("")));
    withNan.Append(inner);
    // Bytes and NaN have no JSON form, and the NaN sits inside a dictionary inside an array to
    // show that nested values count. A text is fine as a member, as in mmfx, but not as the top
    // object.
    const Case cases[] = {
        {"bytes", withBytes},
        {"not a number", withNan},
        {"a bare text", CValue::Text("x")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        // The good marks are loaded again before each case. Otherwise the copy would already be
        // null from the case before, and the check after the bad object would prove nothing.
        record.OnAnalyLsjy(&registry);
        ASSERT_FALSE(record.m_lsjydict().IsNull());
        registry.m_registry.Set("qimHqggJyBsData", c.object);
        record.OnAnalyLsjy(&registry);
        EXPECT_TRUE(record.m_lsjydict().IsNull());
        registry.m_registry.Set("qimHqggJyBsData", marks);
    }
    // A missing entry clears the copy as well; the record does not hold on to the last good marks.
    registry.m_registry.Remove("qimHqggJyBsData");
    record.OnAnalyLsjy(&registry);
    EXPECT_TRUE(record.m_lsjydict().IsNull());
    record.OnAnalyLsjy(nullptr);
    EXPECT_TRUE(record.m_lsjydict().IsNull());
}

TEST(CustomSettingTools, MainTradeAccountAsksTheTarget) {
    Services target;
    // Without an answer the account is nullopt, yet the message was sent, as the next check shows.
    EXPECT_EQ(CustomSetting::GetMainJyZh(&target), std::nullopt);
    EXPECT_EQ(target.m_lastMessage.Get("MSGTYPE").AsText(), "GetMainJyZh");
    CValue answer = CValue::Dictionary();
    answer.Set("PARAM0", CValue::Text("0012345"));
    target.m_answer = answer;
    EXPECT_EQ(CustomSetting::GetMainJyZh(&target), "0012345");
    // The target's m_answer shares this dictionary, so changing it here changes the answer without
    // setting it again. The account must be a text: a number is refused and not converted, which
    // would lose leading zeros as in 0012345.
    answer.Set("PARAM0", CValue::Integer(5));
    EXPECT_EQ(CustomSetting::GetMainJyZh(&target), std::nullopt);
    // The plain base class can be used as it is, and its own members give no answer.
    IConfigServices silent;
    EXPECT_EQ(CustomSetting::GetMainJyZh(&silent), std::nullopt);
    EXPECT_EQ(CustomSetting::GetMainJyZh(nullptr), std::nullopt);
}

// The expected bytes come from iconv, so the log is compared with a separate converter. EXPECT is
// used because ASSERT cannot stand in a function that returns a value.
std::string Gb18030(const std::string& utf8) {
    iconvoracle::CIconv converter("GB18030", "UTF-8");
    std::string out;
    EXPECT_TRUE(converter.Convert(utf8.data(), utf8.size(), out));
    return out;
}

TEST(CustomSettingTools, DebugLogHoldsTheWholeBufferInGb18030) {
    ScratchHome scratch;
    CustomSetting record;
    const std::string path = HomeOf(scratch) + "log/maclog.dat";
    // With the switch off the text is not even kept for later: the first file below holds only the
    // text written after switching on.
    record.WriteDebugLog("off\n");
    EXPECT_EQ(access(path.c_str(), F_OK), -1);

    record.setM_bdebuglog(1);
    const std::string first = "\xe8\xa1\x8c\xe6\x83\x85 one\n";  // 行情
    record.WriteDebugLog(first);
    EXPECT_EQ(ScratchDir::Read(path), Gb18030(first));

    const std::string second = "\xf0\x9f\x93\x88 two\n";  // outside the BMP
    {
        // The limit lies below the length of the log, so this write fails. It ends with the block,
        // before the file is read and written again.
        FileSizeLimit limit(4);
        ASSERT_TRUE(limit.Ok());
        record.WriteDebugLog(second);
    }
    EXPECT_EQ(ScratchDir::Read(path), Gb18030(first));  // the old file stays

    const std::string third = "three\n";
    record.WriteDebugLog(std::string("\xff bad\n"));  // not UTF-8: dropped
    // Each write puts out the whole buffer and does not append to the file. The second text, which
    // failed to reach the file, therefore appears now between the first and the third.
    record.WriteDebugLog(third);
    EXPECT_EQ(ScratchDir::Read(path), Gb18030(first + second + third));
}

TEST(CustomSettingTools, ReleasedRecordEmptiesTheSharedCodeTables) {
    ScratchHome scratch;
    CValue shenzhen = CValue::Array();
    shenzhen.Append(CValue::Text("000001"));
    CValue extended = CValue::Array();
    extended.Append(CValue::Text("HSI"));
    {
        // The record is destroyed at the end of this block. Its field shares the array with
        // shenzhen, so clearing the table on release empties the caller's array too; whoever
        // passes an array in must expect that.
        CustomSetting record;
        record.setSzStockArray(shenzhen);
        record.setSfStockArray(extended);
    }
    EXPECT_EQ(shenzhen.Count(), 0u);
    EXPECT_EQ(extended.Count(), 1u);  // only the two main tables are emptied
}

TEST(CustomSettingTools, BusyGuardLetsOneRequestThrough) {
    ScratchHome scratch;
    CustomSetting record;
    ASSERT_TRUE(record.EnterBusy());
    // The second call returns at once instead of waiting, even on the same thread. It does not
    // count up either: the flag stays 1, and a single LeaveBusy frees the guard.
    EXPECT_FALSE(record.EnterBusy());
    EXPECT_EQ(record.m_lockflag(), 1);
    record.LeaveBusy();
    EXPECT_EQ(record.m_lockflag(), 0);
    EXPECT_TRUE(record.EnterBusy());
}

}  // namespace
