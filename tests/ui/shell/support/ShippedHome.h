// A scratch home holding what the program ships: the bundle's resources
// (named by QIM_RESOURCE_DIR) and the home folder's files, as the shell's
// tests start from. QIM_SOURCE_ROOT names the source tree.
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
    const std::string root = QIM_SOURCE_ROOT;
    fs::copy(root + "/resources/bundle", resources, fs::copy_options::recursive);
    fs::create_directories(QimUtil::GetHomePath());
    fs::copy(root + "/resources/home", QimUtil::GetHomePath(),
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    return pHome;
}
