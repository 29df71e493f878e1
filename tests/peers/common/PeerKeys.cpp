/*
 * Keeps key pairs in files and signs with the root's. A pair is read back if its files have the
 * right sizes and its halves belong together, otherwise made anew and written; the caller's pair
 * is set once that has succeeded. The root's public blob is also copied to the certificate files.
 */
#include "tests/peers/common/PeerKeys.h"

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "crypto/pki/Pki.h"

namespace peer {

namespace {

constexpr int kSignatureCapacity = 4096;

// A file that cannot be opened reads as empty, which the size check in LoadOrMakeKeyPair takes as
// a pair still to be made.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

bool WriteOwnerOnly(const std::string& path, const std::string& data) {
    std::string temp = path + ".tmp";
    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    // A short write counts as failure, and the file under the final name then stays as it was. The
    // close comes first in the next condition so that it runs even after a failed write.
    bool bOk = write(fd, data.data(), data.size()) == static_cast<ssize_t>(data.size());
    bOk = close(fd) == 0 && bOk;
    // Renamed into place: a test binary's threads may read the pair meanwhile.
    return bOk && rename(temp.c_str(), path.c_str()) == 0;
}

}  // namespace

bool LoadOrMakeKeyPair(const std::string& folder, const std::string& name, int nType,
                       int nSizeIndex, KeyPair* pPair) {
    const int nPublic = PkiGetKeyBlobSize(nType, nSizeIndex, TRUE);
    const int nPrivate = PkiGetKeyBlobSize(nType, nSizeIndex, FALSE);
    // The blobs are copied into areas of fixed size, so both sizes must fit before a file is read.
    if (nPublic <= 0 || nPublic > kPkiPublicBlobArea || nPrivate <= 0 ||
        nPrivate > kPkiPrivateBlobArea) {
        return false;
    }
    KeyPair pair;
    pair.nType = nType;
    pair.nSizeIndex = nSizeIndex;
    pair.nPublic = nPublic;
    pair.publicArea.assign(kPkiPublicBlobArea, '\0');
    pair.privateArea.assign(kPkiPrivateBlobArea, '\0');
    auto* pPub = reinterpret_cast<BYTE*>(pair.publicArea.data());
    auto* pPri = reinterpret_cast<BYTE*>(pair.privateArea.data());

    const std::string pubPath = folder + name + ".pub", priPath = folder + name + ".pri";
    std::string pub = ReadFile(pubPath), pri = ReadFile(priPath);
    if (pub.size() == static_cast<size_t>(nPublic) && pri.size() == static_cast<size_t>(nPrivate)) {
        // As many bytes are replaced as are put in, so the area keeps its full padded length.
        pair.publicArea.replace(0, pub.size(), pub);
        pair.privateArea.replace(0, pri.size(), pri);
        if (PkiCheckKeyPair(nType, pPub, pPri)) {
            *pPair = std::move(pair);
            return true;
        }
    }
    // Reached when a file is absent, has another size or does not match its partner. The new pair
    // must pass the same check before it is written.
    if (PkiGenerateKeyPair(pPub, pPri, nType, nSizeIndex, FALSE, FALSE) != 0 ||
        !PkiCheckKeyPair(nType, pPub, pPri)) {
        return false;
    }
    // The two renames are separate steps. If only the private file gets replaced, it no longer
    // matches the old public one, and the next call makes a new pair.
    if (!WriteOwnerOnly(priPath, pair.privateArea.substr(0, static_cast<size_t>(nPrivate))) ||
        !WriteOwnerOnly(pubPath, pair.PublicBlob())) {
        return false;
    }
    *pPair = std::move(pair);
    return true;
}

bool LoadOrMakeRootKeys(const std::string& folder, KeyPair* pRoot) {
    if (!LoadOrMakeKeyPair(folder, "root", kRootKeyType, kDefaultKeySizeIndex, pRoot)) return false;
    for (const char* pszFile : kRootCertFiles) {
        // Written on every call, also for a pair that was loaded, so the certificates follow the
        // current root. A failure here returns false with *pRoot already set.
        if (!WriteOwnerOnly(folder + pszFile, pRoot->PublicBlob())) return false;
    }
    return true;
}

std::string SignByRoot(const KeyPair& root, const std::string& data) {
    std::string sign(kSignatureCapacity, '\0');
    // Room for the longest signature accepted; it is cut to the length returned.
    int n = PkiSignDigest(reinterpret_cast<const BYTE*>(data.data()), static_cast<int>(data.size()),
                          reinterpret_cast<BYTE*>(sign.data()), static_cast<int>(sign.size()),
                          root.nType, reinterpret_cast<const BYTE*>(root.privateArea.data()),
                          kSignHashType, FALSE);
    if (n <= 0) return {};
    sign.resize(static_cast<size_t>(n));
    return sign;
}

}  // namespace peer
