// The quote login's main session start end to end against quote_peer's
// generated market of 5,000 securities with a pinyin file of 1 MB: the base
// data, the code-table pages of both markets, the four file checks and the
// parts of the one file that is fetched ("qimbase/hspy.dat"; the market has
// no other file), on the main loop in real time; against a direct loop on a
// blocking socket sending the same framed requests and reading each answer
// by its header.
//
// Each iteration is a fresh start on a fresh connection (ours closes its
// channel at the end, the anchor its socket), and ours finds no local
// pinyin file (removed between iterations), so the parts come every time.
// Ours stores the file (written whole and flushed to disk, as the program
// does); the anchor only reads it, a second anchor ("Stored") also writes
// it the same way, and a third ("Channel") sends the same requests through
// the quote channel on the main loop without the page. The data folder is
// a scratch folder below $TMPDIR when set (a memory file system there
// leaves the disk's waits out), else below /tmp.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/ChannelSocket.h"
#include "bench/support/DurableWrite.h"
#include "bench/trade/login/BenchMainLoop.h"
#include "tests/peers/common/QuoteLoginAnswers.h"
#include "tests/peers/common/TestBytes.h"
#include "tests/peers/quote_peer/QuotePeerMarket.h"
#include "tests/support/PeerProcess.h"
#include "trade/login/QimTradeLoginFace.h"
#include "trade/login/QimTradeLoginHq.h"
#include "ui/config/CustomSetting.h"
#include "ui/quote/EComm.h"
#include "ui/quote/QimQuoteHosts.h"
#include "ui/util/QimUtil.h"

#ifndef QIM_QUOTE_PEER
#error "QIM_QUOTE_PEER names the quote_peer program"
#endif

namespace {

using namespace testbytes;

constexpr int kSecurities = 5000;
constexpr int kHspyBytes = 1 << 20;
constexpr uint32_t kPage = 500;
constexpr uint32_t kPartMax = 30000;
const char* const kFiles[] = {"dngueg/QimMac_eTrade.xml", "dngueg/QimMac_verav.xml",
                              "dngueg/QimMac_qscfg.ini", "qimbase/hspy.dat"};

// The scratch data folder, the main loop as the main thread, and quote_peer
// in its market mode (100.1 is the first port, 101.1 the third), once per
// run.
struct Market {
    Market() {
        const char* pszTmp = getenv("TMPDIR");
        std::string pattern = std::string(pszTmp != nullptr && *pszTmp != '\0' ? pszTmp : "/tmp") +
                              "/qim-login-bench.XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        home = pattern + "/";
        setenv("XDG_DATA_HOME", home.c_str(), 1);
        setenv("HOME", home.c_str(), 1);
        setenv("TZ", "CST-8", 1);
        tzset();
        QimUtil::SetUseDocumentPath(1);
        const std::string keys = home + "keys/";
        mkdir(keys.c_str(), 0700);
        if (!peer.Start(
                QIM_QUOTE_PEER,
                {"--market", "--market-count=" + std::to_string(kSecurities),
                 "--market-hspy-bytes=" + std::to_string(kHspyBytes),
                 "--client-version=" + QimTradeLoginHq::ClientVersionText(), "--keydir=" + keys})) {
            std::fprintf(stderr, "quote_peer did not start\n");
            std::abort();
        }
    }
    ~Market() {
        std::error_code ec;
        std::filesystem::remove_all(home, ec);
    }
    int MainPort() const { return peer.Port(0); }
    std::string HostXml() const {
        auto host = [](int nPort) {
            return "<Host ID=\"1\" Name=\"q\" Addr=\"127.0.0.1\" Port=\"" + std::to_string(nPort) +
                   "\"/>";
        };
        return "<?xml version=\"1.0\" encoding=\"gb2312\"?><Optional><TAEngine><ClusterGroup>"
               "<Cluster ID=\"100\">" +
               host(peer.Port(0)) + "</Cluster><Cluster ID=\"101\">" + host(peer.Port(2)) +
               "</Cluster></ClusterGroup></TAEngine></Optional>";
    }

    std::string home;
    tk::CRunLoop& loop = BenchMainLoop();
    PeerProcess peer;
};

Market& TheMarket() {
    // The peer ends and the folder goes when the program ends.
    static Market s_market;
    return s_market;
}

// The host table of the market's clusters with its two channels, shared
// for as long as a case runs.
struct MarketHosts {
    explicit MarketHosts(const Market& market)
        : hosts([xml = market.HostXml()] { return xml; }, [] { return platform::CValue(); }) {
        QimQuoteHosts::SetShared(&hosts);
        hosts.LoadVeRAVXml();
        hosts.MakeChannels();
    }
    ~MarketHosts() { QimQuoteHosts::SetShared(nullptr); }
    MarketHosts(const MarketHosts&) = delete;
    MarketHosts& operator=(const MarketHosts&) = delete;

    QimQuoteHosts hosts;
};

// The login page as far as the start tells it: the end (no information
// session: not the start-up login).
class Face : public IQimTradeLoginFace {
public:
    void SetTipsText(const std::string& s) override { tip = s; }
    void logoutsys() override {}
    void OnLoginPass() override { ++nPass; }
    bool m_bmainlogin() const override { return false; }
    uint64_t selectQsid() const override { return 999; }
    std::string tip;
    int nPass = 0;
};

void BM_SessionStart_Ours(benchmark::State& state) {
    Market& market = TheMarket();
    MarketHosts marketHosts(market);
    QimQuoteHosts& hosts = marketHosts.hosts;
    EComm* pMain = hosts.GetHqHostComm();
    CustomSetting custom;
    Face face;
    auto pHq = std::make_unique<QimTradeLoginHq>(nullptr, &face, &hosts);
    pHq->SetCustomSetting(&custom);
    pHq->SetClientVersion(QimTradeLoginHq::ClientVersionText());
    const std::string hspy = QimUtil::GetHomePath() + "syscfg/hspy.dat";
    bool bOk = true;
    for (auto _ : state) {
        state.PauseTiming();
        std::remove(hspy.c_str());
        pMain->setM_bloginflag(false);
        market.loop.RunPending();
        state.ResumeTiming();
        const int nPass = face.nPass;
        pHq->BeginStartForTest(false);
        pHq->getBaseInfo();
        market.loop.RunUntil([&] { return face.nPass > nPass || !pHq->initHQFlag(); },
                             market.loop.Now() + 60);
        pMain->closeServer();
        if (face.nPass == nPass) {
            bOk = false;
            break;
        }
    }
    struct stat st {};
    if (!bOk) {
        state.SkipWithError(("the start failed: " + face.tip).c_str());
    } else if (custom.szStockArray().Count() + custom.shStockArray().Count() !=
                   kSecurities + quotepeer::MarketWalk::kStarStocks ||
               stat(hspy.c_str(), &st) != 0 || st.st_size < kHspyBytes) {
        state.SkipWithError("securities or the pinyin file lost");
    }
    state.counters["sz"] = custom.szStockNum();
    state.counters["sh"] = custom.shStockNum();
    pHq.reset();
    market.loop.RunPending();
}

using benchsupport::FramedRequest;

std::string PageBody(uint8_t nMarket, uint32_t nOffset) {
    std::string r(15, '\0');
    PutU16(&r, 0, peer::kStockChainFunction);
    r[2] = static_cast<char>(nMarket);
    PutU32(&r, 3, nOffset);
    PutU32(&r, 7, kPage);
    return r;
}

std::string InfoBody(const std::string& name) {
    std::string r(106, '\0');
    PutU16(&r, 0, peer::kFileLenFunction);
    r.replace(6, name.size(), name);
    return r;
}

std::string PartBody(const std::string& name, uint32_t nOffset, uint32_t nWanted) {
    std::string r(114, '\0');
    PutU16(&r, 0, peer::kFilePartFunction);
    PutU16(&r, 2, 1);
    PutU32(&r, 6, nOffset);
    PutU32(&r, 10, nWanted);
    r.replace(14, name.size(), name);
    return r;
}

// The same requests through the channel alone, each sent from the answer of
// the one before by a receiver that reads only what the next request needs
// (the counts, the file lengths): what the channel costs without the page.
class ChannelDriver : public CAsyncRecvObject {
public:
    ChannelDriver(EComm* pComm, std::string baseBody)
        : m_pComm(pComm), m_base(std::move(baseBody)) {
        m_nObj = static_cast<int16_t>(pComm->areceiver()->SetWinobjs(this));
    }
    void Start() {
        m_bDone = m_bFailed = false;
        m_nFileBytes = 0;
        Send(1, m_base);
    }
    bool Done() const { return m_bDone || m_bFailed; }
    bool Failed() const { return m_bFailed; }
    size_t FileBytes() const { return m_nFileBytes; }

    void OnReceiveData(int32_t nFuncId, int32_t, const HqResultData& result) override {
        const std::string& body = result.resultData;
        if (result.resultStat < 1) return Fail();
        switch (nFuncId) {
            case peer::kBaseDataFunction:
                if (body.size() < peer::kBaseDataAnswerSize) return Fail();
                m_nCounts[0] = U32At(body, 79);
                m_nCounts[1] = U32At(body, 83);
                m_nMarket = 0;
                m_nAt = 0;
                return NextPage();
            case peer::kStockChainFunction:
                m_nAt += kPage;
                return NextPage();
            case peer::kFileLenFunction:
                if (body.size() < 8) return Fail();
                m_nLength = U32At(body, 4);
                m_nGot = 0;
                return NextPart();
            case peer::kFilePartFunction:
                if (body.size() <= 8 || U32At(body, 4) != body.size() - 8) return Fail();
                m_file.append(body, 8);
                m_nGot += static_cast<uint32_t>(body.size() - 8);
                return NextPart();
            default:
                return Fail();
        }
    }

private:
    void Send(int16_t nReq, const std::string& body) {
        if (!m_pComm->AsyncSendData2(body.data(), body.size(), m_nObj, nReq)) Fail();
    }
    void Fail() { m_bFailed = true; }
    void NextPage() {
        while (m_nMarket < 2 && m_nAt >= m_nCounts[m_nMarket]) {
            ++m_nMarket;
            m_nAt = 0;
        }
        if (m_nMarket < 2)
            return Send(static_cast<int16_t>(2 + m_nMarket), PageBody(m_nMarket, m_nAt));
        m_nFile = 0;
        Send(2, InfoBody(kFiles[0]));
    }
    void NextPart() {
        if (m_nGot < m_nLength) {
            return Send(static_cast<int16_t>(2 + m_nFile),
                        PartBody(kFiles[m_nFile], m_nGot, std::min(m_nLength - m_nGot, kPartMax)));
        }
        m_nFileBytes += m_file.size();
        m_file.clear();
        if (++m_nFile >= std::size(kFiles)) {
            m_bDone = true;
            return;
        }
        Send(static_cast<int16_t>(2 + m_nFile), InfoBody(kFiles[m_nFile]));
    }

    EComm* m_pComm;
    std::string m_base;
    int16_t m_nObj = 0;
    bool m_bDone = false, m_bFailed = false;
    uint32_t m_nCounts[2] = {};
    uint8_t m_nMarket = 0;
    uint32_t m_nAt = 0;
    size_t m_nFile = 0;
    uint32_t m_nLength = 0, m_nGot = 0;
    std::string m_file;
    size_t m_nFileBytes = 0;
};

void BM_SessionStart_RefChannel(benchmark::State& state) {
    Market& market = TheMarket();
    MarketHosts marketHosts(market);
    EComm* pMain = marketHosts.hosts.GetHqHostComm();
    ChannelDriver driver(
        pMain, peer::BaseDataRequestBody("999", QimTradeLoginHq::ClientVersionNumber(
                                                    QimTradeLoginHq::ClientVersionText())));
    size_t nFileBytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        market.loop.RunPending();
        state.ResumeTiming();
        driver.Start();
        market.loop.RunUntil([&] { return driver.Done(); }, market.loop.Now() + 60);
        pMain->closeServer();
        if (driver.Failed() || !driver.Done()) {
            state.SkipWithError("the start through the channel failed");
            break;
        }
        nFileBytes += driver.FileBytes();
    }
    if (state.iterations() > 0 && nFileBytes / state.iterations() < kHspyBytes)
        state.SkipWithError("the pinyin file was not read");
    market.loop.RunPending();
}

// Sends one request and reads its answer by the header's packed length;
// the answer's body, or false when the connection failed.
bool Ask(int fd, const std::string& request, std::string* pBody) {
    if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) !=
        static_cast<ssize_t>(request.size()))
        return false;
    char head[16];
    size_t nGot = 0;
    while (nGot < sizeof(head)) {
        const ssize_t n = recv(fd, head + nGot, sizeof(head) - nGot, 0);
        if (n <= 0) return false;
        nGot += static_cast<size_t>(n);
    }
    const size_t nBody = static_cast<uint8_t>(head[12]) | static_cast<uint8_t>(head[13]) << 8;
    pBody->resize(nBody);
    nGot = 0;
    while (nGot < nBody) {
        const ssize_t n = recv(fd, pBody->data() + nGot, nBody - nGot, 0);
        if (n <= 0) return false;
        nGot += static_cast<size_t>(n);
    }
    return true;
}

// One start: base data, the pages of both markets, the four file checks
// and the parts of each file the host has; false when something failed.
// With a folder, each file fetched is stored there (written whole, flushed,
// renamed).
bool DirectStart(int nPort, const std::string& baseRequest, const std::string& folder,
                 size_t* pFileBytes) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr = {};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(nPort));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
        close(fd);
        return false;
    }
    std::string body;
    bool bOk = Ask(fd, baseRequest, &body) && body.size() >= peer::kBaseDataAnswerSize;
    const uint32_t nCounts[2] = {bOk ? U32At(body, 79) : 0, bOk ? U32At(body, 83) : 0};
    for (uint8_t nMarket = 0; nMarket < 2 && bOk; ++nMarket) {
        for (uint32_t nAt = 0; nAt < nCounts[nMarket] && bOk; nAt += kPage)
            bOk = Ask(fd, FramedRequest(2 + nMarket, PageBody(nMarket, nAt)), &body);
    }
    for (size_t i = 0; i < std::size(kFiles) && bOk; ++i) {
        const uint16_t nReq = static_cast<uint16_t>(2 + i);
        bOk = Ask(fd, FramedRequest(nReq, InfoBody(kFiles[i])), &body) && body.size() >= 8;
        const uint32_t nLength = bOk ? U32At(body, 4) : 0;
        std::string file;
        while (bOk && file.size() < nLength) {
            const uint32_t nAt = static_cast<uint32_t>(file.size());
            const uint32_t nWant = std::min(nLength - nAt, kPartMax);
            bOk = Ask(fd, FramedRequest(nReq, PartBody(kFiles[i], nAt, nWant)), &body) &&
                  body.size() >= 8 && U32At(body, 4) == body.size() - 8 && body.size() > 8;
            if (bOk) file.append(body, 8);
        }
        *pFileBytes += file.size();
        if (bOk && !file.empty() && !folder.empty())
            bOk = DurableWrite(folder + std::to_string(i), file.data(), file.size());
    }
    close(fd);
    return bOk;
}

void DirectStarts(benchmark::State& state, bool bStore) {
    Market& market = TheMarket();
    const std::string folder = bStore ? market.home + "direct/" : std::string();
    if (bStore) mkdir(folder.c_str(), 0700);
    const std::string baseRequest = FramedRequest(
        1, peer::BaseDataRequestBody(
               "999", QimTradeLoginHq::ClientVersionNumber(QimTradeLoginHq::ClientVersionText())));
    size_t nFileBytes = 0;
    for (auto _ : state) {
        if (!DirectStart(market.MainPort(), baseRequest, folder, &nFileBytes)) {
            state.SkipWithError("the direct start failed");
            break;
        }
    }
    if (state.iterations() > 0 && nFileBytes / state.iterations() < kHspyBytes)
        state.SkipWithError("the pinyin file was not read");
}

void BM_SessionStart_Ref(benchmark::State& state) {
    DirectStarts(state, false);
}

void BM_SessionStart_RefStored(benchmark::State& state) {
    DirectStarts(state, true);
}

}  // namespace

BENCHMARK(BM_SessionStart_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SessionStart_Ref)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SessionStart_RefStored)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SessionStart_RefChannel)->Unit(benchmark::kMillisecond)->UseRealTime();
