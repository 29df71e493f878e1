// Whether a file may be trusted as code or as a key: it lies in a given
// folder or below it, and neither the file nor any folder on the way from
// that folder down to it may be written by anyone but its owner (the
// running user or root). Used before loading libraries and reading keys.
#pragma once

namespace platform {

// True when the path (relative paths from the folder; none may hold "..")
// names such a regular file; its resolved path goes into pszResolved
// (PATH_MAX bytes). Any thread.
bool IsTrustedFile(const char* pszPath, const char* pszFolder, char* pszResolved);

}  // namespace platform
