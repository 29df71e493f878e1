/*
 * Checks what a TradeSite keeps when it is archived, copied or decoded from bad input. A filled
 * record goes through QimArchive and QimUnarchive as text, or through a QimKeyedCoder directly
 * when single keys matter. Seven fields travel; the three speed test results do not, and end with
 * different values after decoding than after copying.
 */
#include "ui/config/TradeSite.h"

#include <gtest/gtest.h>

#include <string>

#include "ui/quote/QimKeyedCoder.h"

using platform::CValue;
using platform::ValueKind;

namespace {

// No field except yybids has a value that a fresh or decoded record could show by itself, so a
// field lost on the way is noticed.
TradeSite MeasuredSite() {
    TradeSite site;
    site.setNport(7709);
    site.setWeight(3);
    site.setHosttype(1);
    site.setTradever(true);
    site.setSname("深圳主站");
    site.setIp("198.51.100.7");
    site.setYybids("");  // empty, which is not none
    site.setBfindbest(true);
    site.setNtime(0.25);
    site.setStime(0.5);
    return site;
}

// Leaves out bfindbest, ntime and stime, which the callers check themselves because their values
// depend on how the record was made.
void ExpectSameArchivedFields(const TradeSite& got, const TradeSite& want) {
    EXPECT_EQ(got.nport(), want.nport());
    EXPECT_EQ(got.weight(), want.weight());
    EXPECT_EQ(got.hosttype(), want.hosttype());
    EXPECT_EQ(got.tradever(), want.tradever());
    EXPECT_EQ(got.sname(), want.sname());
    EXPECT_EQ(got.ip(), want.ip());
    EXPECT_EQ(got.yybids(), want.yybids());
}

// The speed test's results are not archived: decoding gives the zero values
// of a record that skipped its initialiser, a copy the new record's.
TEST(TradeSite, ArchiveAndCopyKeepTheSevenFieldsOnly) {
    TradeSite site = MeasuredSite();
    std::string text;
    ASSERT_TRUE(QimArchive(site, &text));
    TradeSite back;
    ASSERT_TRUE(QimUnarchive(text, &back));
    ExpectSameArchivedFields(back, site);
    EXPECT_FALSE(back.bfindbest());
    EXPECT_EQ(back.ntime(), 0.0);
    EXPECT_EQ(back.stime(), 0.0);

    // The sources hold 0.25 and 0.0 as ntime, yet both copies show -1.0, so the value comes from
    // neither source.
    for (const TradeSite* pSource : {&site, &back}) {
        std::shared_ptr<TradeSite> copy = pSource->deepcopy();
        ExpectSameArchivedFields(*copy, site);
        EXPECT_FALSE(copy->bfindbest());
        EXPECT_EQ(copy->ntime(), -1.0);
        EXPECT_EQ(copy->stime(), -1.0);
    }
}

TEST(TradeSite, WritesItsKeysWithTheirKindsAndLeavesNoneOut) {
    TradeSite site = MeasuredSite();
    // A field that is none writes no key, which leaves six of the seven keys in the coder.
    site.setIp(std::nullopt);
    QimKeyedCoder coder;
    site.encodeWithCoder(coder);
    const struct {
        const char* key;
        ValueKind kind;
    } keys[] = {
        {"TradeSitenport", ValueKind::kInteger},    {"TradeSiteweight", ValueKind::kInteger},
        {"TradeSitehosttype", ValueKind::kInteger}, {"TradeSitetradever", ValueKind::kBool},
        {"TradeSitesname", ValueKind::kText},       {"TradeSiteyybids", ValueKind::kText},
    };
    EXPECT_EQ(coder.Count(), std::size(keys));
    for (const auto& k : keys) {
        const CValue* p = coder.decodeObjectForKey(k.key);
        ASSERT_NE(p, nullptr) << k.key;
        EXPECT_EQ(p->Kind(), k.kind) << k.key;
    }
    TradeSite back = TradeSite::initWithCoder(coder);
    EXPECT_FALSE(back.ip().has_value());
    // The empty text was written as a key, so it returns as empty, while the absent ip returns as
    // none.
    EXPECT_EQ(back.yybids(), std::optional<std::string>(""));
}

// A text that is no archive leaves the record as it was; keys of another
// kind read as missing.
TEST(TradeSite, DamagedArchives) {
    TradeSite kept = MeasuredSite();
    // In turn: nothing, text that is not XML, a well-formed list whose root is an array instead of
    // a dictionary, and a dictionary cut off inside a key.
    for (const char* text : {"", "not a property list",
                             "<?xml version=\"1.0\"?><plist version=\"1.0\"><array/></plist>",
                             "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>"}) {
        EXPECT_FALSE(QimUnarchive(text, &kept)) << text;
        EXPECT_EQ(kept.nport(), 7709);
        // ntime is not archived, so an unchanged 0.25 shows that the record was not replaced by a
        // newly decoded one.
        EXPECT_EQ(kept.ntime(), 0.25);
    }

    QimKeyedCoder coder;
    // Text is not converted, so "8080" under an integer key gives 0 and not 8080, and "YES" does
    // not turn the flag on.
    coder.encodeObject(std::optional<std::string>("8080"), "TradeSitenport");
    coder.encodeObject(std::optional<std::string>("YES"), "TradeSitetradever");
    coder.encodeInt32(5, "TradeSitesname");
    coder.encodeDouble(2.75, "TradeSiteweight");
    // The value is 1099511627776, above the 32-bit maximum of 2147483647.
    coder.encodeInt64(int64_t{1} << 40, "TradeSitehosttype");
    TradeSite back = TradeSite::initWithCoder(coder);
    EXPECT_EQ(back.nport(), 0);
    EXPECT_FALSE(back.tradever());
    EXPECT_FALSE(back.sname().has_value());
    EXPECT_EQ(back.weight(), 2);    // a real is cut toward zero
    EXPECT_EQ(back.hosttype(), 0);  // beyond 32 bits
    EXPECT_FALSE(back.ip().has_value());
}

}  // namespace
