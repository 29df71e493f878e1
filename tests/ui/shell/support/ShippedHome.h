// A scratch home holding what the program ships, as the build stages it:
// the resources copied beside the program with the application images
// (QIM_STAGED_RESOURCES, named by QIM_RESOURCE_DIR) and the home folder
// that home.zip packs, skin images included (QIM_STAGED_HOME), as the
// shell's tests start from. The target is set up by qim_use_staged_home.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "tests/support/ScratchHome.h"
#include "ui/config/FrameConfigInfo.h"
#include "ui/util/QimUtil.h"

// Copies the shipped resources and home into a scratch home.
inline void StageShippedHome(ScratchHome& home) {
    namespace fs = std::filesystem;
    const std::string resources = home / "resources/";
    fs::create_directories(resources);
    home.Set("QIM_RESOURCE_DIR", resources);
    fs::copy(QIM_STAGED_RESOURCES, resources, fs::copy_options::recursive);
    fs::create_directories(QimUtil::GetHomePath());
    fs::copy(QIM_STAGED_HOME, QimUtil::GetHomePath(),
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

inline std::unique_ptr<ScratchHome> MakeShippedHome() {
    auto pHome = std::make_unique<ScratchHome>();
    StageShippedHome(*pHome);
    return pHome;
}

// Stores the shipped skin list (read from the home's configuration) and
// selects the scheme (0 "black", 1 "white"); the number of skins found.
inline size_t UseShippedSkins(uint64_t nScheme) {
    FrameConfigInfo shipped;
    shipped.initialize();
    if (!shipped.skinCfgArray()) return 0;
    QimUtil::SetSkinCfg(*shipped.skinCfgArray());
    QimUtil::SetSkinScheme(nScheme);
    return shipped.skinCfgArray()->size();
}
