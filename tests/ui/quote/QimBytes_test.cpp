/*
 * Checks that the bounded readers copy a range only when it lies wholly inside the data, and
 * otherwise return false and zero the bytes asked for. One table of ranges runs through five
 * readers with a common signature, each read into a fresh buffer. A second test takes ranges whose
 * end wraps around and ranges of length zero.
 */
#include "ui/quote/QimBytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// The bytes 0xA0 to 0xAB differ from one another, from 0 and from the 0x55 filler, so a wrong
// offset, a zero fill and an untouched byte can be told apart.
std::vector<uint8_t> Twelve() {
    std::vector<uint8_t> data(12);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(0xA0 + i);
    return data;
}

using Reader = bool (*)(std::span<const uint8_t>, void*, QimRange);

bool CheckedFlag(std::span<const uint8_t> data, void* p, QimRange range) {
    return getQimBytes2(data, true, p, range);
}
// The flag once meant "no check": the range is checked all the same.
bool UncheckedFlag(std::span<const uint8_t> data, void* p, QimRange range) {
    return getQimBytes2(data, false, p, range);
}

struct ReadCase {
    const char* pszName;
    QimRange range;
    bool bCopies;
};

TEST(BoundedReads, CopyInsideTheDataAndZeroFillOutside) {
    const ReadCase cases[] = {
        {"whole", {0, 12}, true},           {"middle", {3, 4}, true},
        {"up to the end", {8, 4}, true},    {"past the end", {10, 4}, false},
        {"beyond the end", {12, 1}, false}, {"not found", {kQimNotFound, 4}, false},
    };
    const Reader readers[] = {getQimBytes, getBytes_safe, qimUtil_getBytes_safe, CheckedFlag,
                              UncheckedFlag};
    std::vector<uint8_t> data = Twelve();
    for (Reader read : readers) {
        for (const ReadCase& c : cases) {
            SCOPED_TRACE(c.pszName);
            size_t nAsk = c.range.length;
            // Sixteen bytes exceed the longest ask, 12, so filler is left behind the range in each
            // case to show an overrun.
            std::vector<uint8_t> buffer(16, 0x55);
            EXPECT_EQ(read(data, buffer.data(), c.range), c.bCopies);
            for (size_t i = 0; i < nAsk; ++i) {
                uint8_t want = c.bCopies ? data[c.range.location + i] : 0;
                EXPECT_EQ(buffer[i], want) << i;
            }
            for (size_t i = nAsk; i < buffer.size(); ++i)
                EXPECT_EQ(buffer[i], 0x55) << "written past the length at " << i;
        }
    }
}

TEST(BoundedReads, EmptyAndWrappingRanges) {
    // location + length would wrap to a small number.
    EXPECT_FALSE(QimRangeFits(12, {4, SIZE_MAX - 2}));
    EXPECT_FALSE(QimRangeFits(12, {SIZE_MAX, 2}));
    std::vector<uint8_t> data = Twelve();
    uint8_t b = 0x55;
    // A range of length zero may start right at the end, 12 of 12, but not beyond it. No byte is
    // due in these calls, so b keeps its filler even when the read fails.
    EXPECT_TRUE(getQimBytes(data, &b, {12, 0}));
    EXPECT_FALSE(getQimBytes(data, &b, {kQimNotFound, 0}));
    EXPECT_FALSE(getQimBytes({}, &b, {1, 0}));
    EXPECT_EQ(b, 0x55);
}

}  // namespace
