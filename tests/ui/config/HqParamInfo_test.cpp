#include "ui/config/HqParamInfo.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "ui/config/JyParamInfo.h"
#include "ui/quote/QimKeyedCoder.h"

namespace {

HqParamInfo Decoded(const QimKeyedCoder& coder) {
    std::string text;
    EXPECT_TRUE(coder.archivedData(&text));
    HqParamInfo info;
    EXPECT_TRUE(QimUnarchive(text, &info));
    return info;
}

TEST(HqParamInfo, RoundTripAndCopyCarryEveryField) {
    HqParamInfo info;
    info.setBautocheckfast(false);
    info.setNhqrefreshspan(3);
    info.setNsortrefreshspan(4);
    info.setNfontsize(12);
    info.setNjylockspan(45);
    QimKeyedCoder coder;
    info.encodeWithCoder(coder);
    EXPECT_EQ(coder.Count(), 6u);
    HqParamInfo back = Decoded(coder);
    std::shared_ptr<HqParamInfo> copy = info.deepcopy();
    for (const HqParamInfo* p : {&back, copy.get()}) {
        EXPECT_FALSE(p->bautocheckfast());
        EXPECT_TRUE(p->bautorefreshhq());
        EXPECT_EQ(p->nhqrefreshspan(), 3);
        EXPECT_EQ(p->nsortrefreshspan(), 4);
        EXPECT_EQ(p->nfontsize(), 12);
        EXPECT_EQ(p->njylockspan(), 45);
    }
}

// The lock interval is at least 1 after decoding and after copying; the
// setter keeps what it is given.
TEST(HqParamInfo, LockIntervalIsAtLeastOne) {
    const struct {
        int32_t nStored;
        int32_t nRead;
    } cases[] = {{-5, 1}, {0, 1}, {INT32_MIN, 1}, {1, 1}, {2, 2}, {INT32_MAX, INT32_MAX}};
    for (const auto& c : cases) {
        QimKeyedCoder coder;
        coder.encodeInt32(c.nStored, "HqParamInfonjylockspan");
        EXPECT_EQ(Decoded(coder).njylockspan(), c.nRead) << c.nStored;

        HqParamInfo info;
        info.setNjylockspan(c.nStored);
        EXPECT_EQ(info.njylockspan(), c.nStored);
        EXPECT_EQ(info.deepcopy()->njylockspan(), c.nRead) << c.nStored;
    }
}

// Decoding does not run the initialiser: what the archive lacks reads as 0
// or false, not as a new record's 16, 10 or true.
TEST(HqParamInfo, MissingKeysReadAsZeroNotAsDefaults) {
    QimKeyedCoder coder;
    coder.encodeInt32(20, "HqParamInfonjylockspan");
    coder.encodeObject(std::optional<std::string>("18"), "HqParamInfonhqrefreshspan");
    HqParamInfo back = Decoded(coder);
    EXPECT_EQ(back.nfontsize(), 0);
    EXPECT_EQ(back.nsortrefreshspan(), 0);
    EXPECT_EQ(back.nhqrefreshspan(), 0);  // a text is not an int
    EXPECT_FALSE(back.bautocheckfast());
    EXPECT_FALSE(back.bautorefreshhq());
    EXPECT_EQ(back.njylockspan(), 20);

    HqParamInfo fresh;
    EXPECT_EQ(fresh.nfontsize(), 16);
    EXPECT_EQ(fresh.njylockspan(), 30);
    EXPECT_TRUE(fresh.bautorefreshhq());
}

// The trading parameter is archived under a fixed key that does not follow
// its field's name.
TEST(JyParamInfo, ArchivesUnderItsFixedKey) {
    JyParamInfo info;
    EXPECT_EQ(info.nlockscreenspan(), 30);
    info.setNlockscreenspan(12);
    QimKeyedCoder coder;
    info.encodeWithCoder(coder);
    EXPECT_EQ(coder.Count(), 1u);
    EXPECT_EQ(coder.decodeInt32ForKey("JyParamInfonhqrefreshspan"), 12);
    EXPECT_EQ(JyParamInfo::initWithCoder(coder).nlockscreenspan(), 12);
    EXPECT_EQ(info.deepcopy()->nlockscreenspan(), 12);

    QimKeyedCoder named;
    named.encodeInt32(9, "JyParamInfonlockscreenspan");
    EXPECT_EQ(JyParamInfo::initWithCoder(named).nlockscreenspan(), 0);
}

}  // namespace
