// What the benchmarks of the core's roads share: a message notifier that
// wakes the taker, the scratch home of a core in front of quote_peer (or
// another peer's clusters), a quote session ("HQSession", cluster 1) or a
// user-service session ("TPSerSession", the account check) logged in and
// working, and the request bodies several of them send.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "SessionManager/AppCore.h"
#include "SessionManager/DataService_FW.h"
#include "SessionManager/SessionManager.h"
#include "data/ix/IXCommon.h"
#include "net/engine/base/TAInterfaces.h"
#include "tests/support/QuotePeer.h"
#include "tests/support/ScratchDir.h"

namespace benchroad {

// Wakes the taker when a session says a message is waiting.
class WakingNotify : public qim::mobile::IMsgNotify {
public:
    void OnMsgNotify() override {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            ++m_nCalls;
        }
        m_cv.notify_one();
    }
    // Waits for a notification after the count seen; false after the bound.
    bool Wait(long* pnSeen, std::chrono::milliseconds bound) {
        std::unique_lock<std::mutex> lock(m_mutex);
        bool bCame = m_cv.wait_for(lock, bound, [&] { return m_nCalls != *pnSeen; });
        *pnSeen = m_nCalls;
        return bCame;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    long m_nCalls = 0;
};

// The engine's certificate, its configuration naming the clusters (the
// peer's "<Cluster>" elements) and the system configuration, written into
// the home folder.
inline bool WriteHome(const std::string& home, const std::string& clusterElements,
                      const std::string& syscfg) {
    return !home.empty() && KeyedPeer::WriteRootCerts(home + "cert/") &&
           ScratchDir::Write(home + "syscfg/verav.xml",
                             "<?xml version=\"1.0\" encoding=\"gbk\"?>\n<TAEngine><CertRoot><Root "
                             "Path=\"cert/\"/></CertRoot><ClusterGroup>" +
                                 clusterElements + "</ClusterGroup></TAEngine>\n") &&
           ScratchDir::Write(home + "syscfg.json", syscfg);
}
inline bool WriteHome(const std::string& home, const QuotePeer& peer, const std::string& syscfg) {
    return WriteHome(home, peer.ClusterElements(), syscfg);
}

// Takes messages until one of the kind that fnTake accepts (none: any of
// the kind); fnTake sees the message's job before it is released. False
// after the bound.
inline bool WaitKind(qim::mobile::ISessionManager* pManager, WakingNotify& notify, int nKind,
                     long* pnSeen, const std::function<bool(qim::verav::IJob*)>& fnTake = nullptr) {
    for (;;) {
        qim::mobile::SessionMsg msg{};
        msg.nKind = 0;
        pManager->PopMsg(&msg);
        if (msg.nKind != 0) {
            const bool bTaken = msg.nKind == nKind && (!fnTake || fnTake(msg.pJob));
            if (msg.pJob != nullptr) msg.pJob->Release();
            if (bTaken) return true;
            continue;
        }
        if (!notify.Wait(pnSeen, std::chrono::seconds(15))) return false;
    }
}

// The text of a job's parameter ("" when it has none).
inline std::string JobText(qim::verav::IJob* pJob, const char* pszKey) {
    const char* psz = nullptr;
    if (pJob != nullptr) pJob->Get(pszKey, &psz);
    return psz != nullptr ? psz : "";
}

// An "ACL.checkuser" request of the account (login type 2).
inline std::string CheckUser(const std::string& account) {
    std::vector<char> buffer(2048, '\0');
    CIXCommon ix;
    ix.CreateStructToNodeWrite("ACL.checkuser", buffer.data(), static_cast<DWORD>(buffer.size()));
    ix.ModifyPkgOpt(0x200, 0);
    ix.InitBuffer();
    ix.SetItemValue("InputZH", account.c_str());
    ix.SetItemValue("LoginType", "2");
    ix.AddEOL();
    ix.SetEOR();
    return std::string(ix.GetBufferPtr(), ix.GetTextLength()) + std::string(1, '\0');
}

// A group index record: name, code, reserved bytes.
inline std::string GroupRecord(const std::string& name, const std::string& code) {
    std::string record(qim::mobile::kGroupRecordSize, '\0');
    std::memcpy(record.data(), name.data(), name.size());
    std::memcpy(record.data() + qim::mobile::kGroupNameSize, code.data(), code.size());
    return record;
}

// An own-stock list of about the size: codes of 7 characters and CR LF.
inline std::string BlockList(int nSeed, size_t nBytes) {
    std::string list;
    for (int i = 0; list.size() + 9 <= nBytes; ++i) {
        char sz[16];
        std::snprintf(sz, sizeof(sz), "%d%06d\r\n", i % 2, (nSeed * 7919 + i * 31) % 1000000);
        list += sz;
    }
    return list;
}

// A single-stock field-mask (4651) request of a market-1 code.
inline std::string MaskRequest(const std::string& code, uint32_t nMask) {
    std::string req(48, '\0');
    uint16_t nFunc = 4651, nOne = 1;
    std::memcpy(&req[0], &nFunc, 2);
    std::memcpy(&req[2], &nMask, 4);
    std::memcpy(&req[22], &nOne, 2);
    req[24] = 1;
    std::memcpy(&req[26], code.data(), code.size());
    return req;
}

// How a session logs in: the named call the peer answers, and the login
// information committed after its answer.
struct LoginCall {
    const char* pszName;
    std::string body;
    std::string qimId, userId, branchId;
    int nLoginType = 0;
    bool bTimedReconnect = true;  // false: the session does not reconnect on a timer
};

// A client of the session name (one reference kept in *ppClient),
// connected, the login call answered and the login committed, working;
// null when any step fails.
inline qim::mobile::ISession* LogInBy(qim::mobile::CAppCore& core, WakingNotify& notify,
                                      qim::mobile::IMBClient** ppClient, const char* pszSession,
                                      const LoginCall& call) {
    using namespace qim::mobile;
    IMBClient* pClient = core.CreateClient(0, pszSession);
    *ppClient = pClient;
    if (pClient == nullptr) return nullptr;
    pClient->AddRef();
    ISession* pSession = pClient->GetSession();
    pSession->SetOpt("ClientInfo", "dev1", "build7", 37, "1.2.3", 0, "qim", "", "", 0);
    pSession->SetOpt("JobTimeOut", 15000);
    if (!call.bTimedReconnect) pSession->SetOpt("TimingReConn", 0);
    if (!pSession->Init(&notify, 0, "1")) return nullptr;
    long nSeen = 0;
    pSession->Connect();
    if (!WaitKind(core.GetSessionManager(), notify, SMK_Connected, &nSeen)) return nullptr;
    qim::verav::IJob* pLogin = pSession->CreateJob("CTAJob_InetTQL", 0, 2);
    if (pLogin == nullptr) return nullptr;
    pLogin->Set("Name", call.pszName);
    pLogin->Set("Body", call.body.data(), static_cast<int>(call.body.size()));
    const int nSent = pSession->SendJob(pLogin);
    pLogin->Release();
    if (nSent != 0 || !WaitKind(core.GetSessionManager(), notify, SMK_JobAnswer, &nSeen))
        return nullptr;
    pClient->SetLoginInfo(call.qimId.c_str(), call.userId.c_str(), call.branchId.c_str(),
                          call.nLoginType);
    pSession->CommitLoginSuccess();
    for (int i = 0; i < 1500 && pSession->GetState() != SS_Working; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return pSession->GetState() == SS_Working ? pSession : nullptr;
}

// A quote client of the session name logged in against quote_peer.
inline qim::mobile::ISession* LogIn(qim::mobile::CAppCore& core, WakingNotify& notify,
                                    qim::mobile::IMBClient** ppClient,
                                    const char* pszName = "HQSession") {
    return LogInBy(core, notify, ppClient, pszName,
                   {"ACL:checkuser", "login", "Q1", "U1", "B1", 5});
}

// A user-service client ("TPSerSession") on cluster 1, its account checked
// by the peer and the login committed as that user.
inline qim::mobile::ISession* LogInUser(qim::mobile::CAppCore& core, WakingNotify& notify,
                                        qim::mobile::IMBClient** ppClient,
                                        const std::string& account) {
    return LogInBy(core, notify, ppClient, "TPSerSession",
                   {"ACL.checkuser", CheckUser(account), account, account, "8", 16, false});
}

// Ends what LogIn and the core's Init began, then the peer.
inline void Close(qim::mobile::CAppCore& core, qim::mobile::IMBClient* pClient, QuotePeer& peer) {
    if (pClient != nullptr) {
        core.DestroyClient("HQSession");
        pClient->Release();
    }
    core.Uninit();
    peer.Stop();
}

}  // namespace benchroad
