// The C library's iconv as a reader that shares nothing with this system's
// converters: tests compare the tables with it and let it judge whether the
// bytes a converter wrote are valid UTF-8. Only tests and fuzz targets
// include this; the code under test never calls iconv.
#pragma once

#include <iconv.h>

#include <string>

namespace iconvoracle {

// One conversion descriptor, reset before every conversion.
class CIconv {
public:
    CIconv(const char* pszTo, const char* pszFrom) : m_cd(iconv_open(pszTo, pszFrom)) {}
    ~CIconv() {
        if (Ok()) iconv_close(m_cd);
    }
    CIconv(const CIconv&) = delete;
    CIconv& operator=(const CIconv&) = delete;

    bool Ok() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

    // Converts all nIn bytes into out; false when iconv refuses any of them
    // (a byte sequence it cannot read, or a character the target lacks).
    bool Convert(const void* pIn, size_t nIn, std::string& out) {
        out.assign(4 * nIn + 16, '\0');  // four bytes out per byte in at most
        char* pSrc = static_cast<char*>(const_cast<void*>(pIn));
        char* pDst = out.data();
        size_t nOutLeft = out.size();
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        size_t r = iconv(m_cd, &pSrc, &nIn, &pDst, &nOutLeft);
        if (r == static_cast<size_t>(-1) || nIn != 0) return false;
        out.resize(out.size() - nOutLeft);
        return true;
    }

private:
    iconv_t m_cd;
};

// iconv's verdict on a UTF-8 text: read into UTF-16, which refuses what
// UTF-8 readers refuse (stray continuation bytes, 0xFE and 0xFF, overlong
// forms, encoded surrogates, values above U+10FFFF). Any thread; one
// descriptor per thread.
inline bool IsValidUtf8(const std::string& text) {
    thread_local CIconv s_reader("UTF-16LE", "UTF-8");
    std::string units;
    return s_reader.Ok() && s_reader.Convert(text.data(), text.size(), units);
}

}  // namespace iconvoracle
