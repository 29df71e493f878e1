#include "base/clib/GlobalDirs.h"

#include <cstring>

#include "base/clib/Base64.h"
#include "base/clib/ClibShared.h"
#include "base/clib/FolderTree.h"
#include "base/sys/SysApi.h"
#include "platform/DataDir.h"

namespace {

// The global identifier as shipped (36 bytes decoded).
constexpr char kBuiltinGlobalId[] = "QnJpbmRsZS1wYW50by10dXJxdWUtbGF2aW5hLXNvbHRvcmE5";
constexpr char kDefaultTempDir[] = "/var/tmp/";
constexpr char kFallbackRoot[] = "/var/";  // when the user has no data folder
constexpr char kSharedFolder[] = ".shared/";
constexpr char kUsersFolder[] = ".users/";

char g_szAppName[MAX_PATH];
char g_szDataRoot[MAX_PATH];

// Copies at most 259 characters; NULL empties.
void CopySlot(char* pszSlot, const char* pszText) {
    pszSlot[0] = '\0';
    if (pszText != nullptr) {
        std::strncpy(pszSlot, pszText, MAX_PATH - 1);
        pszSlot[MAX_PATH - 1] = '\0';
    }
}

// Appends within the slot's 259 characters.
void AppendSlot(char* pszSlot, const char* pszText) {
    size_t nLen = std::strlen(pszSlot);
    std::strncat(pszSlot, pszText, MAX_PATH - 1 - nLen);
}

// "<root>" + "<app>/" when an application name is set.
void DataBase(char* pszSlot) {
    if (g_szDataRoot[0] != '\0') {
        CopySlot(pszSlot, g_szDataRoot);
    } else if (!platform::GetUserDataDir(pszSlot, MAX_PATH)) {
        CopySlot(pszSlot, kFallbackRoot);
    }
    if (g_szAppName[0] != '\0') {
        AppendSlot(pszSlot, g_szAppName);
        AppendSlot(pszSlot, "/");
    }
}

}  // namespace

CGlobalDirInitilizer::CGlobalDirInitilizer() {
    std::memset(m_aszSlots, 0, sizeof(m_aszSlots));
    clibBase64Decode(kBuiltinGlobalId, m_aszSlots[kGlobalId], MAX_PATH);
    CopySlot(m_aszSlots[kTempDir], kDefaultTempDir);
    DataBase(m_aszSlots[kSharedDir]);
    AppendSlot(m_aszSlots[kSharedDir], kSharedFolder);
    DataBase(m_aszSlots[kUsersDir]);
    AppendSlot(m_aszSlots[kUsersDir], kUsersFolder);
}

void CGlobalDirInitilizer::Set(int nSlot, const char* pszText) {
    CopySlot(m_aszSlots[nSlot], pszText);
}

CGlobalDirInitilizer& CGlobalDirInitilizer::Instance() {
    static CGlobalDirInitilizer s_record;  // built once, on first use
    return s_record;
}

extern "C" void clibSetAppName(const char* pszName) {
    CopySlot(g_szAppName, pszName);
}
extern "C" const char* clibGetAppName() {
    return g_szAppName;
}
extern "C" void clibSetDataRoot(const char* pszRoot) {
    CopySlot(g_szDataRoot, pszRoot);
}
extern "C" const char* clibGetDataRoot() {
    return g_szDataRoot;
}

#define CLIB_GLOBAL_SLOT(Name, Slot)                                             \
    extern "C" void clibSet##Name(const char* psz) {                             \
        CGlobalDirInitilizer::Instance().Set(CGlobalDirInitilizer::Slot, psz);   \
    }                                                                            \
    extern "C" const char* clibGet##Name() {                                     \
        return CGlobalDirInitilizer::Instance().Get(CGlobalDirInitilizer::Slot); \
    }

CLIB_GLOBAL_SLOT(GlobalId, kGlobalId)
CLIB_GLOBAL_SLOT(TempDir, kTempDir)
CLIB_GLOBAL_SLOT(RegistryDir, kRegistryDir)
CLIB_GLOBAL_SLOT(SharedDir, kSharedDir)
CLIB_GLOBAL_SLOT(UsersDir, kUsersDir)

extern "C" void clibCreateGlobalDirs() {
    // Settings, identifiers and account data live here: the folders are the
    // user's alone, the shared one shared only between the user's programs.
    const char* pszRegistry = clibGetRegistryDir();
    if (pszRegistry[0] != '\0') clibCreatePrivateDirectories(pszRegistry);
    clibCreatePrivateDirectories(clibGetSharedDir());
    clibCreatePrivateDirectories(clibGetUsersDir());
    // Hidden where the platform knows the attribute; here nothing changes.
    clibSetFileAttributes(clibGetSharedDir(), kFileAttributeHidden);
    clibSetFileAttributes(clibGetUsersDir(), kFileAttributeHidden);
}
