// Points HOME, XDG_DATA_HOME and XDG_CONFIG_HOME (and XDG_CACHE_HOME) at
// folders of a scratch folder for one test, and puts the old values back
// when it goes. Tests that use it must not run on other threads meanwhile.
// The variables it changes exist from before main (TestEnv.h), so changing
// them never reallocates the environment under a library thread's getenv.
#pragma once

#include <stdlib.h>
#include <sys/stat.h>

#include <initializer_list>
#include <map>
#include <optional>
#include <string>

#include "tests/support/ScratchDir.h"
#include "tests/support/TestEnv.h"

class ScratchHome {
public:
    ScratchHome() {
        Set("HOME", m_dir.Path() + "home");
        Set("XDG_DATA_HOME", m_dir.Path() + "data");
        Set("XDG_CONFIG_HOME", m_dir.Path() + "config");
        Set("XDG_CACHE_HOME", m_dir.Path() + "cache");
    }
    ~ScratchHome() {
        for (const auto& [name, value] : m_saved) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
    }
    ScratchHome(const ScratchHome&) = delete;
    ScratchHome& operator=(const ScratchHome&) = delete;

    // The scratch folder, with its final "/".
    const std::string& Path() const { return m_dir.Path(); }
    std::string Home() const { return m_dir.Path() + "home/"; }
    std::string DataHome() const { return m_dir.Path() + "data/"; }
    std::string ConfigHome() const { return m_dir.Path() + "config/"; }
    std::string CacheHome() const { return m_dir.Path() + "cache/"; }
    // A path below the scratch folder.
    std::string operator/(const std::string& name) const { return m_dir / name; }
    // The program's home below the data home ("qim/home/", owner-only) with
    // its usual folders and the extra ones; its path with the final "/".
    std::string MakeProgramHome(std::initializer_list<const char*> extra = {}) const {
        const std::string home = DataHome() + "qim/home/";
        for (const std::string& dir : {DataHome(), DataHome() + "qim", home})
            mkdir(dir.c_str(), 0700);
        for (std::initializer_list<const char*> list :
             {std::initializer_list<const char*>{"syscfg", "cert", "log", "tmp", "user"}, extra})
            for (const char* psz : list)
                mkdir((home + psz).c_str(), 0700);
        return home;
    }

    // Sets a variable for the test's life (restored afterwards). Safe beside
    // library threads for the variables TestEnv.h presets.
    void Set(const std::string& name, const std::string& value) {
        Save(name);
        setenv(name.c_str(), value.c_str(), 1);
    }
    // Adds or removes an entry of the environment, and its restoring adds it
    // back: only for binaries with no other thread alive during the test.
    void Unset(const std::string& name) {
        Save(name);
        unsetenv(name.c_str());
    }

private:
    void Save(const std::string& name) {
        if (m_saved.count(name) != 0) return;
        const char* psz = getenv(name.c_str());
        m_saved[name] = psz != nullptr ? std::optional<std::string>(psz) : std::nullopt;
    }

    ScratchDir m_dir;
    std::map<std::string, std::optional<std::string>> m_saved;
};
