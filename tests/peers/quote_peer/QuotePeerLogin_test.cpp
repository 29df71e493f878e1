// quote_peer's quote-login answers without the process: which scenario lines
// are taken, the pages a list of securities gives, the files in parts with
// their digests, and the malformed variants; read back with the tests' own
// readers at the tables' offsets.
#include "tests/peers/quote_peer/QuotePeerLogin.h"

#include <gtest/gtest.h>

#include "tests/peers/common/TestBytes.h"
#include "tests/peers/quote_peer/QuotePeerScript.h"

namespace {

using namespace testbytes;
using quotepeer::LoginScenario;

// Splits the line as the peer does and hands the words to Apply. When given, pWhy is overwritten
// whether the line was taken or not, so a reason from an earlier line cannot linger in it.
bool Line(LoginScenario* p, const std::string& line, std::string* pWhy = nullptr) {
    std::string why;
    const bool bOk = p->Apply(quotepeer::SplitWords(line), &why);
    if (pWhy != nullptr) *pWhy = why;
    return bOk;
}

// Lays out the 15 bytes of a 4682 request: the function in the first two, the market in byte 2,
// the offset from byte 3 and the wanted count from byte 7, with the last four left zero. The
// offset counts records, not bytes.
std::string PageRequest(uint8_t nMarket, uint32_t nOffset, uint32_t nWanted) {
    std::string r(15, '\0');
    PutU16(&r, 0, 4682);
    r[2] = static_cast<char>(nMarket);
    PutU32(&r, 3, nOffset);
    PutU32(&r, 7, nWanted);
    return r;
}

// The 9205 request has no market, and its wanted count is 16 bits wide, so 0xFFFF is the most a
// caller can ask for. Its 8 bytes against the 15 of PageRequest are what a later test tells the
// two functions apart by.
std::string SfPageRequest(uint32_t nOffset, uint16_t nWanted) {
    std::string r(8, '\0');
    PutU16(&r, 0, 9205);
    PutU32(&r, 2, nOffset);
    PutU16(&r, 6, nWanted);
    return r;
}

// The name is written over the zeros from byte 6, so the request stays at 106 bytes as long as the
// name has at most 100 characters. A longer one would lengthen the string, and one of 100 would
// leave no terminating zero.
std::string LoginInfoRequest(const std::string& name) {
    std::string r(106, '\0');
    PutU16(&r, 0, 4629);
    r.replace(6, name.size(), name);
    return r;
}

// Same idea as LoginInfoRequest, but the name starts at byte 14, behind the byte offset (at 6) and
// the wanted bytes (at 10). That again leaves 100 bytes for it in the 114.
std::string PartRequest(const std::string& name, uint32_t nOffset, uint32_t nWanted) {
    std::string r(114, '\0');
    PutU16(&r, 0, 4631);
    PutU16(&r, 2, 1);
    PutU32(&r, 6, nOffset);
    PutU32(&r, 10, nWanted);
    r.replace(14, name.size(), name);
    return r;
}

// Takes the function from the request's own first two bytes, so the two arguments of Answer cannot
// disagree. A refusal is only recorded as a failure and the body is still returned, so callers
// check its size before relying on its fields.
std::string LoginAnswer(LoginScenario* p, const std::string& request) {
    std::string body;
    EXPECT_TRUE(p->Answer(U16At(request, 0), request, &body));
    return body;
}

TEST(QuotePeerLogin, LinesAreTakenOrRefusedWithTheirReason) {
    // Several refused values sit just past a limit: 67108865 is 64 MiB plus one, 256 is one more
    // than a byte holds, hex=abc has an odd number of digits, and ten codes from 999995 would end
    // at 1000004, which no longer has six digits.
    struct Case {
        const char* pszLine;
        const char* pszError;  // null: taken
    } const cases[] = {
        {"base result=1 major=7 minor=5 forced=0 date=20261215 time=93000 day=0", nullptr},
        {"base error=-3 sz=0 sh=-1", nullptr},
        {"base result=256", "bad word result=256"},
        {"base colour=2", "bad word colour=2"},
        {"base date=x", "bad word date=x"},
        {"security 0 000001 平安 spell=PA", nullptr},
        {"security 2 000001 x", "bad security"},
        {"security 0 000001", "bad security"},
        {"security 0 000001 x colour=1", "bad word colour=1"},
        {"securities 1 600 from=600000", nullptr},
        {"securities 1 -1", "bad count -1"},
        {"securities 0 10 from=999995", "codes beyond 999999"},
        {"sfsecurity 00700 腾讯 big=3 setcode=31 unit=100 rate=4294967295 updown=-5", nullptr},
        {"sfsecurity 00700 x updown=200", "bad word updown=200"},
        {"sfsecurities 123 setcode=47", nullptr},
        {"sfsecurities 5 big=1", "bad word big=1"},
        {"page 4682 count=9999", nullptr},
        {"page 9205 at=500 empty", nullptr},
        {"page 4650 empty", "bad page"},
        {"page 4682 at=-1", "bad word at=-1"},
        {"file qimbase/hspy.dat size=45000 digest=upper parterror=2 partlen=+100", nullptr},
        {"file timecfg.ini text=abc length=2147483647 digest=nozero partlen=-1", nullptr},
        {"file x size=67108865", "bad word size=67108865"},
        {"file x hex=abc", "bad word hex=abc"},
        {"file x parterror=0", "bad word parterror=0"},
        {"file x flag=256", "bad word flag=256"},
        {"file", "bad file"},
    };
    // One scenario takes all the lines in turn, so those taken earlier are still in force when a
    // later one is judged.
    LoginScenario login;
    for (const Case& c : cases) {
        std::string why;
        EXPECT_EQ(Line(&login, c.pszLine, &why), c.pszError == nullptr) << c.pszLine;
        // The reason is compared only for refused lines, and in full, so rewording an error
        // message in Apply means changing the table too.
        if (c.pszError != nullptr) {
            EXPECT_EQ(why, c.pszError) << c.pszLine;
        }
    }
    // The verbs go to the login from the scenario and its commands.
    quotepeer::Scenario scenario;
    std::string why;
    // The second argument is true, as the peer passes it for a line from its standard input.
    EXPECT_TRUE(scenario.Apply("securities 0 3", true, &why)) << why;
    EXPECT_EQ(U32At(scenario.Login().BaseData(), 79), 3u);
}

TEST(QuotePeerLogin, BaseDataReportsTheListUnlessTold) {
    LoginScenario login;
    ASSERT_TRUE(Line(&login, "securities 0 1234"));
    ASSERT_TRUE(Line(&login, "securities 1 600"));
    ASSERT_TRUE(Line(&login, "base major=7 minor=5 date=20261215 time=93000 day=1"));
    // No sz= or sh= has been given yet, so the counts at 79 and 83 must come from the lists: 1234
    // and 600.
    std::string base = login.BaseData();
    EXPECT_EQ(ByteAt(base, 0), 1);
    EXPECT_EQ(U16At(base, 5), 7);
    EXPECT_EQ(U16At(base, 7), 5);
    EXPECT_EQ(U32At(base, 22), 20261215u);
    EXPECT_EQ(U32At(base, 26), 93000u);
    EXPECT_EQ(ByteAt(base, 62), 1);
    EXPECT_EQ(U32At(base, 79), 1234u);
    EXPECT_EQ(U32At(base, 83), 600u);
    // A host reporting 0 securities while it has some.
    ASSERT_TRUE(Line(&login, "base sz=0"));
    // BaseData returns a string built at the time of the call, so it has to be fetched again to
    // show the new line.
    base = login.BaseData();
    EXPECT_EQ(U32At(base, 79), 0u);
    // sz= fixes the count of market 0 only; market 1 still reports its list.
    EXPECT_EQ(U32At(base, 83), 600u);
    // The request must be a base-data request of its full size.
    std::string body;
    // One byte short of the 70 needed. The function is passed separately here, so only the length
    // can be the ground for refusal.
    EXPECT_FALSE(login.Answer(4623, std::string(69, '\0'), &body));
    std::string request(70, '\0');
    PutU16(&request, 0, 4623);
    EXPECT_EQ(LoginAnswer(&login, request), base);
}

TEST(QuotePeerLogin, PagesFollowOffsetAndWantedCount) {
    LoginScenario login;
    ASSERT_TRUE(Line(&login, "securities 0 1234"));
    ASSERT_TRUE(Line(&login, "securities 1 600"));
    ASSERT_TRUE(Line(&login, "security 1 688001 科创 spell=KC"));
    ASSERT_TRUE(Line(&login, "sfsecurities 1123 setcode=47"));
    // The expected counts are what is left behind the offset, capped by the wanted count: 1234 -
    // 1000 = 234, and for market 1 the 600 generated plus one named security, less 500, give 101.
    // For the largest 9205 page, 65,535 - 6 bytes of head leave 65,529, and 65,529 / 64 gives
    // 1,023 whole records.
    struct Case {
        std::string request;
        size_t nRecords;
        size_t nRecordSize;
        size_t nHead;
        const char* pszFirstCode;
    } const cases[] = {
        {PageRequest(0, 0, 500), 500, 35, 8, "000001"},
        {PageRequest(0, 500, 500), 500, 35, 8, "000501"},
        {PageRequest(0, 1000, 500), 234, 35, 8, "001001"},
        {PageRequest(0, 1234, 500), 0, 35, 8, nullptr},
        {PageRequest(1, 500, 500), 101, 35, 8, "600500"},
        {PageRequest(2, 0, 500), 0, 35, 8, nullptr},
        {SfPageRequest(0, 500), 500, 64, 6, "SF1"},
        {SfPageRequest(1000, 500), 123, 64, 6, "SF1001"},
        {SfPageRequest(1123, 500), 0, 64, 6, nullptr},
        // More than one answer holds: 1,023 records of 64.
        {SfPageRequest(0, 0xFFFF), 1023, 64, 6, "SF1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszFirstCode == nullptr ? "empty" : c.pszFirstCode);
        const std::string page = LoginAnswer(&login, c.request);
        // An ASSERT, because the field reads below need the records to be there. It ends the whole
        // test, not just this case.
        ASSERT_EQ(page.size(), c.nHead + c.nRecords * c.nRecordSize);
        // The head size tells the functions apart: 4682 has a 32-bit count at 4 and records from
        // 8, 9205 a 16-bit count at 4 and records from 6.
        if (c.nHead == 8) {
            EXPECT_EQ(U32At(page, 4), c.nRecords);
            if (c.nRecords > 0) {
                EXPECT_EQ(TextAt(page, 9, 6), c.pszFirstCode);
            }
        } else {
            EXPECT_EQ(U16At(page, 4), c.nRecords);
            if (c.nRecords > 0) {
                // In a 9205 record the code starts at its byte 5 and the setcode is its byte 1,
                // while a 4682 record has the market in byte 0 and the code right behind it.
                EXPECT_EQ(TextAt(page, 6 + 5, 9), c.pszFirstCode);
                EXPECT_EQ(ByteAt(page, 6 + 1), 47);
            }
        }
    }
    // The named security comes after the generated ones, its name in GB18030.
    const std::string last = LoginAnswer(&login, PageRequest(1, 600, 500));
    ASSERT_EQ(last.size(), 8u + 35);
    EXPECT_EQ(ByteAt(last, 8), 1);
    EXPECT_EQ(TextAt(last, 9, 6), "688001");
    // Two characters of two bytes each in GB18030. The name field has 16 bytes from 15, which puts
    // the initials at 31.
    EXPECT_EQ(TextAt(last, 15, 16), "\xBF\xC6\xB4\xB4");
    EXPECT_EQ(TextAt(last, 31, 8), "KC");

    // More than one answer holds: 1,872 records of 35, from any wanted count.
    LoginScenario many;
    ASSERT_TRUE(Line(&many, "securities 0 2000"));
    // 65,535 - 8 leaves 65,527 bytes, or 1,872 records of 35. The second count is there because
    // multiplying it by the record size would wrap in 32 bits.
    for (uint32_t nWanted : {5000u, 0xFFFFFFFFu}) {
        const std::string page = LoginAnswer(&many, PageRequest(0, 0, nWanted));
        EXPECT_EQ(page.size(), 8u + 1872 * 35);
        EXPECT_EQ(U32At(page, 4), 1872u);
    }
}

TEST(QuotePeerLogin, MalformedPagesAreWrittenAsTold) {
    LoginScenario login;
    ASSERT_TRUE(Line(&login, "securities 0 1234"));
    ASSERT_TRUE(Line(&login, "sfsecurities 600"));
    ASSERT_TRUE(Line(&login, "page 4682 at=500 count=9999"));
    ASSERT_TRUE(Line(&login, "page 4682 at=1000 count=-5"));
    ASSERT_TRUE(Line(&login, "page 9205 at=500 empty"));
    // A fault changes the count field and leaves the records alone: at 1000 the body still holds
    // 234 records while the count reads -5, which is 0xFFFFFFFB unsigned. The empty page would
    // otherwise have carried the last 100 of the 600 securities. The pages at offset 0 show that
    // at= touches no other page.
    struct Case {
        const char* pszWhat;
        std::string request;
        size_t nSize;
        uint32_t nCount;
    } const cases[] = {
        {"untouched", PageRequest(0, 0, 500), 8 + 500 * 35, 500},
        {"count beyond the body", PageRequest(0, 500, 500), 8 + 500 * 35, 9999},
        {"negative count", PageRequest(0, 1000, 500), 8 + 234 * 35, 0xFFFFFFFB},
        {"sf untouched", SfPageRequest(0, 500), 6 + 500 * 64, 500},
        {"sf page adding nothing", SfPageRequest(500, 500), 6, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        const std::string page = LoginAnswer(&login, c.request);
        ASSERT_EQ(page.size(), c.nSize);
        // 4682 counts in 32 bits, 9205 in 16.
        EXPECT_EQ(c.request.size() == 15 ? U32At(page, 4) : U16At(page, 4), c.nCount);
    }
}

TEST(QuotePeerLogin, FilesAreServedInTheAskedParts) {
    LoginScenario login;
    ASSERT_TRUE(Line(&login, "file qimbase/hspy.dat size=45000"));
    // Built here instead of read from the peer, so that the digest and the parts are checked
    // against bytes the test made itself.
    const std::string contents = [] {
        std::string s(45000, '\0');
        for (size_t i = 0; i < s.size(); ++i)
            s[i] = static_cast<char>('a' + i % 26);
        return s;
    }();
    const std::string info = LoginAnswer(&login, LoginInfoRequest("qimbase/hspy.dat"));
    // Nine bytes up to the digest (length at 4, flag at 8), then 32 hex digits and their
    // terminating zero.
    ASSERT_EQ(info.size(), 9u + 33);
    EXPECT_EQ(U32At(info, 4), 45000u);
    EXPECT_EQ(ByteAt(info, 8), 1);
    EXPECT_EQ(TextAt(info, 9, 33), LoginScenario::Md5Hex(contents, false));

    // 45,000 bytes in parts of 30,000 and 15,000.
    const std::string first = LoginAnswer(&login, PartRequest("qimbase/hspy.dat", 0, 30000));
    const std::string second = LoginAnswer(&login, PartRequest("qimbase/hspy.dat", 30000, 15000));
    ASSERT_EQ(first.size(), 8u + 30000);
    ASSERT_EQ(second.size(), 8u + 15000);
    EXPECT_EQ(U32At(first, 0), 1u);
    EXPECT_EQ(U32At(first, 4), 30000u);
    EXPECT_EQ(U32At(second, 4), 15000u);
    // Joining the two parts shows that they neither overlap nor leave a gap at byte 30,000.
    EXPECT_EQ(first.substr(8) + second.substr(8), contents);
    // Asked beyond the end: a part of no bytes.
    EXPECT_EQ(LoginAnswer(&login, PartRequest("qimbase/hspy.dat", 45000, 100)).size(), 8u);
    // Asked for more than one answer holds: what its 16-bit length counts.
    ASSERT_TRUE(Line(&login, "file big size=70000"));
    const std::string most = LoginAnswer(&login, PartRequest("big", 0, 70000));
    EXPECT_EQ(most.size(), 0xFFFFu);
    EXPECT_EQ(U32At(most, 4), 0xFFFFu - 8);
}

TEST(QuotePeerLogin, FileVariantsAsTold) {
    LoginScenario login;
    const std::string abc = "abc";
    const std::string lower = LoginScenario::Md5Hex(abc, false);
    const std::string upper = LoginScenario::Md5Hex(abc, true);
    // Ties Md5Hex to the well-known digest of "abc"; without it the cases below would only compare
    // the function with itself.
    ASSERT_EQ(lower, "900150983cd24fb0d6963f7d28e17f72");
    struct Case {
        const char* pszLine;
        // The literals are given their length because they contain zero bytes; without it the
        // string would end at the first one. The length field is little-endian, so -2 reads FE FF
        // FF FF.
        std::string expectedInfo;  // from the length field on
    } const cases[] = {
        {"file f text=abc", std::string("\x03\0\0\0\x01", 5) + lower + '\0'},
        {"file f text=abc digest=upper", std::string("\x03\0\0\0\x01", 5) + upper + '\0'},
        {"file f text=abc digest=none", std::string("\x03\0\0\0\0\0", 6)},
        {"file f text=abc digest=nozero", std::string("\x03\0\0\0\x01", 5) + lower},
        {"file f text=abc digest=feed", std::string("\x03\0\0\0\x01", 5) + "feed" + '\0'},
        {"file f text=abc length=0", std::string("\0\0\0\0\x01", 5) + lower + '\0'},
        {"file f text=abc length=2147483647",
         std::string("\xFF\xFF\xFF\x7F\x01", 5) + lower + '\0'},
        {"file f text=abc length=-2", std::string("\xFE\xFF\xFF\xFF\x01", 5) + lower + '\0'},
        {"file f text=abc flag=0", std::string("\x03\0\0\0\0", 5) + lower + '\0'},
        {"file f text=abc digest=none flag=1", std::string("\x03\0\0\0\x01\0", 6)},
        {"file g text=abc", std::string("\0\0\0\0\0\0", 6)},  // f not named
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszLine);
        // A fresh scenario for each case, so that no earlier "file f" line is still there when the
        // last case expects f to be unknown.
        LoginScenario one;
        ASSERT_TRUE(Line(&one, c.pszLine));
        const std::string info = LoginAnswer(&one, LoginInfoRequest("f"));
        EXPECT_EQ(info.substr(4), c.expectedInfo);
        EXPECT_EQ(info.substr(0, 4), std::string(4, '\0'));
    }

    // Part errors count the parts of one fetch; a new information request
    // starts the count again.
    ASSERT_TRUE(Line(&login, "file f size=45000 parterror=2"));
    LoginAnswer(&login, LoginInfoRequest("f"));
    EXPECT_EQ(U32At(LoginAnswer(&login, PartRequest("f", 0, 30000)), 0), 1u);
    const std::string failed = LoginAnswer(&login, PartRequest("f", 30000, 15000));
    // A failed part is its 8-byte head alone, with result 0 in the first field.
    EXPECT_EQ(failed.size(), 8u);
    EXPECT_EQ(U32At(failed, 0), 0u);
    LoginAnswer(&login, LoginInfoRequest("f"));
    EXPECT_EQ(U32At(LoginAnswer(&login, PartRequest("f", 0, 30000)), 0), 1u);
    // A part of a file the host does not have.
    EXPECT_EQ(U32At(LoginAnswer(&login, PartRequest("nothing", 0, 10)), 0), 0u);

    // Part lengths negative or beyond the body.
    ASSERT_TRUE(Line(&login, "file n text=abcdef partlen=-1"));
    ASSERT_TRUE(Line(&login, "file b text=abcdef partlen=+100"));
    const std::string negative = LoginAnswer(&login, PartRequest("n", 0, 6));
    EXPECT_EQ(static_cast<int32_t>(U32At(negative, 4)), -1);
    EXPECT_EQ(negative.substr(8), "abcdef");
    const std::string beyond = LoginAnswer(&login, PartRequest("b", 2, 3));
    EXPECT_EQ(U32At(beyond, 4), 103u);
    EXPECT_EQ(beyond.substr(8), "cde");
}

}  // namespace
