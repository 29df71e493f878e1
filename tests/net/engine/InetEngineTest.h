// An engine with one cluster on an inet_peer (or another server of the same
// connect steps) and one INET client, for the tests of the INET family's
// jobs; with the helpers that read a job's fields.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "net/engine/TAEngine.h"
#include "net/engine/base/PacketKey.h"
#include "net/engine/base/TAErrors.h"
#include "net/engine/families/TAClientMC.h"
#include "tests/net/engine/JobFields.h"
#include "tests/support/InetPeer.h"

namespace inettest {

using qim::verav::IClient;
using qim::verav::IJob;
using qim::verav::IJobQueue;
using namespace jobfields;

inline constexpr WORD kCmdTouch = 9901;
inline constexpr WORD kCmdCall = 9803;
inline constexpr WORD kCmdHeartBeat = 9905;

// An engine with one cluster on an inet_peer and one INET client; the root
// folder holds the test's "qim.pfx".
class InetJobsTest : public ::testing::Test {
protected:
    virtual qim::verav::IEngine* MakeEngine(const std::string& config) {
        return CTAEngine::CreateInstance(config.c_str(), static_cast<int>(config.size()), "", "");
    }
    // The peer the cluster names: inet_peer, unless a test serves another
    // program with the same connect steps.
    virtual std::unique_ptr<KeyedPeer> LaunchPeer(const std::vector<std::string>& options) {
        auto pPeer = std::make_unique<InetPeer>();
        return pPeer->Start(options) ? std::move(pPeer) : nullptr;
    }
    void StartPeer(std::vector<std::string> options, const std::string& extra = "") {
        options.push_back(PacketKeyOption());
        m_pPeer = LaunchPeer(options);
        ASSERT_NE(m_pPeer, nullptr);
        std::string config =
            "<TAEngine>" + extra + "<CertRoot><Root Path=\"" + InetPeer::KeyFolder() +
            "\"/></CertRoot><ClusterGroup><Cluster ID=\"1\"><Host ID=\"1\" "
            "Name=\"inet\" Addr=\"127.0.0.1\" Port=\"" +
            std::to_string(m_pPeer->Port()) + "\"/></Cluster></ClusterGroup></TAEngine>";
        m_pFacade = MakeEngine(config);
        ASSERT_NE(m_pFacade, nullptr);
        char szError[128] = "";
        ASSERT_TRUE(m_pFacade->StartupEx(szError, sizeof(szError))) << szError;
        m_pSync = m_pFacade->CreateJobQueue("Sync", nullptr, nullptr, 0, 1);
        m_pClient = m_pFacade->CreateClient("CT_INET", 1);
        ASSERT_NE(m_pClient, nullptr);
        m_pClient->Set("HaveBalance", 0);
        m_pClient->Set("IdentityInfo", "dev1", "build7", 40, "1.2.3", 7, 1, 2, 1, 0, "qim", "alice",
                       "secret");
        m_pMC = dynamic_cast<CTAClientMC*>(m_pClient);
        ASSERT_NE(m_pMC, nullptr);
        m_pMC->SetAccountTexts("1", "2", "sid9", "ry", "ly");
    }
    void TearDown() override {
        if (m_pClient != nullptr) m_pClient->Release();
        if (m_pSync != nullptr) m_pSync->Release();
        if (m_pFacade != nullptr) {
            // Jobs nobody waited for (closes, closed connections) stay in
            // the default queue: the release frees them.
            m_pFacade->ShutDown(5);
            m_pFacade->Release();
        }
        if (m_pPeer != nullptr) m_pPeer->Stop();
    }
    // Ends one case of a table, so that the next starts its own peer and
    // engine.
    void EndCase() {
        TearDown();
        m_pClient = nullptr;
        m_pSync = nullptr;
        m_pFacade = nullptr;
    }
    IJob* Run(const char* pszClass, const std::function<void(IJob*)>& setup = nullptr) {
        IJob* pJob = m_pFacade->CreateJob(m_pClient, pszClass, 0, 0, nullptr, m_pSync);
        EXPECT_NE(pJob, nullptr) << pszClass;
        if (pJob == nullptr) return nullptr;
        if (setup) setup(pJob);
        pJob->Execute();
        return pJob;
    }
    // Runs a job and gives its error code.
    int RunCode(const char* pszClass, const std::function<void(IJob*)>& setup = nullptr) {
        IJob* pJob = Run(pszClass, setup);
        if (pJob == nullptr) return -1;
        int n = ErrCode(pJob);
        pJob->Release();
        return n;
    }
    // The step machine's end: ready or closed.
    int WaitForSteps() {
        for (int i = 0; i < 1000; ++i) {
            int n = m_pMC->GetStepState();
            if (n == CTAClientMC::kStepReady || n == CTAClientMC::kStepClosed) return n;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return m_pMC->GetStepState();
    }
    int CountRequests(WORD wCommand) {
        int n = 0;
        for (const peer::JournalEntry& e : m_pPeer->Journal())
            n += e.Command() == wCommand ? 1 : 0;
        return n;
    }
    IJob* Call(const char* pszName, const std::string& body = "") {
        return Run("CTAJob_InetTQL", [&](IJob* p) {
            p->Set("Name", pszName);
            if (!body.empty()) p->Set("Body", body.data(), static_cast<int>(body.size()));
        });
    }

    std::unique_ptr<KeyedPeer> m_pPeer;
    qim::verav::IEngine* m_pFacade = nullptr;
    IJobQueue* m_pSync = nullptr;
    IClient* m_pClient = nullptr;
    CTAClientMC* m_pMC = nullptr;
};

}  // namespace inettest
