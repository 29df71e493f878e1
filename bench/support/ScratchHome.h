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

// The root certificates of a key folder ("qim.pfx") copied into the scratch
// home, where the engine reads its CertRoot paths from; the path to name.
inline std::string BenchHomeRoots(const std::string& keyFolder) {
    const std::string roots = std::string(BenchScratchHome()) + "roots/";
    std::error_code ec;
    std::filesystem::create_directories(roots, ec);
    std::filesystem::copy_file(keyFolder + "qim.pfx", roots + "qim.pfx",
                               std::filesystem::copy_options::overwrite_existing, ec);
    return "roots/";
}
