// A peer's key file as it lies on disk: the peer takes the key type and the
// size the header names (any other pair is refused before its blobs are
// read), loads the file and, when it takes the pair, uses it and saves it so
// that the saved file is the loaded one.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "crypto/pki/Pki.h"
#include "fuzz/net/transport/skep/SkepKeyFuzz.h"

namespace {

// Two files of this process below /tmp, removed at exit.
struct Files {
    Files() {
        char szDir[] = "/tmp/qim-keyfile-fuzz-XXXXXX";
        if (mkdtemp(szDir) == nullptr) abort();
        dir = szDir;
        input = dir + "/input.key";
        saved = dir + "/saved.key";
    }
    ~Files() {
        unlink(input.c_str());
        unlink(saved.c_str());
        rmdir(dir.c_str());
    }
    std::string dir, input, saved;
};

bool WriteFile(const std::string& path, const uint8_t* data, size_t size) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    bool bOk = size == 0 || write(fd, data, size) == static_cast<ssize_t>(size);
    return close(fd) == 0 && bOk;
}

std::string ReadFile(const std::string& path) {
    std::string text;
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return text;
    char ab[4096];
    ssize_t n;
    while ((n = read(fd, ab, sizeof(ab))) > 0)
        text.append(ab, static_cast<size_t>(n));
    close(fd);
    return text;
}

uint32_t Get32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static skepfuzz::Harness harness;
    static Files files;
    if (size > 8192) return 0;
    int nType = size >= 8 ? static_cast<int>(Get32(data + 4) % kPkiTypeCount) : 0;
    int nSize =
        size >= 12 ? PkiGetKeySizeIndex(nType, static_cast<int>(Get32(data + 8) & 0xFFFF)) : 0;
    if (nSize < 0) nSize = 0;
    CSkepPeer* pPeer = harness.pPeer;
    pPeer->SetSecurity(nType, static_cast<BYTE>(nSize), 0, 0, 0, 0, 0, nullptr);
    if (!WriteFile(files.input, data, size)) abort();
    if (!pPeer->LoadKeyFile(files.input.c_str())) {
        // Refused: no pair is left to use.
        BYTE ab[64] = {};
        if (pPeer->PrivateDecrypt(ab, sizeof(ab), sizeof(ab)) != -1) __builtin_trap();
        return 0;
    }
    // The pair passed a check with one random text: a damaged pair may pass
    // it and then fail on other texts, but only ever with -1.
    uint8_t abBuffer[2048] = "a text for the pair";
    int n = pPeer->OwnPublicEncrypt(abBuffer, 19, sizeof(abBuffer));
    if (n > static_cast<int>(sizeof(abBuffer))) __builtin_trap();
    if (n > 0 && pPeer->PrivateDecrypt(abBuffer, n, sizeof(abBuffer)) > n) __builtin_trap();
    // Saved, it is the file that was loaded, byte for byte.
    if (!pPeer->SaveKeyFile(files.saved.c_str()) ||
        ReadFile(files.saved) != std::string(reinterpret_cast<const char*>(data), size)) {
        __builtin_trap();
    }
    return 0;
}
