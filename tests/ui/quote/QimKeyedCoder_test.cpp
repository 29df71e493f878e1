/*
 * Checks the keyed archive by writing values, turning them into property list text and reading
 * that text into a second coder. The cases cover values read as their own kind, values read as
 * another kind, records nested in records, and input that must be refused. A failed read or write
 * is expected to leave its output empty, so stale content cannot pass for a result.
 */
#include "ui/quote/QimKeyedCoder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// The checks are EXPECT because ASSERT cannot be used in a function that returns a value. After a
// failure the caller still gets a coder, and its own checks then fail too.
QimKeyedCoder RoundTrip(const QimKeyedCoder& coder) {
    std::string text;
    EXPECT_TRUE(coder.archivedData(&text));
    QimKeyedCoder back;
    EXPECT_TRUE(QimKeyedCoder::initForReadingWithData(text, &back));
    return back;
}

TEST(QimKeyedCoder, TypedValuesComeBack) {
    QimKeyedCoder coder;
    coder.encodeInt(-7, "int");
    // 2^40 does not fit in 32 bits, so it comes back only if the full width is kept in the text.
    coder.encodeInt64(int64_t{1} << 40, "wide");
    coder.encodeBool(true, "bool");
    coder.encodeFloat(0.1f, "float");
    coder.encodeDouble(0.1, "double");
    coder.encodeObject(std::optional<std::string>("text"), "text");
    coder.encodeObject(std::optional<std::string>(), "none");
    platform::CValue list = platform::CValue::Array();
    list.Append(platform::CValue::Integer(3));
    coder.encodeObject(list, "list");
    QimKeyedCoder back = RoundTrip(coder);

    EXPECT_EQ(back.decodeIntForKey("int"), -7);
    EXPECT_EQ(back.decodeInt64ForKey("wide"), int64_t{1} << 40);
    EXPECT_TRUE(back.decodeBoolForKey("bool"));
    // Compared exactly, not within a tolerance: the archive text must carry enough digits to
    // restore the same float.
    EXPECT_EQ(back.decodeFloatForKey("float"), 0.1f);
    EXPECT_EQ(back.decodeDoubleForKey("double"), 0.1);
    EXPECT_EQ(back.decodeStringForKey("text"), "text");
    // An optional without a value writes no key at all, which a reader can tell from an empty
    // text.
    EXPECT_FALSE(back.containsValueForKey("none"));
    ASSERT_NE(back.decodeObjectForKey("list"), nullptr);
    EXPECT_EQ(*back.decodeObjectForKey("list"), list);
}

// Missing keys and values of another kind read as 0, false or none;
// numbers convert as they are read.
TEST(QimKeyedCoder, ReadsAcrossKinds) {
    QimKeyedCoder coder;
    coder.encodeObject(std::optional<std::string>("12"), "text");
    coder.encodeDouble(2.9, "real");
    coder.encodeDouble(-2.9, "negative");
    coder.encodeDouble(1e300, "huge");
    coder.encodeInt64(int64_t{1} << 40, "wide");
    coder.encodeBool(true, "bool");
    QimKeyedCoder back = RoundTrip(coder);

    EXPECT_EQ(back.decodeInt32ForKey("missing"), 0);
    EXPECT_FALSE(back.decodeBoolForKey("missing"));
    EXPECT_EQ(back.decodeDoubleForKey("missing"), 0.0);
    EXPECT_FALSE(back.decodeStringForKey("missing").has_value());
    EXPECT_EQ(back.decodeInt32ForKey("text"), 0);
    EXPECT_FALSE(back.decodeStringForKey("real").has_value());
    // Reals are cut toward zero: 2.9 gives 2 and -2.9 gives -2, not -3.
    EXPECT_EQ(back.decodeInt32ForKey("real"), 2);
    EXPECT_EQ(back.decodeInt32ForKey("negative"), -2);
    // A number outside the integer's range reads as 0 and is not clamped to the nearest limit.
    // 1e300 is too large for both widths; 2^40 below is too large for 32 bits but exact as a
    // double.
    EXPECT_EQ(back.decodeInt32ForKey("huge"), 0);
    EXPECT_EQ(back.decodeInt64ForKey("huge"), 0);
    EXPECT_EQ(back.decodeInt32ForKey("wide"), 0);
    EXPECT_EQ(back.decodeDoubleForKey("wide"), 1099511627776.0);
    EXPECT_EQ(back.decodeInt32ForKey("bool"), 1);
    EXPECT_TRUE(back.decodeBoolForKey("real"));
}

TEST(QimKeyedCoder, NestedRecords) {
    QimKeyedCoder inner;
    inner.encodeInt(5, "port");
    QimKeyedCoder outer;
    outer.encodeObject(inner, "site");
    outer.encodeInt(1, "count");
    QimKeyedCoder back = RoundTrip(outer);
    QimKeyedCoder site;
    ASSERT_TRUE(back.decodeCoderForKey("site", &site));
    EXPECT_EQ(site.decodeIntForKey("port"), 5);
    // "count" holds a number, not a record. The failed decode also empties site, which still held
    // "port" from the call before.
    EXPECT_FALSE(back.decodeCoderForKey("count", &site));
    EXPECT_EQ(site.Count(), 0u);
}

TEST(QimKeyedCoder, RefusesWhatIsNoArchive) {
    const char* texts[] = {
        "",
        "not xml",
        "<plist><array><integer>1</integer></array></plist>",
        "<plist><dict><key>a</key></dict></plist>",
        "bplist00",
    };
    for (const char* pszText : texts) {
        QimKeyedCoder coder;
        // The entry put in beforehand makes the count of 0 below meaningful: a refused text must
        // clear the coder, not leave it as it was.
        coder.encodeInt(1, "kept?");
        EXPECT_FALSE(QimKeyedCoder::initForReadingWithData(pszText, &coder)) << pszText;
        EXPECT_EQ(coder.Count(), 0u);
    }
    // A text that no property list can hold makes no archive.
    QimKeyedCoder bad;
    // The bytes 0xFF and 0xFE never occur in UTF-8. The "x" below shows that a failed write clears
    // its output as well.
    bad.encodeObject(std::optional<std::string>("\xFF\xFE"), "text");
    std::string text = "x";
    EXPECT_FALSE(bad.archivedData(&text));
    EXPECT_TRUE(text.empty());
}

}  // namespace
