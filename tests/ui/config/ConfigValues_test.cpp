/*
 * Checks how loosely typed configuration values turn into integers, flags and floats, and how
 * property list files are read and written. The conversion test runs one table through four
 * functions, so each row shows where their results part for the same input. The file tests write
 * into a scratch folder and read back, covering a wrong root kind, unreadable bytes and refused
 * writes.
 */
#include "ui/config/ConfigValues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/support/ScratchDir.h"

using platform::CValue;
using platform::ValueKind;

namespace {

// The 32-bit result has its own field because it can't be derived from nInteger: the integer
// 4294967301 gives 5, while the text "99999999999" gives the largest int32_t.
struct EntryCase {
    const char* name;
    CValue value;
    int64_t nInteger;
    int32_t nInt32;
    bool bBool;
    double fFloat;
};

TEST(ConfigValues, EntryConversions) {
    const double kNaN = std::numeric_limits<double>::quiet_NaN();
    // Numbers reach 32 bits by dropping the high bits: 1e300 first saturates to the largest
    // int64_t, whose low half is all ones, so -1. Texts saturate at 32 bits instead. A flag isn't
    // taken from the integer result: 0.5 gives integer 0 but true.
    const EntryCase cases[] = {
        {"missing", CValue(), 0, 0, false, 0.0},
        {"true", CValue::Bool(true), 1, 1, true, 1.0},
        {"false", CValue::Bool(false), 0, 0, false, 0.0},
        {"integer", CValue::Integer(-42), -42, -42, true, -42.0},
        {"flag 256 keeps low bits", CValue::Integer(256), 256, 256, true, 256.0},
        {"low 32 bits", CValue::Integer(4294967301LL), 4294967301LL, 5, true, 4294967301.0},
        {"real part", CValue::Real(-3.75), -3, -3, true, -3.75},
        {"real half", CValue::Real(0.5), 0, 0, true, 0.5},
        {"huge real saturates", CValue::Real(1e300), std::numeric_limits<int64_t>::max(), -1, true,
         1e300},
        {"NaN", CValue::Real(kNaN), 0, 0, true, std::nan("")},
        {"text", CValue::Text("  -12abc"), -12, -12, true, -12.0},
        {"text plus", CValue::Text("+7"), 7, 7, true, 7.0},
        {"text saturates 32", CValue::Text("99999999999"), 99999999999LL,
         std::numeric_limits<int32_t>::max(), true, 99999999999.0},
        {"text saturates 64", CValue::Text("-99999999999999999999999"),
         std::numeric_limits<int64_t>::min(), std::numeric_limits<int32_t>::min(), true, -1e23},
        {"text zeros then digit", CValue::Text("007"), 7, 7, true, 7.0},
        {"text zero", CValue::Text("000"), 0, 0, false, 0.0},
        {"YES", CValue::Text("YES"), 0, 0, true, 0.0},
        {"true text", CValue::Text("true"), 0, 0, true, 0.0},
        {"no text", CValue::Text("no"), 0, 0, false, 0.0},
        {"decimal text", CValue::Text("12.346x"), 12, 12, true, 12.346},
        {"exponent text", CValue::Text("1.5e2"), 1, 1, true, 150.0},
        {"dot only", CValue::Text("."), 0, 0, false, 0.0},
        {"leading dot", CValue::Text(".25"), 0, 0, false, 0.25},
        {"empty text", CValue::Text(""), 0, 0, false, 0.0},
        {"array", CValue::Array(), 0, 0, false, 0.0},
    };
    for (const EntryCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(qimcfg::EntryInteger(c.value), c.nInteger);
        EXPECT_EQ(qimcfg::EntryInt32(c.value), c.nInt32);
        EXPECT_EQ(qimcfg::EntryBool(c.value), c.bBool);
        const double fFloat = qimcfg::EntryFloat(c.value);
        // NaN compares unequal to everything, itself included, so this row needs its own check.
        if (std::isnan(c.fFloat)) {
            EXPECT_TRUE(std::isnan(fFloat));
        } else {
            EXPECT_DOUBLE_EQ(fFloat, c.fFloat);
        }
    }
}

TEST(ConfigValues, PlistFilesReadOnlyTheWantedRoot) {
    ScratchDir dir;
    CValue dict = CValue::Dictionary();
    dict.Set("a", CValue::Integer(1));
    ASSERT_TRUE(qimcfg::WritePlistFile(dir / "a.plist", dict));

    const auto read = qimcfg::ReadPlistFile(dir / "a.plist", ValueKind::kDictionary);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, dict);
    // The file is the one just read successfully; only the requested root kind differs, and that
    // alone must give no value.
    EXPECT_FALSE(qimcfg::ReadPlistFile(dir / "a.plist", ValueKind::kArray).has_value());
    EXPECT_FALSE(qimcfg::ReadPlistFile(dir / "missing.plist", ValueKind::kDictionary).has_value());

    ASSERT_TRUE(qimcfg::WriteFileAtomic(dir / "bad.plist", "not a list"));
    EXPECT_FALSE(qimcfg::ReadPlistFile(dir / "bad.plist", ValueKind::kDictionary).has_value());
    // A binary list is not read.
    ASSERT_TRUE(qimcfg::WriteFileAtomic(dir / "bin.plist",
                                        std::string("bplist00\xd0\x08\0\0\0\0\0\0", 16)));
    EXPECT_FALSE(qimcfg::ReadPlistFile(dir / "bin.plist", ValueKind::kDictionary).has_value());
}

TEST(ConfigValues, FailedWriteKeepsTheOldFile) {
    ScratchDir dir;
    ASSERT_TRUE(qimcfg::WriteFileAtomic(dir / "f", "old"));
    // A value a property list cannot carry is refused before the file is touched.
    CValue bad = CValue::Dictionary();
    // The root is a valid dictionary, so the refusal has to come from looking at the entries
    // inside it.
    bad.Set("k", CValue());
    EXPECT_FALSE(qimcfg::WritePlistFile(dir / "f", bad));
    EXPECT_EQ(ScratchDir::Read(dir / "f"), "old");
    // Missing parent folders make the write fail; they are not created on the way.
    EXPECT_FALSE(qimcfg::WriteFileAtomic(dir / "no/such/folder/f", "x"));
}

}  // namespace
