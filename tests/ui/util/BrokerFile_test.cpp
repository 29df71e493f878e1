#include "ui/util/BrokerFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "tests/support/ScratchDir.h"

namespace {

// 营业部 in GBK.
const std::string kBranchGbk = "\xD3\xAA\xD2\xB5\xB2\xBF";

std::string Firm(int nQsId, const std::string& body, const std::string& extra = "") {
    return "<ITEM QsId=\"" + std::to_string(nQsId) + "\" ClassificationName=\"" + kBranchGbk +
           "\" QsTag=\"tag" + std::to_string(nQsId) +
           "\" QsJc=\"jc\" HQSite=\"1\" PtjySite=\"2\" "
           "XyjySite=\"3\" QhjySite=\"4\" OTCjySite=\"5\" MustTXMM=\"6\" MustDTKL=\"7\" "
           "ZJZHMaxLen=\"8\"" +
           extra + ">" + body + "</ITEM>\n";
}

// The broker file of the tests, GBK under a GB2312 declaration.
std::string BrokerFileText() {
    std::string branches = "<Branch>";
    for (int i = 0; i < 600; ++i) {
        branches += "<ITEM ID=\"" + std::to_string(100 + i) + "\" Name=\"" + kBranchGbk +
                    std::to_string(i) + "\" NoPrefix=\"" + (i == 1 ? "1" : "0") + "\" HostType=\"" +
                    std::to_string(i % 3) + "\" Prefix=\"" + (i == 2 ? "" : "88") + "\"/>";
    }
    branches += "</Branch>";
    std::string map = "<BranchMap MUSTACCOUNTLEN=\"8\" HEADLEN=\"4\"><yybs>";
    map += "<ITEM ID=\"12\" HostType=\"1\" Prefix=\" 1000-1999; 3000 - 3999 \"/>";
    map += "<ITEM ID=\"13\" HostType=\"2\" Prefix=\"100-199;;300-399\"/>";
    std::string eleven;
    for (int i = 0; i < 11; ++i)
        eleven += std::to_string(5000 + 10 * i) + "-" + std::to_string(5000 + 10 * i + 5) + ";";
    map += "<ITEM ID=\"14\" HostType=\"0\" Prefix=\"" + eleven + "\"/>";
    for (int i = 3; i < 40; ++i)
        map += "<ITEM ID=\"" + std::to_string(100 + i) + "\" Prefix=\"9000-9001\"/>";
    map += "</yybs></BranchMap>";
    std::string modes = "<LoginMode><ITEM AccountType=\"8\" Prompt=\"" + kBranchGbk +
                        "\" HostType=\"ht\"/><ITEM AccountType=\"9\" Prompt=\"p2\"/></LoginMode>";

    std::string text =
        "<?xml version=\"1.0\" encoding=\"GB2312\"?>\n<ProfileOfSystem>\n"
        "<Classification>\n";
    text += Firm(1, branches + map + modes);
    text += Firm(2,
                 "<BranchMap HEADLEN=\"-1\"><yybs><ITEM ID=\"21\" Prefix=\"0-5\"/></yybs>"
                 "</BranchMap>");
    text += Firm(3,
                 "<BranchMap HEADLEN=\"1000\"><yybs><ITEM ID=\"31\" Prefix=\"0-2147483647\"/>"
                 "</yybs></BranchMap>");
    // A repeated QsId: the later item is read over the earlier one.
    text += Firm(4, "<Branch><ITEM ID=\"first\" Prefix=\"1\" NoPrefix=\"0\"/></Branch>");
    text += Firm(4,
                 "<BranchMap HEADLEN=\"2\"><yybs><ITEM ID=\"41\" Prefix=\"10-20\"/></yybs>"
                 "</BranchMap>");
    text += "</Classification>\n</ProfileOfSystem>\n";
    return text;
}

class BrokerFile : public ::testing::Test {
protected:
    void SetUp() override {
        m_path = m_dir / "eTrade.xml";
        ASSERT_TRUE(ScratchDir::Write(m_path, BrokerFileText()));
        m_table.reset(new BrokerBranchTable());
    }
    ScratchDir m_dir;
    std::string m_path;
    std::unique_ptr<BrokerBranchTable> m_table;
};

TEST_F(BrokerFile, BranchTableOfAFirm) {
    ASSERT_TRUE(LoadBrokerBranchTable(m_path.c_str(), m_table.get(), 1));
    BrokerBranchTable& t = *m_table;
    EXPECT_EQ(t.nBranchCount, 500);  // of 600
    EXPECT_EQ(std::string(t.aszBranchID[0], 3), "100");
    EXPECT_EQ(std::string(t.aszBranchName[0], strnlen(t.aszBranchName[0], 50)), kBranchGbk + "0");
    EXPECT_EQ(t.anBranchHostType[4], 1);
    EXPECT_EQ(t.acNoPrefix[1], '1');
    EXPECT_EQ(t.nMustAccountLen, 8);
    EXPECT_EQ(t.nHeadLen, 4);
    EXPECT_EQ(t.nMapCount, 30);  // of 40
    EXPECT_EQ(t.anMapID[0], 12);
    EXPECT_EQ(t.aMap[0].nRangeCount, 2);
    EXPECT_EQ(t.aMap[0].anLow[1], 3000);
    EXPECT_EQ(t.aMap[0].anHigh[1], 3999);
    EXPECT_EQ(t.aMap[1].nRangeCount, 1);   // stops at the empty range
    EXPECT_EQ(t.aMap[2].nRangeCount, 10);  // of eleven
    EXPECT_EQ(t.anMapHostType[1], 2);

    struct Case {
        const char* pszAccount;
        int32_t nExpected;
    } cases[] = {{"3500123", 12}, {"2500123", -1}, {"1000", 12}, {"0150", 13},
                 {"0350", -1},    {"5093", 14},    {"5103", -1}, {"", -1}};
    for (const Case& c : cases)
        EXPECT_EQ(FindBranchByAccount(m_table.get(), c.pszAccount), c.nExpected) << c.pszAccount;

    // An unknown firm leaves the table as zeroed; a file that is no XML fails.
    BrokerBranchTable other{};
    EXPECT_TRUE(LoadBrokerBranchTable(m_path.c_str(), &other, 99));
    EXPECT_EQ(other.nBranchCount, 0);
    EXPECT_EQ(FindBranchByAccount(&other, "3500123"), -1);
    ASSERT_TRUE(ScratchDir::Write(m_dir / "bad.xml", "<not xml"));
    EXPECT_FALSE(LoadBrokerBranchTable((m_dir / "bad.xml").c_str(), &other, 1));
    EXPECT_FALSE(LoadBrokerBranchTable((m_dir / "missing.xml").c_str(), &other, 1));
}

TEST_F(BrokerFile, HostileHeadLengthsAndRepeatedFirms) {
    ASSERT_TRUE(LoadBrokerBranchTable(m_path.c_str(), m_table.get(), 2));
    EXPECT_EQ(m_table->nHeadLen, 0);                             // -1 reads as 0
    EXPECT_EQ(FindBranchByAccount(m_table.get(), "99999"), 21);  // the number of nothing: 0

    BrokerBranchTable wide{};
    ASSERT_TRUE(LoadBrokerBranchTable(m_path.c_str(), &wide, 3));
    EXPECT_EQ(wide.nHeadLen, 1000);
    // At most 31 characters are read, whatever the account's length; their
    // number wraps in 64 bits and its low 32 bits count (1193046471 here).
    std::string longAccount(200, '1');
    EXPECT_EQ(FindBranchByAccount(&wide, longAccount.c_str()), 31);
    EXPECT_EQ(FindBranchByAccount(&wide, std::string(200, '2').c_str()), -1);  // negative
    EXPECT_EQ(FindBranchByAccount(&wide, "12"), 31);
    wide.nMapCount = 1000;  // counts from a record never reach past it
    wide.aMap[0].nRangeCount = -5;
    EXPECT_EQ(FindBranchByAccount(&wide, "12"), -1);

    BrokerBranchTable repeated{};
    ASSERT_TRUE(LoadBrokerBranchTable(m_path.c_str(), &repeated, 4));
    EXPECT_EQ(repeated.nBranchCount, 1);  // from the first item
    EXPECT_EQ(repeated.nHeadLen, 2);      // from the second
    EXPECT_EQ(FindBranchByAccount(&repeated, "15"), 41);
}

TEST_F(BrokerFile, PrefixedAccounts) {
    ASSERT_TRUE(LoadBrokerBranchTable(m_path.c_str(), m_table.get(), 1));
    char sz[80];
    struct Case {
        int32_t nIndex;
        int32_t nMust;
        int32_t nType;
        const char* pszAccount;
        size_t nOut;
        int32_t nExpected;
        const char* pszResult;
    } cases[] = {
        {0, 8, 8, "12345", sizeof(sz), 1, "88012345"},
        {0, 8, 9, "12345", sizeof(sz), 1, "88012345"},
        {0, 8, 7, "12345", sizeof(sz), 0, ""},
        {1, 8, 8, "12345", sizeof(sz), 0, ""},       // the branch takes no prefix
        {2, 8, 8, "12", sizeof(sz), 1, "10200012"},  // no prefix: its ID
        {0, 0, 8, "12345", sizeof(sz), 0, ""},
        {0, 6, 8, "12345", sizeof(sz), 0, ""},  // prefix and account too long
        {0, 8, 8, "", sizeof(sz), 0, ""},
        {-1, 8, 8, "12345", sizeof(sz), 0, ""},  // outside the table
        {500, 8, 8, "12345", sizeof(sz), 0, ""},
        {0, 8, 8, "12345", 5, 1, "8801"},  // cut to the output
        {0, 100, 8, "123456789012345678901234567890123456789", sizeof(sz), 1, nullptr},
    };
    for (const Case& c : cases) {
        std::memset(sz, '#', sizeof(sz));
        sz[0] = '\0';
        int32_t n = BuildPrefixedAccount(m_table.get(), c.nIndex, c.nMust, c.nType, c.pszAccount,
                                         sz, c.nOut);
        EXPECT_EQ(n, c.nExpected) << c.nIndex << " " << c.pszAccount;
        if (c.pszResult != nullptr) {
            EXPECT_STREQ(sz, c.pszResult);
        }
    }
    // A required length of 100 with an account of 39: the whole 100 cut to 79.
    EXPECT_EQ(std::strlen(sz), 79u);
    EXPECT_EQ(std::string(sz, 2), "88");
    // A huge required length costs no buffer of that size.
    char small[16];
    EXPECT_EQ(BuildPrefixedAccount(m_table.get(), 0, 2000000000, 8, "1", small, sizeof(small)), 1);
    EXPECT_STREQ(small, "880000000000000");
}

TEST_F(BrokerFile, LoginModesAndFirmList) {
    BrokerLoginModes modes{};
    ASSERT_TRUE(LoadBrokerLoginModes(m_path.c_str(), &modes, 1));
    EXPECT_EQ(modes.nCount, 2);
    EXPECT_EQ(modes.anAccountType[1], 9);
    EXPECT_EQ(std::string(modes.aszPrompt[0]), kBranchGbk);
    EXPECT_STREQ(modes.aszHostType[0], "ht");

    std::unique_ptr<BrokerList> list(new BrokerList());
    ASSERT_TRUE(LoadBrokerList(m_path.c_str(), list.get()));
    EXPECT_EQ(list->nCount, 5);
    EXPECT_EQ(list->anQsId[4], 4);
    EXPECT_EQ(std::string(list->aszName[0]), kBranchGbk);
    EXPECT_STREQ(list->aszTag[2], "tag3");
    EXPECT_EQ(list->anZJZHMaxLen[0], 8);
    EXPECT_EQ(list->anOTCjySite[3], 5);

    char text[] = "  \t in the middle \t ";
    TrimBlanks(text);
    EXPECT_STREQ(text, "in the middle");
}

}  // namespace
