// The scratch data and home folder of the quote hub's fuzz targets: made
// once per run under /tmp, named by the target, removed at exit.
#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace hubfuzz {

// Points XDG_DATA_HOME and HOME (the documents folder, where the user
// formula file lies) at a new folder "/tmp/qim-fuzz-<name>-XXXXXX".
inline void UseScratchHome(const char* pszName) {
    static std::string s_root;
    std::string pattern = std::string("/tmp/qim-fuzz-") + pszName + "-XXXXXX";
    const char* psz = mkdtemp(pattern.data());
    s_root = psz != nullptr ? psz : std::string("/tmp/qim-fuzz-") + pszName;
    setenv("XDG_DATA_HOME", s_root.c_str(), 1);
    setenv("HOME", s_root.c_str(), 1);
    std::atexit([] {
        std::error_code error;
        std::filesystem::remove_all(s_root, error);
    });
}

}  // namespace hubfuzz
