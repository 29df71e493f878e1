// The data folder's check at start-up: the packed home folder that ships
// with the program is unpacked into the cache root (QimUtil::GetUnZipPath)
// whenever the folder is not known to be current.
//
// The folder is current when "home/syscfg/version.plist" records the
// program's short version and build number, and the MD5 digests it records
// of the four files below still match them. Otherwise the archive is
// unpacked over the cache root (when only digests differ, the files whose
// digests differ are deleted first, so that a user's edits go) and the
// record is written anew. The record is written only after every entry of
// the archive was extracted, and the old one is removed before unpacking
// starts: a missing, short or damaged archive, or a crash while unpacking,
// leaves no record, so the next start unpacks again.
//
// Records and digests:
//   CFBundleShortVersionString  text
//   CFBundleVersion             number
//   md5_hqconfig                home/syscfg/UIConfig.xml
//   md5_domain2                 home/config/domaincol2.xml
//   md5_hqzone2                 home/config/hqzoneinfo2.xml
//   md5_syscfg                  home/syscfg.json
// A digest is the lower-case hex MD5 of the whole file, or the empty text
// when the file cannot be read (SessionMgrBridge::GetMd5Str).
//
// Threads: Check is meant for a background thread; it touches files only,
// no interface object and no shared state, so any thread may call any of
// these. Two checks of the same cache root at once are not coordinated.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "ui/shell/QimBundleInfo.h"

enum class QimDataFolderResult {
    kCurrent,       // nothing was written
    kUnpacked,      // the archive was unpacked and the record written
    kUnpackFailed,  // the archive could not be unpacked whole; no record
};

// The version record as read. A missing version stays empty; a missing
// digest reads as "null", which no digest equals.
struct QimVersionRecord {
    std::optional<std::string> shortVersion;
    std::optional<int64_t> buildVersion;
    std::string md5Hqconfig;
    std::string md5Domain2;
    std::string md5Hqzone2;
    std::string md5Syscfg;
};

class QimDataFolder {
public:
    QimDataFolder() = delete;

    // The record's path below a cache root (a final "/" is added when
    // missing).
    static std::string VersionRecordPath(const std::string& cacheRoot);
    // "home.zip" in the running program's folder; empty when the program's
    // path cannot be read.
    static std::string DefaultArchivePath();

    // Checks the data folder below cacheRoot against the bundle and unpacks
    // bundle.archivePath there when it is not current (see above). A failed
    // unpacking writes one line to the log file.
    static QimDataFolderResult Check(const QimBundleInfo& bundle, const std::string& cacheRoot);

    // Reads the record at the path. False (and *pRecord as a default
    // record) when the file is missing, unreadable, larger than
    // kMaxRecordBytes, or holds no property-list dictionary. A build number
    // stored as a text counts by its leading decimal integer.
    static bool ReadVersionRecord(const std::string& path, QimVersionRecord* pRecord);
    // Writes the record atomically over the path (CAtomicFile, without a
    // flush to disk); a missing version is left out. False when it cannot
    // be written.
    static bool WriteVersionRecord(const std::string& path, const QimVersionRecord& record);

    static constexpr size_t kMaxRecordBytes = 1 << 20;
};
