/*
 * Starts a recorder program through StartDetached and checks the record that program writes about
 * itself: three header lines on its session, descriptors and SIGUSR1, then its arguments, each
 * ended by a NUL. The started program is not a child of the test, so its record file is the only
 * sign of life, and waitpid is used to show that no child remains. Paths that cannot be executed
 * must fail in the call itself, with an error text.
 */
#include "platform/Process.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/ScratchDir.h"

namespace {

// Waits for the recorder's record (it is renamed into place whole).
std::string AwaitRecord(const std::string& path) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!ScratchDir::Exists(path) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return ScratchDir::Read(path);
}

// The arguments after the record's three header lines.
std::vector<std::string> RecordedArgs(const std::string& record) {
    std::vector<std::string> args;
    size_t pos = 0;
    // Each pass steps past one newline. With "session 7\nfds 0\nusr1 default\n" pos goes 10, 16,
    // 29; a record with fewer than three newlines ends at npos and yields no arguments.
    for (int i = 0; i < 3 && pos != std::string::npos; ++i)
        pos = record.find('\n', pos) == std::string::npos ? std::string::npos
                                                          : record.find('\n', pos) + 1;
    if (pos == std::string::npos) return args;
    while (pos < record.size()) {
        // NUL ends an argument because a newline may be part of one. An empty argument gives end
        // == pos and is kept as an empty string.
        size_t end = record.find('\0', pos);
        if (end == std::string::npos) break;
        args.push_back(record.substr(pos, end - pos));
        pos = end + 1;
    }
    return args;
}

TEST(StartDetached, PassesArgumentsAsGivenInASessionOfItsOwn) {
    ScratchDir dir;
    ASSERT_FALSE(dir.Path().empty());
    std::string record = dir / "record";
    const std::vector<std::string> args = {
        "two words",
        "\"double\" and 'single'",
        "$HOME `id` $(id)",
        "; rm -rf / &",
        "",
        "back\\slash",
        "行情 * ?",
        "line\nbreak",
    };
    // The record's path goes first and the recorder leaves it out of its list, so the result is
    // compared with args alone.
    std::vector<std::string> all = {record};
    all.insert(all.end(), args.begin(), args.end());

    // A descriptor that is not close-on-exec and an ignored signal must not
    // reach the new program.
    int fdStray = open("/dev/null", O_RDONLY);
    ASSERT_GE(fdStray, 0);
    struct sigaction ignore = {}, before = {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGUSR1, &ignore, &before);
    std::string strError;
    bool bStarted = platform::StartDetached(QIM_START_RECORDER, all, &strError);
    // Restored before the first check that can leave the test, so a failure does not keep the
    // signal ignored for later tests.
    sigaction(SIGUSR1, &before, nullptr);
    close(fdStray);
    ASSERT_TRUE(bStarted) << strError;

    // Nothing of ours is left to reap.
    errno = 0;
    // With WNOHANG a running child would give 0 and a finished one its pid; ECHILD means there is
    // no child at all.
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);

    std::string got = AwaitRecord(record);
    ASSERT_FALSE(got.empty()) << "the program did not record its start";
    EXPECT_EQ(RecordedArgs(got), args);
    long nSession = -1;
    ASSERT_EQ(std::sscanf(got.c_str(), "session %ld", &nSession), 1);
    EXPECT_NE(nSession, long(getsid(0)));
    EXPECT_NE(got.find("\nfds 0\n"), std::string::npos) << got.substr(0, got.find('\0'));
    EXPECT_NE(got.find("\nusr1 default\n"), std::string::npos) << got.substr(0, got.find('\0'));
}

TEST(StartDetached, RefusesWhatCannotBeExecuted) {
    ScratchDir dir;
    ASSERT_FALSE(dir.Path().empty());
    ASSERT_TRUE(ScratchDir::Write(dir / "plain", "not a program\n"));
    // Without any execute bit even root is refused.
    ASSERT_EQ(chmod((dir / "plain").c_str(), 0644), 0);
    const struct {
        std::string path;
        const char* pszReason;  // part of the error text
    } cases[] = {
        {dir / "missing", "No such file"},
        {dir / "plain", "Permission denied"},
        {dir.Path(), "Permission denied"},
        {"", "without a path"},
    };
    for (const auto& c : cases) {
        std::string strError;
        EXPECT_FALSE(platform::StartDetached(c.path, {"x"}, &strError)) << c.path;
        EXPECT_NE(strError.find(c.pszReason), std::string::npos) << c.path << ": " << strError;
        if (!c.path.empty()) {
            EXPECT_NE(strError.find(c.path), std::string::npos) << strError;
        }
    }
    errno = 0;
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
    EXPECT_FALSE(platform::StartDetached(dir / "missing", {}, nullptr));  // no error wanted
}

}  // namespace
