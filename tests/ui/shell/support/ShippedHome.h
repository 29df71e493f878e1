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
#include "ui/util/QimUtil.h"

inline std::unique_ptr<ScratchHome> MakeShippedHome() {
    namespace fs = std::filesystem;
    auto pHome = std::make_unique<ScratchHome>();
    const std::string resources = *pHome / "resources/";
    fs::create_directories(resources);
    pHome->Set("QIM_RESOURCE_DIR", resources);
    fs::copy(QIM_STAGED_RESOURCES, resources, fs::copy_options::recursive);
    fs::create_directories(QimUtil::GetHomePath());
    fs::copy(QIM_STAGED_HOME, QimUtil::GetHomePath(),
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    return pHome;
}
