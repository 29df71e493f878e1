// The texts of the log files a test reads for what must never be logged:
// every file below a folder, and every file the process holds open in a
// "log" folder (the engine's log stays where the process first started it).
#pragma once

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/support/ScratchDir.h"

// Every file below the folder, read whole.
inline void ReadLogFolder(const std::string& dir, std::string* pText, int* pnFiles) {
    DIR* d = opendir(dir.c_str());
    if (d == nullptr) return;
    while (dirent* e = readdir(d)) {
        const std::string n = e->d_name;
        if (n == "." || n == "..") continue;
        const std::string path = dir + n;
        struct stat st;
        if (stat(path.c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            ReadLogFolder(path + "/", pText, pnFiles);
        } else {
            *pText += ScratchDir::Read(path);
            ++*pnFiles;
        }
    }
    closedir(d);
}

// Every file the process holds open in a "log" folder (deleted ones too).
inline void ReadOpenLogs(std::string* pText) {
    DIR* d = opendir("/proc/self/fd");
    if (d == nullptr) return;
    std::vector<std::string> fds;
    while (dirent* e = readdir(d)) {
        if (e->d_name[0] != '.') fds.emplace_back(e->d_name);
    }
    closedir(d);
    for (const std::string& fd : fds) {
        char szTarget[4096];
        const std::string link = "/proc/self/fd/" + fd;
        const ssize_t n = readlink(link.c_str(), szTarget, sizeof(szTarget) - 1);
        if (n <= 0) continue;
        szTarget[n] = '\0';
        if (std::strstr(szTarget, "/log/") == nullptr) continue;
        *pText += ScratchDir::Read(link);
    }
}
