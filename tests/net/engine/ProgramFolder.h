// What the program's folder holds (names, sizes, change times), to show
// that an engine wrote nothing there; and a per-user data folder of the
// test's own in place of the user's, with no registry folder set.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>

#include "base/clib/GlobalDirs.h"
#include "base/clib/PathFunc.h"

class ProgramFolder {
public:
    static std::string Path() {
        char szDir[MAX_PATH] = "";
        clibGetModuleDir(nullptr, szDir, sizeof(szDir));
        return szDir;
    }
    // Every entry (below the folder, fuzz and test outputs left aside by
    // name) with its size and change time.
    static std::map<std::string, std::string> Snapshot() {
        std::map<std::string, std::string> entries;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(Path(), ec)) {
            struct stat st;
            if (lstat(e.path().c_str(), &st) != 0) continue;
            entries[e.path().filename().string()] = std::to_string(st.st_size) + "@" +
                                                    std::to_string(st.st_ctim.tv_sec) + "." +
                                                    std::to_string(st.st_ctim.tv_nsec);
        }
        return entries;
    }
};

// Swaps the registry folder for none and the users' folder for a scratch one
// for the life of the object.
class EmptyHomeDirs {
public:
    explicit EmptyHomeDirs(const std::string& users)
        : m_registry(clibGetRegistryDir()), m_users(clibGetUsersDir()) {
        clibSetRegistryDir("");
        clibSetUsersDir(users.c_str());
    }
    ~EmptyHomeDirs() {
        clibSetRegistryDir(m_registry.c_str());
        clibSetUsersDir(m_users.c_str());
    }
    EmptyHomeDirs(const EmptyHomeDirs&) = delete;
    EmptyHomeDirs& operator=(const EmptyHomeDirs&) = delete;

private:
    std::string m_registry, m_users;
};
