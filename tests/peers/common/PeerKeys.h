// Key pairs of the test peers, made with the public-key layer at test time
// and kept in a scratch folder so that a test binary makes them once: the
// root pair whose public blob the client trusts as "qim.pfx", and the
// server's pair of each key type and size. Nothing here is ever committed.
#pragma once

#include <string>

namespace peer {

// Blobs padded to the public-key layer's areas (1024 and 3072 bytes), which
// its readers may look through; nPublic is the stored size of the public blob.
struct KeyPair {
    int nType = 0;
    int nSizeIndex = 0;
    int nPublic = 0;
    std::string publicArea;
    std::string privateArea;
    std::string PublicBlob() const { return publicArea.substr(0, static_cast<size_t>(nPublic)); }
};

constexpr int kRootKeyType = 0;  // RSA; the client reads "*.pfx" files as such
// 512 bits, the type-0 default: clients refuse smaller type-0 public keys.
constexpr int kDefaultKeySizeIndex = 2;
constexpr int kSignHashType = 7;  // SHA-512

// "<folder>/<name>.pub" and ".pri" when they hold a pair of the type and
// size, else a new pair written there (owner-only). The folder ends with '/'.
bool LoadOrMakeKeyPair(const std::string& folder, const std::string& name, int nType,
                       int nSizeIndex, KeyPair* pPair);
// The certificate files of the root a client's "cert/" folder holds: the
// program's sessions name the root "QIM", its quote sessions "HQ", and the
// peers' hosts are all signed by the one root.
inline constexpr const char* kRootCertFiles[] = {"qim.pfx", "hq.pfx"};

// The root pair ("root") and the certificate files beside it, each holding
// its public blob.
bool LoadOrMakeRootKeys(const std::string& folder, KeyPair* pRoot);
// The root's signature of the data as the client checks it; empty on failure.
std::string SignByRoot(const KeyPair& root, const std::string& data);

}  // namespace peer
