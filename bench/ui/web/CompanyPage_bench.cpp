// The company page's fetch of its page file: the file information (4629)
// and three parts of 30,000 bytes from quote_peer through the quote channel
// on the main loop, the file written whole (flushed, renamed) and shown in
// the web view (recorded: no engine); against a direct loop on a blocking
// socket sending the same framed requests and writing the same file the
// same way, and against the same requests through the bare channel with a
// receiver that only collects the parts and writes the file.
//
// Each iteration starts with no cached copy, so the parts come every time.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench/support/ChannelSocket.h"
#include "bench/support/DurableWrite.h"
#include "bench/support/QuoteHostsOver.h"
#include "bench/support/ScratchHome.h"
#include "platform/Clock.h"
#include "platform/MainThread.h"
#include "platform/SharedObjects.h"
#include "platform/ui/RunLoop.h"
#include "platform/ui/RunLoopMainThread.h"
#include "tests/peers/common/TestBytes.h"
#include "tests/support/QuotePeer.h"
#include "tests/ui/shell/support/FakeSdkDelegate.h"
#include "ui/quote/EComm.h"
#include "ui/quote/QimQuoteHosts.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/shell/sdk/QimPageClasses.h"
#include "ui/util/QimUtil.h"
#include "ui/web/QimWebViewController.h"

namespace {

using namespace testbytes;

// 90,000 bytes in parts of at most 30,000 make three part requests, at offsets 0, 30,000 and
// 60,000.
constexpr uint32_t kFileBytes = 90000;
constexpr uint32_t kPartMax = 30000;
// The path on the peer. Its last component is also the name of the cached copy the Scene watches,
// and it agrees with the code 600000 and set code 1 given to the page.
constexpr const char* kRemote = "rodadi/1_600000.htm";

// Hands the page the channels of the host table. Until the Scene sets hosts, both calls return
// null.
class Sdk : public FakeSdkDelegate {
public:
    EComm* GetHqHostComm() override { return hosts ? hosts->GetHqHostComm() : nullptr; }
    EComm* GetsfHqHostComm2() override { return hosts ? hosts->GetsfHqHostComm2() : nullptr; }
    QimQuoteHosts* hosts = nullptr;
};

// Counts the page's reports and ignores their content; a rise in the count is how the benchmark
// learns that a fetch has ended.
class Container : public QimVCProtocol {
public:
    void OnPushVC(const platform::CValue&) override { ++nReports; }
    int nReports = 0;
};

// The main loop, a scratch home, the hub, quote_peer with one channel
// cluster and the page file, and the host table over it; once per run.
struct Scene {
    // The order matters: the main loop and main thread come first, the scratch home before any
    // path is asked for, and the peer runs before the host table is built from its clusters. A
    // failed hub or peer aborts, as no benchmark could run without them.
    Scene() {
        tk::CRunLoop::SetMain(&loop);
        platform::SetMainThread(&mainThread);
        UseBenchScratchHome();
        QimUtil::SetUseDocumentPath(1);
        shared = std::make_unique<platform::CSharedObjects>();
        if (QimCore::sharedInstanceios(&sdk) == nullptr) std::abort();
        if (!peer.Start("cluster 100 channel\nfile " + std::string(kRemote) +
                        " size=" + std::to_string(kFileBytes) + "\n"))
            std::abort();
        hosts = benchsupport::QuoteHostsOver(peer.ClusterElements());
        sdk.hosts = hosts.get();
        // Where the page keeps its copy. The benchmark deletes this file before each fetch and
        // checks it afterwards.
        local = QimUtil::GetHomePath() + "webApp/webs/web_cache/1_600000.htm";
        folder = QimUtil::GetHomePath();
        QimUtil::CreatePath(folder);
    }

    tk::CRunLoop loop{&platform::CSystemClock::Instance()};
    tk::CRunLoopMainThread mainThread;
    std::unique_ptr<platform::CSharedObjects> shared;
    Sdk sdk;
    QuotePeer peer;
    std::unique_ptr<QimQuoteHosts> hosts;
    std::string local;
    std::string folder;  // the anchors' files
};

Scene& TheScene() {
    // Created on first use, shared by the three benchmarks and not deleted, so the loop, hub and
    // peer are not torn down at exit.
    static Scene* s_pScene = new Scene;  // lives for the run
    return *s_pScene;
}

bool FileComplete(const std::string& path) {
    struct stat st {};
    // Compares the exact size, so a missing or partly written file does not count as complete.
    return stat(path.c_str(), &st) == 0 && st.st_size == kFileBytes;
}

void BM_CompanyPage_Ours(benchmark::State& state) {
    Scene& scene = TheScene();
    platform::CValue item = platform::CValue::Dictionary();
    item.Set("type", platform::CValue::Text("LocalURL3"));
    item.Set("itemID", platform::CValue::Text("ggcbl"));
    auto page = tk::MakeRef<QimWebViewController>(
        QimPageInit{&scene.sdk, item, platform::CValue(), std::nullopt});
    Container container;
    page->setVcdelegate(&container);
    page->View();
    platform::CValue info = platform::CValue::Dictionary();
    info.Set("ZQCODE", platform::CValue::Text("600000"));
    info.Set("ZQSETCODE", platform::CValue::Integer(1));
    platform::CValue arr = platform::CValue::Array();
    arr.Append(info);
    page->InitWithGGInfos(arr);
    // Setting the stock starts work of its own. Waiting for the file here, up to a limit of 20 on
    // the loop's clock, keeps this first fetch out of the timed loop.
    scene.loop.RunUntil([&] { return FileComplete(scene.local); }, scene.loop.Now() + 20);
    for (auto _ : state) {
        state.PauseTiming();
        // With the clock paused, the cached copy is removed and queued work is run, and the
        // reports are counted after that. Otherwise a late report from the previous fetch could
        // pass for the answer to this one.
        std::remove(scene.local.c_str());
        scene.loop.RunPending();
        const int nBefore = container.nReports;
        state.ResumeTiming();
        page->GetCblHtml();
        scene.loop.RunUntil([&] { return container.nReports > nBefore; }, scene.loop.Now() + 20);
        // Both are needed: the wait may have run out without a report, and a report alone does not
        // show that the whole file is there.
        if (container.nReports == nBefore || !FileComplete(scene.local)) {
            state.SkipWithError("the page file was not fetched");
            break;
        }
    }
    scene.loop.RunPending();
}

// The file information request: the number 4629 at byte 0 and the path from byte 6, the rest zero.
// replace overwrites as many bytes as the path has, so the body stays 106 bytes long.
std::string InfoBody() {
    std::string r(106, '\0');
    PutU16(&r, 0, 4629);
    r.replace(6, std::char_traits<char>::length(kRemote), kRemote);
    return r;
}

// The request for one part: 4631 at byte 0, a 1 at byte 2, the offset at byte 6, the wanted length
// at byte 10 and the path from byte 14. For the second part the offset and the length are both
// 30,000.
std::string PartBody(uint32_t nOffset, uint32_t nWanted) {
    std::string r(114, '\0');
    PutU16(&r, 0, 4631);
    PutU32(&r, 2, 1);
    PutU32(&r, 6, nOffset);
    PutU32(&r, 10, nWanted);
    r.replace(14, std::char_traits<char>::length(kRemote), kRemote);
    return r;
}

void BM_CompanyPage_Ref(benchmark::State& state) {
    Scene& scene = TheScene();
    PlainSocket s = benchsupport::ConnectToPeer(scene.peer.Port("100.1"));
    std::vector<char> answer(benchsupport::kChannelAnswerHeader + 65536);
    const std::string path = scene.folder + "direct.htm";
    const std::string info = benchsupport::FramedRequest(1, InfoBody());
    // Sends one request and blocks until its answer is read into the shared buffer. It returns the
    // answer's size, or 0 when the send fell short, which the size checks below treat as failure.
    // MSG_NOSIGNAL turns a closed connection into an error instead of a signal.
    auto ask = [&](const std::string& request) -> size_t {
        if (send(s.Fd(), request.data(), request.size(), MSG_NOSIGNAL) !=
            static_cast<ssize_t>(request.size()))
            return 0;
        return benchsupport::ReadAnswer(s.Fd(), answer);
    };
    for (auto _ : state) {
        const size_t nInfo = ask(info);
        // Points into answer, which each later ask fills again, so the parts are read through this
        // same pointer. That relies on the vector not being reallocated in between.
        const char* pBody = answer.data() + benchsupport::kChannelAnswerHeader;
        if (nInfo < benchsupport::kChannelAnswerHeader + 8) {
            state.SkipWithError("no file information");
            break;
        }
        const uint32_t nLength = U32At(std::string(pBody, 8), 4);
        std::string file;
        file.reserve(nLength);
        // The bytes held so far are the next offset, and the last request is cut to what remains:
        // a file of 70,000 bytes would end with a part of 10,000.
        while (file.size() < nLength) {
            const auto nAt = static_cast<uint32_t>(file.size());
            const size_t n = ask(
                benchsupport::FramedRequest(1, PartBody(nAt, std::min(nLength - nAt, kPartMax))));
            // An answer with nothing after its 8 leading bytes ends the loop, which could not
            // advance otherwise; the size check below then reports the failure.
            if (n <= benchsupport::kChannelAnswerHeader + 8) break;
            file.append(pBody + 8, n - benchsupport::kChannelAnswerHeader - 8);
        }
        if (file.size() != kFileBytes || !DurableWrite(path, file.data(), file.size())) {
            state.SkipWithError("the direct fetch failed");
            break;
        }
    }
}

// The same requests through the channel alone, each sent from the answer
// before, the parts collected and the file written.
class ChannelDriver : public CAsyncRecvObject {
public:
    ChannelDriver(EComm* pComm, std::string path) : m_pComm(pComm), m_path(std::move(path)) {
        // Registers this object as a receiver and keeps the number it gets, which goes out with
        // each request so that the answers find their way back here.
        m_nObj = static_cast<int16_t>(pComm->areceiver()->SetWinobjs(this));
    }
    void Start() {
        m_bDone = m_bFailed = false;
        m_file.clear();
        Send(InfoBody());
    }
    // True after a failure as well, so that the wait on the loop ends; callers must ask Failed
    // too.
    bool Done() const { return m_bDone || m_bFailed; }
    bool Failed() const { return m_bFailed; }

    // Each answer triggers the next step. The 4629 answer sets the length, any other adds its
    // bytes after the first 8, and while the file is short the next part is requested. For 90,000
    // bytes that makes four answers, and the file is written within the last one.
    void OnReceiveData(int32_t nFuncId, int32_t, const HqResultData& result) override {
        const std::string& body = result.resultData;
        if (result.resultStat < 1 || body.size() < 8) return Fail();
        if (nFuncId == 4629) {
            m_nLength = U32At(body, 4);
        } else {
            m_file.append(body, 8);
        }
        if (m_file.size() < m_nLength) {
            const auto nAt = static_cast<uint32_t>(m_file.size());
            return Send(PartBody(nAt, std::min(m_nLength - nAt, kPartMax)));
        }
        m_bDone = DurableWrite(m_path, m_file.data(), m_file.size());
        m_bFailed = !m_bDone;
    }

private:
    void Send(const std::string& body) {
        // A request the channel refuses brings no answer, so it is marked as failed at once
        // instead of leaving the wait to run out.
        if (!m_pComm->AsyncSendData(body.data(), body.size(), m_nObj, 1)) Fail();
    }
    void Fail() { m_bFailed = true; }

    EComm* m_pComm;
    std::string m_path;
    int16_t m_nObj = 0;
    bool m_bDone = false, m_bFailed = false;
    uint32_t m_nLength = 0;
    std::string m_file;
};

void BM_CompanyPage_RefChannel(benchmark::State& state) {
    Scene& scene = TheScene();
    ChannelDriver driver(scene.hosts->GetHqHostComm(), scene.folder + "channel.htm");
    for (auto _ : state) {
        driver.Start();
        scene.loop.RunUntil([&] { return driver.Done(); }, scene.loop.Now() + 20);
        if (driver.Failed() || !driver.Done()) {
            state.SkipWithError("the fetch through the channel failed");
            break;
        }
    }
    // Runs what is still queued while the driver exists, since the channel was given its address.
    scene.loop.RunPending();
}

}  // namespace

// Wall-clock time, because a fetch mostly waits for the peer and CPU time would leave that waiting
// out.
BENCHMARK(BM_CompanyPage_Ours)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_CompanyPage_Ref)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_CompanyPage_RefChannel)->Unit(benchmark::kMicrosecond)->UseRealTime();
