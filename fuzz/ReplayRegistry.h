// The replay programs' table of fuzz entries (fuzz/replay_main.cpp). In a
// replay build each target's LLVMFuzzerTestOneInput is compiled under a name
// of its own, which a small generated file registers under the target's name
// (qim_add_fuzzer in cmake/Qim.cmake).
#pragma once

#include <cstddef>
#include <cstdint>

using QimFuzzEntry = int (*)(const uint8_t* data, size_t size);

// Called during static initialisation; false when the name is taken.
bool QimFuzzRegister(const char* name, QimFuzzEntry fn);
