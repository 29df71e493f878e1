// The edition-settings reader over an arbitrary property list: the first
// byte says whether it is read as the edition file or the user file; the
// dictionaries a flush would write are built from the result. Files and
// the keychain's file store live in a scratch folder.
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdint>
#include <string>

#include "base/clib/GlobalDirs.h"
#include "fuzz/FuzzFiles.h"
#include "platform/desktop/PropertyList.h"
#include "ui/config/ControllerCustomSetting.h"

namespace {

void UseScratchFolders() {
    static const bool s_bDone = [] {
        std::string dir = qimfuzz::MakeScratchFolder();
        if (dir.empty()) abort();
        dir.pop_back();  // no trailing slash
        for (const char* pszName : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
            setenv(pszName, dir.c_str(), 1);
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
        const std::string users = dir + "/users";
        mkdir(users.c_str(), 0700);
        clibSetUsersDir(users.c_str());
        return true;
    }();
    (void)s_bDone;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > (1 << 18)) return 0;
    UseScratchFolders();
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    platform::CValue value;
    if (!platform::ReadPropertyList(text, &value) || !value.IsDictionary()) return 0;

    ControllerCustomSetting setting;
    if (data[0] & 1) {
        setting.LoadUserDictionary(value);
    } else {
        setting.LoadEditionDictionary(value);
    }
    const platform::CValue edition = setting.EditionDictionary();
    const platform::CValue user = setting.UserDictionary();
    if (user.Find("pulAccountPwdDic") != nullptr) __builtin_trap();
    std::string out;
    platform::WritePropertyList(edition, &out);
    platform::WritePropertyList(user, &out);
    return 0;
}
