// The host table of the tests that talk to quote_peer through the real
// channels: the peer's clusters as the host file, both channels made.
#pragma once

#include <memory>
#include <string>

#include "platform/Value.h"
#include "ui/quote/EComm.h"
#include "ui/quote/QimQuoteHosts.h"

// Shared as the process's host table; the channels' login gates open as
// given (a closed gate holds the channel's requests back).
inline std::unique_ptr<QimQuoteHosts> MakePeerHosts(const std::string& clusters, bool bMainGate,
                                                    bool bSfGate) {
    const std::string xml =
        "<?xml version=\"1.0\" encoding=\"gb2312\"?><Optional><TAEngine><ClusterGroup>" + clusters +
        "</ClusterGroup></TAEngine></Optional>";
    auto hosts =
        std::make_unique<QimQuoteHosts>([xml] { return xml; }, [] { return platform::CValue(); });
    QimQuoteHosts::SetShared(hosts.get());
    hosts->LoadVeRAVXml();
    hosts->MakeChannels();
    hosts->GetHqHostComm()->setM_bloginflag(bMainGate);
    hosts->GetsfHqHostComm2()->setM_bloginflag(bSfGate);
    return hosts;
}
