// The running executable's path (in place of the platform's executable-path
// query): read from /proc/self/exe.
#pragma once

#include <cstddef>
#include <string>

namespace platform {

// Writes the terminated path into pszBuffer; false when it does not fit or
// cannot be read (the buffer then holds an empty text).
bool GetExecutablePath(char* pszBuffer, size_t nSize);

// The folder of the running executable, without its final "/"; empty when
// the path cannot be read.
std::string GetExecutableFolder();

}  // namespace platform
