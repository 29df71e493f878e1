// Files that hold secrets (private keys, key records) kept readable and
// writable by their owner alone.
#pragma once

#include "base/sys/Types.h"

// Clears the group and other permission bits of the regular file at the
// path; a link at the path is not followed. FALSE when the file is missing,
// not a regular file, or cannot be changed.
BOOL KeepFileToOwner(const char* pszPath);
