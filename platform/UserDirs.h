// The user's documents folder (in place of the platform's search for the
// documents directory of the user domain). Read from the environment and
// the user's folder settings on every call, so that a change (or a test
// pointing them at a scratch folder) takes effect at once.
#pragma once

#include <string>

namespace platform {

// XDG_DOCUMENTS_DIR of "user-dirs.dirs" in $XDG_CONFIG_HOME (when that is
// absolute, else "$HOME/.config"), with "$HOME" expanded; else
// "$HOME/Documents". Always with a final "/". Empty when no home folder is
// known (HOME unset or relative and none in the password database).
std::string GetUserDocumentsDir();

}  // namespace platform
