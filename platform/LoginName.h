// The login name of the session that runs the process (in place of the
// platform's session login name, which every process has there).
#pragma once

#include <cstddef>

namespace platform {

// Writes the terminated login name into pszBuffer. Processes without a
// controlling terminal have no utmp login here, so the name of the real user
// from the password database stands in. False (empty buffer) when neither is
// known or the name does not fit.
bool GetLoginName(char* pszBuffer, size_t nSize);

}  // namespace platform
