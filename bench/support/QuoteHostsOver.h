// The host table of the round-trip benchmarks against quote_peer: made over
// the peer's clusters (QuotePeer::ClusterElements()), its channels made,
// the main channel logged in, and set as the shared table.
#pragma once

#include <memory>
#include <string>

#include "platform/Value.h"
#include "ui/quote/EComm.h"
#include "ui/quote/QimQuoteHosts.h"

namespace benchsupport {

inline std::unique_ptr<QimQuoteHosts> QuoteHostsOver(const std::string& clusterElements) {
    const std::string xml = "<Optional><TAEngine><ClusterGroup>" + clusterElements +
                            "</ClusterGroup></TAEngine></Optional>";
    auto hosts =
        std::make_unique<QimQuoteHosts>([xml] { return xml; }, [] { return platform::CValue(); });
    QimQuoteHosts::SetShared(hosts.get());
    hosts->LoadVeRAVXml();
    hosts->MakeChannels();
    hosts->GetHqHostComm()->setM_bloginflag(true);
    return hosts;
}

}  // namespace benchsupport
