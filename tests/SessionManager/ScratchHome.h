// A scratch home for one test: XDG_DATA_HOME and XDG_CONFIG_HOME point at
// folders of a scratch folder while the object lives, and come back after.
#pragma once

#include <stdlib.h>

#include <optional>
#include <string>

#include "tests/support/ScratchDir.h"

class ScratchHome {
public:
    ScratchHome() {
        Save("XDG_DATA_HOME", m_oldData);
        Save("XDG_CONFIG_HOME", m_oldConfig);
        std::filesystem::create_directories(DataHome());
        std::filesystem::create_directories(ConfigHome());
        setenv("XDG_DATA_HOME", DataHome().c_str(), 1);
        setenv("XDG_CONFIG_HOME", ConfigHome().c_str(), 1);
    }
    ~ScratchHome() {
        Restore("XDG_DATA_HOME", m_oldData);
        Restore("XDG_CONFIG_HOME", m_oldConfig);
    }
    ScratchHome(const ScratchHome&) = delete;
    ScratchHome& operator=(const ScratchHome&) = delete;

    // Folders with their final "/".
    std::string DataHome() const { return m_dir / "data/"; }
    std::string ConfigHome() const { return m_dir / "config/"; }
    // A path below the scratch folder.
    std::string operator/(const std::string& name) const { return m_dir / name; }

private:
    static void Save(const char* pszName, std::optional<std::string>& rOld) {
        const char* psz = getenv(pszName);
        if (psz != nullptr) rOld = psz;
    }
    static void Restore(const char* pszName, const std::optional<std::string>& old) {
        if (old)
            setenv(pszName, old->c_str(), 1);
        else
            unsetenv(pszName);
    }

    ScratchDir m_dir;
    std::optional<std::string> m_oldData;
    std::optional<std::string> m_oldConfig;
};
