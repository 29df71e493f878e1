// Files laid out under a scratch root, the folders on the way made first.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "tests/support/ScratchDir.h"

inline void Put(const ScratchDir& root, const std::string& relative, const std::string& text) {
    std::string path = root.Path();
    size_t nStart = 0;
    size_t nSlash;
    while ((nSlash = relative.find('/', nStart)) != std::string::npos) {
        mkdir((path + relative.substr(0, nSlash)).c_str(), 0755);
        nStart = nSlash + 1;
    }
    ASSERT_TRUE(ScratchDir::Write(path + relative, text));
}
