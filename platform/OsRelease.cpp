#include "platform/OsRelease.h"

#include <fstream>
#include <mutex>
#include <sstream>

namespace platform {

namespace {

constexpr char kDefaultRoot[] = "/";
// The file is a few lines; anything larger is not one.
constexpr std::streamsize kMaxBytes = 64 * 1024;

std::mutex g_rootLock;
std::string g_root = kDefaultRoot;  // guarded by g_rootLock

bool ReadSmallFile(const std::string& path, std::string* pText) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    std::string text(static_cast<size_t>(kMaxBytes), '\0');
    file.read(text.data(), kMaxBytes);
    text.resize(static_cast<size_t>(file.gcount()));
    if (file.bad()) return false;
    *pText = std::move(text);
    return true;
}

std::string Trim(const std::string& text) {
    const char* pszBlanks = " \t\r\n";
    const size_t nStart = text.find_first_not_of(pszBlanks);
    if (nStart == std::string::npos) return std::string();
    const size_t nEnd = text.find_last_not_of(pszBlanks);
    return text.substr(nStart, nEnd - nStart + 1);
}

// A value as the shell would read it: quotes removed, escapes undone.
std::string Unquote(const std::string& raw) {
    if (raw.empty() || (raw[0] != '"' && raw[0] != '\'')) return raw;
    const char quote = raw[0];
    std::string value;
    for (size_t i = 1; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c == quote) break;
        if (quote == '"' && c == '\\' && i + 1 < raw.size()) {
            const char next = raw[i + 1];
            if (next == '"' || next == '\\' || next == '$' || next == '`') {
                value += next;
                ++i;
                continue;
            }
        }
        value += c;
    }
    return value;
}

}  // namespace

OsRelease ParseOsRelease(const std::string& text) {
    OsRelease release;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        line = Trim(line);
        if (line.empty() || line[0] == '#') continue;
        const size_t nEqual = line.find('=');
        if (nEqual == std::string::npos) continue;
        const std::string key = Trim(line.substr(0, nEqual));
        const std::string value = Unquote(Trim(line.substr(nEqual + 1)));
        if (key == "NAME") {
            release.strName = value;
        } else if (key == "VERSION_ID") {
            release.strVersionId = value;
        }
    }
    return release;
}

OsRelease ReadOsRelease() {
    std::string root;
    {
        std::lock_guard<std::mutex> lock(g_rootLock);
        root = g_root;
    }
    if (root.back() != '/') root += '/';
    std::string text;
    if (!ReadSmallFile(root + "etc/os-release", &text) &&
        !ReadSmallFile(root + "usr/lib/os-release", &text))
        return OsRelease();
    return ParseOsRelease(text);
}

std::string SetOsReleaseRoot(const std::string& root) {
    std::lock_guard<std::mutex> lock(g_rootLock);
    std::string old = g_root;
    g_root = root.empty() ? std::string(kDefaultRoot) : root;
    return old;
}

}  // namespace platform
