// QimUtil: folders, the bound phone number and the device queries.
#include "ui/util/QimUtil.h"

#include <sys/stat.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "base/clib/FolderTree.h"
#include "base/clib/GlobalDirs.h"
#include "base/sys/Types.h"
#include "platform/DataDir.h"
#include "platform/ExecutablePath.h"
#include "platform/SystemInfo.h"
#include "platform/UserDirs.h"
#include "platform/desktop/PropertyList.h"

namespace {

constexpr char kDefaultAppName[] = "qim";
constexpr char kHomeFolder[] = "home/";
constexpr char kUserSettingsFile[] = "controllercustomsetting_userdata.plist";
constexpr char kBindPhoneKey[] = "bindphone";
constexpr uint32_t kSysInfoOsType = 1;
constexpr uint32_t kSysInfoOsRelease = 2;
constexpr uint32_t kSysInfoHostName = 10;

std::atomic<bool> g_bUseHomeFolder{true};

std::string AppFolderName() {
    const char* pszApp = clibGetAppName();
    return pszApp != nullptr && pszApp[0] != '\0' ? pszApp : kDefaultAppName;
}

std::string WithSlash(std::string path) {
    if (!path.empty() && path.back() != '/') path += '/';
    return path;
}

std::string ExecutableFolder() {
    return platform::GetExecutableFolder();
}

bool ReadWholeFile(const std::string& path, std::string* pText) {
    FILE* fp = std::fopen(path.c_str(), "rbe");
    if (fp == nullptr) return false;
    char szBuffer[65536];
    size_t n;
    while ((n = std::fread(szBuffer, 1, sizeof(szBuffer), fp)) > 0)
        pText->append(szBuffer, n);
    bool bRead = std::ferror(fp) == 0;
    std::fclose(fp);
    return bRead;
}

struct DeviceRow {
    const char* pszMachine;
    const char* pszModel;
};

// The rows whose model names are known. The hardware of the program's
// other identifiers never runs it here, and their names are not recorded.
constexpr DeviceRow kDevices[] = {
    {"iPhone1,1", "iPhone2G"},
    {"iPhone7,1", "iPhone6Plus"},
    {"iPad5,1", "iPadMini4(WiFi)"},
    {"iPad8,5", "iPadPro12.9inch3ndgen"},
    {"iPad8,6", "iPadPro12.9inch3ndgen"},
    {"iPad8,7", "iPadPro12.9inch3ndgen"},
    {"iPad8,8", "iPadPro12.9inch3ndgen"},
    {"i386", "iPhoneSimulator"},
    {"x86_64", "iPhoneSimulator"},
};

}  // namespace

std::string QimUtil::GetUnZipPath() {
    const char* pszRoot = clibGetDataRoot();
    std::string root;
    if (pszRoot != nullptr && pszRoot[0] != '\0') {
        root = WithSlash(pszRoot);
    } else {
        char szData[MAX_PATH * 4] = {};
        if (!platform::GetUserDataDir(szData, sizeof(szData))) return std::string();
        root = szData;
    }
    return root + AppFolderName() + "/";
}

std::string QimUtil::GetHomePath() {
    std::string root = GetUnZipPath();
    return root.empty() ? root : root + kHomeFolder;
}

std::string QimUtil::GetSkinPath() {
    if (g_bUseHomeFolder.load(std::memory_order_relaxed)) {
        std::string home = GetHomePath();
        return home.empty() ? home : home + "skin";
    }
    return ExecutableFolder() + "/home/skin";
}

std::string QimUtil::GetWebPath() {
    if (g_bUseHomeFolder.load(std::memory_order_relaxed)) {
        std::string home = GetHomePath();
        return home.empty() ? home : home + "webApp/app";
    }
    return ExecutableFolder() + "/home/webApp/app";
}

std::string QimUtil::GetAppDocumentsPath() {
    std::string documents = platform::GetUserDocumentsDir();
    return documents.empty() ? documents : documents + AppFolderName() + "/";
}

std::string QimUtil::GetResourcePath() {
    const char* pszDir = std::getenv("QIM_RESOURCE_DIR");
    if (pszDir != nullptr && pszDir[0] != '\0') return WithSlash(pszDir);
    std::string folder = ExecutableFolder();
    return folder.empty() ? folder : folder + "/resources/";
}

void QimUtil::SetUseDocumentPath(uint8_t bUse) {
    g_bUseHomeFolder.store(bUse != 0, std::memory_order_relaxed);
}

uint8_t QimUtil::CreatePath(const std::string& path) {
    if (path.empty()) return 0;
    struct stat st;
    if (lstat(path.c_str(), &st) == 0) return 0;
    clibCreateDirectories(path.c_str());
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? 1 : 0;
}

std::string QimUtil::GetBindPhone() {
    std::string folder = GetAppDocumentsPath();
    if (folder.empty()) return std::string();
    std::string text;
    platform::CValue settings;
    if (!ReadWholeFile(folder + kUserSettingsFile, &text) ||
        !platform::ReadPropertyList(text, &settings)) {
        return std::string();
    }
    const platform::CValue* pPhone = settings.Find(kBindPhoneKey);
    if (pPhone == nullptr || pPhone->Kind() != platform::ValueKind::kText) return std::string();
    return pPhone->AsText();
}

std::string QimUtil::getSysInfo2(uint32_t nSelector) {
    platform::SystemIdentity identity;
    if (!platform::GetSystemIdentity(&identity)) return std::string();
    switch (nSelector) {
        case kSysInfoOsType:
            return identity.strSystem;
        case kSysInfoOsRelease:
            return identity.strRelease;
        case kSysInfoHostName:
            return identity.strHost;
        default:
            return std::string();
    }
}

std::string QimUtil::iphoneType() {
    platform::SystemIdentity identity;
    platform::GetSystemIdentity(&identity);
    const std::string& machine = identity.strMachine;
    if (machine.empty()) return "unknow";
    for (const DeviceRow& row : kDevices) {
        if (machine == row.pszMachine) return row.pszModel;
    }
    std::string name;
    for (char c : machine) {
        if (c != '|' && c != ';') name += c;
    }
    return name;
}

std::string QimUtil::getWifiName() {
    return "unknown";
}

std::string QimUtil::GetUUID() {
    return "MACUUID";
}

float QimUtil::GetMacOSSystemVersion() {
    return 10.0f;
}

int64_t QimUtil::GetHQSession2() {
    return 0;
}
