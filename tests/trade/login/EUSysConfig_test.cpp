// The system settings dialog on the real bridge over a scratch home: the
// engine configuration's cluster table and proxy element, the host boxes,
// the refresh and lock fields with their bounds, the host policies reaching
// the core's host settings file, the proxy written back with its password in
// the keychain, and closing.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "SessionManager/SessionManager.h"
#include "SessionManager/bridge/SessionMgr.h"
#include "base/clib/GlobalDirs.h"
#include "net/engine/TAEngine.h"
#include "net/engine/families/TAClient5X.h"
#include "net/trading/TcCliModel.h"
#include "net/trading/TcClient.h"
#include "platform/desktop/XmlDocument.h"
#include "platform/ui/Event.h"
#include "platform/ui/Window.h"
#include "tests/SessionManager/bridge/BridgeFixture.h"
#include "tests/platform/ui/support/ToolkitFixture.h"
#include "trade/core/QimJyCoreV2.h"
#include "trade/login/EUSysConfig.h"
#include "ui/config/CustomSetting.h"
#include "ui/util/QimKeychain.h"

namespace {

// One cluster with hosts "1".."n" named "<id>-<i>".
std::string Cluster(const std::string& id, int nHosts, const std::string& attrs = "") {
    std::string text = "<Cluster ID=\"" + id + "\" Name=\"c" + id + "\"" + attrs + ">";
    for (int i = 1; i <= nHosts; ++i) {
        text += "<Host ID=\"" + std::to_string(i) + "\" Name=\"" + id + "-" + std::to_string(i) +
                "\" Addr=\"127.0.0.1\" Port=\"" + std::to_string(7000 + i) + "\"/>";
    }
    return text + "</Cluster>";
}

// The engine configuration as the core holds it.
std::string Verav(const std::string& clusters, const std::string& proxy = "",
                  const std::string& encoding = "UTF-8") {
    return "<?xml version=\"1.0\" encoding=\"" + encoding + "\"?>\n<TAEngine>" + proxy +
           "<ClusterGroup>" + clusters + "</ClusterGroup></TAEngine>\n";
}

const std::string kClusters =
    Cluster("100", 2, " DefHost=\"2\" Balance=\"NO\"") + Cluster("101", 2, " DefHost=\"9\"") +
    Cluster("300", 1, " DefHost=\"1\"") + Cluster("500", 2, " DefHost=\"1\"") +
    Cluster("700", 3, " DefHost=\"1\" Balance=\"NO\"") + Cluster("701", 0, " DefHost=\"1\"");

const char kProxy[] =
    "<Proxy Type=\"1\" Server=\"10.0.0.9\" Port=\"8080\" Authorization=\"YES\" "
    "Username=\"joe\" Password=\"\" Domain=\"corp\"/>";

// The cluster reader over configuration texts and host settings.
TEST(VeravClusters, TableCases) {
    auto hostSets = [](const std::string& entry) {
        platform::CValue sets = platform::CValue::Dictionary();
        platform::CValue all = platform::CValue::Dictionary();
        platform::CValue one = platform::CValue::Dictionary();
        if (entry == "empty0") {
            one.Set("DefHost", platform::CValue::Text(""));
            one.Set("Balance", platform::CValue::Integer(0));
        } else if (entry == "host3") {
            one.Set("DefHost", platform::CValue::Text("3"));
        }
        all.Set("100", one);
        sets.Set("HostSet", all);
        return entry.empty() ? platform::CValue() : sets;
    };
    struct Case {
        const char* name;
        std::string text;
        std::string sets;
        std::string defHost, balance;
        std::vector<std::string> hostIds;
    };
    const std::string c100 = Cluster("100", 3, " DefHost=\"2\" Balance=\"YES\"");
    const Case cases[] = {
        {"as written", Verav(c100), "", "2", "YES", {"1", "2", "3"}},
        {"GB2312 declaration", Verav(c100, "", "GB2312"), "", "2", "YES", {"1", "2", "3"}},
        {"gb2312 declaration", Verav(c100, "", "gb2312"), "", "2", "YES", {"1", "2", "3"}},
        {"empty DefHost and Balance 0", Verav(c100), "empty0", "2", "NO", {"1", "2", "3"}},
        {"DefHost 3 without Balance", Verav(c100), "host3", "3", "YES", {"1", "2", "3"}},
        {"the second group's cluster wins",
         "<TAEngine><ClusterGroup>" + c100 + "</ClusterGroup><ClusterGroup>" +
             Cluster("100", 1, " DefHost=\"1\" Balance=\"NO\"") + "</ClusterGroup></TAEngine>",
         "",
         "1",
         "NO",
         {"1"}},
        {"no hosts", Verav(Cluster("100", 0, " DefHost=\"1\"")), "", "1", "", {}},
        {"under Optional",
         "<Optional><TAEngine><ClusterGroup>" + c100 + "</ClusterGroup></TAEngine></Optional>",
         "",
         "2",
         "YES",
         {"1", "2", "3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto pDoc = ParseVeravText(c.text);
        ASSERT_TRUE(pDoc);
        auto table = ReadVeravClusters(*pDoc, hostSets(c.sets), false);
        ASSERT_EQ(table.count("100"), 1u);
        const QuoteCluster& cluster = table.at("100");
        EXPECT_EQ(cluster.DefHost, c.defHost);
        EXPECT_EQ(cluster.Balance, c.balance);
        std::vector<std::string> ids;
        for (const QuoteHostEntry& h : cluster.hosts) {
            ids.push_back(h.ID);
            // The dialog's table keeps no addresses.
            EXPECT_EQ(h.Addr, "");
            EXPECT_EQ(h.Port, "");
        }
        EXPECT_EQ(ids, c.hostIds);
    }
    // Text that does not parse, and no cluster group: an empty table.
    EXPECT_FALSE(ParseVeravText("<TAEngine><ClusterGroup>"));
    auto pDoc = ParseVeravText("<TAEngine/>");
    ASSERT_TRUE(pDoc);
    EXPECT_TRUE(ReadVeravClusters(*pDoc, platform::CValue(), true).empty());
}

class SysConfigTest : public BridgeTest {
protected:
    void SetUp() override {
        BridgeTest::SetUp();
        mkdir((Home() + "jycfg").c_str(), 0700);
    }
    void TearDown() override {
        if (dialog) dialog->OnCloseWindowController();
        dialog = nullptr;
        core.reset();
        custom.reset();
        BridgeTest::TearDown();
    }
    // The configuration, the broker file, the bridge, the trade core and
    // the dialog.
    void Open(const std::string& verav, const std::string& broker =
                                            "PtjySite=\"700\" "
                                            "XyjySite=\"701\"") {
        ASSERT_TRUE(ScratchDir::Write(Home() + "syscfg/verav.xml", verav));
        WriteConfig("[Frame]\nQSID=999\n");
        ASSERT_TRUE(ScratchDir::Write(
            Home() + "jycfg/eTrade.xml",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Root><Classification Name=\"A\">"
            "<ITEM QsTag=\"演示证券\" QsId=\"999\" JyFlag=\"3\" " +
                broker + "/></Classification></Root>\n"));
        ASSERT_TRUE(m_bridge->Init("7.05"));
        core = std::make_unique<QimJyCoreV2>(QimJyCoreV2::Folders{Home(), m_docs.Path()});
        core->SetSysSessionMgr(m_bridge.get());
        ASSERT_TRUE(core->LoadTradeXMLFile());
        custom = std::make_shared<CustomSetting>();
        core->setM_custom(custom);
        EUSysConfig::Services services;
        services.pBridge = m_bridge.get();
        services.pCore = core.get();
        services.custom = custom;
        services.closeSysConfig = [this] { ++sheetCloses; };
        services.closeWindow = [this] { ++windowCloses; };
        dialog = tk::MakeRef<EUSysConfig>(std::move(services));
    }
    // The host settings the core keeps, by cluster: "DefHost,Balance".
    std::map<std::string, std::string> HostSets() {
        std::map<std::string, std::string> sets;
        const CValue v = m_bridge->GetVeravSetJson();
        const CValue* pSets = v.Find("HostSet");
        if (pSets == nullptr) return sets;
        for (size_t i = 0; i < pSets->Count(); ++i) {
            const CValue& one = pSets->ValueAt(i);
            sets[std::string(pSets->KeyAt(i))] =
                one.Get("DefHost").AsText() + "," +
                std::to_string(static_cast<int64_t>(one.Get("Balance").AsReal()));
        }
        return sets;
    }
    // The first Proxy element of the configuration the core holds.
    std::map<std::string, std::string> ProxyNow() {
        std::map<std::string, std::string> attrs;
        auto pDoc = ParseVeravText(m_bridge->GetVeravXML());
        if (!pDoc) return attrs;
        auto nodes = VeravEngineNodes(*pDoc, "Proxy");
        if (nodes.empty()) return attrs;
        for (const char* psz :
             {"Type", "Server", "Port", "Authorization", "Username", "Password", "Domain"}) {
            std::string value;
            if (nodes.front().GetAttribute(psz, &value)) attrs[psz] = value;
        }
        return attrs;
    }

    HeadlessScope headless;
    ScratchDir m_docs;
    std::unique_ptr<QimJyCoreV2> core;
    std::shared_ptr<CustomSetting> custom;
    tk::TRef<EUSysConfig> dialog;
    int sheetCloses = 0;
    int windowCloses = 0;
};

// The boxes show each cluster's default host (the first when the default
// names none; nothing for a cluster without hosts), the lists by tag.
TEST_F(SysConfigTest, ShowsTheHostsOfEachCluster) {
    Open(Verav(kClusters));
    dialog->showInfo();
    EXPECT_EQ(dialog->hqSiteComboBox()->StringValue(), "100-2");
    EXPECT_EQ(dialog->sfhqSiteComboBox()->StringValue(), "101-1");  // "9" names no host
    EXPECT_EQ(dialog->jySiteComboBox()->StringValue(), "700-1");
    EXPECT_EQ(dialog->xyjySiteComboBox()->StringValue(), "");  // no hosts
    EXPECT_EQ(dialog->zxtpSiteComboBox()->StringValue(), "500-1");
    EXPECT_EQ(dialog->NumberOfItems(dialog->jySiteComboBox()), 3);
    EXPECT_EQ(dialog->ObjectValueForItem(dialog->jySiteComboBox(), 2), "700-3");
    EXPECT_EQ(dialog->ObjectValueForItem(dialog->jySiteComboBox(), 3), "");
    EXPECT_EQ(dialog->NumberOfItems(dialog->xyjySiteComboBox()), 0);
    EXPECT_EQ(dialog->NumberOfItems(dialog->hqSiteComboBox()), 2);
    EXPECT_FALSE(dialog->autoFindbest()->State() == tk::kStateOn);
    EXPECT_TRUE(dialog->hqSiteComboBox()->IsEnabled());
    // No proxy element: the proxy is off and its fields empty.
    EXPECT_EQ(dialog->m_proxy_type, "");
    EXPECT_EQ(dialog->m_proxy_auth, "NO");
    EXPECT_FALSE(dialog->httpAgentFlag()->State() == tk::kStateOn);
    EXPECT_FALSE(dialog->agentAddressText()->IsEnabled());
}

// "Balance" "yes" in any case turns the fastest-host search on, disables the
// boxes; Done stores balanced policies for the four clusters, not for "500".
TEST_F(SysConfigTest, BalanceInAnyCaseAndItsPolicies) {
    Open(Verav(Cluster("100", 2, " DefHost=\"2\" Balance=\"yEs\"") + Cluster("101", 1) +
               Cluster("500", 2, " DefHost=\"1\"") + Cluster("700", 2, " DefHost=\"2\"") +
               Cluster("701", 1, " DefHost=\"1\"")));
    dialog->showInfo();
    EXPECT_EQ(dialog->autoFindbest()->State(), tk::kStateOn);
    for (tk::CComboBox* p :
         {dialog->hqSiteComboBox(), dialog->sfhqSiteComboBox(), dialog->jySiteComboBox(),
          dialog->xyjySiteComboBox(), dialog->zxtpSiteComboBox()})
        EXPECT_FALSE(p->IsEnabled());
    // A box's text is not taken while the search is on.
    dialog->jySiteComboBox()->SetStringValue("700-1");
    dialog->doneButtonClick();
    EXPECT_EQ(sheetCloses, 1);
    const auto sets = HostSets();
    EXPECT_EQ(sets.at("100"), "2,1");
    EXPECT_EQ(sets.at("101"), ",1");
    EXPECT_EQ(sets.at("700"), "2,1");
    EXPECT_EQ(sets.at("701"), "1,1");
    EXPECT_EQ(sets.count("500"), 0u);
    for (const char* id : {"100", "101", "700", "701"})
        EXPECT_EQ(dialog->m_dicClusterGroup().at(id).Balance, "YES") << id;

    // Shown again, the host settings lie over the configuration.
    dialog->showInfo();
    EXPECT_EQ(dialog->m_dicClusterGroup().at("700").DefHost, "2");
}

// Choosing hosts with the search off: each box's name gives its cluster's
// new default host, a name of no host keeps it, cluster "500" changes the
// dialog's table only; the turning off of the search is stored.
TEST_F(SysConfigTest, ChosenHostsBecomePolicies) {
    Open(Verav(kClusters));
    dialog->showInfo();
    dialog->hqSiteComboBox()->SetStringValue("100-1");
    dialog->sfhqSiteComboBox()->SetStringValue("nothing of the list");
    dialog->jySiteComboBox()->SetStringValue("700-3");
    dialog->zxtpSiteComboBox()->SetStringValue("500-2");
    dialog->SelectionDidChange(dialog->jySiteComboBox());
    dialog->doneButtonClick();
    const auto sets = HostSets();
    EXPECT_EQ(sets.at("100"), "1,0");
    EXPECT_EQ(sets.count("101"), 0u);  // default "9" names no host: the core refuses it
    EXPECT_EQ(sets.at("700"), "3,0");
    EXPECT_EQ(sets.count("500"), 0u);
    EXPECT_EQ(dialog->m_dicClusterGroup().at("101").DefHost, "9");
    EXPECT_EQ(dialog->m_dicClusterGroup().at("500").DefHost, "2");
}

// The refresh and lock fields with their bounds, when editing ends and on
// Done; an empty field keeps the value; the settings file holds the result.
TEST_F(SysConfigTest, RefreshAndLockBounds) {
    Open(Verav(kClusters));
    custom->setNHQReflushTime(8);
    custom->setNJYLockTime(6);
    dialog->showInfo();
    EXPECT_EQ(dialog->refreshCountText()->StringValue(), "8");
    EXPECT_EQ(dialog->lockspanText()->StringValue(), "6");
    EXPECT_TRUE(dialog->refreshCountText()->IsEnabled());
    struct Case {
        bool bRefresh;
        const char* typed;
        const char* shown;
        uint64_t value;
    };
    const Case cases[] = {
        {true, "3", "5", 5},
        {true, "0", "5", 5},
        {true, "12", "12", 12},
        {true, "", "", 12},
        {false, "0", "1", 1},
        {false, "", "", 1},
        {false, "30", "30", 30},
        {false, "99999999999999999999", "99999999999999999999", 9223372036854775807ull},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.bRefresh ? "refresh " : "lock ") + c.typed);
        tk::CTextField* pField = c.bRefresh ? dialog->refreshCountText() : dialog->lockspanText();
        pField->SetStringValue(c.typed);
        dialog->ControlTextDidEndEditing(pField);
        EXPECT_EQ(pField->StringValue(), c.shown);
        EXPECT_EQ(c.bRefresh ? custom->nHQReflushTime() : custom->nJYLockTime(), c.value);
    }
    // The formatter lets no letter in.
    EXPECT_FALSE(dialog->refreshCountText()->Formatter()->IsPartialStringValid("1a"));

    // Done takes the fields over the same way and saves the settings.
    dialog->refreshCountText()->SetStringValue("4");
    dialog->lockspanText()->SetStringValue("0");
    dialog->autoRefresh()->SetState(tk::kStateOff);
    dialog->changeAutoRefresh();
    EXPECT_FALSE(dialog->refreshCountText()->IsEnabled());
    dialog->doneButtonClick();
    EXPECT_EQ(dialog->refreshCountText()->StringValue(), "5");
    EXPECT_EQ(dialog->lockspanText()->StringValue(), "1");
    CustomSetting reread;
    EXPECT_EQ(reread.nHQReflushTime(), 5u);
    EXPECT_EQ(reread.nJYLockTime(), 1u);
    EXPECT_EQ(reread.bautoRefHq(), 0u);
}

// The proxy: shown from the element (the user decides the authorisation),
// unchanged texts leave the configuration alone, a changed password
// rewrites the element with the password in the keychain only, and the
// engine's configuration keeps every other attribute.
TEST_F(SysConfigTest, ProxyPasswordGoesToTheKeychain) {
    Open(Verav(kClusters, kProxy));
    QimKeychain::deleteValueForKey(EUSysConfig::kProxyPasswordKey);
    dialog->showInfo();
    EXPECT_EQ(dialog->httpAgentFlag()->State(), tk::kStateOn);
    EXPECT_EQ(dialog->agentAddressText()->StringValue(), "10.0.0.9");
    EXPECT_EQ(dialog->agentPortText()->StringValue(), "8080");
    EXPECT_EQ(dialog->agentUserText()->StringValue(), "joe");
    EXPECT_TRUE(dialog->agentPasswordText()->IsEnabled());
    EXPECT_NE(dynamic_cast<tk::CSecureTextField*>(dialog->agentPasswordText()), nullptr);

    const std::string before = m_bridge->GetVeravXML();
    dialog->doneButtonClick();
    EXPECT_EQ(m_bridge->GetVeravXML(), before);

    dialog->showInfo();
    dialog->agentPasswordText()->SetStringValue("s3cret pass");
    dialog->doneButtonClick();
    auto proxy = ProxyNow();
    EXPECT_EQ(proxy["Type"], "1");
    EXPECT_EQ(proxy["Server"], "10.0.0.9");
    EXPECT_EQ(proxy["Authorization"], "YES");
    EXPECT_EQ(proxy["Password"], "");
    EXPECT_EQ(proxy["Domain"], "corp");
    EXPECT_EQ(m_bridge->GetVeravXML().find("s3cret"), std::string::npos);
    auto kept = QimKeychain::valueForKey(EUSysConfig::kProxyPasswordKey);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->AsText(), "s3cret pass");
    // What the engine is given when it reads the configuration again.
    EXPECT_EQ(QimProxyPasswordFromKeychain(), "s3cret pass");
    // The clusters are still the engine's.
    auto pDoc = ParseVeravText(m_bridge->GetVeravXML());
    ASSERT_TRUE(pDoc);
    EXPECT_EQ(ReadVeravClusters(*pDoc, platform::CValue(), true).at("700").hosts.size(), 3u);

    // Shown again: the password comes from the keychain.
    dialog->showInfo();
    EXPECT_EQ(dialog->agentPasswordText()->StringValue(), "s3cret pass");
    QimKeychain::deleteValueForKey(EUSysConfig::kProxyPasswordKey);
}

// Server and port without a user: "Type" "1" and "Authorization" "NO";
// the proxy turned on without a port stores the texts with the proxy off;
// a clear password of an older configuration, moved to the keychain when
// the bridge starts, is shown from there.
TEST_F(SysConfigTest, ProxyTypeAndAuthorisation) {
    QimKeychain::deleteValueForKey(EUSysConfig::kProxyPasswordKey);
    Open(Verav(kClusters,
               "<Proxy Type=\"0\" Server=\"\" Port=\"\" Authorization=\"YES\" Username=\"\" "
               "Password=\"old clear\"/>"));
    EXPECT_EQ(ProxyNow()["Password"], "");
    dialog->showInfo();
    EXPECT_EQ(dialog->m_proxy_auth, "NO");
    EXPECT_EQ(dialog->agentPasswordText()->StringValue(), "old clear");
    EXPECT_FALSE(dialog->agentPortText()->IsEnabled());
    dialog->httpAgentFlag()->SetState(tk::kStateOn);
    dialog->changeHttpAgentFlag();
    EXPECT_TRUE(dialog->agentPortText()->IsEnabled());
    dialog->agentAddressText()->SetStringValue("proxy.local");
    dialog->agentPortText()->SetStringValue("3128");
    dialog->doneButtonClick();
    auto proxy = ProxyNow();
    EXPECT_EQ(proxy["Type"], "1");
    EXPECT_EQ(proxy["Authorization"], "NO");
    EXPECT_EQ(proxy["Password"], "");
    auto kept = QimKeychain::valueForKey(EUSysConfig::kProxyPasswordKey);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->AsText(), "old clear");

    dialog->showInfo();
    dialog->agentPortText()->SetStringValue("");
    dialog->doneButtonClick();
    proxy = ProxyNow();
    EXPECT_EQ(proxy["Type"], "0");
    EXPECT_EQ(proxy["Server"], "proxy.local");
    EXPECT_EQ(proxy["Port"], "");
    QimKeychain::deleteValueForKey(EUSysConfig::kProxyPasswordKey);
}

// A port no socket can have: an alert, nothing saved, the dialog open with
// what was typed; a good port then goes through.
TEST_F(SysConfigTest, ABadProxyPortIsRefusedAndNothingLost) {
    Open(Verav(kClusters, kProxy));
    QimKeychain::deleteValueForKey(EUSysConfig::kProxyPasswordKey);
    dialog->showInfo();
    custom->setNJYLockTime(6);
    const std::string before = m_bridge->GetVeravXML();
    size_t nAlerts = 0;
    for (const char* port : {"70000", "0", "80a", "123456"}) {
        SCOPED_TRACE(port);
        dialog->agentPortText()->SetStringValue(port);
        dialog->lockspanText()->SetStringValue("9");
        dialog->doneButtonClick();
        ASSERT_EQ(dialog->Alerts().size(), ++nAlerts);
        EXPECT_EQ(dialog->Alerts().back(), "代理端口无效，请输入1到65535之间的端口号");
        EXPECT_EQ(m_bridge->GetVeravXML(), before);
        EXPECT_EQ(dialog->agentPortText()->StringValue(), port);
        EXPECT_EQ(custom->nJYLockTime(), 6u);
        EXPECT_EQ(sheetCloses, 0);
    }
    dialog->agentPortText()->SetStringValue("3128");
    dialog->doneButtonClick();
    EXPECT_EQ(dialog->Alerts().size(), nAlerts);
    EXPECT_EQ(ProxyNow()["Port"], "3128");
    EXPECT_EQ(sheetCloses, 1);
    QimKeychain::deleteValueForKey(EUSysConfig::kProxyPasswordKey);
}

// A host without an id is not listed; the others keep their order.
TEST_F(SysConfigTest, HostsWithoutAnIdAreNotListed) {
    Open(
        Verav("<Cluster ID=\"100\" DefHost=\"2\"><Host Name=\"no id\"/>"
              "<Host ID=\"2\" Name=\"second\"/><Host ID=\"\" Name=\"empty id\"/>"
              "<Host ID=\"3\" Name=\"third\"/></Cluster>"));
    dialog->showInfo();
    ASSERT_EQ(dialog->NumberOfItems(dialog->hqSiteComboBox()), 2);
    EXPECT_EQ(dialog->ObjectValueForItem(dialog->hqSiteComboBox(), 0), "second");
    EXPECT_EQ(dialog->ObjectValueForItem(dialog->hqSiteComboBox(), 1), "third");
    EXPECT_EQ(dialog->hqSiteComboBox()->StringValue(), "second");
}

// Without a proxy element nothing is written, whatever is typed.
TEST_F(SysConfigTest, NoProxyElementIsNeverWritten) {
    Open(Verav(kClusters));
    dialog->showInfo();
    const std::string before = m_bridge->GetVeravXML();
    dialog->httpAgentFlag()->SetState(tk::kStateOn);
    dialog->agentAddressText()->SetStringValue("proxy.local");
    dialog->agentPortText()->SetStringValue("3128");
    dialog->doneButtonClick();
    EXPECT_EQ(m_bridge->GetVeravXML(), before);
    EXPECT_FALSE(dialog->SaveVeRAVXml_Proxy());
}

// The trading model's two safety checks: ticked unless the configuration's
// TCAPI element says "0", "NO" or "FALSE" (a mistyped value keeps a check
// on); unticking goes into that element (made when missing, the other
// attributes and the clusters kept) and reaches the running engine's
// trading model; nothing is written while nothing changed.
TEST_F(SysConfigTest, TradingSafetyChecks) {
    Open(Verav(kClusters));
    struct Shown {
        std::string tcApi;
        bool bVerify, bSecure;
    } const shown[] = {
        {"", true, true},
        {"<TCAPI Enable=\"1\"/>", true, true},
        {"<TCAPI VerifyServerKey=\"0\" RequireSecureChannel=\"yes\"/>", false, true},
        {"<TCAPI VerifyServerKey=\"off\" RequireSecureChannel=\"No\"/>", true, false},
        {"<TCAPI VerifyServerKey=\"FALSE\" RequireSecureChannel=\"\"/>", false, true},
    };
    for (const Shown& c : shown) {
        SCOPED_TRACE(c.tcApi);
        m_bridge->SetVeravXML(Verav(kClusters, c.tcApi));
        dialog->showInfo();
        EXPECT_EQ(dialog->verifyServerKeyFlag()->State() == tk::kStateOn, c.bVerify);
        EXPECT_EQ(dialog->secureChannelFlag()->State() == tk::kStateOn, c.bSecure);
    }

    auto tcApiNow = [this] {
        std::map<std::string, std::string> attrs;
        auto pDoc = ParseVeravText(m_bridge->GetVeravXML());
        if (!pDoc) return attrs;
        auto nodes = VeravEngineNodes(*pDoc, "TCAPI");
        if (nodes.size() != 1) return attrs;
        for (const char* psz : {"Enable", "VerifyServerKey", "RequireSecureChannel"}) {
            std::string value;
            if (nodes.front().GetAttribute(psz, &value)) attrs[psz] = value;
        }
        return attrs;
    };
    // The running engine's trading model, seen through a trading client.
    qim::verav::IEngine* pEngine = SessionMgr::Instance().SessionManager() != nullptr
                                       ? SessionMgr::Instance().SessionManager()->GetEngine()
                                       : nullptr;
    ASSERT_NE(pEngine, nullptr);
    std::unique_ptr<qim::verav::IClient, void (*)(qim::verav::IClient*)> client(
        pEngine->CreateClient("CT_5X", 700), [](qim::verav::IClient* p) {
            if (p != nullptr) p->Release();
        });
    auto* p5X = dynamic_cast<CTAClient5X*>(client.get());
    ASSERT_NE(p5X, nullptr);
    ASSERT_NE(p5X->GetTcClient(), nullptr);
    CTcCliModel* pModel = p5X->GetTcClient()->GetCliModel();
    ASSERT_NE(pModel, nullptr);

    // No TCAPI element: nothing written while both stay ticked.
    m_bridge->SetVeravXML(Verav(kClusters));
    dialog->showInfo();
    const std::string before = m_bridge->GetVeravXML();
    dialog->doneButtonClick();
    EXPECT_EQ(m_bridge->GetVeravXML(), before);

    // Unticked: the element is made with both attributes.
    dialog->showInfo();
    dialog->verifyServerKeyFlag()->SetState(tk::kStateOff);
    dialog->doneButtonClick();
    EXPECT_EQ(tcApiNow(), (std::map<std::string, std::string>{{"VerifyServerKey", "0"},
                                                              {"RequireSecureChannel", "1"}}));
    auto pDoc = ParseVeravText(m_bridge->GetVeravXML());
    ASSERT_TRUE(pDoc);
    EXPECT_EQ(ReadVeravClusters(*pDoc, platform::CValue(), true).at("700").hosts.size(), 3u);
    EXPECT_EQ(pModel->Options().cVerifyServerKey.load(), 0);
    EXPECT_EQ(pModel->Options().cAllowClearCredentials.load(), 0);

    // An element there: its other attributes stay; ticked again, back to 1.
    m_bridge->SetVeravXML(Verav(kClusters, "<TCAPI Enable=\"1\" VerifyServerKey=\"0\"/>"));
    dialog->showInfo();
    dialog->verifyServerKeyFlag()->SetState(tk::kStateOn);
    dialog->secureChannelFlag()->SetState(tk::kStateOff);
    dialog->doneButtonClick();
    EXPECT_EQ(tcApiNow(),
              (std::map<std::string, std::string>{
                  {"Enable", "1"}, {"VerifyServerKey", "1"}, {"RequireSecureChannel", "0"}}));
    dialog->showInfo();
    EXPECT_EQ(dialog->verifyServerKeyFlag()->State(), tk::kStateOn);
    EXPECT_EQ(dialog->secureChannelFlag()->State(), tk::kStateOff);
    EXPECT_EQ(pModel->Options().cVerifyServerKey.load(), 1);
    EXPECT_EQ(pModel->Options().cAllowClearCredentials.load(), 1);
}

// Closing: the sheet or the dialog's own window by m_btwflag; Cancel saves
// nothing; the start-up default policies with an empty and a full table.
TEST_F(SysConfigTest, CloseCancelAndDefaults) {
    Open(Verav(Cluster("100", 2, " DefHost=\"2\" Balance=\"NO\"") + Cluster("300", 1) +
               Cluster("101", 1, " DefHost=\"1\"") + Cluster("700", 2, " DefHost=\"2\"")));
    dialog->AutoSaveDef();  // empty table: no policy
    EXPECT_TRUE(HostSets().empty());
    dialog->showInfo();
    dialog->AutoSaveDef();
    auto sets = HostSets();
    EXPECT_EQ(sets.at("100"), "2,0");
    EXPECT_EQ(sets.at("300"), ",1");
    EXPECT_EQ(sets.at("700"), "2,0");
    EXPECT_EQ(dialog->m_dicClusterGroup().at("300").Balance, "YES");

    dialog->m_btwflag = true;
    dialog->lockspanText()->SetStringValue("44");
    dialog->cancelButtonClick();
    EXPECT_EQ(windowCloses, 1);
    EXPECT_EQ(sheetCloses, 0);
    EXPECT_NE(custom->nJYLockTime(), 44u);
    dialog->m_btwflag = false;
    dialog->cancelButtonClick();
    EXPECT_EQ(sheetCloses, 1);
}

// The window controller: the dialog in its window, Escape closing it,
// the flag and the showing through the seam.
TEST_F(SysConfigTest, WindowControllerAndEscape) {
    Open(Verav(kClusters));
    auto pWindow = tk::MakeRef<tk::CWindow>(tk::CRect(0, 0, 500, 410));
    pWindow->MakeKeyAndOrderFront();
    IQimJyCoreV2* pOldCore = GetQimJyCoreV2();
    SetQimJyCoreV2(core.get());
    {
        SysConfigWindowController controller([this](QIMCoreSDKDelegate*) {
            EUSysConfig::Services services;
            services.pBridge = m_bridge.get();
            services.pCore = core.get();
            services.custom = custom;
            return services;
        });
        controller.initWithMyWindow(pWindow.get(), nullptr);
        ASSERT_NE(controller.mainView(), nullptr);
        EXPECT_EQ(pWindow->ContentView(), controller.mainView()->View());
        controller.SetMainViewTwFlag(true);
        EXPECT_TRUE(controller.MainViewTwFlag());
        controller.mainViewShowInfo();
        EXPECT_EQ(controller.mainView()->hqSiteComboBox()->StringValue(), "100-2");
        tk::CEvent escape;
        escape.nKeyCode = tk::kKeyEscape;
        controller.mainView()->KeyDown(escape);
        EXPECT_FALSE(pWindow->IsVisible());
    }
    SetQimJyCoreV2(pOldCore);
}

}  // namespace
