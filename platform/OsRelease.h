// The system's name and version (in place of the system version file): NAME
// and VERSION_ID of the os-release file, "etc/os-release" below the file
// root, else "usr/lib/os-release" there. The root is "/" unless a test
// points it at a scratch folder.
#pragma once

#include <string>

namespace platform {

struct OsRelease {
    std::string strName;       // NAME; "" when missing
    std::string strVersionId;  // VERSION_ID; "" when missing
};

// Both empty when neither file can be read. Any thread.
OsRelease ReadOsRelease();

// The entries of os-release text: KEY=value lines, the value bare or in
// single or double quotes (backslash escapes inside double quotes); blank
// lines, comments and lines without "=" are skipped.
OsRelease ParseOsRelease(const std::string& text);

// Sets the folder below which the files are looked for ("" puts back "/")
// and answers the one set before. For tests; any thread.
std::string SetOsReleaseRoot(const std::string& root);

}  // namespace platform
