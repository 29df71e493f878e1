#include "net/engine/base/TAPeer.h"

#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "crypto/symmetric/DesCipher.h"
#include "net/engine/TAEngine.h"
#include "net/engine/base/PacketKey.h"
#include "net/engine/base/TAClient.h"
#include "net/engine/base/TAFamily.h"
#include "net/engine/base/TAJob.h"
#include "net/transport/skep/SkepTypes.h"
#include "tests/support/BlowfishOracle.h"

namespace {

using Bytes = std::vector<BYTE>;

constexpr char kDesKey[] = "frame-des-key";

Bytes Pattern(size_t n, bool bCompressible) {
    Bytes body(n);
    uint32_t x = 2463534242u;
    for (size_t i = 0; i < n; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        body[i] = bCompressible ? static_cast<BYTE>('a' + (i / 64) % 7) : static_cast<BYTE>(x);
    }
    return body;
}

WORD Get16(const BYTE* p) {
    return static_cast<WORD>(p[0] | (p[1] << 8));
}

// The reference coder of these tests: zlib's compress/uncompress, OpenSSL's
// Blowfish through the oracle, and triple DES of the cipher class.
Bytes RefEncode(Bytes body, int nCompress, int nCipher) {
    if (nCompress == 3) {
        uLongf n = compressBound(body.size());
        Bytes packed(n);
        EXPECT_EQ(compress(packed.data(), &n, body.data(), body.size()), Z_OK);
        packed.resize(n);
        body.swap(packed);
    }
    if (nCipher == 2) {
        body.resize((body.size() + 7) / 8 * 8, 0);
        char szKey[64];
        TAGetPacketKeyText(szKey, sizeof(szKey));
        bforacle::Cipher::Keyed(szKey, std::strlen(szKey)).Encrypt(body.data(), body.size());
    } else if (nCipher == 3) {
        body.resize((body.size() + 47) / 48 * 48, 0);  // 48-byte units
        CDesCipher des(kDesKey, 3);
        EXPECT_TRUE(des.Encrypt(body.data(), static_cast<int>(body.size())));
    }
    return body;
}

Bytes RefDecode(Bytes coded, int nCompress, int nCipher, size_t nRaw) {
    if (nCipher == 2) {
        char szKey[64];
        TAGetPacketKeyText(szKey, sizeof(szKey));
        bforacle::Cipher::Keyed(szKey, std::strlen(szKey)).Decrypt(coded.data(), coded.size());
    } else if (nCipher == 3) {
        CDesCipher des(kDesKey, 3);
        EXPECT_TRUE(des.Decrypt(coded.data(), static_cast<int>(coded.size())));
    }
    if (nCompress == 3) {
        Bytes raw(nRaw);
        uLongf n = nRaw;
        uLong nIn = coded.size();
        EXPECT_EQ(uncompress2(raw.data(), &n, coded.data(), &nIn), Z_OK);
        raw.resize(n);
        return raw;
    }
    coded.resize(std::min(coded.size(), nRaw));
    return coded;
}

class PeerFramingTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_pFacade = CTAEngine::CreateInstance(nullptr, 0, "", "");
        ASSERT_NE(m_pFacade, nullptr);
        m_pEngine = static_cast<qim::verav::Engine*>(m_pFacade)->GetEngine();
        m_pEngine->AddCluster(1, false);
        char szError[128] = "";
        ASSERT_TRUE(m_pFacade->StartupEx(szError, sizeof(szError))) << szError;
        m_pClient = m_pEngine->CreateClient("CT_INET", 1);
        ASSERT_NE(m_pClient, nullptr);
        m_pPeer = m_pEngine->NewPeer(m_pClient);
        ASSERT_NE(m_pPeer, nullptr);
        m_pPeer->SetDesKey(kDesKey, 3);
    }
    void TearDown() override {
        if (m_pPeer != nullptr) m_pPeer->Release(nullptr, 0);
        if (m_pClient != nullptr) m_pClient->CSkepClient::Release(nullptr, 0);
        m_pFacade->ShutDown(5);
        m_pFacade->Release();
    }

    // A message holding the bytes, with a buffer of at least nCapacity.
    SKEP_MSG* Message(const Bytes& bytes, DWORD nCapacity = 0) {
        SKEP_MSG* pMsg = m_pEngine->NewMsg(SPBUFT_NULL);
        EXPECT_NE(pMsg, nullptr);
        EXPECT_TRUE(m_pEngine->GrowMsgBuffer(pMsg, std::max<DWORD>(nCapacity, bytes.size()), 0));
        std::memcpy(pMsg->m_pBuf, bytes.data(), bytes.size());
        pMsg->nLength = static_cast<DWORD>(bytes.size());
        return pMsg;
    }
    void Free(SKEP_MSG* pMsg) { m_pEngine->FreeMsgChain(&pMsg); }

    qim::verav::IEngine* m_pFacade = nullptr;
    CTAEngine* m_pEngine = nullptr;
    CTAClient* m_pClient = nullptr;
    CTAPeer* m_pPeer = nullptr;
};

TEST_F(PeerFramingTest, EncodesRequestsTheReferenceCoderReads) {
    struct Case {
        const char* pszName;
        int nCipherMode;
        int nForceCipher;  // -1: as the mode chooses
        WORD wFlags;
        size_t nBody;
        int nCompress;
        int nCipher;
    } kCases[] = {
        {"mode 0 plain", 0, -1, 0, 300, 0, 0},
        {"mode 1 Blowfish", 1, -1, 0, 301, 0, 2},
        {"mode 2 without session key falls back", 2, -1, 0, 64, 0, 2},
        {"no-encrypt flag", 1, -1, SKEPF_NO_ENCRYPT, 64, 0, 0},
        {"compress flag and Blowfish", 1, -1, SKEPF_COMPRESS, 5000, 3, 2},
        {"compress flag plain", 0, -1, SKEPF_COMPRESS, 5000, 3, 0},
        {"block cipher", 0, 3, 0, 100, 0, 3},
        {"block cipher compressed", 0, 3, SKEPF_COMPRESS, 3000, 3, 3},
        {"empty body", 1, -1, 0, 0, 0, 2},
    };
    const Bytes option = {'o', 'p', 't'};
    for (const Case& c : kCases) {
        SKEP_TRANSACTION* pTrans = m_pPeer->NewRequest(
            0, 9803, 3, static_cast<DWORD>(option.size()), TACipherModeOf(c.nCipherMode));
        ASSERT_NE(pTrans, nullptr) << c.pszName;
        SKEP_MSG* pReq = pTrans->m_pReqMsg;
        if (c.nForceCipher >= 0) pReq->m_pBuf[0] = static_cast<BYTE>((c.nForceCipher << 6) | 11);
        BYTE *pOption = nullptr, *pBody = nullptr;
        DWORD nOption = 0, nCapacity = 0;
        ASSERT_TRUE(
            CTABinaryJob::LocateRequest(m_pPeer, pReq, &pOption, &nOption, &pBody, &nCapacity));
        ASSERT_EQ(nOption, option.size());
        Bytes body = Pattern(c.nBody, c.nCompress != 0);
        std::memcpy(pOption, option.data(), option.size());
        if (!body.empty()) std::memcpy(pBody, body.data(), body.size());
        pReq->nLength = static_cast<DWORD>(14 + option.size() + body.size());
        pTrans->wFlags = c.wFlags;
        ASSERT_TRUE(m_pPeer->EncodeRequest(pTrans, pReq)) << c.pszName;

        const BYTE* p = pReq->m_pBuf;
        EXPECT_EQ(p[0] & 15, 11) << c.pszName;
        EXPECT_EQ((p[0] >> 4) & 3, c.nCompress) << c.pszName;
        EXPECT_EQ(p[0] >> 6, c.nCipher) << c.pszName;
        EXPECT_EQ(p[5], option.size());
        EXPECT_EQ(Get16(p + 8), body.size()) << c.pszName;
        EXPECT_EQ(Get16(p + 10), 9803);
        EXPECT_EQ(p[13], 100);
        WORD nPacked = Get16(p + 6);
        ASSERT_EQ(pReq->nLength, 14 + option.size() + nPacked) << c.pszName;
        Bytes coded(p + 17, p + 17 + nPacked);
        EXPECT_EQ(RefDecode(coded, c.nCompress, c.nCipher, body.size()), body) << c.pszName;
        m_pPeer->FreeTransaction(pTrans);
    }
}

TEST_F(PeerFramingTest, SessionCipherWithoutKeyFailsTheEncode) {
    SKEP_TRANSACTION* pTrans =
        m_pPeer->NewRequest(0, 1, kTARequestBufferClass, 0, TACipherMode::kNone);
    ASSERT_NE(pTrans, nullptr);
    pTrans->m_pReqMsg->m_pBuf[0] = static_cast<BYTE>((1 << 6) | 11);
    pTrans->m_pReqMsg->nLength = 14 + 8;
    EXPECT_FALSE(m_pPeer->EncodeRequest(pTrans, pTrans->m_pReqMsg));
    m_pPeer->FreeTransaction(pTrans);
}

TEST_F(PeerFramingTest, DecodesAnswersOfTheReferenceCoder) {
    struct Case {
        const char* pszName;
        size_t nBody;
        size_t nOption;
        int nCompress;
        int nCipher;
    } kCases[] = {
        {"plain", 100, 0, 0, 0},
        {"plain with option", 100, 5, 0, 0},
        {"Blowfish", 77, 0, 0, 2},
        {"zlib", 20000, 2, 3, 0},
        {"zlib and Blowfish", 30000, 0, 3, 2},
        {"block cipher", 50, 0, 0, 3},
        {"zlib and block cipher", 9000, 0, 3, 3},
        {"empty", 0, 0, 0, 0},
    };
    for (const Case& c : kCases) {
        Bytes body = Pattern(c.nBody, c.nCompress != 0);
        Bytes coded = RefEncode(body, c.nCompress, c.nCipher);
        Bytes packet(14, 0);
        packet[0] = static_cast<BYTE>((c.nCipher << 6) | (c.nCompress << 4) | 11);
        packet[5] = static_cast<BYTE>(c.nOption);
        packet[6] = static_cast<BYTE>(coded.size());
        packet[7] = static_cast<BYTE>(coded.size() >> 8);
        packet[8] = static_cast<BYTE>(body.size());
        packet[9] = static_cast<BYTE>(body.size() >> 8);
        packet[13] = 100;
        packet.insert(packet.end(), c.nOption, 'O');
        packet.insert(packet.end(), coded.begin(), coded.end());
        SKEP_MSG* pMsg = Message(packet);
        ASSERT_TRUE(m_pPeer->DecodeAnswer(nullptr, pMsg)) << c.pszName;
        DWORD nOption = 0, nBody = 0;
        BYTE *pOption = nullptr, *pBody = nullptr;
        ASSERT_TRUE(CTAFamily::LocateAnswer(kTAFamilyInet, pMsg->m_pBuf, pMsg->nLength, &nOption,
                                            &nBody, &pOption, &pBody))
            << c.pszName;
        EXPECT_EQ(nOption, c.nOption);
        EXPECT_EQ(Bytes(pBody, pBody + nBody), body) << c.pszName;
        // Room for the zero a job writes behind the body.
        EXPECT_LT(pBody + nBody, pMsg->m_pBuf + pMsg->nCapacity) << c.pszName;
        Free(pMsg);
    }
}

TEST_F(PeerFramingTest, RefusesMalformedAnswers) {
    Bytes body = Pattern(64, true);
    Bytes zipped = RefEncode(body, 3, 0);
    auto packetOf = [](int nCompress, int nCipher, const Bytes& coded, size_t nRaw) {
        Bytes packet(14, 0);
        packet[0] = static_cast<BYTE>((nCipher << 6) | (nCompress << 4) | 11);
        packet[6] = static_cast<BYTE>(coded.size());
        packet[7] = static_cast<BYTE>(coded.size() >> 8);
        packet[8] = static_cast<BYTE>(nRaw);
        packet[9] = static_cast<BYTE>(nRaw >> 8);
        packet[13] = 100;
        packet.insert(packet.end(), coded.begin(), coded.end());
        return packet;
    };
    struct Case {
        const char* pszName;
        Bytes packet;
    } kCases[] = {
        {"shorter than its header", Bytes(10, 11)},
        {"packed length beyond the data",
         [&] {
             Bytes p = packetOf(0, 0, body, body.size());
             p.resize(p.size() - 1);
             return p;
         }()},
        {"raw length above the inflated body", packetOf(3, 0, zipped, body.size() + 1)},
        {"not a deflate stream", packetOf(3, 0, body, 1000)},
        {"Blowfish over a partial block", packetOf(0, 2, Bytes(13, 1), 13)},
        {"raw length above a plain body", packetOf(0, 0, body, body.size() + 5)},
    };
    for (const Case& c : kCases) {
        SKEP_MSG* pMsg = Message(c.packet);
        EXPECT_FALSE(m_pPeer->DecodeAnswer(nullptr, pMsg)) << c.pszName;
        Free(pMsg);
    }
}

TEST_F(PeerFramingTest, GrowsAnAnswerThatFillsItsBuffer) {
    // 14 + 65522 bytes fill a buffer of the 64 KiB class exactly.
    Bytes body = Pattern(65522, false);
    Bytes packet(14, 0);
    packet[0] = 11;
    packet[6] = packet[8] = static_cast<BYTE>(body.size());
    packet[7] = packet[9] = static_cast<BYTE>(body.size() >> 8);
    packet[13] = 100;
    packet.insert(packet.end(), body.begin(), body.end());
    SKEP_MSG* pMsg = Message(packet);
    ASSERT_TRUE(m_pPeer->DecodeAnswer(nullptr, pMsg));
    EXPECT_GT(pMsg->nCapacity, packet.size());
    EXPECT_EQ(Bytes(pMsg->m_pBuf + 14, pMsg->m_pBuf + 14 + body.size()), body);
    Free(pMsg);
}

TEST(PeerHeartBeatTest, DecidesDueAndDeadFromTheTimes) {
    struct Case {
        const char* pszName;
        TAHeartBeatSettings settings;
        int64_t nNowMs, nLastSendMs, nLastReceiveMs, nLastBeatSec;
        int nInFlight;
        bool bDue, bDead;
    } kCases[] = {
        {"silent 41 s is dead",
         {20, false, false, false},
         100000,
         99000,
         59000,
         99,
         0,
         false,
         true},
        {"received 40 s ago lives",
         {20, false, false, false},
         100000,
         99000,
         60000,
         99,
         0,
         false,
         false},
        {"due after TimeSpan since the last beat",
         {20, false, false, false},
         100000,
         99000,
         99000,
         80,
         0,
         true,
         false},
        {"not due a second early",
         {20, false, false, false},
         100000,
         99000,
         99000,
         81,
         0,
         false,
         false},
        {"on idle: due after TimeSpan without sending",
         {20, false, true, false},
         100000,
         80000,
         99000,
         100,
         0,
         true,
         false},
        {"on idle: a recent send postpones",
         {20, false, true, false},
         100000,
         80001,
         99000,
         0,
         0,
         false,
         false},
        {"just-no-queue: busy peer not due, still dead",
         {20, false, false, true},
         100000,
         0,
         0,
         0,
         1,
         false,
         true},
        {"debug never dead", {20, true, false, false}, 100000, 0, 0, 0, 0, true, false},
        {"TimeSpan 1", {1, false, false, false}, 10000, 9000, 6999, 8, 0, true, true},
    };
    for (const Case& c : kCases) {
        CTAPeer::HeartBeatTick tick = CTAPeer::DecideHeartBeat(
            c.settings, c.nNowMs, c.nLastSendMs, c.nLastReceiveMs, c.nLastBeatSec, c.nInFlight);
        EXPECT_EQ(tick.bDue, c.bDue) << c.pszName;
        EXPECT_EQ(tick.bDead, c.bDead) << c.pszName;
    }
}

}  // namespace
