// The logged-in accounts and the client list over hand-made clients, with
// the seam's view of the same list.
#include <gtest/gtest.h>

#include "platform/ui/NotificationCenter.h"
#include "tests/trade/core/TradeCoreFixture.h"

namespace {

using tradecore_test::TradeCoreTest;

// Checks how logged-in clients are kept, ordered, found and removed, using hand-made records
// instead of a login. MakeClient turns a ClientSpec into a client, Holder makes a holder account,
// and ClientListTest puts such clients into a core and reads the list back as session ids. The
// order of that list is state: a search by host type gives the first client that fits, and making
// a client active moves it to the front. Steps within a test therefore build on the moves before
// them. The seam tests read the same list as QimJyClientInfo records.
struct ClientSpec {
    int32_t nSession;
    uint64_t nQsid;
    const char* pszAccount;
    int16_t nAccountType;
    int16_t nHostType;
    const char* pszBranch;
    int32_t nCredit;
    const char* pszPassword;
};

// The customer number and the main fund account derive from the login account: "111" gives K111
// and Z111, the names the tests expect. Two specs with the same account are therefore the same
// customer under two sessions.
QimTC50ClientInfoPtr MakeClient(const ClientSpec& s) {
    auto c = std::make_shared<QimTC50ClientInfo>();
    c->sessionid = s.nSession;
    c->qsid = s.nQsid;
    c->inputsave.account = s.pszAccount;
    c->inputsave.accoutType = s.nAccountType;
    c->inputsave.hostType = s.nHostType;
    c->inputsave.virtualbranchId = s.pszBranch;
    // The password is set through setPassword, and CheckTradePassword is later answered from it.
    c->inputsave.setPassword(s.pszPassword);
    ZHInfo khh;
    khh.account = std::string("K") + s.pszAccount;
    khh.accountname = "张三";
    khh.branchId = s.pszBranch;
    khh.wtfs = 32;
    c->setKhh(khh);
    ZHInfo main;
    main.account = std::string("Z") + s.pszAccount;
    main.accountname = "张三";
    main.xyjyflag = s.nCredit;
    c->setMainzjzh(main);
    (s.nCredit == 1 ? c->curxyzjzh : c->curptzjzh) = *main.account;
    return c;
}

// An empty pszFund leaves the holder account without a named fund account, which counts as
// belonging to the main one.
GDInfoPtr Holder(const char* pszCode, int32_t nKind, const char* pszFund, int32_t nCredit = 0) {
    auto gd = std::make_shared<GDInfo>();
    gd->gddm = pszCode;
    gd->zhlb = nKind;
    gd->zjzh = pszFund;
    gd->xyjyflag = nCredit;
    return gd;
}

TEST(QimTC50ClientInfo, FreshRecordAndLookUps) {
    QimTC50ClientInfo c;
    EXPECT_EQ(c.sessionid, -1);
    EXPECT_EQ(c.qsid, 0u);
    EXPECT_EQ(c.nshgzdw, 1);
    EXPECT_EQ(c.nszgzdw, 0);
    // Both lists exist on a fresh record, so the tests can push into them without a check.
    EXPECT_TRUE(c.subzjzh->empty());
    EXPECT_TRUE(c.gdinfo->empty());
    EXPECT_EQ(c.GetCurZjzh(0), "");
    EXPECT_EQ(c.GetCurZjzh(1), "");
    EXPECT_EQ(c.GetCurZjzh(2), "");
    EXPECT_EQ(c.GetGdInfos(2), nullptr);
    EXPECT_EQ(c.GetGdInfos(0), nullptr);  // none: nil, not an empty list
    EXPECT_FALSE(c.completion);

    // The kinds overlap: 12 and 38 are Xsb and Bjs at once, 13 and 39 Xsb alone, so one test does
    // not exclude the other.
    struct KindCase {
        int32_t nKind;
        bool bGgt, bXsb, bBjs;
    } kinds[] = {{40, true, false, false}, {41, true, false, false}, {12, false, true, true},
                 {13, false, true, false}, {38, false, true, true},  {39, false, true, false},
                 {0, false, false, false}};
    for (const KindCase& k : kinds) {
        EXPECT_EQ(QimTC50ClientInfo::IsGgtZhlb(k.nKind), k.bGgt) << k.nKind;
        EXPECT_EQ(QimTC50ClientInfo::IsXsbZhlb(k.nKind), k.bXsb) << k.nKind;
        EXPECT_EQ(QimTC50ClientInfo::IsbjsZhlb(k.nKind), k.bBjs) << k.nKind;
    }
}

TEST(QimTC50ClientInfo, HolderAccountsOfTheCurrentFundAccount) {
    QimTC50ClientInfo c;
    ZHInfo main;
    main.account = "M";
    c.setMainzjzh(main);
    ZHInfo sub;
    sub.account = "S";
    c.subzjzh->push_back(sub.Copy());
    c.gdinfo->push_back(Holder("sz", 0, "M"));
    c.gdinfo->push_back(Holder("sh", 1, ""));  // empty: the main fund account's
    c.gdinfo->push_back(Holder("hk", 41, "M"));
    c.gdinfo->push_back(Holder("bj", 12, "S"));
    c.gdinfo->push_back(Holder("szb", 2, "S"));

    // With M current, "sz", "sh" and "hk" pass, which makes three; "bj" and "szb" belong to S.
    c.curptzjzh = "M";
    GDInfoList all = c.GetGdInfos(0);
    ASSERT_TRUE(all);
    EXPECT_EQ(all->size(), 3u);
    // Because two were left out, the result is a new list of copied records, and the changed code
    // below must not reach the account.
    EXPECT_NE(all, c.gdinfo);  // some pass: copies
    (*all)[0]->gddm = "changed";
    EXPECT_EQ((*c.gdinfo)[0]->gddm, "sz");

    // The lists are fetched while M is current. That is why "xsb YES" finds nothing: the one
    // account of such a kind, "bj", belongs to S.
    struct FilterCase {
        const char* pszWhat;
        GDInfoList list;
        std::vector<std::string> codes;
    } cases[] = {
        {"zhlb 41", c.GetGdInfosZhlb(0, 41), {"hk"}},
        {"ggt NO", c.GetGdInfosGgt(0, false), {"sz", "sh"}},
        {"ggt YES", c.GetGdInfosGgt(0, true), {"hk"}},
        {"xsb YES", c.GetGdInfosXsb(0, true), {}},
        {"szzq YES", c.GetGdInfosSzzq(0, true), {"sz"}},
        {"szzq NO", c.GetGdInfosSzzq(0, false), {"sz", "sh", "hk"}},
    };
    for (const FilterCase& f : cases) {
        std::vector<std::string> codes;
        if (f.list) {
            for (const GDInfoPtr& gd : *f.list)
                codes.push_back(*gd->gddm);
        }
        EXPECT_EQ(codes, f.codes) << f.pszWhat;
        // The loop above treats null like an empty list, so null is checked on its own: a filter
        // that matches nothing gives no list.
        if (f.codes.empty()) {
            EXPECT_EQ(f.list, nullptr) << f.pszWhat;
        }
    }

    // The sub account: its own holder accounts only, the main one's empty
    // fund account not among them.
    c.curptzjzh = "S";
    // "bj" and "szb" remain.
    GDInfoList subs = c.GetGdInfos(0);
    ASSERT_TRUE(subs);
    EXPECT_EQ(subs->size(), 2u);
    EXPECT_EQ(*(*c.GetGdInfosBjs(0, true))[0]->gddm, "bj");

    // All pass: the live list itself; removing from it removes from the
    // account.
    QimTC50ClientInfo d;
    d.setMainzjzh(main);
    d.curptzjzh = "M";
    d.gdinfo->push_back(Holder("a", 0, ""));
    d.gdinfo->push_back(Holder("b", 1, "M"));
    // The same call gives copies when an account is left out and the live list when none is, so
    // code that edits the result must know which it has.
    GDInfoList live = d.GetGdInfos(0);
    ASSERT_EQ(live, d.gdinfo);
    live->pop_back();
    EXPECT_EQ(d.gdinfo->size(), 1u);

    // These searches don't depend on the current fund account: it is S by now, yet "hk" of M is
    // found, and as the account's own record.
    EXPECT_EQ(c.GetGddm("hk", false), (*c.gdinfo)[2]);
    EXPECT_EQ(c.GetGddm("hk", true), nullptr);
    EXPECT_EQ(c.GetGddm2(12, false), (*c.gdinfo)[3]);
}

TEST(QimTC50ClientInfo, ComboLinesAndMainAccountChange) {
    QimTC50ClientInfo c;
    ZHInfo khh;
    khh.account = "K1";
    khh.accountname = "李四";
    c.setKhh(khh);
    ZHInfo zh;
    zh.account = "Z1";
    zh.accountname = "李四";
    // BRKE puts the customer number in front and the fund account last; QIM starts with the fund
    // account and two spaces. A flag other than 0 or 1 gives an empty line for both.
    struct Case {
        const char* pszBroker;
        int32_t nCredit;
        const char* pszLine;
    } cases[] = {
        {"BRKE", 0, "K1 李四 Z1"}, {"BRKE", 1, "K1 信用 李四 Z1"}, {"BRKE", 2, ""},
        {"QIM", 0, "Z1  李四"},    {"QIM", 1, "Z1  李四 (信用)"},  {"QIM", 2, ""},
    };
    for (const Case& k : cases) {
        zh.xyjyflag = k.nCredit;
        EXPECT_EQ(c.GetFormatComboZjzh(k.pszBroker, zh), k.pszLine) << k.pszBroker << k.nCredit;
    }

    ZHInfo main;
    main.account = "M";
    c.setMainzjzh(main);
    ZHInfo sub;
    sub.account = "S";
    c.subzjzh->push_back(sub.Copy());
    // There is one sub account, so index 1 is out of range and nothing moves.
    EXPECT_FALSE(c.ChangeMainZJZH(1));
    EXPECT_EQ(c.mainzjzh()->account, "M");
    // The two swap places: S becomes the main account and M takes its slot, so the sub list keeps
    // its length.
    EXPECT_TRUE(c.ChangeMainZJZH(0));
    EXPECT_EQ(c.mainzjzh()->account, "S");
    ASSERT_EQ(c.subzjzh->size(), 1u);
    EXPECT_EQ((*c.subzjzh)[0]->account, "M");
}

class ClientListTest : public TradeCoreTest {
protected:
    void SetUp() override { core = MakeCore(); }
    QimTC50ClientInfoPtr Add(const ClientSpec& s) {
        QimTC50ClientInfoPtr c = MakeClient(s);
        // A session id already in the list would be refused, so a wrongly numbered spec fails here
        // and not in a later comparison.
        EXPECT_TRUE(core->AddClient(c));
        return c;
    }
    // Session ids from the front of the list, so a move can be compared in one line.
    std::vector<int32_t> Order() const {
        std::vector<int32_t> ids;
        for (const auto& c : core->clientinfos())
            ids.push_back(c->sessionid);
        return ids;
    }
    std::unique_ptr<QimJyCoreV2> core;
};

// Counts the returns to the root page, which SetActiveClientInfo asks for through the core's
// delegate.
struct FakeFrame : IQimTradeFrameDelegate {
    void popToRootViewController() override { ++nPops; }
    int nPops = 0;
};

TEST_F(ClientListTest, IdentityActiveClientAndLoggedInTests) {
    auto a = Add({3001, 999, "111", 8, 8, "7", 0, "pa"});  // both, normal main account
    auto b = Add({3002, 999, "222", 8, 1, "7", 1, "pb"});
    auto m = Add({-5, 999, "333", 9, 99, "7", 0, "pm"});
    // The session id alone decides: 3001 is taken, though the broker, account and type are
    // different.
    EXPECT_FALSE(core->AddClient(MakeClient({3001, 1, "x", 0, 0, "", 0, ""})));
    EXPECT_EQ(core->clientinfos().size(), 3u);
    EXPECT_TRUE(core->HaveThisClient(3002));
    EXPECT_EQ(core->GetClientInfo(static_cast<uint64_t>(int64_t{-5})), m);  // sign-widened
    // 4294967291 is 2^32 - 5, the same 32 bits widened without the sign, and must not find the
    // client -5.
    EXPECT_EQ(core->GetClientInfo(4294967291u), nullptr);
    EXPECT_EQ(core->GetMainClientInfo(), a);

    EXPECT_EQ(core->GetActiveClient(8), a);
    EXPECT_EQ(core->GetActiveClient(0), a);
    // The search for 1 passes over a, whose main account has credit flag 0, and stops at b.
    EXPECT_EQ(core->GetActiveClient(1), b);
    EXPECT_EQ(core->GetActiveClient(3), nullptr);
    // Login host 8 with a normal main account: not a key of host type 1.
    EXPECT_EQ(core->GetClientInfoByKey(999, "111", 1, 8, "7"), nullptr);
    EXPECT_EQ(core->GetClientInfoByKey(999, "111", 0, 8, "7"), a);
    EXPECT_EQ(core->GetClientInfoByKey(999, "111", 8, 8, "7"), a);
    // The branch is part of the key: "6" misses where "7" matched.
    EXPECT_EQ(core->GetClientInfoByKey(999, "111", 0, 8, "6"), nullptr);
    // Being logged in takes a match anywhere in the list; being active takes the first client that
    // fits the host type. So 222 is active for host type 1, where the search above stopped at b,
    // but not for 8.
    EXPECT_TRUE(core->IsAccountLogined(999, "222", 1, 8, "7"));
    EXPECT_TRUE(core->IsAccountActive(999, "111", 0, 8, "7"));
    // The first client that fits host type 8 is a, not b.
    EXPECT_FALSE(core->IsAccountActive(999, "222", 8, 8, "7"));
    EXPECT_TRUE(core->IsAccountActiveAnyHost(999, "222", 8, "7"));
    EXPECT_FALSE(core->IsAccountActiveAnyHost(998, "222", 8, "7"));

    struct LoginCase {
        const char* pszAccount;
        int16_t nAccountType;
        int16_t nHostType;
        bool bLogined;
    } logins[] = {
        {"222", 8, 1, true},   // same host type
        {"111", 8, 0, true},   // stored host type 8
        {"222", 8, 0, false},  // credit flag differs
        {"333", 9, 0, true},   // type 9: only the credit flag
        {"333", 0, 0, false},  // other account type
        {"444", 8, 0, false},
    };
    // The input names no broker, so the answer rests on account, account type and host type. For
    // "333" with type 9 the stored host type 99 is ignored and its credit flag 0 fits the 0 asked
    // for.
    for (const LoginCase& l : logins) {
        JYInputSave input;
        input.account = l.pszAccount;
        input.accoutType = l.nAccountType;
        input.hostType = l.nHostType;
        EXPECT_EQ(core->IsClientLogined(input), l.bLogined) << l.pszAccount << l.nHostType;
    }
    // Another broker's same account and type: logged in as well.
    JYInputSave other;
    other.account = "222";
    other.accoutType = 8;
    other.hostType = 1;
    auto elsewhere = MakeClient({1, 5, "zzz", 8, 1, "", 1, ""});
    EXPECT_TRUE(core->IsClientLogined(other));
    // A record with another session id but the login data of a counts as logged in.
    EXPECT_TRUE(core->IsClientLogined2(*MakeClient({9, 999, "111", 8, 8, "7", 0, ""})));
    EXPECT_FALSE(core->IsClientLogined2(*elsewhere));
}

TEST_F(ClientListTest, ActiveClientMovesAndQuits) {
    FakeFrame frame;
    core->tradeFrameDelegate = &frame;
    Add({1, 999, "111", 8, 0, "7", 0, "pa"});
    Add({2, 999, "222", 8, 0, "7", 0, "pb"});
    Add({3, 999, "111", 8, 0, "7", 0, "pc"});  // same customer as 1
    Add({4, 999, "444", 8, 99, "7", 0, "pd"});

    // No client has this key, so neither the order nor the page changes, although the return to
    // the root page was asked for.
    EXPECT_FALSE(core->SetActiveClientInfo(999, "999", 0, 8, "7", true));
    EXPECT_EQ(Order(), (std::vector<int32_t>{1, 2, 3, 4}));
    EXPECT_EQ(frame.nPops, 0);
    // The client found goes to the front and the rest keep their order; false holds back the
    // return to the root page.
    EXPECT_TRUE(core->SetActiveClientInfo(999, "222", 0, 8, "7", false));
    EXPECT_EQ(Order(), (std::vector<int32_t>{2, 1, 3, 4}));
    EXPECT_EQ(frame.nPops, 0);
    // Without the last argument the page does return to its root, hence the first pop.
    EXPECT_TRUE(core->SetActiveClientInfo(999, "444", 8, 8, "7"));  // 8: any
    EXPECT_EQ(Order(), (std::vector<int32_t>{4, 2, 1, 3}));
    EXPECT_EQ(frame.nPops, 1);

    // Every client of the same customer to the front, the later one first.
    EXPECT_FALSE(core->SetActiveClientInfo2(*core->GetClientInfo(1)));
    EXPECT_EQ(Order(), (std::vector<int32_t>{3, 1, 4, 2}));

    int nQuitAll = 0;
    const uint64_t nToken = tk::CNotificationCenter::Default().AddObserver(
        this, "MSG_MNJY_QUIT_ALL", nullptr, [&](const tk::CNotification&) { ++nQuitAll; });
    // Client 4 has host type 99 and leaves; the others stay in order and one notification is
    // posted.
    EXPECT_TRUE(core->QuitAllMNJYClient());
    EXPECT_EQ(nQuitAll, 1);
    EXPECT_EQ(Order(), (std::vector<int32_t>{3, 1, 2}));
    // The handler counts into a local variable, so it must not outlive this test.
    tk::CNotificationCenter::Default().Remove(nToken);

    EXPECT_FALSE(core->QuitClientByKey(999, "none", 0, 8, "7"));
    EXPECT_TRUE(core->QuitClientByKey(999, "222", 0, 8, "7"));
    EXPECT_EQ(Order(), (std::vector<int32_t>{3, 1}));

    // A client not in the list: the list stays, the lock is not reset.
    core->LockTrade();
    EXPECT_FALSE(core->QuitClientRecord(MakeClient({77, 1, "x", 0, 0, "", 0, ""}), false));
    EXPECT_EQ(Order(), (std::vector<int32_t>{3, 1}));
    EXPECT_TRUE(core->IsTradeLocked());
    // Client 1 is still there, so the lock holds.
    EXPECT_FALSE(core->QuitClientRecord(core->GetClientInfo(3), false));
    EXPECT_TRUE(core->IsTradeLocked());
    // The last client leaving clears the lock.
    EXPECT_FALSE(core->QuitClientRecord(core->GetClientInfo(1), true));
    EXPECT_TRUE(core->clientinfos().empty());
    EXPECT_FALSE(core->IsTradeLocked());

    // The list is empty and unlocked by now; a new client and a new lock give QuitAllClientList
    // something to clear.
    Add({5, 999, "555", 8, 0, "7", 0, "pe"});
    core->LockTrade();
    EXPECT_TRUE(core->QuitAllClientList());
    EXPECT_TRUE(core->clientinfos().empty());
    EXPECT_FALSE(core->IsTradeLocked());
}

TEST_F(ClientListTest, ComboLinesFindTheirAccounts) {
    auto a = Add({1, 999, "111", 8, 8, "7", 0, "pa"});
    ZHInfo sub;
    sub.account = "Zcredit";
    sub.accountname = "张三";
    sub.xyjyflag = 1;
    a->subzjzh->push_back(sub.Copy());
    // An account with flag 2 in the list, to show below that asking for 2 gives null even when
    // such an account exists.
    ZHInfo odd = sub;
    odd.account = "Zodd";
    odd.xyjyflag = 2;
    a->subzjzh->push_back(odd.Copy());

    // A line is found by comparing it with the line built for the same broker, so the broker
    // passed must be the one that formatted it.
    EXPECT_EQ(core->GetClientInfo2Record("Z111  张三", "QIM"), a);
    EXPECT_EQ(core->GetClientInfo2Record("K111 张三 Z111", "BRKE"), a);
    EXPECT_EQ(core->GetClientInfo2Record("nothing", "QIM"), nullptr);
    core->ResetClientInfo_Curzjzh("Zcredit  张三 (信用)", "QIM");
    EXPECT_EQ(a->curxyzjzh, "Zcredit");
    // The answer is the account's own record in the sub list, found by the name that the reset has
    // just stored.
    EXPECT_EQ(core->GetCurZjzh(a.get(), 1), (*a->subzjzh)[0]);
    EXPECT_EQ(core->GetCurZjzh(a.get(), 0), a->mainzjzh());
    EXPECT_EQ(core->GetCurZjzh(a.get(), 2), nullptr);
    EXPECT_EQ(core->GetCurZjzh(nullptr, 0), nullptr);
}

TEST_F(ClientListTest, SeamAnswersFromTheListWithoutPasswords) {
    EXPECT_EQ(core->GetActiveClientInfo(0), nullptr);
    EXPECT_FALSE(core->CheckTradePassword("pa"));
    // The password holds &, = and %, which have a meaning in parameter texts; it has to be
    // compared exactly as typed.
    Add({1, 999, "111", 8, 0, "7", 0, "p&w=1%x"});
    Add({2, 999, "222", 8, 1, "7", 1, "second"});
    const QimJyClientInfo* pActive = core->GetActiveClientInfo(1);
    ASSERT_NE(pActive, nullptr);
    EXPECT_EQ(pActive->mainzjzh.zjzh, "Z222");
    EXPECT_EQ(pActive->mainzjzh.xyjyflag, 1);
    EXPECT_EQ(pActive->sessionid, "2");
    // Host type 8 fits either client, so the first in the list answers, where 1 above went to the
    // second.
    EXPECT_EQ(core->GetActiveClientInfo(8)->mainzjzh.zjzh, "Z111");
    const std::vector<QimJyClientInfo> all = core->GetAllClientInfo();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].displayText, "Z111  张三");
    EXPECT_EQ(core->GetFormatComboZjzh("BRKE", all[1]), "K222 信用 张三 Z222");
    // The password of either client is accepted, not just the first one's; a shortened or empty
    // one is not.
    EXPECT_TRUE(core->CheckTradePassword("p&w=1%x"));
    EXPECT_TRUE(core->CheckTradePassword("second"));
    EXPECT_FALSE(core->CheckTradePassword("p&w=1%"));
    EXPECT_FALSE(core->CheckTradePassword(""));
    // all is a copy taken earlier, so its records still name their clients while the list shrinks.
    core->QuitClient(all[0]);
    EXPECT_EQ(core->GetAllClientInfo().size(), 1u);
    core->QuitAllClient();
    EXPECT_TRUE(core->GetAllClientInfo().empty());
}

// The page's three calls through the seam: the record of a combo line with
// its accounts and login key, the current account set from a line, the
// client made active by its key; the seam's own defaults know no client.
TEST_F(ClientListTest, SeamFindsSwitchesAndActivatesByComboLine) {
    IQimJyCoreV2 none;
    EXPECT_FALSE(none.GetClientInfo2("Z111  张三", "").has_value());
    EXPECT_FALSE(none.SetActiveClientInfo(999, "111", 0, 8, "7", false));
    none.ResetClientInfo_Curzjzh("Z111  张三", "");
    EXPECT_EQ(none.GetFormatComboZjzh("", QimJyClientInfo{}, QimJyZjzhInfo{}), "");

    FakeFrame frame;
    core->tradeFrameDelegate = &frame;
    auto a = Add({1, 999, "111", 8, 8, "7", 0, "pa"});
    ZHInfo sub;
    sub.account = "Zcredit";
    sub.accountname = "张三";
    sub.xyjyflag = 1;
    a->subzjzh->push_back(sub.Copy());
    Add({2, 999, "222", 8, 1, "7", 1, "pb"});
    IQimJyCoreV2& seam = *core;

    // The line names a sub account, yet the record that comes back is the whole client, with its
    // login key and both fund accounts.
    const std::optional<QimJyClientInfo> found = seam.GetClientInfo2("Zcredit  张三 (信用)", "");
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->sessionid, "1");
    EXPECT_EQ(found->khh, "K111");
    EXPECT_EQ(found->khhname, "张三");
    EXPECT_EQ(found->hostType, 8);
    EXPECT_EQ(found->accoutType, 8);
    EXPECT_EQ(found->account, "111");
    EXPECT_EQ(found->virtualbranchId, "7");
    EXPECT_EQ(found->qsid, 999u);
    ASSERT_EQ(found->subzjzh.size(), 1u);
    EXPECT_EQ(found->subzjzh[0].zjzh, "Zcredit");
    EXPECT_EQ(found->subzjzh[0].xyjyflag, 1);
    EXPECT_EQ(seam.GetFormatComboZjzh("", *found, found->subzjzh[0]), "Zcredit  张三 (信用)");
    EXPECT_EQ(seam.GetFormatComboZjzh("BRKE", *found, found->mainzjzh), "K111 张三 Z111");
    // The seam finds the client again by its session id: with 77 the line is empty, though the
    // other fields are those of a known client.
    QimJyClientInfo stranger = *found;
    stranger.sessionid = "77";
    EXPECT_EQ(seam.GetFormatComboZjzh("", stranger, found->mainzjzh), "");
    // The whole line must match; without the credit suffix it is another line.
    EXPECT_FALSE(seam.GetClientInfo2("Zcredit  张三", "").has_value());

    // The current credit account follows the line; an unknown line changes
    // nothing.
    a->curxyzjzh = "";
    seam.ResetClientInfo_Curzjzh("Zcredit  张三 (信用)", "");
    // found is a snapshot from before the reset, so the client is fetched again to see the new
    // value.
    EXPECT_EQ(seam.GetClientInfo2("Z111  张三", "")->curxyzjzh, "Zcredit");
    seam.ResetClientInfo_Curzjzh("nothing", "");
    EXPECT_EQ(a->curxyzjzh, "Zcredit");
    EXPECT_EQ(a->curptzjzh, "Z111");

    // Activation by the login key, without a return to the root page.
    EXPECT_FALSE(seam.SetActiveClientInfo(999, "222", 0, 8, "8", false));
    EXPECT_TRUE(seam.SetActiveClientInfo(999, "222", 1, 8, "7", false));
    EXPECT_EQ(Order(), (std::vector<int32_t>{2, 1}));
    EXPECT_EQ(frame.nPops, 0);
    EXPECT_TRUE(seam.SetActiveClientInfo(999, "111", 8, 8, "7", true));
    EXPECT_EQ(Order(), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(frame.nPops, 1);
    // The frame goes at the end of this body, before the fixture's core, which must not keep its
    // address.
    core->tradeFrameDelegate = nullptr;
}

TEST(CoreServices, StatelessAnswers) {
    // A leading letter gives 11 in either case. Six digits are sorted by how they begin: 600000
    // gives 9, 200002 and 900901 give 10, 000001 and 300750 give 12. The shorter codes and the
    // empty one give 8.
    struct GgCase {
        const char* pszCode;
        int32_t nType;
    } gg[] = {{"AAPL", 11},   {"a1", 11},     {"00700", 8},   {"600000", 9}, {"200002", 10},
              {"900901", 10}, {"000001", 12}, {"300750", 12}, {"", 8},       {"1234", 8}};
    for (const GgCase& g : gg)
        EXPECT_EQ(QimJyCoreV2::getGGType(g.pszCode), g.nType) << g.pszCode;
    // The answer is the known name that the text begins with, so "Stock.buyMore" gives
    // "Stock.buy"; upper and lower case differ, so "Stock.Buy" has none.
    EXPECT_EQ(QimJyCoreV2::getTradeHardCodeFunc("Stock.buyMore"), "Stock.buy");
    EXPECT_EQ(QimJyCoreV2::getTradeHardCodeFunc("Credit.sell"), "Credit.sell");
    EXPECT_EQ(QimJyCoreV2::getTradeHardCodeFunc("Stock.Buy"), std::nullopt);
    EXPECT_FALSE(QimJyCoreV2::isTradeHardCodeFunc("Stock.Buy"));
    EXPECT_TRUE(QimJyCoreV2::isTradeHardCodeFunc("Stock.sell.x"));
    // One character is kept, not one byte: 张 takes three bytes in UTF-8. Two stars follow however
    // long the name is.
    EXPECT_EQ(QimJyCoreV2::HideFirstName("张"), "张**");
    EXPECT_EQ(QimJyCoreV2::HideFirstName("Li Si"), "L**");
    EXPECT_EQ(QimJyCoreV2::HideFirstName(""), std::nullopt);
    EXPECT_EQ(QimJyCoreV2::HideFirstName(std::nullopt), std::nullopt);
    const char* kTexts[] = {"普通", "信用", "期货", "港股", "期权"};
    for (uint64_t i = 0; i < 5; ++i)
        EXPECT_EQ(QimJyCoreV2::GetHostDesTxt(i), kTexts[i]);
    EXPECT_EQ(QimJyCoreV2::GetHostDesTxt(99), "模拟");
    EXPECT_EQ(QimJyCoreV2::GetHostDesTxt(5), "");
    EXPECT_EQ(QimJyCoreV2::GetHostDesTxt(8), "");
    // An entry named PageID in the text wins over the number; without one the number is put behind
    // "Mobile.", and with neither the id is empty.
    EXPECT_EQ(QimJyCoreV2::GenPageID("a:1;PageID:Trade.x;", "12"), "Trade.x");
    EXPECT_EQ(QimJyCoreV2::GenPageID("a:1;", "12"), "Mobile.12");
    EXPECT_EQ(QimJyCoreV2::GenPageID("", ""), "");
}

}  // namespace
