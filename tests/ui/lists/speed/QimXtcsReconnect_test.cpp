// The choice of a trade host reconnects the trading sessions of its kind:
// an ordinary and a credit account logged in through the real bridge on
// tpjy_peer, the trade core handing the two with their session ids and
// credit flags. Which session reconnected is read off the peer: a reconnect
// logs the account in again (a second login row of that account, a re-login
// with the token), and a session told nothing still answers calls with the
// cache field of its first login.
//
// The logins sit on a cluster of their own, not on the two trade clusters
// whose rows are chosen, so that the host policy the choice sets moves
// neither session (a new default host of a session's own cluster reconnects
// it); and the peer drops nothing: every reconnect seen is one the choice
// asked for.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "SessionManager/bridge/SessionMgr.h"
#include "net/engine/base/PacketKey.h"
#include "tests/peers/tpjy_peer/TpjyDesk.h"
#include "tests/support/KeyedPeer.h"
#include "tests/support/ScratchDir.h"
#include "tests/support/TpjyLoginOption.h"
#include "tests/support/TpjyPeer.h"
#include "tests/ui/lists/ListsFixture.h"
#include "ui/lists/QimXtcsDataSource.h"
#include "ui/shell/sdk/QimTradeSeams.h"
#include "ui/util/IXCommon.h"

namespace {

using platform::CValue;
using platform::TextEncoding;
using qim::bridge::SessionCallParam;
using qim::bridge::SessionCallParamPtr;

// A shell whose answer to the one-window rule the case sets.
class TradeShell : public ListShell {
public:
    bool IsPtXYOneFlag() override { return bPtXYOne; }
    bool bPtXYOne = true;
};

// The trade core as far as the speed test asks: the broker entry with its
// ordinary and credit clusters, and the logged-in clients.
class TwoAccountCore : public IQimJyCoreV2 {
public:
    std::vector<QimJyClientInfo> GetAllClientInfo() override { return clients; }
    QimJyQSInfo GetCurrentQSInfo() override { return {7, "211", "212"}; }
    std::vector<QimJyClientInfo> clients;
};

// Every answer a login or call hands back.
class Answers {
public:
    void OnCall(CValue* pFirst, CValue* /*pSecond*/) {
        calls.push_back(pFirst != nullptr ? pFirst->DeepCopy() : CValue());
    }
    std::vector<CValue> calls;
};

SessionCallParamPtr To(const std::shared_ptr<Answers>& p) {
    return SessionCallParam::Make(p, &Answers::OnCall, CValue());
}

// A field of the first row of an answer.
std::string AnswerField(const CValue& answer, int nField) {
    IXCommon ix;
    if (ix.ReadInitIXStr("0", answer.Get("KEY_DATA").AsText()) == 0 || ix.MoveToLine(1) == 0)
        return "<unread>";
    return ix.GetItemValue2(nField, 0, TextEncoding::kUtf8, 1024).value_or("");
}

struct Account {
    const char* pszAccount;
    const char* pszSession;
    int32_t nCredit;
    int64_t nId = 0;
    std::shared_ptr<Answers> logins = std::make_shared<Answers>();
};

class XtcsReconnectTest : public ListsTest {
protected:
    void SetUp() override {
        ListsTest::SetUp();
        auto p = std::make_unique<TradeShell>();
        m_pShell = p.get();
        shell = std::move(p);
        ASSERT_TRUE(m_tpjy.Start({"--relogin=token", PacketKeyOption()}));
        for (const char* pszFile : peer::kRootCertFiles)
            m_files.push_back(
                std::make_unique<HomeFile>(std::string("cert/") + pszFile,
                                           ScratchDir::Read(KeyedPeer::KeyFolder() + pszFile)));
        // The two trade clusters of the broker entry and the logins' own.
        std::string clusters;
        for (const char* pszId : {"211", "212", "213"})
            clusters += m_tpjy.ClusterElement(pszId);
        m_files.push_back(std::make_unique<HomeFile>(
            "syscfg/verav.xml",
            "<?xml version=\"1.0\" encoding=\"gb2312\"?>\n<TAEngine><CertRoot>"
            "<Root Path=\"cert/\"/></CertRoot><ClusterGroup>" +
                clusters + "</ClusterGroup></TAEngine>\n"));
        m_files.push_back(std::make_unique<HomeFile>("tmp/datacache.json", "{\"VeravSet\":{}}"));
        qim::bridge::SessionMgr::CreateInstance();
        m_bCore = true;
        shell->bridge = std::make_shared<SessionMgrBridge>();
        ASSERT_TRUE(shell->bridge->Init("7.05"));
        SetQimJyCoreV2(&m_core);
        for (Account* p : {&m_ordinary, &m_credit}) {
            p->nId = shell->bridge->TPJYLogin_M("tpjy", TpjyLoginOption(p->pszAccount),
                                                To(p->logins), "213", p->pszSession);
            ASSERT_GT(p->nId, 0);
            ASSERT_TRUE(Await([&] { return !p->logins->calls.empty(); }));
            ASSERT_EQ(p->logins->calls[0].Get("ERR_CODE").AsInteger(), 0)
                << p->logins->calls[0].Get("ERR_INFO").AsText();
            QimJyClientInfo client;
            client.mainzjzh.zjzh = p->pszAccount;
            client.mainzjzh.xyjyflag = p->nCredit;
            client.sessionid = std::to_string(p->nId);
            m_core.clients.push_back(client);
        }
    }
    void TearDown() override {
        SetQimJyCoreV2(nullptr);
        loop.Loop().RunPending();
        if (m_bCore) qim::bridge::SessionMgr::DestroyInstance();
        shell->bridge.reset();
        m_tpjy.Stop();
        m_files.clear();
        ListsTest::TearDown();
    }

    static std::string PacketKeyOption() {
        char szKey[64];
        TAGetPacketKeyText(szKey, sizeof(szKey));
        return std::string("--packet-key=") + szKey;
    }
    // The logins the peer has seen of the account.
    size_t Logins(const Account& a) const {
        size_t n = 0;
        for (const peer::JournalRow& row : m_tpjy.RowsOf("tpjy:100"))
            n += row.Get("120") == a.pszAccount ? 1 : 0;
        return n;
    }
    // The cache field of the account's fetch that a call by the session's
    // name carries: the same as long as the session keeps its login.
    std::string Fetched(const Account& a) {
        IXCommon ix(shell->bridge.get(), std::string(a.pszSession));
        ix.WriteInit("300", 4096);
        ix.SetItemValue2(300, std::string("q"), 0);
        ix.AddEOL();
        ix.SetEOR();
        auto answers = std::make_shared<Answers>();
        EXPECT_EQ(
            shell->bridge->CallTQL_M("tpjy:query", ix.GetIXStr(TextEncoding::kUtf8).value_or(""),
                                     a.pszSession, To(answers)),
            1);
        EXPECT_TRUE(Await([&] { return !answers->calls.empty(); }));
        if (answers->calls.empty()) return "<none>";
        EXPECT_EQ(answers->calls[0].Get("ERR_CODE").AsInteger(), 0);
        return AnswerField(answers->calls[0], tpjypeer::kFetchField);
    }

    TradeShell* m_pShell = nullptr;
    TwoAccountCore m_core;
    TpjyPeer m_tpjy;
    std::vector<std::unique_ptr<HomeFile>> m_files;
    bool m_bCore = false;
    Account m_ordinary{"P001", "ordinary", 0};
    Account m_credit{"X001", "credit", 1};
};

TEST_F(XtcsReconnectTest, ChosenTradeHostReconnectsTheSessionsOfItsKind) {
    struct Case {
        const char* pszName;
        const char* pszGroup;
        bool bPtXYOne;
        bool bOrdinary;  // the ordinary session reconnects
        bool bCredit;    // the credit session reconnects
    } const cases[] = {
        {"credit hosts: the credit session only", "XYJYZZCS", true, false, true},
        {"ordinary hosts, one window for both: both", "PTJYZZCS", true, true, true},
        {"ordinary hosts, a window each: the ordinary only", "PTJYZZCS", false, true, false},
        {"credit hosts, a window each: the credit session only", "XYJYZZCS", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        m_pShell->bPtXYOne = c.bPtXYOne;
        const size_t nOrdinaryLogins = Logins(m_ordinary), nCreditLogins = Logins(m_credit);
        const std::string ordinaryFetch = Fetched(m_ordinary), creditFetch = Fetched(m_credit);
        const size_t nOrdinaryOutcomes = m_ordinary.logins->calls.size();
        const size_t nCreditOutcomes = m_credit.logins->calls.size();

        auto source = tk::MakeRef<QimXtcsDataSource>(shell.get(), c.pszGroup);
        ASSERT_EQ(source->array().size(), 1u);
        source->OnSelZz(0);

        // The sessions told log in again: the login's second outcome.
        ASSERT_TRUE(Await([&] {
            return (!c.bOrdinary || m_ordinary.logins->calls.size() > nOrdinaryOutcomes) &&
                   (!c.bCredit || m_credit.logins->calls.size() > nCreditOutcomes);
        }));
        for (const Account* p : {&m_ordinary, &m_credit}) {
            if (p->logins->calls.size() >
                (p == &m_ordinary ? nOrdinaryOutcomes : nCreditOutcomes)) {
                EXPECT_EQ(p->logins->calls.back().Get("ERR_CODE").AsInteger(), 0)
                    << p->pszSession << ": " << p->logins->calls.back().Get("ERR_INFO").AsText();
            }
        }
        // A call on each afterwards: the told ones on their new login, the
        // other on its first.
        EXPECT_EQ(Fetched(m_ordinary) != ordinaryFetch, c.bOrdinary);
        EXPECT_EQ(Fetched(m_credit) != creditFetch, c.bCredit);
        EXPECT_EQ(Logins(m_ordinary), nOrdinaryLogins + (c.bOrdinary ? 1 : 0));
        EXPECT_EQ(Logins(m_credit), nCreditLogins + (c.bCredit ? 1 : 0));
        EXPECT_EQ(m_ordinary.logins->calls.size(), nOrdinaryOutcomes + (c.bOrdinary ? 1 : 0));
        EXPECT_EQ(m_credit.logins->calls.size(), nCreditOutcomes + (c.bCredit ? 1 : 0));
        // The re-login carries the account's token (the peer takes no other).
        const std::vector<peer::JournalRow> rows = m_tpjy.RowsOf("tpjy:100");
        ASSERT_FALSE(rows.empty());
        if (c.bOrdinary || c.bCredit) {
            EXPECT_EQ(rows.back().Get("1214"), "1");
        }
        // The policy went to the chosen kind's cluster, no balancing.
        const CValue set = shell->bridge->GetVeravSetJson();
        const CValue* pSets = set.IsDictionary() ? set.Find("HostSet") : nullptr;
        const char* pszCluster =
            std::string(c.pszGroup) == QimXtcsDataSource::kGroupXyJy ? "212" : "211";
        const CValue* pPolicy = pSets != nullptr ? pSets->Find(pszCluster) : nullptr;
        ASSERT_NE(pPolicy, nullptr);
        EXPECT_EQ(pPolicy->Get("DefHost").AsText(), "1");
        EXPECT_EQ(pPolicy->Get("Balance").AsInteger(), 0);
    }
}

}  // namespace
