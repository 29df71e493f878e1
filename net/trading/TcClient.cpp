#include "net/trading/TcClient.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "base/clib/Alloc.h"
#include "base/clib/DateTime.h"
#include "base/clib/IpAddr.h"
#include "base/clib/Verify.h"
#include "base/sys/Lock.h"
#include "net/engine/base/TALog.h"
#include "net/trading/TcCacheFiles.h"
#include "net/trading/TcCacheStorage.h"
#include "net/trading/TcCliModel.h"
#include "net/trading/TcDict.h"
#include "net/trading/TcJob.h"
#include "net/trading/TcPeer.h"
#include "net/trading/TcResultSet.h"

namespace {

// clang-format off
const char* const kRefusals[] = {
    nullptr,
    "\xce\xb4\xc4\xdc\xc1\xac\xbd\xd3\xb5\xbd\xb7\xfe\xce\xf1\xc6\xf7,\xb5\xb1\xc7\xb0\xc7\xeb\xc7\xf3\xcc\xe1\xbd\xbb\xca\xa7\xb0\xdc\xa1\xa3",  // 未能连接到服务器,当前请求提交失败。
    "\xc1\xac\xbd\xd3\xd2\xd1\xbe\xad\xb6\xcf\xbf\xaa(2),\xb5\xb1\xc7\xb0\xc7\xeb\xc7\xf3\xcc\xe1\xbd\xbb\xca\xa7\xb0\xdc,\xc7\xeb\xbc\xec\xb2\xe9\xcd\xf8\xc2\xe7\xd7\xb4\xcc\xac\xbb\xf2\xcd\xcb\xb3\xf6\xbf\xcd\xbb\xa7\xb6\xcb\xba\xf3\xd6\xd8\xd0\xc2\xb5\xc7\xc2\xbc\xa1\xa3",  // 连接已经断开(2),...
    "\xc1\xac\xbd\xd3\xd2\xd1\xbe\xad\xb6\xcf\xbf\xaa(1),\xb5\xb1\xc7\xb0\xc7\xeb\xc7\xf3\xcc\xe1\xbd\xbb\xca\xa7\xb0\xdc,\xc7\xeb\xbc\xec\xb2\xe9\xcd\xf8\xc2\xe7\xd7\xb4\xcc\xac\xbb\xf2\xcd\xcb\xb3\xf6\xbf\xcd\xbb\xa7\xb6\xcb\xba\xf3\xd6\xd8\xd0\xc2\xb5\xc7\xc2\xbc\xa1\xa3",  // 连接已经断开(1),...
    "\xcf\xb5\xcd\xb3\xc1\xac\xbd\xd3\xd6\xd0,\xbf\xc9\xc4\xdc\xb4\xe6\xd4\xda\xcd\xa8\xd1\xb6\xb9\xca\xd5\xcf,\xb1\xd8\xd2\xaa\xca\xb1\xc7\xeb\xcd\xcb\xb3\xf6\xbf\xcd\xbb\xa7\xb6\xcb\xba\xf3\xd6\xd8\xd0\xc2\xb5\xc7\xc2\xbc(1)\xa1\xa3",  // 系统连接中,...(1)。
    "\xcf\xb5\xcd\xb3\xd6\xd8\xd0\xc2\xc1\xac\xbd\xd3\xd6\xd0,\xbf\xc9\xc4\xdc\xb4\xe6\xd4\xda\xcd\xa8\xd1\xb6\xb9\xca\xd5\xcf,\xb1\xd8\xd2\xaa\xca\xb1\xc7\xeb\xcd\xcb\xb3\xf6\xbf\xcd\xbb\xa7\xb6\xcb\xba\xf3\xd6\xd8\xd0\xc2\xb5\xc7\xc2\xbc(2)\xa1\xa3",  // 系统重新连接中,...(2)。
    "\xd3\xc3\xbb\xa7\xd7\xa2\xcf\xfa\xb2\xd9\xd7\xf7\xc9\xd0\xce\xb4\xcd\xea\xb3\xc9,\xb5\xb1\xc7\xb0\xc7\xeb\xc7\xf3\xcc\xe1\xbd\xbb\xca\xa7\xb0\xdc\xa1\xa3",  // 用户注销操作尚未完成,当前请求提交失败。
    "\xcf\xb5\xcd\xb3\xd6\xd8\xd0\xc2\xc1\xac\xbd\xd3\xca\xa7\xb0\xdc,\xbf\xc9\xc4\xdc\xb4\xe6\xd4\xda\xcd\xa8\xd1\xb6\xb9\xca\xd5\xcf,\xb1\xd8\xd2\xaa\xca\xb1\xc7\xeb\xcd\xcb\xb3\xf6\xbf\xcd\xbb\xa7\xb6\xcb\xba\xf3\xd6\xd8\xd0\xc2\xb5\xc7\xc2\xbc(1)\xa1\xa3",  // 系统重新连接失败,...(1)。
    "\xcf\xb5\xcd\xb3\xd6\xd8\xd0\xc2\xc1\xac\xbd\xd3\xca\xa7\xb0\xdc,\xbf\xc9\xc4\xdc\xb4\xe6\xd4\xda\xcd\xa8\xd1\xb6\xb9\xca\xd5\xcf,\xb1\xd8\xd2\xaa\xca\xb1\xc7\xeb\xcd\xcb\xb3\xf6\xbf\xcd\xbb\xa7\xb6\xcb\xba\xf3\xd6\xd8\xd0\xc2\xb5\xc7\xc2\xbc(2)\xa1\xa3",  // 系统重新连接失败,...(2)。
    "\xd3\xc3\xbb\xa7\xd2\xd1\xbe\xad\xd7\xa2\xcf\xfa\xc1\xcb\xc1\xac\xbd\xd3,\xb5\xb1\xc7\xb0\xc7\xeb\xc7\xf3\xcc\xe1\xbd\xbb\xca\xa7\xb0\xdc\xa1\xa3",  // 用户已经注销了连接,当前请求提交失败。
    "\xcf\xb5\xcd\xb3\xd6\xd8\xd0\xc2\xc1\xac\xbd\xd3\xd6\xd0,\xbf\xc9\xc4\xdc\xb4\xe6\xd4\xda\xcd\xa8\xd1\xb6\xb9\xca\xd5\xcf,\xb1\xd8\xd2\xaa\xca\xb1\xc7\xeb\xcd\xcb\xb3\xf6\xbf\xcd\xbb\xa7\xb6\xcb\xba\xf3\xd6\xd8\xd0\xc2\xb5\xc7\xc2\xbc(3)\xa1\xa3",  // 系统重新连接中,...(3)。
};
const char kUnknownState[] = "\xbf\xcd\xbb\xa7\xbb\xfa\xd7\xb4\xcc\xac\xce\xb4\xd6\xaa\xb4\xed\xce\xf3,\xb5\xb1\xc7\xb0\xc7\xeb\xc7\xf3\xcc\xe1\xbd\xbb\xca\xa7\xb0\xdc\xa1\xa3";  // 客户机状态未知错误,当前请求提交失败。
const char kDefaultPID[] = "\xb1\xea\xd7\xbc\xb0\xe6";  // 标准版
// clang-format on

constexpr int kSlotSizes[4] = {4096, 4096, 4096, 1024};

void CopyCut(char* pszField, size_t nSize, const char* pszText) {
    std::snprintf(pszField, nSize, "%s", pszText != nullptr ? pszText : "");
}

bool Broken(DWORD dwState) {
    return dwState == kTcStateLost || dwState == kTcStateClosed ||
           dwState == kTcStateReconnectFailed;
}

}  // namespace

const char* TcStateRefusalText(DWORD dwState) {
    return dwState < sizeof(kRefusals) / sizeof(kRefusals[0]) ? kRefusals[dwState] : kUnknownState;
}

CTcClient::CTcClient(CTcCliModel* pModel, DWORD dwOptions)
    : CSkepClient(pModel),
      m_pTcModel(pModel),
      m_dwOptions(dwOptions),
      m_dwTextCodePage(pModel != nullptr ? pModel->Options().dwLanguageCodePage : 936),
      m_dwDictCodePage(m_dwTextCodePage),
      m_Profile(m_dwTextCodePage) {
    CLIB_VERIFY_TEXT(pModel != nullptr, "m_pCliModel != NULL");
    clibInitCriticalSection(TRUE, &m_csClient);
    CopyCut(m_szPID, sizeof(m_szPID), kDefaultPID);
    clibInitPairParam(&m_ChannelMode);
    m_ChannelMode.nFirst = 1;
    m_ChannelMode.nSecond = 1;
    for (int i = 0; i < SANDBOX_SLOT_CNT; ++i)
        m_Secrets.SetText(i, "");
    m_pLoginDict = TcCreateDict(nullptr, 0, m_dwDictCodePage, m_dwTextCodePage, nullptr);
    m_pLoginDict2 = TcCreateDict(nullptr, 0, m_dwDictCodePage, m_dwTextCodePage, nullptr);
    TALogPrintf(kTALogDebug, "CTcClient(),0x%p", static_cast<void*>(this));
}

CTcClient::~CTcClient() {
    TALogPrintf(kTALogDebug, "~CTcClient(),0x%p", static_cast<void*>(this));
    {
        CAutoLock lock(&m_csClient);
        if (m_pLoginDict != nullptr) m_pLoginDict->Release();
        if (m_pLoginDict2 != nullptr) m_pLoginDict2->Release();
        if (m_pNext != nullptr) m_pNext->Release(nullptr, 0);
        m_pLoginDict = m_pLoginDict2 = nullptr;
        m_pNext = nullptr;
    }
    CLIB_VERIFY_TEXT(!HoldPeer(&m_csClient), "GetTcPeer() == NULL");
    DeleteCriticalSection(&m_csClient);
}

void CTcClient::AttachPeer(CSkepPeer* pPeer) {
    CAutoLock lock(&m_csClient);
    CSkepClient::AttachPeer(pPeer, &m_csClient);
}

void CTcClient::DetachPeer() {
    AttachPeer(nullptr);
}

CTcPeer* CTcClient::GetTcPeer() {
    return static_cast<CTcPeer*>(GetPeer(&m_csClient));
}

platform::TCountedRef<CTcPeer> CTcClient::HoldTcPeer() {
    return platform::TCountedRef<CTcPeer>::Adopt(GetTcPeer());
}

void CTcClient::SetNext(CTcClient* pNext) {
    if (pNext != nullptr) pNext->AddRef(nullptr, 0);
    CTcClient* pOld = nullptr;
    {
        CAutoLock lock(&m_csClient);
        pOld = m_pNext;
        m_pNext = pNext;
    }
    if (pOld != nullptr) pOld->Release(nullptr, 0);
}

platform::TCountedRef<CTcClient> CTcClient::NextNode() {
    CAutoLock lock(&m_csClient);
    return platform::TCountedRef<CTcClient>::Share(m_pNext);
}

platform::TCountedRef<CTcClient> CTcClient::LastNode() {
    platform::TCountedRef<CTcClient> node = platform::TCountedRef<CTcClient>::Share(this);
    for (;;) {
        platform::TCountedRef<CTcClient> next = node->NextNode();
        if (!next) return node;
        node = std::move(next);
    }
}

// Runs the reader on the last site node.
#define TC_FROM_LAST(expr) return LastNode()->expr

bool CTcClient::SetTextItem(int nIndex, const char* pszText) {
    if (nIndex < 0 || nIndex > 6) return false;
    std::string text = pszText != nullptr ? pszText : "";
    CAutoLock lock(&m_csClient);
    if (nIndex == 0) {
        m_dwOptions = static_cast<DWORD>(std::strtoul(text.c_str(), nullptr, 10));
        return true;
    }
    size_t nMax = nIndex == 1 ? 1023 : 63;
    if (text.size() > nMax) text.resize(nMax);
    m_astrTexts[nIndex] = text;
    return true;
}

std::string CTcClient::GetTextItem(int nIndex) {
    CAutoLock lock(&m_csClient);
    if (nIndex == 0) return std::to_string(m_dwOptions);
    if (nIndex >= 1 && nIndex <= 4) return m_astrTexts[nIndex];
    return std::string();
}

std::string CTcClient::GetBuildText() {
    const platform::TCountedRef<CTcClient> last = LastNode();
    CAutoLock lock(&last->m_csClient);
    return last->m_astrTexts[5];
}

std::string CTcClient::GetExtraIdentity() {
    CAutoLock lock(&m_csClient);
    return m_astrTexts[6];
}

void CTcClient::SetQSID(DWORD dwBrokerID, const char* pszName) {
    CAutoLock lock(&m_csClient);
    m_dwBrokerID = dwBrokerID;
    CopyCut(m_szBrokerName, sizeof(m_szBrokerName), pszName);
}

void CTcClient::SetPID(const char* pszText) {
    CAutoLock lock(&m_csClient);
    CopyCut(m_szPID, sizeof(m_szPID), pszText);
}

void CTcClient::SetClientVersion(WORD wClientType, const char* pszVersion) {
    CAutoLock lock(&m_csClient);
    m_wClientType = wClientType;
    TcParseVersionText(pszVersion, &m_fClientVersion, &m_wClientBuild);
}

void CTcClient::SetSlot(int nSlot, const char* pszText) {
    CAutoLock lock(&m_csClient);
    m_Secrets.SetText(nSlot, pszText != nullptr ? pszText : "");
}

char* CTcClient::GetSlot(int nSlot, char* pszBuffer, int nSize) {
    if (pszBuffer == nullptr || nSize <= 0) return pszBuffer;
    pszBuffer[0] = '\0';
    const platform::TCountedRef<CTcClient> last = LastNode();
    {
        CAutoLock lock(&last->m_csClient);
        if (nSize >= 2) last->m_Secrets.GetText(nSlot, pszBuffer, nSize);
    }
    return pszBuffer;
}

void CTcClient::SetLoginAccount(BYTE cUIDType, const char* pszUID, const char* pszPassword,
                                const char* pszSecondPassword) {
    {
        CAutoLock lock(&m_csClient);
        m_cUIDType = cUIDType;
        CopyCut(m_szUID, sizeof(m_szUID), pszUID);
        m_Secrets.SetText(kTcSlotPassword, pszPassword != nullptr ? pszPassword : "");
        m_Secrets.SetText(kTcSlotSecondPassword,
                          pszSecondPassword != nullptr ? pszSecondPassword : "");
    }
    platform::TCountedRef<CTcClient> next;
    {
        CAutoLock lock(&m_csClient);
        next = platform::TCountedRef<CTcClient>::Share(m_pNext);
    }
    if (next) next->SetLoginAccount(cUIDType, pszUID, pszPassword, pszSecondPassword);
}

void CTcClient::SetPassword(const char* pszText) {
    SetSlot(kTcSlotPassword, pszText);
}
void CTcClient::SetSecondPassword(const char* pszText) {
    SetSlot(kTcSlotSecondPassword, pszText);
}

void CTcClient::SetAuthText(BYTE cKind, const char* pszText) {
    {
        CAutoLock lock(&m_csClient);
        m_cAuthKind = cKind;
        m_Secrets.SetText(kTcSlotAuth, pszText != nullptr ? pszText : "");
    }
    platform::TCountedRef<CTcClient> next;
    {
        CAutoLock lock(&m_csClient);
        next = platform::TCountedRef<CTcClient>::Share(m_pNext);
    }
    if (next) next->SetAuthText(cKind, pszText);
}

void CTcClient::SetChannelText(const char* pszText) {
    std::string text = pszText != nullptr ? pszText : "";
    if (text.size() > 1023) text.resize(1023);
    SetSlot(kTcSlotChannel, text.c_str());
    platform::TCountedRef<CTcClient> next;
    {
        CAutoLock lock(&m_csClient);
        next = platform::TCountedRef<CTcClient>::Share(m_pNext);
    }
    if (next) next->SetChannelText(text.c_str());
}

void CTcClient::SetChannelMode(int nMode, int nFlags) {
    if ((nMode & (2 | 8)) != 0) {
        bool bNone = (nFlags & 3) == 0;
        nFlags &= ~(4 | 8);
        if (bNone) nFlags |= 1;
    }
    if ((nMode & 4) != 0) nFlags &= ~2;
    if ((nMode & 4) != 0 && (nFlags & (1 | 4 | 8)) == 0) nFlags |= 1;
    platform::TCountedRef<CTcClient> next;
    {
        CAutoLock lock(&m_csClient);
        m_ChannelMode.bDefault = 0;
        m_ChannelMode.nFirst = nMode;
        m_ChannelMode.nSecond = nFlags;
        next = platform::TCountedRef<CTcClient>::Share(m_pNext);
    }
    if (next) next->SetChannelMode(nMode, nFlags);
}

void CTcClient::SetCertVerify(int nValue) {
    platform::TCountedRef<CTcClient> next;
    {
        CAutoLock lock(&m_csClient);
        m_nCertVerify = nValue == -1 ? -1 : static_cast<BYTE>(nValue);
        next = platform::TCountedRef<CTcClient>::Share(m_pNext);
    }
    if (next) next->SetCertVerify(nValue);
}

void CTcClient::SetLoginParams(const CTcParameterSet* pSet) {
    CAutoLock lock(&m_csClient);
    m_bLoginParams = pSet != nullptr;
    m_LoginParams.CopyFrom(pSet);
}

void CTcClient::SetInternetInfo(const BYTE* pAddress, WORD wPort, const BYTE* pMac) {
    CAutoLock lock(&m_csClient);
    if (pAddress != nullptr) std::memcpy(m_abInetAddress, pAddress, 16);
    m_wInetPort = wPort;
    if (pMac != nullptr) std::memcpy(m_abMac, pMac, 6);
}

void CTcClient::SetMachineInfoItems(const char* pszJson) {
    CAutoLock lock(&m_csClient);
    m_strMachineItems = pszJson != nullptr ? pszJson : "";
}

clibIPAddr CTcClient::GetInternetAddress() {
    const platform::TCountedRef<CTcClient> last = LastNode();
    CAutoLock lock(&last->m_csClient);
    clibIPAddr addr;
    std::memcpy(addr.b, last->m_abInetAddress, 16);
    return addr;
}

void CTcClient::GetInternetInfo(CSkepPeer* pPeer, clibIPAddr* pAddress, WORD* pwPort) {
    {
        const platform::TCountedRef<CTcClient> last = LastNode();
        CAutoLock lock(&last->m_csClient);
        std::memcpy(pAddress->b, last->m_abInetAddress, 16);
        *pwPort = last->m_wInetPort;
    }
    static const BYTE kZero[16] = {};
    if (pPeer != nullptr && std::memcmp(pAddress->b, kZero, 16) == 0)
        *pAddress = pPeer->GetReportedAddress(pwPort);
}

MachineConnection CTcClient::CollectConnection(CSkepPeer* pConn) {
    MachineConnection conn{};
    if (pConn != nullptr) {
        conn.bConnected = true;
        const clibIPAddr local = pConn->GetLocalAddress();
        conn.bLocalIPv4 = clibIsIPv4Addr(local) != FALSE;
        clibIPAddrToStr(local, conn.szLocalIp, sizeof(conn.szLocalIp));
        clibIPAddr inet{};
        WORD wPort = 0;
        GetInternetInfo(pConn, &inet, &wPort);
        clibIPAddrToStr(inet, conn.szInternetIp, sizeof(conn.szInternetIp));
        std::snprintf(conn.szInternetPort, sizeof(conn.szInternetPort), "%d",
                      static_cast<int>(wPort));
        CopyCut(conn.szSocketName, sizeof(conn.szSocketName), pConn->GetAddressText());
    }
    const SKEP_PEEROPT& opt = m_pTcModel->m_PeerOpt;
    const char* pszProxy = opt.m_naProxyType[1] != 0   ? opt.m_szaProxyServer[1]
                           : opt.m_naProxyType[0] != 0 ? opt.m_szaProxyServer[0]
                                                       : "";
    CopyCut(conn.szProxyAddress, sizeof(conn.szProxyAddress), pszProxy);
    return conn;
}

char* CTcClient::GetMachineInfo(CTcPeer* pPeer, char* pszBuffer, int nSize) {
    if (pszBuffer == nullptr || nSize <= 0) return pszBuffer;
    std::string items;
    {
        CAutoLock lock(&m_csClient);
        if (!m_astrTexts[1].empty()) {
            CopyCut(pszBuffer, static_cast<size_t>(nSize), m_astrTexts[1].c_str());
            return pszBuffer;
        }
        items = m_strMachineItems;
    }
    const platform::TCountedRef<CTcPeer> current =
        pPeer == nullptr ? HoldTcPeer() : platform::TCountedRef<CTcPeer>();
    CSkepPeer* pConn = pPeer != nullptr ? static_cast<CSkepPeer*>(pPeer) : current.Get();
    const MachineConnection conn = CollectConnection(pConn);
    BuildMachineInfoText(m_pTcModel->TerminalIdentity(), conn, items.c_str(), pszBuffer, nSize);
    return pszBuffer;
}

const char* CTcClient::GetMobileMachineInfoFmt() {
    return "[MTYPE];[LocalIp];[OSComputerName];[OSUserName];[MemInfo];[MPN];[HWID];[SystemInfo];"
           "[InternetIp];[Macs];[DiskSns];[IMEI];[DevGuid];[CVER];[BVER];[InstGuid];;[ICCID];"
           "[IMSI];[RMPN];[InternetPort];[NOSComputerName]";
}

void CTcClient::SetMobileMachineInfo(const char* pszTemplate) {
    TClibStr strText(pszTemplate != nullptr ? pszTemplate : "");
    std::string items;
    {
        CAutoLock lock(&m_csClient);
        items = m_strMachineItems;
    }
    const platform::TCountedRef<CTcPeer> current = HoldTcPeer();
    const MachineConnection conn = CollectConnection(current.Get());
    TALogPrintf(kTALogDebug, "CTAClient5X MobMachineInfoItem=%s", items.c_str());
    FillMachineInfoTemplate(m_pTcModel->TerminalIdentity(), conn, items.c_str(), strText);
    CAutoLock lock(&m_csClient);
    m_strMobileInfo = strText.Str();
}

std::string CTcClient::GetMobileMachineInfo() {
    CAutoLock lock(&m_csClient);
    return m_strMobileInfo;
}

void CTcClient::SetServerConfig(int nValue1, int nValue2, const char* pszText1,
                                const char* pszText2, const char* pszText3) {
    m_ServerConfig.nValue1 = nValue1;
    m_ServerConfig.nValue2 = nValue2;
    TcSetConfigTexts(m_ServerConfig.astrTexts, pszText1, pszText2, pszText3);
}

void CTcClient::SetServerCounters(DWORD a, DWORD b, DWORD c, DWORD d, DWORD e) {
    CAutoLock lock(&m_csClient);
    const DWORD adw[5] = {a, b, c, d, e};
    std::memcpy(m_adwServerCounters, adw, sizeof(adw));
}

void CTcClient::GetServerCounters(DWORD* a, DWORD* b, DWORD* c, DWORD* d, DWORD* e) const {
    DWORD* ap[5] = {a, b, c, d, e};
    for (int i = 0; i < 5; ++i) {
        if (ap[i] != nullptr) *ap[i] = m_adwServerCounters[i];
    }
}

void CTcClient::SetCodePages(DWORD dwTextCodePage, DWORD dwDictCodePage) {
    CAutoLock lock(&m_csClient);
    m_dwTextCodePage = dwTextCodePage;
    m_dwDictCodePage = dwDictCodePage;
}

DWORD CTcClient::GetBrokerID() {
    TC_FROM_LAST(m_dwBrokerID);
}

WORD CTcClient::GetBranchID() {
    const platform::TCountedRef<CTcClient> last = LastNode();
    WORD w = last->m_wBranchID != 0 ? last->m_wBranchID : last->m_wServerBranchID;
    return w;
}

WORD CTcClient::GetClientType() {
    const platform::TCountedRef<CTcClient> last = LastNode();
    WORD w = last->m_wClientType != 0 ? last->m_wClientType : m_pTcModel->GetClientType();
    return w;
}

WORD CTcClient::GetClientVer() {
    const platform::TCountedRef<CTcClient> last = LastNode();
    WORD w = last->m_wClientType != 0 ? TcVersionWord(last->m_fClientVersion)
                                      : m_pTcModel->GetVersionWord();
    return w;
}

WORD CTcClient::GetClientBuild() {
    const platform::TCountedRef<CTcClient> last = LastNode();
    WORD w = last->m_wClientType != 0 ? last->m_wClientBuild : m_pTcModel->GetBuild();
    return w;
}

BYTE CTcClient::GetCliType() {
    const platform::TCountedRef<CTcClient> last = LastNode();
    BYTE c = last->m_cCliType != 0 ? last->m_cCliType : m_pTcModel->GetTerminalKind();
    return c;
}

BYTE CTcClient::GetLoginOption() {
    const platform::TCountedRef<CTcClient> last = LastNode();
    BYTE c = last->m_cLoginOption != 255 ? last->m_cLoginOption : m_pTcModel->GetLoginOption();
    return c;
}

BYTE CTcClient::GetUIDType() {
    TC_FROM_LAST(m_cUIDType);
}
std::string CTcClient::GetUID() {
    TC_FROM_LAST(m_szUID);
}
DWORD CTcClient::GetIDGroup() {
    TC_FROM_LAST(m_dwIDGroup);
}
int CTcClient::GetCertVerify() {
    TC_FROM_LAST(m_nCertVerify);
}
clibPairParam CTcClient::GetChannelMode() {
    TC_FROM_LAST(m_ChannelMode);
}
BYTE CTcClient::GetAuthKind() {
    TC_FROM_LAST(m_cAuthKind);
}

char* CTcClient::GetPassword(char* pszBuffer, int nSize) {
    return GetSlot(kTcSlotPassword, pszBuffer, nSize);
}
char* CTcClient::GetSecondPassword(char* pszBuffer, int nSize) {
    return GetSlot(kTcSlotSecondPassword, pszBuffer, nSize);
}
char* CTcClient::GetAuthText(char* pszBuffer, int nSize) {
    return GetSlot(kTcSlotAuth, pszBuffer, nSize);
}
char* CTcClient::GetChannelText(char* pszBuffer, int nSize) {
    return GetSlot(kTcSlotChannel, pszBuffer, nSize);
}

bool CTcClient::CheckPassword(const char* pszText) {
    if ((m_dwOptions & 8) != 0) return false;
    const platform::TCountedRef<CTcClient> last = LastNode();
    bool bSame = false;
    {
        CAutoLock lock(&last->m_csClient);
        bSame = last->m_Secrets.VerifyText(kTcSlotPassword, pszText != nullptr ? pszText : "", 1);
    }
    return bSame;
}

DWORD CTcClient::GetState() {
    CAutoLock lock(&m_csClient);
    return m_dwState;
}

void CTcClient::SetState(DWORD dwState) {
    CAutoLock lock(&m_csClient);
    DWORD dwOld = m_dwState;
    if (dwOld == dwState) return;
    if (dwState == kTcStateReconnectFailed) ++m_dwFailedReconnects;
    if (dwState == kTcStateLoggedIn) m_dwFailedReconnects = 0;
    m_dwState = dwState;
    TcEventArgs args = {{dwOld, dwState, 0, 0}, nullptr};
    m_pTcModel->FireClientEvent(this, 0, &args);
}

DWORD CTcClient::GetFailedReconnects() {
    CAutoLock lock(&m_csClient);
    return m_dwFailedReconnects;
}

DWORD CTcClient::NextConnectionSerial() {
    CAutoLock lock(&m_csClient);
    if (++m_dwConnSerial == 0) ++m_dwConnSerial;
    return m_dwConnSerial;
}

DWORD CTcClient::GetConnectionSerial() {
    CAutoLock lock(&m_csClient);
    return m_dwConnSerial;
}

void CTcClient::EnableReconnect(bool bEnable) {
    CAutoLock lock(&m_csClient);
    m_bReconnect = bEnable;
}

bool CTcClient::CanReconnect(int nTrigger, long long llNow) {
    CAutoLock lock(&m_csClient);
    if (!m_bReconnect || nTrigger < 0 || nTrigger > 5) return false;
    const TcModelOptions& opts = m_pTcModel->Options();
    switch (nTrigger) {
        case 0:
            return Broken(m_dwState) && opts.cReconnectOnLoss != 0;
        case 1:
            return (m_dwState == kTcStateLost || m_dwState == kTcStateReconnectFailed) &&
                   llNow >= m_llLastDisconnect + static_cast<long long>(opts.dwRetryInterval) &&
                   (opts.dwReconnectLimit == 0 || m_dwFailedReconnects < opts.dwReconnectLimit);
        case 2:
            return (Broken(m_dwState) ||
                    (opts.cManagedReconnect != 0 && m_dwState == kTcStateReconnecting)) &&
                   opts.cReconnectOnDemand != 0;
        case 3:
            return Broken(m_dwState);
        default:
            // A queued request is honoured once.
            return Broken(m_dwState) && m_nReconnectRequest.exchange(0) != 0;
    }
}

void CTcClient::ResetReconnectRequest(long long llTime) {
    CAutoLock lock(&m_csClient);
    m_nReconnectRequest.store(0);
    m_llLastDisconnect = llTime;
}

void CTcClient::Disconnect() {
    CAutoLock lock(&m_csClient);
    CSkepPeer* pPeer = GetPeer(&m_csClient);
    if (pPeer != nullptr) {
        pPeer->Close(2, 6, nullptr, FALSE);
        pPeer->Release(nullptr, 0);
    }
    m_nReconnectRequest.store(0);
    m_llLastDisconnect = static_cast<long long>(std::time(nullptr));
}

void CTcClient::InstallLoginDict(bool bSecond, CTcDict* pDict, const BYTE* pDigest) {
    CTcDict* pOld = nullptr;
    {
        CAutoLock lock(&m_csClient);
        CTcDict*& rSlot = bSecond ? m_pLoginDict2 : m_pLoginDict;
        pOld = rSlot;
        rSlot = pDict;
        std::memcpy(bSecond ? m_abLoginDict2MD5 : m_abLoginDictMD5, pDigest, 16);
    }
    if (pOld != nullptr) pOld->Release();
}

void CTcClient::InstallLoginDict(bool bSecond, const void* pData, DWORD dwLength) {
    BYTE abDigest[16];
    InstallLoginDict(bSecond,
                     TcCreateDict(pData, dwLength, m_dwDictCodePage, m_dwTextCodePage, abDigest),
                     abDigest);
}

void CTcClient::SetLoginDict(const void* pData, DWORD dwLength) {
    InstallLoginDict(false, pData, dwLength);
    CTcCacheStorage* pCache = m_pTcModel->CacheFiles().OpenEntryCache(GetBrokerID(), GetBranchID());
    if (pCache != nullptr) pCache->SetItem(0, pData, pData != nullptr ? dwLength : 0);
    m_pTcModel->CacheFiles().CloseCacheStorage(pCache);
}

void CTcClient::SetLoginDict2(const void* pData, DWORD dwLength) {
    InstallLoginDict(true, pData, dwLength);
    CTcCacheStorage* pCache = m_pTcModel->CacheFiles().OpenEntryCache(GetBrokerID(), GetBranchID());
    if (pCache != nullptr) pCache->SetItem(1, pData, pData != nullptr ? dwLength : 0);
    m_pTcModel->CacheFiles().CloseCacheStorage(pCache);
}

bool CTcClient::SetFuncDict(int nFuncType, const void* pData, DWORD dwLength) {
    if (nFuncType < 0 || nFuncType >= kTcFuncTypes) {
        CLIB_VERIFY_TEXT(false, "cFuncType < ARRAYSIZE(m_amd5Dicts)");
        return false;
    }
    BYTE abDigest[16];
    CTcDict* pDict = TcCreateDict(pData, dwLength, m_dwDictCodePage, m_dwTextCodePage, abDigest);
    {
        CAutoLock lock(&m_csClient);
        m_Dicts.Replace(nFuncType, pDict, abDigest, pData != nullptr ? dwLength : 0);
    }
    if (nFuncType < kTcCachedFuncTypes) {
        CTcCacheStorage* pCache =
            m_pTcModel->CacheFiles().OpenBranchCache(GetBrokerID(), m_Login.dwLoginBranch);
        if (pCache != nullptr) {
            pCache->SetItem(static_cast<BYTE>(kTcBranchFirstDictItem + nFuncType), pData,
                            pData != nullptr ? dwLength : 0);
        }
        m_pTcModel->CacheFiles().CloseCacheStorage(pCache);
    }
    return true;
}

bool CTcClient::LoadEntryCache() {
    CTcCacheStorage* pCache = m_pTcModel->CacheFiles().OpenEntryCache(GetBrokerID(), GetBranchID());
    const void* apData[2] = {nullptr, nullptr};
    DWORD adwLength[2] = {0, 0};
    if (pCache != nullptr) {
        TcSyncCacheCodePages(pCache, m_dwTextCodePage, m_dwDictCodePage,
                             m_pTcModel->Options().dwLanguageCodePage);
        for (int i = 0; i < 2; ++i) {
            int n = pCache->GetItemSize(static_cast<BYTE>(i));
            if (n > 0) {
                apData[i] = pCache->GetItemPtr(static_cast<BYTE>(i));
                adwLength[i] = static_cast<DWORD>(n);
            }
        }
    }
    for (int i = 0; i < 2; ++i) {
        BYTE abDigest[16];
        CTcDict* pDict = TcCreateCachedDict(apData[i], &adwLength[i], m_dwDictCodePage,
                                            m_dwTextCodePage, abDigest);
        InstallLoginDict(i == 1, pDict, abDigest);
    }
    m_pTcModel->CacheFiles().CloseCacheStorage(pCache);
    return true;
}

CTcDict* CTcClient::GetLoginDict(bool bSecond) {
    CAutoLock lock(&m_csClient);
    CTcDict* pDict = bSecond ? m_pLoginDict2 : m_pLoginDict;
    return pDict != nullptr ? pDict->AddRef() : nullptr;
}

CTcDict* CTcClient::GetFuncDict(int nFuncType) {
    if (nFuncType < 0 || nFuncType >= kTcFuncTypes) return nullptr;
    CAutoLock lock(&m_csClient);
    CTcDict* pDict = m_Dicts.apDicts[nFuncType];
    return pDict != nullptr ? pDict->AddRef() : nullptr;
}

const BYTE* CTcClient::GetFuncDictDigest(int nFuncType) const {
    return nFuncType >= 0 && nFuncType < kTcFuncTypes ? m_Dicts.amd5Dicts[nFuncType] : nullptr;
}

// --- What the jobs read and leave in the session -------------------------

std::string CTcClient::GetBrokerName() {
    TC_FROM_LAST(m_szBrokerName);
}

std::string CTcClient::GetProductID() {
    TC_FROM_LAST(m_szPID);
}

void CTcClient::GetMacAddress(BYTE* pMac) {
    CAutoLock lock(&m_csClient);
    std::memcpy(pMac, m_abMac, 6);
}

DWORD CTcClient::GetInetIPv4() {
    clibIPAddr addr;
    {
        CAutoLock lock(&m_csClient);
        std::memcpy(addr.b, m_abInetAddress, 16);
    }
    return clibIPAddrGetIPv4(addr);
}

void CTcClient::GetTerminal(BYTE* pTerminal) {
    CAutoLock lock(&m_csClient);
    std::memcpy(pTerminal, m_abInetAddress, 16);
    pTerminal[16] = static_cast<BYTE>(m_wInetPort);
    pTerminal[17] = static_cast<BYTE>(m_wInetPort >> 8);
}

const CTcParameterSet* CTcClient::GetLoginParams() {
    const platform::TCountedRef<CTcClient> last = LastNode();
    const CTcParameterSet* pSet = last->m_bLoginParams ? &last->m_LoginParams : nullptr;
    // The chain holds the last node as long as this client lives.
    return pSet;
}

DWORD CTcClient::GetFuncDictSize(int nFuncType) const {
    return nFuncType >= 0 && nFuncType < kTcFuncTypes ? m_Dicts.adwSizes[nFuncType] : 0;
}

void CTcClient::SetQosInfo(DWORD dwSiteID, DWORD dwNetworkDelay, DWORD dwBackEndDelay, DWORD dwCur,
                           DWORD dwMax, DWORD dwMetric) {
    CAutoLock lock(&m_csClient);
    const DWORD adw[6] = {dwSiteID, dwNetworkDelay, dwBackEndDelay, dwCur, dwMax, dwMetric};
    std::memcpy(m_adwQos, adw, sizeof(adw));
}

void CTcClient::TakeLoginAnswer(CIXCommon* pAnswer) {
    {
        CAutoLock lock(&m_csClient);
        CTcSessionProfile::ParseLoginSummary(pAnswer, &m_Login);
        CTcSessionProfile::ReadLoginRow(pAnswer, true, &m_Login);
        CTcSessionProfile::ReadLoginAnswerText(pAnswer, &m_Login);
        m_Profile.WriteSummary(pAnswer, m_Login);
        m_Profile.WriteUID(pAnswer);
    }
    LoadBranchCache();
    TouchUserCache();
}

bool CTcClient::LoadBranchCache() {
    DWORD dwBranch;
    {
        CAutoLock lock(&m_csClient);
        dwBranch = m_Login.dwLoginBranch;
    }
    CTcCacheFiles& files = m_pTcModel->CacheFiles();
    CTcCacheStorage* pCache = files.OpenBranchCache(GetBrokerID(), dwBranch);
    {
        CAutoLock lock(&m_csClient);
        TcLoadBranchState(pCache, m_dwTextCodePage, m_dwDictCodePage,
                          m_pTcModel->Options().dwLanguageCodePage, &m_ServerConfig, &m_Profile,
                          &m_Dicts);
    }
    files.CloseCacheStorage(pCache);
    return true;
}

void CTcClient::TouchUserCache() {
    char szUID[260];
    DWORD dwBranch;
    {
        CAutoLock lock(&m_csClient);
        CopyCut(szUID, sizeof(szUID), m_Login.szLoginUID);
        dwBranch = m_Login.dwLoginBranch;
    }
    CTcCacheFiles& files = m_pTcModel->CacheFiles();
    files.CloseCacheStorage(files.OpenUserCache(GetBrokerID(), dwBranch, szUID));
}

void CTcClient::SetLoginText(CTcResultSet* pAnswer) {
    if (pAnswer == nullptr || !pAnswer->MoveTo(0)) return;
    char szText[1024] = "";
    pAnswer->GetItemValue(1248, szText, sizeof(szText));
    CAutoLock lock(&m_csClient);
    std::snprintf(m_Login.szLoginText, sizeof(m_Login.szLoginText), "%s", szText);
}

void CTcClient::OnPasswordChanged(const CTcParameterSet* pParams, CTcResultSet* pAnswer) {
    {
        CAutoLock lock(&m_csClient);
        if ((m_dwOptions & 8) == 0 && pParams != nullptr &&
            pParams->FindItem(136, nullptr) != nullptr) {
            char szText[4096];
            pParams->GetString(136, szText, sizeof(szText), "");
            SetPassword(szText);
            clibSecureZero(szText, sizeof(szText));
        }
    }
    SetLoginText(pAnswer);
}

bool CTcClient::StartReconnect(int nTrigger, long long llNow) {
    if (!CanReconnect(nTrigger, llNow)) return false;
    DWORD dwZero = 0;
    TcEventArgs args = {{5, nTrigger, 0, 0}, nullptr, &dwZero};
    m_pTcModel->FireClientEvent(this, 5, &args);
    StartReconnectJob()->Release(nullptr, 0);
    return true;
}

bool CTcClient::IsReconnectable() {
    if (HoldTcPeer()) return false;
    CAutoLock lock(&m_csClient);
    return m_bReconnect && Broken(m_dwState);
}

bool CTcClient::RequestReconnect(const CTcParameterSet* pParams) {
    if (!IsReconnectable()) return false;
    if (pParams != nullptr) {
        const platform::TCountedRef<CTcClient> last = LastNode();
        CAutoLock lock(&last->m_csClient);
        if (last->m_bLoginParams) last->m_LoginParams.CopyFrom(pParams);
    }
    m_pTcModel->CheckClient(this, 3, static_cast<long long>(std::time(nullptr)));
    return true;
}

// The job constructors run the job (the session layer's threads take it
// from there); a synchronous one is waited for by its creator.
CTcJob* CTcClient::CreateConnectJob(DWORD_PTR nUserValue, DWORD dwFlags) {
    return new CTcJob(this, 0, kTcJobConnect, SKEPJOB_SYNC, nullptr, nUserValue,
                      dwFlags | kTcFlagOwnJob);
}

CTcJob* CTcClient::CreateLoginJob(const CTcParameterSet* pParams, DWORD_PTR nUserValue,
                                  DWORD dwFlags) {
    return new CTcJob(this, 0, kTcJobLogin, SKEPJOB_SYNC, pParams, nUserValue,
                      dwFlags | kTcFlagOwnJob);
}

CTcJob* CTcClient::CreateReconnectJob(const CTcParameterSet* pParams, DWORD_PTR nUserValue,
                                      DWORD dwFlags) {
    if (!IsReconnectable()) return nullptr;
    return new CTcJob(this, 0, kTcJobReconnect, SKEPJOB_SYNC, pParams, nUserValue,
                      dwFlags | kTcFlagOwnJob);
}

CTcJob* CTcClient::CreateLogoutJob(const CTcParameterSet* pParams, DWORD_PTR nUserValue,
                                   DWORD dwFlags) {
    return new CTcJob(this, 0, kTcJobLogout, SKEPJOB_SYNC, pParams, nUserValue,
                      dwFlags | kTcFlagOwnJob);
}

CTcJob* CTcClient::StartReconnectJob() {
    return new CTcJob(this, 0, kTcJobReconnect, SKEPJOB_ASYNC, nullptr, 0, kTcFlagOwnJob);
}

void CTcClient::OnHeartBeatTimer(void*) {
    const long long llNow = static_cast<long long>(std::time(nullptr));
    if (llNow - m_llLastRekey > 900) {
        // The protected store changes its layout and salts now and then.
        m_llLastRekey = llNow;
        CAutoLock lock(&m_csClient);
        char aszTexts[4][4096];
        for (int i = 0; i < 4; ++i)
            m_Secrets.GetText(i, aszTexts[i], kSlotSizes[i]);
        m_Secrets.Reset();
        for (int i = 0; i < 4; ++i)
            m_Secrets.SetText(i, aszTexts[i]);
        clibSecureZero(aszTexts, sizeof(aszTexts));
    }
    CAutoLock lock(&m_csClient);
    if (m_dwState != kTcStateLoggedIn && m_dwState != kTcStateConnecting &&
        m_dwState != kTcStateReconnecting && m_dwState != kTcStateLoggingOut) {
        return;
    }
    const platform::TCountedRef<CTcPeer> peer = HoldTcPeer();
    CTcPeer* pPeer = peer.Get();
    if (pPeer == nullptr) return;
    const TcModelOptions& opts = m_pTcModel->Options();
    const long long llNowMs = clibGetTimeMs();
    const bool bQuiet = opts.cMillisecondClock != 0
                            ? pPeer->GetLastSendMs() + 1000LL * opts.dwHeartBeatInterval <= llNowMs
                            : llNow - m_llLastHeartBeat >= opts.dwHeartBeatInterval;
    if (bQuiet && (opts.cIdleOnly == 0 || pPeer->GetWaitingCount() == 0)) {
        m_llLastHeartBeat = llNow;
        if (pPeer->AddHeartBeat() == 0) {
            lock.Unlock();
            CTcJob* pJob =
                new CTcJob(this, 0, kTcJobHeartBeat, SKEPJOB_ASYNC, nullptr, 0, kTcFlagOwnJob);
            pJob->Release(nullptr, 0);
            lock.Lock(&m_csClient);
        }
    }
    if (opts.cNoTimeout == 0 &&
        llNowMs - pPeer->GetLastReceiveMs() >= 2000LL * opts.dwHeartBeatInterval + 1000) {
        pPeer->Close(2, 21, nullptr, FALSE);
    }
}
