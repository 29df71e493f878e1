// A scratch folder below /tmp for one test, removed with everything in it
// (links are removed, never followed) when the object goes.
#pragma once

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

class ScratchDir {
public:
    ScratchDir() {
        std::string name = Root() + "qim-test-XXXXXX";
        if (mkdtemp(name.data()) != nullptr) m_path = name + "/";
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

    static bool Write(const std::string& path, std::string_view data) {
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

    // The folder below which the death-test children of process parent make
    // theirs: such a child runs its case again and is stopped, never
    // running the destructors that would remove its folders, so the parent
    // removes this one when its run ends.
    static std::string DeathChildRoot(pid_t parent) {
        return "/tmp/qim-death-" + std::to_string(parent) + "/";
    }

private:
    // "/tmp/", or in a death-test child its parent's DeathChildRoot (when
    // that is a folder of this user's, not a link). A child of the "fast"
    // style is forked, not started again: it is told by its process id.
    static std::string Root() {
        if (getpid() != kStartPid) return ChildRoot(kStartPid);
        static const std::string root = [] {
            const std::string args = Read("/proc/self/cmdline");
            if (args.find("--gtest_internal_run_death_test") == std::string::npos)
                return std::string("/tmp/");
            return ChildRoot(getppid());
        }();
        return root;
    }
    static std::string ChildRoot(pid_t parent) {
        // Open to all with the sticky bit, as /tmp: a child may change its
        // user before it makes a folder.
        const std::string dir = DeathChildRoot(parent);
        if (mkdir(dir.c_str(), 0700) == 0) chmod(dir.c_str(), 01777);
        struct stat st;
        if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid() ||
            (st.st_mode & 07777) != 01777)
            return "/tmp/";
        return dir;
    }
    // The process that ran the binary's static initialisation.
    static inline const pid_t kStartPid = getpid();

    std::string m_path;
};
