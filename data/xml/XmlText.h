// Helpers the XML reader and writer share: work blocks and the code-page
// steps between a text and UTF-16.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/sys/Types.h"

// A work block: inside the object below kLocal bytes, otherwise
// from the library allocator; freed with the object.
class CXmlWorkBlock {
public:
    static constexpr size_t kLocal = 1024;

    CXmlWorkBlock() = default;
    ~CXmlWorkBlock() { Free(); }
    CXmlWorkBlock(const CXmlWorkBlock&) = delete;
    CXmlWorkBlock& operator=(const CXmlWorkBlock&) = delete;

    // nSize bytes (zero-filled with bZero) in place of the previous block;
    // false when the heap refuses (reported as "pszTempValue!=NULL").
    bool Alloc(size_t nSize, bool bZero = false);
    char* Get() { return m_p; }
    size_t Size() const { return m_nSize; }

private:
    void Free();

    char m_local[kLocal];
    char* m_p = nullptr;
    size_t m_nSize = 0;
};

// True when every byte is below 0x80.
bool XmlIsAscii(const char* p, size_t nLength);
// True when the system layer converts text of this code page and keeps ASCII
// as it is, so that ASCII texts need no conversion step.
bool XmlCodePageKeepsAscii(UINT nCodePage);

// Converts nLength bytes from one code page to another through UTF-16 into
// a new terminated block; the length converted, or -1 when a step gives
// nothing (or the heap refuses). ASCII texts between code pages that keep
// ASCII are copied.
int XmlConvertText(const char* pText, int nLength, UINT nFromCodePage, UINT nToCodePage,
                   CXmlWorkBlock& rOut);
