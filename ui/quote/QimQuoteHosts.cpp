#include "ui/quote/QimQuoteHosts.h"

#include <atomic>
#include <cstdlib>

#include "platform/Clock.h"
#include "platform/MainThread.h"
#include "platform/desktop/XmlDocument.h"
#include "ui/util/XmlAttr.h"

namespace {

constexpr char kMainCluster[] = "100";
constexpr char kSfCluster[] = "101";
constexpr char kCloudCluster[] = "501";

std::atomic<QimQuoteHosts*> g_pShared{nullptr};
QimQuoteHosts::SfLoginPrompt g_sfPrompt;  // main thread
bool g_bSfPromptShowing = false;          // main thread

// The host set's "Balance" formatted as a number.
std::string NumberText(const platform::CValue& v) {
    if (v.Kind() == platform::ValueKind::kText) return v.AsText();
    if (v.IsNull()) return "";
    double f = v.AsReal();
    if (f == static_cast<double>(static_cast<int64_t>(f)))
        return std::to_string(static_cast<int64_t>(f));
    return std::to_string(f);
}

}  // namespace

TradeSiteHqPtr MakeTradeSite(const QuoteHostEntry& host) {
    auto p = std::make_shared<TradeSiteHq>();
    p->ip = host.Addr;
    p->nport = static_cast<int32_t>(std::atol(host.Port.c_str()));
    p->sname = host.Name;
    return p;
}

QimQuoteHosts::QimQuoteHosts(XmlSource xml, HostSetSource hostSets)
    : m_xml(std::move(xml)), m_hostSetSource(std::move(hostSets)) {}

QimQuoteHosts::~QimQuoteHosts() {
    QimQuoteHosts* pSelf = this;
    g_pShared.compare_exchange_strong(pSelf, nullptr);
}

QimQuoteHosts* QimQuoteHosts::Shared() {
    return g_pShared.load();
}

QimQuoteHosts* QimQuoteHosts::SetShared(QimQuoteHosts* p) {
    return g_pShared.exchange(p);
}

void QimQuoteHosts::SetSfLoginPrompt(SfLoginPrompt fn) {
    g_sfPrompt = std::move(fn);
}

bool QimQuoteHosts::IsSfPromptShowing() {
    return g_bSfPromptShowing;
}

void QimQuoteHosts::MakeChannels() {
    if (pHqComm) return;
    pHqComm = std::make_unique<EComm>();
    pHqComm->setAppDelegate(this);
    pHqComm->setMygetDataDelegate(this);
    psfHqComm = std::make_unique<EComm>();
    psfHqComm->setAppDelegate(this);
    psfHqComm->setMygetDataDelegate(this);
}

const platform::CValue* QimQuoteHosts::HostSetOf(const std::string& strCluster) const {
    return VeravHostSetOf(m_hostSets, strCluster);
}

const platform::CValue* VeravHostSetOf(const platform::CValue& hostSets,
                                       const std::string& strCluster) {
    if (!hostSets.IsDictionary()) return nullptr;
    const platform::CValue* pSets = hostSets.Find("HostSet");
    if (pSets == nullptr || !pSets->IsDictionary()) return nullptr;
    const platform::CValue* pSet = pSets->Find(strCluster);
    return pSet != nullptr && pSet->IsDictionary() ? pSet : nullptr;
}

std::map<std::string, QuoteCluster> ReadVeravClusters(const platform::CXmlDocument& doc,
                                                      const platform::CValue& hostSets,
                                                      bool bAddresses) {
    std::map<std::string, QuoteCluster> clusters;
    for (const platform::CXmlNode& group : VeravEngineNodes(doc, "ClusterGroup")) {
        for (const platform::CXmlNode& element : group.NodesForXPath("./Cluster")) {
            QuoteCluster cluster;
            cluster.ID = GetAttributeStringValue(element, "ID");
            cluster.Name = GetAttributeStringValue(element, "Name");
            cluster.DefHost = GetAttributeStringValue(element, "DefHost");
            cluster.Balance = GetAttributeStringValue(element, "Balance");
            for (const platform::CXmlNode& hostNode : element.NodesForXPath("./Host")) {
                QuoteHostEntry host;
                host.ID = GetAttributeStringValue(hostNode, "ID");
                host.Name = GetAttributeStringValue(hostNode, "Name");
                if (bAddresses) {
                    host.Addr = GetAttributeStringValue(hostNode, "Addr");
                    host.Port = GetAttributeStringValue(hostNode, "Port");
                    host.NamePort = host.Name + "(" + host.Addr + ":" + host.Port + ")";
                }
                cluster.hosts.push_back(std::move(host));
            }
            if (const platform::CValue* pSet = VeravHostSetOf(hostSets, cluster.ID)) {
                const platform::CValue& def = pSet->Get("DefHost");
                if (def.Kind() == platform::ValueKind::kText && !def.AsText().empty())
                    cluster.DefHost = def.AsText();
                cluster.Balance = NumberText(pSet->Get("Balance")) == "0" ? "NO" : "YES";
            }
            std::string id = cluster.ID;
            clusters[id] = std::move(cluster);
        }
    }
    return clusters;
}

void QimQuoteHosts::LoadVeRAVXml() {
    m_clusters.clear();
    std::unique_ptr<platform::CXmlDocument> pDoc = ParseVeravText(m_xml ? m_xml() : std::string());
    if (pDoc) m_clusters = ReadVeravClusters(*pDoc, m_hostSets, true);
}

void QimQuoteHosts::LoadCloudTp() {
    m_strcloudTp.clear();
    int32_t nIndex = 0;
    auto it = m_clusters.find(kCloudCluster);
    if (it == m_clusters.end() || it->second.hosts.empty()) return;
    const QuoteCluster& cluster = it->second;
    nIndex = 0;
    for (size_t i = 0; i < cluster.hosts.size(); ++i) {
        if (cluster.hosts[i].ID == cluster.DefHost) {
            nIndex = static_cast<int32_t>(i);
            break;
        }
    }
    const QuoteHostEntry& host = cluster.hosts[static_cast<size_t>(nIndex)];
    m_strcloudTp = host.Addr + ":" + host.Port;
}

const std::vector<QuoteHostEntry>* QimQuoteHosts::HostsOf(const std::string& strCluster) const {
    auto it = m_clusters.find(strCluster);
    if (it == m_clusters.end() || it->second.hosts.empty()) return nullptr;
    return &it->second.hosts;
}

TradeSiteHqPtr QimQuoteHosts::LoginSite(const std::string& strCluster, int32_t* pnIndex) {
    if (m_hostSetSource) m_hostSets = m_hostSetSource();
    const std::vector<QuoteHostEntry>* pHosts = HostsOf(strCluster);
    if (pHosts == nullptr) return nullptr;
    const int32_t nCount = static_cast<int32_t>(pHosts->size());
    if (m_bfindbestflag && *pnIndex >= 0 && *pnIndex < nCount)
        return MakeTradeSite((*pHosts)[static_cast<size_t>(*pnIndex)]);
    std::string wanted = m_clusters.at(strCluster).DefHost;
    if (const platform::CValue* pSet = HostSetOf(strCluster)) {
        const platform::CValue& def = pSet->Get("DefHost");
        if (def.Kind() == platform::ValueKind::kText && !def.AsText().empty())
            wanted = def.AsText();
    }
    int32_t nIndex = 0;
    for (int32_t i = 0; i < nCount; ++i) {
        if ((*pHosts)[static_cast<size_t>(i)].ID == wanted) {
            nIndex = i;
            break;
        }
    }
    *pnIndex = nIndex;
    return MakeTradeSite((*pHosts)[static_cast<size_t>(nIndex)]);
}

TradeSiteHqPtr QimQuoteHosts::NextSite(const std::string& strCluster, int32_t nIndex) const {
    const std::vector<QuoteHostEntry>* pHosts = HostsOf(strCluster);
    if (pHosts == nullptr) return nullptr;
    int64_t nNext = static_cast<int64_t>(nIndex) + 1;
    if (nNext < 0 || nNext >= static_cast<int64_t>(pHosts->size())) nNext = 0;
    return MakeTradeSite((*pHosts)[static_cast<size_t>(nNext)]);
}

TradeSiteHqPtr QimQuoteHosts::CurSite(const std::string& strCluster, int32_t nIndex) const {
    const std::vector<QuoteHostEntry>* pHosts = HostsOf(strCluster);
    if (pHosts == nullptr) return nullptr;
    if (nIndex < 0 || nIndex >= static_cast<int32_t>(pHosts->size())) nIndex = 0;
    return MakeTradeSite((*pHosts)[static_cast<size_t>(nIndex)]);
}

void QimQuoteHosts::Rotate(const std::string& strCluster, int32_t* pnIndex, EComm* pComm) {
    const std::vector<QuoteHostEntry>* pHosts = HostsOf(strCluster);
    if (pHosts == nullptr) return;
    const int32_t nCount = static_cast<int32_t>(pHosts->size());
    *pnIndex = *pnIndex >= 0 && *pnIndex + 1 < nCount ? *pnIndex + 1 : 0;
    if (pComm == nullptr) return;
    pComm->closeServer();
    pComm->setConnFlag(false);
    pComm->sendnextreq();
}

TradeSiteHqPtr QimQuoteHosts::GetHqLoginSite(int /*nFlag*/) {
    return LoginSite(kMainCluster, &m_ncurhqsite);
}

TradeSiteHqPtr QimQuoteHosts::GetsfHqLoginSite(int /*nFlag*/) {
    return LoginSite(kSfCluster, &m_ncursfhqsite);
}

TradeSiteHqPtr QimQuoteHosts::getNextHqLoginSite() {
    return NextSite(kMainCluster, m_ncurhqsite);
}

TradeSiteHqPtr QimQuoteHosts::getNextsfHqLoginSite() {
    return NextSite(kSfCluster, m_ncursfhqsite);
}

TradeSiteHqPtr QimQuoteHosts::getCurHqLoginSite() const {
    return CurSite(kMainCluster, m_ncurhqsite);
}

TradeSiteHqPtr QimQuoteHosts::getCursfHqLoginSite() const {
    return CurSite(kSfCluster, m_ncursfhqsite);
}

void QimQuoteHosts::dealChangeNextHqSite() {
    Rotate(kMainCluster, &m_ncurhqsite, pHqComm.get());
}

void QimQuoteHosts::dealChangeNextsfHqSite() {
    Rotate(kSfCluster, &m_ncursfhqsite, psfHqComm.get());
}

EComm* QimQuoteHosts::GetsfHqHostComm() {
    if (psfHqComm && !psfHqComm->m_bloginflag()) {
        if (platform::IMainThread* pMain = platform::GetMainThread()) {
            // The table may be gone, or no longer the shared one, when the
            // call comes.
            platform::TWeakPtr<QimQuoteHosts> weak(this);
            pMain->PostAfterDelay(kPromptDelay, [weak] {
                QimQuoteHosts* p = weak.Get();
                if (p != nullptr && Shared() == p) p->PopSfHqLoginWindow();
            });
        }
    }
    return psfHqComm.get();
}

EComm* QimQuoteHosts::GetHqHostComms(int32_t nMarket) {
    if (nMarket == -1 || nMarket == 0 || nMarket == 1) return GetHqHostComm();
    return GetsfHqHostComm2();
}

bool QimQuoteHosts::IsHsjSc(int32_t nMarket) {
    return nMarket == 0 || nMarket == 1 || nMarket == 2;
}

bool QimQuoteHosts::IsHsSBSc(int32_t nMarket) {
    return nMarket == 0 || nMarket == 1 || nMarket == 44;
}

void QimQuoteHosts::PopSfHqLoginWindow() {
    if (g_bSfPromptShowing) return;
    const int64_t nNow = platform::CurrentClock().WallSeconds();
    if (nNow - m_lastPopsfTime < kPromptInterval) return;
    m_lastPopsfTime = nNow;
    if (psfHqComm && psfHqComm->m_bloginflag()) return;
    g_bSfPromptShowing = true;
    if (g_sfPrompt) g_sfPrompt();
    g_bSfPromptShowing = false;
}
