// INI texts of arbitrary bytes through the profile functions. The input is
// the file text, optionally followed after a zero byte by a section, a key
// and a value (zero-separated) to write. Checked:
// - what loads, saves and loads again shows the same sections and keys, and
//   a second save writes the same text as the first;
// - a write either fails and leaves the file's bytes alone, or its value is
//   read back from the file as the read functions give it (leading and
//   trailing blanks gone, enclosing quotes removed).
#include <strings.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/sys/Profile.h"
#include "tests/support/ScratchDir.h"

namespace {

constexpr size_t kMaxInput = 65536;
constexpr DWORD kListSize = 2 * kMaxInput + 16;

// The file of the run, in a scratch folder removed at exit.
const std::string& ScratchFile() {
    static const ScratchDir s_dir;
    static const std::string s_file = s_dir / "fuzz.ini";
    return s_file;
}

// Forgets the cached copy, so that the next call reads the file.
void Forget(const char* pszFile) {
    WritePrivateProfileString(nullptr, nullptr, nullptr, pszFile);
}

std::vector<std::string> Texts(const char* p) {
    std::vector<std::string> texts;
    for (; *p; p += std::strlen(p) + 1)
        texts.emplace_back(p);
    return texts;
}

// What the functions show: the head section and every named one with its
// listed keys.
std::string View(const char* pszFile) {
    std::vector<char> names(kListSize), keys(kListSize);
    GetPrivateProfileSectionNames(names.data(), kListSize, pszFile);
    std::vector<std::string> sections = Texts(names.data());
    sections.insert(sections.begin(), "");
    std::string view;
    for (const std::string& name : sections) {
        GetPrivateProfileSection(name.c_str(), keys.data(), kListSize, pszFile);
        view += "[" + name + "]\n";
        for (const std::string& key : Texts(keys.data()))
            view += key + "\n";
    }
    return view;
}

// A change and its undoing, two saves that leave the content as it was: a
// section of a name the file does not hold is added and removed.
bool SaveAsItIs(const char* pszFile) {
    std::vector<char> names(kListSize);
    GetPrivateProfileSectionNames(names.data(), kListSize, pszFile);
    std::vector<std::string> taken = Texts(names.data());
    std::string name;
    for (int i = 0; name.empty(); ++i) {
        name = "fuzz" + std::to_string(i);
        for (const std::string& t : taken) {
            if (strcasecmp(t.c_str(), name.c_str()) == 0) name.clear();
        }
    }
    return WritePrivateProfileString(name.c_str(), "k", "v", pszFile) &&
           WritePrivateProfileString(name.c_str(), nullptr, nullptr, pszFile);
}

bool IsBlank(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r') || c == 0x1A;
}

// The value as GetPrivateProfileString gives it back from the file.
std::string ReadBack(std::string value) {
    size_t nFirst = 0;
    while (nFirst < value.size() && IsBlank(value[nFirst]))
        ++nFirst;
    size_t nEnd = value.size();
    while (nEnd > nFirst && IsBlank(value[nEnd - 1]))
        --nEnd;
    value = value.substr(nFirst, nEnd - nFirst);
    if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
        value = value.substr(1, value.size() - 2);
    return value;
}

bool IsBlankName(const std::string& name) {
    for (char c : name) {
        if (!IsBlank(c)) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxInput) return 0;
    const char* pszFile = ScratchFile().c_str();
    std::string input(reinterpret_cast<const char*>(data), size);
    size_t nText = input.find('\0');
    std::string text = input.substr(0, nText);
    std::string parts[3];
    for (int i = 0; i < 3 && nText != std::string::npos && nText < input.size(); ++i) {
        size_t nEnd = input.find('\0', nText + 1);
        parts[i] = input.substr(nText + 1, nEnd == std::string::npos ? nEnd : nEnd - nText - 1);
        nText = nEnd;
    }

    if (!ScratchDir::Write(pszFile, text)) return 0;
    Forget(pszFile);
    const std::string before = View(pszFile);
    if (!SaveAsItIs(pszFile)) __builtin_trap();
    const std::string saved = ScratchDir::Read(pszFile);
    Forget(pszFile);
    if (View(pszFile) != before) __builtin_trap();
    if (!SaveAsItIs(pszFile) || ScratchDir::Read(pszFile) != saved) __builtin_trap();

    // A write of the caller's texts.
    const std::string& section = parts[0];
    const std::string& key = parts[1];
    const std::string& value = parts[2];
    if (WritePrivateProfileString(section.c_str(), key.c_str(), value.c_str(), pszFile)) {
        Forget(pszFile);
        std::vector<char> got(value.size() + 2);
        GetPrivateProfileString(section.c_str(), key.c_str(), "\x01", got.data(),
                                static_cast<DWORD>(got.size()), pszFile);
        // An empty key reads the default by design.
        if (!IsBlankName(key) && got.data() != ReadBack(value)) __builtin_trap();
    } else if (ScratchDir::Read(pszFile) != saved) {
        __builtin_trap();
    }
    Forget(pszFile);
    unlink(pszFile);
    return 0;
}
