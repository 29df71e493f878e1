// A string's bytes, embedded zeros included, for comparing with std::string.
#pragma once

#include <string>

#include "base/str/ClibStr.h"

inline std::string Bytes(const TClibStr& s) {
    return std::string(s.Str(), static_cast<size_t>(s.GetLength()));
}
