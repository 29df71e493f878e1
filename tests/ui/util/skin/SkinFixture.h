// A scratch home with a skin list stored in the skin state, for the skin
// side's tests; the skin state is put back afterwards.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/ScratchHome.h"
#include "ui/util/QimUtil.h"

class SkinHome : public ::testing::Test {
protected:
    void SetUp() override {
        m_savedSkins = QimUtil::GetAllSkinCfg();
        m_nSavedScheme = QimUtil::GetSkinScheme();
    }
    void TearDown() override {
        QimUtil::SetSkinCfg(m_savedSkins);
        QimUtil::SetSkinScheme(m_nSavedScheme);
    }
    // Stores one skin description per folder name, in order.
    static void SetSkins(const std::vector<std::string>& folders) {
        std::vector<QimColorCfg> list;
        for (const std::string& folder : folders) {
            QimColorCfg cfg;
            cfg.setFolderName(folder);
            list.push_back(cfg);
        }
        QimUtil::SetSkinCfg(list);
    }
    // Writes a file below the home folder, making its folders.
    static void WriteHomeFile(const std::string& relative, const std::string& text) {
        const std::string path = QimUtil::GetHomePath() + relative;
        QimUtil::CreatePath(path.substr(0, path.rfind('/')));
        ASSERT_TRUE(ScratchDir::Write(path, text)) << path;
    }

    ScratchHome home;

private:
    std::vector<QimColorCfg> m_savedSkins;
    uint64_t m_nSavedScheme = 1;
};
