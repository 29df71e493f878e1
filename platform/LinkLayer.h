// Hardware addresses of the network interfaces (in place of the routing
// socket's interface list): the link-layer (AF_PACKET) entries of the
// interface address list.
#pragma once

#include <cstdint>

namespace platform {

struct LinkAddress {
    char szName[128];  // the interface name, cut to 127 characters
    uint8_t abMac[6];  // zero when the interface has no 6-byte address
};

// Fills at most nMax records, one per interface with a link-layer entry, in
// the order of the list; -1 when the list cannot be read.
int ReadLinkAddresses(LinkAddress* pAddresses, int nMax);

}  // namespace platform
