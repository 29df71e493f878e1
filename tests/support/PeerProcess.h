// Starts a test peer (a program under tests/peers/) as a child process,
// reads the ports it prints on its first output line, hands it commands
// when it takes them, and stops it by closing its standard input when the
// object goes (killing it only when it does not end within a few seconds).
// A program that prints other lines too is started filtered: only the lines
// with its prefix are read.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

class PeerProcess {
public:
    PeerProcess() = default;
    ~PeerProcess() { Stop(); }
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    // Starts the program with the arguments; false when it cannot be started
    // or prints no port within a minute.
    bool Start(const std::string& path, const std::vector<std::string>& args = {}) {
        if (!Spawn(path, args, environ)) return false;
        // A peer built with a sanitizer may take long to load its keys on a
        // loaded machine: its first line gets the longer wait.
        std::string line;
        m_nWaitMs = kStartWaitMs;
        const bool bReady = ReadLine(&line);
        m_nWaitMs = kReplyWaitMs;
        if (!bReady) {
            Stop();
            return false;
        }
        std::istringstream in(line);
        int nPort;
        while (in >> nPort)
            m_ports.push_back(nPort);
        return !m_ports.empty();
    }
    // Starts a program that prints more than its replies: only the lines
    // beginning with the prefix are read, and the first of them must be the
    // ready line. The environment gets the extra "NAME=value" entries.
    bool StartFiltered(const std::string& path, const std::vector<std::string>& args,
                       const std::vector<std::string>& extraEnv, const std::string& prefix,
                       const std::string& ready) {
        std::vector<std::string> env(extraEnv);
        for (char** p = environ; *p != nullptr; ++p) {
            // A test binary started again for one case runs that case
            // whichever shard of the cases its parent runs.
            std::string_view entry(*p);
            if (entry.starts_with("GTEST_SHARD_INDEX=") ||
                entry.starts_with("GTEST_TOTAL_SHARDS=") ||
                entry.starts_with("GTEST_SHARD_STATUS_FILE="))
                continue;
            env.emplace_back(*p);
        }
        std::vector<char*> envp;
        for (std::string& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        m_prefix = prefix;
        m_nWaitMs = kFilteredWaitMs;
        if (!Spawn(path, args, envp.data())) return false;
        std::string line;
        if (!ReadLine(&line) || line != ready) {
            Stop();
            return false;
        }
        return true;
    }

    // Writes one command line to a peer that takes commands and gives its
    // one-line reply; false when the peer is gone or silent for ten seconds.
    bool Command(const std::string& line, std::string* pReply) {
        pReply->clear();
        // A peer that died must fail the test, not end the test binary.
        static const bool s_bNoPipeSignal = std::signal(SIGPIPE, SIG_IGN) != SIG_ERR;
        (void)s_bNoPipeSignal;
        const std::string text = line + "\n";
        for (size_t nDone = 0; nDone < text.size();) {
            ssize_t n = m_fdIn >= 0 ? write(m_fdIn, text.data() + nDone, text.size() - nDone) : -1;
            if (n <= 0) return false;
            nDone += static_cast<size_t>(n);
        }
        return ReadLine(pReply);
    }

    unsigned short Port(size_t nIndex = 0) const {
        return nIndex < m_ports.size() ? static_cast<unsigned short>(m_ports[nIndex]) : 0;
    }

    // Closes the peer's input and waits for it to end.
    void Stop() {
        if (m_fdIn >= 0) close(m_fdIn);
        m_fdIn = -1;
        if (m_pid > 0) {
            int nStatus;
            for (int i = 0; i < 500 && waitpid(m_pid, &nStatus, WNOHANG) == 0; ++i) {
                struct timespec ts = {0, 10 * 1000 * 1000};
                nanosleep(&ts, nullptr);
                if (i == 499) {
                    kill(m_pid, SIGKILL);
                    waitpid(m_pid, &nStatus, 0);
                }
            }
        }
        m_pid = -1;
        if (m_fdOut >= 0) close(m_fdOut);
        m_fdOut = -1;
    }

private:
    bool Spawn(const std::string& path, const std::vector<std::string>& args, char** envp) {
        // A peer started again prints ports of its own.
        m_ports.clear();
        int aIn[2], aOut[2];
        if (pipe2(aIn, O_CLOEXEC) != 0) return false;
        if (pipe2(aOut, O_CLOEXEC) != 0) {
            close(aIn[0]);
            close(aIn[1]);
            return false;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, aIn[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, aOut[1], STDOUT_FILENO);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(path.c_str()));
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        int nRc = posix_spawn(&m_pid, path.c_str(), &actions, nullptr, argv.data(), envp);
        posix_spawn_file_actions_destroy(&actions);
        close(aIn[0]);
        close(aOut[1]);
        m_fdIn = aIn[1];
        m_fdOut = aOut[0];
        if (nRc != 0) {
            m_pid = -1;
            Stop();
            return false;
        }
        return true;
    }
    // The next line (of those with the prefix, when one is set).
    bool ReadLine(std::string* pLine) {
        for (;;) {
            std::string line;
            if (!ReadAnyLine(&line)) return false;
            if (line.compare(0, m_prefix.size(), m_prefix) == 0) {
                *pLine += line;
                return true;
            }
        }
    }
    bool ReadAnyLine(std::string* pLine) {
        for (;;) {
            struct pollfd pfd = {m_fdOut, POLLIN, 0};
            if (poll(&pfd, 1, m_nWaitMs) <= 0) return false;
            char c;
            if (read(m_fdOut, &c, 1) != 1) return false;
            if (c == '\n') return true;
            *pLine += c;
        }
    }

    pid_t m_pid = -1;
    int m_fdIn = -1;
    int m_fdOut = -1;
    std::vector<int> m_ports;
    std::string m_prefix;
    // A filtered program may work a while before it replies.
    static constexpr int kFilteredWaitMs = 60000;
    static constexpr int kStartWaitMs = 60000;
    static constexpr int kReplyWaitMs = 10000;
    int m_nWaitMs = kReplyWaitMs;
};
