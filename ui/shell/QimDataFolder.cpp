#include "ui/shell/QimDataFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "SessionManager/bridge/SessionMgrBridge.h"
#include "base/clib/AtomicFile.h"
#include "base/clib/FolderTree.h"
#include "base/clib/LogFile.h"
#include "base/clib/Unzip.h"
#include "platform/ExecutablePath.h"
#include "platform/Value.h"
#include "platform/desktop/PropertyList.h"

namespace {

using platform::CValue;
using platform::ValueKind;

constexpr char kRecordFile[] = "home/syscfg/version.plist";
constexpr char kRecordFolder[] = "home/syscfg";
constexpr char kArchiveName[] = "home.zip";
constexpr char kMissingDigest[] = "null";

constexpr char kShortVersionKey[] = "CFBundleShortVersionString";
constexpr char kBuildVersionKey[] = "CFBundleVersion";

// The four digested files, by record key, below the cache root.
struct DigestedFile {
    const char* pszKey;
    const char* pszPath;
    std::string QimVersionRecord::*pDigest;
};
constexpr DigestedFile kDigestedFiles[] = {
    {"md5_hqconfig", "home/syscfg/UIConfig.xml", &QimVersionRecord::md5Hqconfig},
    {"md5_domain2", "home/config/domaincol2.xml", &QimVersionRecord::md5Domain2},
    {"md5_hqzone2", "home/config/hqzoneinfo2.xml", &QimVersionRecord::md5Hqzone2},
    {"md5_syscfg", "home/syscfg.json", &QimVersionRecord::md5Syscfg},
};

std::string WithSlash(const std::string& folder) {
    if (!folder.empty() && folder.back() != '/') return folder + "/";
    return folder;
}

// The whole file when it is a regular file of at most nLimit bytes. The
// size fstat gives is all that is read: the record is small and written by
// rename, so it does not grow while it is read.
bool FolderReadSmallFile(const std::string& path, size_t nLimit, std::string* pText) {
    pText->clear();
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    bool bOk = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
               static_cast<unsigned long long>(st.st_size) <= nLimit;
    if (bOk) {
        pText->resize(static_cast<size_t>(st.st_size));
        size_t nRead = 0;
        while (nRead < pText->size()) {
            ssize_t n = read(fd, pText->data() + nRead, pText->size() - nRead);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            nRead += static_cast<size_t>(n);
        }
        // A file cut while it was read reads as damaged.
        bOk = nRead == pText->size();
        if (!bOk) pText->clear();
    }
    close(fd);
    return bOk;
}

// The leading decimal integer of a text (spaces and a sign allowed before
// it), 0 when there is none; clamped to the 64-bit range.
int64_t LeadingInteger(const std::string& text) {
    return static_cast<int64_t>(std::strtoll(text.c_str(), nullptr, 10));
}

std::optional<int64_t> BuildVersionOf(const CValue& value) {
    switch (value.Kind()) {
        case ValueKind::kInteger:
        case ValueKind::kReal:
        case ValueKind::kBool:
            return value.AsInteger();
        case ValueKind::kText:
            return LeadingInteger(value.AsText());
        default:
            return std::nullopt;
    }
}

void ComputeDigests(const std::string& root, QimVersionRecord* pRecord) {
    for (const DigestedFile& file : kDigestedFiles)
        pRecord->*file.pDigest = qim::bridge::SessionMgrBridge::GetMd5Str(root + file.pszPath);
}

bool SameVersions(const QimVersionRecord& stored, const QimBundleInfo& bundle) {
    return stored.shortVersion == bundle.shortVersion && stored.buildVersion == bundle.buildVersion;
}

}  // namespace

std::string QimDataFolder::VersionRecordPath(const std::string& cacheRoot) {
    return WithSlash(cacheRoot) + kRecordFile;
}

std::string QimDataFolder::DefaultArchivePath() {
    const std::string folder = platform::GetExecutableFolder();
    return folder.empty() ? std::string() : folder + "/" + kArchiveName;
}

bool QimDataFolder::ReadVersionRecord(const std::string& path, QimVersionRecord* pRecord) {
    *pRecord = QimVersionRecord();
    for (const DigestedFile& file : kDigestedFiles)
        pRecord->*file.pDigest = kMissingDigest;
    std::string text;
    CValue root;
    if (!FolderReadSmallFile(path, kMaxRecordBytes, &text) ||
        !platform::ReadPropertyList(text, &root) || !root.IsDictionary()) {
        return false;
    }
    const CValue* pShort = root.Find(kShortVersionKey);
    if (pShort != nullptr && pShort->Kind() == ValueKind::kText)
        pRecord->shortVersion = pShort->AsText();
    if (const CValue* pBuild = root.Find(kBuildVersionKey); pBuild != nullptr)
        pRecord->buildVersion = BuildVersionOf(*pBuild);
    for (const DigestedFile& file : kDigestedFiles) {
        const CValue* pDigest = root.Find(file.pszKey);
        if (pDigest != nullptr && pDigest->Kind() == ValueKind::kText)
            pRecord->*file.pDigest = pDigest->AsText();
    }
    return true;
}

bool QimDataFolder::WriteVersionRecord(const std::string& path, const QimVersionRecord& record) {
    CValue root = CValue::Dictionary();
    if (record.shortVersion) root.Set(kShortVersionKey, CValue::Text(*record.shortVersion));
    if (record.buildVersion) root.Set(kBuildVersionKey, CValue::Integer(*record.buildVersion));
    for (const DigestedFile& file : kDigestedFiles)
        root.Set(file.pszKey, CValue::Text(record.*file.pDigest));
    std::string text;
    if (!platform::WritePropertyList(root, &text)) return false;
    CAtomicFile file;
    // A record lost in a crash reads as none, and the next start unpacks
    // again: not worth a flush to disk.
    file.SetFlushToDisk(false);
    return file.Create(path.c_str(), 0644) && file.Write(text.data(), text.size()) && file.Commit();
}

QimDataFolderResult QimDataFolder::Check(const QimBundleInfo& bundle,
                                         const std::string& cacheRoot) {
    const std::string root = WithSlash(cacheRoot);
    const std::string recordPath = root + kRecordFile;
    if (root.empty()) {
        clibLogFile("data folder: no cache folder; the archive was not unpacked\n");
        return QimDataFolderResult::kUnpackFailed;
    }

    QimVersionRecord stored;
    const bool bHasRecord = ReadVersionRecord(recordPath, &stored);
    // With other versions the archive overwrites in place and the digests
    // are not needed; with the same ones only the user's changes go.
    if (bHasRecord && SameVersions(stored, bundle)) {
        QimVersionRecord now;
        ComputeDigests(root, &now);
        bool bSameDigests = true;
        for (const DigestedFile& file : kDigestedFiles)
            bSameDigests = bSameDigests && stored.*file.pDigest == now.*file.pDigest;
        if (bSameDigests) return QimDataFolderResult::kCurrent;
        for (const DigestedFile& file : kDigestedFiles) {
            if (stored.*file.pDigest != now.*file.pDigest) unlink((root + file.pszPath).c_str());
        }
    }

    // Without a record an interrupted or failed unpacking is never taken as
    // current by the next start.
    unlink(recordPath.c_str());
    clibCreateDirectories(root.c_str());
    if (!clibUnzipToFolder(bundle.archivePath.c_str(), root.c_str())) {
        clibLogFile(
            "data folder: %s could not be unpacked whole into %s; no version record written\n",
            bundle.archivePath.c_str(), root.c_str());
        return QimDataFolderResult::kUnpackFailed;
    }

    QimVersionRecord record;
    record.shortVersion = bundle.shortVersion;
    record.buildVersion = bundle.buildVersion;
    ComputeDigests(root, &record);
    clibCreateDirectories((root + kRecordFolder).c_str());
    if (!WriteVersionRecord(recordPath, record)) {
        // The folder is unpacked all the same; the next start unpacks again.
        clibLogFile("data folder: the version record %s could not be written\n",
                    recordPath.c_str());
    }
    return QimDataFolderResult::kUnpacked;
}
