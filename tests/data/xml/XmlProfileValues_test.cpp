/*
 * Checks how a CXMLProfileSection moves typed values between variables and the attributes of an
 * XML element. One Exchange call serves both directions: the CXMLProfile behind the section
 * decides whether it loads or stores, and its flags decide what becomes of a value equal to its
 * default. The fixture keeps a storing and a loading context over one document, so a test can
 * write through the first, look at the raw attribute text and read it back through the second.
 * Absent values come from an optional defaults document first and then from the default in the
 * call.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "base/clib/DateTime.h"
#include "data/xml/XmlProfile.h"
#include "tests/data/xml/XmlTestUtil.h"

using xmltest::Dump;
using xmltest::Load;

namespace {

// A document, a storing and a loading context over it, and the root section.
class ProfileValues : public ::testing::Test {
protected:
    // Reads the raw attribute past the profile layer, so a test sees the exact text written; null
    // means that the attribute is absent.
    const char* Stored(const char* pszName) {
        return m_xml.GetAttribute(m_xml.GetRootItem(), pszName);
    }
    // Places raw text in the document, including texts that storing would not produce, to see what
    // loading makes of them.
    void Set(const char* pszName, const char* pszText) {
        m_xml.SetAttribute(m_xml.GetRootItem(), pszName, pszText);
    }
    // Sets the flags of the one storing context on every call, so a call without an argument also
    // clears the flags of an earlier one.
    CXMLProfileSection Storing(DWORD dwFlags = 0) {
        m_store.SetFlags(dwFlags);
        return CXMLProfileSection(&m_store);
    }
    CXMLProfileSection Loading(DWORD dwFlags = 0) {
        m_load.SetFlags(dwFlags);
        return CXMLProfileSection(&m_load);
    }

    // Members are built in the order of declaration and destroyed in reverse, so the document
    // exists before the two contexts that point to it and outlives them.
    CXML m_xml{"ROOT", 936};
    CXMLProfile m_store{&m_xml, false, 0};
    CXMLProfile m_load{&m_xml, true, 0};
};

TEST_F(ProfileValues, DefaultMarkerModes) {
    // The value equals the default of 5 in the first three calls: it is stored as a marker, then
    // removed, then written as a plain number, depending on the flags.
    LONG n = 5;
    EXPECT_TRUE(Storing(XPF_MARK_DEFAULTS).ExchangeLong("v", &n, 5));
    EXPECT_STREQ(Stored("v"), "[default]");
    EXPECT_TRUE(Storing(XPF_OMIT_DEFAULTS).ExchangeLong("v", &n, 5));
    // Omitting also deletes an attribute that is already there, here the marker from the step
    // before.
    EXPECT_EQ(Stored("v"), nullptr);
    EXPECT_TRUE(Storing(0).ExchangeLong("v", &n, 5));
    EXPECT_STREQ(Stored("v"), "5");
    n = 6;
    EXPECT_TRUE(Storing(XPF_MARK_DEFAULTS).ExchangeLong("v", &n, 5));
    EXPECT_STREQ(Stored("v"), "6");

    Set("v", "[DEFAULT]");
    // With either flag bit the marker counts as absent, whatever its case: the call returns false
    // and delivers the default 7.
    for (DWORD dwFlags : {1u, 2u}) {
        LONG r = 0;
        EXPECT_FALSE(Loading(dwFlags).ExchangeLong("v", &r, 7));
        EXPECT_EQ(r, 7);
    }
    LONG r = 9;
    // Without flags the marker is ordinary text. It is present, so the call succeeds, but it holds
    // no number and gives 0, not the default 7.
    EXPECT_TRUE(Loading(0).ExchangeLong("v", &r, 7));
    EXPECT_EQ(r, 0);
    char buf[16];
    EXPECT_TRUE(Loading(0).ReadString("v", buf, sizeof(buf), "d"));
    EXPECT_STREQ(buf, "[DEFAULT]");
    // WriteDefault does nothing without a default mode.
    EXPECT_FALSE(Storing(0).WriteDefault("v"));
    EXPECT_TRUE(Storing(XPF_MARK_DEFAULTS).WriteDefault("w"));
    EXPECT_STREQ(Stored("w"), "[default]");
}

TEST_F(ProfileValues, IntegerKinds) {
    struct {
        const char* kind;
        // The text depends on the kind and not just on the bits: 0xFFFFFFFF becomes "-1" as ulong
        // but "4294967295" as uint and dword.
        const char* stored;
    } expected[] = {{"byte", "255"},
                    {"char", "-1"},
                    {"ulong", "-1"},
                    {"uint", "4294967295"},
                    {"dword", "4294967295"},
                    {"ll", "-5"},
                    {"ull", "18446744073709551615"},
                    {"word", "65535"},
                    {"short", "-32768"},
                    {"ptrsized", "18446744073709551615"}};
    CXMLProfileSection s = Storing();
    BYTE b = 255;
    signed char c = -1;
    ULONG ul = 0xFFFFFFFF;
    UINT ui = 0xFFFFFFFF;
    DWORD dw = 0xFFFFFFFF;
    LONGLONG ll = -5;
    ULONGLONG ull = UINT64_MAX;
    WORD w = 65535;
    short sh = -32768;
    DWORD_PTR dp = UINT64_MAX;
    EXPECT_TRUE(s.ExchangeByte("byte", &b, 0));
    EXPECT_TRUE(s.ExchangeChar("char", &c, 0));
    EXPECT_TRUE(s.ExchangeULong("ulong", &ul, 0));
    EXPECT_TRUE(s.ExchangeUInt("uint", &ui, 0));
    EXPECT_TRUE(s.ExchangeDWord("dword", &dw, 0));
    EXPECT_TRUE(s.ExchangeLongLong("ll", &ll, 0));
    EXPECT_TRUE(s.ExchangeULongLong("ull", &ull, 0));
    EXPECT_TRUE(s.ExchangeWord("word", &w, 0));
    EXPECT_TRUE(s.ExchangeShort("short", &sh, 0));
    EXPECT_TRUE(s.ExchangeULongPtr("ptrsized", &dp, 0));
    for (const auto& e : expected)
        EXPECT_STREQ(Stored(e.kind), e.stored) << e.kind;

    CXMLProfileSection l = Loading();
    // The variables are cleared and the loads pass 1 as default, so neither an untouched variable
    // nor a default can pass for the stored value.
    b = 0, c = 0, ul = 0, ui = 0, ll = 0, ull = 0, w = 0, sh = 0, dp = 0;
    EXPECT_TRUE(l.ExchangeByte("byte", &b, 1));
    EXPECT_TRUE(l.ExchangeChar("char", &c, 1));
    EXPECT_TRUE(l.ExchangeULong("ulong", &ul, 1));
    EXPECT_TRUE(l.ExchangeUInt("uint", &ui, 1));
    EXPECT_TRUE(l.ExchangeLongLong("ll", &ll, 1));
    EXPECT_TRUE(l.ExchangeULongLong("ull", &ull, 1));
    EXPECT_TRUE(l.ExchangeWord("word", &w, 1));
    EXPECT_TRUE(l.ExchangeShort("short", &sh, 1));
    EXPECT_TRUE(l.ExchangeULongPtr("ptrsized", &dp, 1));
    EXPECT_EQ(b, 255);
    EXPECT_EQ(c, -1);
    EXPECT_EQ(ul, 0xFFFFFFFFu);
    EXPECT_EQ(ui, 0xFFFFFFFFu);
    EXPECT_EQ(ll, -5);
    EXPECT_EQ(ull, UINT64_MAX);
    EXPECT_EQ(w, 65535);
    EXPECT_EQ(sh, -32768);
    EXPECT_EQ(dp, UINT64_MAX);

    Set("hex", "0xff");
    EXPECT_EQ(l.GetByte("hex", 0), 255);
    EXPECT_EQ(l.GetUInt("hex", 0), 255u);
    Set("big", "300");
    // 300 is 0x12C; its low eight bits are 0x2C, which is 44.
    EXPECT_EQ(l.GetByte("big", 0), 44);  // the low bits
    Set("junk", "abc");
    // The default stands in for an absent value, not for an unreadable one, which gives 0.
    EXPECT_EQ(l.GetInt("junk", 9), 0);
    EXPECT_EQ(l.GetInt("absent", 9), 9);
    int64_t i64 = 0;
    // The false result says that nothing was found, yet the variable still receives the default.
    EXPECT_FALSE(l.ReadInt64("absent", &i64, -3));
    EXPECT_EQ(i64, -3);
}

TEST_F(ProfileValues, OtherKinds) {
    CXMLProfileSection s = Storing();
    bool bYes = true;
    double d = 1.5;
    float f = 0.25f;
    time_t tm = clibMakeTime(2023, 12, 31, 23, 59, 58);
    // In a COLORREF red is the lowest byte: 0x30 red, 0x20 green, 0x10 blue. The text puts red
    // first, hence "302010".
    COLORREF cr = 0x00102030;
    // Sixteen bytes become 32 uppercase hex digits, two for each byte in memory order.
    clibBin16 bin = {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 255}};
    // The fields are left 1, top 2, right 3, bottom 4, but the text is "1,3,2,4": left, right,
    // top, bottom. Reading has to use the same order.
    RECT rc = {1, 2, 3, 4};
    POINT pt = {-1, 2};
    SIZE sz = {640, 480};
    // Any address will do, since the test compares the pointer but does not follow it.
    void* p = &s;
    s.ExchangeBool("bool", &bYes, false);
    s.ExchangeDouble("double", &d, 0);
    s.ExchangeFloat("float", &f, 0);
    s.ExchangeTime("time", &tm, 0);
    s.ExchangeColor("color", &cr, 0);
    s.ExchangeBin16("bin", &bin, clibBin16{});
    s.ExchangeRect("rect", &rc, RECT{});
    s.ExchangePoint("point", &pt, POINT{});
    s.ExchangeSize("size", &sz, SIZE{});
    s.ExchangePtr("ptr", &p, nullptr);
    EXPECT_STREQ(Stored("bool"), "YES");
    EXPECT_STREQ(Stored("double"), "1.500000");
    EXPECT_STREQ(Stored("float"), "0.250000");
    EXPECT_STREQ(Stored("time"), "2023-12-31 23:59:58");
    EXPECT_STREQ(Stored("color"), "302010");
    EXPECT_STREQ(Stored("bin"), "000102030405060708090A0B0C0D0EFF");
    EXPECT_STREQ(Stored("rect"), "1,3,2,4");
    EXPECT_STREQ(Stored("point"), "-1,2");
    EXPECT_STREQ(Stored("size"), "640,480");

    CXMLProfileSection l = Loading();
    bool bBack = false;
    double dBack = 0;
    float fBack = 0;
    time_t tmBack = 0;
    COLORREF crBack = 0;
    clibBin16 binBack = {};
    RECT rcBack = {};
    POINT ptBack = {};
    SIZE szBack = {};
    void* pBack = nullptr;
    l.ExchangeBool("bool", &bBack, false);
    l.ExchangeDouble("double", &dBack, 0);
    l.ExchangeFloat("float", &fBack, 0);
    l.ExchangeTime("time", &tmBack, 0);
    l.ExchangeColor("color", &crBack, 0);
    l.ExchangeBin16("bin", &binBack, clibBin16{});
    l.ExchangeRect("rect", &rcBack, RECT{});
    l.ExchangePoint("point", &ptBack, POINT{});
    l.ExchangeSize("size", &szBack, SIZE{});
    l.ExchangePtr("ptr", &pBack, nullptr);
    EXPECT_TRUE(bBack);
    EXPECT_DOUBLE_EQ(dBack, 1.5);
    EXPECT_FLOAT_EQ(fBack, 0.25f);
    EXPECT_EQ(tmBack, tm);
    EXPECT_EQ(crBack, cr);
    EXPECT_EQ(0, std::memcmp(&binBack, &bin, sizeof(bin)));
    EXPECT_EQ(0, std::memcmp(&rcBack, &rc, sizeof(rc)));
    EXPECT_EQ(ptBack.x, -1);
    EXPECT_EQ(szBack.cy, 480);
    EXPECT_EQ(pBack, p);  // pointers read back what they write

    struct {
        const char* text;
        bool value;
    } bools[] = {{"TRUE", true}, {"true", true}, {"Yes", true}, {"1", true},
                 {"on", false},  {"0", false},   {"", false}};
    for (const auto& c : bools) {
        Set("b", c.text);
        // The default passed is the opposite of the expected value, so a match proves that the
        // text decided. Unknown words such as "on" and an empty text give false, not the default.
        EXPECT_EQ(l.GetBool("b", !c.value), c.value) << c.text;
    }
    // The default ends in 255, so a 0 in the last byte shows that the default was not used for the
    // malformed text.
    Set("bin", "0102");
    EXPECT_EQ(l.GetBin16("bin", bin).bytes[15], 0);  // anything but 32 digits is all zero

    // A not-a-number never equals its default: it is always written out.
    double dNan = std::numeric_limits<double>::quiet_NaN();
    Storing(XPF_OMIT_DEFAULTS).ExchangeDouble("nan", &dNan, dNan);
    EXPECT_NE(Stored("nan"), nullptr);
    // An equal copy as default makes the store delete the "rect" attribute written earlier in this
    // test.
    RECT rcDefault = rc;
    Storing(XPF_OMIT_DEFAULTS).ExchangeRect("rect", &rc, rcDefault);
    EXPECT_EQ(Stored("rect"), nullptr);
}

TEST_F(ProfileValues, Strings) {
    char buf[4];
    // Four bytes hold three characters and the terminator, so "dflt" arrives as "dfl". The default
    // is copied although the call returns false.
    EXPECT_FALSE(Loading().ExchangeString("s", buf, sizeof(buf), "dflt"));
    EXPECT_STREQ(buf, "dfl");
    Set("s", "longer");
    // Cutting the text to the buffer is not a failure: "longer" becomes "lon" and the call still
    // returns true.
    EXPECT_TRUE(Loading().ExchangeString("s", buf, sizeof(buf), "d"));
    EXPECT_STREQ(buf, "lon");
    char big[64];
    EXPECT_STREQ(Loading().GetString("s", big, sizeof(big), "d"), "longer");
    EXPECT_STREQ(Loading().GetString("none", big, sizeof(big), "d"), "d");
    EXPECT_TRUE(Loading().ReadText("s", big, sizeof(big), nullptr));
    // A missing value with a null default empties the buffer, which held "longer" until here.
    EXPECT_FALSE(Loading().ReadText("none", big, sizeof(big), nullptr));
    EXPECT_STREQ(big, "");

    char value[] = "Abc";
    EXPECT_TRUE(Storing(XPF_OMIT_DEFAULTS).ExchangeString("t", value, sizeof(value), "abc"));
    EXPECT_STREQ(Stored("t"), "Abc");  // strings compare with regard to case
    EXPECT_TRUE(Storing(XPF_OMIT_DEFAULTS).ExchangeString("t", value, sizeof(value), "Abc"));
    EXPECT_EQ(Stored("t"), nullptr);
    char empty[] = "";
    // A null default counts as an empty string, so the empty value equals it and is marked.
    EXPECT_TRUE(Storing(XPF_MARK_DEFAULTS).ExchangeString("e", empty, 1, nullptr));
    EXPECT_STREQ(Stored("e"), "[default]");
    std::string longText(10000, 'x');
    EXPECT_TRUE(Storing().WriteString("long", longText.c_str()));
    EXPECT_EQ(std::string(Stored("long")), longText);
    // Names ignore case.
    EXPECT_TRUE(Storing().WriteString("VALUE", "v"));
    EXPECT_STREQ(Loading().GetString("value", big, sizeof(big), "d"), "v");
}

TEST_F(ProfileValues, DefaultsDocument) {
    CXML defaults("ROOT", 936);
    ASSERT_TRUE(Load(defaults, "<d><Main n='9' s='text' m='[default]'><Sub k='4'/></Main></d>"));
    ASSERT_TRUE(Load(m_xml, "<x><Main/></x>"));
    CXMLProfile px(&m_xml, true, XPF_OMIT_DEFAULTS);
    // Ties the root section of m_xml to the "Main" element of the defaults document, although
    // their names differ.
    px.SetDefaults(&defaults, "Main");
    CXMLProfileSection root(&px);
    LONG n = 0;
    // A value from the defaults document counts as found: the call returns true and 9 wins over
    // the argument 1.
    EXPECT_TRUE(root.ReadLong("n", &n, 1));
    EXPECT_EQ(n, 9);
    EXPECT_EQ(root.GetDefaultLong("n", 1), 9);
    EXPECT_EQ(root.GetDefaultLong("none", 1), 1);
    char buf[16];
    EXPECT_STREQ(root.GetString("s", buf, sizeof(buf), "d"), "text");
    EXPECT_STREQ(root.GetDefaultString("s", "d"), "text");
    // A marker in the defaults document counts as absent as well.
    EXPECT_FALSE(root.ReadString("m", buf, sizeof(buf), "dd"));
    EXPECT_STREQ(buf, "dd");
    CXMLProfileSection sub(root, "Sub", 2);
    // "Sub" does not exist in m_xml, so the section is invalid, but it still follows the defaults
    // document down to "Main/Sub" and reads 4.
    EXPECT_FALSE(sub.IsValid());
    EXPECT_EQ(sub.GetLong("k", 0), 4);

    // Storing a value equal to the defaults document's removes it.
    px.SetLoading(false);
    root = CXMLProfileSection(&px);
    // The old value 3 makes the removal visible. The variable's 9 equals the defaults document's
    // value, which takes precedence over the argument 1, so the attribute goes.
    m_xml.SetAttribute(root.GetItem(), "n", "3");
    n = 9;
    EXPECT_TRUE(root.ExchangeLong("n", &n, 1));
    EXPECT_EQ(m_xml.GetAttribute(root.GetItem(), "n"), nullptr);
    // Without a defaults document the argument of the call counts again.
    px.SetDefaults(nullptr, nullptr);
    EXPECT_EQ(root.GetDefaultLong("n", 1), 1);
}

TEST_F(ProfileValues, ChildValuesAndFields) {
    ASSERT_TRUE(Load(m_xml, "<r><Host Val='h1' port='80'><Item Val='i'/></Host></r>"));
    CXMLProfileSection l = Loading();
    char buf[16];
    // A null value name means the attribute "Val".
    EXPECT_TRUE(l.ReadChildString("Host", nullptr, buf, sizeof(buf), "d"));
    EXPECT_STREQ(buf, "h1");
    int nPort = 0;
    EXPECT_TRUE(l.ReadChildInt("host", "PORT", &nPort, 0));
    EXPECT_EQ(nPort, 80);
    EXPECT_FALSE(l.ReadChildInt("Missing", nullptr, &nPort, 5));
    EXPECT_EQ(nPort, 5);
    // This form goes down two levels, to "Host/Item", and reads "Val" there.
    EXPECT_TRUE(l.ReadChildItemString("Host", "Item", buf, sizeof(buf), "d"));
    EXPECT_STREQ(buf, "i");
    // Loading never creates.
    EXPECT_EQ(Dump(m_xml), "L:r(L:Host{Val=h1,port=80}(E:Item{Val=i}))");

    CXMLProfileSection s = Storing();
    // While storing even a read creates the child element.
    EXPECT_FALSE(s.ReadChildInt("New", nullptr, &nPort, 0));
    EXPECT_NE(m_xml.FindByPath("r/New"), nullptr);
    EXPECT_TRUE(s.WriteChildLong("Host", "port", 8080));
    EXPECT_TRUE(s.WriteChildItemBool("Host", "Flag", true));
    // Both levels are missing here and are created on the way to the value.
    EXPECT_TRUE(s.WriteChildItemString("List", "Entry", "e"));
    EXPECT_TRUE(s.WriteChildString("Name", nullptr, "n"));
    EXPECT_TRUE(s.WriteFieldInt(3, 7));
    EXPECT_TRUE(s.WriteFieldString(0, "f0"));
    // Numbered fields are attributes named "F" plus the number, so field 3 is "F3".
    EXPECT_STREQ(Stored("F3"), "7");
    EXPECT_STREQ(Stored("F0"), "f0");
    int nField = 0;
    // The loading section was taken before these writes, yet sees them, because both contexts work
    // on the same document.
    EXPECT_TRUE(l.ReadFieldInt(3, &nField, 0));
    EXPECT_EQ(nField, 7);
    EXPECT_TRUE(l.ReadFieldString(0, buf, sizeof(buf), ""));
    EXPECT_STREQ(buf, "f0");
    EXPECT_STREQ(m_xml.GetAttributeByPath("//Host", "port"), "8080");
    EXPECT_STREQ(m_xml.GetAttributeByPath("//Host/Flag", "Val"), "YES");
    EXPECT_STREQ(m_xml.GetAttributeByPath("//List/Entry", "Val"), "e");
    EXPECT_STREQ(m_xml.GetAttributeByPath("//Name", "Val"), "n");
    bool bFlag = false;
    EXPECT_TRUE(l.ReadChildItemBool("Host", "Flag", &bFlag, false));
    EXPECT_TRUE(bFlag);
    // Writing on a missing element writes nothing.
    CXMLProfileSection missing(&m_load, "None", 2);
    EXPECT_FALSE(missing.WriteInt("a", 1));
}

}  // namespace
