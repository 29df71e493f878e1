// What the trading-session bookkeeping and the multi-session logins ask of
// the core facade: committing a login on a session's client, the engine
// client options of a trading session, trade caches, the login state of a
// session and the terminal-information options of its engine client.
#include <cstring>
#include <vector>

#include "SessionManager/bridge/SessionMgr.h"
#include "data/ix/WtCache.h"
#include "net/engine/base/TAInterfaces.h"
#include "platform/TextConv.h"

namespace qim::bridge {

using qim::mobile::IJobPtr;
using qim::mobile::IMBClient;
using qim::mobile::ISession;

namespace {

// The engine client of the named session's client; null when any is missing.
qim::verav::IClient* EngineClientOf(qim::mobile::CAppCore& core, const std::string& strName) {
    IMBClient* pClient = core.GetClient(strName.c_str());
    if (pClient == nullptr) return nullptr;
    ISession* pSession = pClient->GetSession();
    return pSession != nullptr ? pSession->GetNetClient() : nullptr;
}

}  // namespace

bool SessionMgr::LoginSuccess(const std::string& strSessionName, const char* pszUser,
                              const char* pszUserID, const char* pszBranch, uint32_t nQSID) {
    IMBClient* pClient = m_appCore.GetClient(strSessionName.c_str());
    if (pClient == nullptr) return false;
    if (pszUser != nullptr)
        pClient->SetLoginInfo(pszUser, pszUserID != nullptr ? pszUserID : "",
                              pszBranch != nullptr ? pszBranch : "", static_cast<int>(nQSID));
    ISession* pSession = pClient->GetSession();
    if (pSession == nullptr) return false;
    pSession->CommitLoginSuccess();
    return true;
}

void SessionMgr::SetBranchID(const std::string& strSessionName, int nBranch) {
    if (qim::verav::IClient* p = EngineClientOf(m_appCore, strSessionName))
        p->Set("BranchID", nBranch);
}

void SessionMgr::SetCliType(const std::string& strSessionName, int nCliType) {
    qim::verav::IClient* p = EngineClientOf(m_appCore, strSessionName);
    if (p == nullptr) return;
    p->Set("CliType", nCliType);
    p->Set("FuncID_KHJY", 100);
    p->Set("InitQueryOn", 0);
}

void SessionMgr::ResetTradeCache(int nType) {
    auto it = m_mapWtCache.find(nType);
    if (it == m_mapWtCache.end()) return;
    it->second.reset();
    it->second = std::make_unique<CWtCache>();
}

bool SessionMgr::IsLoginOnce(int nType) const {
    ISession* pSession = GetSession(nType);
    return pSession != nullptr && pSession->IsLogined();
}

void SessionMgr::AbortLoginOperatorSession(int nType) {
    if (ISession* pSession = GetSession(nType)) pSession->AbortLoginOperator();
}

std::string SessionMgr::GetEthernetIp(int nType) {
    ISession* pSession = GetSession(nType);
    if (pSession == nullptr) return std::string();
    TClibStr str = pSession->GetLocalIp();
    std::string out;
    if (!platform::DecodeText(str.Str(), platform::TextEncoding::kGb18030, &out)) return {};
    return out;
}

std::string SessionMgr::GetVeravMacInfo(int nType, const char* pszOption) {
    ISession* pSession = GetSession(nType);
    const std::string strName =
        pSession != nullptr && pSession->GetName() != nullptr ? pSession->GetName() : "";
    std::vector<char> buffer(5120, '\0');
    m_appCore.GetOpt(pszOption, buffer.data(), static_cast<int>(buffer.size()), strName.c_str());
    buffer.back() = '\0';
    if (buffer[0] == '\0') return std::string();
    std::string out;
    if (!platform::DecodeText(buffer.data(), platform::TextEncoding::kGb18030, &out)) return {};
    return out;
}

void SessionMgr::SetMachineInfoItem(const std::string& strGb, int nType) {
    ISession* pSession = GetSession(nType);
    const char* pszName =
        pSession != nullptr && pSession->GetName() != nullptr ? pSession->GetName() : "";
    m_appCore.SetOpt("MachineInfoItem", strGb.c_str(), pszName);
}

void SessionMgr::SetMobMachineInfo(const std::string& strGb, int nType) {
    ISession* pSession = GetSession(nType);
    const char* pszName =
        pSession != nullptr && pSession->GetName() != nullptr ? pSession->GetName() : "";
    m_appCore.SetOpt("MobMachineInfo", strGb.c_str(), pszName);
}

bool SessionMgr::CallTQLSensitive(const std::string& strName, const std::string& strBody,
                                  unsigned nReqNo, int nType, int nJobType) {
    ISession* pSession = nullptr;
    IJobPtr pJob = NewJob(nType, "CTAJob_InetTQL", nReqNo, nJobType, &pSession);
    if (pJob == nullptr) return false;
    pJob->Set("Sensitive", 1);
    pJob->Set("Name", strName.c_str());
    if (strBody.empty()) {
        pJob->Set("Body", "0", 1);
    } else {
        pJob->Set("Body", strBody.data(), static_cast<int>(strBody.size()));
    }
    return SendAndRelease(pSession, std::move(pJob));
}

}  // namespace qim::bridge
