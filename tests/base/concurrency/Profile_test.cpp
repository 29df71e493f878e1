#include "base/sys/Profile.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "tests/support/ScratchDir.h"

namespace {

constexpr int kProfileThreads = 6;
constexpr int kFiles = 12;  // more than the cache holds, so files come and go
constexpr int kProfileRounds = 40;

// Threads write their own keys into shared files and read them back while the
// cache evicts and reloads: every value must come back and reach the disk.
TEST(ProfileCache, ThreadsShareTheCache) {
    ScratchDir dir;
    ASSERT_FALSE(dir.Path().empty());
    std::vector<std::string> files;
    for (int i = 0; i < kFiles; ++i)
        files.push_back(dir / ("mt" + std::to_string(i) + ".ini"));

    std::vector<int> failures(kProfileThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kProfileThreads; ++t) {
        threads.emplace_back([&, t] {
            std::string key = "k" + std::to_string(t);
            for (int r = 0; r < kProfileRounds; ++r) {
                const std::string& file = files[(t + r) % kFiles];
                std::string value = std::to_string(r);
                if (!WritePrivateProfileString("S", key.c_str(), value.c_str(), file.c_str())) {
                    ++failures[t];
                }
                char buf[32];
                GetPrivateProfileString("S", key.c_str(), "", buf, sizeof(buf), file.c_str());
                if (value != buf) ++failures[t];
            }
        });
    }
    for (auto& th : threads)
        th.join();
    for (int t = 0; t < kProfileThreads; ++t)
        EXPECT_EQ(failures[t], 0) << "thread " << t;

    for (const auto& file : files) {
        WritePrivateProfileString(nullptr, nullptr, nullptr, file.c_str());
    }
    // Each thread's last round went to file (t + kProfileRounds - 1) % kFiles.
    for (int t = 0; t < kProfileThreads; ++t) {
        const std::string& file = files[(t + kProfileRounds - 1) % kFiles];
        std::string key = "k" + std::to_string(t);
        EXPECT_NE(
            ScratchDir::Read(file).find(key + "=" + std::to_string(kProfileRounds - 1) + "\r\n"),
            std::string::npos);
    }
}

}  // namespace
