// Passwords kept by the core's crypto service through the bridge, and the
// price limits of a security as the interface shows them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/SessionManager/bridge/BridgeFixture.h"

namespace {

class BridgePasswordTest : public BridgeTest {
protected:
    void StartCore() {
        ASSERT_TRUE(ScratchDir::Write(Home() + "syscfg/verav.xml",
                                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TAEngine>"
                                      "<ClusterGroup></ClusterGroup></TAEngine>\n"));
        WriteConfig("[Frame]\n");
        ASSERT_TRUE(m_bridge->Init("7.05"));
    }
};

TEST_F(BridgePasswordTest, NothingIsKeptBeforeTheCoreStarts) {
    m_bridge->SavePassword("acct", "pw");
    EXPECT_FALSE(m_bridge->Encrypt("secret").has_value());
    EXPECT_FALSE(m_bridge->GetPassword("acct", false).has_value());
    EXPECT_FALSE(m_bridge->GetPassword("#PASSWORD#", false).has_value());
}

TEST_F(BridgePasswordTest, StoredReadBackPlainAndProtected) {
    StartCore();
    // Encrypt keeps the text under one name and answers its protected form.
    const std::optional<std::string> form = m_bridge->Encrypt("secret");
    ASSERT_TRUE(form.has_value());
    EXPECT_NE(*form, "secret");
    EXPECT_EQ(m_bridge->GetPassword("#PASSWORD#", true), form);
    EXPECT_EQ(m_bridge->GetPassword("#PASSWORD#", false), std::string("secret"));
    EXPECT_FALSE(m_bridge->Encrypt("").has_value());
    EXPECT_EQ(m_bridge->GetPassword("#PASSWORD#", false), std::string("secret"));

    struct Step {
        const char* pszName;
        const char* pszValue;  // saved
        const char* pszRead;   // name read back
        const char* pszPlain;  // null: none
    } steps[] = {
        {"acct1", "pw1", "acct1", "pw1"},
        {"acct1", "", "acct1", "pw1"},  // an empty value changes nothing
        {"", "x", "acct1", "pw1"},
        {"acct1", "pw2", "acct1", "pw2"},  // replaced
        {"acct2", "\xe5\xaf\x86\xe7\xa0\x81 9", "acct2", "\xe5\xaf\x86\xe7\xa0\x81 9"},
        {"acct2", "", "unknown", nullptr},
        {"acct2", "", "", nullptr},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.pszName) + "=" + s.pszValue + " read " + s.pszRead);
        m_bridge->SavePassword(s.pszName, s.pszValue);
        const auto plain = m_bridge->GetPassword(s.pszRead, false);
        const auto sec = m_bridge->GetPassword(s.pszRead, true);
        ASSERT_EQ(plain.has_value(), s.pszPlain != nullptr);
        ASSERT_EQ(sec.has_value(), s.pszPlain != nullptr);
        if (s.pszPlain == nullptr) continue;
        EXPECT_EQ(*plain, s.pszPlain);
        EXPECT_NE(*sec, s.pszPlain);
    }
    EXPECT_EQ(m_bridge->GetPassword("acct1", false), std::string("pw2"));
}

// Values are read into a 258-byte buffer: longer ones come back cut, never
// past it.
TEST_F(BridgePasswordTest, LongValueStaysInsideTheReadBuffer) {
    StartCore();
    struct Case {
        size_t nLength;
        size_t nRead;
    } cases[] = {{200, 200}, {257, 257}, {258, 257}, {300, 257}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nLength);
        const std::string strValue(c.nLength, 'p');
        m_bridge->SavePassword("long", strValue);
        const auto plain = m_bridge->GetPassword("long", false);
        ASSERT_TRUE(plain.has_value());
        EXPECT_EQ(*plain, strValue.substr(0, c.nRead));
        const auto sec = m_bridge->GetPassword("long", true);
        ASSERT_TRUE(sec.has_value());
        EXPECT_LE(sec->size(), 257u);
    }
}

TEST_F(BridgeTest, PriceLimitPairs) {
    struct Case {
        const char* pszCode;
        const char* pszName;
        int nSetcode;
        double dClose;
        int nDecimals;  // -1: the form without decimals
        const char* pszUp;
        const char* pszDown;
    } cases[] = {
        {"600000", "PUFA", 1, 10.00, 2, "11.00", "9.00"},
        {"600000", "*ST PUFA", 1, 10.00, 2, "10.50", "9.50"},
        {"688981", "SMIC", 1, 10.00, -1, "12.00", "8.00"},
        {"300750", "CATL", 0, 200.00, -1, "240.00", "160.00"},
        {"000001", "PINGAN", 0, 12.34, 2, "13.57", "11.11"},
        {"510050", "ETF", 1, 2.873, 3, "3.160", "2.586"},
        {"120001", "BOND", 0, 100.00, 2, "0.00", "0.00"},  // no limit
        {"600000", "", 1, 10.00, -1, "0.00", "0.00"},
        {"", "PUFA", 1, 10.00, 3, "0.000", "0.000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pszCode) + " " + c.pszName);
        const std::vector<std::string> pair =
            c.nDecimals < 0
                ? m_bridge->GetSecuZDT(c.pszCode, c.pszName, c.nSetcode, c.dClose)
                : m_bridge->GetSecuZDT(c.pszCode, c.pszName, c.nSetcode, c.dClose, c.nDecimals);
        EXPECT_EQ(pair, (std::vector<std::string>{c.pszUp, c.pszDown}));
    }
}

// The branch of an account from the broker file in the home folder, read
// afresh on every call.
TEST_F(BridgePasswordTest, BranchOfAnAccountFromTheBrokerFile) {
    const std::string strPath = Home() + "jycfg/eTrade.xml";
    auto writeFile = [&](const std::string& strMap7) {
        ASSERT_TRUE(ScratchDir::Write(
            strPath,
            "<?xml version=\"1.0\" encoding=\"GB2312\"?>\n<ProfileOfSystem><Classification>"
            "<ITEM QsId=\"7\"><BranchMap HEADLEN=\"4\"><yybs>" +
                strMap7 +
                "</yybs></BranchMap></ITEM>"
                "<ITEM QsId=\"8\"><Branch><ITEM ID=\"1\" Prefix=\"0-9999\"/></Branch></ITEM>"
                "</Classification></ProfileOfSystem>\n"));
    };
    EXPECT_EQ(SessionMgrBridge::UseMapFindYYBID(7, "12345678"), -1);  // no file yet
    mkdir((Home() + "jycfg").c_str(), 0700);
    writeFile(
        "<ITEM ID=\"21\" Prefix=\"0-999\"/>"
        "<ITEM ID=\"22\" Prefix=\"1000-1999;3000-3999\"/>");
    struct Case {
        int32_t nQsId;
        const char* pszAccount;
        int64_t nBranch;
    } cases[] = {
        {7, "12345678", 22}, {7, "30009999", 22},  // the second range of the entry
        {7, "0001", 21},     {7, "20001111", -1},  // between the ranges
        {7, "", -1},                               // empty: not read as head 0, which a range holds
        {8, "12345678", -1},                       // the broker has branches but no map
        {9, "12345678", -1},                       // no such broker
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.nQsId) + " " + c.pszAccount);
        EXPECT_EQ(SessionMgrBridge::UseMapFindYYBID(c.nQsId, c.pszAccount), c.nBranch);
    }
    // The file changed: the next call reads the new map.
    writeFile("<ITEM ID=\"23\" Prefix=\"1000-1999\"/>");
    EXPECT_EQ(SessionMgrBridge::UseMapFindYYBID(7, "12345678"), 23);
    ASSERT_TRUE(ScratchDir::Write(strPath, "<ProfileOfSystem><Classification"));  // not XML
    EXPECT_EQ(SessionMgrBridge::UseMapFindYYBID(7, "12345678"), -1);
}

}  // namespace
