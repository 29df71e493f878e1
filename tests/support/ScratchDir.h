// A scratch folder below /tmp for one test, removed with everything in it
// (links are removed, never followed) when the object goes.
#pragma once

#include <stdlib.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <string>

class ScratchDir {
public:
    ScratchDir() {
        char szTemplate[] = "/tmp/qim-test-XXXXXX";
        if (mkdtemp(szTemplate) != nullptr) m_path = std::string(szTemplate) + "/";
    }
    ~ScratchDir() {
        std::error_code ec;
        if (!m_path.empty()) std::filesystem::remove_all(m_path, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    // The folder with its final "/"; empty when it could not be made.
    const std::string& Path() const { return m_path; }
    std::string operator/(const std::string& name) const { return m_path + name; }

    static bool Write(const std::string& path, const std::string& data) {
        FILE* fp = std::fopen(path.c_str(), "wb");
        if (fp == nullptr) return false;
        bool bOk = std::fwrite(data.data(), 1, data.size(), fp) == data.size();
        return std::fclose(fp) == 0 && bOk;
    }
    static std::string Read(const std::string& path) {
        std::string data;
        FILE* fp = std::fopen(path.c_str(), "rb");
        if (fp == nullptr) return data;
        char buf[65536];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof(buf), fp)) > 0)
            data.append(buf, n);
        std::fclose(fp);
        return data;
    }
    // Whether the path itself exists (a dangling link counts).
    static bool Exists(const std::string& path) {
        struct stat st;
        return lstat(path.c_str(), &st) == 0;
    }

private:
    std::string m_path;
};
