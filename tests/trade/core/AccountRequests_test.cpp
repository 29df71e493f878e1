// The account's own requests: the suitability check's answer table, the
// token and binding texts, and the binding's answer.
#include <gtest/gtest.h>

#include "platform/ui/NotificationCenter.h"
#include "tests/trade/core/AnswerWriter.h"
#include "tests/trade/core/TradeCoreFixture.h"

namespace {

using tradecore_test::Answer;
using tradecore_test::TradeCoreTest;

// Feeds hand-built answers to a client's handlers and checks what comes out, with no bridge taking
// part. The fixture owns a core, whose isFxcpJump switch decides how a suitability answer is
// reported, and turns three notifications into strings in posted. A case clears posted, calls
// OnFetchFXCP and compares both the strings and the client's fxcpflag. The remaining tests compare
// whole request texts, and follow a binding answer from its verdict to the client's completion.
class AccountRequestsTest : public TradeCoreTest {
protected:
    void SetUp() override {
        core = MakeCore();
        for (const char* pszName : {"MSG_FXCP_NOEVALUATE", "MSG_FXCP_EXPIRED", "MSG_POPUP_INFO"}) {
            m_tokens.push_back(tk::CNotificationCenter::Default().AddObserver(
                this, pszName, nullptr, [this](const tk::CNotification& n) {
                    // A notification without data is recorded as its name alone, one with data as
                    // name and text joined by a colon, such as "MSG_POPUP_INFO:请".
                    posted.push_back(n.name + (n.data.IsNull() ? "" : ":" + n.data.AsText()));
                    if (n.name == "MSG_POPUP_INFO") {
                        // The popup text travels twice, as the data and under "OBJECT", and both
                        // must agree.
                        EXPECT_EQ(n.Text("OBJECT"), n.data.AsText());
                    }
                }));
        }
    }
    void TearDown() override {
        // The handlers capture this and the centre outlives the fixture, so a token left behind
        // would let a later post write into a destroyed posted.
        for (uint64_t n : m_tokens)
            tk::CNotificationCenter::Default().Remove(n);
    }
    std::unique_ptr<QimJyCoreV2> core;
    std::vector<std::string> posted;
    std::vector<uint64_t> m_tokens;
};

TEST_F(AccountRequestsTest, SuitabilityAnswersByTheJumpSwitch) {
    // Both texts have three markers in a row. k30 ends there, 21 digits plus 9 characters, while
    // k31 goes on with 请 and a fourth marker; the popup expected for it is just that 请.
    const std::string k30 = "123456789012345678901{T}{T}{T}";         // 30 characters
    const std::string k31 = "1234567890123456789012{T}{T}{T}请{T}x";  // 35, shown up to "{T"
    // With the jump on, "0" gives flag 2 and "3" gives flag 1, each with a bare notification. With
    // it off the flag stays 0 in these rows and a notice is a popup text.
    struct Case {
        bool bJump;
        const char* psz1223;
        std::string text149;
        int64_t nFlag;
        std::vector<std::string> posts;
    } cases[] = {
        {true, "0", "", 2, {"MSG_FXCP_NOEVALUATE"}},
        {true, "3", "", 1, {"MSG_FXCP_EXPIRED"}},
        {true, "1", k31, 0, {}},
        {false, "0", k30, 0, {}},
        {false, "1", k31, 0, {"MSG_POPUP_INFO:请"}},
        {false, "0", "no marker at all, long enough to be shown", 0, {}},
        {false,
         "3",
         "",
         0,
         {"MSG_POPUP_INFO:尊敬的投资者，您的风险等级已经过期，为了更好的保护您的投资权益，请您尽快"
          "重新完成投资者适当性评估调查，谢谢！"}},
        {false, "2", k31, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.psz1223) + (c.bJump ? " jump" : ""));
        posted.clear();
        // A new client for each row, so that a flag set by one answer cannot pass for the result
        // of the next.
        QimTC50ClientInfo client;
        core->isFxcpJump = c.bJump;
        client.OnFetchFXCP(*core,
                           Answer({{1223, "状态"}, {149, "信息"}}, {{c.psz1223, c.text149}}));
        EXPECT_EQ(client.fxcpflag, c.nFlag);
        EXPECT_EQ(posted, c.posts);
    }
    // The flag file's text for an expired assessment.
    posted.clear();
    core->isFxcpJump = false;
    // This text replaces the long built-in sentence of the table's "3" row. The answer also lacks
    // column 149, which must not matter.
    core->jyFxcpAlertExpiredString = "过期";
    QimTC50ClientInfo client;
    client.OnFetchFXCP(*core, Answer({{1223, "状态"}}, {{"3"}}));
    EXPECT_EQ(posted, (std::vector<std::string>{"MSG_POPUP_INFO:过期"}));
    // A failed call or a failed data set: nothing.
    posted.clear();
    // With the jump on, a good "0" would post MSG_FXCP_NOEVALUATE as in the first row, so silence
    // here shows that the failure was noticed.
    core->isFxcpJump = true;
    platform::CValue failed = Answer({{1223, "状态"}}, {{"0"}});
    // The call fails while its rows stay good; the answer after it is the reverse, a call that
    // worked with a data set returning -3.
    failed.Set("ERR_CODE", platform::CValue::Integer(-1));
    client.OnFetchFXCP(*core, failed);
    client.OnFetchFXCP(*core, Answer({{1223, "状态"}}, {{"0"}}, -3, "x"));
    EXPECT_TRUE(posted.empty());
}

TEST_F(AccountRequestsTest, TokenAndBindingTexts) {
    QimTC50ClientInfo client;
    client.qsid = 999;
    ZHInfo khh;
    khh.account = "K1";
    khh.branchId = "7";
    client.setKhh(khh);
    client.inputsave.account = "880001";
    client.inputsave.accoutType = 8;
    client.inputsave.hostType = 1;
    client.inputsave.virtualbranchId = "7";
    // Whole texts are compared, so the order of the keys and the spacing count as well as the
    // values.
    EXPECT_EQ(client.TokenRequestJson(),
              "[  {    \"QIMID\" : \"K1\",    \"YYB\" : \"7\",    \"ZHLB\" : \"1120\",    "
              "\"SysSource\" : \"999\",    \"SSOMode\" : \"0\",    \"Reserve\" : \"\"  }]");
    // "ACCOUNT" and the "ID" in "ACCLIST" are the customer number K1, while "DLZH" is the login
    // account 880001.
    EXPECT_EQ(
        client.BindRequestJson("tok", true),
        "[  {    \"TYPE\" : \"1120\",    \"TOKENTYPE\" : \"QIMSSO\",    \"TOKEN\" : "
        "\"tok\",    \"RYYB\" : \"7\",    \"ACCOUNT\" : \"K1\",    \"QSID\" : \"999\",    "
        "\"OPT\" : \"1\",    \"LOGININFO\" : {      \"QSID\" : \"999\",      \"DLZH\" : "
        "\"880001\",      \"ZHLB\" : \"8\",      \"JYLX\" : \"1\",      \"LOGINYYB\" : "
        "\"7\"    },    \"ACCLIST\" : {      \"ID\" : \"K1\",      \"TYPE\" : \"9\"    }  }]");
    // Unbinding: "OPT" 0 with an empty token; without a customer number or
    // login account the objects are empty.
    QimTC50ClientInfo bare;
    EXPECT_EQ(
        bare.BindRequestJson("", false),
        "[  {    \"TYPE\" : \"1020\",    \"TOKENTYPE\" : \"QIMSSO\",    \"TOKEN\" : \"\",    "
        "\"ACCOUNT\" : \"\",    \"QSID\" : \"0\",    \"OPT\" : \"0\",    \"LOGININFO\" : {},  "
        "  \"ACCLIST\" : {}  }]");
    // Without a customer number "QIMID" and "YYB" drop out entirely, whereas the binding text
    // above keeps "ACCOUNT" as an empty text and drops just "RYYB".
    EXPECT_EQ(bare.TokenRequestJson(),
              "[  {    \"ZHLB\" : \"1020\",    \"SysSource\" : \"0\",    \"SSOMode\" : \"0\",    "
              "\"Reserve\" : \"\"  }]");
}

TEST_F(AccountRequestsTest, BindingAnswers) {
    // The data is a table of one row whose first cell is the centre's own code: 0 accepts, -7
    // refuses.
    auto answer = [](int64_t nCode, const std::string& data) {
        platform::CValue a = platform::CValue::Dictionary();
        a.Set("ERR_CODE", platform::CValue::Integer(nCode));
        a.Set("KEY_DATA", platform::CValue::Text(data));
        return a;
    };
    // The call's error code comes first: -1 refuses even though the row itself says 0.
    EXPECT_FALSE(JyBindAnswerAccepted(answer(-1, "[[0,\"\",0,\"\",0]]")));
    EXPECT_FALSE(JyBindAnswerAccepted(answer(0, "")));
    EXPECT_TRUE(JyBindAnswerAccepted(answer(0, "[[0,\"ok\",0,\"\",0]]")));
    EXPECT_FALSE(JyBindAnswerAccepted(answer(0, "[[-7,\"no\",0,\"\",0]]")));
    EXPECT_TRUE(JyBindAnswerAccepted(answer(0, "not a table")));  // error code 0

    // The completion stays after the call; none stored: nothing called.
    auto client = std::make_shared<QimTC50ClientInfo>();
    client->OnBindPhone(answer(0, "x"));
    std::vector<bool> results;
    client->completion = [&](bool b) { results.push_back(b); };
    client->OnBindPhone(answer(0, "[[-7,\"no\",0,\"\",0]]"));
    client->OnBindPhone(answer(0, "[[0,\"ok\",0,\"\",0]]"));
    EXPECT_EQ(results, (std::vector<bool>{false, true}));

    // Simulated trading: nothing is sent and the completion never runs,
    // even without a bridge.
    client->inputsave.hostType = 99;
    // results still holds the two verdicts from above, so a third entry would show that the
    // completion ran.
    client->tradeAccountBindToPUL(*core, nullptr, false, [&](bool b) { results.push_back(b); });
    EXPECT_EQ(results.size(), 2u);
}

}  // namespace
