// The anchors' durable replace of a file: the bytes written to a temporary
// file beside it, flushed to the disk, then renamed over it.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

inline bool DurableWrite(const std::string& path, const void* pBytes, size_t nBytes) {
    const std::string temp = path + ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    bool bOk = ::write(fd, pBytes, nBytes) == static_cast<ssize_t>(nBytes) && ::fsync(fd) == 0;
    bOk = ::close(fd) == 0 && bOk;
    return bOk && std::rename(temp.c_str(), path.c_str()) == 0;
}
