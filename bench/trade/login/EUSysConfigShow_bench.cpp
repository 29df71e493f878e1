// The settings dialog's showInfo over an engine configuration of 40
// clusters of 8 hosts with a proxy and host settings (the bridge's text and
// host settings, the cluster reader, the five host boxes, the proxy
// fields), against a direct libxml2 XPath walk reading the same attributes
// into plain maps from the same bridge calls.
#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "SessionManager/bridge/SessionMgr.h"
#include "SessionManager/bridge/SessionMgrBridge.h"
#include "bench/trade/login/BenchMainLoop.h"
#include "platform/ui/FakeTextMeasurer.h"
#include "platform/ui/TextMeasurer.h"
#include "trade/core/QimJyCoreV2.h"
#include "trade/login/EUSysConfig.h"
#include "ui/config/CustomSetting.h"

namespace {

// Configuration() writes the engine file into a scratch home, World starts a bridge and a core
// over it, and both benchmarks then read the clusters back through that one bridge. TheWorld()
// builds this on first use, before the timed loops, and registers its teardown with atexit. Each
// benchmark checks after its loop that kClusters clusters came through.
constexpr int kClusters = 40;
constexpr int kHosts = 8;

std::string Configuration() {
    const char* ids[] = {"100", "101", "500", "700", "701"};
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TAEngine><Proxy Type=\"1\" "
        "Server=\"127.0.0.1\" Port=\"8080\" Authorization=\"YES\" Username=\"u\" "
        "Password=\"\"/><ClusterGroup>";
    for (int c = 0; c < kClusters; ++c) {
        // The first five clusters take the fixed ids and the rest are numbered from their index,
        // so c = 5 gives 1005 and c = 39 gives 1039. The ids must stay distinct, as the reference
        // keys its map by them and checks its size.
        const std::string id = c < 5 ? ids[c] : std::to_string(1000 + c);
        xml += "<Cluster ID=\"" + id + "\" Name=\"c" + id + "\" DefHost=\"3\" Balance=\"NO\">";
        for (int h = 1; h <= kHosts; ++h) {
            const std::string n = std::to_string(h);
            // Host 1 of cluster 100 is named 100-1 and has port 7001; host 8 has port 7008.
            xml += "<Host ID=\"" + n + "\" Name=\"" + id + "-" + n +
                   "\" Addr=\"127.0.0.1\" Port=\"" + std::to_string(7000 + h) + "\"/>";
        }
        xml += "</Cluster>";
    }
    return xml + "</ClusterGroup></TAEngine>\n";
}

void Write(const std::string& path, const std::string& text) {
    // The stream creates the file but not its folder, so the folders have to exist before this is
    // called.
    std::ofstream(path, std::ios::binary) << text;
}

// The run's bridge over a scratch home holding the configuration, with
// host settings for the five clusters of the dialog.
struct World {
    // The order matters here. The environment is pointed at the scratch tree and the files are
    // written before the bridge is created and initialised, since Init is given no folder of its
    // own.
    World() {
        BenchMainLoop();
        tk::SetTextMeasurer(&measurer);
        char sz[] = "/tmp/qim-sysconfig-bench-XXXXXX";
        if (mkdtemp(sz) == nullptr) std::abort();
        const std::string root = std::string(sz) + "/";
        setenv("HOME", (root + "home").c_str(), 1);
        setenv("XDG_DATA_HOME", (root + "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root + "config").c_str(), 1);
        setenv("XDG_CACHE_HOME", (root + "cache").c_str(), 1);
        const std::string home = root + "data/qim/home/";
        // mkdir makes one level at a time, so parents come before children in this list, and the
        // folders inside home follow in the next loop.
        for (const std::string& dir : {root + "home", root + "data", root + "data/qim", home})
            mkdir(dir.c_str(), 0700);
        for (const char* psz : {"syscfg", "cert", "log", "tmp", "user", "jycfg"})
            mkdir((home + psz).c_str(), 0700);
        Write(home + "syscfg/verav.xml", Configuration());
        Write(home + "syscfg.json", "{\"Public\":{}}");
        Write(home + "syscfg/qscfg.ini", "[Frame]\nQSID=999\n");
        qim::bridge::SessionMgr::CreateInstance();
        bridge = std::make_shared<qim::bridge::SessionMgrBridge>();
        if (!bridge->Init("7.05")) std::abort();
        // These are the same five ids that Configuration() gives to its first clusters; the two
        // lists must stay in step for the settings to meet a cluster in the file.
        for (const char* psz : {"100", "101", "500", "700", "701"})
            bridge->SetSessionPolicy(psz, false, "2");
        core = std::make_unique<QimJyCoreV2>(QimJyCoreV2::Folders{home, home});
        // The core receives a plain pointer while World owns the bridge, so the core has to be
        // released first.
        core->SetSysSessionMgr(bridge.get());
        custom = std::make_shared<CustomSetting>();
        core->setM_custom(custom);
    }
    // The measurer is installed by address, which is why the exit step uninstalls it before World
    // is deleted.
    tk::CFakeTextMeasurer measurer;
    std::shared_ptr<qim::bridge::SessionMgrBridge> bridge;
    std::unique_ptr<QimJyCoreV2> core;
    std::shared_ptr<CustomSetting> custom;
};

World* g_pWorld = nullptr;

// Made on first use; the bridge's threads are stopped before the program's
// own exit steps run.
World& TheWorld() {
    if (g_pWorld == nullptr) {
        g_pWorld = new World;
        // Teardown runs from user to used: the core, the bridge it points to, then the session
        // manager beneath. Handlers run in reverse order of registration, so static objects
        // finished before this call still exist when it runs.
        std::atexit([] {
            g_pWorld->core.reset();
            g_pWorld->bridge.reset();
            qim::bridge::SessionMgr::DestroyInstance();
            tk::SetTextMeasurer(nullptr);
            delete g_pWorld;
            g_pWorld = nullptr;
        });
    }
    return *g_pWorld;
}

void BM_SysConfigShow_Ours(benchmark::State& state) {
    World& w = TheWorld();
    EUSysConfig::Services services;
    services.pBridge = w.bridge.get();
    services.pCore = w.core.get();
    services.custom = w.custom;
    // One dialog serves the whole run, so the loop times showing the settings again on an existing
    // dialog and leaves its construction out.
    tk::TRef<EUSysConfig> dialog = tk::MakeRef<EUSysConfig>(std::move(services));
    for (auto _ : state)
        dialog->showInfo();
    if (dialog->m_dicClusterGroup().size() != kClusters) state.SkipWithError("clusters lost");
}
BENCHMARK(BM_SysConfigShow_Ours);

struct PlainHost {
    std::string id, name, addr, port;
};
struct PlainCluster {
    std::string name, defHost, balance;
    std::vector<PlainHost> hosts;
};

// xmlGetProp returns an allocated copy, or null for a missing attribute. The text is copied into s
// before the release, and a missing attribute reads as an empty string.
std::string Attr(xmlNodePtr p, const char* pszName) {
    xmlChar* v = xmlGetProp(p, reinterpret_cast<const xmlChar*>(pszName));
    std::string s = v ? reinterpret_cast<const char*>(v) : "";
    xmlFree(v);
    return s;
}

void BM_SysConfigShow_Ref(benchmark::State& state) {
    World& w = TheWorld();
    std::map<std::string, PlainCluster> clusters;
    std::map<std::string, std::string> proxy;
    for (auto _ : state) {
        // Without this the hosts would pile up, as they are appended below: a second pass would
        // leave 16 in a cluster instead of 8.
        clusters.clear();
        proxy.clear();
        // Both bridge calls stay inside the loop so that fetching the settings and the text is
        // part of the measured work.
        const platform::CValue sets = w.bridge->GetVeravSetJson();
        const std::string text = w.bridge->GetVeravXML();
        xmlDocPtr doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr,
                                      XML_PARSE_NONET);
        xmlXPathContextPtr ctx = xmlXPathNewContext(doc);
        xmlXPathObjectPtr px =
            xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>("/TAEngine/Proxy"), ctx);
        // The node set can be null when nothing matches, hence the test before the count. If there
        // were several Proxy elements, the first would be used.
        if (px->nodesetval && px->nodesetval->nodeNr > 0) {
            xmlNodePtr p = px->nodesetval->nodeTab[0];
            for (const char* psz :
                 {"Type", "Server", "Port", "Authorization", "Username", "Password"})
                proxy[psz] = Attr(p, psz);
        }
        xmlXPathFreeObject(px);
        xmlXPathObjectPtr cx = xmlXPathEvalExpression(
            reinterpret_cast<const xmlChar*>("/TAEngine/ClusterGroup/Cluster"), ctx);
        for (int i = 0; cx->nodesetval && i < cx->nodesetval->nodeNr; ++i) {
            xmlNodePtr c = cx->nodesetval->nodeTab[i];
            PlainCluster& cluster = clusters[Attr(c, "ID")];
            cluster.name = Attr(c, "Name");
            cluster.defHost = Attr(c, "DefHost");
            cluster.balance = Attr(c, "Balance");
            // The relative path ./Host starts from the context node, so it has to be moved to this
            // cluster before the hosts are looked up.
            ctx->node = c;
            xmlXPathObjectPtr hx =
                xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>("./Host"), ctx);
            for (int j = 0; hx->nodesetval && j < hx->nodesetval->nodeNr; ++j) {
                xmlNodePtr h = hx->nodesetval->nodeTab[j];
                cluster.hosts.push_back(
                    {Attr(h, "ID"), Attr(h, "Name"), Attr(h, "Addr"), Attr(h, "Port")});
            }
            xmlXPathFreeObject(hx);
        }
        // Results and context refer to nodes of the document, so the document is freed last.
        xmlXPathFreeObject(cx);
        xmlXPathFreeContext(ctx);
        xmlFreeDoc(doc);
        // The host settings over the table.
        if (const platform::CValue* pSets = sets.Find("HostSet")) {
            // Clusters without an entry keep the DefHost from the file, which is 3. The pointers
            // found here lead into sets, which must stay alive until the loop ends.
            for (auto& [id, cluster] : clusters) {
                if (const platform::CValue* pSet = pSets->Find(id)) {
                    if (const platform::CValue* p = pSet->Find("DefHost"))
                        cluster.defHost = p->AsText();
                }
            }
        }
        benchmark::DoNotOptimize(clusters.size());
    }
    if (clusters.size() != kClusters) state.SkipWithError("clusters lost");
}
BENCHMARK(BM_SysConfigShow_Ref);

}  // namespace
