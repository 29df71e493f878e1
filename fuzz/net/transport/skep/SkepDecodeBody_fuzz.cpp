// Packet bodies as they arrive: a peer with a session key, Blowfish and
// triple-DES keys decodes the body by the kinds the input names, and must
// stay inside the body's capacity. Kinds the peer can send are also encoded
// and decoded again, which must give the body back.
//
// Input: compression kind, cipher kind, a settings byte (digest switches in
// bits 0 and 1, the session cipher type in the rest), a capacity byte (room
// beyond the body), then the body.
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/net/transport/skep/SkepKeyFuzz.h"

namespace {

constexpr int kHashSha256 = 5;
constexpr char kSessionKey[] = "session key of the fuzz target";

// The peer with its keys: an own pair (RSA of 128 bits, quick to make) and
// the session key sealed for itself.
skepfuzz::Harness& Keyed() {
    static skepfuzz::Harness harness;
    static bool s_bKeyed = false;
    if (!s_bKeyed) {
        CSkepPeer* pPeer = harness.pPeer;
        if (!pPeer->SetSecurity(1, 0, 10, 0, 0, 0, kHashSha256, nullptr) ||
            !pPeer->GenerateKeyPair()) {
            abort();
        }
        BYTE ab[256] = {};
        std::memcpy(ab, kSessionKey, sizeof(kSessionKey) - 1);
        int n = pPeer->OwnPublicEncrypt(ab, sizeof(kSessionKey) - 1, sizeof(ab));
        if (n <= 0 || !pPeer->SetSessionKey(ab, n)) abort();
        pPeer->SetBlowfishKey("blowfish key of the fuzz target");
        pPeer->SetDesKey("des key of the fuzz target", 3);
        s_bKeyed = true;
    }
    return harness;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4 || size > (1u << 20)) return 0;
    CSkepPeer* pPeer = Keyed().pPeer;
    const int nCompress = data[0];
    const int nCipher = data[1];
    const BYTE bSettings = data[2];
    const int nLength = static_cast<int>(size - 4);
    const int nCapacity = nLength + data[3] * 64;
    pPeer->SetSecurity(1, 0, static_cast<BYTE>((bSettings >> 2) % 11), 0, bSettings & 1,
                       (bSettings >> 1) & 1, kHashSha256, nullptr);

    std::vector<BYTE> body(static_cast<size_t>(nCapacity) + 1, 0xEE);
    std::memcpy(body.data(), data + 4, static_cast<size_t>(nLength));
    int nOut = -1;
    if (pPeer->DecodeBody(body.data(), nLength, nCapacity, nCompress, nCipher, &nOut) &&
        (nOut < 0 || nOut > nCapacity)) {
        __builtin_trap();
    }
    if (body[static_cast<size_t>(nCapacity)] != 0xEE) __builtin_trap();

    // The body sent with the kinds: it comes back as it was.
    if (nCompress != 0 && nCompress != 3) return 0;
    if (nCipher < 0 || nCipher > 3) return 0;
    std::vector<BYTE> sent(static_cast<size_t>(nLength) * 2 + 256);
    std::memcpy(sent.data(), data + 4, static_cast<size_t>(nLength));
    int nZ = -1, nKind = nCipher, nSent = 0;
    const int nRoom = static_cast<int>(sent.size());
    if (!pPeer->EncodeBody(sent.data(), nLength, nRoom, nCompress == 3 ? SKEPF_COMPRESS : 0, &nZ,
                           &nKind, &nSent)) {
        return 0;  // the body did not fit when compressed
    }
    int nBack = 0;
    if (!pPeer->DecodeBody(sent.data(), nSent, nRoom, nZ, nKind, &nBack) || nBack < nLength ||
        std::memcmp(sent.data(), data + 4, static_cast<size_t>(nLength)) != 0) {
        __builtin_trap();
    }
    return 0;
}
