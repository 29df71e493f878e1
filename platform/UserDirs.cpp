/*
 * Finds the documents folder in steps: the home folder, without which the answer is empty, then
 * the value in user-dirs.dirs, then Documents under home. QuotedValue takes the text out of one
 * line of that file, and ConfiguredDocumentsDir decides whether it is a usable path. Nothing is
 * kept between calls.
 */
#include "platform/UserDirs.h"
#include "platform/HomeLookup.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace platform {

namespace {

constexpr char kDocumentsKey[] = "XDG_DOCUMENTS_DIR";
constexpr char kHomeVariable[] = "$HOME";

std::string HomeDir() {
    const char* pszHome = std::getenv("HOME");
    if (IsAbsolute(pszHome)) return pszHome;
    struct passwd pwd;
    struct passwd* pResult = nullptr;
    char szWork[kPasswdBufferSize];
    // getpwuid_r returns 0 with a null result when the user has no entry, so both are tested.
    if (getpwuid_r(getuid(), &pwd, szWork, sizeof(szWork), &pResult) != 0 || pResult == nullptr ||
        !IsAbsolute(pResult->pw_dir)) {
        return std::string();
    }
    // pw_dir points into szWork, so it is copied into the returned string before that buffer goes.
    return pResult->pw_dir;
}

std::string WithSlash(std::string path) {
    if (!path.empty() && path.back() != '/') path += '/';
    return path;
}

// The value of a line KEY="value" (shell quoting: backslash escapes inside
// double quotes); empty when the line is something else.
std::string QuotedValue(std::string_view line) {
    size_t nStart = line.find_first_not_of(" \t");
    if (nStart == std::string_view::npos) return std::string();
    line.remove_prefix(nStart);
    std::string_view key(kDocumentsKey);
    if (line.substr(0, key.size()) != key) return std::string();
    line.remove_prefix(key.size());
    // The equals sign must follow the key at once, which also turns away longer names that begin
    // with it.
    if (line.empty() || line[0] != '=') return std::string();
    line.remove_prefix(1);
    if (line.empty() || line[0] != '"') return std::string();
    std::string value;
    for (size_t i = 1; i < line.size(); ++i) {
        char c = line[i];
        if (c == '"') return value;
        // The byte after a backslash is taken as it is, so an escaped quote joins the value
        // instead of ending it.
        if (c == '\\' && i + 1 < line.size()) c = line[++i];
        value += c;
    }
    return std::string();  // no closing quote
}

// The documents folder that user-dirs.dirs names, or empty.
std::string ConfiguredDocumentsDir(const std::string& home) {
    const char* pszConfig = std::getenv("XDG_CONFIG_HOME");
    std::string path = IsAbsolute(pszConfig) ? WithSlash(pszConfig) : WithSlash(home) + ".config/";
    path += "user-dirs.dirs";
    FILE* fp = std::fopen(path.c_str(), "re");
    if (fp == nullptr) return std::string();
    std::string found;
    char szLine[4096];
    // Reads on to the end after a match, so the last valid line wins.
    while (std::fgets(szLine, sizeof(szLine), fp) != nullptr) {
        std::string_view line(szLine);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.remove_suffix(1);
        std::string value = QuotedValue(line);
        // Also guarantees that rest[0] below exists.
        if (value.empty()) continue;
        // Only "$HOME/..." and absolute paths are valid values.
        std::string_view rest(value);
        // The name must end there or at a slash: with home /home/u, $HOME/Docs gives /home/u/Docs,
        // while $HOMEX/Docs is passed over.
        if (rest.substr(0, sizeof(kHomeVariable) - 1) == kHomeVariable &&
            (rest.size() == sizeof(kHomeVariable) - 1 || rest[sizeof(kHomeVariable) - 1] == '/')) {
            found = home + std::string(rest.substr(sizeof(kHomeVariable) - 1));
        } else if (rest[0] == '/') {
            found = value;
        }
    }
    std::fclose(fp);
    return found;
}

}  // namespace

std::string GetUserDocumentsDir() {
    std::string home = HomeDir();
    if (home.empty()) return std::string();
    std::string configured = ConfiguredDocumentsDir(home);
    if (!configured.empty()) return WithSlash(configured);
    return WithSlash(home) + "Documents/";
}

}  // namespace platform
