/*
 * Checks how a Zbxxmx record reads its numbers and survives being archived. One MACD record serves
 * as the base that several cases bend: fractions, lists of unequal length, no defaults. The
 * archive stores whole numbers under numbered keys, and the length of the default list decides how
 * many entries the other three lists keep. Beyond the round trip, the keys are inspected directly
 * in a coder, a false count is fed in, and the archive is read by Python as a second opinion.
 */
#include "ui/quote/Zbxxmx.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/ScratchDir.h"
#include "ui/quote/QimKeyedCoder.h"

namespace {

Zbxxmx Macd() {
    Zbxxmx record;
    record.zbName = "MACD";
    record.nzbType = 2;
    record.nMaxarr = {200, 200, 100};
    record.nMinarr = {2, 2, 2};
    record.nParamarr = {12, 26, 9};
    record.nDefaultarr = {12, 26, 9};
    return record;
}

TEST(Zbxxmx, ParameterReadsAreBounded) {
    Zbxxmx record;
    // Reads cut toward zero: 1.9 gives 1 and -2.7 gives -2. Indexes -1 and 3 lie outside the three
    // entries and give 0.
    record.nParamarr = {1.9, -2.7, 3};
    record.nMaxarr = {5};
    const std::pair<int32_t, int32_t> cases[] = {{-1, 0}, {0, 1}, {1, -2}, {2, 3}, {3, 0}};
    for (const auto& [nIndex, nWant] : cases)
        EXPECT_EQ(record.GetParam(nIndex), nWant) << nIndex;
    EXPECT_EQ(record.GetMax(0), 5);
    EXPECT_EQ(record.GetMax(1), 0);
    EXPECT_EQ(record.GetMin(0), 0);
}

struct ArchiveCase {
    const char* pszName;
    Zbxxmx record;
    std::vector<double> max, min, param, def;
};

TEST(Zbxxmx, ArchiveRoundTrip) {
    Zbxxmx fractional = Macd();
    fractional.nParamarr = {0.5, -2.7, 9.99};
    Zbxxmx uneven = Macd();
    // Three defaults rule the archive: the five maximums are cut to 1, 2, 3, and the single
    // parameter 7 is padded to 7, 0, 0.
    uneven.nMaxarr = {1, 2, 3, 4, 5};
    uneven.nParamarr = {7};
    Zbxxmx noDefaults = Macd();
    noDefaults.nDefaultarr.clear();
    const ArchiveCase cases[] = {
        {"whole numbers", Macd(), {200, 200, 100}, {2, 2, 2}, {12, 26, 9}, {12, 26, 9}},
        {"fractions lose their part",
         fractional,
         {200, 200, 100},
         {2, 2, 2},
         {0, -2, 9},
         {12, 26, 9}},
        {"lengths follow the defaults", uneven, {1, 2, 3}, {2, 2, 2}, {7, 0, 0}, {12, 26, 9}},
        {"no defaults, no entries", noDefaults, {}, {}, {}, {}},
    };
    for (const ArchiveCase& c : cases) {
        SCOPED_TRACE(c.pszName);
        std::string text;
        ASSERT_TRUE(QimArchive(c.record, &text));
        Zbxxmx back;
        ASSERT_TRUE(QimUnarchive(text, &back));
        EXPECT_EQ(back.zbName, "MACD");
        EXPECT_EQ(back.nzbType, 2);
        EXPECT_EQ(back.nMaxarr, c.max);
        EXPECT_EQ(back.nMinarr, c.min);
        EXPECT_EQ(back.nParamarr, c.param);
        EXPECT_EQ(back.nDefaultarr, c.def);
    }
}

TEST(Zbxxmx, ArchiveKeysAndCount) {
    QimKeyedCoder coder;
    Macd().encodeWithCoder(coder);
    EXPECT_EQ(coder.decodeInt32ForKey("ZbxxmxNum"), 3);
    EXPECT_EQ(coder.decodeStringForKey("Zbxxmxzbname"), "MACD");
    EXPECT_EQ(coder.decodeInt32ForKey("ZbxxmxzbParam2"), 26);
    EXPECT_EQ(coder.decodeInt32ForKey("ZbxxmxzbDefault3"), 9);
    EXPECT_FALSE(coder.containsValueForKey("ZbxxmxzbMax0"));
    EXPECT_FALSE(coder.containsValueForKey("ZbxxmxzbMax4"));
    // Count, name and type make three keys, and four lists of three entries make twelve: 15 in
    // all. List keys are numbered from 1.
    EXPECT_EQ(coder.Count(), 3u + 4 * 3);

    Zbxxmx noDefaults = Macd();
    noDefaults.nDefaultarr.clear();
    QimKeyedCoder empty;
    noDefaults.encodeWithCoder(empty);
    // Presence is checked apart from the value, so that the 0 is known to be stored.
    EXPECT_TRUE(empty.containsValueForKey("ZbxxmxNum"));
    EXPECT_EQ(empty.decodeInt32ForKey("ZbxxmxNum"), 0);
}

// A damaged count must not make lists the archive never held.
TEST(Zbxxmx, DamagedCountIsBoundedByTheArchive) {
    for (int32_t nCount : {2000000000, -5}) {
        QimKeyedCoder coder;
        coder.encodeInt32(nCount, "ZbxxmxNum");
        // The archive holds just two keys, the count and this one default, which matches the bound
        // of 2 below.
        coder.encodeInt32(4, "ZbxxmxzbDefault1");
        std::string text;
        ASSERT_TRUE(coder.archivedData(&text));
        Zbxxmx back;
        ASSERT_TRUE(QimUnarchive(text, &back));
        EXPECT_LE(back.nDefaultarr.size(), 2u);
        EXPECT_EQ(back.nParamarr.size(), back.nDefaultarr.size());
        EXPECT_EQ(back.zbName, "");
        // An empty list is accepted too, so the first entry is looked at only if there is one.
        if (!back.nDefaultarr.empty()) {
            EXPECT_EQ(back.nDefaultarr[0], 4);
        }
    }
}

// Python's plistlib, a reader written apart from ours, sees the same keys
// with the same types.
TEST(Zbxxmx, ArchiveReadsWithPlistlib) {
    Zbxxmx record = Macd();
    record.zbName = "\xE6\x8C\x87\xE6\xA0\x87 <&>";
    std::string text;
    ASSERT_TRUE(QimArchive(record, &text));
    ScratchDir dir;
    ASSERT_TRUE(ScratchDir::Write(dir / "zb.plist", text));
    // Sorting goes by code point, which puts capitals before small letters: ZbxxmxNum comes first,
    // the name and type keys last.
    std::string script =
        "import plistlib, sys\n"
        "v = plistlib.load(open(sys.argv[1], 'rb'))\n"
        "for k in sorted(v): print(k, type(v[k]).__name__, v[k])\n";
    ASSERT_TRUE(ScratchDir::Write(dir / "show.py", script));
    std::string command = "/usr/bin/python3 " + dir.Path() + "show.py " + dir.Path() + "zb.plist";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[4096];
    size_t n;
    // Reads to the end before pclose, so that a script with much to print is neither cut off nor
    // blocked on a full pipe.
    while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        output.append(buffer, n);
    ASSERT_EQ(pclose(pipe), 0) << output;
    EXPECT_EQ(output,
              "ZbxxmxNum int 3\n"
              "ZbxxmxzbDefault1 int 12\nZbxxmxzbDefault2 int 26\nZbxxmxzbDefault3 int 9\n"
              "ZbxxmxzbMax1 int 200\nZbxxmxzbMax2 int 200\nZbxxmxzbMax3 int 100\n"
              "ZbxxmxzbMin1 int 2\nZbxxmxzbMin2 int 2\nZbxxmxzbMin3 int 2\n"
              "ZbxxmxzbParam1 int 12\nZbxxmxzbParam2 int 26\nZbxxmxzbParam3 int 9\n"
              "Zbxxmxzbname str \xE6\x8C\x87\xE6\xA0\x87 <&>\n"
              "Zbxxmxzbtype int 2\n");
}

}  // namespace
