// The login answer's row shapes sent by trading_peer's demo centre
// (--login-rows) through the real trading stack and bridge: the accounts
// the login keeps, the fund account chosen, the saved host type, the
// broker's popups, and the alerts of the answers that refuse the login.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/ScratchDir.h"
#include "tests/trade/login/TradeLoginPeerFixture.h"

namespace {

using tradelogin_test::TradeLoginPeerTest;

// A null pointer gives "-" and an entry whose account has no value gives "", so a failed
// comparison tells a missing entry from an entry without an account.
std::string SentAccount(const ZHInfoPtr& p) {
    return p ? p->account.value_or("") : std::string("-");
}

// The first row's messages as the page pops them up.
std::string SentPopup(const std::string& text) {
    // The account and name are fixed, so this matches only messages carried by a first row built
    // from kSentCustomer. The two spaces and the blank line are part of the compared text.
    return "登录账户: C1  客户\n\n" + text;
}

// There is no line end here: a case appends "|293=..." to add fields to this same row, or "\n" to
// close it and begin the next one.
constexpr const char* kSentCustomer = "120=C1|122=客户|125=9|281=0|1212=7";

// Each case is a full login against a centre started with its own rows. The expectations count
// from nothing every time (one client, one loginOk entry), so no result of an earlier case may
// remain.
TEST_F(TradeLoginPeerTest, AnswerRowShapesFromTheCentre) {
    // What a completed login keeps.
    struct Kept {
        std::string khh;
        // Compared with zhlb, which need not equal the 125 that was sent: the lone customer sent
        // with 125=0 is expected as 8, and a fund row standing in for the customer, sent with
        // 125=8, as 9.
        int nKhhKind;
        // Depends on 1224 when there are several fund rows: flags 1, 0, 1 give F2, flags 0, 1, 0
        // give F3, and two equal flags of 0 give F1.
        std::string main;
        // In the order the rows were sent, without the main account. With flags 0, 1, 0 only F2 is
        // left, because F3 is the main account and F1 is kept as khh.
        std::vector<std::string> subs;
        // Not simply the type asked for: asking 1 with rows of 281=0 saves 0 for QIM but 1 for
        // BRKL, and asking 0 with a customer row of 281=1 saves 8.
        int nSavedHostType;
        // In the completing cases one of the two is empty and the other equals main.
        std::string curpt, curxy;  // the current ordinary and credit fund accounts
        // Order counts: the text of 293 comes before that of 149. For BRKB the SHOW marks are cut
        // out of 149, and a 149 without them does not pop up, while 293 still does.
        std::vector<std::string> popups;
        std::function<void(const QimTC50ClientInfo&)> more;  // null: nothing more
    };
    struct Case {
        const char* pszName;
        // Holds either account rows or lines such as "return=", "code=" and "message=", each ended
        // by a newline; a code line may be followed by rows.
        std::string rows;  // the --login-rows file
        const char* pszBroker;
        uint64_t nHostType;
        const char* pszAlert;  // nullptr: the login completes
        // Not read when pszAlert is set, so the refusals leave it as {}.
        Kept kept;
    };
    // A std::string, so that the table can join literals to it with +, which two character
    // pointers do not allow.
    const std::string customer = kSentCustomer;
    const Case cases[] = {
        {"customer and fund",
         customer + "\n120=F1|125=8|281=0|1224=0|1212=7\n",
         "QIM",
         0,
         nullptr,
         {"C1", 9, "F1", {}, 0, "F1", "", {}, nullptr}},
        {"lone customer of kind 0",
         "120=C1|122=客户|125=0|281=0|1212=7\n",
         "QIM",
         0,
         nullptr,
         {"C1", 8, "C1", {}, 0, "C1", "", {}, nullptr}},
        {"fund rows, equal nojyflag",
         "120=F1|125=8|281=0|1224=0|1212=7\n120=F2|125=8|281=0|1224=0|1212=7\n",
         "QIM",
         0,
         nullptr,
         {"F1", 9, "F1", {"F2"}, 0, "F1", "", {}, nullptr}},
        {"fund rows, nojyflag 1, 0, 1",
         "120=F1|125=8|1224=1|1212=7\n120=F2|125=8|1224=0|1212=7\n120=F3|125=8|1224=1|1212=7\n",
         "QIM",
         0,
         nullptr,
         {"F2", 9, "F2", {"F1", "F3"}, 0, "F2", "", {}, nullptr}},
        {"fund rows, nojyflag 0, 1, 0",
         "120=F1|125=8|1224=0|1212=7\n120=F2|125=8|1224=1|1212=7\n120=F3|125=8|1224=0|1212=7\n",
         "QIM",
         0,
         nullptr,
         {"F1", 9, "F3", {"F2"}, 0, "F3", "", {}, nullptr}},
        // The scan meets the customer row first: the login goes on as ordinary.
        {"credit asked, rows of 281 = 0",
         "120=F1|125=8|281=0|1212=7\n" + customer + "\n120=F2|125=8|281=0|1212=7\n",
         "QIM",
         1,
         nullptr,
         {"C1", 9, "F1", {"F2"}, 0, "F1", "", {}, nullptr}},
        {"credit asked, rows of 281 = 0, BRKL",
         "120=F1|125=8|281=0|1212=7\n" + customer + "\n120=F2|125=8|281=0|1212=7\n",
         "BRKL",
         1,
         nullptr,
         {"C1", 9, "F1", {"F2"}, 1, "", "F1", {}, nullptr}},
        {"customer 281 = 2 matches credit",
         "120=C1|122=客户|125=9|281=2|1212=7\n120=F1|125=8|281=0|1212=7\n"
         "120=F2|125=8|281=1|1212=7\n",
         "QIM",
         1,
         nullptr,
         {"C1", 9, "F2", {}, 1, "", "F2", {}, nullptr}},
        {"ordinary with a credit customer row",
         "120=C1|122=客户|125=9|281=1|1212=7\n120=F1|125=8|281=0|1212=7\n"
         "120=F2|125=8|281=1|1212=7\n",
         "QIM",
         0,
         nullptr,
         {"C1",
          9,
          "F1",
          {},
          8,
          "F1",
          "",
          {},
          [](const QimTC50ClientInfo& a) { EXPECT_EQ(a.khh()->xyjyflag, 1); }}},
        {"166 empty and \"0\", 122 \"(null)\"",
         "120=C1|122=(null)|125=9|166=|1212=7\n120=F1|125=8|166=0|1212=7\n",
         "QIM",
         0,
         nullptr,
         {"C1",
          9,
          "F1",
          {},
          0,
          "F1",
          "",
          {},
          [](const QimTC50ClientInfo& a) {
              EXPECT_EQ(a.khh()->accountname, "");
              // An empty 166 must stay distinct from a sent "0": the customer row gives -1, the
              // fund row 0.
              EXPECT_EQ(a.khh()->bjwtfs, -1);
              EXPECT_EQ(a.mainzjzh()->bjwtfs, 0);
          }}},
        {"messages 293 and 149",
         customer + "|293=请核对|149=欢迎\n120=F1|125=8\n",
         "QIM",
         0,
         nullptr,
         {"C1", 9, "F1", {}, 0, "F1", "", {SentPopup("请核对"), SentPopup("欢迎")}, nullptr}},
        {"149 with SHOW, BRKB",
         customer + "|149=欢迎SHOW光临SHOW\n120=F1|125=8\n",
         "BRKB",
         0,
         nullptr,
         {"C1", 9, "F1", {}, 0, "F1", "", {SentPopup("欢迎光临")}, nullptr}},
        {"149 without SHOW, BRKB",
         customer + "|293=请核对|149=欢迎\n120=F1|125=8\n",
         "BRKB",
         0,
         nullptr,
         {"C1", 9, "F1", {}, 0, "F1", "", {SentPopup("请核对")}, nullptr}},
        // A first login unescapes a row's text (here a fund row's: the first
        // row's would pop up as well).
        {"retinfo with a backslash and n",
         customer + "\n120=F1|125=8|149=第一行\\n第二行\n",
         "QIM",
         0,
         nullptr,
         {"C1",
          9,
          "F1",
          {},
          0,
          "F1",
          "",
          {},
          [](const QimTC50ClientInfo& a) { EXPECT_EQ(a.mainzjzh()->retinfo, "第一行\n第二行"); }}},
        // The refusals. The trading stack ends an empty table and a negative
        // return number itself, so the page takes them as error answers.
        {"return number 0 without rows", "return=0\n", "QIM", 0, "用户名或密码错误", {}},
        {"return number 0 without rows, BRKE",
         "return=0\n",
         "BRKE",
         0,
         "客户校验请求返回的记录集为空。",
         {}},
        {"error code",
         "code=-30\n" + customer + "\n120=F1|125=8\n",
         "QIM",
         0,
         "用户名或密码错误",
         {}},
        {"error code, BRKE",
         "code=-30\n" + customer + "\n120=F1|125=8\n",
         "BRKE",
         0,
         "应答返回的接口处理异常:-30。",
         {}},
        {"negative return number",
         "return=-101\nmessage=账户已冻结\n",
         "QIM",
         0,
         "用户名或密码错误",
         {}},
        {"negative return number, BRKA",
         "return=-101\nmessage=账户已冻结\n",
         "BRKA",
         0,
         "账户已冻结",
         {}},
    };
    ScratchDir files;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        // The same path is written again for each case, before the centre is started with it as an
        // argument.
        const std::string path = files / "rows";
        ASSERT_TRUE(ScratchDir::Write(path, c.rows));
        StartCentre({"--login-rows=" + path});
        custom->setM_qsjc(c.pszBroker);
        page->selectHostType = c.nHostType;
        // True for refused logins as well, so it says nothing about the outcome; the alert and the
        // kept clients decide that.
        ASSERT_TRUE(Login());
        EXPECT_FALSE(page->IsBusy());
        EXPECT_TRUE(page->LoginButtonEnabled());
        const Kept& k = c.kept;
        if (c.pszAlert != nullptr) {
            EXPECT_EQ(page->Alerts(), std::vector<std::string>{c.pszAlert});
            // A refusal must leave no client behind even when rows came with it, as in the "error
            // code" cases, which send a customer and a fund row.
            EXPECT_TRUE(core->clientinfos().empty());
            EXPECT_TRUE(loginOk.empty());
            EXPECT_TRUE(popups.empty());
        } else {
            // The streamed message is evaluated only when the check fails, so front() is not
            // called on an empty list.
            EXPECT_TRUE(page->Alerts().empty()) << page->Alerts().front();
            ASSERT_EQ(core->clientinfos().size(), 1u);
            const QimTC50ClientInfoPtr a = core->clientinfos().front();
            // SentAccount copes with a null pointer, but the zhlb check and the functions in more
            // dereference these two directly.
            ASSERT_TRUE(a->khh() && a->mainzjzh());
            EXPECT_EQ(SentAccount(a->khh()), k.khh);
            EXPECT_EQ(a->khh()->zhlb, k.nKhhKind);
            EXPECT_EQ(SentAccount(a->mainzjzh()), k.main);
            std::vector<std::string> subs;
            for (const ZHInfoPtr& z : *a->subzjzh)
                subs.push_back(SentAccount(z));
            EXPECT_EQ(subs, k.subs);
            EXPECT_EQ(a->inputsave.hostType, k.nSavedHostType);
            EXPECT_EQ(a->curptzjzh, k.curpt);
            EXPECT_EQ(a->curxyzjzh, k.curxy);
            EXPECT_EQ(loginOk.size(), 1u);
            EXPECT_EQ(popups, k.popups);
            // Calling an empty std::function would throw, hence the test first.
            if (k.more) k.more(*a);
        }
        NextCase();
    }
}

}  // namespace
