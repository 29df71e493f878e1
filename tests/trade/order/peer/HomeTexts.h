// The texts of every regular file under a folder (its sub-folders too), for
// the tests that look for a secret in the home.
#pragma once

#include <dirent.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

inline void ReadTree(const std::string& dir, std::vector<std::string>* pTexts) {
    DIR* p = opendir(dir.c_str());
    if (p == nullptr) return;
    while (dirent* e = readdir(p)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        const std::string path = dir + "/" + name;
        struct stat st {};
        if (lstat(path.c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            ReadTree(path, pTexts);
        } else if (S_ISREG(st.st_mode)) {
            std::ifstream in(path, std::ios::binary);
            std::stringstream ss;
            ss << in.rdbuf();
            pTexts->push_back(ss.str());
        }
    }
    closedir(p);
}
