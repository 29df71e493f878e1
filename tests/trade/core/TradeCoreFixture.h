// The trade core's test scaffolding: the main loop on a fake clock, a fake
// text measurer, and a scratch home and documents folder for one core.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "tests/platform/ui/support/ToolkitFixture.h"
#include "tests/support/ScratchDir.h"
#include "trade/core/QimJyCoreV2.h"

namespace tradecore_test {

inline void WriteFile(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::string Fixture(const std::string& name) {
    return ReadFile(std::string(QIM_TRADE_CORE_FIXTURES "/") + name);
}

class TradeCoreTest : public ::testing::Test {
protected:
    TradeCoreTest() { std::filesystem::create_directories(m_home.Path() + "jycfg"); }
    std::string Home() const { return m_home.Path(); }
    std::string Docs() const { return m_docs.Path(); }
    // A core on the scratch folders (made anew on each call).
    std::unique_ptr<QimJyCoreV2> MakeCore() {
        return std::make_unique<QimJyCoreV2>(QimJyCoreV2::Folders{Home(), Docs()});
    }
    void WriteHome(const std::string& name, const std::string& bytes) {
        WriteFile(Home() + name, bytes);
    }

    FakeMainLoop m_loop;
    FakeMeasurerScope m_measurer;
    ScratchDir m_home;
    ScratchDir m_docs;
};

}  // namespace tradecore_test
