// Text look-ups of language packs from several threads at once: the one
// process-wide lock serialises the cache fills.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "data/lang/MLangMngr.h"
#include "tests/support/ScratchDir.h"

namespace {

TEST(MLangConcurrency, LookUpsFromEightThreads) {
    ScratchDir dir;
    std::string pack = dir / "pack.ini";
    std::string text = "[verav]\r\n";
    for (int id = 0; id < 64; ++id)
        text += std::to_string(id) + "=text " + std::to_string(id) + "\r\n";
    ASSERT_TRUE(ScratchDir::Write(pack, text));
    CMLangMngr first, second;
    for (CMLangMngr* p : {&first, &second}) {
        p->Init(nullptr, "verav", 10240);
        p->SetResFile(pack.c_str());
    }
    std::vector<std::thread> threads;
    std::vector<int> wrong(8, 0);
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            CMLangMngr& mngr = t % 2 ? first : second;
            for (int i = 0; i < 200; ++i) {
                int id = (i * 7 + t) % 64;
                if (std::string(mngr.GetString(static_cast<WORD>(id))) !=
                    "text " + std::to_string(id))
                    ++wrong[t];
            }
        });
    }
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(wrong, std::vector<int>(8, 0));
}

}  // namespace
