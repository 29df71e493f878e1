// The site finders of the trading stack, on the session layer's parallel
// site finder (net/transport/SiteFinder.h), and the web site access of a
// site group.
//
// CTcSiteFinder probes trading sites with the load query of the trading
// protocol (command 3000 for the site, 3010 for a branch) and weighs their
// answers; the connection step's fast-site mode and the host address query
// use it. CTWebSiteFinder probes the HTTP sites of a group ("max" and "now"
// of a JSON data set); the secure-socket hooks of the model use it.
// CTWebSiteAccess is the single-site HTTP access of a group.
//
// Preparation runs on the caller's thread before the search; the probes run
// on the finder's probe threads and write only their own find info.
#pragma once

#include <string>

#include "base/clib/ParamRecord.h"
#include "base/sys/Types.h"
#include "net/transport/SiteAccess.h"
#include "net/transport/SiteFinder.h"

class CTcCliModel;
class CTcClient;

constexpr DWORD kTcLoadProbeSize = 60;     // the 12-byte header and a 48-byte body
constexpr int kTcProbeAnswerSize = 65556;  // the receive buffer of one answer
constexpr DWORD kTcProbeTooLong = 21019;   // an answer that does not fit, or too short
constexpr WORD kTcCmdSiteLoad = 3000;
constexpr WORD kTcCmdBranchLoad = 3010;
constexpr WORD kTcCmdAddressQuery = 4072;

// The Host value of a request to the site: "[address]:port" for an address
// with ':' (IPv6), else "address:port".
std::string TcHostValue(const char* pszAddress, WORD wPort);
// How many answers a search of nSites sites waits for.
int TcSiteWantCount(int nSites);
// The metric of an answered site (smaller is better) from the site's weight
// word (byte 0 W1, byte 1 delay allowance W3, byte 2 W2) and its probe.
DWORD TcSiteWeight(DWORD dwWeight, DWORD dwBackendDelay, DWORD dwDelay, DWORD dwCur, DWORD dwMax);

class CTcSiteFinder : public CSiteFinder {
public:
    CTcSiteFinder();
    ~CTcSiteFinder() override = default;

    // The model's proxies, the group of the client's last site node with
    // the group's connection settings and the client's channel records, and
    // the group's sites. False, with "InitializeFinder Error" as the
    // finder's text (the search then finds nothing), without a client,
    // group settings or channel records. The proxies are copied in any case.
    bool InitializeFinder(CTcCliModel* pModel, CTcClient* pClient);
    // The same for a group given by its number.
    bool InitializeFinder(CTcCliModel* pModel, DWORD dwGroupID, const clibTextParam* pText,
                          const clibPairParam* pPair, WORD wBranchID);
    // Stores the group, the model's site finder mode and the branch ID and
    // adds the group's sites (as the group's filter lets them through for
    // the client); the number of sites added.
    int AddGroupSites(CTcCliModel* pModel, CTcClient* pClient, DWORD dwGroupID, WORD wBranchID);

    DWORD GetGroupID() const { return m_dwGroupID; }
    bool IsBranchProbe() const { return m_bBranchProbe; }
    WORD GetBranchID() const { return m_wBranchID; }

    // The 60-byte load probe of a site (3010 with the branch ID for a branch
    // probe, else 3000).
    static void BuildLoadProbe(BYTE* pBuffer, bool bBranchProbe, WORD wBranchID,
                               DWORD dwTunnelMode);

    int GetWantAckNum() override { return TcSiteWantCount(GetSiteCount()); }
    BOOL ProbeSite(const clibIPAddr* pLocal, const BYTE* pMac, FIND_INFO* pInfo) override;
    DWORD GetSiteMetric(const SITE_RECORD* pSite, FIND_INFO* pInfo) override;
    int SendToSite(SOCKET* ps, const void* pData, int nLength, DWORD* pError) override;
    // One whole answer: the 16-byte header and its body, inflated when the
    // header says it is compressed; the bytes held, or -1 with the error
    // (21019 when it does not fit the buffer or cannot be inflated).
    int RecvFromSite(SOCKET* ps, void* pBuffer, int nSize, DWORD* pError) override;

private:
    DWORD m_dwGroupID = 0;
    bool m_bBranchProbe = false;
    WORD m_wBranchID = 0;
};

class CTWebSiteFinder : public CWebSiteFinder {
public:
    CTWebSiteFinder();
    ~CTWebSiteFinder() override = default;

    // The model's proxies, the request texts, the group's connection
    // settings with the two channel records, and the group's sites. False,
    // with "InitializeFinder Error" as the finder's text, for a group the
    // model does not know.
    bool InitializeFinder(CTcCliModel* pModel, const char* pszPath, const char* pszMethod,
                          const char* pszHostValue, DWORD dwGroupID, const clibTextParam* pText,
                          const clibPairParam* pPair);
    // The client form: the channel records of the client and the sites of
    // the identity group of its last site node.
    bool InitializeFinder(CTcCliModel* pModel, const char* pszPath, const char* pszMethod,
                          const char* pszHostValue, DWORD dwGroupID, CTcClient* pClient);
    // Stores the group and adds its sites; the number added.
    int AddGroupSites(CTcCliModel* pModel, CTcClient* pClient, DWORD dwGroupID);
    int GetGroupID() const { return m_nGroupID; }

    int GetWantAckNum() override { return TcSiteWantCount(GetSiteCount()); }
    DWORD GetSiteMetric(const SITE_RECORD* pSite, FIND_INFO* pInfo) override;
    // Every answer counts: "max" and "now" of the JSON data set behind the
    // header, maximum 100 and current 0 when the body is no such data set.
    BOOL ParseProbeAnswer(const char* pAnswer, int nLength, FIND_INFO* pInfo) override;

private:
    int m_nGroupID = -1;
};

class CTWebSiteAccess : public CWebSiteAccess {
public:
    CTWebSiteAccess();
    ~CTWebSiteAccess() override { CloseSocket(); }

    // The model's proxies, the site (host, port, tunnel mode) and the
    // request texts; with the group's connection settings the channel
    // records go to the access and the group is stored. False, with
    // "InitializeAccess Error" as the access's text, for a group the model
    // does not know.
    bool Initialize(CTcCliModel* pModel, const char* pszHost, WORD wPort, int nKind,
                    const char* pszPath, const char* pszMethod, const char* pszHostValue,
                    DWORD dwGroupID, const clibTextParam* pText, const clibPairParam* pPair);
    // The client form: the client's channel records; the group stored is
    // the identity group of its last site node.
    bool Initialize(CTcCliModel* pModel, const char* pszHost, WORD wPort, int nKind,
                    const char* pszPath, const char* pszMethod, const char* pszHostValue,
                    DWORD dwGroupID, CTcClient* pClient);
    void SetGroup(int nGroupID) { m_nGroupID = nGroupID; }
    int GetGroupID() const { return m_nGroupID; }

private:
    BYTE m_bInitialized = 0;
    int m_nGroupID = -1;
};
