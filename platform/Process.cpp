#include "platform/Process.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

namespace platform {

namespace {

// Status of the middle process when it could not start the program's.
constexpr int kForkFailed = 127;

std::string ErrorText(const std::string& strExecutable, int nErrno) {
    return "cannot start " + strExecutable + ": " + std::strerror(nErrno);
}

// In the program's process, before exec: only async-signal-safe calls (the
// parent may have had other threads). Descriptors past the standard three
// close at exec; ignored signals and the blocked mask are reset, since exec
// keeps both.
void PrepareChild() {
#ifdef SYS_close_range
    syscall(SYS_close_range, 3u, ~0u, 4u /* CLOSE_RANGE_CLOEXEC */);
#endif
    for (int nSignal = 1; nSignal < NSIG; ++nSignal) {
        struct sigaction old;
        if (sigaction(nSignal, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) {
            struct sigaction dfl;
            std::memset(&dfl, 0, sizeof dfl);
            dfl.sa_handler = SIG_DFL;
            sigaction(nSignal, &dfl, nullptr);
        }
    }
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
}

// Writes all of n bytes, or as much as the pipe takes.
void WriteAll(int fd, const void* p, size_t n) {
    const char* pc = static_cast<const char*>(p);
    while (n > 0) {
        ssize_t w = write(fd, pc, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return;
        pc += w;
        n -= size_t(w);
    }
}

}  // namespace

bool StartDetached(const std::string& strExecutable, const std::vector<std::string>& args,
                   std::string* pError) {
    if (strExecutable.empty()) {
        if (pError) *pError = "cannot start a program without a path";
        return false;
    }
    // Built before forking: the children may not allocate.
    std::vector<char*> argv;
    argv.reserve(args.size() + 2);
    argv.push_back(const_cast<char*>(strExecutable.c_str()));
    for (const std::string& s : args)
        argv.push_back(const_cast<char*>(s.c_str()));
    argv.push_back(nullptr);

    // The exec's failure comes back through the pipe; a successful exec
    // closes it (O_CLOEXEC), and the reader sees the end.
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        if (pError) *pError = ErrorText(strExecutable, errno);
        return false;
    }
    pid_t nMiddle = fork();
    if (nMiddle < 0) {
        int nErr = errno;
        close(fds[0]);
        close(fds[1]);
        if (pError) *pError = ErrorText(strExecutable, nErr);
        return false;
    }
    if (nMiddle == 0) {
        // The middle process leads the new session and leaves at once, so
        // the program is nobody's child here and no zombie stays.
        // _Fork: no fork handlers, which could wait on locks that other
        // threads of the parent held when it forked.
        close(fds[0]);
        setsid();
        pid_t nProgram = _Fork();
        if (nProgram < 0) {
            int nErr = errno;
            WriteAll(fds[1], &nErr, sizeof nErr);
            _exit(kForkFailed);
        }
        if (nProgram == 0) {
            PrepareChild();
            execv(argv[0], argv.data());
            int nErr = errno;
            WriteAll(fds[1], &nErr, sizeof nErr);
            _exit(kForkFailed);
        }
        _exit(0);
    }
    close(fds[1]);
    int nErr = 0;
    size_t nRead = 0;
    while (nRead < sizeof nErr) {
        ssize_t r = read(fds[0], reinterpret_cast<char*>(&nErr) + nRead, sizeof nErr - nRead);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        nRead += size_t(r);
    }
    close(fds[0]);
    while (waitpid(nMiddle, nullptr, 0) < 0 && errno == EINTR) {
    }
    if (nRead == sizeof nErr) {
        if (pError) *pError = ErrorText(strExecutable, nErr);
        return false;
    }
    return true;
}

}  // namespace platform
