// The user's data folder (in place of the system-wide "/var/", which a normal
// user cannot write): the XDG data folder of the user who runs the process.
#pragma once

#include <cstddef>

namespace platform {

// Writes "$XDG_DATA_HOME/" when that variable holds an absolute path, else
// "$HOME/.local/share/" (the home from the password database when HOME is
// unset), always with a final "/". False (empty buffer) when neither is known
// or the text does not fit.
bool GetUserDataDir(char* pszBuffer, size_t nSize);

}  // namespace platform
