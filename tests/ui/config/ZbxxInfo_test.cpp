/*
 * Checks ZbxxInfo, which joins three sources: the formulas of a CMainCalcInterface, the parameters
 * saved in zbparam.dict, and the pane choices in zbtype.dict. Loading makes one record per formula
 * and takes its values from the saved parameters or else from the engine. Setters change the
 * dictionary in memory first and then write the whole file, so a second object that loads
 * afterwards shows what was saved. Files are prepared and read back with python's plistlib, which
 * keeps the checks independent of the program's own reader and writer.
 */
#include "ui/config/ZbxxInfo.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "formula/MainCalcInterface.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/ScratchHome.h"
#include "ui/config/ConfigValues.h"
#include "ui/quote/QimKeyedCoder.h"
#include "ui/util/QimUtil.h"

using platform::CValue;
using platform::ValueKind;

namespace {

// The macro must expand to a string literal, because it is joined to the path at compile time. The
// tests read this file and write only to copies of it.
constexpr char kShippedTypes[] = QIM_SOURCE_ROOT "/resources/home/config/zbtype.dict";

// Runs a python3 script with the arguments; its standard output, or
// "FAILED" when it does not end well.
std::string Python(const std::string& script, const std::string& args) {
    // Holds the script and must live until pclose has returned, since python opens the file only
    // after it has started.
    ScratchDir dir;
    if (!ScratchDir::Write(dir / "run.py", script)) return "FAILED";
    // The shell splits args at blanks, so each word reaches the script as its own sys.argv entry.
    const std::string command = "/usr/bin/python3 " + dir.Path() + "run.py " + args;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return "FAILED";
    std::string output;
    char buffer[4096];
    size_t n;
    // Reads to the end before pclose, so the script can finish writing even when its output is
    // larger than the pipe holds.
    while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        output.append(buffer, n);
    // pclose gives the exit status. An exception in the script makes it nonzero, so partial output
    // is dropped in favour of "FAILED".
    return pclose(pipe) == 0 ? output : "FAILED";
}

// Writes a property list given as a python expression with plistlib.
bool WritePlist(const std::string& path, const std::string& expression) {
    // The expression is pasted in as python source, so it may mix texts, numbers, lists and
    // dictionaries. sort_keys=False keeps the keys in the order given, which the tests on the
    // written order rely on.
    const std::string script =
        "import plistlib, sys\n"
        "with open(sys.argv[1], 'wb') as f:\n"
        "    plistlib.dump(" +
        expression + ", f, sort_keys=False)\n";
    // A script that ends well prints nothing, so success is an empty text and only "FAILED" means
    // no.
    return Python(script, path) != "FAILED";
}

// The first dictionary of the file's list under the key, as plistlib reads
// it: "key=repr(value)" lines in the file's order.
std::string ReadFirstEntry(const std::string& path, const std::string& key) {
    // repr shows the kind along with the value: the text 20 prints as '20' with quotes, the
    // integer as 20.
    const std::string script =
        "import plistlib, sys\n"
        "v = plistlib.load(open(sys.argv[1], 'rb'))['" +
        key +
        "'][0]\n"
        "for k in v: print(k + '=' + repr(v[k]))\n";
    return Python(script, path);
}

// Lets a list stand inside EXPECT_EQ. The commas of a bare braced list would be taken as
// separating the macro's arguments; the parentheses of this call protect them.
std::vector<double> ZbxxList(std::initializer_list<double> values) {
    return values;
}

// Adds a user formula named by GB18030 bytes with one parameter.
bool AddUserFormula(CMainCalcInterface& calc, const char* pszCode, float fDefault) {
    // Static and not const, because the record takes a pointer to writable text and that text
    // should outlive this call.
    static char szText[] = "X:MA(CLOSE,N);";
    tag_INDEXINFO record{};
    // The record starts zeroed and the last byte is never written, so the code stays terminated
    // even when it is cut.
    std::strncpy(record.acCode, pszCode, sizeof(record.acCode) - 1);
    std::strcpy(record.acName, "user");
    record.lpszDefTxt = szText;
    record.nParaNum = 1;
    std::strcpy(record.aPara[0].acParaName, "N");
    record.aPara[0].nMin = 1;
    record.aPara[0].nMax = 100;
    record.aPara[0].nStep = 1;
    record.aPara[0].nDefault = fDefault;
    // The answer is stored before the record is released, which happens whether or not the formula
    // was accepted.
    const bool bAdded = calc.AddUserFormula(&record) == 1;
    FmlReleaseProgram(&record);
    return bAdded;
}

class ZbxxInfoTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_unzip = QimUtil::GetUnZipPath();
        ASSERT_FALSE(m_unzip.empty());
        // The path must begin with the scratch home. If it did not, the tests would write into the
        // real user's files, so the setup stops here.
        ASSERT_EQ(m_unzip.rfind(m_home.Path(), 0), 0u);
        ASSERT_TRUE(QimUtil::CreatePath(QimUtil::GetHomePath() + "config"));
    }

    // Looks in group 0, the group that loading makes records of. The code is given in the engine's
    // GB18030 bytes, not in UTF-8.
    const tag_INDEXINFO& Formula(const char* pszCode) const {
        const tag_INDEXINFO* p = m_calc.FindFormula(0, pszCode);
        EXPECT_NE(p, nullptr) << pszCode;
        return *p;
    }
    std::string ParamFile() const { return m_unzip + "zbparam.dict"; }
    std::string TypeFile() const { return m_unzip + "zbtype.dict"; }
    // The defaults that come with the program, read while TypeFile() is missing or unreadable.
    std::string ShippedFile() const { return QimUtil::GetHomePath() + "config/zbtype.dict"; }

    ScratchHome m_home;
    CMainCalcInterface m_calc;
    std::string m_unzip;
};

TEST_F(ZbxxInfoTest, OneRecordPerFormulaOfGroupZeroInTheEnginesOrder) {
    // A user formula follows the built-in ones ("我的ZB" in GB18030).
    ASSERT_TRUE(AddUserFormula(m_calc, "\xce\xd2\xb5\xc4ZB", 7.5f));
    ZbxxInfo info;
    // Before a load the list is a null pointer and the dictionary a null value; after it they are
    // a list and a dictionary, even if that dictionary is empty.
    EXPECT_EQ(info.zbmxs(), nullptr);
    EXPECT_TRUE(info.paramdicts().IsNull());
    ASSERT_TRUE(info.loadZbxxFromFile(&m_calc));

    const int nCount = m_calc.GetFormulaCount(0);
    // The 107 built-in formulas and the one just added.
    ASSERT_EQ(nCount, 108);
    ASSERT_NE(info.zbmxs(), nullptr);
    ASSERT_EQ(info.zbmxs()->size(), static_cast<size_t>(nCount));
    for (int i = 0; i < nCount; ++i) {
        const tag_INDEXINFO* pFormula = m_calc.GetFormulaAt(0, i);
        const Zbxxmx& record = *info.zbmxs()->at(i);
        // The record's number is the engine's index number, the value that getZbmxfromZbType
        // searches for.
        EXPECT_EQ(record.nzbType, pFormula->nIndexNo) << i;
        EXPECT_EQ(record.nDefaultarr.size(), pFormula->nParaNum) << i;
    }

    // The engine's default keeps its fraction; its integer part is the
    // parameter read.
    const Zbxxmx& user = *info.zbmxs()->back();
    EXPECT_EQ(user.zbName, "我的ZB");
    EXPECT_EQ(user.nParamarr, ZbxxList({7.5}));
    // GetParam cuts 7.5 to 7, while the list keeps the fraction.
    EXPECT_EQ(user.GetParam(0), 7);

    // A code name in GB18030 bytes ("分时图") is decoded.
    const tag_INDEXINFO& minute = Formula("\xb7\xd6\xca\xb1\xcd\xbc");
    // Using the number as a position works here because a fresh list is in the engine's order;
    // SetZbmx ends that.
    EXPECT_EQ(info.zbmxs()->at(minute.nIndexNo)->zbName, "分时图");

    // Without saved parameters the engine's defaults serve.
    const Zbxxmx& kdj = *info.getZbmxfromZbType(Formula("KDJ").nIndexNo);
    EXPECT_EQ(kdj.zbName, "KDJ");
    EXPECT_EQ(kdj.nParamarr, ZbxxList({9, 3, 3}));
    EXPECT_EQ(kdj.nDefaultarr, ZbxxList({9, 3, 3}));
    EXPECT_EQ(kdj.nMaxarr, ZbxxList({90, 30, 30}));
    EXPECT_EQ(kdj.nMinarr, ZbxxList({2, 2, 2}));
    const Zbxxmx& cye = *info.getZbmxfromZbType(Formula("CYE").nIndexNo);
    // A formula without parameters has four empty lists and still gets a record.
    EXPECT_TRUE(cye.nParamarr.empty() && cye.nDefaultarr.empty() && cye.nMaxarr.empty() &&
                cye.nMinarr.empty());

    // No files: empty dictionaries, every getter none.
    EXPECT_TRUE(info.paramdicts().IsDictionary());
    EXPECT_EQ(info.paramdicts().Count(), 0u);
    EXPECT_EQ(info.zbtypeDicts().Count(), 0u);
    EXPECT_FALSE(info.GetFxtZtZb_Def("BREED_SZSH").has_value());
    EXPECT_FALSE(info.GetFxtFtCyZb("").has_value());
    // No formula has the number -1, and a failed search gives a null pointer.
    EXPECT_EQ(info.getZbmxfromZbType(-1), nullptr);
}

TEST_F(ZbxxInfoTest, SavedParametersReplaceTheDefaults) {
    // The key is the formula's code, _PARAM and a number counted from 1. The values differ in kind
    // on purpose: texts, one real number and one text without digits.
    ASSERT_TRUE(WritePlist(ParamFile(), R"({"zbinfo": [{
        "KDJ_PARAM1": "20", "KDJ_PARAM3": "5",
        "RSI_PARAM1": "7.9", "RSI_PARAM2": 13.6, "RSI_PARAM3": "abc",
        "MACD_PARAM2": "30"}, {"BIAS_PARAM1": "1"}]})"));
    ZbxxInfo info;
    ASSERT_TRUE(info.loadZbxxFromFile(&m_calc));

    struct Case {
        const char* pszCode;
        std::vector<double> params;
    } cases[] = {
        // The first key present, the second missing: 0.
        {"KDJ", {20, 0, 5}},
        // A fractional value reads as its integer part; a text without a
        // number as 0.
        {"RSI", {7, 13, 0}},
        // Without the first key the engine's defaults serve.
        {"MACD", {12, 26, 9}},
        // Entries of the list after the first are not read.
        {"BIAS", {6, 12, 24}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszCode);
        const Zbxxmx& record = *info.getZbmxfromZbType(Formula(c.pszCode).nIndexNo);
        // KDJ has PARAM1, so the saved values serve for all three: 20, then 0 for the missing
        // PARAM2, then 5. MACD has only PARAM2, so its saved 30 is ignored and 12, 26, 9 remain.
        EXPECT_EQ(record.nParamarr, c.params);
        EXPECT_EQ(record.nDefaultarr.size(), c.params.size());
    }
    // Two KDJ keys, three RSI keys and one MACD key; the BIAS key of the second entry is not among
    // them.
    EXPECT_EQ(info.paramdicts().Count(), 6u);
}

TEST_F(ZbxxInfoTest, UnreadableParameterFilesGiveTheDefaults) {
    // In turn: the key is missing, its list is empty, the list's first entry is no dictionary, the
    // value is a dictionary instead of a list, and the root is a list.
    const char* files[] = {
        R"({"other": 1})",
        R"({"zbinfo": []})",
        R"({"zbinfo": ["KDJ_PARAM1"]})",
        R"({"zbinfo": {"KDJ_PARAM1": "20"}})",
        R"([{"KDJ_PARAM1": "20"}])",
    };
    for (const char* pszFile : files) {
        SCOPED_TRACE(pszFile);
        ASSERT_TRUE(WritePlist(ParamFile(), pszFile));
        ZbxxInfo info;
        ASSERT_TRUE(info.loadZbxxFromFile(&m_calc));
        EXPECT_EQ(info.paramdicts().Count(), 0u);
        EXPECT_EQ(info.getZbmxfromZbType(Formula("KDJ").nIndexNo)->nParamarr, ZbxxList({9, 3, 3}));
    }
    // Cut off in the middle, which plistlib would not produce, so the text is written directly.
    ASSERT_TRUE(ScratchDir::Write(ParamFile(), "<plist><dict><key>zbinfo"));
    ZbxxInfo info;
    ASSERT_TRUE(info.loadZbxxFromFile(&m_calc));
    EXPECT_TRUE(info.paramdicts().IsDictionary());
    EXPECT_EQ(info.paramdicts().Count(), 0u);
}

TEST_F(ZbxxInfoTest, SetZbmxMovesTheRecordToTheEndAndWritesEveryEntry) {
    ASSERT_TRUE(
        WritePlist(ParamFile(), R"({"zbinfo": [{"KDJ_PARAM1": "20", "GONE_PARAM1": "4"}]})"));
    ZbxxInfo info;
    ASSERT_TRUE(info.loadZbxxFromFile(&m_calc));
    const size_t nCount = info.zbmxs()->size();
    const int16_t nMacd = Formula("MACD").nIndexNo;

    // The edit is made on a copy, so the record in the list keeps its values until SetZbmx puts
    // the new one in its place.
    auto pEdited = std::make_shared<Zbxxmx>(info.getZbmxfromZbType(nMacd)->deepcopy());
    // Fractions are cut toward zero when written: 10.9 is saved as '10' and -5.5 as '-5'.
    pEdited->nParamarr = {10.9, 20, -5.5};
    ASSERT_TRUE(info.SetZbmx(pEdited));
    EXPECT_EQ(info.zbmxs()->size(), nCount);
    // Compares pointers: the list holds the very object that was passed in, not a copy of it.
    EXPECT_EQ(info.zbmxs()->back(), pEdited);
    EXPECT_EQ(info.getZbmxfromZbType(nMacd), pEdited);
    // The records behind the old place have moved up by one, so a number is no longer a position
    // and lookups must go through getZbmxfromZbType.
    EXPECT_NE(info.zbmxs()->at(nMacd), pEdited);

    // Every entry, those loaded for other formulas too; integer parts.
    EXPECT_EQ(ReadFirstEntry(ParamFile(), "zbinfo"),
              "KDJ_PARAM1='20'\nGONE_PARAM1='4'\n"
              "MACD_PARAM1='10'\nMACD_PARAM2='20'\nMACD_PARAM3='-5'\n");

    // A new object reads the saved values back.
    ZbxxInfo again;
    ASSERT_TRUE(again.loadZbxxFromFile(&m_calc));
    EXPECT_EQ(again.getZbmxfromZbType(nMacd)->nParamarr, ZbxxList({10, 20, -5}));

    // Two records of one number: the first is found.
    auto pTwin = std::make_shared<Zbxxmx>(*pEdited);
    // Put at the front while pEdited is still at the end, so the search must stop at the first
    // match.
    info.zbmxs()->insert(info.zbmxs()->begin(), pTwin);
    EXPECT_EQ(info.getZbmxfromZbType(nMacd), pTwin);
    EXPECT_FALSE(info.SetZbmx(nullptr));
}

TEST_F(ZbxxInfoTest, ShippedDefaultsServeUntilTheFirstChange) {
    const std::string shipped = ScratchDir::Read(kShippedTypes);
    ASSERT_FALSE(shipped.empty());
    ASSERT_TRUE(ScratchDir::Write(ShippedFile(), shipped));

    ZbxxInfo info;
    ASSERT_TRUE(info.loadZbxxFromFile(&m_calc));
    // Kept to show later that a single change writes out the full set of defaults and not just the
    // changed key.
    const size_t nShippedKeys = info.zbtypeDicts().Count();
    EXPECT_EQ(info.GetFxtZtZb_Def("BREED_SZSH"), std::optional<std::string>("MA"));
    // Loading and reading leave the user's folder alone; only a setter creates the copy.
    EXPECT_FALSE(ScratchDir::Exists(TypeFile()));

    info.SetFxtFt1Zb_Def("KDJ", "BREED_HK");
    EXPECT_EQ(ScratchDir::Read(ShippedFile()), shipped);
    const std::string written = ReadFirstEntry(TypeFile(), "zbtype");
    EXPECT_NE(written.find("FXTZB1_BREED_HK='KDJ'\n"), std::string::npos);
    // ReadFirstEntry prints one line per key, so the number of line ends is the number of keys. It
    // stays equal because BREED_HK already had a choice for this pane.
    EXPECT_EQ(static_cast<size_t>(std::count(written.begin(), written.end(), '\n')), nShippedKeys);

    // From now on the user's copy is read; the shipped file no longer.
    ASSERT_TRUE(WritePlist(ShippedFile(), R"({"zbtype": [{"FXTZB1_BREED_HK": "RSI"}]})"));
    ZbxxInfo again;
    ASSERT_TRUE(again.loadZbxxFromFile(&m_calc));
    EXPECT_EQ(again.GetFxtFt1Zb_Def("BREED_HK"), std::optional<std::string>("KDJ"));
    EXPECT_EQ(again.zbtypeDicts().Count(), nShippedKeys);

    // A user's copy that cannot be read gives way to the shipped file.
    ASSERT_TRUE(ScratchDir::Write(TypeFile(), "damaged"));
    ZbxxInfo damaged;
    ASSERT_TRUE(damaged.loadZbxxFromFile(&m_calc));
    EXPECT_EQ(damaged.GetFxtFt1Zb_Def("BREED_HK"), std::optional<std::string>("RSI"));
}

TEST(ZbxxInfo, EachPaneHasItsKeyAndTheCommonListsIgnoreTheBreed) {
    // Builds its own scratch home because it needs no engine. The folder is made first, since the
    // setters write their file there.
    ScratchHome home;
    ASSERT_TRUE(QimUtil::CreatePath(QimUtil::GetUnZipPath()));
    ZbxxInfo info;
    using Getter = std::optional<std::string> (ZbxxInfo::*)(const std::string&) const;
    using Setter = void (ZbxxInfo::*)(const std::string&, const std::string&);
    // Member pointers let one loop run the same checks on each getter and setter pair.
    struct Pane {
        const char* pszKey;
        Getter get;
        Setter set;
    } panes[] = {
        {"ZSTZBZT_", &ZbxxInfo::GetZstZtZb_Def, &ZbxxInfo::SetZstZtZb_Def},
        {"ZSTZB1_", &ZbxxInfo::GetZstFt1Zb_Def, &ZbxxInfo::SetZstFt1Zb_Def},
        {"ZSTZB2_", &ZbxxInfo::GetZstFtZb_Def, &ZbxxInfo::SetZstFtZb_Def},
        {"ZSTZB3_", &ZbxxInfo::GetZstFt3Zb_Def, &ZbxxInfo::SetZstFt3Zb_Def},
        {"ZSTZB4_", &ZbxxInfo::GetZstFt4Zb_Def, &ZbxxInfo::SetZstFt4Zb_Def},
        {"ZSTZB5_", &ZbxxInfo::GetZstFt5Zb_Def, &ZbxxInfo::SetZstFt5Zb_Def},
        {"ZSTZBZT_", &ZbxxInfo::GetDrZstZtZb_Def, &ZbxxInfo::SetDrZstZtZb_Def},
        {"ZSTZB1_", &ZbxxInfo::GetDrZstFt1Zb_Def, &ZbxxInfo::SetDrZstFt1Zb_Def},
        {"ZSTZB2_", &ZbxxInfo::GetDrZstFtZb_Def, &ZbxxInfo::SetDrZstFtZb_Def},
        {"FXTZB0_", &ZbxxInfo::GetFxtZtZb_Def, &ZbxxInfo::SetFxtZtZb_Def},
        {"FXTZB1_", &ZbxxInfo::GetFxtFt1Zb_Def, &ZbxxInfo::SetFxtFt1Zb_Def},
        {"FXTZB2_", &ZbxxInfo::GetFxtFt2Zb_Def, &ZbxxInfo::SetFxtFt2Zb_Def},
        {"FXTZB3_", &ZbxxInfo::GetFxtFt3Zb_Def, &ZbxxInfo::SetFxtFt3Zb_Def},
        {"FXTZB4_", &ZbxxInfo::GetFxtFt4Zb_Def, &ZbxxInfo::SetFxtFt4Zb_Def},
        {"FXTZB5_", &ZbxxInfo::GetFxtFt5Zb_Def, &ZbxxInfo::SetFxtFt5Zb_Def},
    };
    // Before any load a setter makes the dictionary.
    int n = 0;
    for (const Pane& pane : panes) {
        SCOPED_TRACE(pane.pszKey);
        // Each pane writes a name of its own, F0 to F14. It is read back at once, because a
        // multi-day pane later overwrites the value of the pane whose key it shares.
        const std::string name = "F" + std::to_string(n++);
        (info.*pane.set)(name, "BREED_QH");
        EXPECT_EQ(info.zbtypeDicts().Get(std::string(pane.pszKey) + "BREED_QH"),
                  CValue::Text(name));
        EXPECT_EQ((info.*pane.get)("BREED_QH"), std::optional<std::string>(name));
        // The same pane with another breed stays none, so the breed is really part of the key.
        EXPECT_FALSE((info.*pane.get)("BREED_QQ").has_value());
    }
    // The multi-day panes share their twins' keys, both ways.
    EXPECT_EQ(info.zbtypeDicts().Count(), 12u);
    // Fifteen panes made twelve keys, as three pairs share one. A value set through either side of
    // a pair is seen through the other.
    info.SetZstFtZb_Def("MACD", "BREED_SZSH");
    EXPECT_EQ(info.GetDrZstFtZb_Def("BREED_SZSH"), std::optional<std::string>("MACD"));
    info.SetDrZstFtZb_Def("KDJ", "BREED_SZSH");
    EXPECT_EQ(info.GetZstFtZb_Def("BREED_SZSH"), std::optional<std::string>("KDJ"));

    using ListGetter = std::optional<std::string> (ZbxxInfo::*)(const std::string&) const;
    using ListSetter = bool (ZbxxInfo::*)(const std::string&, const std::string&);
    // These setters answer whether the file was written, unlike the pane setters, which return
    // nothing.
    struct Common {
        const char* pszKey;
        ListGetter get;
        ListSetter set;
    } lists[] = {
        {"FXTZTCYZB", &ZbxxInfo::GetFxtZtCyZb, &ZbxxInfo::SetFxtZtCyZb},
        {"FXTFTCYZB", &ZbxxInfo::GetFxtFtCyZb, &ZbxxInfo::SetFxtFtCyZb},
        {"ZSTFTCYZB", &ZbxxInfo::GetZstFtCyZb, &ZbxxInfo::SetZstFtCyZb},
    };
    for (const Common& list : lists) {
        SCOPED_TRACE(list.pszKey);
        const std::string value = std::string(list.pszKey) + ",MACD";
        // The breed is passed but does not enter the key, so the value set under BREED_HK is also
        // found with an empty breed and with BREED_OT.
        EXPECT_TRUE((info.*list.set)(value, "BREED_HK"));
        EXPECT_EQ(info.zbtypeDicts().Get(list.pszKey), CValue::Text(value));
        EXPECT_EQ((info.*list.get)(""), std::optional<std::string>(value));
        EXPECT_EQ((info.*list.get)("BREED_OT"), std::optional<std::string>(value));
    }
    // A value of another kind in a hand-edited file is none.
    CValue shared = info.zbtypeDicts();
    // An integer under a key that should hold text; the getter gives none instead of turning 3
    // into "3".
    shared.Set("FXTZB0_BREED_OT", CValue::Integer(3));
    EXPECT_FALSE(info.GetFxtZtZb_Def("BREED_OT").has_value());
}

TEST_F(ZbxxInfoTest, NoEngineLeavesTheLoadedState) {
    ZbxxInfo info;
    EXPECT_FALSE(info.loadZbxxFromFile(nullptr));
    EXPECT_EQ(info.zbmxs(), nullptr);
    ASSERT_TRUE(info.loadZbxxFromFile(&m_calc));
    info.SetFxtZtCyZb("MA", "");
    // A second holder of the same list. It shows first that the failed load replaced nothing and
    // at the end that releasing clears the shared list itself.
    const ZbxxInfo::ZbxxmxListPtr pList = info.zbmxs();
    EXPECT_FALSE(info.loadZbxxFromFile(nullptr));
    EXPECT_EQ(info.zbmxs(), pList);
    // The built-in formulas alone, as this test adds none.
    EXPECT_EQ(pList->size(), 107u);
    EXPECT_EQ(info.GetFxtZtCyZb(""), std::optional<std::string>("MA"));

    // Releasing empties the list for every holder and drops it.
    info.releaseZbxxs();
    EXPECT_EQ(info.zbmxs(), nullptr);
    EXPECT_TRUE(pList->empty());
}

TEST_F(ZbxxInfoTest, AFailedWriteAnswersNoAndKeepsTheChange) {
    ZbxxInfo info;
    ASSERT_TRUE(info.loadZbxxFromFile(&m_calc));
    const int16_t nKdj = Formula("KDJ").nIndexNo;
    auto pEdited = std::make_shared<Zbxxmx>(info.getZbmxfromZbType(nKdj)->deepcopy());
    pEdited->nParamarr = {30, 4, 4};
    {
        // The limit is too small for either file. It ends with this block, before the checks that
        // follow.
        FileSizeLimit limit(16);
        ASSERT_TRUE(limit.Ok());
        EXPECT_FALSE(info.SetZbmx(pEdited));
        EXPECT_FALSE(info.SetFxtFtCyZb("VOL,KDJ", ""));
        // This setter returns nothing, so its failed write shows only in the missing file below.
        info.SetFxtZtZb_Def("BOLL", "BREED_SZSH");
    }
    // The change was made before the write was tried and is not taken back, so the getters already
    // give the new values.
    EXPECT_EQ(info.getZbmxfromZbType(nKdj), pEdited);
    EXPECT_EQ(info.paramdicts().Get("KDJ_PARAM1"), CValue::Text("30"));
    EXPECT_EQ(info.GetFxtFtCyZb(""), std::optional<std::string>("VOL,KDJ"));
    EXPECT_EQ(info.GetFxtZtZb_Def("BREED_SZSH"), std::optional<std::string>("BOLL"));
    // A failed write leaves no partial file that a later load could take for the user's choices.
    EXPECT_FALSE(ScratchDir::Exists(ParamFile()));
    EXPECT_FALSE(ScratchDir::Exists(TypeFile()));
}

TEST_F(ZbxxInfoTest, ArchiveKeepsTheRecordList) {
    ZbxxInfo info;
    ASSERT_TRUE(info.loadZbxxFromFile(&m_calc));
    std::string text;
    ASSERT_TRUE(QimArchive(info, &text));
    ZbxxInfo back;
    ASSERT_TRUE(QimUnarchive(text, &back));
    // Pointer and size are checked first, because the loop below reads both lists by the same
    // index.
    ASSERT_NE(back.zbmxs(), nullptr);
    ASSERT_EQ(back.zbmxs()->size(), info.zbmxs()->size());
    for (size_t i = 0; i < back.zbmxs()->size(); ++i)
        EXPECT_EQ(*back.zbmxs()->at(i), *info.zbmxs()->at(i)) << i;
    // Only the records are archived. The dictionary stays null, as in an object that was never
    // loaded.
    EXPECT_TRUE(back.paramdicts().IsNull());

    // A key holding another kind reads as no list.
    QimKeyedCoder coder;
    // Puts a text under the key where the record list is expected.
    coder.encodeObject(std::optional<std::string>("x"), "ZbxxInfomxs");
    EXPECT_EQ(ZbxxInfo::initWithCoder(coder).zbmxs(), nullptr);
}

// The shipped defaults name formulas the engine has: the three common lists
// and a default for every pane and breed type.
TEST(ZbxxInfo, ShippedDefaultsNameBuiltInFormulas) {
    // Reads the program's own file, not a scratch copy, so a mistyped formula name in it fails
    // here.
    const auto root = qimcfg::ReadPlistFile(kShippedTypes, ValueKind::kDictionary);
    ASSERT_TRUE(root.has_value());
    const CValue& dict = root->Get("zbtype").At(0);
    ASSERT_TRUE(dict.IsDictionary());
    CMainCalcInterface calc;
    // Asks group 0, the same group that the records are made from.
    auto known = [&calc](const std::string& name) {
        return calc.FindFormula(0, name.c_str()) != nullptr;
    };
    for (const char* pszList : {"FXTZTCYZB", "FXTFTCYZB", "ZSTFTCYZB"}) {
        std::stringstream names(dict.Get(pszList).AsText());
        std::string name;
        int nNames = 0;
        // Splits at commas, so "MA,BOLL" is looked up as MA and then as BOLL.
        while (std::getline(names, name, ',')) {
            EXPECT_TRUE(known(name)) << pszList << " " << name;
            ++nNames;
        }
        // An empty or missing list would never enter the loop and so would pass without this
        // count.
        EXPECT_GT(nNames, 0) << pszList;
    }
    const char* breeds[] = {"BREED_SZSH", "BREED_ZS", "BREED_IDX",     "BREED_HK", "BREED_QH",
                            "BREED_QQ",   "BREED_FE", "BREED_DAYLINE", "BREED_OT"};
    // Twelve prefixes and nine breeds make 108 keys to check. The multi-day panes need none of
    // their own, as they use the ZSTZBZT_, ZSTZB1_ and ZSTZB2_ keys.
    const char* panes[] = {"ZSTZBZT_", "ZSTZB1_", "ZSTZB2_", "ZSTZB3_", "ZSTZB4_", "ZSTZB5_",
                           "FXTZB0_",  "FXTZB1_", "FXTZB2_", "FXTZB3_", "FXTZB4_", "FXTZB5_"};
    for (const char* pszPane : panes)
        for (const char* pszBreed : breeds) {
            const std::string key = std::string(pszPane) + pszBreed;
            const CValue& value = dict.Get(key);
            // A missing key fails here by its kind, and the message names the key.
            EXPECT_EQ(value.Kind(), ValueKind::kText) << key;
            EXPECT_TRUE(known(value.AsText())) << key << " " << value.AsText();
        }
}

}  // namespace
