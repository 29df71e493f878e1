// The per-user file store of the keychain (see Keychain.h).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>

#include "base/clib/AtomicFile.h"
#include "base/clib/FolderTree.h"
#include "base/clib/GlobalDirs.h"
#include "crypto/symmetric/Sha2.h"
#include "platform/desktop/KeychainStores.h"

namespace platform {

namespace {

constexpr char kFolderName[] = "keychain";
constexpr mode_t kFolderMode = 0700;
constexpr mode_t kFileMode = 0600;
constexpr size_t kReadChunk = 4096;

// The store's folder, made when missing; empty when it cannot be used: not
// a folder of ours (a link or another user's folder is never used).
std::string Folder() {
    const char* pszUsers = clibGetUsersDir();
    if (pszUsers == nullptr || pszUsers[0] == '\0') return std::string();
    std::string folder = pszUsers;
    if (folder.back() != '/') folder += '/';
    clibCreatePrivateDirectories(folder.c_str());
    // Without a final "/", which would make lstat follow a link.
    folder += kFolderName;
    if (mkdir(folder.c_str(), kFolderMode) != 0 && errno != EEXIST) return std::string();
    struct stat st;
    if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) {
        return std::string();
    }
    if ((st.st_mode & 07777) != kFolderMode && chmod(folder.c_str(), kFolderMode) != 0) {
        return std::string();
    }
    return folder + "/";
}

void AddField(Sha256Context* pContext, const std::string& text) {
    // Each text behind its length, so that no two keys give the same input.
    uint64_t nLength = text.size();
    BYTE length[8];
    for (int i = 0; i < 8; ++i)
        length[i] = static_cast<BYTE>(nLength >> (8 * i));
    Sha256Update(pContext, length, sizeof(length));
    Sha256Update(pContext, reinterpret_cast<const BYTE*>(text.data()), text.size());
}

std::string FileName(const KeychainItemKey& key) {
    Sha256Context context;
    Sha256Init(&context, false);
    AddField(&context, key.strClass);
    AddField(&context, key.strService);
    AddField(&context, key.strAccount);
    AddField(&context, key.strAccessGroup);
    BYTE digest[kSha256DigestSize];
    Sha256Final(&context, digest, false);
    static const char kHex[] = "0123456789abcdef";
    std::string name;
    for (BYTE b : digest) {
        name += kHex[b >> 4];
        name += kHex[b & 0x0F];
    }
    return name;
}

// What lstat finds at the path: nothing, one of our own files, or something
// that must not be touched.
enum class Entry { kMissing, kOurs, kForeign };

Entry Inspect(const std::string& path) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) return errno == ENOENT ? Entry::kMissing : Entry::kForeign;
    if (!S_ISREG(st.st_mode) || st.st_uid != geteuid()) return Entry::kForeign;
    return Entry::kOurs;
}

class CFileKeychain : public CKeychain {
public:
    KeychainStoreKind Kind() const override { return KeychainStoreKind::kFileStore; }

    KeychainStatus AddItem(const KeychainItemKey& key, std::string_view data) override {
        std::string folder = Folder();
        if (folder.empty()) return KeychainStatus::kFailure;
        std::string path = folder + FileName(key);
        if (Inspect(path) == Entry::kForeign) return KeychainStatus::kFailure;
        CAtomicFile file;
        if (!file.Create(path.c_str(), kFileMode, CAtomicFile::kReplaceLinks) ||
            !file.Write(data.data(), data.size()) || !file.Commit()) {
            return KeychainStatus::kFailure;
        }
        return KeychainStatus::kSuccess;
    }

    KeychainStatus CopyItem(const KeychainItemKey& key, std::string* pData) override {
        pData->clear();
        std::string folder = Folder();
        if (folder.empty()) return KeychainStatus::kFailure;
        std::string path = folder + FileName(key);
        int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            return errno == ENOENT ? KeychainStatus::kItemNotFound : KeychainStatus::kFailure;
        struct stat st;
        KeychainStatus eStatus = KeychainStatus::kSuccess;
        if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) {
            eStatus = KeychainStatus::kFailure;
        }
        char buffer[kReadChunk];
        while (eStatus == KeychainStatus::kSuccess) {
            ssize_t n = read(fd, buffer, sizeof(buffer));
            if (n > 0) {
                pData->append(buffer, static_cast<size_t>(n));
            } else if (n == 0) {
                break;
            } else if (errno != EINTR) {
                eStatus = KeychainStatus::kFailure;
            }
        }
        close(fd);
        if (eStatus != KeychainStatus::kSuccess) pData->clear();
        return eStatus;
    }

    KeychainStatus DeleteItem(const KeychainItemKey& key) override {
        std::string folder = Folder();
        if (folder.empty()) return KeychainStatus::kFailure;
        std::string path = folder + FileName(key);
        switch (Inspect(path)) {
            case Entry::kMissing:
                return KeychainStatus::kItemNotFound;
            case Entry::kForeign:
                return KeychainStatus::kFailure;
            case Entry::kOurs:
                break;
        }
        if (unlink(path.c_str()) != 0) {
            return errno == ENOENT ? KeychainStatus::kItemNotFound : KeychainStatus::kFailure;
        }
        return KeychainStatus::kSuccess;
    }
};

}  // namespace

std::unique_ptr<CKeychain> NewFileKeychain() {
    return std::make_unique<CFileKeychain>();
}

}  // namespace platform
