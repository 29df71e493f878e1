// Two clients of one user: this test binary started a second time as a
// client (the test TwoClientsChild.Serve, which runs only when
// QIM_TWO_CLIENTS_PORT is set), with a data root of its own, logged in to
// usersvc_peer and driven over its standard input. Its replies are the
// output lines that begin with "@" (GoogleTest's own lines are skipped).
//
// Commands, one a line, each answered by one "@" line ("@ok ..." or
// "@error ..."):
//   login USER          the user-service login (type 6) as USER, committed
//   cloudtype N         the user's cloud synchronisation kind
//   write NAME HEX      a file of the own-stock user folder ("-": empty)
//   read NAME           "@ok HEX" ("-" for empty or missing)
//   sync up|merge       a forced own-stock upload or a merging download,
//                       to its end: "@ok CODE"
//   zxg JSONHEX         OperateZXG with the request: "@ok JSONHEX" (the result)
//   updown up|down TYPE FLAG   the cloud's whole upload or download
//   indicator JSONHEX   an indicator saved to the cloud (AddCloudUserGS)
//   delgs TITLEHEX      an indicator deleted in the cloud (DelCloudUserGS)
//   run SECONDS         the main loop runs that long
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

constexpr char kTwoClientsPortVar[] = "QIM_TWO_CLIENTS_PORT";
constexpr char kTwoClientsKeysVar[] = "QIM_TWO_CLIENTS_KEYS";
constexpr char kTwoClientsFilter[] = "--gtest_filter=TwoClientsChild.Serve";

// The second client process, stopped by closing its input.
class ClientProcess {
public:
    ClientProcess() = default;
    ~ClientProcess() { Stop(); }
    ClientProcess(const ClientProcess&) = delete;
    ClientProcess& operator=(const ClientProcess&) = delete;

    // This binary in client mode, speaking to the peer's port with the
    // peers' key folder; false when it does not report ready.
    bool Start(unsigned short nPort, const std::string& keyFolder) {
        std::vector<std::string> env;
        for (char** p = environ; *p != nullptr; ++p)
            env.emplace_back(*p);
        env.push_back(std::string(kTwoClientsPortVar) + "=" + std::to_string(nPort));
        env.push_back(std::string(kTwoClientsKeysVar) + "=" + keyFolder);
        std::vector<char*> envp;
        for (std::string& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        int aIn[2], aOut[2];
        if (pipe2(aIn, O_CLOEXEC) != 0 || pipe2(aOut, O_CLOEXEC) != 0) return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, aIn[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, aOut[1], STDOUT_FILENO);
        std::string self = "/proc/self/exe", filter = kTwoClientsFilter;
        char* argv[] = {self.data(), filter.data(), nullptr};
        const int nRc = posix_spawn(&m_pid, self.c_str(), &actions, nullptr, argv, envp.data());
        posix_spawn_file_actions_destroy(&actions);
        close(aIn[0]);
        close(aOut[1]);
        m_fdIn = aIn[1];
        m_fdOut = aOut[0];
        if (nRc != 0) {
            m_pid = -1;
            return false;
        }
        std::string ready;
        return ReadReply(&ready) && ready == "@ready";
    }
    // The reply line without its "@"; "error gone" when the client is gone.
    std::string Command(const std::string& line) {
        static const bool s_bNoPipeSignal = std::signal(SIGPIPE, SIG_IGN) != SIG_ERR;
        (void)s_bNoPipeSignal;
        const std::string text = line + "\n";
        if (m_fdIn < 0 ||
            write(m_fdIn, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
            return "error gone";
        std::string reply;
        return ReadReply(&reply) ? reply.substr(1) : "error gone";
    }
    void Stop() {
        if (m_fdIn >= 0) close(m_fdIn);
        m_fdIn = -1;
        if (m_pid > 0) {
            int nStatus;
            for (int i = 0; i < 1000 && waitpid(m_pid, &nStatus, WNOHANG) == 0; ++i) {
                usleep(10000);
                if (i == 999) {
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
    // The next line beginning with "@", within a minute.
    bool ReadReply(std::string* pLine) {
        for (;;) {
            std::string line;
            for (;;) {
                struct pollfd pfd = {m_fdOut, POLLIN, 0};
                if (poll(&pfd, 1, 60000) <= 0) return false;
                char c;
                if (read(m_fdOut, &c, 1) != 1) return false;
                if (c == '\n') break;
                line += c;
            }
            if (!line.empty() && line[0] == '@') {
                *pLine = line;
                return true;
            }
        }
    }

    pid_t m_pid = -1;
    int m_fdIn = -1;
    int m_fdOut = -1;
};
