// The trade core's file access: whole small files read with a size limit,
// and files written whole through an atomic replacement.
#pragma once

#include <sys/types.h>
#include <cstddef>
#include <string>

// False when the file cannot be read or is larger than nLimit bytes.
bool ReadJyFile(const std::string& path, size_t nLimit, std::string* pText);
// Replaces the file atomically with the bytes (a new file gets nMode).
bool WriteJyFile(const std::string& path, const std::string& bytes, mode_t nMode);
