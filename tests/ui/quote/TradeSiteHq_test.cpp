/*
 * Checks which fields of a host record survive a deep copy and which survive an archive. Seven
 * fields are kept by both; the fastest-host mark and the two times are not. The times tell the
 * paths apart: a copy starts them at -1, while a decoded record has them at 0. The archive is
 * checked both as text written by the code itself and as hand-written text with odd kinds.
 */
#include "ui/quote/TradeSiteHq.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "ui/quote/QimKeyedCoder.h"

namespace {

TEST(TradeSiteHq, DeepCopyKeepsTheArchivedFieldsWithFreshTimes) {
    TradeSiteHq site;
    site.tradever = true;
    site.bfindbest = true;
    site.nport = 7709;
    site.weight = 3;
    site.hosttype = 2;
    site.sname = "name";
    site.ip = "10.0.0.1";
    site.yybids = "1,2";
    site.ntime = 5;
    site.stime = 6;
    TradeSiteHqPtr p = site.deepcopy();
    EXPECT_TRUE(p->tradever);
    // The mark was true in the source, so false here shows that it is dropped on purpose; the
    // times 5 and 6 likewise become -1 below.
    EXPECT_FALSE(p->bfindbest);
    EXPECT_EQ(p->nport, 7709);
    EXPECT_EQ(p->weight, 3);
    EXPECT_EQ(p->hosttype, 2);
    EXPECT_EQ(p->sname, "name");
    EXPECT_EQ(p->ip, "10.0.0.1");
    EXPECT_EQ(p->yybids, "1,2");
    EXPECT_EQ(p->ntime, -1);
    EXPECT_EQ(p->stime, -1);
}

// The mark and both times are given values that neither a copy nor a decode produces, so one
// carried over by mistake would be noticed.
TradeSiteHq Site(bool bTradever, int32_t nPort, int32_t nWeight, int32_t nType, std::string name,
                 std::string ip, std::string branches) {
    TradeSiteHq site;
    site.tradever = bTradever;
    site.bfindbest = true;
    site.nport = nPort;
    site.weight = nWeight;
    site.hosttype = nType;
    site.sname = std::move(name);
    site.ip = std::move(ip);
    site.yybids = std::move(branches);
    site.ntime = 12.5;
    site.stime = 99;
    return site;
}

// Leaves out bfindbest, ntime and stime, which are meant to differ; the callers check those
// themselves.
void ExpectArchivedFieldsEqual(const TradeSiteHq& got, const TradeSiteHq& want) {
    EXPECT_EQ(got.tradever, want.tradever);
    EXPECT_EQ(got.nport, want.nport);
    EXPECT_EQ(got.weight, want.weight);
    EXPECT_EQ(got.hosttype, want.hosttype);
    EXPECT_EQ(got.sname, want.sname);
    EXPECT_EQ(got.ip, want.ip);
    EXPECT_EQ(got.yybids, want.yybids);
}

// Decoding skips the initialiser (times 0, no fastest-host mark); a copy of
// the decoded record is made fresh (times -1).
TEST(TradeSiteHq, ArchiveRoundTripKeepsTheArchivedFieldsOnly) {
    struct Case {
        const char* name;
        TradeSiteHq site;
        std::vector<std::string> absentKeys;
    };
    // An empty text is archived as no key. A fresh record therefore lacks all three text keys, and
    // the last case lacks only its empty yybids.
    const Case cases[] = {
        {"every field", Site(true, 7709, 3, 2, "主站一", "10.0.0.1", "1,2"), {}},
        {"fresh record", TradeSiteHq(), {"TradeSitesname", "TradeSiteip", "TradeSiteyybids"}},
        {"extreme numbers",
         Site(false, INT32_MIN, INT32_MAX, -1, "a", "::1", ""),
         {"TradeSiteyybids"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text;
        ASSERT_TRUE(QimArchive(c.site, &text));
        QimKeyedCoder coder;
        ASSERT_TRUE(QimKeyedCoder::initForReadingWithData(text, &coder));
        // Numbers and the flag are written whatever their value, so a fresh record still has 7 - 3
        // = 4 keys.
        EXPECT_EQ(coder.Count(), 7u - c.absentKeys.size());
        for (const std::string& key : c.absentKeys)
            EXPECT_FALSE(coder.containsValueForKey(key));
        EXPECT_FALSE(coder.containsValueForKey("TradeSitentime"));
        EXPECT_FALSE(coder.containsValueForKey("TradeSitebfindbest"));

        // The target starts full of other values, so a key absent from the archive must reset its
        // field: "x" has to become empty, not stay.
        TradeSiteHq back = Site(true, 1, 1, 1, "x", "x", "x");
        ASSERT_TRUE(QimUnarchive(text, &back));
        ExpectArchivedFieldsEqual(back, c.site);
        EXPECT_FALSE(back.bfindbest);
        EXPECT_EQ(back.ntime, 0);
        EXPECT_EQ(back.stime, 0);

        TradeSiteHqPtr pCopy = back.deepcopy();
        ExpectArchivedFieldsEqual(*pCopy, c.site);
        EXPECT_EQ(pCopy->ntime, -1);
        EXPECT_EQ(pCopy->stime, -1);
    }
}

// An archive written elsewhere, read by its keys; values of the wrong kind
// read as 0 or empty, and a text that is no archive leaves the record alone.
TEST(TradeSiteHq, ReadsAnArchiveWrittenElsewhere) {
    // The kinds are mixed on purpose: weight is a text and reads 0, hosttype 4.75 is cut to 4, ip
    // is a number and reads empty, and yybids is missing. ntime has a key but is not an archived
    // field, so its 5 is ignored.
    const std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
        "<key>TradeSitetradever</key><true/>"
        "<key>TradeSitenport</key><integer>7711</integer>"
        "<key>TradeSiteweight</key><string>9</string>"
        "<key>TradeSitehosttype</key><real>4.75</real>"
        "<key>TradeSitesname</key><string>行情</string>"
        "<key>TradeSiteip</key><integer>1</integer>"
        "<key>TradeSitentime</key><real>5</real>"
        "</dict></plist>";
    TradeSiteHq site;
    ASSERT_TRUE(QimUnarchive(text, &site));
    EXPECT_TRUE(site.tradever);
    EXPECT_EQ(site.nport, 7711);
    EXPECT_EQ(site.weight, 0);
    EXPECT_EQ(site.hosttype, 4);
    EXPECT_EQ(site.sname, "行情");
    EXPECT_EQ(site.ip, "");
    EXPECT_EQ(site.yybids, "");
    EXPECT_EQ(site.ntime, 0);

    // A refused text changes nothing here, whereas QimKeyedCoder::initForReadingWithData empties
    // its target on failure. The first text is a valid property list, but its root is an array
    // instead of a dictionary.
    TradeSiteHq untouched = Site(true, 5, 5, 5, "keep", "keep", "keep");
    EXPECT_FALSE(QimUnarchive("<plist><array/></plist>", &untouched));
    EXPECT_FALSE(QimUnarchive("not an archive", &untouched));
    EXPECT_EQ(untouched.sname, "keep");
    EXPECT_EQ(untouched.ntime, 12.5);
}

}  // namespace
