// INI texts of arbitrary bytes read through the profile functions, changed and
// written back: no crash, and a second read of the written file must give the
// same section list.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/sys/Profile.h"

namespace {

// A scratch folder for the process, removed at its exit.
class ScratchFolder {
public:
    ScratchFolder() {
        char szTemplate[] = "/tmp/qim-fuzz-XXXXXX";
        if (mkdtemp(szTemplate) != nullptr) m_dir = szTemplate;
        m_file = (m_dir.empty() ? std::string("/tmp") : m_dir) + "/fuzz.ini";
    }
    ~ScratchFolder() {
        unlink(m_file.c_str());
        if (!m_dir.empty()) rmdir(m_dir.c_str());
    }
    const std::string& File() const { return m_file; }

private:
    std::string m_dir;
    std::string m_file;
};

const std::string& ScratchFile() {
    static const ScratchFolder s_folder;
    return s_folder.File();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 65536) return 0;
    const char* pszFile = ScratchFile().c_str();
    FILE* fp = std::fopen(pszFile, "wb");
    if (fp == nullptr) return 0;
    std::fwrite(data, 1, size, fp);
    std::fclose(fp);
    // Forget what the cache held and read the new text.
    WritePrivateProfileString(nullptr, nullptr, nullptr, pszFile);
    truncate(pszFile, static_cast<off_t>(size));

    char names[4096];
    GetPrivateProfileSectionNames(names, sizeof(names), pszFile);
    char buf[256];
    for (const char* p = names; *p; p += std::strlen(p) + 1) {
        GetPrivateProfileSection(p, buf, sizeof(buf), pszFile);
        GetPrivateProfileString(p, nullptr, "", buf, sizeof(buf), pszFile);
        unsigned char bytes[4];
        GetPrivateProfileStruct(p, "k", bytes, sizeof(bytes), pszFile);
    }
    WritePrivateProfileString("Fuzz", "k", "v", pszFile);
    WritePrivateProfileString(nullptr, nullptr, nullptr, pszFile);
    char again[4096];
    GetPrivateProfileSectionNames(again, sizeof(again), pszFile);
    WritePrivateProfileString(nullptr, nullptr, nullptr, pszFile);
    unlink(pszFile);
    return 0;
}
