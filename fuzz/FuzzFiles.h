// Files of the fuzz targets: the input written as a file, and scratch folders
// that go when the process ends.
#pragma once

#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace qimfuzz {

// Writes the input as the whole file; false when it cannot be written.
inline bool WriteInput(const std::string& path, const uint8_t* data, size_t size) {
    FILE* fp = std::fopen(path.c_str(), "wb");
    if (fp == nullptr) return false;
    const bool bOk = size == 0 || std::fwrite(data, 1, size, fp) == size;
    return std::fclose(fp) == 0 && bOk;
}

// A new folder "/tmp/<prefix>-XXXXXX/" (with the slash), removed with all it
// holds when the process exits; "" when it cannot be made.
inline std::string MakeScratchFolder(const char* prefix) {
    struct Folders {
        std::vector<std::string> paths;
        ~Folders() {
            for (const std::string& path : paths) {
                std::error_code ec;
                std::filesystem::remove_all(path, ec);
            }
        }
    };
    static Folders s_folders;
    std::string path = std::string("/tmp/") + prefix + "-XXXXXX";
    if (mkdtemp(path.data()) == nullptr) return "";
    s_folders.paths.push_back(path);
    return path + "/";
}

}  // namespace qimfuzz
