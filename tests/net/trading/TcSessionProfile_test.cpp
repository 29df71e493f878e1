#include "net/trading/TcSessionProfile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/clib/Md5.h"
#include "tests/net/trading/TradingFixtures.h"
#include "tests/support/VerifyCapture.h"

namespace {

constexpr WORD kLoginAnswer = 101;

// A login answer row in the order of structure 101: 120, 122, 125, 149,
// 1212, 1215, 1218, 1234, 1248, 110, 220, 221, 121.
std::vector<std::string> LoginRow(const std::string& uid, const std::string& name,
                                  const std::string& branch, const std::string& type = "8") {
    return {uid,
            name,
            type,
            "welcome text",
            branch,
            "open",
            "rights",
            "G1",
            "login text",
            "0123456789ABCDEF",
            "Q1",
            "right name",
            "note of " + uid};
}

std::string Xml(CTcSessionProfile& profile) {
    std::vector<char> buffer(65536);
    int nLength = profile.SaveProfileToBuffer(buffer.data(), static_cast<int>(buffer.size()));
    return std::string(buffer.data(), static_cast<size_t>(nLength));
}

TEST(TcSessionProfile, LoginSummaryFields) {
    struct Case {
        WORD wStruct;
        const char* pszMessage;
        const char* pszCookies;  // the summary of other answers
        DWORD dwBranch;
        const char* pszUID;
        const char* pszName;
        const char* pszCode;
    } cases[] = {
        {kLoginAnswer, "7,A001,Zhang San,Y9", nullptr, 7, "A001", "Zhang San", "Y9"},
        {99, "not the summary", "12,B2,Li,", 12, "B2", "Li", ""},
        {kLoginAnswer, "0x10,U", nullptr, 16, "U", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszMessage);
        std::vector<char> buffer(4096);
        CIXCommon writer(&FixtureDict());
        ASSERT_TRUE(writer.CreateStructToHostWrite(c.wStruct, buffer.data(), 4096, 0x11, false));
        std::string cookies = c.pszCookies != nullptr ? c.pszCookies : "";
        ASSERT_TRUE(writer.SetReturn3(0, c.pszMessage, 0, cookies.c_str(),
                                      static_cast<DWORD>(cookies.size()), nullptr));
        AnswerPage page(c.wStruct, std::string(buffer.data(), writer.GetDataLength()));
        ASSERT_TRUE(page.IsOpen());
        TcLoginValues values;
        values.cLoginUIDType = 8;
        CTcSessionProfile::ParseLoginSummary(page.IX(), &values);
        EXPECT_EQ(values.dwLoginBranch, c.dwBranch);
        EXPECT_STREQ(values.szLoginUID, c.pszUID);
        EXPECT_STREQ(values.szCustName, c.pszName);
        EXPECT_STREQ(values.szCustCode2, c.pszCode);
        EXPECT_EQ(values.cLoginUIDType, kTcNoUIDType);
    }
    // An empty summary leaves the values alone.
    AnswerPage empty(kLoginAnswer, AnswerText(kLoginAnswer, {}, {0, ""}));
    TcLoginValues values;
    values.dwLoginBranch = 5;
    values.cLoginUIDType = 8;
    CTcSessionProfile::ParseLoginSummary(empty.IX(), &values);
    EXPECT_EQ(values.dwLoginBranch, 5u);
    EXPECT_EQ(values.cLoginUIDType, 8);
}

TEST(TcSessionProfile, LoginRowSetsTheSessionValues) {
    AnswerPage page(kLoginAnswer, AnswerText(kLoginAnswer, {LoginRow("A001", "Zhang", "3201", "")},
                                             {0, "ok", 1}));
    ASSERT_TRUE(page.IsOpen());
    TcLoginValues values;
    CTcSessionProfile::ReadLoginRow(page.IX(), true, &values);
    EXPECT_EQ(values.dwLoginBranch, 3201u);
    EXPECT_STREQ(values.szLoginUID, "A001");
    EXPECT_EQ(values.cLoginUIDType, kTcNoUIDType);  // field 125 empty
    EXPECT_STREQ(values.szCustName, "Zhang");
    EXPECT_STREQ(values.szLoginText, "login text");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(values.abyValue110), 16), "0123456789ABCDEF");
    CTcSessionProfile::ReadLoginAnswerText(page.IX(), &values);
    EXPECT_STREQ(values.szLoginAnswer, "welcome text");

    // Without bFromLogin only the login text and the value change.
    AnswerPage other(kLoginAnswer,
                     AnswerText(kLoginAnswer, {LoginRow("B", "Li", "9", "3")}, {0, "ok", 1}));
    CTcSessionProfile::ReadLoginRow(other.IX(), false, &values);
    EXPECT_STREQ(values.szLoginUID, "A001");
    EXPECT_EQ(values.dwLoginBranch, 3201u);
    // A long login text is cut, not dropped.
    std::vector<std::string> longRow = LoginRow("A001", "Zhang", "1");
    longRow[8] = std::string(3000, 't');
    AnswerPage longPage(kLoginAnswer, AnswerText(kLoginAnswer, {longRow}, {0, "ok", 1}));
    CTcSessionProfile::ReadLoginRow(longPage.IX(), true, &values);
    EXPECT_EQ(std::string(values.szLoginText), std::string(1023, 't'));
}

TEST(TcSessionProfile, UidAndSubUidSections) {
    CTcSessionProfile profile(936);
    std::vector<std::string> second = LoginRow("A002", "", "");
    AnswerPage page(kLoginAnswer, AnswerText(kLoginAnswer,
                                             {LoginRow("A001", "Zhang", "3201"), second,
                                              LoginRow("A003", "Wang", "3300")},
                                             {0, "ok", 3}));
    ASSERT_TRUE(page.IsOpen());
    TcLoginValues values;
    values.dwLoginBranch = 3201;
    std::strcpy(values.szCustName, "Zhang");
    profile.WriteUID(page.IX());
    profile.WriteSubUIDs(page.IX(), values);
    profile.WriteSubUIDs(page.IX(), values);  // a second login replaces the list
    std::string xml = Xml(profile);
    SCOPED_TRACE(xml);
    EXPECT_NE(xml.find("<UID Branch=\"3201\" UID=\"A001\" UName=\"Zhang\" F125=\"8\""),
              std::string::npos);
    for (const char* pszKey : {"F121=", "F1218=", "F1234=", "F1248=", "F110="})
        EXPECT_NE(xml.find(pszKey), std::string::npos) << pszKey;
    for (const char* pszKey : {"F120=", "F122=", "F149=", "F220=", "F221=", "F1212=", "F1215="})
        EXPECT_EQ(xml.find(pszKey), std::string::npos) << pszKey;
    EXPECT_EQ(Count(xml, "<SubUID "), 2u);  // the login row is not a sub-account
    EXPECT_NE(xml.find("<SubUID Branch=\"3201\" UID=\"A002\" UName=\"Zhang\""), std::string::npos);
    EXPECT_NE(xml.find("<SubUID Branch=\"3300\" UID=\"A003\" UName=\"Wang\""), std::string::npos);

    profile.WriteSummary(page.IX(), values);
    xml = Xml(profile);
    EXPECT_NE(xml.find("QXDM=\"Q1\" QXMC=\"right name\" XXQX=\"rights\" GTLB=\"G1\""),
              std::string::npos);
    profile.SetBranchName(std::string(80, 'b').c_str(), &values);
    EXPECT_EQ(std::string(values.szBranchName), std::string(63, 'b'));
    // Attribute names are matched without case: this is the "BranchName"
    // the login left empty.
    xml = Xml(profile);
    EXPECT_NE(xml.find("ranchName=\"" + std::string(63, 'b') + "\""), std::string::npos) << xml;
    profile.ClearProfile();
    EXPECT_EQ(Xml(profile).find("SubUID"), std::string::npos);
}

TEST(TcSessionProfile, ResultSections) {
    CTcSessionProfile profile(936);
    AnswerPage page(1123, AnswerText(1123, ColumnRows(0, 2), {0, "ok", 2}));
    ASSERT_TRUE(page.IsOpen());
    profile.WriteResultSection(page.IX(), "Funds");
    profile.WriteResultSection(page.IX(), "Funds");  // written anew, not appended
    std::string xml = Xml(profile);
    EXPECT_EQ(Count(xml, "<Field "), 20u);
    EXPECT_EQ(Count(xml, "<Value "), 2u);
    EXPECT_NE(xml.find("<Field ID=\"2001\" Type=\"3\" Align=\"2\" Width=\"10\" Name=\"Column 1\" "
                       "Hiden=\"0\""),
              std::string::npos);
    EXPECT_NE(xml.find("F2002=\"r1c1\""), std::string::npos);

    AnswerPage error(1123, AnswerText(1123, ColumnRows(0, 1), {-5, "bad", 1}));
    profile.WriteResultSection(error.IX(), "Failed");
    xml = Xml(profile);
    size_t at = xml.find("<Failed");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(xml.find("<Value ", at), std::string::npos);
    EXPECT_EQ(Count(xml.substr(at), "<Field "), 20u);
}

TEST(TcSessionProfile, ConfigsAndTheirDigest) {
    CTcSessionProfile profile(936);
    const std::string text = "[Trade]\r\nMaxOrders=50\r\nMarket=SH,SZ\r\n";
    profile.SetConfigs(text.c_str(), static_cast<int>(text.size()));
    BYTE abyDigest[16];
    clibMD5OfBuffer(text.data(), static_cast<int>(text.size()), abyDigest);
    EXPECT_EQ(std::memcmp(profile.GetConfigsDigest(), abyDigest, 16), 0);
    std::string xml = Xml(profile);
    EXPECT_NE(xml.find("MaxOrders"), std::string::npos) << xml;
    // No text: section and digest stay.
    profile.SetConfigs(nullptr, 0);
    EXPECT_EQ(std::memcmp(profile.GetConfigsDigest(), abyDigest, 16), 0);
    EXPECT_NE(Xml(profile).find("MaxOrders"), std::string::npos);
    profile.UpdateSessionUsed(1234);
    EXPECT_NE(Xml(profile).find("SessionUsed=\"1234\""), std::string::npos);
    char sz[8];
    EXPECT_EQ(profile.SaveProfileToBuffer(sz, sizeof(sz)), 0);  // does not fit
}

TEST(TcSessionProfile, TunnelAndSecurityTexts) {
    struct Case {
        bool bHost, bMode3, bEnhanced, bCipher;
        const char* pszTunnel;
        const char* pszSecurity;
    } cases[] = {
        {true, true, true, true, "(QIMGW,GMSSL+)", "TRANS|GMSSL+,QIMSSL"},
        {true, true, true, false, "(QIMGW,GMSSL+)", "TRANS|GMSSL+"},
        {true, true, false, true, "(QIMGW,GMSSL+)", "GMSSL+|QIMSSL"},
        {true, false, true, false, "(QIMGW,QIMSSL)", "TRANS|CLEAR"},
        {false, true, true, true, "DIRECT(GMSSL+)", "GMSSL+,QIMSSL"},
        {false, true, false, false, "REDIRECT(STDGW,GMSSL)", "GMSSL|CLEAR"},
        {false, false, false, false, "DIRECT(QIMSSL)", "CLEAR"},
        {false, false, true, true, "DIRECT(QIMSSL)", "QIMSSL"},
    };
    for (const auto& c : cases) {
        char szTunnel[32];
        char szSecurity[32];
        TcTunnelTexts(c.bHost, c.bMode3, c.bEnhanced, c.bCipher, szTunnel, sizeof(szTunnel),
                      szSecurity, sizeof(szSecurity));
        EXPECT_STREQ(szTunnel, c.pszTunnel);
        EXPECT_STREQ(szSecurity, c.pszSecurity);
    }
}

}  // namespace
