// Tests of paths that outside input builds (interface texts, server
// answers, package settings): whether a path stays below a folder, and
// whether a name is a plain file name. Any thread.
#pragma once

#include <string>

namespace qim::mobile {

// True when the absolute path, made canonical, lies strictly below the
// folder (also made canonical). Relative paths and paths that climb above
// the root never do. The test is on the text: links are not followed.
bool IsPathBelow(const char* pszPath, const char* pszFolder);
// True for a name that stays in its folder: not empty, "." or "..", and
// without "/" or "\\".
bool IsPlainFileName(const std::string& strName);

}  // namespace qim::mobile
