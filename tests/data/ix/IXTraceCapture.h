// Turns the IX log switch on and collects everything the module traces while
// it is alive, so that a test can look for a message. Messages are GBK; the
// texts looked for are given in UTF-8 and converted. One capture at a time.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/clib/CodePage.h"
#include "data/ix/IXLog.h"

class IXTraceCapture {
public:
    IXTraceCapture() {
        m_pStream = open_memstream(&m_pBuffer, &m_nSize);
        IXSetLogStream(m_pStream);
        IXSetLogEnabled(1);
    }
    ~IXTraceCapture() {
        IXSetLogEnabled(0);
        IXSetLogStream(nullptr);
        std::fclose(m_pStream);
        std::free(m_pBuffer);
    }
    IXTraceCapture(const IXTraceCapture&) = delete;
    IXTraceCapture& operator=(const IXTraceCapture&) = delete;

    std::string Text() {
        std::fflush(m_pStream);
        return std::string(m_pBuffer, m_nSize);
    }
    // Whether some trace holds the text (UTF-8, compared as GBK).
    bool Saw(const std::string& utf8) { return Text().find(Gbk(utf8)) != std::string::npos; }

    static std::string Gbk(const std::string& utf8) {
        if (utf8.empty()) return utf8;
        std::string out(utf8.size() * 2 + 1, '\0');
        int n = clibUtf8ToGbk(utf8.data(), static_cast<int>(utf8.size()), out.data(),
                              static_cast<int>(out.size()));
        out.resize(static_cast<size_t>(n));
        return out;
    }

private:
    FILE* m_pStream = nullptr;
    char* m_pBuffer = nullptr;
    size_t m_nSize = 0;
};
