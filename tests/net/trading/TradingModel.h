// A trading client model over scratch folders for a test: the registry
// emulation, the shared data folder, home ("Certificate/" inside) and work
// folders live in one scratch folder; the models made are released when the test ends.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "base/clib/GlobalDirs.h"
#include "net/trading/TcCliModel.h"
#include "tests/support/ScratchDir.h"

class TradingModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_savedRegistry = clibGetRegistryDir();
        ASSERT_EQ(mkdir((m_dir / "registry").c_str(), 0700), 0);
        clibSetRegistryDir((m_dir / "registry/").c_str());
        ASSERT_EQ(mkdir((m_dir / "home").c_str(), 0700), 0);
        ASSERT_EQ(mkdir((m_dir / "home/Certificate").c_str(), 0700), 0);
        // The installation identifiers go to the scratch folder too.
        m_savedShared = clibGetSharedDir();
        clibSetSharedDir((m_dir / "shared/").c_str());
    }
    void TearDown() override {
        for (CTcCliModel* pModel : m_models)
            pModel->Release();
        m_models.clear();
        clibSetRegistryDir(m_savedRegistry.c_str());
        clibSetSharedDir(m_savedShared.c_str());
    }
    CTcCliModel* NewModel(const char* pszWork = nullptr) {
        std::string home = m_dir / "home";
        m_models.push_back(new CTcCliModel(home.c_str(), pszWork, nullptr, "", 1, 14, 1));
        return m_models.back();
    }

    ScratchDir m_dir;
    std::string m_savedRegistry;
    std::string m_savedShared;
    std::vector<CTcCliModel*> m_models;
};
