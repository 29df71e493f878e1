// The fastest-host finder of the engine: probes every host of a client's
// cluster at once with the family's load query (through the engine's
// proxies) and names the one with the smallest weight of load and delay.
// The transport's site finder runs the probe threads, the waiting and the
// choice; this class supplies the probe, its wire I/O and the weight.
//
// Calling order as for CSiteFinder: construct, Setup, set the time-outs and
// the deadline, FindNearSite, read the sites, SafeClose (never delete); a
// further search needs Setup again.
// Probes run on the finder's threads and read only the client's family and
// identity, which do not change while the client is connecting. The client
// may be gone once the search has ended while slow probes still run: they
// use it only under m_clientLock, and the end of the search takes it away.
#pragma once

#include <vector>

#include "base/sys/ThreadSafety.h"
#include "net/transport/SiteFinder.h"

class CTAEngineBase;
class CTAClient;
class CTACluster;
struct TAFinderResult;

constexpr DWORD kTAProbeBufferSize = 16384;
constexpr DWORD kTAFinderErrProtocol = 21000;  // "协议不支持"
constexpr DWORD kTAFinderErrUnpack = 21019;    // "解包失败"

class CTAHostFinder : public CSiteFinder {
public:
    CTAHostFinder();
    ~CTAHostFinder() override;

    // Takes the engine's proxy settings and one site per host of the
    // cluster (the client's when none is given) that its site filter
    // accepts, in cluster order. None is owned; all must outlive the search.
    void Setup(CTAEngineBase* pEngine, CTAClient* pClient, CTACluster* pCluster = nullptr);
    // The host id of site nIndex (-1 outside).
    int GetSiteHostId(int nIndex) const;

    // How many answers a search of nSites waits for.
    static int GetWantCount(int nSites);
    // The weight of an answer: WeightFactor bytes 0 and 2 (percentages off,
    // capped at 100) and byte 1 (a delay floor), the back-end and measured
    // delays in ms, load and capacity (0 counts as 1). Smaller is better.
    static DWORD CalcWeight(DWORD nFactor, int nBackendDelay, int nDelay, DWORD nCur, DWORD nMax);
    // Reads one probe answer held in the buffer (nLength bytes, nCapacity
    // the buffer's size): inflates a compressed body in place and hands it
    // to the client's family. 0 when accepted, else the site's error value
    // (21019 unpacking, 21000 refused) with the result's status set.
    static DWORD ReadProbeAnswer(CTAClient* pClient, int nFamily, BYTE* pBuffer, DWORD nLength,
                                 DWORD nCapacity, TAFinderResult* pResult);

    // The address query (TAHostQuery.h) through a finder set up for the
    // engine and the client, so that it takes the engine's proxies. True
    // with the address and port read; false with both zero.
    static bool QueryHostAddress(CTAEngineBase* pEngine, CTAClient* pClient, const char* pszHost,
                                 WORD nPort, clibIPAddr* pAddr, WORD* pnPort);
    // The same at most once per process: the first call runs the query,
    // every later one gets its result.
    static bool QueryHostAddressOnce(CTAEngineBase* pEngine, CTAClient* pClient,
                                     const char* pszHost, WORD nPort, clibIPAddr* pAddr,
                                     WORD* pnPort);

    // CSiteFinder.
    int GetWantAckNum() override { return GetWantCount(GetSiteCount()); }
    BOOL ProbeSite(const clibIPAddr* pLocal, const BYTE* pMac, FIND_INFO* pInfo) override;
    DWORD GetSiteMetric(const SITE_RECORD* pSite, FIND_INFO* pInfo) override;
    int SendToSite(SOCKET* ps, const void* pData, int nLength, DWORD* pError) override;
    int RecvFromSite(SOCKET* ps, void* pBuffer, int nSize, DWORD* pError) override;
    void OnSearchEnded() override;

private:
    CTAEngineBase* m_pEngine = nullptr;  // not owned
    CMutex m_clientLock;
    CTAClient* m_pClient GUARDED_BY(m_clientLock) = nullptr;  // not owned
    int m_nFamily = 0;
    int m_nKind = 0;
    std::vector<int> m_hostIds;  // site i probes the host of the i-th id
};
