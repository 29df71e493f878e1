// The host table over an arbitrary host file, with a host set chosen by the
// input's first byte: current, next and current-for-display hosts of both
// quote clusters, rotation, the text host.
#include <cstdint>
#include <string>

#include "ui/quote/QimQuoteHosts.h"

namespace {

// The low two bits pick the shape and the remainder by 5 the host text, so the fields overlap. For
// 0x36 (54), 54 % 4 is 2 and 54 % 5 is 4, giving DefHost "4" in both clusters; a multiple of 4
// gives a root without "HostSet".
platform::CValue HostSets(uint8_t nChoice) {
    platform::CValue root = platform::CValue::Dictionary();
    if (nChoice % 4 == 0) return root;
    platform::CValue sets = platform::CValue::Dictionary();
    for (const char* pszCluster : {"100", "101"}) {
        platform::CValue set = platform::CValue::Dictionary();
        set.Set("DefHost", nChoice % 4 == 1 ? platform::CValue::Text("")
                                            : platform::CValue::Text(std::to_string(nChoice % 5)));
        if (nChoice & 0x10) set.Set("Balance", platform::CValue::Integer(nChoice & 1));
        // Runs after the integer form, so with both bits set the text is stored last.
        if (nChoice & 0x20) set.Set("Balance", platform::CValue::Text("0"));
        sets.Set(pszCluster, set);
    }
    root.Set("HostSet", sets);
    return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An empty input has no choice byte, and size - 1 below would wrap around.
    if (size == 0 || size > (1 << 18)) return 0;
    const uint8_t nChoice = data[0];
    const std::string xml(reinterpret_cast<const char*>(data + 1), size - 1);
    // The same choice reaches the table twice, through this callback and through
    // setDicServerConfig.
    QimQuoteHosts hosts([xml] { return xml; }, [nChoice] { return HostSets(nChoice); });
    hosts.setDicServerConfig(HostSets(nChoice));
    hosts.LoadVeRAVXml();
    hosts.m_bfindbestflag = (nChoice & 0x40) != 0;
    // Set after the load, so the calls below start from these values whatever the load left; the
    // index is -1 or 0 to 2.
    hosts.m_ncurhqsite = (nChoice & 0x80) ? -1 : nChoice % 3;
    // The getters run again after each of the first three rotations.
    for (int i = 0; i < 4; ++i) {
        hosts.GetHqLoginSite(1);
        hosts.GetsfHqLoginSite(1);
        hosts.getNextHqLoginSite();
        hosts.getNextsfHqLoginSite();
        hosts.getCurHqLoginSite();
        hosts.getCursfHqLoginSite();
        hosts.dealChangeNextHqSite();
        hosts.dealChangeNextsfHqSite();
    }
    hosts.LoadCloudTp();
    return 0;
}
