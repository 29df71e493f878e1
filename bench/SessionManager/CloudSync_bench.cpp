// The cloud service ("CloudSvc") on the real core, each case beside its
// anchor in the same run:
//
// - state writes: 450 SetPriInfo calls on a state of 300 items (a local
//   change of an item, then the same item in step, in turn), each saving
//   "datacache.json" durably; against RapidJSON reading and parsing the same
//   file, setting the same members and pretty-writing it through the same
//   temporary file, fsync and rename (CAtomicFile);
// - list differences: CompareItemLists of two 800-line lists (items removed
//   in the middle, items added at the end), and MergeLines of an 800-line
//   server list into an 800-line local one; against direct loops over
//   std::unordered_map / std::unordered_set making the same comparisons;
// - upload throughput: 200 whole uploads of 2 KB block lists through the
//   service's queue against usersvc_peer (each task prepared from its file,
//   sent, answered, its state saved and its report posted), against the same
//   requests, encoded beforehand, sent one after the other on a plain
//   blocking socket to the same peer. A second anchor adds to each plain
//   request the durable save of the same state (RapidJSON pretty-writing the
//   document kept in memory, temporary file, fsync, rename): the save the
//   service makes after every answer, which the plain loop has no need of.
#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "SessionManager/AppCore.h"
#include "SessionManager/DataService_FW.h"
#include "SessionManager/DataService_FWCloud.h"
#include "SessionManager/SessionManager.h"
#include "base/clib/AtomicFile.h"
#include "bench/SessionManager/CoreSessionRoad.h"
#include "data/ix/IXCommon.h"
#include "net/engine/base/PacketKey.h"
#include "tests/peers/common/InetClient.h"
#include "tests/peers/common/InetSession.h"
#include "tests/support/ScratchAppInfo.h"
#include "tests/support/ScratchDir.h"
#include "tests/support/UsersvcPeer.h"

using namespace qim::mobile;
using benchroad::WakingNotify;

namespace {

constexpr int kStateItems = 300;
constexpr int kStateCalls = 450;
constexpr int kListLines = 800;
constexpr int kUploads = 200;
constexpr size_t kUploadBytes = 2048;
const char kUser[] = "u1001";

std::string ItemName(int n) {
    char sz[16];
    std::snprintf(sz, sizeof(sz), "B%03d", n);
    return sz;
}

// The state of the items as the service keeps it, pretty-printed.
std::string StateText() {
    std::string text =
        "{\"PriChange\":{\"Change\":0,\"Sync\":1,\"LastSyncTime\":\"1700000000\","
        "\"Status\":{";
    char sz[512];
    for (int i = 0; i < kStateItems; ++i) {
        std::snprintf(sz, sizeof(sz),
                      "%s\"%s_3\":{\"Change\":0,\"Sync\":1,\"file\":\"%s.blk\",\"LastChangeTime\":"
                      "\"%d\",\"SyncFailTimes\":0,\"ExceedMax\":0,\"DataID\":\"c%d\","
                      "\"serverver\":\"v%d\",\"LastSyncMD5\":\"0123456789abcdef0123456789abcdef\"}",
                      i ? "," : "", ItemName(i).c_str(), ItemName(i).c_str(), 1700000000 + i,
                      1000 + i, i % 7);
        text += sz;
    }
    return text + "}},\"Public\":{\"FistRun\":1}}";
}

// usersvc_peer, the core in a scratch home with a user-service session
// logged in as the user, the cloud service pointed at its client, the
// state of 300 items and 200 block lists with their group index.
class Cloud {
public:
    static Cloud& Get() {
        static Cloud s_cloud;
        return s_cloud;
    }
    bool Ready() const { return m_bReady; }
    CCloudSvc* Svc() { return m_pCloud; }
    ISessionManager* Manager() { return m_core.GetSessionManager(); }
    WakingNotify& Notify() { return m_notify; }
    UsersvcPeer& Peer() { return m_users; }
    std::string Tmp() const { return m_dir.Path() + "tmp/"; }
    std::string Key() const { return m_key; }

    ~Cloud() {
        if (m_pClient != nullptr) {
            m_core.DestroyClient("TPSerSession");
            m_pClient->Release();
        }
        m_core.Uninit();
        m_users.Stop();
    }

private:
    Cloud() : m_info(m_dir.Path()) {
        char szKey[64];
        TAGetPacketKeyText(szKey, sizeof(szKey));
        m_key = szKey;
        const std::string home = m_dir.Path();
        if (!m_users.Start({std::string("--packet-key=") + szKey}) ||
            !benchroad::WriteHome(home, m_users.ClusterElement("1"),
                                  "{\"Public\":{\"QSID\":\"8\"}}") ||
            m_core.Init(&m_info) != 0)
            return;
        RegisterFWServices(&m_core);
        if (benchroad::LogInUser(m_core, m_notify, &m_pClient, kUser) == nullptr) return;
        m_pCloud = dynamic_cast<CCloudSvc*>(m_core.CreateService(nullptr, "CloudSvc"));
        auto* pSelf = dynamic_cast<CSelfStockDS*>(m_core.CreateService(nullptr, "SelfStockDS"));
        if (m_pCloud == nullptr || pSelf == nullptr) return;
        pSelf->SetOpt("SetCurClient", m_pClient);
        m_pCloud->SetOpt("SetCurClient", m_pClient);
        m_pCloud->SetOpt("AnonyClient", 0);
        std::string index;
        for (int i = 0; i < kUploads; ++i) {
            index += benchroad::GroupRecord("G" + ItemName(i), ItemName(i));
            if (!ScratchDir::Write(home + "user/" + ItemName(i) + ".blk",
                                   benchroad::BlockList(i, kUploadBytes)))
                return;
        }
        if (!ScratchDir::Write(home + "user/blocknew.cfg", index)) return;
        m_bReady = m_pCloud->StateCfg() != nullptr &&
                   m_pCloud->StateCfg()->SetCfgText(StateText().c_str()) == 0;
    }

    ScratchDir m_dir;
    UsersvcPeer m_users;
    ScratchAppInfo m_info;
    WakingNotify m_notify;
    CAppCore m_core;
    IMBClient* m_pClient = nullptr;
    CCloudSvc* m_pCloud = nullptr;
    std::string m_key;
    bool m_bReady = false;
};

// ---- State writes -----------------------------------------------------------------------

void BM_StateWrites_Ours(benchmark::State& state) {
    Cloud& cloud = Cloud::Get();
    if (!cloud.Ready()) {
        state.SkipWithError("cloud service not started");
        return;
    }
    int n = 0;
    for (auto _ : state) {
        const std::string name = ItemName((n / 2) % kStateItems);
        const bool bChange = n % 2 == 0;
        cloud.Svc()->SetPriInfo(name.c_str(), bChange ? 1 : 0, bChange ? 0 : 1,
                                (name + ".blk").c_str());
        ++n;
    }
    if (cloud.Svc()->StateCfg()->GetInt("PriChange/Status/B000_3", "Sync", -1, FALSE) != 1)
        state.SkipWithError("state not recorded");
}
// Real time: the durable writes wait for the disk, which no processor time shows.
BENCHMARK(BM_StateWrites_Ours)
    ->Iterations(kStateCalls)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

void SetInt(rapidjson::Value& object, const char* pszKey, int nValue,
            rapidjson::Document::AllocatorType& alloc) {
    auto it = object.FindMember(pszKey);
    if (it != std::as_const(object).MemberEnd()) {  // const end: unambiguous in C++20
        it->value.SetInt(nValue);
    } else {
        object.AddMember(rapidjson::Value(pszKey, alloc), rapidjson::Value(nValue), alloc);
    }
}

void SetText(rapidjson::Value& object, const char* pszKey, const std::string& text,
             rapidjson::Document::AllocatorType& alloc) {
    auto it = object.FindMember(pszKey);
    if (it != std::as_const(object).MemberEnd()) {  // const end: unambiguous in C++20
        it->value.SetString(text.c_str(), static_cast<rapidjson::SizeType>(text.size()), alloc);
    } else {
        object.AddMember(
            rapidjson::Value(pszKey, alloc),
            rapidjson::Value(text.c_str(), static_cast<rapidjson::SizeType>(text.size()), alloc),
            alloc);
    }
}

// The document pretty-printed through a temporary file, fsync and rename.
bool SaveDurably(const rapidjson::Document& doc, const std::string& path) {
    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
    doc.Accept(writer);
    CAtomicFile file;
    return file.Create(path.c_str(), 0600) && file.Write(buffer.GetString(), buffer.GetSize()) &&
           file.Commit();
}

// The same member writes as the service's, on the file read and parsed anew.
void BM_StateWrites_Ref(benchmark::State& state) {
    Cloud& cloud = Cloud::Get();
    const std::string path = cloud.Tmp() + "anchor.json";
    if (!cloud.Ready() ||
        !ScratchDir::Write(path, ScratchDir::Read(cloud.Tmp() + "datacache.json"))) {
        state.SkipWithError("no state file");
        return;
    }
    const std::string now = "1700000100";
    int n = 0;
    for (auto _ : state) {
        const std::string text = ScratchDir::Read(path);
        rapidjson::Document doc;
        doc.Parse(text.c_str(), text.size());
        if (doc.HasParseError() || !doc.IsObject()) {
            state.SkipWithError("parse failed");
            return;
        }
        auto& alloc = doc.GetAllocator();
        const std::string name = ItemName((n / 2) % kStateItems);
        const bool bChange = n % 2 == 0;
        rapidjson::Value& pri = doc["PriChange"];
        rapidjson::Value& item = pri["Status"][(name + "_3").c_str()];
        SetInt(item, "Change", bChange ? 1 : 0, alloc);
        SetInt(item, "Sync", bChange ? 0 : 1, alloc);
        SetText(item, "file", name + ".blk", alloc);
        if (bChange) {
            SetInt(pri, "Sync", 0, alloc);
            SetInt(pri, "Change", 1, alloc);
            SetInt(item, "ExceedMax", 0, alloc);
            SetText(item, "LastChangeTime", now, alloc);
        } else {
            SetText(pri, "LastSyncTime", now, alloc);
        }
        SetInt(item, "SyncFailTimes", 0, alloc);
        if (!SaveDurably(doc, path)) {
            state.SkipWithError("write failed");
            return;
        }
        ++n;
    }
}
BENCHMARK(BM_StateWrites_Ref)
    ->Iterations(kStateCalls)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

// ---- List differences and merges --------------------------------------------------------

// The last list and the current one: every tenth item of the last removed,
// 40 new items at the end.
struct ListPair {
    std::vector<std::string> last, current;
};

const ListPair& Lists() {
    static const ListPair s_pair = [] {
        ListPair pair;
        for (int i = 0; i < kListLines; ++i) {
            char sz[16];
            std::snprintf(sz, sizeof(sz), "%d%06d", i % 2, 600000 + i);
            pair.last.push_back(sz);
            if (i % 10 != 3) pair.current.push_back(sz);
        }
        for (int i = 0; pair.current.size() < kListLines; ++i) {
            char sz[16];
            std::snprintf(sz, sizeof(sz), "1%06d", 300000 + i);
            pair.current.push_back(sz);
        }
        return pair;
    }();
    return s_pair;
}

void BM_ListDiff_Ours(benchmark::State& state) {
    const ListPair& lists = Lists();
    for (auto _ : state) {
        CItemListDiff diff = CompareItemLists(lists.last, lists.current);
        if (diff.removed.size() != kListLines / 10 || diff.bReordered) {
            state.SkipWithError("wrong difference");
            return;
        }
        benchmark::DoNotOptimize(diff);
    }
}
BENCHMARK(BM_ListDiff_Ours)->Unit(benchmark::kMicrosecond);

// The same walk: positions of the current items, the order of the
// surviving ones checked from the first of them, then the removed and the
// added items.
void BM_ListDiff_Ref(benchmark::State& state) {
    const ListPair& lists = Lists();
    for (auto _ : state) {
        std::unordered_map<std::string_view, size_t> current;
        std::unordered_set<std::string_view> last;
        for (size_t i = 0; i < lists.current.size(); ++i)
            current.emplace(lists.current[i], i);
        for (const std::string& item : lists.last)
            last.insert(item);
        bool bReordered = false;
        bool bFront = false;
        size_t k = 0;
        bool bAnchor = false;
        for (size_t i = 0; i < lists.last.size(); ++i) {
            auto found = current.find(lists.last[i]);
            if (!bAnchor && found != current.end()) {
                k = found->second;
                bAnchor = true;
                bFront = i < k;
            }
            if (bAnchor && k < lists.current.size() && lists.current[k] == lists.last[i]) {
                ++k;
                continue;
            }
            if (found != current.end()) {
                bReordered = true;
                break;
            }
        }
        std::vector<std::string> removed, added;
        for (const std::string& item : lists.last)
            if (current.count(item) == 0) removed.push_back(item);
        if (!bReordered)
            for (const std::string& item : lists.current)
                if (last.count(item) == 0) added.push_back(item);
        if (removed.size() != kListLines / 10) {
            state.SkipWithError("wrong difference");
            return;
        }
        benchmark::DoNotOptimize(removed);
        benchmark::DoNotOptimize(added);
        benchmark::DoNotOptimize(bFront);
    }
}
BENCHMARK(BM_ListDiff_Ref)->Unit(benchmark::kMicrosecond);

// The server's list and the local one as CR LF texts: half of the server's
// lines are new.
struct MergePair {
    std::string server, local;
};

const MergePair& MergeTexts() {
    static const MergePair s_pair = [] {
        MergePair pair;
        for (int i = 0; i < kListLines; ++i) {
            char sz[16];
            std::snprintf(sz, sizeof(sz), "%d%06d\r\n", i % 2, 600000 + i);
            pair.local += sz;
            std::snprintf(sz, sizeof(sz), "%d%06d\r\n", i % 2, 600000 + kListLines / 2 + i);
            pair.server += sz;
        }
        return pair;
    }();
    return s_pair;
}

void BM_MergeLines_Ours(benchmark::State& state) {
    const MergePair& texts = MergeTexts();
    for (auto _ : state) {
        std::string local = texts.local;
        if (!MergeLines(texts.server, local) || local.size() != texts.local.size() * 3 / 2) {
            state.SkipWithError("wrong merge");
            return;
        }
        benchmark::DoNotOptimize(local);
    }
}
BENCHMARK(BM_MergeLines_Ours)->Unit(benchmark::kMicrosecond);

// The local lines as a set, then the server's short lines it lacks
// appended in order.
void BM_MergeLines_Ref(benchmark::State& state) {
    const MergePair& texts = MergeTexts();
    for (auto _ : state) {
        std::string local = texts.local;
        std::unordered_set<std::string> keys;
        for (size_t start = 0, at; (at = local.find("\r\n", start)) != std::string::npos;
             start = at + 2)
            keys.insert(local.substr(start, at + 2 - start));
        const std::string& server = texts.server;
        bool bAdded = false;
        for (size_t start = 0, at; (at = server.find("\r\n", start)) != std::string::npos;
             start = at + 2) {
            std::string line = server.substr(start, at + 2 - start);
            if (line.size() < 16 && keys.count(line) == 0) {
                local += line;
                bAdded = true;
            }
        }
        if (!bAdded || local.size() != texts.local.size() * 3 / 2) {
            state.SkipWithError("wrong merge");
            return;
        }
        benchmark::DoNotOptimize(local);
    }
}
BENCHMARK(BM_MergeLines_Ref)->Unit(benchmark::kMicrosecond);

// ---- Upload throughput ------------------------------------------------------------------

// Takes messages until the service's local answer; its return number in
// *pnCode. False after the bound.
bool WaitReport(Cloud& cloud, long* pnSeen, int* pnCode) {
    for (;;) {
        SessionMsg msg{};
        msg.nKind = 0;
        cloud.Manager()->PopMsg(&msg);
        if (msg.nKind != 0) {
            bool bReport = false;
            if (msg.pJob != nullptr) {
                const char* pszName = nullptr;
                msg.pJob->Get("Name", &pszName);
                if (msg.nKind == SMK_JobAnswer && pszName != nullptr &&
                    std::strcmp(pszName, "Local:CloudSvc") == 0) {
                    const BYTE* p = nullptr;
                    int nBody = 0;
                    msg.pJob->Get("Body", &p, &nBody);
                    CZxgAnswer reader;
                    *pnCode = p != nullptr && reader.Load("Local:CloudSvc",
                                                          reinterpret_cast<const char*>(p), nBody)
                                  ? reader.ReturnNo()
                                  : -99;
                    bReport = true;
                }
                msg.pJob->Release();
            }
            if (bReport) return true;
            continue;
        }
        if (!cloud.Notify().Wait(pnSeen, std::chrono::seconds(15))) return false;
    }
}

void BM_Upload_Ours(benchmark::State& state) {
    Cloud& cloud = Cloud::Get();
    if (!cloud.Ready()) {
        state.SkipWithError("cloud service not started");
        return;
    }
    long nSeen = 0;
    int n = 0;
    for (auto _ : state) {
        const std::string name = ItemName(n++ % kUploads);
        const std::string info =
            "{\"Title\":\"" + name + "\",\"DataType\":3,\"FileName\":\"" + name + ".blk\"}";
        int nCode = -1;
        if (cloud.Svc()->AddSyncTask(info.c_str(), kCloudUpload) != 0 ||
            !WaitReport(cloud, &nSeen, &nCode) || nCode != 0) {
            state.SkipWithError("upload failed");
            return;
        }
    }
}
BENCHMARK(BM_Upload_Ours)->Iterations(kUploads)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The plain socket and the uploads the service sent (from the peer's
// journal), each encoded once as the engine sends them (unciphered,
// uncompressed).
class PlainUploads {
public:
    bool Open(Cloud& cloud) {
        if (!m_plain.Connect(cloud.Peer().Port())) return false;
        const std::string option("SHARE:clouddata\0\0", 17);
        uint32_t nId = 1;
        for (const peer::JournalEntry& e : cloud.Peer().Journal()) {
            if (e.body.find("SHARE:clouddata") == std::string::npos) continue;
            peer::InetHeader h;
            h.nTransId = nId++;
            h.nCommand = peer::kCallCommand;
            h.nOptionLength = static_cast<uint8_t>(option.size());
            h.nRaw = static_cast<uint16_t>(e.body.size());
            h.nPacked = h.nRaw;
            m_packets.push_back(peer::InetPacket(h, option, e.body));
        }
        return m_packets.size() >= static_cast<size_t>(kUploads);
    }
    // One request sent, its answer read whole.
    bool Call(size_t n) {
        std::string header, rest;
        if (!m_plain.SendBytes(m_packets[n % m_packets.size()]) ||
            !m_plain.RecvBytes(peer::kInetHeaderSize, &header))
            return false;
        const peer::InetHeader h =
            peer::ReadInetHeader(reinterpret_cast<const uint8_t*>(header.data()));
        return m_plain.RecvBytes(h.nOptionLength + h.nPacked, &rest);
    }

private:
    peer::InetClient m_plain;
    std::vector<std::string> m_packets;
};

void BM_Upload_Ref(benchmark::State& state) {
    Cloud& cloud = Cloud::Get();
    PlainUploads plain;
    if (!cloud.Ready() || !plain.Open(cloud)) {
        state.SkipWithError("no uploads to repeat (run the case with its own first)");
        return;
    }
    size_t n = 0;
    for (auto _ : state) {
        if (!plain.Call(n++)) {
            state.SkipWithError("plain call failed");
            return;
        }
    }
}
BENCHMARK(BM_Upload_Ref)->Iterations(kUploads)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_Upload_RefSavingState(benchmark::State& state) {
    Cloud& cloud = Cloud::Get();
    PlainUploads plain;
    const std::string path = cloud.Tmp() + "anchor-upload.json";
    if (!cloud.Ready() || !plain.Open(cloud)) {
        state.SkipWithError("no uploads to repeat (run the case with its own first)");
        return;
    }
    const std::string text = ScratchDir::Read(cloud.Tmp() + "datacache.json");
    rapidjson::Document doc;
    doc.Parse(text.c_str(), text.size());
    if (doc.HasParseError() || !doc.IsObject()) {
        state.SkipWithError("no state");
        return;
    }
    auto& alloc = doc.GetAllocator();
    size_t n = 0;
    for (auto _ : state) {
        const std::string name = ItemName(static_cast<int>(n % kUploads));
        if (!plain.Call(n++)) {
            state.SkipWithError("plain call failed");
            return;
        }
        rapidjson::Value& item = doc["PriChange"]["Status"][(name + "_3").c_str()];
        SetText(item, "DataID", "c" + std::to_string(n), alloc);
        SetInt(item, "Sync", 1, alloc);
        if (!SaveDurably(doc, path)) {
            state.SkipWithError("write failed");
            return;
        }
    }
}
BENCHMARK(BM_Upload_RefSavingState)
    ->Iterations(kUploads)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
