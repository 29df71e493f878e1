// Records seeds of the engine's fuzz targets from real conversations: the
// engine connects to inet_peer in each of its answer variants and runs named
// calls, inet_peer keeps an answer journal, and the answers become seeds in
// the targets' input forms:
//
//   ta_inet_answers_fuzz  reader selector (0 touch, 1 key exchange, 2 account
//                         check, 3 load, 4 route option) + answer body
//   ta_framing_fuzz       family selector 0 + expected command + packet
//   ta_peer_decode_fuzz   the packet as received
//   ta_config_fuzz        the configuration the engine was made from
//
// Usage: engine_seed_recorder <corpus folder> (fuzz/corpus of the tree). The
// seeds written are named "peer_*"; every run writes the same names again.
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "net/engine/TAEngine.h"
#include "net/engine/base/PacketKey.h"
#include "net/engine/families/TAClientMC.h"
#include "tests/peers/common/BodyCoder.h"
#include "tests/peers/common/InetFrame.h"
#include "tests/peers/inet_peer/InetPeerCalls.h"
#include "tests/support/InetPeer.h"
#include "tests/support/ScratchDir.h"

using namespace inetpeer;
using qim::verav::IJob;

namespace {

std::string g_corpus;
int g_nWritten = 0;

void WriteSeed(const std::string& target, const std::string& name, const std::string& data) {
    const std::string folder = g_corpus + "/" + target;
    mkdir(folder.c_str(), 0755);
    if (ScratchDir::Write(folder + "/" + name, data)) ++g_nWritten;
}

std::string PacketKey() {
    char szKey[64];
    TAGetPacketKeyText(szKey, sizeof(szKey));
    return szKey;
}

struct Answer {
    peer::InetHeader header;
    std::string option;
    std::string body;  // before coding
};

// One conversation: an engine on a fresh inet_peer with the options, its
// INET client through the connect steps, then the calls.
class Conversation {
public:
    Conversation(std::vector<std::string> options, int nEncryptLv, bool bLogin) {
        options.push_back("--packet-key=" + PacketKey());
        options.push_back("--answers=" + m_scratch / "answers.txt");
        if (!m_peer.Start(options)) return;
        m_config =
            "<TAEngine><Balance TimeLimit=\"300\" ReachLimit=\"1\"/>"
            "<Timeout Balance=\"1000\"/><HeartBeat TimeSpan=\"20\"/>"
            "<JobOptionRIGroup><Route Call=\"route\" Cluster=\"quotes\" Expire=\"60\"/>"
            "</JobOptionRIGroup><CertRoot><Root Path=\"" +
            InetPeer::KeyFolder() +
            "\"/></CertRoot><ClusterGroup><Cluster ID=\"1\"><Host ID=\"1\" Name=\"inet\" "
            "Addr=\"127.0.0.1\" Port=\"" +
            std::to_string(m_peer.Port()) + "\"/></Cluster></ClusterGroup></TAEngine>";
        m_pFacade =
            CTAEngine::CreateInstance(m_config.c_str(), static_cast<int>(m_config.size()), "", "");
        char szError[128] = "";
        if (m_pFacade == nullptr || !m_pFacade->StartupEx(szError, sizeof(szError))) return;
        m_pSync = m_pFacade->CreateJobQueue("Sync", nullptr, nullptr, 0, 1);
        m_pClient = m_pFacade->CreateClient("CT_INET", 1);
        m_pMC = dynamic_cast<CTAClientMC*>(m_pClient);
        if (m_pMC == nullptr) return;
        m_pClient->Set("HaveBalance", 1);
        m_pClient->Set("IdentityInfo", "dev1", "build7", 40, "1.2.3", 7, 1, 2, 1, 0, "qim",
                       bLogin ? "alice" : "", kDefaultPassword);
        m_pClient->Set("EncryptLv", nEncryptLv);
        m_pMC->SetAccountTexts("1", "2", "sid9", "ry", "ly");
        m_pMC->Connect();
        for (int i = 0; i < 500; ++i) {
            int n = m_pMC->GetStepState();
            if (n == CTAClientMC::kStepReady || n == CTAClientMC::kStepClosed) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    ~Conversation() {
        if (m_pClient != nullptr) m_pClient->Release();
        if (m_pSync != nullptr) m_pSync->Release();
        if (m_pFacade != nullptr) {
            m_pFacade->ShutDown(5);
            m_pFacade->Release();
        }
        m_peer.Stop();
    }
    bool IsReady() const { return m_pMC != nullptr && m_pMC->IsReady(); }
    const std::string& Config() const { return m_config; }

    void Call(const char* pszName, const std::string& body) {
        IJob* pJob = m_pFacade->CreateJob(m_pClient, "CTAJob_InetTQL", 0, 0, nullptr, m_pSync);
        if (pJob == nullptr) return;
        pJob->Set("Name", pszName);
        if (!body.empty()) pJob->Set("Body", body.data(), static_cast<int>(body.size()));
        pJob->Execute();
        pJob->Release();
    }

    std::vector<Answer> Answers() const {
        std::vector<Answer> answers;
        for (const peer::JournalEntry& e : peer::ReadJournal(m_scratch / "answers.txt")) {
            if (e.header.size() != peer::kInetHeaderSize) continue;
            Answer a;
            a.header = peer::ReadInetHeader(reinterpret_cast<const uint8_t*>(e.header.data()));
            a.option = e.option;
            a.body = e.body;
            answers.push_back(a);
        }
        return answers;
    }
    // The first answer of the command, or null.
    const Answer* Find(const std::vector<Answer>& answers, uint16_t nCommand) const {
        for (const Answer& a : answers)
            if (a.header.nCommand == nCommand) return &a;
        return nullptr;
    }

private:
    ScratchDir m_scratch;
    InetPeer m_peer;
    std::string m_config;
    qim::verav::IEngine* m_pFacade = nullptr;
    qim::verav::IJobQueue* m_pSync = nullptr;
    qim::verav::IClient* m_pClient = nullptr;
    CTAClientMC* m_pMC = nullptr;
};

// The packet as it went over the wire: the body coded again as the peer
// coded it (the coding is deterministic); empty for the session cipher.
std::string WirePacket(const Answer& a) {
    if (a.header.nCipher == peer::kCipherSession) return "";
    peer::BodyCoder coder;
    coder.SetPacketKey(PacketKey());
    std::string packed;
    if (!coder.Encode(a.body, a.header.nCompress, a.header.nCipher, &packed)) return "";
    return peer::InetPacket(a.header, a.option, packed);
}

void RecordAnswer(const std::string& name, char cSelector, const Answer* pAnswer) {
    if (pAnswer == nullptr) {
        std::fprintf(stderr, "no answer for %s\n", name.c_str());
        return;
    }
    WriteSeed("ta_inet_answers_fuzz", name, std::string(1, cSelector) + pAnswer->body);
}

// The connect steps in every answer variant of load, touch, key exchange
// and account check.
void RecordSteps() {
    struct Variant {
        const char* pszOption;
        const char* pszSeed;
        uint16_t nCommand;
        char cSelector;
    } const variants[] = {
        {"--load=normal", "peer_load", kLoadCommand, 3},
        {"--load=short8", "peer_load_short8", kLoadCommand, 3},
        {"--touch=normal", "peer_touch", kTouchCommand, 0},
        {"--touch=nosig", "peer_touch_nosig", kTouchCommand, 0},
        {"--touch=short40", "peer_touch_short40", kTouchCommand, 0},
        {"--touch-query", "peer_touch_query", kTouchCommand, 0},
        {"--exchange=normal", "peer_exchange", kKeyExchangeCommand, 1},
        {"--exchange=overflow", "peer_exchange_overflow", kKeyExchangeCommand, 1},
        {"--checkacc=ok", "peer_checkacc", kCallCommand, 2},
        {"--checkacc=badlen", "peer_checkacc_badlen", kCallCommand, 2},
        {"--checkacc=other", "peer_checkacc_other", kCallCommand, 2},
    };
    for (const Variant& v : variants) {
        Conversation c({v.pszOption}, 2, true);
        std::vector<Answer> answers = c.Answers();
        RecordAnswer(v.pszSeed, v.cSelector, c.Find(answers, v.nCommand));
        if (std::string(v.pszOption) == "--load=normal") {
            WriteSeed("ta_config_fuzz", "peer_connection", c.Config());
        }
    }
}

// Named calls without a session key (EncryptLv 0): their answers travel as
// the requests did, so the packets can be given whole.
void RecordCalls() {
    Conversation c({"--route=r-42"}, 0, false);
    if (!c.IsReady()) {
        std::fprintf(stderr, "the client did not get ready\n");
        return;
    }
    c.Call("echo", "seed echo body");
    c.Call("three", "");
    c.Call("route", "x");
    c.Call("err7430", "");
    c.Call("push", "p");
    c.Call("big", "");
    std::vector<Answer> answers = c.Answers();
    int nBig = 0;
    for (const Answer& a : answers) {
        std::string packet = WirePacket(a);
        if (packet.empty()) continue;
        std::string name;
        if (a.header.nTransId == 0) {
            name = "peer_push_" + std::to_string(a.header.nCommand);
        } else if (a.header.nCommand == peer::kErrorCommand) {
            name = "peer_error";
        } else if (a.header.nCompress != 0) {
            // One fragment of the large answer is enough.
            if (nBig++ != 0) continue;
            name = "peer_big_fragment";
        } else if (!a.option.empty()) {
            name = "peer_route";
            WriteSeed("ta_inet_answers_fuzz", "peer_route_option", std::string(1, 4) + a.option);
        } else if (a.body == "seed echo body") {
            name = "peer_echo";
        } else {
            for (int i = 0; i < 3; ++i)
                if (a.body == kThreeParts[i]) name = "peer_three_" + std::to_string(i + 1);
            if (name.empty()) continue;
        }
        const uint16_t nExpected =
            a.header.nCommand == peer::kErrorCommand ? kCallCommand : a.header.nCommand;
        std::string framing(1, '\0');
        framing += static_cast<char>(nExpected & 0xFF);
        framing += static_cast<char>(nExpected >> 8);
        WriteSeed("ta_framing_fuzz", name, framing + packet);
        WriteSeed("ta_peer_decode_fuzz", name, packet);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    g_corpus = argv[1];
    RecordSteps();
    RecordCalls();
    std::printf("%d seeds written\n", g_nWritten);
    return g_nWritten > 0 ? 0 : 1;
}
