// The host table of the quote channels: the clusters and hosts of the
// engine's XML host file, the per-cluster host choices of the core's host
// sets, the current host of the main channel (cluster "100") and of the
// extended-market (sf) channel (cluster "101"), host rotation, the two
// channels themselves and the extended-market login prompt. It is the host
// source (getdataDelegate_new) of both channels, and the process-wide
// "application delegate" they and the pages ask (Shared).
//
// The XML text and the host sets come through two functions given at
// construction (the program passes the bridge's GetVeravXML and
// GetVeravSetJson), so the table reads whatever the core holds at each
// question.
//
// clang-format off
// Selectors and methods: GetHqHostComms: GetHqHostComms, IsHsjSc: IsHsjSc,
// IsHsSBSc: IsHsSBSc, GetHqLoginSite: GetHqLoginSite, GetsfHqLoginSite:
// GetsfHqLoginSite; the others keep their names.
// clang-format on
//
// Threads: main thread, except IsNetWorkOk (a constant) which the channels'
// time-out threads ask.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Value.h"
#include "platform/WeakPtr.h"
#include "ui/quote/EComm.h"
#include "ui/quote/getdataDelegate_new.h"
#include "ui/util/XmlAttr.h"

namespace platform {
class CXmlDocument;
class CXmlNode;
}  // namespace platform

struct QuoteHostEntry {
    std::string ID, Name, Addr, Port;
    std::string NamePort;  // "%@(%@:%@)" of name, address and port
};

struct QuoteCluster {
    std::string ID, Name, DefHost, Balance;
    std::vector<QuoteHostEntry> hosts;  // in document order
};

class QimQuoteHosts : public getdataDelegate_new, public platform::CWeakTarget {
public:
    using XmlSource = std::function<std::string()>;
    using HostSetSource = std::function<platform::CValue()>;
    // Runs the extended-market login window modally (installed by the shell).
    using SfLoginPrompt = std::function<void()>;

    static constexpr int64_t kPromptInterval = 300;  // seconds between two prompts
    static constexpr double kPromptDelay = 0.5;

    QimQuoteHosts(XmlSource xml, HostSetSource hostSets);
    ~QimQuoteHosts() override;
    QimQuoteHosts(const QimQuoteHosts&) = delete;
    QimQuoteHosts& operator=(const QimQuoteHosts&) = delete;

    // The process-wide host table (not owned), null while none is set.
    static QimQuoteHosts* Shared();
    static QimQuoteHosts* SetShared(QimQuoteHosts* p);
    // The window function of the extended-market prompt; empty: none (the
    // prompt then shows nothing).
    static void SetSfLoginPrompt(SfLoginPrompt fn);

    // Makes the two channels with this table as their host source and
    // application delegate (once).
    void MakeChannels();
    // Rebuilds the cluster table from the XML text; the current indexes stay.
    void LoadVeRAVXml();
    // m_strcloudTp from the default host of cluster "501" (empty without one).
    void LoadCloudTp();

    EComm* GetHqHostComm() const { return pHqComm.get(); }
    // Schedules the extended-market prompt while that channel is not logged in.
    EComm* GetsfHqHostComm();
    EComm* GetsfHqHostComm2() const { return psfHqComm.get(); }
    // The main channel for markets -1, 0 and 1, the sf channel for the rest.
    EComm* GetHqHostComms(int32_t nMarket);
    static bool IsHsjSc(int32_t nMarket);
    static bool IsHsSBSc(int32_t nMarket);

    TradeSiteHqPtr getCurHqLoginSite() const;
    TradeSiteHqPtr getCursfHqLoginSite() const;
    void PopSfHqLoginWindow();
    static bool IsSfPromptShowing();

    // getdataDelegate_new
    TradeSiteHqPtr GetHqLoginSite(int nFlag) override;
    TradeSiteHqPtr GetsfHqLoginSite(int nFlag) override;
    TradeSiteHqPtr getNextHqLoginSite() override;
    TradeSiteHqPtr getNextsfHqLoginSite() override;
    void dealChangeNextHqSite() override;
    void dealChangeNextsfHqSite() override;
    bool IsNetWorkOk() override { return true; }
    bool IsHttpProxyWork() override { return false; }

    // The table as read, by cluster id.
    const std::map<std::string, QuoteCluster>& m_dicClusterGroup() const { return m_clusters; }
    const platform::CValue& dicServerConfig() const { return m_hostSets; }
    void setDicServerConfig(platform::CValue v) { m_hostSets = std::move(v); }

    int32_t m_ncurhqsite = 0;
    int32_t m_ncursfhqsite = 0;
    bool m_bfindbestflag = false;
    int64_t m_lastPopsfTime = 0;
    std::string m_strcloudTp;  // "addr:port" of cluster "501"'s default host

private:
    const std::vector<QuoteHostEntry>* HostsOf(const std::string& strCluster) const;
    TradeSiteHqPtr LoginSite(const std::string& strCluster, int32_t* pnIndex);
    TradeSiteHqPtr NextSite(const std::string& strCluster, int32_t nIndex) const;
    TradeSiteHqPtr CurSite(const std::string& strCluster, int32_t nIndex) const;
    void Rotate(const std::string& strCluster, int32_t* pnIndex, EComm* pComm);
    // The host set of the cluster ("HostSet"[id]), null when none.
    const platform::CValue* HostSetOf(const std::string& strCluster) const;

    XmlSource m_xml;
    HostSetSource m_hostSetSource;
    std::map<std::string, QuoteCluster> m_clusters;
    platform::CValue m_hostSets;
    std::unique_ptr<EComm> pHqComm;
    std::unique_ptr<EComm> psfHqComm;
};

// A host record of a host entry: ip from "Addr", nport from "Port", sname
// from "Name".
TradeSiteHqPtr MakeTradeSite(const QuoteHostEntry& host);

// --- The engine configuration's reader, shared by every cluster table ---------
// ParseVeravText and VeravEngineNodes are in ui/util/XmlAttr.h.
// The cluster table by cluster id: every cluster of every "ClusterGroup", a
// later id replacing an earlier one, hosts in document order, with the host
// settings' "HostSet" entry laid over "DefHost" and "Balance". Without
// bAddresses the hosts keep only "ID" and "Name".
std::map<std::string, QuoteCluster> ReadVeravClusters(const platform::CXmlDocument& doc,
                                                      const platform::CValue& hostSets,
                                                      bool bAddresses);
// The host settings' "HostSet" entry of the cluster; null when none.
const platform::CValue* VeravHostSetOf(const platform::CValue& hostSets,
                                       const std::string& strCluster);
