// Answer cache hits through the whole request road, beside the plain work of
// the same hit:
//
// - ours: a single-stock 4651 request whose answer the cache keeps fresh
//   ("NeedCache" gives 4651 an hour), sent on a logged-in "HQSession" of the
//   real core against quote_peer: the job made, SendJob, the session's hooks
//   with the answer cache answering from its CacheData.db, the answer
//   message queued, OnMsgNotify and the message taken with PopMsg (each
//   answer checked to be the cache's);
// - reference: the request key (the MD5 of the same 48 bytes and the
//   target), a prepared lookup of the same row on the same file (bind, step,
//   the answer blob copied, reset), and the copy handed through a locked
//   queue with a wake-up to the taker, who takes it.
//
// Everything runs on the calling thread in both: a hit never reaches the
// engine. The rate is printed as "hits/s".
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "SessionManager/AppCore.h"
#include "SessionManager/SessionManager.h"
#include "SessionManager/XLog.h"
#include "base/clib/Md5.h"
#include "bench/SessionManager/CoreSessionRoad.h"
#include "net/engine/base/PacketKey.h"
#include "tests/support/ScratchAppInfo.h"

using namespace qim::mobile;
using benchroad::WakingNotify;
using qim::verav::IJob;

namespace {

constexpr int kTarget = 1;

// The request: two mask bits of one stock.
const std::string& MaskRequest() {
    static const std::string s_req = benchroad::MaskRequest("600000", 0x3);
    return s_req;
}

IJob* NewRequest(ISession* pSession) {
    IJob* pJob = pSession->CreateJob("CTAJob_Redirect", 0, 1);
    if (pJob == nullptr) return nullptr;
    pJob->Set("ReqNo", 4651);
    pJob->Set("Target", kTarget);
    pJob->Set("Body", MaskRequest().data(), static_cast<int>(MaskRequest().size()));
    return pJob;
}

// quote_peer, the core with the answer cache on in a scratch home, a
// logged-in "HQSession", and the request answered once by the peer (so
// that the cache keeps its answer).
class CacheRoad {
public:
    static CacheRoad& Get() {
        static CacheRoad s_road;
        return s_road;
    }
    bool Ready() const { return m_bReady; }
    ISession* Session() { return m_pSession; }
    std::string DbPath() const { return m_dir.Path() + "tmp/CacheData.db"; }

    // The next answer message; false after the bound. *pbCached: whether the
    // cache gave it.
    bool TakeAnswer(bool* pbCached) {
        return benchroad::WaitKind(
            m_core.GetSessionManager(), m_notify, SMK_JobAnswer, &m_nSeen, [pbCached](IJob* pJob) {
                *pbCached = benchroad::JobText(pJob, "JobDataString").find("CacheFlag") !=
                            std::string::npos;
                return true;
            });
    }

    ~CacheRoad() { benchroad::Close(m_core, m_pClient, m_peer); }

private:
    CacheRoad() : m_info(m_dir.Path()) {
        XLogSetLevel(-1);
        char szKey[64];
        TAGetPacketKeyText(szKey, sizeof(szKey));
        // The exchange rates count as just refreshed: their requests after
        // the login would join the cache's rows.
        if (!m_peer.Start("cluster 1\nstock 1 600000 mask=3,0\n",
                          {std::string("--packet-key=") + szKey}) ||
            !benchroad::WriteHome(
                m_dir.Path(), m_peer,
                "{\"Public\":{\"UserNewCache\":1,\"NeedCache\":\"4651,3600000\"}}") ||
            !ScratchDir::Write(m_dir.Path() + "tmp/datacache.json",
                               "{\"ExchangeRate\":{\"LastRefresh\":4000000000}}"))
            return;
        RegisterHQServices(&m_core);
        if (m_core.Init(&m_info) != 0 || m_core.CreateService(nullptr, "DataCache") == nullptr)
            return;
        m_pSession = benchroad::LogIn(m_core, m_notify, &m_pClient);
        if (m_pSession == nullptr) return;
        IJob* pFirst = NewRequest(m_pSession);
        if (pFirst == nullptr) return;
        const int nSent = m_pSession->SendJob(pFirst);
        pFirst->Release();
        bool bCached = true;
        m_bReady = nSent == 0 && TakeAnswer(&bCached) && !bCached;
    }

    ScratchDir m_dir;
    QuotePeer m_peer;
    ScratchAppInfo m_info;
    WakingNotify m_notify;
    CAppCore m_core;
    IMBClient* m_pClient = nullptr;
    ISession* m_pSession = nullptr;
    long m_nSeen = 0;
    bool m_bReady = false;
};

void BM_CacheHitRoad_Ours(benchmark::State& state) {
    CacheRoad& road = CacheRoad::Get();
    if (!road.Ready()) {
        state.SkipWithError("no session");
        return;
    }
    for (auto _ : state) {
        IJob* pJob = NewRequest(road.Session());
        if (pJob == nullptr) {
            state.SkipWithError("no job");
            break;
        }
        const int nSent = road.Session()->SendJob(pJob);
        pJob->Release();
        bool bCached = false;
        if (nSent != 0 || !road.TakeAnswer(&bCached)) {
            state.SkipWithError("no answer");
            break;
        }
        if (!bCached) {
            state.SkipWithError("not answered from the cache");
            break;
        }
    }
    state.counters["hits/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CacheHitRoad_Ours)->UseRealTime()->MinTime(2.0);

// The taker's side of the hand-over: a locked queue and a wake-up.
class HandOver {
public:
    void Put(std::vector<uint8_t> answer) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_queue.push_back(std::move(answer));
        }
        m_cv.notify_one();
    }
    std::vector<uint8_t> Take() {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_cv.wait(lock, [this] { return !m_queue.empty(); });
        std::vector<uint8_t> answer = std::move(m_queue.front());
        m_queue.pop_front();
        return answer;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<std::vector<uint8_t>> m_queue;
};

void BM_CacheHitRoad_Ref(benchmark::State& state) {
    CacheRoad& road = CacheRoad::Get();
    sqlite3* db = nullptr;
    sqlite3_stmt* st = nullptr;
    if (!road.Ready() || sqlite3_open(road.DbPath().c_str(), &db) != SQLITE_OK ||
        sqlite3_prepare_v2(db,
                           "SELECT AnsData,ReqData,UpdateTime,FullUpdateTime FROM t_defcacheNewEx "
                           "WHERE MD5=:MD5 AND ReqNo=:ReqNo;",
                           -1, &st, nullptr) != SQLITE_OK) {
        state.SkipWithError("no cache file");
        sqlite3_close(db);
        return;
    }
    HandOver queue;
    const std::string& body = MaskRequest();
    for (auto _ : state) {
        char szHex[33] = {};
        clibMD5HexOfBuffer(body.data(), static_cast<int>(body.size()), szHex);
        char szKey[64];
        std::snprintf(szKey, sizeof(szKey), "%s_%d", szHex, kTarget);
        sqlite3_bind_text(st, 1, szKey, -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, "4651", 4, SQLITE_STATIC);
        std::vector<uint8_t> answer;
        if (sqlite3_step(st) == SQLITE_ROW) {
            const uint8_t* p = static_cast<const uint8_t*>(sqlite3_column_blob(st, 0));
            answer.assign(p, p + sqlite3_column_bytes(st, 0));
        }
        sqlite3_reset(st);
        if (answer.empty()) {
            state.SkipWithError("row not found");
            break;
        }
        queue.Put(std::move(answer));
        benchmark::DoNotOptimize(queue.Take().data());
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    state.counters["hits/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CacheHitRoad_Ref)->UseRealTime()->MinTime(2.0);

}  // namespace
