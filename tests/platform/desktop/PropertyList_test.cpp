/*
 * Checks the property list reader and writer against each other and against Python's plistlib.
 * Fixture files give the reader lists it did not write itself, and a table of broken texts shows
 * that a failed read leaves a null value. EveryKind builds one value that the writer tests share:
 * it is read back by our reader and then printed by a Python script, so an error made alike in
 * both reader and writer would still show.
 */
#include "platform/desktop/PropertyList.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/support/ScratchDir.h"

namespace {

using platform::CValue;
using platform::ValueKind;

std::string Fixture(const char* pszName) {
    return ScratchDir::Read(std::string(QIM_PLIST_FIXTURES) + "/" + pszName);
}

TEST(ReadPropertyList, ReadsWhatPlistlibWrote) {
    CValue v;
    ASSERT_TRUE(platform::ReadPropertyList(Fixture("every_kind.plist"), &v));
    ASSERT_TRUE(v.IsDictionary());
    // Keys in the file's order.
    const char* kKeys[] = {"text", "empty", "integer", "large", "real",   "whole",    "yes",
                           "no",   "data",  "date",    "list",  "nested", "emptylist"};
    // Stops here on a wrong count, so that the loop does not ask for keys past the end.
    ASSERT_EQ(v.Count(), std::size(kKeys));
    for (size_t i = 0; i < std::size(kKeys); ++i)
        EXPECT_EQ(v.KeyAt(i), kKeys[i]);
    EXPECT_EQ(v.Get("text").AsText(), "\xE4\xB8\xAD\xE6\x96\x87 & <tags> \"quoted\"");
    EXPECT_EQ(v.Get("empty").Kind(), ValueKind::kText);
    EXPECT_EQ(v.Get("integer").AsInteger(), -42);
    // The largest value that fits; the malformed cases below hold the next one up, which must be
    // refused and not wrapped.
    EXPECT_EQ(v.Get("large").AsInteger(), INT64_MAX);
    // Compared exactly: the parsed text has to give the same double as the literal.
    EXPECT_EQ(v.Get("real").AsReal(), 0.1);
    // A real with no fraction stays a real and does not turn into an integer.
    EXPECT_EQ(v.Get("whole").Kind(), ValueKind::kReal);
    EXPECT_TRUE(v.Get("yes").AsBool());
    EXPECT_EQ(v.Get("no").Kind(), ValueKind::kBool);
    EXPECT_EQ(v.Get("data").Kind(), ValueKind::kBytes);
    // The length is given because the data starts with a zero byte: 4 bytes plus the 7 of "
    // binary" make 11.
    EXPECT_EQ(v.Get("data").AsText(), std::string("\x00\x01\xFE\xFF binary", 11));
    EXPECT_EQ(v.Get("date").AsText(), "2024-02-29T12:30:05Z");
    const CValue& list = v.Get("list");
    ASSERT_EQ(list.Count(), 4u);
    EXPECT_EQ(list.At(2).At(0).AsReal(), 3.5);
    EXPECT_TRUE(list.At(3).IsDictionary());
    EXPECT_EQ(v.Get("nested").Get("inner").Get("deep").At(0).AsText(), "x");
    EXPECT_TRUE(v.Get("emptylist").IsArray());

    // Reads into the value that still holds the dictionary, so the count also shows that the old
    // content is replaced.
    ASSERT_TRUE(platform::ReadPropertyList(Fixture("top_array.plist"), &v));
    EXPECT_EQ(v.Count(), 3u);
}

TEST(ReadPropertyList, BinaryOrMalformedListsReadAsNothing) {
    const std::string cases[] = {
        Fixture("every_kind_binary.plist"),
        "",
        "not xml",
        "<plist><dict><key>a</key></dict></plist>",                            // key without value
        "<plist><dict><string>a</string><integer>1</integer></dict></plist>",  // no key
        "<plist><unknown/></plist>",
        "<plist><integer>12x</integer></plist>",
        "<plist><integer>9223372036854775808</integer></plist>",  // beyond 64 bits
        "<plist><real>1.5e</real></plist>",
        "<plist><array>loose text<string>a</string></array></plist>",
        "<plist><string>a</string><string>b</string></plist>",  // two values
        "<plist></plist>",
    };
    for (const std::string& text : cases) {
        // Begins as an integer, so the null afterwards can come only from the failed read.
        CValue v = CValue::Integer(1);
        EXPECT_FALSE(platform::ReadPropertyList(text, &v)) << text;
        EXPECT_TRUE(v.IsNull());
    }
    CValue v;
    // The lower limit is accepted, as are blanks around a number and hexadecimal: 0x1F is 31.
    ASSERT_TRUE(platform::ReadPropertyList(
        "<plist><array><integer>-9223372036854775808</integer><integer> 0x1F </integer>"
        "<dict><key>k</key><true/><key>k</key><false/></dict></array></plist>",
        &v));
    EXPECT_EQ(v.At(0).AsInteger(), INT64_MIN);
    EXPECT_EQ(v.At(1).AsInteger(), 31);
    ASSERT_EQ(v.At(2).Count(), 1u);  // the last of duplicate keys wins
    EXPECT_FALSE(v.At(2).Get("k").AsBool());
}

// The values are chosen to break a careless writer. A bare carriage return would come back as a
// line feed, because XML parsers normalise line ends, and "]]>" may not stand unescaped in text.
// The order of the Set calls matters, as the Python test expects the keys in it.
CValue EveryKind() {
    CValue v = CValue::Dictionary();
    v.Set("text", CValue::Text("\xE4\xB8\xAD <&> ]]> \"q\" line\r\nbreak\ttab"));
    v.Set("int", CValue::Integer(INT64_MIN));
    v.Set("real", CValue::Real(0.1));
    v.Set("single", CValue::Single(0.1f));
    v.Set("bool", CValue::Bool(true));
    v.Set("bytes", CValue::Bytes(std::string("\x00\xFF", 2)));
    CValue list = CValue::Array();
    list.Append(CValue::Array());
    list.Append(CValue::Dictionary());
    list.Append(CValue::Text(""));
    v.Set("list", list);
    return v;
}

TEST(WritePropertyList, WritesWhatItReadsBack) {
    CValue value = EveryKind();
    std::string text;
    ASSERT_TRUE(platform::WritePropertyList(value, &text));
    CValue back;
    ASSERT_TRUE(platform::ReadPropertyList(text, &back));
    EXPECT_EQ(back, value);
    // The float nearest 0.1 widens to about 0.10000000149, so a value written as plain 0.1 would
    // fail.
    EXPECT_EQ(back.Get("single").AsReal(), static_cast<double>(0.1f));
}

TEST(WritePropertyList, RefusesWhatListsCannotHold) {
    CValue withNull = CValue::Array();
    withNull.Append(CValue());
    // A null is refused at the top and inside an array; XML 1.0 has no place for the control
    // character 7, and the byte 0xFF does not occur in UTF-8.
    const CValue cases[] = {CValue(), withNull, CValue::Text("bell\x07"), CValue::Text("\xFF")};
    for (const CValue& value : cases) {
        // On failure the output must be emptied, not left with its old text or a half-written
        // list.
        std::string text = "stale";
        std::string reason;
        EXPECT_FALSE(platform::WritePropertyList(value, &text, &reason));
        EXPECT_EQ(text, "");
        EXPECT_FALSE(reason.empty());
    }
}

TEST(WritePropertyList, PlistlibReadsTheWritersOutput) {
    std::string text;
    ASSERT_TRUE(platform::WritePropertyList(EveryKind(), &text));
    ScratchDir dir;
    ASSERT_TRUE(ScratchDir::Write(dir / "ours.plist", text));
    // plistlib loads the file; its view is printed in a canonical form.
    std::string script =
        "import plistlib, sys\n"
        "v = plistlib.load(open(sys.argv[1], 'rb'))\n"
        "def show(x):\n"
        "    if isinstance(x, dict): return '{' + ','.join(k + ':' + show(x[k]) for k in x) + '}'\n"
        "    if isinstance(x, list): return '[' + ','.join(show(e) for e in x) + ']'\n"
        "    if isinstance(x, bytes): return 'b' + x.hex()\n"
        "    return type(x).__name__ + '=' + repr(x)\n"
        "print(show(v))\n";
    ASSERT_TRUE(ScratchDir::Write(dir / "show.py", script));
    std::string command = "/usr/bin/python3 " + dir.Path() + "show.py " + dir.Path() + "ours.plist";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[4096];
    size_t n;
    // Reads until the script closes its output, which has to happen before pclose waits for it to
    // end.
    while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        output.append(buffer, n);
    // An exception in plistlib ends Python with a non-zero status and is caught here, before the
    // text is compared.
    ASSERT_EQ(pclose(pipe), 0) << output;
    // Scalars other than bytes appear as type=repr, so a boolean read as an integer would show.
    // The doubled backslashes are repr's own escapes for the carriage return, line feed and tab.
    EXPECT_EQ(output,
              "{text:str='\xE4\xB8\xAD <&> ]]> \"q\" line\\r\\nbreak\\ttab',"
              "int:int=-9223372036854775808,real:float=0.1,single:float=0.10000000149011612,bool:"
              "bool=True,"
              "bytes:b00ff,list:[[],{},str='']}\n");
}

}  // namespace
