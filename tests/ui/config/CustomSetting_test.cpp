// The user settings record and its two settings files, in scratch homes: the
// defaults of a record without files, the loading rules over plistlib
// fixtures, the broker configuration's extra bond time, the saved file that
// flush writes (read back by a new record and by plistlib), a flush that
// fails, and the broker code that the core's application information reads
// from the shipped user file.
#include "ui/config/CustomSetting.h"

#include <gtest/gtest.h>
#include <stdio.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "SessionManager/AppInfo.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/ScratchHome.h"
#include "tests/support/ThreadChecks.h"
#include "ui/util/QimUtil.h"

namespace {

const std::string kSettingFixtures = QIM_SOURCE_ROOT "/tests/ui/config/fixtures/customsetting/";
const std::string kSettingShippedHome = QIM_SOURCE_ROOT "/resources/home/";

// The saved file that flush writes lies directly in this directory, while the user file lies below
// home/user/. Both are called customsetting.plist, so only the directory tells them apart.
std::string UnpackOf(const ScratchHome& scratch) {
    return scratch.DataHome() + "qim/";
}
std::string UnpackedHomeOf(const ScratchHome& scratch) {
    return UnpackOf(scratch) + "home/";
}

// Copies a file and creates the directories above the target, taking the path up to and including
// its last slash. A failed ASSERT leaves only this helper: the failure is recorded, but the
// calling test goes on. An empty source counts as a failure, so a missing fixture does not pass
// for a case without a file.
void Place(const std::string& from, const std::string& to) {
    const std::string data = ScratchDir::Read(from);
    ASSERT_FALSE(data.empty()) << from;
    QimUtil::CreatePath(to.substr(0, to.rfind('/') + 1));
    ASSERT_TRUE(ScratchDir::Write(to, data)) << to;
}

// Numeric fields by name, as doubles (every value the tests use is exact).
using Reader = std::function<double(const CustomSetting&)>;
// Builds one map entry from a field name: the name as text and a function that calls the getter of
// that name. The two cannot drift apart, and a renamed getter stops the build.
#define READ(field)                                                                   \
    {                                                                                 \
#field, [](const CustomSetting& c) { return static_cast<double>(c.field()); } \
    }
// A numeric field has to be listed here before a test can name it in an Expect row. The getters
// return different types, and the cast to double gives them one common type for the tables.
const std::map<std::string, Reader> kNumbers = {
    READ(m_ncurqsid),      READ(nStyle),          READ(bbrkfflag),        READ(bbrkflhb),
    READ(bL2zjzh),         READ(m_bhavehqbk),     READ(nHQReflushTime),   READ(nGGReflushTime),
    READ(nJYLockTime),     READ(bautoRefHq),      READ(m_nscheme),        READ(bshowab),
    READ(bshowgg),         READ(ntoday),          READ(nxgnum),           READ(bggzxgflag),
    READ(m_nggqsflag),     READ(m_bpkvolflag),    READ(bfirstload),       READ(nftnum_zst),
    READ(nftnum_ggzst),    READ(nftmaxindex_zst), READ(m_bzstinitlrflag), READ(m_bzstinitlrflag2),
    READ(njhjjrate),       READ(m_nfqflag),       READ(nfqflag),          READ(nklinetype),
    READ(nmaxknum),        READ(m_nklinenum),     READ(npinchrate),       READ(nmaxqknum),
    READ(nftnum_fxt),      READ(nftnum_ggfxt),    READ(m_nlock_fxtnum),   READ(m_bzs3fxt_ydyflag),
    READ(nmaxchipnum),     READ(nchip_maxfenb),   READ(fchip_sjxs),       READ(m_bsavejyzh),
    READ(m_ndlxydate_sqs), READ(m_nccfOffset),    READ(m_bipv6tip),       READ(m_bzqhg_plustime),
    READ(b_yesterday),     READ(m_bdebuglog),     READ(m_lockflag),       READ(m_bggxgsgflag),
    READ(bdstx_gnflag),
};
#undef READ

struct Expect {
    const char* pszField;
    double fValue;
};

// Compares only the fields that are listed, so a table states what its case is about and leaves
// the rest open.
void ExpectNumbers(const CustomSetting& record, const std::vector<Expect>& expected) {
    for (const Expect& e : expected) {
        auto it = kNumbers.find(e.pszField);
        // A name that is not in kNumbers is a mistake in the table and ends the helper, so the
        // rows after it are not compared.
        ASSERT_NE(it, kNumbers.end()) << e.pszField;
        // Both sides are doubles. 18446744073709551615 is rounded to 2^64 on either side and still
        // compares equal, but a neighbouring number of that size would be rounded to the same
        // value.
        EXPECT_EQ(it->second(record), e.fValue) << e.pszField;
    }
}

TEST(CustomSetting, WithoutFilesEveryFieldHoldsItsDefault) {
    // The new scratch home holds neither the user file nor the saved file, so these are the
    // record's built-in values. A default that changes in the record has to change here as well.
    ScratchHome scratch;
    const CustomSetting record;
    ExpectNumbers(record,
                  {
                      {"m_ncurqsid", 999},      {"nStyle", 0},           {"bbrkfflag", 0},
                      {"bbrkflhb", 1},          {"m_bhavehqbk", 1},      {"nHQReflushTime", 5},
                      {"nGGReflushTime", 5},    {"nJYLockTime", 5},      {"bautoRefHq", 1},
                      {"bshowab", 2},           {"bshowgg", 1},          {"nxgnum", -1},
                      {"bggzxgflag", 1},        {"m_bpkvolflag", 1},     {"bfirstload", 1},
                      {"nftnum_zst", 2},        {"nftnum_ggzst", 2},     {"nftmaxindex_zst", 1},
                      {"m_bzstinitlrflag", 1},  {"njhjjrate", 4},        {"m_nfqflag", 0},
                      {"nklinetype", 1},        {"nmaxknum", -1},        {"m_nklinenum", -1},
                      {"npinchrate", 6},        {"nmaxqknum", 5},        {"m_nlock_fxtnum", 420},
                      {"m_bzs3fxt_ydyflag", 0}, {"nmaxchipnum", 200},    {"nchip_maxfenb", 85},
                      {"fchip_sjxs", 1.0},      {"m_bsavejyzh", 1},      {"m_nccfOffset", 21},
                      {"m_bipv6tip", 1},        {"m_bzqhg_plustime", 0}, {"m_bdebuglog", 0},
                      {"m_lockflag", 0},        {"m_bggxgsgflag", 0},
                  });
    EXPECT_EQ(record.m_qsjc(), "QIM");
    EXPECT_EQ(record.title(), "Qim");
    EXPECT_EQ(record.productName(), "QimIPhone\xe5\xae\xa2\xe6\x88\xb7\xe7\xab\xaf");
    EXPECT_EQ(record.qimbkstr(), "0,1,2,3,4,5");
    EXPECT_EQ(record.zxgzslist(), "1,999999,0,0,399001,0,0,399006,0");
    EXPECT_EQ(record.skin_foldername(), "black");
    EXPECT_EQ(record.m_zxgGroupName(), "zxg");
    EXPECT_EQ(record.strggfxzst(), "LAB_ZST");
    EXPECT_EQ(record.strminute(), "LAB_FXT_5");
    EXPECT_EQ(record.m_customlay_zqdm_fxt(), "");
    // None, an empty table and no trade marks are three different things.
    EXPECT_TRUE(record.szStockArray().IsNull());
    EXPECT_TRUE(record.m_lsjydict().IsNull());
    EXPECT_TRUE(record.m_toolbar_dict().IsDictionary());
    EXPECT_EQ(record.m_toolbar_dict().Count(), 0u);
}

TEST(CustomSetting, LoadsBothFilesByTheirRules) {
    struct Case {
        const char* pszName;
        const char* pszUser;   // fixture of the user file, "" for none
        // The fixtures lie in one directory under their own names, and the loop copies them to the
        // two places where the record looks.
        const char* pszSaved;  // fixture of the saved file, "" for none
        std::vector<Expect> numbers;
        // The keys must be among the names in the texts map inside the loop, because its at()
        // throws for others.
        std::map<std::string, std::string> texts;
    };
    // In the first case 4294967301 is 4294967296 + 5, so its low 32 bits give 5. 256 is 0x100 with
    // low byte 0, and 257 is 0x101 with low byte 1. The text 12abc gives its leading number, and
    // 3.9 loses its fraction. The last three cases, a list as root, a binary list and a damaged
    // one, end with the same values as no file at all.
    const Case cases[] = {
        {"limits, low bits and text entries",
         "user_rules.plist",
         "",
         {{"nHQReflushTime", 5},               // 4294967301 keeps its low 32 bits
          {"nGGReflushTime", 12},              // "12abc"
          {"nJYLockTime", 0},                  // a list
          {"nStyle", 18446744073709551615.0},  // -1 sign-extended
          {"m_nggqsflag", 1},                  // true
          {"m_bhavehqbk", 0},                  // 256
          {"bL2zjzh", 1},                      // 257
          {"ntoday", 3},                       // 3.9
          {"nxgnum", -7},
          {"bfirstload", 0},  // "no"
          {"nftnum_fxt", 3},
          {"nftnum_ggfxt", 3},  // follows nftnum_fxt
          {"nftnum_ggzst", 2},
          {"m_nfqflag", 0},
          {"nfqflag", 5},
          {"fchip_sjxs", static_cast<double>(0.1f)},
          {"njhjjrate", 4},
          {"m_bzstinitlrflag", 0},   // gate without its flag
          {"m_bzstinitlrflag2", 1},  // flag without its gate
          {"npinchrate", 1},
          {"m_bzs3fxt_ydyflag", 1}},
         {{"title", "Qim"}, {"productName", "\xe4\xba\xa7\xe5\x93\x81"}, {"m_qsjc", "BRKA"}}},
        {"saved file wins; pane counts follow without their keys",
         "user_limits.plist",
         "saved_time.plist",
         {{"nHQReflushTime", 8},
          {"nftnum_fxt", 2},
          {"nftnum_ggfxt", 2},
          {"m_nfqflag", 0},
          {"nfqflag", -1},
          {"fchip_sjxs", 10.0},
          {"njhjjrate", 2},
          {"m_bzstinitlrflag", 0},
          {"m_bzstinitlrflag2", 1},
          {"npinchrate", 10}},
         {}},
        {"bounds kept",
         "user_bounds.plist",
         "",
         {{"nHQReflushTime", 2},
          {"m_nfqflag", 2},
          {"nfqflag", 2},
          {"fchip_sjxs", static_cast<double>(0.1f)},
          {"njhjjrate", 4},
          {"npinchrate", 1}},
         {}},
        {"upper bounds kept",
         "user_upper.plist",
         "",
         {{"fchip_sjxs", 10.0}, {"npinchrate", 10}},
         {}},
        {"saved file alone",
         "",
         "saved_only.plist",
         {{"m_bzs3fxt_ydyflag", 0},
          {"m_nfqflag", 0},
          {"nfqflag", 5},
          {"bautoRefHq", 7},
          {"m_ndlxydate_sqs", 20261215}},
         {{"m_customlay_zqdm_fxt", ""}, {"m_customlay_zqdm_zst", "399001"}}},
        {"root that is a list",
         "user_array_root.plist",
         "",
         {{"m_bzs3fxt_ydyflag", 0}},
         {{"m_qsjc", "QIM"}}},
        {"binary list", "user_binary.plist", "", {{"m_bzs3fxt_ydyflag", 0}}, {{"m_qsjc", "QIM"}}},
        {"damaged list", "user_damaged.plist", "", {{"nxgnum", -1}}, {{"m_qsjc", "QIM"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        ScratchHome scratch;
        if (*c.pszUser != '\0')
            Place(kSettingFixtures + c.pszUser,
                  UnpackedHomeOf(scratch) + "user/customsetting.plist");
        if (*c.pszSaved != '\0')
            Place(kSettingFixtures + c.pszSaved, UnpackOf(scratch) + "customsetting.plist");
        // No load is called here: making the record reads the files, so both have to be in place
        // before this line.
        const CustomSetting record;
        // The tables write 0.1 as a float widened to double, because that is not the same number
        // as the double 0.1 and the comparison is exact. 10.0 is exact in both types and needs no
        // such step.
        ExpectNumbers(record, c.numbers);
        // All the texts are read in every case, but only those named by the case are compared
        // below.
        const std::map<std::string, std::string> texts = {
            {"title", record.title()},
            {"productName", record.productName()},
            {"m_qsjc", record.m_qsjc()},
            {"m_customlay_zqdm_fxt", record.m_customlay_zqdm_fxt()},
            {"m_customlay_zqdm_zst", record.m_customlay_zqdm_zst()},
        };
        for (const auto& [field, value] : c.texts)
            EXPECT_EQ(texts.at(field), value) << field;
    }
}

TEST(CustomSetting, BondTimeFlagKeepsTheLowByteOfTheBrokerSetting) {
    struct Case {
        const char* pszIni;  // nullptr: no file
        int nExpected;
    };
    // Only the low byte of the number is kept: 256 is 0x100 and gives 0, 257 is 0x101 and gives 1.
    // A missing file and a file without the key both give 0.
    const Case cases[] = {
        {nullptr, 0},
        {"[HQ]\r\nOTHER=1\r\n", 0},
        {"[HQ]\r\nHASGZHGTIME=1\r\n", 1},
        {"[HQ]\r\nHASGZHGTIME=256\r\n", 0},
        {"[HQ]\r\nHASGZHGTIME=257\r\n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszIni != nullptr ? c.pszIni : "no file");
        ScratchHome scratch;
        if (c.pszIni != nullptr) {
            QimUtil::CreatePath(UnpackedHomeOf(scratch) + "syscfg/");
            // The setting is read from qscfg.ini below home/syscfg/, not from either of the two
            // property lists.
            ASSERT_TRUE(ScratchDir::Write(UnpackedHomeOf(scratch) + "syscfg/qscfg.ini", c.pszIni));
        }
        const CustomSetting record;
        EXPECT_EQ(record.m_bzqhg_plustime(), c.nExpected);
    }
}

// Sets every saved field to a value of its own.
void ChangeSavedFields(CustomSetting& record) {
    // 4294967301 is 2^32 + 5, so a new record must read back 5.
    record.setNHQReflushTime(4294967301ull);  // written as its low 32 bits
    record.setNJYLockTime(7);
    record.setNGGReflushTime(9);
    record.setNtoday(20261215);
    record.setNxgnum(12);
    record.setBfirstload(0);
    record.setBfirstloadzst(0);
    record.setBfirstloadfxt(0);
    record.setBbaseextraflag(1);
    // One saved key, nfqflag, holds this value, and loading it sets both m_nfqflag and nfqflag.
    record.setM_nfqflag(2);
    record.setB3zstfxtflag(0);
    record.setNklinetype(2);
    record.setBzstl2expandflag(1);
    record.setBfxtl2expandflag(1);
    record.setNzstlrflag(2);
    record.setNzstlrflag2(2);
    record.setBJhjj_showflag(0);
    record.setNmaxqknum(8);
    record.setBnoyxztzb(1);
    record.setM_nautolayType_fxt(3);
    record.setM_customlay_setcode_fxt(1);
    record.setM_customlay_zqdm_fxt("600000");
    record.setM_nautolayType_zst(4);
    record.setM_customlay_setcode_zst(0);
    // A Chinese character and the three characters that have a meaning in XML show that the text
    // is encoded and escaped on writing and restored on reading.
    record.setM_customlay_zqdm_zst("\xe4\xb8\xad<&>");
    record.setBvolTQ(1);
    record.setBdstx_gnflag(1);
    // The four pane counts differ from each other on purpose. When loading, nftnum_ggfxt follows
    // nftnum_fxt if its own key is absent, so 5 beside 3 shows that its own key was written and
    // read.
    record.setNftnum_fxt(3);
    record.setNftnum_zst(4);
    record.setNftnum_ggfxt(5);
    record.setNftnum_ggzst(1);
    record.setM_blp_ztmax(1);
    record.setM_blp_ftmax(1);
    record.setM_nzst_cordsys(1);
    record.setNfxt_autorefreshtime(6);
    record.setM_bshowlrflag(0);
    record.setM_bzs3fxt_ydyflag(1);
    record.setM_bjymm_cbx(1);
    record.setM_bjymm_bst(1);
    record.setM_bjymm_fsbst(1);
    record.setM_nlock_fxtnum(300);
    record.setM_bsavejyzh(0);
    record.setM_nscheme(1);
    record.setM_bpkvolflag(0);
    record.setM_nccfOffset(33);
    record.setM_ndlxydate_sqs(20260101);
    record.setM_ndlxydate_ysbhtk(20260202);
    record.setBautoRefHq(7);  // written as 1
}

// Runs a script with the system's Python and returns what it prints. The command goes through the
// shell without quotes, so neither the scratch path nor the argument may contain blanks or
// characters that the shell treats specially. Only standard output is returned.
std::string RunSettingPython(const ScratchHome& scratch, const std::string& script,
                             const std::string& argument) {
    const std::string path = scratch / "show.py";
    EXPECT_TRUE(ScratchDir::Write(path, script));
    const std::string command = "/usr/bin/python3 " + path + " " + argument;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return "popen failed";
    std::string output;
    char buffer[4096];
    size_t n;
    // The output is read to its end before pclose, which waits for the child. A child with more
    // output than the pipe holds would otherwise be stuck writing while this side waits.
    while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        output.append(buffer, n);
    // The status is 0 only when the script ran through; an uncaught Python exception ends it with
    // another one.
    EXPECT_EQ(pclose(pipe), 0) << output;
    return output;
}

// A new saved field touches several places: ChangeSavedFields, the values read back here, and the
// number, order and kind of the keys in the plistlib check.
TEST(CustomSetting, FlushWritesTheSavedKeysThatANewRecordReadsBack) {
    ScratchHome scratch;
    {
        CustomSetting record;
        ChangeSavedFields(record);
        // Set before the flush so that the last check on the new record can show it was left out:
        // there the broker code is the default again.
        record.setM_qsjc("BRKC");  // not a saved field
        ASSERT_TRUE(record.flush());
    }
    // A second record is needed because the first one would return its own values from memory.
    // Only this one shows what went through the file.
    const CustomSetting back;
    ExpectNumbers(back, {{"nHQReflushTime", 5},   {"nJYLockTime", 7},
                         {"nGGReflushTime", 9},   {"ntoday", 20261215},
                         {"nxgnum", 12},          {"bfirstload", 0},
                         {"m_nfqflag", 2},        {"nfqflag", 2},
                         {"nklinetype", 2},       {"nmaxqknum", 8},
                         {"nftnum_fxt", 3},       {"nftnum_zst", 4},
                         {"nftnum_ggfxt", 5},     {"nftnum_ggzst", 1},
                         {"bdstx_gnflag", 1},     {"m_bzs3fxt_ydyflag", 1},
                         {"m_nlock_fxtnum", 300}, {"m_bsavejyzh", 0},
                         {"m_nscheme", 1},        {"m_bpkvolflag", 0},
                         {"m_nccfOffset", 33},    {"m_ndlxydate_sqs", 20260101},
                         {"bautoRefHq", 1}});
    EXPECT_EQ(back.bbaseextraflag(), 1);
    EXPECT_EQ(back.b3zstfxtflag(), 0);
    EXPECT_EQ(back.bzstl2expandflag(), 1);
    EXPECT_EQ(back.bfxtl2expandflag(), 1);
    EXPECT_EQ(back.nzstlrflag(), 2);
    EXPECT_EQ(back.nzstlrflag2(), 2);
    EXPECT_EQ(back.bJhjj_showflag(), 0);
    EXPECT_EQ(back.bnoyxztzb(), 1);
    EXPECT_EQ(back.m_nautolayType_fxt(), 3);
    EXPECT_EQ(back.m_customlay_setcode_fxt(), 1);
    EXPECT_EQ(back.m_customlay_zqdm_fxt(), "600000");
    EXPECT_EQ(back.m_nautolayType_zst(), 4);
    EXPECT_EQ(back.m_customlay_setcode_zst(), 0);
    EXPECT_EQ(back.m_customlay_zqdm_zst(), "\xe4\xb8\xad<&>");
    EXPECT_EQ(back.bvolTQ(), 1);
    EXPECT_EQ(back.m_blp_ztmax(), 1);
    EXPECT_EQ(back.m_blp_ftmax(), 1);
    EXPECT_EQ(back.m_nzst_cordsys(), 1);
    EXPECT_EQ(back.nfxt_autorefreshtime(), 6);
    EXPECT_EQ(back.m_bshowlrflag(), 0);
    EXPECT_EQ(back.m_bjymm_cbx(), 1);
    EXPECT_EQ(back.m_bjymm_bst(), 1);
    EXPECT_EQ(back.m_bjymm_fsbst(), 1);
    EXPECT_EQ(back.m_ndlxydate_ysbhtk(), 20260202);
    // BRKC was not saved, and there is no user file in this home that could supply a code, so the
    // default returns.
    EXPECT_EQ(back.m_qsjc(), "QIM");

    // plistlib, a reader written apart from ours, sees the keys in order
    // with their kinds.
    const std::string output =
        RunSettingPython(scratch,
                         "import plistlib, sys\n"
                         "v = plistlib.load(open(sys.argv[1], 'rb'))\n"
                         "print(len(v))\n"
                         "print(' '.join(k + ':' + type(v[k]).__name__ for k in v))\n",
                         UnpackOf(scratch) + "customsetting.plist");
    // A Python dictionary keeps the order of insertion, so the printed order is the order in the
    // file. A boolean would print as bool, so int shows that the flags are written as integers;
    // bdstx_gnflag alone is a real. Some keys differ from their field names: m_nscheme is stored
    // as SYSSCHEME, m_nccfOffset as CCFOFFSET and nxgnum as XGNUM.
    EXPECT_EQ(output,
              "48\n"
              "HQReflushTime:int JYLockTime:int GGReflushTime:int TODAY:int XGNUM:int "
              "bfirstload:int bfirstloadzst:int bfirstloadfxt:int bbaseextraflag:int nfqflag:int "
              "b3zstfxtflag:int nklinetype:int bzstl2expandflag:int bfxtl2expandflag:int "
              "nzstlrflag:int nzstlrflag2:int bJhjj_showflag:int nmaxqknum:int bnoyxztzb:int "
              "nautolayType_fxt:int customlay_setcode_fxt:int customlay_zqdm_fxt:str "
              "nautolayType_zst:int customlay_setcode_zst:int customlay_zqdm_zst:str bvolTQ:int "
              "bdstx_gnflag:float nftnum_fxt:int nftnum_zst:int nftnum_ggfxt:int "
              "nftnum_ggzst:int blp_ztmax:int blp_ftmax:int nzst_cordsys:int "
              "nfxt_autorefreshtime:int bshowlrflag:int bzs3fxt_ydyflag:int bjymm_cbx:int "
              "bjymm_bst:int bjymm_fsbst:int nlock_fxtnum:int bsavejyzh:int SYSSCHEME:int "
              "bpkvolflag:int CCFOFFSET:int DlxyDate_Sqs:int DlxyDate_Ysbhtk:int AUTOREFHQ:int\n");
}

TEST(CustomSetting, FlushDropsKeysOtherThanTheSavedOnes) {
    ScratchHome scratch;
    // This fixture has a number where customlay_zqdm_fxt expects a text. The loading test above
    // shows that the field then stays empty.
    Place(kSettingFixtures + "saved_only.plist", UnpackOf(scratch) + "customsetting.plist");
    CustomSetting record;
    // Nothing was set on this record, so flush writes the file even without a change. What it
    // writes comes from the fields and not from the old file.
    ASSERT_TRUE(record.flush());
    // The file is compared as text and not parsed, so the checks depend on its layout: each key is
    // followed by a line break, one tab and the value.
    const std::string text = ScratchDir::Read(UnpackOf(scratch) + "customsetting.plist");
    EXPECT_NE(text.find("<key>DlxyDate_Sqs</key>"), std::string::npos);
    // The number under a text key was never taken in, so the text goes out.
    EXPECT_NE(text.find("<key>customlay_zqdm_fxt</key>\n\t<string></string>"), std::string::npos)
        << text;
}

TEST(CustomSetting, FailedFlushLeavesTheOldFileAndTheValues) {
    ScratchHome scratch;
    CustomSetting record;
    record.setNxgnum(41);
    // The first flush has to succeed, because the file it leaves is the old one that the failed
    // flush must not touch.
    ASSERT_TRUE(record.flush());
    const std::string path = UnpackOf(scratch) + "customsetting.plist";
    const std::string before = ScratchDir::Read(path);
    ASSERT_FALSE(before.empty());

    record.setNxgnum(42);
    record.setM_customlay_zqdm_zst("000001");
    {
        // 64 bytes are far less than a file with all the saved keys needs, so the write breaks
        // off. The limit ends with the block, which lets the later flush through.
        FileSizeLimit limit(64);
        ASSERT_TRUE(limit.Ok());
        // flush reports the failure through its result, so a caller that ignores it does not learn
        // that the values are still unsaved.
        EXPECT_FALSE(record.flush());
    }
    // The old file must be the same byte for byte, neither cut short nor mixed with new contents.
    EXPECT_EQ(ScratchDir::Read(path), before);
    // A failed flush does not take the fields back to what the file holds: 41 stays in the file
    // while the record keeps 42.
    EXPECT_EQ(record.nxgnum(), 42);
    EXPECT_EQ(record.m_customlay_zqdm_zst(), "000001");
    // The next flush that can write saves them.
    ASSERT_TRUE(record.flush());
    // The temporary record reads the file afresh, so 42 comes from disk and not from the record
    // above.
    EXPECT_EQ(CustomSetting().nxgnum(), 42);
}

TEST(CustomSetting, ShippedUserFileGivesTheBrokerCodeToTheRecordAndTheCore) {
    ScratchHome scratch;
    Place(kSettingShippedHome + "user/customsetting.plist",
          UnpackedHomeOf(scratch) + "user/customsetting.plist");
    const CustomSetting record;
    EXPECT_EQ(record.m_qsjc(), "QIM");
    // The default of this flag is 0, so the 1 shows that the shipped file was really found and
    // read.
    EXPECT_EQ(record.m_bzs3fxt_ydyflag(), 1);
    EXPECT_EQ(record.fchip_sjxs(), 1.0f);  // a real beside the text
    EXPECT_EQ(record.m_bhavehqbk(), 1);    // a boolean

    // The hook stands in for the application's side. It returns the broker code it is given, its
    // fourth argument, behind qs=, so the resulting string shows which code the core passed on.
    qim::mobile::SCoreBridgeHooks hooks;
    hooks.fnMachineInfo = [](const char*, const char*, const char*, const char* pszQsbs,
                             const char*, const char*, int,
                             int) { return TClibStr((std::string("qs=") + pszQsbs).c_str()); };
    // The hooks have to be set before the machine information is asked for, since the answer is
    // built by calling them.
    qim::mobile::CoreSetBridgeHooks(hooks);
    qim::mobile::CAppInfo info;
    // EXPECT and not ASSERT, so that the reset below is reached even if the text differs.
    EXPECT_STREQ(info.GetMachineInfo().Str(), "qs=QIM");
    // The hooks outlive this test unless they are replaced. An empty set keeps this lambda from
    // answering in tests that run later in the same process.
    qim::mobile::CoreSetBridgeHooks(qim::mobile::SCoreBridgeHooks());
}

// The record is made and used on the main thread: a field read or set, or a
// load, from a worker stops where failed checks stop.
using CustomSettingDeathTest = ::testing::Test;

TEST_F(CustomSettingDeathTest, MembersStopOffTheMainThread) {
    // With this style the child process starts the test program anew and runs this test up to the
    // statement that should die. A plain fork is risky once threads are involved, and the
    // statements below start a worker. The scratch home and the record are therefore made again in
    // each child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ScratchHome scratch;
    CustomSetting record;
    // A getter, a setter and the load are tried in turn. The expected message names the member, so
    // a stop for another reason or in another member does not pass.
    EXPECT_DEATH(StopOnWorker([&] { (void)record.m_ncurqsid(); }),
                 StoppedOffMainThread("m_ncurqsid"));
    EXPECT_DEATH(StopOnWorker([&] { record.setM_qsjc("x"); }), StoppedOffMainThread("setM_qsjc"));
    EXPECT_DEATH(StopOnWorker([&] { record.LoadConfig(); }), StoppedOffMainThread("LoadConfig"));
}

}  // namespace
