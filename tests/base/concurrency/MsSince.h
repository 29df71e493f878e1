// Milliseconds passed on the steady clock, for the tests that wait on threads.
#pragma once

#include <chrono>
#include <cstdint>

inline int64_t MsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 start)
        .count();
}
