/*
 * Reads the login account from a file, after making sure that nobody but the peer's own user has
 * access to it. The file is opened first and then judged through its descriptor, its text is read
 * up to a limit, and the first line is split at its first space. The outputs are written only
 * after the last check.
 */
#include "tests/peers/trading_peer/TradingPeerAccountFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace tradingpeer {

namespace {

// A line of an account and a password is far shorter.
constexpr size_t kMaxAccountFile = 4096;

// Closes the descriptor on every way out.
class FileCloser {
public:
    explicit FileCloser(int fd) : m_fd(fd) {}
    ~FileCloser() { close(m_fd); }
    FileCloser(const FileCloser&) = delete;
    FileCloser& operator=(const FileCloser&) = delete;

private:
    int m_fd;
};

}  // namespace

bool ReadAccountFile(const std::string& path, std::string* pAccount, std::string* pPassword,
                     std::string* pError) {
    const std::string named = "the account file " + path;
    // Not blocking: a fifo put in the file's place must not hold the start.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        *pError = "cannot open " + named + ": " + std::strerror(errno);
        return false;
    }
    FileCloser closer(fd);
    // The checks are of the file opened, not of whatever the path names later.
    struct stat st = {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        *pError = named + " is not a regular file";
        return false;
    }
    if (st.st_uid != geteuid()) {
        *pError = named + " is not this user's";
        return false;
    }
    // Any group or other bit is enough: 0640 leaves 0040 and is refused, 0600 leaves 0.
    if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        char szMode[8];
        std::snprintf(szMode, sizeof(szMode), "%04o", static_cast<unsigned>(st.st_mode & 07777));
        *pError = named + " can be read or written by others (mode " + szMode +
                  "); it must be the owner's alone (chmod 600)";
        return false;
    }
    std::string text;
    char buffer[1024];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof(buffer));
        // A signal can interrupt the read before any data came; that is no error, so it is tried
        // again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            *pError = "cannot read " + named + ": " + std::strerror(errno);
            return false;
        }
        if (n == 0) break;
        text.append(buffer, static_cast<size_t>(n));
        // Tested after each piece, so no more than 4096 + 1024 bytes are ever held.
        if (text.size() > kMaxAccountFile) {
            *pError = named + " is too long for an account line";
            return false;
        }
    }
    // Without a line end the whole text is the line. A carriage return before the line end is
    // dropped, or it would become part of the password.
    std::string line = text.substr(0, text.find('\n'));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t nSpace = line.find(' ');
    // Refuses an empty account, a missing space and an empty password. Later spaces belong to the
    // password: "abc x y" gives "x y".
    if (nSpace == 0 || nSpace == std::string::npos || nSpace + 1 == line.size()) {
        *pError = named + " holds no line \"ACCOUNT PASSWORD\"";
        return false;
    }
    *pAccount = line.substr(0, nSpace);
    *pPassword = line.substr(nSpace + 1);
    return true;
}

}  // namespace tradingpeer
