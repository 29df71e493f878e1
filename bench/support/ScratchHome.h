// The engine home of a benchmark: a scratch folder below /tmp, removed with
// everything in it when the program ends, so that a run writes nothing
// beside the program or into the user's own data folder.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

inline const char* BenchScratchHome() {
    struct Home {
        Home() {
            char szTemplate[] = "/tmp/qim-bench-XXXXXX";
            if (mkdtemp(szTemplate) != nullptr) path = std::string(szTemplate) + "/";
        }
        ~Home() {
            std::error_code ec;
            if (!path.empty()) std::filesystem::remove_all(path, ec);
        }
        std::string path;
    };
    static Home s_home;
    return s_home.path.c_str();
}

// The scratch folder as the user's home and data home of the process (the
// program's home then lies below it); its path.
inline std::string UseBenchScratchHome() {
    const std::string home = BenchScratchHome();
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    setenv("HOME", home.c_str(), 1);
    return home;
}
