// Files of the fuzz targets: the input written as a file, and scratch folders
// (tests/support/ScratchDir.h) that go when the process ends.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "tests/support/ScratchDir.h"

namespace qimfuzz {

// Writes the input as the whole file; false when it cannot be written.
inline bool WriteInput(const std::string& path, const uint8_t* data, size_t size) {
    return ScratchDir::Write(path, std::string_view(reinterpret_cast<const char*>(data), size));
}

// A new scratch folder (with its final "/"), removed with all it holds when
// the process exits; "" when it cannot be made.
inline std::string MakeScratchFolder() {
    static std::deque<ScratchDir> s_folders;
    return s_folders.emplace_back().Path();
}

}  // namespace qimfuzz
