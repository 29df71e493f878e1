// Outside configuration texts through the bridge's host queries: the input
// becomes the engine's configuration (when the core takes it as XML), and
// a fresh bridge reads its clusters and hosts from it; the same bytes are
// the host set file whose "VeravSet" member the bridge reads.
#include <cstdint>
#include <string>

#include "fuzz/SessionManager/bridge/BridgeFuzzCore.h"

namespace {

const char kHostQueryVerav[] =
    "<?xml version=\"1.0\" encoding=\"gb2312\"?>\n<TAEngine><ClusterGroup>"
    "<Cluster ID=\"100\"><Host ID=\"1\" Name=\"a\" Addr=\"127.0.0.1\" Port=\"1\"/></Cluster>"
    "</ClusterGroup></TAEngine>\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    if (nSize > 1 << 17) return 0;
    bridgefuzz::Core* pCore = bridgefuzz::StartCore(kHostQueryVerav);
    if (pCore == nullptr) return 0;
    const std::string input(reinterpret_cast<const char*>(pData), nSize);
    pCore->bridge->SetVeravXML(input);
    // The bridge parses the configuration once: a fresh one reads the new.
    auto bridge = std::make_shared<qim::bridge::SessionMgrBridge>();
    const qim::bridge::CValue ids = bridge->GetAllClusterID();
    if (ids.IsArray()) {
        for (size_t i = 0; i < ids.Count() && i < 8; ++i)
            bridge->GetCfgAddr(ids.At(i).AsText());
    }
    bridge->GetCfgAddr("100");
    bridge->GetCfgAddr("");
    bridge->GetCurentConnectAddr(0);
    const std::string tmp = qim::bridge::SessionMgr::Instance().AppCore().GetTmpPath().Str();
    std::error_code error;
    std::filesystem::create_directories(tmp, error);
    bridgefuzz::WriteFile(tmp + "datacache.json", input);
    bridge->GetVeravSetJson();
    return 0;
}
