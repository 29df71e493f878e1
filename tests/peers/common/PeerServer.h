// The frame of every test peer: listening sockets on 127.0.0.1 with ports the
// system picks, printed on the first output line, one thread per accepted
// connection, and an end when standard input closes (the test is done or
// gone) or when nothing has happened for the idle limit. A peer may take
// commands on its standard input, one a line, each answered by one output
// line.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace peer {

struct ServerOptions {
    int nListeners = 1;
    int nIdleSeconds = 120;
    int nReceiveBuffer = 0;  // SO_RCVBUF of the listeners (inherited by connections); 0: default
    // Listeners (by index) on ::1 instead of 127.0.0.1; one that cannot be
    // made (no IPv6 loopback) prints port 0 and is skipped.
    std::vector<int> ipv6Listeners;
    // Listeners (by index) whose port is printed and held bound without
    // listening: connections to it are refused.
    std::vector<int> closedListeners;
    int nBacklog = 128;
    // Called with the ports (in listener order) before they are printed and
    // before any connection is served; may be empty.
    std::function<void(const std::vector<int>&)> onPorts;
    // Called with every line of standard input (without its end of line);
    // what it returns is printed as one output line. Empty: the input is
    // only watched for its end. Runs on the frame's own thread.
    std::function<std::string(const std::string&)> onCommand;
};

// Serves until the end; returns the process's exit status. serve(fd,
// listener index) runs on a thread of its own and closes nothing: the frame
// closes the connection when it returns.
int RunServer(const ServerOptions& options, const std::function<void(int, int)>& serve);

// Resets the idle clock.
void NoteActivity();

// Answers go out at once, as a server sends them: pipelined calls are not
// held back waiting for the client's delayed acknowledgement.
void SendAtOnce(int fd);

bool SendAll(int fd, const void* pData, size_t nLength);
// Exactly nLength bytes; false when the connection ends first.
bool RecvAll(int fd, void* pBuffer, size_t nLength);
void SleepMs(int nMs);

}  // namespace peer
