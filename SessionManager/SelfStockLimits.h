// The own stocks' limits when the configuration names none, and the name of
// their list file.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace qim::mobile {

constexpr int kDefaultMaxGroups = 150;
constexpr int kDefaultMaxItems = 800;

// The group list (120-byte records) in a user folder that ends in '/'.
constexpr char kBlockNewFileFmt[] = "%sblocknew.cfg";

inline std::string BlockNewPath(const std::string& folder) {
    std::vector<char> path(folder.size() + sizeof(kBlockNewFileFmt));
    std::snprintf(path.data(), path.size(), kBlockNewFileFmt, folder.c_str());
    return path.data();
}

}  // namespace qim::mobile
