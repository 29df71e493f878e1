// The trading page on the headless backend over a trade core of two
// clients: the account box of each kind, the switch with its login
// notification, logout of all and of one client, locking and unlocking.
#include "ui/pages/QimJyComboController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/NotificationCenter.h"
#include "tests/ui/pages/PagesFixture.h"
#include "ui/shell/sdk/QimTradeSeams.h"
#include "ui/widgets/CustonInputs.h"
#include "ui/widgets/LockScreen.h"

namespace {

using platform::CValue;
using tk::CRect;

QimJyZjzhInfo Account(const char* pszNumber, const char* pszName, int32_t nCredit) {
    return QimJyZjzhInfo{pszNumber, pszName, nCredit};
}

// Two clients: "甲" logged in for any kind (8) with an ordinary main account
// and a credit further account; "乙" logged in for ordinary trading with two
// ordinary accounts. The core's rules as the real one keeps them: the
// active client of a kind is the first whose main account is of the kind,
// display texts "<number>  <name>" with " (信用)" for credit.
class JyClientCore : public IQimJyCoreV2 {
public:
    JyClientCore() {
        QimJyClientInfo a;
        a.mainzjzh = Account("Z1", "甲", 0);
        a.subzjzh = {Account("X1", "甲", 1)};
        a.khh = "K1";
        a.khhname = "甲";
        a.hostType = 8;
        a.accoutType = 8;
        a.account = "L1";
        a.virtualbranchId = "7";
        a.qsid = 999;
        a.sessionid = "1";
        a.curptzjzh = "Z1";
        a.curxyzjzh = "X1";
        QimJyClientInfo b;
        b.mainzjzh = Account("Z2", "乙", 0);
        b.subzjzh = {Account("Z2b", "乙", 0)};
        b.khh = "K2";
        b.khhname = "乙";
        b.hostType = 0;
        b.accoutType = 9;
        b.account = "L2";
        b.qsid = 999;
        b.sessionid = "2";
        b.curptzjzh = "Z2";
        clients = {a, b};
    }

    void UpdateOperTime() override { ++nActivity; }
    const QimJyClientInfo* GetActiveClientInfo(int32_t nKind) override {
        for (const QimJyClientInfo& c : clients)
            if (nKind == 8 || c.mainzjzh.xyjyflag == nKind) return &c;
        return nullptr;
    }
    std::vector<QimJyClientInfo> GetAllClientInfo() override { return clients; }
    std::string GetFormatComboZjzh(const std::string&, const QimJyClientInfo&,
                                   const QimJyZjzhInfo& z) override {
        return z.zjzh + "  " + z.accountname + (z.xyjyflag == 1 ? " (信用)" : "");
    }
    std::optional<QimJyClientInfo> GetClientInfo2(const std::string& line,
                                                  const std::string& qsjc) override {
        for (const QimJyClientInfo& c : clients) {
            if (GetFormatComboZjzh(qsjc, c, c.mainzjzh) == line) return c;
            for (const QimJyZjzhInfo& z : c.subzjzh)
                if (GetFormatComboZjzh(qsjc, c, z) == line) return c;
        }
        return std::nullopt;
    }
    void ResetClientInfo_Curzjzh(const std::string& line, const std::string& qsjc) override {
        resets.push_back(line);
        for (QimJyClientInfo& c : clients) {
            std::vector<QimJyZjzhInfo> all = c.subzjzh;
            all.insert(all.begin(), c.mainzjzh);
            for (const QimJyZjzhInfo& z : all)
                if (GetFormatComboZjzh(qsjc, c, z) == line)
                    (z.xyjyflag == 1 ? c.curxyzjzh : c.curptzjzh) = z.zjzh;
        }
    }
    bool SetActiveClientInfo(uint64_t nQsid, const std::string& account, uint64_t nHostType,
                             uint64_t nAccountType, const std::string& branch, bool bPop) override {
        activations.push_back(std::to_string(nQsid) + "/" + account + "/" +
                              std::to_string(nHostType) + "/" + std::to_string(nAccountType) + "/" +
                              branch + "/" + (bPop ? "pop" : "stay"));
        auto it = std::find_if(clients.begin(), clients.end(),
                               [&](const QimJyClientInfo& c) { return c.account == account; });
        if (it == clients.end()) return false;
        std::rotate(clients.begin(), it, it + 1);
        return true;
    }
    void QuitAllClient() override { clients.clear(); }

    std::vector<QimJyClientInfo> clients;
    std::vector<std::string> resets;
    std::vector<std::string> activations;
    int nActivity = 0;
};

class JyLogin : public IQimTradeLoginWindowController {
public:
    int nOffers = 0;
    void SetLoginMode(int32_t nMode) override { nOffers += nMode == 0 ? 1 : 0; }
    bool IsJyLogin() override { return true; }
};

class JyComboTest : public PagesTest {
protected:
    void SetUp() override {
        PagesTest::SetUp();
        Configure(
            "<Item ID=\"PTJYCOMBO\" Title=\"普通交易\" Template=\"Custom\">"
            "<Item ID=\"TPLAIN\" Title=\"F0\" Template=\"Custom\"/></Item>"
            "<Item ID=\"XYJYCOMBO\" Title=\"信用交易\" Template=\"Custom\">"
            "<Item ID=\"TPLAIN\" Title=\"F1\" Template=\"Custom\"/></Item>");
        tk::CNotificationCenter::Default().AddObserver(
            this, "MSG_LOGIN_OK", nullptr, [this](const tk::CNotification& n) {
                std::map<std::string, std::string> keys;
                for (const auto& [key, value] : n.userInfo) {
                    if (const auto* pList = std::any_cast<std::vector<std::string>>(&value)) {
                        std::string joined;
                        for (const std::string& s : *pList)
                            joined += s + ",";
                        keys[key] = joined;
                    } else {
                        keys[key] = n.Text(key);
                    }
                }
                logins.push_back(keys);
            });
    }
    void TearDown() override {
        tk::CNotificationCenter::Default().RemoveObserver(this);
        SetQimJyCoreV2(nullptr);
        SetQimTradeLoginWindowController(nullptr);
        page = nullptr;
        PagesTest::TearDown();
    }
    QimJyComboController* ShowPage(const std::string& id) {
        page = Show(id, CRect(0, 0, 1000, 700));
        return dynamic_cast<QimJyComboController*>(page.get());
    }
    static void Post(const char* pszName, const std::string& text = "") {
        CValue object = CValue::Dictionary();
        object.Set("OBJECT", CValue::Text(text));
        tk::CNotificationCenter::Default().Post(pszName, nullptr, object);
    }
    static std::string Title(const QimJyComboController* p) {
        return p->m_loginzhCombo()->StringValue();
    }

    tk::TRef<QimMacBaseViewController> page;
    std::vector<std::map<std::string, std::string>> logins;
};

}  // namespace

TEST_F(JyComboTest, AccountBoxListsTheAccountsOfItsKind) {
    JyClientCore core;
    SetQimJyCoreV2(&core);
    struct Row {
        const char* id;
        bool bSecondFirst;  // "乙" is the active ordinary client, its second account current
        int32_t nKind;
        std::vector<std::string> list;
        int32_t nIndex;
    };
    const std::vector<Row> rows = {
        {"PTJYCOMBO", false, 0, {"Z1  甲", "Z2  乙", "Z2b  乙"}, 0},
        {"PTJYCOMBO", true, 0, {"Z2  乙", "Z2b  乙", "Z1  甲"}, 1},
        // "乙" logged in for ordinary trading only; "甲"'s main is ordinary.
        {"XYJYCOMBO", false, 1, {"X1  甲 (信用)"}, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.id) + (r.bSecondFirst ? " second" : ""));
        core = JyClientCore();
        if (r.bSecondFirst) {
            std::swap(core.clients[0], core.clients[1]);
            core.clients[0].curptzjzh = "Z2b";
        }
        QimJyComboController* p = ShowPage(r.id);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->m_nhosttype(), r.nKind);
        EXPECT_EQ(p->m_loginzharr(), r.list);
        EXPECT_EQ(p->m_nzhindex(), r.nIndex);
        EXPECT_EQ(Title(p), r.list[static_cast<size_t>(r.nIndex)]);
        ASSERT_FALSE(core.resets.empty());
        EXPECT_EQ(core.resets.back(), r.list[static_cast<size_t>(r.nIndex)]);

        // The box answers its own tag only.
        CustonComboBox* pBox = p->m_loginzhCombo();
        EXPECT_EQ(pBox->Tag(), 191);
        EXPECT_EQ(p->NumberOfItems(pBox), static_cast<int>(r.list.size()));
        EXPECT_EQ(p->ObjectValueForItem(pBox, 0), r.list[0]);
        EXPECT_EQ(p->ObjectValueForItem(pBox, static_cast<int>(r.list.size())), "");
        EXPECT_EQ(p->ObjectValueForItem(pBox, -1), "");
        tk::TRef<tk::CComboBox> other = tk::MakeRef<tk::CComboBox>();
        EXPECT_EQ(p->NumberOfItems(other.get()), 0);
        EXPECT_EQ(p->ObjectValueForItem(other.get(), 0), "");

        // The box at the top right, 250 x 19, whatever its first frame; the
        // tab page's bottom 40 below the page's, its forms from the item.
        EXPECT_EQ(FromTop(pBox, p->View()), CRect(750, 1, 250, 19));
        ASSERT_NE(p->m_tabvc(), nullptr);
        EXPECT_EQ(FromTop(p->m_tabvc()->View(), p->View()), CRect(0, 0, 1000, 740));
        EXPECT_NE(Find(p->m_tabvc(), r.nKind == 1 ? "F1" : "F0"), nullptr);
        EXPECT_EQ(p->View()->Subviews().back().get(), pBox);
        page->View()->RemoveFromSuperview();
    }
}

TEST_F(JyComboTest, SwitchMakesTheAccountCurrentAndPostsTheLogin) {
    JyClientCore core;
    SetQimJyCoreV2(&core);
    QimJyComboController* p = ShowPage("PTJYCOMBO");
    ASSERT_NE(p, nullptr);
    CustonComboBox* pBox = p->m_loginzhCombo();

    // No selected entry: nothing is switched.
    pBox->SelectItemAtIndex(-1);
    p->comboBoxSelectionDidChange(pBox);
    EXPECT_TRUE(core.activations.empty());
    EXPECT_TRUE(logins.empty());
    EXPECT_EQ(core.nActivity, 0);

    pBox->SelectItemAtIndex(2);  // "Z2b  乙"
    EXPECT_EQ(core.nActivity, 1);
    ASSERT_EQ(core.activations.size(), 1u);
    EXPECT_EQ(core.activations[0], "999/L2/0/9//stay");
    ASSERT_EQ(logins.size(), 1u);
    const std::map<std::string, std::string> expected = {
        {"KHH", "K2"},      {"Name", "乙"},  {"ZJZH", "Z2,Z2b,"}, {"HostType", "0"},
        {"SessionID", "2"}, {"QSID", "999"}, {"AccontType", "9"},
    };
    EXPECT_EQ(logins[0], expected);  // no "BranchID" for an empty branch
    // The page rebuilt its list from the login: "乙" active with "Z2b".
    EXPECT_EQ(core.clients[0].account, "L2");
    EXPECT_EQ(core.clients[0].curptzjzh, "Z2b");
    EXPECT_EQ(p->m_loginzharr(), (std::vector<std::string>{"Z1  甲", "Z2  乙", "Z2b  乙"}));
    EXPECT_EQ(p->m_nzhindex(), 2);
    EXPECT_EQ(Title(p), "Z2b  乙");

    // Back to "甲": its branch goes along.
    pBox->SelectItemAtIndex(0);
    ASSERT_EQ(logins.size(), 2u);
    EXPECT_EQ(logins[1].at("BranchID"), "7");
    EXPECT_EQ(logins[1].at("ZJZH"), "Z1,X1,");
    EXPECT_EQ(core.activations[1], "999/L1/0/8/7/stay");
    EXPECT_EQ(Title(p), "Z1  甲");

    // Page messages are ignored.
    p->OnPushVC(Message("GGVIEW", Stock("600000", "1")));
    EXPECT_EQ(Title(p), "Z1  甲");
}

TEST_F(JyComboTest, LogoutOfAllAndOfOneClient) {
    JyClientCore core;
    SetQimJyCoreV2(&core);
    QimJyComboController* p = ShowPage("PTJYCOMBO");
    ASSERT_NE(p, nullptr);

    // An unknown client changes nothing.
    Post("MSG_LOGIN_QUIT", "Z9  丙");
    EXPECT_EQ(p->m_loginzharr().size(), 3u);

    // Another client's logout keeps the box's title.
    Post("MSG_LOGIN_QUIT", "Z2  乙");
    EXPECT_EQ(p->m_loginzharr(), (std::vector<std::string>{"Z1  甲"}));
    EXPECT_EQ(Title(p), "Z1  甲");
    EXPECT_EQ(p->m_nzhindex(), 0);

    // The shown client's logout shows the entry at the kept index.
    p->OnLoginSuc();
    p->m_loginzhCombo()->SelectItemAtIndex(2);  // "Z2b  乙"
    ASSERT_EQ(Title(p), "Z2b  乙");
    Post("MSG_LOGIN_QUIT", "Z2b  乙");
    EXPECT_EQ(p->m_loginzharr(), (std::vector<std::string>{"Z1  甲"}));
    EXPECT_EQ(p->m_nzhindex(), 0);
    EXPECT_EQ(Title(p), "Z1  甲");

    Post("MSG_LOGIN_QUIT", "退出所有账户");
    EXPECT_TRUE(p->m_loginzharr().empty());
    EXPECT_EQ(p->m_nzhindex(), 0);
    EXPECT_EQ(Title(p), "");
}

TEST_F(JyComboTest, LockingCoversThePageAndUnlockingRestoresIt) {
    // Without a trade core: an empty box, and no lock.
    QimJyComboController* p = ShowPage("PTJYCOMBO");
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->m_loginzharr().empty());
    EXPECT_EQ(Title(p), "");
    Post("MSG_JY_LOCKED");
    EXPECT_FALSE(p->m_blockflag());
    EXPECT_EQ(p->m_lockview(), nullptr);
    page->View()->RemoveFromSuperview();

    JyClientCore core;
    SetQimJyCoreV2(&core);
    p = ShowPage("PTJYCOMBO");
    ASSERT_NE(p, nullptr);
    tk::CView* pView = p->View();
    tk::CView* pTab = p->m_tabvc()->View();
    for (int nRound = 0; nRound < 2; ++nRound) {
        SCOPED_TRACE(nRound);
        Post("MSG_JY_LOCKED");
        ASSERT_TRUE(p->m_blockflag());
        LockScreen* pLock = p->m_lockview();
        ASSERT_NE(pLock, nullptr);
        EXPECT_EQ(pLock->Superview(), pView);
        EXPECT_EQ(FromTop(pLock, pView), CRect(0, 0, 1000, 700));
        EXPECT_EQ(pTab->Superview(), nullptr);
        EXPECT_EQ(pView->Subviews().back().get(), p->m_loginzhCombo());
        Post("MSG_JY_LOCKED");  // locked already
        EXPECT_EQ(p->m_lockview(), pLock);

        Post(nRound == 0 ? "MSG_UNLOCK_OK" : "MSG_UNLOCK_QUIT");
        EXPECT_FALSE(p->m_blockflag());
        EXPECT_EQ(p->m_lockview(), pLock);  // kept
        EXPECT_EQ(pLock->Superview(), nullptr);
        EXPECT_EQ(pTab->Superview(), pView);
        EXPECT_EQ(FromTop(pTab, pView), CRect(0, 0, 1000, 740));
        EXPECT_EQ(pView->Subviews().back().get(), p->m_loginzhCombo());
    }
    // After giving up the box is empty.
    EXPECT_TRUE(p->m_loginzharr().empty());
    EXPECT_EQ(Title(p), "");
}

TEST_F(JyComboTest, AppearanceNamesTheTradingAndOffersTheLogin) {
    JyLogin login;
    SetQimTradeLoginWindowController(&login);
    std::vector<std::string> titles;
    tk::CNotificationCenter::Default().AddObserver(
        this, "MSG_GGHQ_TITLE", nullptr, [&](const tk::CNotification& n) {
            titles.push_back(n.Text("ZQNAME") + "|" + n.Text("ZQVIEWFLAG"));
        });
    ASSERT_NE(ShowPage("XYJYCOMBO"), nullptr);
    EXPECT_EQ(titles, (std::vector<std::string>{"信用交易|0"}));
    Advance(0.4);
    EXPECT_EQ(login.nOffers, 0);
    Advance(0.2);
    EXPECT_EQ(login.nOffers, 1);  // no account: always offered
}
