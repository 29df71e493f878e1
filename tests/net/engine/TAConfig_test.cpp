/*
 * Checks what the engine makes of its configuration text: clusters, hosts, routes, proxy, log and
 * relation module, and how later Set calls change them. Most engines here are built but never
 * started, and the tests read the resulting fields directly. Two kinds of state outlive an engine
 * and need care: the proxy password provider is static and has to be reset, and the log opens once
 * per process, so its test runs in a forked child. The module test also puts files beside the test
 * program and removes them again.
 */
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "base/clib/PathFunc.h"
#include "net/engine/TAEngine.h"
#include "net/engine/base/PacketKey.h"
#include "net/engine/base/TAClient.h"
#include "net/engine/base/TACluster.h"
#include "net/engine/base/TALog.h"
#include "net/engine/base/TAPeer.h"
#include "tests/support/ScratchDir.h"

namespace {

// An engine made from the text; released when it goes.
class Engine {
public:
    // Takes the inner engine out of the facade just created. Such an object must not be copied,
    // since both copies would release the same facade.
    explicit Engine(const std::string& text)
        : m_pFacade(CTAEngine::CreateInstance(text.c_str(), static_cast<int>(text.size()), "", "")),
          m_pEngine(static_cast<qim::verav::Engine*>(m_pFacade)->GetEngine()) {}
    ~Engine() { m_pFacade->Release(); }
    // Reaches the engine's own fields and methods, while Facade gives the public interface that a
    // program would use.
    CTAEngine* operator->() { return m_pEngine; }
    qim::verav::IEngine* Facade() { return m_pFacade; }

private:
    // Has to stay declared before m_pEngine: members are initialised in the order of declaration,
    // and the second one is read from the first.
    qim::verav::IEngine* m_pFacade;
    CTAEngine* m_pEngine;
};

TEST(EngineConfigTest, LoadsClustersAndHosts) {
    // The text holds repeated and missing ids, both spellings of the YYS attributes, numbers in
    // hex and yes/no values in mixed case.
    Engine engine(
        "<Config><TAEngine>"
        "<ClusterGroup>"
        "<Cluster ID=\"1\" Name=\"first\" OnlyMathYYS=\"NO\" OnlyMatchYYS=\"yes\" "
        "MathYYSWeight=\"5\" MatchYYSWeight=\"7\" SiteFlags=\"0X10\" Balance=\"Yes\">"
        "<Host ID=\"1\" Addr=\"127.0.0.1\" Port=\"7709\" YYS=\"a\" UseIPV6=\"TRUE\" PKIType=\"3\"/>"
        "<Host ID=\"1\" Addr=\"dup\"/><Host Addr=\"no id\"/>"
        "<Host ID=\"2\" Addr=\"127.0.0.2\" Port=\"0x1E15\" CN=\"2\"/>"
        "</Cluster>"
        "<Cluster ID=\"1\" Name=\"second of the id\"/>"
        "<Cluster Name=\"no id\"/>"
        "<Cluster ID=\"2\" OnlyMathYYS=\"YES\" MathYYSWeight=\"5\"/>"
        "</ClusterGroup>"
        "<HeartBeat TimeSpan=\"1\" OnIdle=\"1\"/><Memory MinUnit=\"4\"/>"
        "<JobOptionRIGroup><Route Call=\"quote.*\" Cluster=\"Q\" ExpireTime=\"60\"/>"
        "<Route Call=\"nokey\"/><Route Call=\"*\" Cluster=\"ALL\"/></JobOptionRIGroup>"
        "</TAEngine></Config>");
    // Within one text the first cluster of an id wins and the later one is dropped, the reverse of
    // what ConfigXml does further down.
    CTACluster* pFirst = engine->FindCluster(1);
    ASSERT_NE(pFirst, nullptr);
    EXPECT_STREQ(pFirst->m_strName.Str(), "first");
    // Both spellings are present with opposite values, and the one with "Match" decides; likewise
    // the weight is 7 and not 5.
    EXPECT_TRUE(pFirst->m_bOnlyMatchYYS);
    EXPECT_EQ(pFirst->m_nMatchYYSWeight, 7);
    EXPECT_TRUE(pFirst->m_bBalance);
    // Of four Host elements, the repeated id and the one without an id are dropped.
    ASSERT_EQ(pFirst->m_hosts.size(), 2u);
    const CTAHost& host1 = pFirst->m_hosts.front();
    EXPECT_STREQ(host1.m_strAddr.Str(), "127.0.0.1");
    EXPECT_EQ(host1.m_nPort, 7709);
    EXPECT_TRUE(host1.m_bUseIPv6);
    EXPECT_EQ(host1.m_bPkiType, 3);
    // The hosts have no SiteFlags of their own and take over the cluster's 0X10, which is 16.
    EXPECT_EQ(host1.m_nSiteFlags, 16u);
    const CTAHost& host2 = pFirst->m_hosts.back();
    // Hex is accepted for a port: 0x1E15 is 7701.
    EXPECT_EQ(host2.m_nPort, 0x1E15);
    EXPECT_EQ(host2.m_nCN, 2);
    EXPECT_EQ(host2.m_nSiteFlags, 16u);
    CTACluster* pSecond = engine->FindCluster(2);
    ASSERT_NE(pSecond, nullptr);
    // This cluster has only the spelling with "Math", which counts when the other one is absent.
    EXPECT_TRUE(pSecond->m_bOnlyMatchYYS);
    EXPECT_EQ(pSecond->m_nMatchYYSWeight, 5);

    EXPECT_EQ(engine->m_HeartBeat.nTimeSpan, 1);
    EXPECT_TRUE(engine->m_HeartBeat.bOnIdle);
    EXPECT_EQ(engine->m_nMinUnit, 4);
    int nExpire = 0;
    // The name matches "quote.*", so the route's own expiry of 60 is delivered along with its
    // cluster.
    EXPECT_STREQ(engine->FindJobRoute("quote.list", &nExpire), "Q");
    EXPECT_EQ(nExpire, 60);
    EXPECT_STREQ(engine->FindJobRoute("other", &nExpire), "ALL");
    // The "*" route has no ExpireTime, so 900 replaces the 60 still held in the variable from the
    // call before.
    EXPECT_EQ(nExpire, 900);

    // "ConfigXml": the later cluster of an id replaces the earlier one.
    std::string update =
        "<TAEngine><ClusterGroup><Cluster ID=\"1\" Name=\"new\"><Host ID=\"9\" Addr=\"h\"/>"
        "</Cluster></ClusterGroup></TAEngine>";
    engine.Facade()->Set("ConfigXml", update.c_str(), static_cast<int>(update.size()));
    CTACluster* pNew = engine->FindCluster(1);
    ASSERT_NE(pNew, nullptr);
    EXPECT_NE(pNew, pFirst);
    // The replaced cluster is not freed at once: the old pointer can still be read here, and its
    // id of -1 marks it as detached.
    EXPECT_EQ(pFirst->GetId(), -1);
    EXPECT_STREQ(pNew->m_strName.Str(), "new");
    // The hosts are replaced with the cluster, not merged: host 9 alone is left, without the two
    // earlier ones.
    ASSERT_EQ(pNew->m_hosts.size(), 1u);
    EXPECT_EQ(pNew->m_hosts.front().m_nId, 9);
}

TEST(EngineConfigTest, ProxySettingsFromTheTextAndByOption) {
    Engine engine(
        "<TAEngine><Proxy Type=\"4\" Server=\"proxy.test\" Port=\"1080\" Authorization=\"1\" "
        "Username=\"u\" Password=\"p\" DNS=\"0\"/><QimProxy Type=\"1\" Server=\"q\"/></TAEngine>");
    // A reference to the engine's own options, so the effects of the Set calls below show through
    // it without fetching it again.
    const SKEP_PEEROPT& opt = engine->m_PeerOpt;
    EXPECT_EQ(opt.m_naProxyType[0], 4);
    EXPECT_STREQ(opt.m_szaProxyServer[0], "proxy.test");
    EXPECT_EQ(opt.m_waProxyPort[0], 1080);
    EXPECT_EQ(opt.m_baProxyAuth[0], 1);
    EXPECT_STREQ(opt.m_szaProxyPassword[0], "p");
    EXPECT_EQ(opt.bProxyResolves, 0);
    // Index 1 is the hop from QimProxy. It has no Port in the text and gets 443.
    EXPECT_EQ(opt.m_naProxyType[1], 1);
    EXPECT_EQ(opt.m_waProxyPort[1], 443);
    // Texts are cut to their fields; an option replaces the hop.
    std::string server(100, 's');
    engine.Facade()->Set("ProXYEx", 2, server.c_str(), 8080, 0, "user", "pass", "dom", 1,
                         "*.local");
    EXPECT_EQ(opt.m_naProxyType[0], 2);
    // 63 of the 100 characters are kept, leaving room for the closing zero in a field of 64.
    EXPECT_EQ(std::string(opt.m_szaProxyServer[0]), server.substr(0, 63));
    EXPECT_STREQ(opt.m_szProxyDomain, "dom");
    EXPECT_STREQ(opt.m_szProxyExclude, "*.local");
    // Null texts are accepted and empty the fields they stand for, as the server below shows.
    engine.Facade()->Set("ProXY", 0, nullptr, 0, 0, nullptr, nullptr, 1, nullptr);
    EXPECT_EQ(opt.m_naProxyType[0], 0);
    EXPECT_STREQ(opt.m_szaProxyServer[0], "");
    EXPECT_STREQ(opt.m_szProxyDomain, "dom");  // "ProXY" keeps the domain
}

TEST(EngineConfigTest, UnreadableTextLeavesTheDefaults) {
    // No XML, XML with a foreign root element, and no text at all. The cluster under the foreign
    // root must not be picked up.
    for (const char* pszText : {"not xml at all", "<Other><Cluster ID=\"1\"/></Other>", ""}) {
        Engine engine(pszText);
        EXPECT_EQ(engine->FindFirstCluster(), nullptr) << pszText;
        EXPECT_EQ(engine->m_HeartBeat.nTimeSpan, 20);
    }
}

// The log is opened once per process: these cases run in a child.
void RunInChild(const std::function<bool()>& body) {
    // The fast style forks at the statement itself, so the body can use the caller's variables by
    // reference.
    GTEST_FLAG_SET(death_test_style, "fast");
    // Only the exit code comes back to the parent. A body must therefore return false to report a
    // failure, as gtest expectations inside it would not be counted here.
    EXPECT_EXIT(std::_Exit(body() ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

// The program's provider (its keychain) wins over a password still in the
// text, which serves while the provider gives none; the provider's is cut
// to the engine's field like the text's.
TEST(EngineConfigTest, ProxyPasswordFromTheProvider) {
    struct Case {
        const char* name;
        const char* attr;
        const char* provided;  // null: no provider
        const char* expected;
    };
    // Has to outlive the table, which keeps a pointer into it. Its 40 characters exceed the
    // password field, where 31 remain.
    const std::string longText(40, 'k');
    const Case cases[] = {
        {"empty, provider", "", "kept-pass", "kept-pass"},
        {"clear, provider", "clear", "kept-pass", "kept-pass"},
        {"clear, provider without one", "clear", "", "clear"},
        {"clear, none", "clear", nullptr, "clear"},
        {"empty, none", "", nullptr, ""},
        {"long, provider", "", longText.c_str(), "kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty string still installs a provider, one that has no password to give; null
        // installs none.
        if (c.provided != nullptr) {
            // The lambda captures a copy, so the provider does not depend on the table.
            const std::string provided = c.provided;
            CTAEngine::SetProxyPasswordProvider([provided] { return provided; });
        }
        Engine engine(std::string("<TAEngine><Proxy Type=\"1\" Server=\"p\" Port=\"3128\" "
                                  "Authorization=\"YES\" Username=\"u\" Password=\"") +
                      c.attr + "\"/></TAEngine>");
        // The provider is shared by all engines, so it is reset before the next case. The password
        // is compared after that, which shows that it was taken while the engine was built.
        CTAEngine::SetProxyPasswordProvider(nullptr);
        EXPECT_STREQ(engine->m_PeerOpt.m_szaProxyPassword[0], c.expected);
    }
}

// A proxy port no socket can have keeps the proxy off (not cut to 16 bits).
TEST(EngineConfigTest, AProxyPortThatIsNoPortKeepsTheProxyOff) {
    // Cut to 16 bits, 99999 would become 34463 and -8 would become 65528, both usable ports; the
    // expected type 0 rules that out.
    const struct {
        const char* port;
        int nType;
    } cases[] = {{"3128", 1}, {"65535", 1}, {"65536", 0}, {"99999", 0}, {"0", 0}, {"-8", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.port);
        Engine engine(std::string("<TAEngine><Proxy Type=\"1\" Server=\"p\" Port=\"") + c.port +
                      "\"/></TAEngine>");
        EXPECT_EQ(engine->m_PeerOpt.m_naProxyType[0], c.nType);
    }
}

TEST(EngineConfigTest, LogsNeitherConfiguredPasswordsNorThePacketKey) {
    ScratchDir dir;
    std::string log = dir / "engine.log";
    // Each password in this test contains "s3cret", so a single search of the log covers them all,
    // including the one set on the client later.
    std::string text = "<TAEngine><Log On=\"1\" Level=\"5\" Flush=\"1\" Path=\"" + log +
                       "\"/><Proxy Server=\"p\" Password=\"proxy-s3cret\"/>"
                       "<INetGroup><Host UniqueName=\"u\" LoginPass=\"login-s3cret\" "
                       "PSWD=\"pswd-s3cret\"/></INetGroup>"
                       "<ClusterGroup><Cluster ID=\"1\"/></ClusterGroup></TAEngine>";
    RunInChild([&] {
        Engine engine(text);
        // A client and a peer are created as well, so the log covers more than the reading of the
        // text.
        CTAClient* pClient = engine->CreateClient("CT_INET", 1);
        if (pClient == nullptr) return false;
        CTAPeer* pPeer = engine->NewPeer(pClient);
        if (pPeer == nullptr) return false;
        static_cast<qim::verav::IClient*>(pClient)->Set("LoginPass", "client-s3cret");
        // The peer goes before the client it was made for.
        pPeer->Release(nullptr, 0);
        pClient->CSkepClient::Release(nullptr, 0);
        // The engine is still alive here, so the test depends on Flush having brought the lines
        // into the file already.
        std::string data = ScratchDir::Read(log);
        char szKey[64];
        TAGetPacketKeyText(szKey, sizeof(szKey));
        // The first two searches prove that the text was logged with its password masked; without
        // them an empty log would pass.
        return data.find("XML Content") != std::string::npos &&
               data.find("Password=\"******\"") != std::string::npos &&
               data.find("s3cret") == std::string::npos && data.find(szKey) == std::string::npos;
    });
    struct stat st;
    ASSERT_EQ(stat(log.c_str(), &st), 0);
    // The log may be read and written by its owner only.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// The callers append a file name directly, so the folder must come back with its closing
// separator.
std::string ModuleDir() {
    char szDir[4096];
    clibGetModuleDir(nullptr, szDir, sizeof(szDir));
    return szDir;
}

TEST(EngineConfigTest, RelationModuleLoadsOnlyFromTheProgramsFolder) {
    const std::string kName = "relation_module.so";
    std::string own = ModuleDir() + kName;
    // The module has to lie beside the test program already; the refused variants below are copies
    // of it.
    ASSERT_TRUE(ScratchDir::Exists(own)) << own;
    {
        Engine engine("<TAEngine><RPCGroup RelationModule=\"" + kName + "\"/></TAEngine>");
        ASSERT_TRUE(engine->HasClientNotify());
        engine.Facade()->ShutDown(5);
        // RTLD_NOLOAD returns a handle only if the module is in the process already, which proves
        // that the engine loaded this very file. The handle counts as a reference, and the dlclose
        // below must give it back or the engine's end could not unload the module.
        void* hModule = dlopen(own.c_str(), RTLD_NOW | RTLD_NOLOAD);
        ASSERT_NE(hModule, nullptr);
        auto pfnEvents = reinterpret_cast<const char* (*)()>(dlsym(hModule, "RecordedEvents"));
        ASSERT_NE(pfnEvents, nullptr);
        EXPECT_STREQ(pfnEvents(), "ShutDown;");
        dlclose(hModule);
    }
    // The engine's end unloads the module (nobody else holds it).
    void* hLeft = dlopen(own.c_str(), RTLD_NOW | RTLD_NOLOAD);
    EXPECT_EQ(hLeft, nullptr);
    // Gives back the reference that the probe has taken if the module was still loaded.
    if (hLeft != nullptr) dlclose(hLeft);

    ScratchDir outside;
    std::string foreign = outside / kName;
    // A complete copy of a module that loads, so a refusal can only come from where it lies.
    std::filesystem::copy_file(own, foreign);
    std::string writable = ModuleDir() + "relation_module_gw.so";
    std::string link = ModuleDir() + "relation_module_link.so";
    // Leftovers of an interrupted run have to go first, because copy_file and symlink both fail on
    // an existing target.
    std::filesystem::remove(writable);
    std::filesystem::remove(link);
    std::filesystem::copy_file(own, writable);
    // The mode 0664 lets the group write to the file, and this alone sets the copy apart from the
    // accepted module.
    ASSERT_EQ(chmod(writable.c_str(), 0664), 0);
    // The link itself lies in the program's folder but leads outside it, so checking the folder of
    // the given name would not be enough.
    ASSERT_EQ(symlink(foreign.c_str(), link.c_str()), 0);
    for (const std::string& path :
         {std::string("../net/engine/") + kName, foreign, std::string("relation_module_gw.so"),
          std::string("relation_module_link.so"), std::string("missing.so")}) {
        Engine engine("<TAEngine><RPCGroup RelationModule=\"" + path + "\"/></TAEngine>");
        EXPECT_FALSE(engine->HasClientNotify()) << path;
    }
    std::filesystem::remove(writable);
    std::filesystem::remove(link);

    // A module another user owns is refused, whatever its mode bits (only
    // root can hand a file to another user: elsewhere the case is skipped).
    std::string other = ModuleDir() + "relation_module_other.so";
    std::filesystem::remove(other);
    std::filesystem::copy_file(own, other);
    // With 0644 nobody but the owner can write, which leaves the owner as the only reason for a
    // refusal.
    ASSERT_EQ(chmod(other.c_str(), 0644), 0);
    // Adding to the current user id gives a different owner, and a group of -1 leaves the group
    // unchanged.
    if (chown(other.c_str(), getuid() + 4242, static_cast<gid_t>(-1)) == 0) {
        Engine engine(
            "<TAEngine><RPCGroup RelationModule=\"relation_module_other.so\"/></TAEngine>");
        EXPECT_FALSE(engine->HasClientNotify());
    }
    // Runs whether or not the owner could be changed, so the copy never stays beside the program.
    std::filesystem::remove(other);
}

}  // namespace
