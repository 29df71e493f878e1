// What the benchmarks of the core's roads share: a message notifier that
// wakes the taker, the scratch home of a core in front of quote_peer, and
// a quote session ("HQSession", cluster 1) logged in and working.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "SessionManager/AppCore.h"
#include "SessionManager/SessionManager.h"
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

// The engine's certificate, its configuration naming the peer's clusters
// and the system configuration, written into the home folder.
inline bool WriteHome(const std::string& home, const QuotePeer& peer, const std::string& syscfg) {
    return !home.empty() && KeyedPeer::WriteRootCerts(home + "cert/") &&
           ScratchDir::Write(home + "syscfg/verav.xml",
                             "<?xml version=\"1.0\" encoding=\"gbk\"?>\n<TAEngine><CertRoot><Root "
                             "Path=\"cert/\"/></CertRoot><ClusterGroup>" +
                                 peer.ClusterElements() + "</ClusterGroup></TAEngine>\n") &&
           ScratchDir::Write(home + "syscfg.json", syscfg);
}

// Takes messages until one of the kind; false after the bound.
inline bool WaitKind(qim::mobile::ISessionManager* pManager, WakingNotify& notify, int nKind,
                     long* pnSeen) {
    for (;;) {
        qim::mobile::SessionMsg msg{};
        msg.nKind = 0;
        pManager->PopMsg(&msg);
        if (msg.nKind != 0) {
            if (msg.pJob != nullptr) msg.pJob->Release();
            if (msg.nKind == nKind) return true;
            continue;
        }
        if (!notify.Wait(pnSeen, std::chrono::seconds(15))) return false;
    }
}

// A client of the session name (one reference kept in *ppClient),
// connected, logged in against the peer and working; null when any step
// fails.
inline qim::mobile::ISession* LogIn(qim::mobile::CAppCore& core, WakingNotify& notify,
                                    qim::mobile::IMBClient** ppClient,
                                    const char* pszName = "HQSession") {
    using namespace qim::mobile;
    IMBClient* pClient = core.CreateClient(0, pszName);
    *ppClient = pClient;
    if (pClient == nullptr) return nullptr;
    pClient->AddRef();
    ISession* pSession = pClient->GetSession();
    pSession->SetOpt("ClientInfo", "dev1", "build7", 37, "1.2.3", 0, "qim", "", "", 0);
    pSession->SetOpt("JobTimeOut", 15000);
    if (!pSession->Init(&notify, 0, "1")) return nullptr;
    long nSeen = 0;
    pSession->Connect();
    if (!WaitKind(core.GetSessionManager(), notify, SMK_Connected, &nSeen)) return nullptr;
    qim::verav::IJob* pLogin = pSession->CreateJob("CTAJob_InetTQL", 0, 2);
    if (pLogin == nullptr) return nullptr;
    pLogin->Set("Name", "ACL:checkuser");
    pLogin->Set("Body", "login", 5);
    int nSent = pSession->SendJob(pLogin);
    pLogin->Release();
    if (nSent != 0 || !WaitKind(core.GetSessionManager(), notify, SMK_JobAnswer, &nSeen))
        return nullptr;
    pClient->SetLoginInfo("Q1", "U1", "B1", 5);
    pSession->CommitLoginSuccess();
    for (int i = 0; i < 1500 && pSession->GetState() != SS_Working; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return pSession->GetState() == SS_Working ? pSession : nullptr;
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
