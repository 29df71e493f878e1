// HTTP load answers of the web site finder from arbitrary bytes, in a block
// of exactly their size: the probe record always gets its figures and a
// terminated status, and the answer is weighed without trouble.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "net/trading/TcSiteFinder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 10240) return 0;  // the probe's receive buffer
    static CTWebSiteFinder* s_pFinder = [] {
        auto* pFinder = new CTWebSiteFinder;
        pFinder->AddSite("127.0.0.1", 80, 0x00501E32, 1);
        return pFinder;
    }();
    std::vector<char> copy(data, data + size);
    FIND_INFO info{};
    info.pFinder = s_pFinder;
    info.nMaxLoad = info.nCurLoad = -1;
    if (!s_pFinder->ParseProbeAnswer(copy.empty() ? nullptr : copy.data(), static_cast<int>(size),
                                     &info)) {
        std::abort();  // every answer counts
    }
    if (info.nError != 0) std::abort();
    if (strnlen(info.szStatus, sizeof(info.szStatus)) == sizeof(info.szStatus)) std::abort();
    s_pFinder->GetSiteMetric(&s_pFinder->GetSite(0), &info);
    return 0;
}
