// A scratch home folder for the fuzz targets whose readers take their file
// from the home folder: made once per process below /tmp, its path set as
// the data home, so that every input is written where the reader looks.
#pragma once

#include <stdlib.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "fuzz/FuzzFiles.h"
#include "ui/util/QimUtil.h"

// Writes the bytes as the file at the path below the home folder; false when
// it cannot be written.
inline bool WriteFuzzHomeFile(const std::string& relative, std::string_view bytes) {
    static const std::string home = [] {
        const std::string dir = qimfuzz::MakeScratchFolder();
        setenv("XDG_DATA_HOME", !dir.empty() ? dir.c_str() : "/nonexistent-qim-fuzz", 1);
        return QimUtil::GetHomePath();
    }();
    const std::string path = home + relative;
    QimUtil::CreatePath(path.substr(0, path.rfind('/')));
    FILE* fp = std::fopen(path.c_str(), "wb");
    if (fp == nullptr) return false;
    const bool bWritten = std::fwrite(bytes.data(), 1, bytes.size(), fp) == bytes.size();
    return std::fclose(fp) == 0 && bWritten;
}
