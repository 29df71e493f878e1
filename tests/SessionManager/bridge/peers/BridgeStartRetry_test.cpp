// A start-up that fails is tried again whole: the core's engine cannot start
// while the process may create no thread, so the first Init answers false
// and starts nothing; once threads can be made again, the next Init starts
// the core, which then connects a session. The thread limit holds for the
// process that sets it, so the case runs in a child process of its own; a
// limit on the process count does not bind root, so a child running as
// root first becomes an unprivileged user.
#include <fcntl.h>
#include <ftw.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "tests/SessionManager/bridge/BridgeFixture.h"

namespace {

constexpr uid_t kUnprivileged = 65534;

int ChownEntry(const char* pszPath, const struct stat*, int, struct FTW*) {
    return lchown(pszPath, kUnprivileged, kUnprivileged) == 0 ? 0 : 1;
}

// Root hands the folder over and becomes an ordinary user (dumpable again,
// so that the leak check at exit may still inspect the process).
bool LeaveRoot(const std::string& folder) {
    if (geteuid() != 0) return true;
    return nftw(folder.c_str(), ChownEntry, 16, FTW_PHYS) == 0 && setgroups(0, nullptr) == 0 &&
           setresgid(kUnprivileged, kUnprivileged, kUnprivileged) == 0 &&
           setresuid(kUnprivileged, kUnprivileged, kUnprivileged) == 0 &&
           prctl(PR_SET_DUMPABLE, 1) == 0;
}

class BridgeStartRetryTest : public BridgeTest {
protected:
    // The child's whole case; its exit status tells the step that failed
    // (0: every step held).
    [[noreturn]] void RetryInChild() {
        int nFailed = Retry();
        // Nothing of the core may stay for the leak check at exit.
        SessionMgr::DestroyInstance();
        m_bridge.reset();
        std::error_code ec;
        std::filesystem::remove_all(m_home.Path(), ec);
        std::exit(nFailed);
    }

    int Retry() {
        if (!LeaveRoot(m_home.Path())) return Failed(1, "cannot leave root");
        // The peer and its folders belong to the child's user: the child
        // removes them.
        QuotePeer peer;
        if (!peer.Start("cluster 100\n", {PacketKeyOption()})) return Failed(2, "no peer");
        WriteHosts(peer.ClusterElements());
        WriteConfig("[Frame]\n");
        rlimit old{};
        if (getrlimit(RLIMIT_NPROC, &old) != 0) return Failed(3, "getrlimit");
        rlimit none = old;
        none.rlim_cur = 0;
        if (setrlimit(RLIMIT_NPROC, &none) != 0) return Failed(3, "setrlimit");
        const bool bStarted = m_bridge->Init("7.05");
        setrlimit(RLIMIT_NPROC, &old);
        if (bStarted) return Failed(4, "started without threads");
        if (SessionMgr::Instance().SessionManager() != nullptr)
            return Failed(5, "a failed start left a session manager");
        auto early = std::make_shared<Recorder>();
        if (m_bridge->ConnectSession(0, RecordTo(early)))
            return Failed(6, "a session connected after a failed start");

        if (!m_bridge->Init("7.06")) return Failed(7, "the second start failed");
        if (SessionMgr::Instance().Version() != "7.06") return Failed(8, "version");
        auto rec = std::make_shared<Recorder>();
        if (!m_bridge->ConnectSession(0, RecordTo(rec))) return Failed(9, "no connect");
        if (!RunUntil([&] { return !rec->calls.empty(); })) return Failed(10, "no link");
        if (!rec->calls[0].bNil) return Failed(11, rec->calls[0].first.AsText().c_str());
        if (!early->calls.empty()) return Failed(12, "the early callback was called");
        auto echo = std::make_shared<Recorder>();
        if (m_bridge->CallTQL("echo", "after retry", 0, RecordTo(echo)) != 1 ||
            !RunUntil([&] { return !echo->calls.empty(); }) ||
            echo->calls[0].first.Get("KEY_DATA").AsText() != "after retry") {
            return Failed(13, "no answer");
        }
        SessionMgr::DestroyInstance();
        return 0;
    }

    static int Failed(int nCode, const char* pszWhy) {
        std::fprintf(stderr, "start retry: %s\n", pszWhy);
        return nCode;
    }
};

TEST_F(BridgeStartRetryTest, AFailedStartIsTriedAgainWhole) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RetryInChild(), testing::ExitedWithCode(0), "");
}

}  // namespace
