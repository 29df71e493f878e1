// What several of clib's own files share; included by them only, so that
// nothing outside clib depends on it.
#pragma once

#include <sys/types.h>

#include "base/sys/Types.h"

// A space or a tab.
inline bool clibIsBlankOrTab(char c) {
    return c == ' ' || c == '\t';
}

// The hidden bit of clibSetFileAttributes.
inline constexpr DWORD kFileAttributeHidden = 2;

// Permission bits of a file only its owner reads and writes.
inline constexpr mode_t kOwnerOnlyFileMode = 0600;
