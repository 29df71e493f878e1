// Trading calls over HTTP of 2 KB to trade_http_peer on one kept-alive
// connection: CTAJob_5xHttp through the engine's queues against a libcurl
// easy handle posting the same bytes (head, binary header, the body already
// enciphered with the connection's key) with keep-alive to the same peer.
// Real time: the server is another process.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <string>
#include <vector>

#include "bench/support/ScratchHome.h"
#include "crypto/symmetric/DesCipher.h"
#include "net/engine/TAEngine.h"
#include "net/engine/base/PacketKey.h"
#include "tests/support/PeerProcess.h"
#include "tests/support/ScratchDir.h"

using qim::verav::IClient;
using qim::verav::IJob;
using qim::verav::IJobQueue;

namespace {

constexpr size_t kRequest = 2048;
constexpr int kFuncType = 2;
constexpr int kFuncID = 1100;
constexpr int kDesUnit = 24;

std::string KeyText() {
    char sz[64];
    TAGetHttpDesKeyText(sz, sizeof(sz));
    return sz;
}

// The peer keeps the session id (0) on its listener, so that both sides
// may send the same bytes on every call.
PeerProcess& Peer() {
    static ScratchDir* s_pKeys = new ScratchDir();
    static PeerProcess* s_pPeer = [] {
        auto* p = new PeerProcess();
        p->Start(QIM_TRADE_HTTP_PEER,
                 {"--keys=" + s_pKeys->Path(), "--des-key=" + KeyText(), "fault=call-steady"});
        return p;
    }();
    return *s_pPeer;
}

std::string RequestText() {
    std::string text = "account=12345&";
    while (text.size() < kRequest)
        text += "field=value&";
    text.resize(kRequest);
    return text;
}

bool Succeeded(IJob* pJob) {
    int nType = -1;
    pJob->Get("ErrType", &nType);
    return nType == 0;
}

void BM_HttpCall_Ours(benchmark::State& state) {
    const std::string config =
        "<TAEngine><ClusterGroup><Cluster ID=\"1\"><Host ID=\"1\" Name=\"http\" "
        "Addr=\"127.0.0.1\" Port=\"" +
        std::to_string(Peer().Port()) + "\"/></Cluster></ClusterGroup></TAEngine>";
    qim::verav::IEngine* pEngine = CTAEngine::CreateInstance(
        config.c_str(), static_cast<int>(config.size()), BenchScratchHome(), "");
    char szError[128] = "";
    if (pEngine == nullptr || !pEngine->StartupEx(szError, sizeof(szError))) {
        state.SkipWithError("no engine");
        return;
    }
    IJobQueue* pSync = pEngine->CreateJobQueue("Sync", nullptr, nullptr, 0, 1);
    IClient* pClient = pEngine->CreateClient("CT_5XH", 1);
    IJob* pOpen = pEngine->CreateJob(pClient, "CTAJob_Open", 0, 0, nullptr, pSync);
    pOpen->Execute();
    const bool bOpen = Succeeded(pOpen);
    pOpen->Release();
    const std::string request = RequestText();
    if (!bOpen) state.SkipWithError("no connection");
    for (auto _ : state) {
        if (!bOpen) break;
        IJob* pJob = pEngine->CreateJob(pClient, "CTAJob_5xHttp", 0, 0, nullptr, pSync);
        pJob->Set("FuncType", kFuncType);
        pJob->Set("FuncID", kFuncID);
        pJob->Set("Body", request.data(), static_cast<int>(request.size()));
        pJob->Execute();
        const BYTE* pBody = nullptr;
        int nBody = 0;
        pJob->Get("Body", &pBody, &nBody);
        const bool bOk = Succeeded(pJob) && static_cast<size_t>(nBody) > kRequest;
        pJob->Release();
        if (!bOk) {
            state.SkipWithError("the call failed");
            break;
        }
    }
    pClient->Release();
    pSync->Release();
    pEngine->ShutDown(5);
    pEngine->ClearupEx();
    IJobQueue* pDefault = pEngine->QueryJobQueue(nullptr);
    int nError = 0;
    while (IJob* pJob = pDefault->GetQueuedCompletionJob(0, &nError))
        pJob->Release();
    pEngine->Release();
}

size_t Append(char* p, size_t nSize, size_t nCount, void* pUser) {
    static_cast<std::string*>(pUser)->append(p, nSize * nCount);
    return nSize * nCount;
}

void BM_HttpCall_Ref(benchmark::State& state) {
    const int nPort = Peer().Port();
    // The call's body as the engine sends it on a connection keyed with the
    // family's key text: binary header, then query and request enciphered.
    std::string plain = "FUNCTYPE=" + std::to_string(kFuncType) +
                        "&FUNCID=" + std::to_string(kFuncID) + "&BRANCHID=1&" + RequestText();
    plain.resize((plain.size() + kDesUnit - 1) / kDesUnit * kDesUnit, '\0');
    CDesCipher des(KeyText().c_str(), kDesModeThreeKeyTriple);
    des.Encrypt(plain.data(), static_cast<int>(plain.size()));
    std::string body(20, '\0');
    body[1] = 1;
    body[3] = 1;
    body[5] = 1;
    body[17] = '|';
    body += plain;

    CURL* pCurl = curl_easy_init();
    const std::string url = "http://127.0.0.1:" + std::to_string(nPort) + "/Trade.dll?";
    curl_slist* pHeaders = nullptr;
    for (const std::string& line :
         {"HOST:127.0.0.1:" + std::to_string(nPort), std::string("Connection:Keep-Alive"),
          "Content-Length:" + std::to_string(body.size()), std::string("Accept:"),
          std::string("Content-Type:"), std::string("Expect:"), std::string("User-Agent:")}) {
        pHeaders = curl_slist_append(pHeaders, line.c_str());
    }
    curl_easy_setopt(pCurl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(pCurl, CURLOPT_HTTPHEADER, pHeaders);
    curl_easy_setopt(pCurl, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(pCurl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    curl_easy_setopt(pCurl, CURLOPT_WRITEFUNCTION, &Append);
    for (auto _ : state) {
        std::string answer;
        curl_easy_setopt(pCurl, CURLOPT_WRITEDATA, &answer);
        CURLcode nCode = curl_easy_perform(pCurl);
        if (nCode != CURLE_OK || answer.size() <= kRequest || answer[0] != 0) {
            state.SkipWithError(nCode != CURLE_OK ? curl_easy_strerror(nCode) : "refused");
            break;
        }
    }
    curl_slist_free_all(pHeaders);
    curl_easy_cleanup(pCurl);
}

}  // namespace

BENCHMARK(BM_HttpCall_Ours)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HttpCall_Ref)->UseRealTime()->Unit(benchmark::kMicrosecond);
