// A full own-stock synchronisation run against usersvc_peer, beside the same
// calls on a plain socket, in the same run:
//
// - ours: the own-stock service ("SelfStockDS") on the real core, its
//   user-service session logged in, the user folder holding the list "zxg",
//   the group index with 10 groups and their lists; each run forced up
//   ("FroceUp"), so that every run queries the versions and uploads every
//   item, one job in flight at a time, each answer read and the item state
//   saved, until the run's one answer (taken and checked to be 0);
// - reference: the named calls the service sent in one run (read from the
//   peer's journal), encoded once, sent one after the other on a plain
//   blocking socket to the same peer, each answer read whole.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "SessionManager/AppCore.h"
#include "SessionManager/DataService_FW.h"
#include "SessionManager/SessionManager.h"
#include "SessionManager/XLog.h"
#include "bench/SessionManager/CoreSessionRoad.h"
#include "net/engine/base/PacketKey.h"
#include "tests/peers/common/InetClient.h"
#include "tests/peers/common/InetSession.h"
#include "tests/support/ScratchAppInfo.h"
#include "tests/support/ScratchDir.h"
#include "tests/support/UsersvcPeer.h"

using namespace qim::mobile;
using benchroad::WakingNotify;

namespace {

constexpr int kGroups = 10;
const char kUser[] = "u1001";

// usersvc_peer, the core in a scratch home with a user-service session
// logged in as the user, and the own-stock service pointed at its client
// with the lists in its user folder.
class Sync {
public:
    static Sync& Get() {
        static Sync s_sync;
        return s_sync;
    }
    bool Ready() const { return m_bReady; }
    CSelfStockDS* Svc() { return m_pSvc; }
    UsersvcPeer& Peer() { return m_users; }

    // One run to its answer; false when it did not end with 0.
    bool Run(uint64_t nReqNo) {
        m_pSvc->SetOpt("FroceUp", 1);
        if (m_pSvc->SendRequest(nReqNo, "", 0) != 0) return false;
        int nCode = -1;
        return benchroad::WaitKind(m_core.GetSessionManager(), m_notify, SMK_JobAnswer, &m_nSeen,
                                   [&nCode](qim::verav::IJob* pJob) {
                                       if (benchroad::JobText(pJob, "Name") != "Local:SelfStockDS")
                                           return false;
                                       pJob->Get("ErrCode", &nCode);
                                       return true;
                                   }) &&
               nCode == 0;
    }

    ~Sync() {
        if (m_pClient != nullptr) {
            m_core.DestroyClient("TPSerSession");
            m_pClient->Release();
        }
        m_core.Uninit();
        m_users.Stop();
    }

private:
    Sync() : m_info(m_dir.Path()) {
        XLogSetLevel(-1);
        char szKey[64];
        TAGetPacketKeyText(szKey, sizeof(szKey));
        if (!m_users.Start({std::string("--packet-key=") + szKey}) ||
            !benchroad::WriteHome(m_dir.Path(), m_users.ClusterElement("1"),
                                  "{\"Public\":{\"QSID\":\"8\"}}") ||
            m_core.Init(&m_info) != 0)
            return;
        RegisterFWServices(&m_core);
        if (benchroad::LogInUser(m_core, m_notify, &m_pClient, kUser) == nullptr) return;
        m_pSvc = dynamic_cast<CSelfStockDS*>(m_core.CreateService(nullptr, "SelfStockDS"));
        if (m_pSvc == nullptr) return;
        m_pSvc->SetOpt("SetCurClient", m_pClient);
        const std::string user = m_pSvc->UserFolder();
        if (user.empty() || !ScratchDir::Write(user + "zxg.blk", benchroad::BlockList(0, 720)))
            return;
        std::string index;
        for (int i = 0; i < kGroups; ++i) {
            char szCode[16], szName[16];
            std::snprintf(szCode, sizeof(szCode), "G%d", i);
            std::snprintf(szName, sizeof(szName), "group%d", i);
            const std::string code = szCode;
            index += benchroad::GroupRecord(szName, code);
            if (!ScratchDir::Write(user + code + ".blk", benchroad::BlockList(i + 1, 360))) return;
        }
        if (!ScratchDir::Write(user + "blocknew.cfg", index)) return;
        m_pSvc->SetOpt("IfSyncPri", 1);  // the index and the groups too
        m_pSvc->SetOpt("ResetZxgData");
        m_bReady = true;
    }

    ScratchDir m_dir;
    UsersvcPeer m_users;
    ScratchAppInfo m_info;
    WakingNotify m_notify;
    CAppCore m_core;
    IMBClient* m_pClient = nullptr;
    CSelfStockDS* m_pSvc = nullptr;
    long m_nSeen = 0;
    bool m_bReady = false;
};

// The named calls of the last run in the peer's journal (those after
// nFrom), each encoded as one plain packet.
std::vector<std::string> CallsSince(Sync& sync, size_t nFrom, std::vector<std::string>* pNames) {
    std::vector<std::string> packets;
    const std::vector<peer::JournalEntry> journal = sync.Peer().Journal();
    uint32_t nId = 1;
    for (size_t i = nFrom; i < journal.size(); ++i) {
        const peer::JournalEntry& e = journal[i];
        if (e.Command() != peer::kCallCommand || e.option.rfind("ZXG:", 0) != 0) continue;
        peer::InetHeader h;
        h.nTransId = nId++;
        h.nCommand = peer::kCallCommand;
        h.nOptionLength = static_cast<uint8_t>(e.option.size());
        h.nRaw = static_cast<uint16_t>(e.body.size());
        h.nPacked = h.nRaw;
        packets.push_back(peer::InetPacket(h, e.option, e.body));
        pNames->push_back(e.option.substr(0, e.option.find('\0')));
    }
    return packets;
}

// The calls of one run, taken from the journal of a run made for it.
const std::vector<std::string>& RunCalls() {
    static const std::vector<std::string> s_calls = [] {
        Sync& sync = Sync::Get();
        std::vector<std::string> names;
        if (!sync.Ready()) return std::vector<std::string>();
        const size_t nFrom = sync.Peer().Journal().size();
        if (!sync.Run(1)) return std::vector<std::string>();
        return CallsSince(sync, nFrom, &names);
    }();
    return s_calls;
}

void BM_SelfStockSyncRun_Ours(benchmark::State& state) {
    Sync& sync = Sync::Get();
    if (!sync.Ready() || RunCalls().empty()) {
        state.SkipWithError("no run");
        return;
    }
    uint64_t nReqNo = 100;
    for (auto _ : state) {
        if (!sync.Run(nReqNo++)) {
            state.SkipWithError("run failed");
            break;
        }
    }
    state.counters["calls/run"] = static_cast<double>(RunCalls().size());
}
BENCHMARK(BM_SelfStockSyncRun_Ours)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_SelfStockSyncRun_Ref(benchmark::State& state) {
    Sync& sync = Sync::Get();
    const std::vector<std::string>& calls = RunCalls();
    peer::InetClient plain;
    if (!sync.Ready() || calls.empty() || !plain.Connect(sync.Peer().Port())) {
        state.SkipWithError("no calls to repeat");
        return;
    }
    for (auto _ : state) {
        for (const std::string& packet : calls) {
            std::string header, rest;
            if (!plain.SendBytes(packet) || !plain.RecvBytes(peer::kInetHeaderSize, &header)) {
                state.SkipWithError("plain call failed");
                return;
            }
            const peer::InetHeader h =
                peer::ReadInetHeader(reinterpret_cast<const uint8_t*>(header.data()));
            if (!plain.RecvBytes(h.nOptionLength + h.nPacked, &rest)) {
                state.SkipWithError("plain answer cut");
                return;
            }
        }
    }
    state.counters["calls/run"] = static_cast<double>(calls.size());
}
BENCHMARK(BM_SelfStockSyncRun_Ref)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
