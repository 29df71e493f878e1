// The settings dialog's reading of the engine configuration over arbitrary
// text: the cluster table (with and without addresses) under host settings
// that name every cluster, none or some with odd kinds, and the proxy
// element's attributes. Every cluster sits under its own id and nothing
// read is lost between the two readings.
#include <cstdint>
#include <string>

#include "platform/Value.h"
#include "platform/desktop/XmlDocument.h"
#include "ui/quote/QimQuoteHosts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 256 * 1024) return 0;
    const uint8_t nMode = data[0];
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    std::unique_ptr<platform::CXmlDocument> pDoc = ParseVeravText(text);
    if (!pDoc) return 0;
    platform::CValue sets;
    if ((nMode & 3) != 0) {
        sets = platform::CValue::Dictionary();
        platform::CValue all = platform::CValue::Dictionary();
        for (const char* id : {"100", "101", "500", "700", ""}) {
            platform::CValue one = platform::CValue::Dictionary();
            if ((nMode & 4) != 0) one.Set("DefHost", platform::CValue::Integer(2));
            if ((nMode & 8) != 0) one.Set("DefHost", platform::CValue::Text(id));
            if ((nMode & 16) != 0) one.Set("Balance", platform::CValue::Real(0.0));
            if ((nMode & 32) != 0) one.Set("Balance", platform::CValue::Text("0"));
            all.Set(id, (nMode & 3) == 2 ? platform::CValue::Integer(1) : one);
        }
        sets.Set("HostSet", all);
    }
    const auto full = ReadVeravClusters(*pDoc, sets, true);
    const auto bare = ReadVeravClusters(*pDoc, sets, false);
    if (full.size() != bare.size()) __builtin_trap();
    for (const auto& [id, cluster] : bare) {
        if (cluster.ID != id) __builtin_trap();
        auto it = full.find(id);
        if (it == full.end() || it->second.hosts.size() != cluster.hosts.size()) __builtin_trap();
        for (const QuoteHostEntry& host : cluster.hosts) {
            if (!host.Addr.empty() || !host.Port.empty()) __builtin_trap();
        }
    }
    for (const platform::CXmlNode& proxy : VeravEngineNodes(*pDoc, "Proxy")) {
        std::string value;
        for (const char* psz : {"Type", "Server", "Port", "Authorization", "Username", "Password"})
            proxy.GetAttribute(psz, &value);
    }
    return 0;
}
