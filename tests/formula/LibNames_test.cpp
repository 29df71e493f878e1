// The name, code, block and industry functions through formula texts, with
// the stub host's log of what each asked.
#include "formula/LibNames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LibraryFixture.h"

namespace {

// The logged extra value is unsigned, so -1 has to be converted to the same type before the two
// can be compared.
constexpr uintptr_t kMinusOne = static_cast<uintptr_t>(-1);

// Each test gets a fresh fixture object, so host records, forced answers and the call log do not
// leak from one test to the next. Within a test they persist, which is why tests clear the log
// before counting calls.
class NamesTest : public CalcFixture {
protected:
    // The text of line 0 at the last bar, checking that every bar holds it.
    std::string TextOf(const std::string& strText, const char* pszCode = "600000",
                       int nMarket = 1) {
        CalcRun run = RunText(strText, m_bars, 4, pszCode, nMarket);
        EXPECT_EQ(run.nResult, 0) << strText;
        std::vector<float> values = run.Values(0);
        // The float here is a key into the text pool, not a quantity, so bars are compared by
        // their bits.
        for (float f : values)
            EXPECT_TRUE(SameBits(f, values.back())) << strText;
        return PoolText(values.back());
    }
    std::vector<float> Values(const std::string& strText) {
        CalcRun run = RunText(strText, m_bars);
        EXPECT_EQ(run.nResult, 0) << strText;
        return run.Values(0);
    }
    // The reference leads into the stub's own record, so a write changes what the host answers
    // from then on. Repeated calls return the same bytes with earlier writes intact, which lets a
    // test fill one field after another.
    std::vector<uint8_t>& Ext() {
        return RecordOf(m_host, "600000", 1, kFmlHostExtInfo, kFmlExtInfoBytes);
    }
    std::vector<uint8_t>& Info() {
        return RecordOf(m_host, "600000", 1, kFmlHostSecurityInfo, kFmlSecurityInfoBytes);
    }

    StubHost m_host;
    std::vector<tag_BarRecord> m_bars = DayBars({10, 11, 12, 13});
};

TEST_F(NamesTest, CodeIsOneTextNumberForOneCode) {
    CalcRun run = RunText("A:CODE;B:CODE;", m_bars);
    ASSERT_EQ(run.nResult, 0);
    // Both lines name the same text, so they must carry the same number and not two pool entries
    // with equal content. The last check extends this to a separate run on another market.
    EXPECT_EQ(run.Values(0), run.Values(1));
    EXPECT_EQ(PoolText(run.Values(0)[0]), "600000");
    EXPECT_EQ(TextOf("X:CODE;", "600000", 0), "600000");  // the same code on another market
    EXPECT_TRUE(
        SameBits(RunText("X:CODE;", m_bars, 4, "600000", 0).Values(0)[0], run.Values(0)[0]));
}

// STKNAME, NAMELIKE and NAMEINCLUDE ask directly: zero window, host flag 1,
// extra -1, a zeroed buffer; the name is read whatever the host answers.
TEST_F(NamesTest, NameRequestsAskDirectlyAndReadWhatTheHostWrote) {
    PutText(Info(), 0, "ST Abc");
    m_host.Security("600000", 1).forced[kFmlHostSecurityInfo] = 0;  // fills, answers 0
    m_host.calls.clear();
    EXPECT_EQ(TextOf("X:STKNAME;"), "ST Abc");
    // The count proves that the name is fetched once for the whole series and not once per bar. It
    // is an ASSERT because the next line indexes the log.
    ASSERT_EQ(m_host.calls.size(), 1u);
    const StubCall& call = m_host.calls[0];
    EXPECT_EQ(call.nKind, kFmlHostSecurityInfo);
    EXPECT_EQ(call.nHostFlag, 1);
    EXPECT_EQ(call.nExtra, kMinusOne);
    EXPECT_EQ(call.nStart, 0u);
    EXPECT_EQ(call.nEnd, 0u);
    EXPECT_EQ(call.nCount, 1);
    EXPECT_TRUE(call.bZeroed);

    m_host.calls.clear();
    EXPECT_EQ(Values("X:NAMELIKE('ST');").back(), 1.0f);
    ASSERT_EQ(m_host.calls.size(), 1u);
    EXPECT_EQ(m_host.calls[0].nHostFlag, 1);
    EXPECT_EQ(m_host.calls[0].nExtra, kMinusOne);

    // An answer above the count is never data: the name is empty.
    m_host.Security("600000", 1).forced[kFmlHostSecurityInfo] = 2;
    EXPECT_EQ(TextOf("X:STKNAME;"), "");
    // Without a host nothing is written.
    FmlSetDataCallback(nullptr);
    // This differs from the empty name above: there the bars hold a valid text number for an empty
    // text, here they stay invalid.
    EXPECT_TRUE(AllInvalid(Values("X:STKNAME;")));
    EXPECT_TRUE(AllInvalid(Values("X:NAMELIKE('ST');")));
}

TEST_F(NamesTest, NameAndCodeTestsCompareBytes) {
    // pszText is pasted into the formula as it stands, so it carries its own quotes when it is a
    // text. The rows without quotes pass a bare number where a text is expected.
    struct Case {
        const char* pszName;
        const char* pszText;
        float fLike;
        float fInclude;
    };
    // NAMELIKE wants the text at the start of the name, NAMEINCLUDE anywhere in it: 'ST' in "Ab
    // ST" gives 0 and 1. Case counts, an empty text matches, and a text longer than the name does
    // not. A number that stands for no text gives 0 and not an invalid bar; the rows of 1e14 go
    // beyond the 32-bit range in both directions, where a careless conversion to a pool position
    // would be undefined.
    const Case cases[] = {
        {"ST Abc", "'ST'", 1, 1},
        {"Ab ST", "'ST'", 0, 1},
        {"Abc", "''", 1, 1},
        {"ST", "'ST Abc'", 0, 0},
        {"", "'x'", 0, 0},
        {"st", "'ST'", 0, 0},
        {"ST Abc", "0", 0, 0},
        {"ST Abc", "-4", 0, 0},
        {"ST Abc", "1000000000", 0, 0},
        {"ST Abc", "100000000000000", 0, 0},
        {"ST Abc", "-100000000000000", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pszName) + " / " + c.pszText);
        // The record survives from the previous case, so it is zeroed first; otherwise the tail of
        // a longer name could remain behind a shorter one.
        Info().assign(kFmlSecurityInfoBytes, 0);
        PutText(Info(), 0, c.pszName);
        EXPECT_EQ(Values(std::string("X:NAMELIKE(") + c.pszText + ");"), Constant(4, c.fLike));
        EXPECT_EQ(Values(std::string("X:NAMEINCLUDE(") + c.pszText + ");"),
                  Constant(4, c.fInclude));
    }
    // A name that fills the whole record is read within it.
    std::vector<uint8_t>& info = Info();
    // The fill leaves no terminating zero, so only the record size can end the name, and the text
    // read back must be exactly that long.
    std::fill(info.begin(), info.end(), 'Q');
    EXPECT_EQ(Values("X:NAMELIKE('QQQ');"), Constant(4, 1.0f));
    EXPECT_EQ(TextOf("X:STKNAME;").size(), static_cast<size_t>(kFmlSecurityInfoBytes));

    struct CodeCase {
        const char* pszText;
        float f;
    };
    // CODELIKE also compares from the start: '0' occurs in 600000 but not in front, and '6000000'
    // is one character longer than the code.
    const CodeCase codes[] = {{"'600'", 1}, {"'6000000'", 0}, {"'0'", 0}, {"''", 1}, {"0", 0}};
    for (const CodeCase& c : codes)
        EXPECT_EQ(Values(std::string("X:CODELIKE(") + c.pszText + ");"), Constant(4, c.f))
            << c.pszText;
}

TEST_F(NamesTest, IndustryAndRegionComeFromTheExtendedInformation) {
    PutText(Ext(), kFmlExtIndustryName, "Banks");
    PutText(Ext(), kFmlExtRegionName, "Shanghai");
    Put<int32_t>(Ext(), kFmlExtIndustryNumber, 7);
    EXPECT_EQ(TextOf("X:HYBLOCK;"), "Banks");
    EXPECT_EQ(TextOf("X:DYBLOCK;"), "Shanghai");
    // The index code is 880 followed by the industry number padded to at least three digits, so 7
    // gives 880007. A longer number is not cut, as 123456 shows below.
    EXPECT_EQ(TextOf("X:HYZSCODE;"), "880007");
    Put<int32_t>(Ext(), kFmlExtIndustryNumber, 123456);
    EXPECT_EQ(TextOf("X:HYZSCODE;"), "880123456");

    // Names that fill their fields are cut at the field's end.
    std::vector<uint8_t>& ext = Ext();
    // The whole record is overwritten, so neither name has a terminator and the bytes behind each
    // field are also N. Reading past a field would show up as a longer text.
    std::fill(ext.begin(), ext.end(), 'N');
    EXPECT_EQ(TextOf("X:HYBLOCK;"), std::string(kFmlExtIndustryNameChars, 'N'));
    EXPECT_EQ(TextOf("X:DYBLOCK;"), std::string(kFmlExtRegionNameChars, 'N'));
}

// With no answer the extended information is not read: nothing is written,
// and HYSYL asks no second time.
TEST_F(NamesTest, UnansweredRequestsWriteNothing) {
    struct Setup {
        const char* pszWhat;
        int32_t nForced;  // -1: no record at all
    };
    // The three ways to get no usable answer are a missing record, a record filled in but answered
    // with 0, and an answer of 2 where one record was requested.
    for (Setup setup : {Setup{"none", -1}, Setup{"zero", 0}, Setup{"above", 2}}) {
        SCOPED_TRACE(setup.pszWhat);
        StubSecurity& security = m_host.Security("600000", 1);
        // All rounds share one security, so what the previous round planted is removed before the
        // next starts.
        security.records.clear();
        security.forced.clear();
        if (setup.nForced >= 0) {
            // Usable data is planted behind the bad answer on purpose: a function that ignored the
            // answer would produce valid bars and fail the check.
            PutText(Ext(), kFmlExtIndustryName, "Banks");
            PutText(Ext(), kFmlExtRegionName, "Shanghai");
            Put<int32_t>(Ext(), kFmlExtIndustryNumber, 7);
            security.forced[kFmlHostExtInfo] = setup.nForced;
            security.forced[kFmlHostBeta] = setup.nForced;
            m_host.Record("600000", 1, kFmlHostBeta, kFmlBetaBytes)[kFmlBetaValue] = 1;
        }
        m_host.calls.clear();
        for (const char* pszText :
             {"X:HYBLOCK;", "X:DYBLOCK;", "X:HYZSCODE;", "X:HYSYL;", "X:BETAVALUE;"}) {
            EXPECT_TRUE(AllInvalid(Values(pszText))) << pszText;
        }
        // HYSYL's second request would go to an industry index under a code beginning with 880, so
        // finding only 600000 in the log shows that it stopped after the first.
        for (const StubCall& call : m_host.calls)
            EXPECT_EQ(call.strCode, "600000");
    }
}

// HYSYL takes two steps: the security's own record gives industry number 7, which forms the code
// 880007, and the ratio is then read from that index's record.
TEST_F(NamesTest, IndustryPeIsAskedOfTheIndustryIndex) {
    Put<int32_t>(Ext(), kFmlExtIndustryNumber, 7);
    std::vector<uint8_t>& industry = m_host.Record("880007", 1, kFmlHostExtInfo, kFmlExtInfoBytes);
    Put<float>(industry, kFmlExtPeRatio, 15.5f);
    m_host.calls.clear();
    CalcRun run = RunText("X:HYSYL;", m_bars);
    EXPECT_EQ(run.Values(0), Constant(4, 15.5f));
    ASSERT_EQ(m_host.calls.size(), 2u);
    EXPECT_EQ(m_host.calls[0].strCode, "600000");
    EXPECT_EQ(m_host.calls[0].nExtra, 1u);  // through the fetch: the count
    EXPECT_EQ(m_host.calls[1].strCode, "880007");
    EXPECT_EQ(m_host.calls[1].nMarket, 1);
    // The second request differs from the first in its extra value, 0 instead of the count.
    EXPECT_EQ(m_host.calls[1].nExtra, 0u);
    EXPECT_EQ(m_host.calls[1].nHostFlag, 0);

    // The industry index unknown to the host: nothing.
    m_host.Security("880007", 1).records.clear();
    EXPECT_TRUE(AllInvalid(Values("X:HYSYL;")));
}

TEST_F(NamesTest, BetaValueReadsTheBetaRecord) {
    // The value 1.25 is exact in binary, so the constant series can be compared for equality.
    Put<float>(m_host.Record("600000", 1, kFmlHostBeta, kFmlBetaBytes), kFmlBetaValue, 1.25f);
    EXPECT_EQ(Values("X:BETAVALUE;"), Constant(4, 1.25f));
}

TEST_F(NamesTest, MarketIndexCodeByCodeAndMarket) {
    struct Case {
        const char* pszCode;
        int nMarket;
        const char* pszIndex;
    };
    // On market 0 the leading digits decide: 002 to 004 lead to 399005, 300 and 301 to 399006, and
    // other codes, even an empty one, to 399001. The codes 399005 and 399006 map to themselves,
    // and 399006 does so on market 1 too. Markets 27, 31, 48, 49 and 71 give HSI whatever the code
    // here, while market 47 falls to 999999 like an ordinary code on market 1.
    const Case cases[] = {
        {"002001", 0, "399005"},  {"003001", 0, "399005"}, {"004001", 0, "399005"},
        {"000001", 0, "399001"},  {"001001", 0, "399001"}, {"300750", 0, "399006"},
        {"301001", 0, "399006"},  {"399006", 0, "399006"}, {"399005", 0, "399005"},
        {"399001", 0, "399001"},  {"200001", 0, "399001"}, {"600000", 1, "999999"},
        {"399006", 1, "399006"},  {"00700", 31, "HSI"},    {"00700", 27, "HSI"},
        {"00005", 48, "HSI"},     {"00005", 49, "HSI"},    {"00005", 71, "HSI"},
        {"IF2401", 47, "999999"}, {"", 0, "399001"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextOf("X:DPZSCODE;", c.pszCode, c.nMarket), c.pszIndex) << c.pszCode;
}

// The formulas must still calculate with result 0, so a text that uses one of these names runs and
// merely gets invalid bars.
TEST_F(NamesTest, BlockFunctionsAreInvalidEverywhere) {
    for (const char* pszText :
         {"X:INBLOCK('any');", "X:GNBLOCK;", "X:FGBLOCK;", "X:ZSBLOCK;", "X:ZHBLOCK;", "X:ZDBLOCK;",
          "X:GNBLOCKNUM;", "X:FGBLOCKNUM;", "X:ZSBLOCKNUM;", "X:ZHBLOCKNUM;", "X:ZDBLOCKNUM;"}) {
        CalcRun run = RunText(pszText, m_bars);
        EXPECT_EQ(run.nResult, 0) << pszText;
        EXPECT_TRUE(AllInvalid(run.Values(0))) << pszText;
    }
}

}  // namespace
