/*
 * Checks how a peer compresses, enciphers and seals its packets and how it keeps its keys in
 * files. Results are compared with the inverse operation, and in places with cipher, digest and
 * zlib calls made by the test itself, so that a mistake made alike in both directions still shows.
 * Encoding and decoding work in place, so a buffer needs room to grow before the call. The last
 * test runs the exchange over local sockets in the order the keys depend on each other: server
 * key, client key, session key, then bodies.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "base/clib/Md5.h"
#include "crypto/pki/Pki.h"
#include "crypto/symmetric/Blowfish.h"
#include "crypto/symmetric/DesCipher.h"
#include "crypto/symmetric/HashRender.h"
#include "crypto/symmetric/SessionRender.h"
#include "net/transport/skep/SkepPeer.h"
#include "tests/net/support/TestEngine.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/PlainSocket.h"
#include "tests/support/ScratchDir.h"

namespace {

using Bytes = std::vector<BYTE>;

constexpr char kBlowfishText[] = "peer blowfish key";
constexpr char kDesText[] = "peer des key";
// Its digest is 32 bytes long, which the session cipher test counts on.
constexpr BYTE kHashSha256 = 5;
constexpr BYTE kCipherSm4 = 10;
constexpr BYTE kCipherBlowfish = 9;
constexpr BYTE kCipherDes3 = 5;

// Gives the same bytes for the same length and seed, so a test can make its expected data again
// instead of keeping a copy. With seed 1 the bytes begin 17, 148, 28; they repeat only after 251.
Bytes Pattern(size_t n, int nSeed) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = static_cast<BYTE>((i * 131 + static_cast<size_t>(nSeed) * 17) % 251);
    return b;
}

// Text-like bytes that compress well.
Bytes Text(size_t n) {
    static const char kWords[] = "quote bar tick order fill position fund ";
    Bytes b(n);
    // Stepping by 7/5 skips a letter now and then (0, 1, 2, 4, 5, 7), and the sequence comes round
    // again after 200 bytes, which gives zlib long repeats. The end zero of kWords is left out.
    for (size_t i = 0; i < n; ++i)
        b[i] = static_cast<BYTE>(kWords[(i * 7 / 5) % (sizeof(kWords) - 1)]);
    return b;
}

// Owns the model and each peer a test makes, so the tests themselves release nothing. Derived
// fixtures add key files or a started model.
class SkepPeerKeysTest : public ::testing::Test {
protected:
    void SetUp() override { m_pModel = std::make_unique<TestModel>(m_resources.Get(), 2, false); }
    // The model goes first while the fixture still holds a reference to each peer, so the peers
    // stay alive for as long as the model may use them.
    void TearDown() override {
        m_pModel.reset();
        for (CTestPeer* pPeer : m_peers)
            pPeer->Release(nullptr, 0);
    }
    // The reference the peer is made with stays in m_peers for TearDown; the pointer returned is
    // only borrowed.
    CTestPeer* NewPeer() {
        CTestPeer* pPeer = new CTestPeer(m_pModel->Get());
        m_peers.push_back(pPeer);
        return pPeer;
    }
    // A peer with its own pair, the Blowfish and DES keys and a session key.
    CTestPeer* KeyedPeer(int nType, BYTE bSize, BYTE bCipher, BYTE bBefore, BYTE bAfter) {
        CTestPeer* pPeer = NewPeer();
        // Type and size have to be set before the pair is generated, and the pair must exist
        // before a session key can be sealed for it. A failure is reported but does not stop here,
        // as ASSERT macros need a function returning void.
        EXPECT_TRUE(
            pPeer->SetSecurity(nType, bSize, bCipher, 0, bBefore, bAfter, kHashSha256, nullptr));
        EXPECT_TRUE(pPeer->GenerateKeyPair());
        pPeer->SetBlowfishKey(kBlowfishText);
        pPeer->SetDesKey(kDesText, 3);
        EXPECT_TRUE(SetOwnSessionKey(pPeer, "session key of the test"));
        return pPeer;
    }
    // Seals the key for the peer itself, as the side that chose it does.
    static bool SetOwnSessionKey(CSkepPeer* pPeer, const std::string& key) {
        // The key is enciphered in place, so the buffer is larger than the key to take the longer
        // result. The key itself must not exceed 1024 bytes; the tests go up to 300.
        BYTE ab[1024] = {};
        std::memcpy(ab, key.data(), key.size());
        int n = pPeer->OwnPublicEncrypt(ab, static_cast<int>(key.size()), sizeof(ab));
        // SetSessionKey expects the key enciphered with the peer's own public key, not the plain
        // bytes. A failed encryption ends here without touching the current session key.
        return n > 0 && pPeer->SetSessionKey(ab, n);
    }

    TestLanguagePack m_pack;
    TestResources m_resources;
    std::unique_ptr<TestModel> m_pModel;
    std::vector<CTestPeer*> m_peers;
};

TEST_F(SkepPeerKeysTest, CompressionFollowsTheModeTheMinimumAndTheFlags) {
    // Mode 0 leaves even 5000 bytes as they are, mode 1 packs from the minimum on (1024 but not
    // 1023), and mode 2 packs 10 bytes too. SKEPF_COMPRESS overrules mode 0, and SKEPF_NO_ENCRYPT
    // turns the Blowfish asked for into plain.
    struct Case {
        int nMode;
        int nLength;
        DWORD nFlags;
        int nCompress;
        int nCipherOut;
    } cases[] = {
        {1, 1023, 0, SKEPZ_NONE, SKEPB_BLOWFISH},
        {1, 1024, 0, SKEPZ_ZLIB, SKEPB_BLOWFISH},
        {0, 5000, 0, SKEPZ_NONE, SKEPB_BLOWFISH},
        {2, 10, 0, SKEPZ_ZLIB, SKEPB_BLOWFISH},
        {0, 10, SKEPF_COMPRESS, SKEPZ_ZLIB, SKEPB_BLOWFISH},
        {1, 10, SKEPF_NO_ENCRYPT, SKEPZ_NONE, SKEPB_PLAIN},
    };
    for (const Case& c : cases) {
        // Set before the peer is made, so it makes no difference whether a peer reads the options
        // when it is created or when it encodes.
        m_pModel->Get()->m_PeerOpt.nCompressMode = c.nMode;
        m_pModel->Get()->m_PeerOpt.nCompressMin = 1024;
        CTestPeer* pPeer = NewPeer();
        pPeer->SetBlowfishKey(kBlowfishText);
        Bytes body = Text(c.nLength);
        // Spare room for the cipher's padding and for zlib's own bytes, since a body of 10 bytes
        // may well grow when packed.
        body.resize(body.size() + 64);
        // nCipher goes in as the kind asked for and comes back as the kind used. nCompress starts
        // at -1, so a value that was never set would fail the check.
        int nCompress = -1, nCipher = SKEPB_BLOWFISH, nOut = 0;
        ASSERT_TRUE(pPeer->EncodeBody(body.data(), c.nLength, static_cast<int>(body.size()),
                                      c.nFlags, &nCompress, &nCipher, &nOut));
        EXPECT_EQ(nCompress, c.nCompress) << c.nMode << " " << c.nLength;
        EXPECT_EQ(nCipher, c.nCipherOut) << c.nMode << " " << c.nLength;
        int nPlain = 0;
        ASSERT_TRUE(pPeer->DecodeBody(body.data(), nOut, static_cast<int>(body.size()), nCompress,
                                      nCipher, &nPlain));
        // A body that was not packed keeps its cipher padding: 1023 bytes come back as 1024. Only
        // the first nLength bytes are compared.
        ASSERT_GE(nPlain, c.nLength);
        EXPECT_TRUE(std::equal(body.begin(), body.begin() + c.nLength, Text(c.nLength).begin()));
    }
}

TEST_F(SkepPeerKeysTest, CipherUnitsArePaddedWithZerosAndBoundedByTheCapacity) {
    CTestPeer* pPeer = NewPeer();
    pPeer->SetBlowfishKey(kBlowfishText);
    pPeer->SetDesKey(kDesText, 3);
    // Blowfish works in units of 8 bytes and DES here in units of 48: 13 becomes 16, 49 becomes 96
    // and 1 becomes 48. One byte less capacity than the padded length is refused.
    struct Case {
        int nCipher;
        int nLength;
        int nCapacity;
        bool bOk;
        int nOut;
    } cases[] = {
        {SKEPB_BLOWFISH, 13, 16, true, 16}, {SKEPB_BLOWFISH, 13, 15, false, 0},
        {SKEPB_BLOWFISH, 16, 16, true, 16}, {SKEPB_DES, 49, 96, true, 96},
        {SKEPB_DES, 49, 95, false, 0},      {SKEPB_DES, 1, 48, true, 48},
    };
    for (const Case& c : cases) {
        // Leftovers of an earlier, secret body fill the buffer.
        Bytes body(static_cast<size_t>(c.nCapacity), 0xA5);
        Bytes plain = Pattern(static_cast<size_t>(c.nLength), c.nCipher);
        std::copy(plain.begin(), plain.end(), body.begin());
        int nCompress = 0, nCipher = c.nCipher, nOut = 0;
        BOOL bOk =
            pPeer->EncodeBody(body.data(), c.nLength, c.nCapacity, 0, &nCompress, &nCipher, &nOut);
        ASSERT_EQ(bOk != FALSE, c.bOk) << c.nCipher << " " << c.nLength << " " << c.nCapacity;
        if (!c.bOk) continue;
        ASSERT_EQ(nOut, c.nOut);
        // Deciphered by a cipher of our own: the data, then zeros only.
        if (c.nCipher == SKEPB_BLOWFISH) {
            CBlowfish own(kBlowfishText, static_cast<int>(std::strlen(kBlowfishText)));
            ASSERT_TRUE(own.Decrypt(body.data(), nOut));
        } else {
            CDesCipher own(kDesText, 3);
            ASSERT_TRUE(own.Decrypt(body.data(), nOut));
        }
        EXPECT_TRUE(std::equal(plain.begin(), plain.end(), body.begin()));
        // The buffer was filled with 0xA5, so a zero here was put there by the encoding, for
        // instance at 13 to 15 in the first case.
        for (int i = c.nLength; i < nOut; ++i)
            ASSERT_EQ(body[static_cast<size_t>(i)], 0) << c.nCipher << " at " << i;
    }
}

TEST_F(SkepPeerKeysTest, BodiesOfEveryKindComeBackAndCompressedOnesAreZlib) {
    CTestPeer* pPeer = KeyedPeer(kPkiTypeRsa2, 2, kCipherSm4, 1, 1);
    for (int nCompress : {SKEPZ_NONE, SKEPZ_ZLIB}) {
        for (int nKind : {SKEPB_PLAIN, SKEPB_SESSION, SKEPB_BLOWFISH, SKEPB_DES}) {
            for (size_t nLength : {size_t(0), size_t(1), size_t(100), size_t(5000)}) {
                // The pattern's 100 bytes all differ, so zlib finds nothing to repeat in them,
                // unlike in the texts.
                Bytes plain = nLength == 100 ? Pattern(nLength, nKind) : Text(nLength);
                Bytes body = plain;
                // Must cover what the session cipher adds, two 32-byte digests and any padding, as
                // well as the up to 47 bytes that fill a DES unit.
                body.resize(nLength + 256);
                int nZ = -1, nCipher = nKind, nOut = 0;
                // Without the flag even 5000 bytes are expected to stay unpacked, so the test
                // relies on the compress mode the model starts with.
                DWORD nFlags = nCompress == SKEPZ_ZLIB ? SKEPF_COMPRESS : 0;
                ASSERT_TRUE(pPeer->EncodeBody(body.data(), static_cast<int>(nLength),
                                              static_cast<int>(body.size()), nFlags, &nZ, &nCipher,
                                              &nOut));
                ASSERT_EQ(nZ, nCompress);
                if (nCompress == SKEPZ_ZLIB && nKind == SKEPB_PLAIN) {
                    // One byte more than needed, so that an output that is too long shows in its
                    // size and the buffer is not empty for length 0.
                    Bytes unpacked(nLength + 1);
                    uLongf nUnpacked = unpacked.size();
                    ASSERT_EQ(uncompress(unpacked.data(), &nUnpacked, body.data(), nOut), Z_OK);
                    unpacked.resize(nUnpacked);
                    EXPECT_EQ(unpacked, plain);
                }
                int nPlain = 0;
                ASSERT_TRUE(pPeer->DecodeBody(body.data(), nOut, static_cast<int>(body.size()), nZ,
                                              nCipher, &nPlain))
                    << nCompress << " " << nKind << " " << nLength;
                // A zlib stream knows its own end, and the plain and session kinds give back the
                // exact length. Unpacked Blowfish and DES bodies come back in whole units: 100
                // bytes as 104 and as 144. The comparison relies on the plain and session kinds
                // having the lowest values.
                if (nCompress == SKEPZ_ZLIB || nKind <= SKEPB_SESSION) {
                    EXPECT_EQ(nPlain, static_cast<int>(nLength));
                }
                EXPECT_TRUE(std::equal(plain.begin(), plain.end(), body.begin()))
                    << nCompress << " " << nKind << " " << nLength;
            }
        }
    }
}

TEST_F(SkepPeerKeysTest, DecodingRefusesWhatDoesNotFit) {
    CTestPeer* pPeer = KeyedPeer(kPkiTypeRsa2, 2, kCipherSm4, 0, 0);
    // Incompressible data that grows when compressed cannot go out
    // compressed in a buffer of its own size.
    std::mt19937 random(7);
    Bytes noise(4096);
    // The generator's fixed seed gives the same noise in each run.
    for (BYTE& b : noise)
        b = static_cast<BYTE>(random());
    int nZ = 0, nCipher = SKEPB_PLAIN, nOut = 0;
    EXPECT_FALSE(pPeer->EncodeBody(noise.data(), 4096, 4096, SKEPF_COMPRESS, &nZ, &nCipher, &nOut));

    // A body that unpacks beyond the capacity, a damaged stream, unknown
    // kinds and a length beyond the capacity.
    Bytes big = Text(10000);
    // compressBound is the worst case; compress then sets nPacked to the real length, which the
    // copies below are cut to.
    Bytes packed(compressBound(big.size()));
    uLongf nPacked = packed.size();
    ASSERT_EQ(compress(packed.data(), &nPacked, big.data(), big.size()), Z_OK);
    int nPlain = 0;
    Bytes body(packed.begin(), packed.begin() + static_cast<long>(nPacked));
    // One byte short of the 10000 the stream unpacks to.
    body.resize(9999);
    EXPECT_FALSE(pPeer->DecodeBody(body.data(), static_cast<int>(nPacked), 9999, SKEPZ_ZLIB,
                                   SKEPB_PLAIN, &nPlain));
    body.assign(packed.begin(), packed.begin() + static_cast<long>(nPacked));
    // This time the capacity is enough, so the flipped bit alone must cause the refusal.
    body.resize(10000);
    body[nPacked / 2] ^= 0x40;
    EXPECT_FALSE(pPeer->DecodeBody(body.data(), static_cast<int>(nPacked), 10000, SKEPZ_ZLIB,
                                   SKEPB_PLAIN, &nPlain));
    EXPECT_FALSE(pPeer->DecodeBody(body.data(), 16, 10000, 1, SKEPB_PLAIN, &nPlain));
    EXPECT_FALSE(pPeer->DecodeBody(body.data(), 16, 10000, SKEPZ_NONE, 4, &nPlain));
    EXPECT_FALSE(pPeer->DecodeBody(body.data(), 17, 16, SKEPZ_NONE, SKEPB_PLAIN, &nPlain));
    // 12 bytes are not a whole number of 8-byte Blowfish units, nor are 24 a whole 48-byte DES
    // unit. The peer has both keys, so the length is what is refused.
    EXPECT_FALSE(pPeer->DecodeBody(body.data(), 12, 10000, SKEPZ_NONE, SKEPB_BLOWFISH, &nPlain));
    EXPECT_FALSE(pPeer->DecodeBody(body.data(), 24, 10000, SKEPZ_NONE, SKEPB_DES, &nPlain));

    // Without the keys nothing is enciphered.
    CTestPeer* pBare = NewPeer();
    for (int nKind : {SKEPB_SESSION, SKEPB_BLOWFISH, SKEPB_DES}) {
        Bytes data = Text(96);
        nCipher = nKind;
        // 40 bytes would fit padded, and 48 is a whole unit for both Blowfish and DES, so only the
        // absent key can make these calls fail.
        EXPECT_FALSE(pBare->EncodeBody(data.data(), 40, 96, 0, &nZ, &nCipher, &nOut)) << nKind;
        EXPECT_FALSE(pBare->DecodeBody(data.data(), 48, 96, SKEPZ_NONE, nKind, &nPlain)) << nKind;
    }
}

TEST_F(SkepPeerKeysTest, SessionCipherWrapsTheDigestsAroundTheCipher) {
    // The last two arguments switch on the digest of the plain data and the digest of the
    // enciphered data.
    CTestPeer* pPeer = KeyedPeer(kPkiTypeRsa2, 2, kCipherBlowfish, 1, 1);
    const std::string key = "session key of the test";
    Bytes plain = Pattern(77, 3);

    // digest(cipher(data || digest(data))) appended, by objects of our own.
    THashRender hash;
    ASSERT_TRUE(hash.SetHashType(kHashSha256));
    TSessionRender cipher;
    cipher.SetCipherType(kCipherBlowfish);
    ASSERT_TRUE(
        cipher.SetKey(reinterpret_cast<const BYTE*>(key.data()), static_cast<int>(key.size())));
    Bytes expected = plain;
    expected.resize(512);
    // The inner digest goes right behind the 77 bytes, and the resulting 109 are enciphered
    // together.
    hash.Update(plain.data(), 77);
    hash.Final(expected.data() + 77);
    int n = cipher.Encrypt(expected.data(), 77 + 32, nullptr, 512);
    ASSERT_GT(n, 0);
    // The outer digest covers the enciphered bytes, n of them, which may be more than 109 because
    // of padding. It is not enciphered itself.
    hash.Update(expected.data(), static_cast<UINT>(n));
    hash.Final(expected.data() + n);
    expected.resize(static_cast<size_t>(n) + 32);

    Bytes body = plain;
    body.resize(512);
    int nOut = pPeer->SessionEncrypt(body.data(), 77, 512);
    ASSERT_EQ(nOut, static_cast<int>(expected.size()));
    body.resize(static_cast<size_t>(nOut));
    EXPECT_EQ(body, expected);

    // A flipped byte anywhere is refused.
    for (int nAt : {0, 7, nOut / 2, nOut - 33, nOut - 1}) {
        // The places include the first byte, the last enciphered one (nOut - 33) and the last of
        // the outer digest (nOut - 1). Each try gets a fresh copy, since decryption works in
        // place.
        Bytes damaged = expected;
        damaged[static_cast<size_t>(nAt)] ^= 1;
        damaged.resize(512);
        EXPECT_EQ(pPeer->SessionDecrypt(damaged.data(), nOut, 512), -1) << nAt;
    }
    Bytes good = expected;
    good.resize(512);
    // Exactly 77 comes back: both digests and any padding are taken off again.
    ASSERT_EQ(pPeer->SessionDecrypt(good.data(), nOut, 512), 77);
    EXPECT_TRUE(std::equal(plain.begin(), plain.end(), good.begin()));
    // No room for the digest.
    Bytes tight = plain;
    EXPECT_EQ(pPeer->SessionEncrypt(tight.data(), 77, 80), -1);
}

TEST_F(SkepPeerKeysTest, SessionKeysOfOneTo255BytesAreTaken) {
    CTestPeer* pPeer = KeyedPeer(kPkiTypeRsa2, 4, kCipherSm4, 0, 0);
    EXPECT_EQ(pPeer->GetPkiType(), kPkiTypeRsa2);
    EXPECT_EQ(pPeer->GetPkiSizeIndex(), 4);
    EXPECT_EQ(pPeer->GetSessionCipherType(), kCipherSm4);
    // The order matters: 256 comes right after the accepted 255, so the encryption that follows
    // shows whether the earlier key is still in use.
    struct Case {
        size_t nLength;
        bool bOk;
    } cases[] = {{1, true}, {16, true}, {255, true}, {256, false}, {300, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(SetOwnSessionKey(pPeer, std::string(c.nLength, 'k')), c.bOk) << c.nLength;
        Bytes body(64, 1);
        // A refused key leaves the peer without a session key rather than with the previous one.
        EXPECT_EQ(pPeer->SessionEncrypt(body.data(), 10, 64) > 0, c.bOk) << c.nLength;
    }
    // No key at all counts as success and clears the current one, so the next encryption fails.
    EXPECT_TRUE(pPeer->SetSessionKey(nullptr, 0));
    Bytes body(64, 1);
    EXPECT_EQ(pPeer->SessionEncrypt(body.data(), 10, 64), -1);
    // Garbage that no private key deciphers.
    Bytes junk(64, 0x33);
    EXPECT_FALSE(pPeer->SetSessionKey(junk.data(), 64));
}

TEST_F(SkepPeerKeysTest, KeysNeedTheirOwners) {
    CTestPeer* pPeer = NewPeer();
    BYTE ab[256] = {1, 2, 3};
    // The key-pair operations return a length and report failure as -1; the Blowfish and DES ones
    // return only success or failure.
    EXPECT_EQ(pPeer->PeerPublicEncrypt(ab, 3, sizeof(ab)), -1);
    EXPECT_EQ(pPeer->PrivateDecrypt(ab, 3, sizeof(ab)), -1);
    EXPECT_EQ(pPeer->OwnPublicEncrypt(ab, 3, sizeof(ab)), -1);
    EXPECT_FALSE(pPeer->BlowfishEncrypt(ab, 8));
    EXPECT_FALSE(pPeer->DesEncrypt(ab, 48));
    pPeer->SetBlowfishKey("k");
    pPeer->SetDesKey("k", 3);
    // The keys are there now, but 12 and 24 bytes are not whole units; 16 and 96 are.
    EXPECT_FALSE(pPeer->BlowfishEncrypt(ab, 12));
    EXPECT_FALSE(pPeer->DesEncrypt(ab, 24));
    EXPECT_TRUE(pPeer->BlowfishEncrypt(ab, 16));
    EXPECT_TRUE(pPeer->DesEncrypt(ab, 96));

    // The other side's key: 1 to 1024 bytes with its MD5; anything else
    // clears it.
    Bytes blob = Pattern(300, 1);
    // The bytes are a pattern and no real key, yet they are accepted: a key that cannot be used
    // shows up only when something is enciphered with it.
    EXPECT_TRUE(pPeer->SetPeerPublicKey(blob.data(), 300));
    BYTE abDigest[16];
    clibMD5OfBuffer(blob.data(), 300, abDigest);
    EXPECT_EQ(std::memcmp(pPeer->GetPeerKeyDigest(), abDigest, 16), 0);
    EXPECT_TRUE(pPeer->SetPeerPublicKey(blob.data(), 1025));
    // The call above reports success although it clears the key, so the zeroed digest is the sign
    // to look for. Its first and last bytes stand for the whole.
    EXPECT_EQ(pPeer->GetPeerKeyDigest()[0] | pPeer->GetPeerKeyDigest()[15], 0);
    EXPECT_EQ(pPeer->PeerPublicEncrypt(ab, 3, sizeof(ab)), -1);

    // Among these pairs a second kind of 5 or 6 passes with a first kind of 1 and is refused with
    // 0 or 2; second kinds 4 and 0 pass.
    struct Pair {
        int nFirst;
        int nSecond;
        BOOL bOk;
    } pairs[] = {{0, 5, FALSE}, {2, 6, FALSE}, {1, 5, TRUE},
                 {1, 6, TRUE},  {0, 4, TRUE},  {3, 0, TRUE}};
    for (const Pair& p : pairs)
        EXPECT_EQ(pPeer->CheckKindPair(p.nFirst, p.nSecond), p.bOk) << p.nFirst << "," << p.nSecond;
}

TEST_F(SkepPeerKeysTest, ExportedKeyIsBlowfishEncipheredAndItsDigestSealed) {
    // Both peers get the same Blowfish and DES keys from KeyedPeer but each generates a pair of
    // its own.
    CTestPeer* pClient = KeyedPeer(kPkiTypeRsa2, 2, kCipherSm4, 0, 0);
    CTestPeer* pServer = KeyedPeer(kPkiTypeRsa2, 2, kCipherSm4, 0, 0);
    const int nBlob = PkiGetKeyBlobSize(kPkiTypeRsa2, 2, TRUE);
    BYTE abOut[1024], abSealed[1024];
    // Both lengths go in as the room available and come back as the bytes written, so nOut is set
    // anew before each further call.
    int nOut = sizeof(abOut), nSealed = sizeof(abSealed);
    // Without the other side's key there is nothing to seal for.
    EXPECT_FALSE(pClient->ExportPublicKey(abOut, &nOut, abSealed, &nSealed));
    // The public blob lies at the start of the own keys, so the first nBlob bytes are what the
    // other side may have.
    ASSERT_TRUE(pClient->SetPeerPublicKey(pServer->GetOwnKeys(), nBlob));
    // One byte too little room for the blob is refused.
    nOut = nBlob - 1;
    EXPECT_FALSE(pClient->ExportPublicKey(abOut, &nOut, abSealed, &nSealed));
    nOut = sizeof(abOut);
    ASSERT_TRUE(pClient->ExportPublicKey(abOut, &nOut, abSealed, &nSealed));
    ASSERT_EQ(nOut, nBlob);

    CBlowfish own(kBlowfishText, static_cast<int>(std::strlen(kBlowfishText)));
    // Only whole 8-byte units are enciphered. Bytes left over at the end of the blob go out as
    // they are, and the comparison below includes them.
    ASSERT_TRUE(own.Decrypt(abOut, nBlob / 8 * 8));
    EXPECT_EQ(std::memcmp(abOut, pClient->GetOwnKeys(), static_cast<size_t>(nBlob)), 0);
    // The digest was sealed with the server's public key, so opening it takes the server's private
    // blob, which lies kPkiPublicBlobArea bytes into its keys.
    EXPECT_TRUE(PkiCheckSealedDigest(abOut, nBlob, abSealed, nSealed, kPkiTypeRsa2,
                                     pServer->GetOwnKeys() + kPkiPublicBlobArea, 7, FALSE));
}

class SkepKeyFileTest : public SkepPeerKeysTest {
protected:
    std::string File(const char* pszName) { return m_dir / pszName; }
    ScratchDir m_dir;
};

TEST_F(SkepKeyFileTest, SavedFilesAreOwnerOnlyAndReadBackByAPeerOfTheSameSize) {
    const std::string path = File("own.key");
    CTestPeer* pFirst = NewPeer();
    // A missing file: a pair is generated and saved.
    ASSERT_TRUE(pFirst->SetSecurity(kPkiTypeRsa2, 2, kCipherSm4, 0, 0, 0, 0, path.c_str()));
    struct stat st;
    // lstat looks at the path itself and would not follow a link.
    ASSERT_EQ(lstat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const int nPublic = PkiGetKeyBlobSize(kPkiTypeRsa2, 2, TRUE);
    const int nPrivate = PkiGetKeyBlobSize(kPkiTypeRsa2, 2, FALSE);
    std::string data = ScratchDir::Read(path);
    // The file is a 20-byte header, the public blob and the private blob, with nothing after them.
    ASSERT_EQ(data.size(), 20u + nPublic + nPrivate);
    // The length is given because the magic ends in a zero byte, where a plain literal would stop.
    EXPECT_EQ(data.substr(0, 4), std::string("PKI\0", 4));
    EXPECT_EQ(static_cast<BYTE>(data[4]), kPkiTypeRsa2);
    // The key size in bits is stored low byte first: 0 and 2 make 512, the size of index 2.
    EXPECT_EQ(static_cast<BYTE>(data[8]) | static_cast<BYTE>(data[9]) << 8, 512);

    CTestPeer* pSecond = NewPeer();
    ASSERT_TRUE(pSecond->SetSecurity(kPkiTypeRsa2, 2, kCipherSm4, 0, 0, 0, 0, path.c_str()));
    // Equal keys and an unchanged file show that the second peer read the pair instead of
    // generating one.
    EXPECT_EQ(std::memcmp(pSecond->GetOwnKeys(), pFirst->GetOwnKeys(), 4096), 0);
    EXPECT_EQ(ScratchDir::Read(path), data);

    // Another size or type does not take the file and is left without keys.
    for (auto [nType, nSize] : {std::pair{kPkiTypeRsa2, 3}, std::pair{kPkiTypeRsa, 2}}) {
        CTestPeer* pOther = NewPeer();
        // Without a path no file is read or made, so this peer has a type and a size but no keys.
        ASSERT_TRUE(pOther->SetSecurity(nType, static_cast<BYTE>(nSize), 0, 0, 0, 0, 0, nullptr));
        EXPECT_FALSE(pOther->LoadKeyFile(path.c_str()));
        EXPECT_FALSE(pOther->SaveKeyFile(File("other.key").c_str()));  // no keys to save
        BYTE ab[64] = {};
        // -1 shows that the refused file left no private key behind.
        EXPECT_EQ(pOther->PrivateDecrypt(ab, 64, 64), -1);
    }

    // A file that was readable by others becomes the owner's alone.
    ASSERT_EQ(chmod(path.c_str(), 0644), 0);
    ASSERT_TRUE(pFirst->SaveKeyFile(path.c_str()));
    ASSERT_EQ(lstat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(SkepKeyFileTest, SavingReplacesALinkAndWritesWholeOrNothing) {
    CTestPeer* pPeer = NewPeer();
    ASSERT_TRUE(pPeer->SetSecurity(kPkiTypeRsa2, 2, 0, 0, 0, 0, 0, nullptr));
    ASSERT_TRUE(pPeer->GenerateKeyPair());

    const std::string target = File("elsewhere");
    const std::string link = File("linked.key");
    ASSERT_TRUE(ScratchDir::Write(target, "not a key"));
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    ASSERT_TRUE(pPeer->SaveKeyFile(link.c_str()));
    EXPECT_EQ(ScratchDir::Read(target), "not a key");
    struct stat st;
    // lstat would still report a link here if the save had written through it.
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));

    // A write that fails half-way leaves the old file as it was.
    const std::string old = ScratchDir::Read(link);
    // A new pair makes the content to be saved differ from the old file, so a partial or finished
    // write could not go unnoticed.
    ASSERT_TRUE(pPeer->GenerateKeyPair());
    {
        // 100 bytes is less than a key file needs, so writing breaks off part of the way. The
        // limit ends with the block, before the files are looked at.
        FileSizeLimit limit(100);
        ASSERT_TRUE(limit.Ok());
        EXPECT_FALSE(pPeer->SaveKeyFile(link.c_str()));
    }
    EXPECT_EQ(ScratchDir::Read(link), old);
    size_t nEntries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(m_dir.Path())) {
        (void)entry;
        ++nEntries;
    }
    // The two are the link's former target and the key file that took the link's place.
    EXPECT_EQ(nEntries, 2u);  // no temporary file left behind
}

TEST_F(SkepKeyFileTest, MalformedKeyFilesAreRefused) {
    CTestPeer* pPeer = NewPeer();
    ASSERT_TRUE(pPeer->SetSecurity(kPkiTypeRsa2, 2, 0, 0, 0, 0, 0, nullptr));
    ASSERT_TRUE(pPeer->GenerateKeyPair());
    const std::string good = File("good.key");
    ASSERT_TRUE(pPeer->SaveKeyFile(good.c_str()));
    const std::string data = ScratchDir::Read(good);
    CTestPeer* pOther = NewPeer();
    ASSERT_TRUE(pOther->SetSecurity(kPkiTypeRsa2, 2, 0, 0, 0, 0, 0, nullptr));
    // This peer starts with a working pair, so the first refused file also shows that a failed
    // load drops the keys already there.
    ASSERT_TRUE(pOther->GenerateKeyPair());

    // Works on a copy, so each case differs from the good file in one byte only.
    auto Patch = [&](size_t nAt, BYTE b) {
        std::string s = data;
        s[nAt] = static_cast<char>(b);
        return s;
    };
    const size_t nPublic = static_cast<size_t>(PkiGetKeyBlobSize(kPkiTypeRsa2, 2, TRUE));
    ASSERT_TRUE(pOther->SaveKeyFile(File("foreign.key").c_str()));
    // Both halves are well formed and of the right length; only checking that the private blob
    // belongs to the public one can tell.
    std::string mixed =
        data.substr(0, 20 + nPublic) + ScratchDir::Read(File("foreign.key")).substr(20 + nPublic);
    // The cases go through the file in order: 19 bytes is one short of the header, offset 2 lies
    // in the magic, 4 is the type, a 3 at offset 9 turns 512 bits into 768, and 12 and 17 lie in
    // the two blob lengths. Then come a byte too few and one too many.
    struct Case {
        const char* pszWhat;
        std::string content;
    } cases[] = {
        {"empty", ""},
        {"short", data.substr(0, 19)},
        {"magic", Patch(2, 'X')},
        {"type", Patch(4, 0)},
        {"bits", Patch(9, 3)},
        {"public length", Patch(12, 0)},
        {"private length", Patch(17, 0x40)},
        {"truncated", data.substr(0, data.size() - 1)},
        {"longer", data + "x"},
        {"blobs of two pairs", mixed},
    };
    for (const Case& c : cases) {
        const std::string path = File("bad.key");
        ASSERT_TRUE(ScratchDir::Write(path, c.content));
        EXPECT_FALSE(pOther->LoadKeyFile(path.c_str())) << c.pszWhat;
        BYTE ab[64] = {};
        EXPECT_EQ(pOther->PrivateDecrypt(ab, 64, 64), -1) << c.pszWhat;
    }
    // Earlier refusals do not keep the peer from taking a good file.
    EXPECT_TRUE(pOther->LoadKeyFile(good.c_str()));
    EXPECT_EQ(std::memcmp(pOther->GetOwnKeys(), pPeer->GetOwnKeys(), 4096), 0);
}

// Two peers of the test engine on real sockets, one listening and one
// connecting: the server's public key goes to the client, the client's key
// comes back enciphered and sealed, the server sends a session key, and
// bodies of every compression and cipher kind travel both ways.
class SkepPeerExchangeTest : public SkepPeerKeysTest {
protected:
    // The base comes first, since it makes the model that is started here.
    void SetUp() override {
        SkepPeerKeysTest::SetUp();
        ASSERT_TRUE(m_pModel->Start());
        m_pCaller = new CTestRecorder();
    }
    void TearDown() override {
        // Model and peers end before the recorder is released, so nothing can report to it
        // afterwards.
        SkepPeerKeysTest::TearDown();
        m_pCaller->DelRefCaller();
    }
    // Waits about 10 seconds at most (2000 times 5 ms). n is the total recorded since the recorder
    // was made, so callers add to an earlier count instead of passing 1.
    static bool WaitKind(CTestRecorder* pRecorder, DWORD nKind, size_t n) {
        for (int i = 0; i < 2000; ++i) {
            if (pRecorder->OfKind(nKind).size() >= n) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    // One packet from one peer to the other, taken as the other's n-th
    // unmatched packet.
    std::string Carry(CTestPeer* pFrom, CTestPeer* pTo, const std::string& body) {
        // Counted before sending; afterwards the new packet might already be included.
        size_t n = pTo->Own()->OfKind(SKEPK_UNMATCHED).size() + 1;
        SKEP_TRANSACTION* pTrans = pFrom->MakeRequest(body, SKEPF_NO_ANSWER);
        EXPECT_NE(pTrans, nullptr);
        if (pTrans == nullptr) return "";
        pFrom->SendRequest(pTrans, m_pCaller);
        EXPECT_TRUE(WaitKind(pTo->Own(), SKEPK_UNMATCHED, n));
        std::vector<TestDelivery> got = pTo->Own()->OfKind(SKEPK_UNMATCHED);
        // A packet that never came gives an empty body, which makes the caller's size or key check
        // fail.
        return got.size() >= n ? FirstAnswerBody(got[n - 1]) : "";
    }
    static std::string Str(const BYTE* p, int n) {
        return std::string(reinterpret_cast<const char*>(p), static_cast<size_t>(n));
    }

    CTestRecorder* m_pCaller = nullptr;
};

TEST_F(SkepPeerExchangeTest, PeersExchangeKeysAndBodiesOverRealSockets) {
    struct Kind {
        int nType;
        BYTE bSize;
        BYTE bCipher;
    } kinds[] = {
        {kPkiTypeRsa2, 2, kCipherSm4},
        {kPkiTypeSm2, 2, kCipherBlowfish},
        {kPkiTypeRsa, 2, kCipherDes3},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.nType);
        // Each round gets new peers, so no key or connection is carried over from the round
        // before.
        CTestPeer* pServer = NewPeer();
        CTestPeer* pClient = NewPeer();
        for (CTestPeer* pPeer : {pServer, pClient}) {
            ASSERT_TRUE(pPeer->SetSecurity(kind.nType, kind.bSize, kind.bCipher, 0, 1, 1,
                                           kHashSha256, nullptr));
            ASSERT_TRUE(pPeer->GenerateKeyPair());
            pPeer->SetBlowfishKey(kBlowfishText);
            pPeer->SetDesKey(kDesText, 3);
        }
        unsigned short nPort;
        {
            // Listening for a moment finds a free port. The block closes the probe again, so that
            // the server can listen there.
            PlainSocket probe = PlainSocket::Listen();
            nPort = probe.Port();
        }
        // The recorder is shared by all rounds and keeps what it has, so the waits below are for
        // one more than before.
        size_t nListens = m_pCaller->OfKind(SKEPK_LISTEN).size();
        size_t nConnects = m_pCaller->OfKind(SKEPK_CONNECT).size();
        ASSERT_TRUE(pServer->Listen("127.0.0.1", nPort, 0, 0, m_pCaller));
        ASSERT_TRUE(pClient->ConnectTo("site", "127.0.0.1", nPort, 0, m_pCaller));
        // Both ends are reported from other threads and in no fixed order, so the states are read
        // only after both waits.
        ASSERT_TRUE(WaitKind(m_pCaller, SKEPK_LISTEN, nListens + 1));
        ASSERT_TRUE(WaitKind(m_pCaller, SKEPK_CONNECT, nConnects + 1));
        ASSERT_EQ(pServer->GetState(), SKEPPEER_CONNECTED);
        ASSERT_EQ(pClient->GetState(), SKEPPEER_CONNECTED);

        // The server's public key, as its key block carries it.
        const int nBlob = PkiGetKeyBlobSize(kind.nType, kind.bSize, TRUE);
        std::string serverKey = Carry(pServer, pClient, Str(pServer->GetOwnKeys(), nBlob));
        ASSERT_TRUE(pClient->SetPeerPublicKey(reinterpret_cast<const BYTE*>(serverKey.data()),
                                              static_cast<int>(serverKey.size())));

        // The client's key, enciphered, with its sealed digest.
        BYTE abKey[1024], abSealed[1024];
        int nKey = sizeof(abKey), nSealed = sizeof(abSealed);
        ASSERT_TRUE(pClient->ExportPublicKey(abKey, &nKey, abSealed, &nSealed));
        // The packet is the key's length, high byte first, then the key and the sealed digest,
        // which takes up the rest. A key of 300 bytes would start with 1 and 44.
        std::string exported = Carry(pClient, pServer,
                                     std::string(1, static_cast<char>(nKey >> 8)) +
                                         std::string(1, static_cast<char>(nKey)) +
                                         Str(abKey, nKey) + Str(abSealed, nSealed));
        ASSERT_EQ(exported.size(), 2u + nKey + nSealed);
        Bytes clientKey(exported.begin() + 2, exported.begin() + 2 + nKey);
        // As on export, only the whole 8-byte units are enciphered.
        ASSERT_TRUE(pServer->BlowfishDecrypt(clientKey.data(), nKey / 8 * 8));
        Bytes sealed(exported.begin() + 2 + nKey, exported.end());
        EXPECT_TRUE(PkiCheckSealedDigest(clientKey.data(), nKey, sealed.data(),
                                         static_cast<int>(sealed.size()), kind.nType,
                                         pServer->GetOwnKeys() + kPkiPublicBlobArea, 7, FALSE));
        // The server must store the deciphered blob, as the session key below is enciphered with
        // it.
        ASSERT_TRUE(pServer->SetPeerPublicKey(clientKey.data(), nKey));
        EXPECT_EQ(std::memcmp(clientKey.data(), pClient->GetOwnKeys(), nBlob), 0);

        // The session key the server chose, enciphered for the client.
        const std::string session = "chosen by the server 0123456789";
        BYTE abSession[1024] = {};
        std::memcpy(abSession, session.data(), session.size());
        int nSession =
            pServer->PeerPublicEncrypt(abSession, static_cast<int>(session.size()), 1024);
        ASSERT_GT(nSession, 0);
        std::string sent = Carry(pServer, pClient, Str(abSession, nSession));
        ASSERT_TRUE(pClient->SetSessionKey(reinterpret_cast<const BYTE*>(sent.data()),
                                           static_cast<int>(sent.size())));
        // The server has the key in plain form, but SetSessionKey takes it only sealed for the
        // peer's own pair, so it seals a second copy for itself.
        ASSERT_TRUE(SetOwnSessionKey(pServer, session));

        // Bodies of every kind, alternately from each side: a 3-byte head
        // (compression, cipher, plain length) and the encoded body.
        int nTurn = 0;
        for (int nCompress : {SKEPZ_NONE, SKEPZ_ZLIB}) {
            for (int nKind : {SKEPB_PLAIN, SKEPB_SESSION, SKEPB_BLOWFISH, SKEPB_DES}) {
                CTestPeer* pFrom = nTurn % 2 == 0 ? pServer : pClient;
                CTestPeer* pTo = nTurn % 2 == 0 ? pClient : pServer;
                ++nTurn;
                // The lengths run from 3001 to 3008, so a body left from the turn before would not
                // pass for this one.
                Bytes plain = Text(3000 + static_cast<size_t>(nTurn));
                Bytes body = plain;
                body.resize(plain.size() + 256);
                int nZ = 0, nCipher = nKind, nOut = 0;
                ASSERT_TRUE(pFrom->EncodeBody(
                    body.data(), static_cast<int>(plain.size()), static_cast<int>(body.size()),
                    nCompress == SKEPZ_ZLIB ? SKEPF_COMPRESS : 0, &nZ, &nCipher, &nOut));
                const int nPlain = static_cast<int>(plain.size());
                std::string head = {static_cast<char>(nZ), static_cast<char>(nCipher),
                                    static_cast<char>(nPlain >> 8), static_cast<char>(nPlain)};
                std::string got = Carry(pFrom, pTo, head + Str(body.data(), nOut));
                ASSERT_EQ(got.size(), 4u + nOut);
                Bytes received(got.begin() + 4, got.end());
                // 3001 travels as 11 and 185 (11 * 256 + 185). The cast to BYTE keeps a byte above
                // 127 from turning negative where char is signed.
                int nGotPlain = (static_cast<BYTE>(got[2]) << 8) | static_cast<BYTE>(got[3]);
                // Unpacking happens in place and needs room for the plain text, which is longer
                // than the packed body that arrived.
                received.resize(plain.size() + 256);
                int nDecoded = 0;
                ASSERT_TRUE(pTo->DecodeBody(received.data(), nOut,
                                            static_cast<int>(received.size()), got[0], got[1],
                                            &nDecoded))
                    << nCompress << " " << nKind;
                // Unpacked Blowfish and DES bodies come back with their padding, 3003 bytes as
                // 3008 and 3004 as 3024, so the length from the head cuts them before the
                // comparison.
                ASSERT_GE(nDecoded, nGotPlain);
                received.resize(static_cast<size_t>(nGotPlain));
                EXPECT_EQ(received, plain) << nCompress << " " << nKind;
            }
        }
        // Ends this round's connection before the next one starts; the peer objects themselves
        // stay until TearDown.
        pClient->Close(SKEPE_SESSION, SKEPC_OK, nullptr, TRUE);
        pServer->Close(SKEPE_SESSION, SKEPC_OK, nullptr, TRUE);
    }
}

}  // namespace
