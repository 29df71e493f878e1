#include "ui/shell/QimDylibLoader.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/ExecutablePath.h"
#include "platform/TrustedFile.h"
#include "ui/shell/QimPluginExports.h"

namespace {

constexpr const char* kDylibFolder = "dynalib";
constexpr const char* kDylibSuffix = ".so";

// Owners of registrations, unique across every loader of the process.
std::atomic<uint64_t> g_nNextLibraryId{1};

// Why a name cannot name a file of the dynalib folder; nullptr when it can.
const char* NameFault(const std::string& name) {
    if (name.empty()) return "empty name";
    if (name == "." || name == "..") return "not a file name";
    for (char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\') return "name holds a path separator";
        if (u < 0x20 || u == 0x7f) return "name holds a control character";
    }
    // The trusted-file check refuses any path holding "..": say so here.
    if (name.find("..") != std::string::npos) return "name holds \"..\"";
    return nullptr;
}

// Why the trusted-file check refused the path (for the log line only).
const char* RefusalReason(const std::string& folder, const std::string& path) {
    char szDir[PATH_MAX];
    char szResolved[PATH_MAX];
    if (realpath(folder.c_str(), szDir) == nullptr) return "the program folder cannot be resolved";
    if (realpath(path.c_str(), szResolved) == nullptr) return "missing";
    const size_t nDir = std::strlen(szDir);
    if (std::strncmp(szResolved, szDir, nDir) != 0 || szResolved[nDir] != '/') {
        return "resolves outside the program folder";
    }
    struct stat st;
    if (stat(szResolved, &st) == 0 && !S_ISREG(st.st_mode)) return "not a regular file";
    return "writable by group or others, or not the user's own";
}

// The name as it may appear in a log line: control characters, quotes and
// backslashes escaped, so that a name cannot forge or break lines.
std::string Printable(const std::string& name) {
    std::string out;
    for (char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f || c == '"' || c == '\\') {
            char szHex[8];
            std::snprintf(szHex, sizeof(szHex), "\\x%02x", u);
            out += szHex;
        } else {
            out += c;
        }
    }
    return out;
}

void LogRefusal(const std::string& name, const char* pszReason) {
    std::fprintf(stderr, "qim: plug-in library \"%s\" refused: %s\n", Printable(name).c_str(),
                 pszReason);
}

}  // namespace

QimDylibLoader::QimDylibLoader(std::string programFolder)
    : m_strProgramFolder(programFolder.empty() ? platform::GetExecutableFolder()
                                               : std::move(programFolder)) {
    while (m_strProgramFolder.size() > 1 && m_strProgramFolder.back() == '/') {
        m_strProgramFolder.pop_back();
    }
}

QimDylibLoader::~QimDylibLoader() {
    ExitDylib();
}

bool QimDylibLoader::LoadDylib(const std::string& name) {
    if (const char* pszFault = NameFault(name)) {
        LogRefusal(name, pszFault);
        return false;
    }
    for (const CLibrary& lib : m_libraries) {
        if (lib.libname == name) return true;
    }
    if (m_strProgramFolder.empty()) {
        LogRefusal(name, "the program folder is unknown");
        return false;
    }
    const std::string relative = std::string(kDylibFolder) + "/" + name + kDylibSuffix;
    char szResolved[PATH_MAX];
    if (!platform::IsTrustedFile(relative.c_str(), m_strProgramFolder.c_str(), szResolved)) {
        LogRefusal(name, RefusalReason(m_strProgramFolder, m_strProgramFolder + "/" + relative));
        return false;
    }
    const uint64_t nId = g_nNextLibraryId.fetch_add(1);
    qimplugin::BeginLibrary(nId);
    void* pHandle = dlopen(szResolved, RTLD_GLOBAL | RTLD_LAZY);
    qimplugin::EndLibrary();
    if (pHandle == nullptr) {
        qimplugin::ForgetLibrary(nId);
        const char* pszError = dlerror();
        LogRefusal(name, pszError != nullptr ? pszError : "cannot be opened");
        return false;
    }
    m_libraries.push_back(CLibrary{name, pHandle, nId});
    return true;
}

std::string QimDylibLoader::GetDylib_ClassName(const std::string& itemId) {
    return qimplugin::GetClassNameFromID(kQimNameProviderName, itemId);
}

void QimDylibLoader::ExitDylib() {
    for (const CLibrary& lib : m_libraries) {
        qimplugin::ForgetLibrary(lib.nId);
        if (lib.dylib != nullptr) dlclose(lib.dylib);
    }
    m_libraries.clear();
}
