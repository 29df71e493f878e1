#include "platform/LinkLayer.h"

#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <sys/socket.h>

#include <cstring>

namespace platform {

int ReadLinkAddresses(LinkAddress* pAddresses, int nMax) {
    struct ifaddrs* pList = nullptr;
    if (getifaddrs(&pList) != 0) return -1;
    int nCount = 0;
    for (struct ifaddrs* p = pList; p != nullptr && nCount < nMax; p = p->ifa_next) {
        if (p->ifa_addr == nullptr || p->ifa_addr->sa_family != AF_PACKET ||
            p->ifa_name == nullptr) {
            continue;
        }
        LinkAddress& out = pAddresses[nCount++];
        std::memset(&out, 0, sizeof(out));
        std::strncpy(out.szName, p->ifa_name, sizeof(out.szName) - 1);
        const struct sockaddr_ll* pLink = reinterpret_cast<const struct sockaddr_ll*>(p->ifa_addr);
        if (pLink->sll_halen == sizeof(out.abMac))
            std::memcpy(out.abMac, pLink->sll_addr, sizeof(out.abMac));
    }
    freeifaddrs(pList);
    return nCount;
}

}  // namespace platform
