// Canonical absolute paths for both path styles: "/" (bBackslash FALSE) and
// "\" with drive letters (bBackslash TRUE). "." components are dropped and
// ".." (or k dots: k - 1 levels) moves up, but never above the first
// component; a dots-only component at the very end is kept as a name.
// Components are trimmed of white space and empty ones dropped.
#pragma once

#include "base/sys/Types.h"

extern "C" {

// TRUE with the canonical path in the buffer (cut at size - 1; nothing is
// written for a NULL buffer or a size below 1); FALSE for a path that is not
// absolute in its style or climbs above its first component. A result
// beginning with two separators (a network path) begins with "\\"; a path
// that ended with the separator keeps one at its end.
BOOL clibCanonicalizePath(const char* pszPath, char* pszBuffer, int nSize, BOOL bBackslash);
// Makes the path in the buffer absolute against the base folder (which must
// end with the separator) and canonicalises it in place. Separators of the
// other style are turned first. With bBackslash a path beginning with one
// separator takes the base folder's drive. FALSE when no absolute path can
// be made.
BOOL clibMakeAbsolutePath(char* pszPath, int nSize, const char* pszBase, BOOL bBackslash);

}  // extern "C"
