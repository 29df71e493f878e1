// The market mode's company pages: which files there are, what they hold
// and how the quote-file functions serve them (length, flag 1 and the MD5,
// the parts).
#include "tests/peers/quote_peer/QuotePeerCompanyPages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/peers/common/TestBytes.h"
#include "tests/peers/quote_peer/QuotePeerLogin.h"
#include "tests/peers/quote_peer/QuotePeerScript.h"

namespace {

using quotepeer::MarketWalk;
using testbytes::PutU16;
using testbytes::PutU32;
using testbytes::U32At;

// Applies the generated lines to a scenario, then fetches each page as a client would: 4629 for
// length and digest, 4631 for the contents.
TEST(QuotePeerCompanyPages, ServedWithTheirDigest) {
    const MarketWalk walk(MarketWalk::kDefaultSeed, MarketWalk::kDefaultCount);
    quotepeer::Scenario s;
    for (const std::string& line : walk.ScenarioLines("1.0.3")) {
        std::string why;
        ASSERT_TRUE(s.Apply(line, false, &why)) << why;
    }
    const std::vector<std::string> lines = quotepeer::CompanyPageLines(walk);
    for (const std::string& line : lines) {
        std::string why;
        ASSERT_TRUE(s.Apply(line, false, &why)) << line.substr(0, 60) << ": " << why;
    }
    std::vector<std::pair<std::string, std::string>> pages;  // name, contents
    // Repeats the selection of CompanyPageLines on its own, so that a change in which stocks get
    // pages shows up here.
    for (const peer::MarketSecurity& m : walk.Securities()) {
        if (m.nMarket == 1 && !m.bIndex && pages.size() < quotepeer::kShanghaiPages)
            pages.emplace_back("rodadi/1_" + m.code + ".htm",
                               quotepeer::CompanyPage(m.code, m.name));
    }
    // Needs a default market with at least eight Shanghai stocks; with the index page and three
    // Hong Kong pages, 12 lines are expected.
    ASSERT_EQ(pages.size(), quotepeer::kShanghaiPages);
    pages.emplace_back("rodadi/1_999999.htm", quotepeer::CompanyPage("999999", "上证指数"));
    for (const char* psz : quotepeer::kHongKongCodes)
        pages.emplace_back(std::string("rodadi_hk/") + psz + ".htm",
                           quotepeer::CompanyPage(psz, "港股"));
    EXPECT_EQ(lines.size(), pages.size());

    for (const auto& [name, contents] : pages) {
        SCOPED_TRACE(name);
        EXPECT_NE(contents.find("href=\"glweb.css\""), std::string::npos);
        // Information request: function number at byte 0, file name at byte 6, the rest zero.
        std::string info(106, '\0');
        PutU16(&info, 0, 4629);
        info.replace(6, name.size(), name);
        std::string answer;
        ASSERT_TRUE(s.Login().Answer(4629, info, &answer));
        EXPECT_EQ(U32At(answer, 4), contents.size());
        EXPECT_EQ(static_cast<uint8_t>(answer[8]), 1);
        // 33 bytes: the 32 hex digits of the MD5 and a closing zero byte.
        EXPECT_EQ(answer.substr(9, 33),
                  quotepeer::LoginScenario::Md5Hex(contents, false) + std::string(1, '\0'));
        // Part request: function number at byte 0, the value 1 at byte 2, the wanted length at
        // byte 10 and the name at byte 14.
        std::string part(114, '\0');
        PutU16(&part, 0, 4631);
        PutU32(&part, 2, 1);
        PutU32(&part, 10, 30000);
        part.replace(14, name.size(), name);
        ASSERT_TRUE(s.Login().Answer(4631, part, &answer));
        EXPECT_EQ(U32At(answer, 0), 1u);
        // The contents start behind eight bytes of header. Asking for 30000 bytes gets the whole
        // page in one part, which holds only while pages stay shorter than that.
        EXPECT_EQ(answer.substr(8), contents);
    }
}

// The file lines' faults for the page fetch: a part carrying more than was
// asked for.
TEST(QuotePeerCompanyPages, PartsBeyondTheAsked) {
    quotepeer::Scenario s;
    std::string why;
    ASSERT_TRUE(s.Apply("file a.htm size=100 length=10 partover=5", false, &why)) << why;
    // The refused line must not disturb the one before it: the part below still comes with
    // partover=5.
    ASSERT_FALSE(s.Apply("file a.htm partover=-1", false, &why));
    std::string part(114, '\0');
    PutU16(&part, 0, 4631);
    PutU32(&part, 2, 1);
    PutU32(&part, 10, 10);
    part.replace(14, 5, "a.htm");
    std::string answer;
    ASSERT_TRUE(s.Login().Answer(4631, part, &answer));
    // Ten bytes asked for plus five over gives 15, both in the stated length and in the bytes
    // behind the header.
    EXPECT_EQ(U32At(answer, 4), 15u);
    EXPECT_EQ(answer.size(), 8u + 15u);
}

}  // namespace
