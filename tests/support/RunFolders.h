// The folders of the identifiers and the account data
// (base/clib/GlobalDirs.h) for a test binary's whole run: a scratch folder
// of the run, removed when the object goes. The process fixes them on first
// use, otherwise from whatever scratch home the first test to reach them had
// set, and later tests would make that folder again after its test removed
// it. Made in main, before any test.
#pragma once

#include <string>

#include "base/clib/GlobalDirs.h"
#include "tests/support/ScratchDir.h"

class RunFolders {
public:
    RunFolders() {
        clibSetSharedDir((m_dir / "shared/").c_str());
        clibSetUsersDir((m_dir / "users/").c_str());
    }
    // A path below the run's folder.
    std::string operator/(const std::string& name) const { return m_dir / name; }

private:
    ScratchDir m_dir;
};
