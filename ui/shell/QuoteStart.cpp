#include "ui/shell/QuoteStart.h"

#include <cstdio>

#include "SessionManager/bridge/SessionMgrBridge.h"
#include "ui/quote/QimQuoteHosts.h"

namespace qim {

CQuoteStart::CQuoteStart() = default;

CQuoteStart::~CQuoteStart() {
    Stop();
}

void CQuoteStart::Stop() {
    // The channels go before the bridge their host table asks.
    hosts.reset();
    bridge.reset();
}

std::string VersionText(unsigned long nMajor, unsigned long nMinor) {
    char sz[48];
    std::snprintf(sz, sizeof(sz), "%lu.%02lu", nMajor, nMinor);
    return sz;
}

bool StartQuoteConfiguration(CQuoteStart* pStart, const std::string& strVersion) {
    pStart->bridge = std::make_shared<bridge::SessionMgrBridge>();
    const bool bStarted = pStart->bridge->Init(strVersion);
    std::weak_ptr<bridge::SessionMgrBridge> wBridge = pStart->bridge;
    pStart->hosts = std::make_unique<QimQuoteHosts>(
        [wBridge] {
            auto p = wBridge.lock();
            return p ? p->GetVeravXML() : std::string();
        },
        [wBridge] {
            auto p = wBridge.lock();
            return p ? p->GetVeravSetJson() : platform::CValue();
        });
    QimQuoteHosts::SetShared(pStart->hosts.get());
    pStart->hosts->setDicServerConfig(pStart->bridge->GetVeravSetJson());
    pStart->hosts->LoadVeRAVXml();
    pStart->hosts->MakeChannels();
    pStart->hosts->LoadCloudTp();
    return bStarted;
}

}  // namespace qim
