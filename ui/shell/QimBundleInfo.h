// What the program knows of itself at start-up: its short version and build
// number (build constants the program hands in) and where its packed home
// folder lies. A plain record; copied freely, any thread.
#pragma once

#include <cstdint>
#include <string>

struct QimBundleInfo {
    std::string shortVersion;  // "CFBundleShortVersionString", e.g. "1.0.3"
    int64_t buildVersion = 0;  // the integer value of "CFBundleVersion"
    std::string archivePath;   // the packed home folder, "home.zip" beside the program
};
