// A resolver for the network tests: the test names (localhost, example.test
// and its sub-names, other.test) all lead to 127.0.0.1; nothing else
// resolves, and no query leaves the machine. Installed while the object lives.
#pragma once

#include <cstring>
#include <string>

#include "net/transport/HostAddress.h"

class LoopbackNames {
public:
    LoopbackNames() : m_pfnOld(SetHostResolver(&Resolve)) {}
    ~LoopbackNames() { SetHostResolver(m_pfnOld); }
    LoopbackNames(const LoopbackNames&) = delete;
    LoopbackNames& operator=(const LoopbackNames&) = delete;

    static int Resolve(const char* pszHost, clibIPAddr* pAddrs, BYTE* pbIPv6, int nMax) {
        std::string host = pszHost != nullptr ? pszHost : "";
        auto endsWith = [&](const char* pszSuffix) {
            size_t n = std::strlen(pszSuffix);
            return host.size() >= n && host.compare(host.size() - n, n, pszSuffix) == 0;
        };
        bool bKnown = host == "localhost" || host == "example.test" || host == "other.test" ||
                      endsWith(".example.test");
        if (!bKnown || nMax < 1) return 0;
        pAddrs[0] = clibStrToIPAddr("127.0.0.1");
        pbIPv6[0] = 0;
        return 1;
    }

private:
    PFN_HOSTRESOLVER m_pfnOld;
};
