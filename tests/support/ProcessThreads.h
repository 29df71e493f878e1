// The threads of this process, counted from /proc/self/task. A component
// that stops its threads when it goes shows it so: the count is back to
// what it was before the component started.
#pragma once

#include <dirent.h>

#include <chrono>
#include <thread>

inline int ProcessThreadCount() {
    DIR* pDir = opendir("/proc/self/task");
    if (pDir == nullptr) return -1;
    int n = 0;
    while (const dirent* pEntry = readdir(pDir))
        if (pEntry->d_name[0] != '.') ++n;
    closedir(pDir);
    return n;
}

// The count once it is nExpected, or the last count after ten seconds.
inline int WaitForThreadCount(int nExpected) {
    int n = ProcessThreadCount();
    for (int i = 0; i < 1000 && n != nExpected; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        n = ProcessThreadCount();
    }
    return n;
}
