// The environment variables fixtures change per test, made safe to change
// while library threads (font look-up, the core bridge, GTK) call getenv.
//
// glibc's setenv reallocates the environ array whenever it adds a variable,
// freeing the array a concurrent getenv may be walking; unsetenv moves its
// entries. Replacing a variable that exists only swaps one pointer, and the
// old string is never freed. So each variable below is made to exist before
// main, before any thread starts, with a value that means the same as its
// absence, and fixtures only ever replace it.
#pragma once

#include <pwd.h>
#include <stdlib.h>
#include <unistd.h>

#include <optional>
#include <string>

namespace testenv {

// A value that reads as the variable's absence, or none when it has none.
inline std::optional<std::string> NeutralValue(const std::string& name) {
    const char* pszHome = getenv("HOME");
    std::string home = pszHome != nullptr ? pszHome : "";
    if (name == "TZ") return std::string(":/etc/localtime");  // glibc's default zone file
    if (name == "QIM_RESOURCE_DIR") return std::string();     // empty counts as unset
    if (home.empty() || home[0] != '/') return std::nullopt;
    if (name == "XDG_DATA_HOME") return home + "/.local/share";
    if (name == "XDG_CONFIG_HOME") return home + "/.config";
    if (name == "XDG_CACHE_HOME") return home + "/.cache";
    return std::nullopt;
}

inline bool PresetVariables() {
    if (getenv("HOME") == nullptr) {
        if (const struct passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_dir != nullptr)
            setenv("HOME", pw->pw_dir, 0);
    }
    for (const char* pszName :
         {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "TZ", "QIM_RESOURCE_DIR"}) {
        if (getenv(pszName) != nullptr) continue;
        if (auto value = NeutralValue(pszName)) setenv(pszName, value->c_str(), 0);
    }
    return true;
}

// Runs during static initialisation of every binary that includes this.
inline const bool g_bPreset = PresetVariables();

}  // namespace testenv
