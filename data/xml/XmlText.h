// Helpers the XML reader and writer share: work blocks and the code-page
// steps between a text and UTF-16.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/sys/Types.h"

// A work block: inside the object up to kLocal bytes, otherwise from the
// library allocator; freed with the object.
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

// Converts a text from one code page to another as MultiByteToWideChar and
// WideCharToMultiByte over the whole text would, without holding all of it
// as UTF-16: runs of ASCII characters are copied, the characters between
// them go through UTF-16 a bounded piece at a time. Both converters take
// each character on its own, so the result is the same.
//
// Converts at most nLength bytes into at most nOutSize bytes of pOut and
// returns the bytes written; *pnUsed receives the input bytes taken. Without
// bFinal a character cut by the end of the input is left for the next call.
// Returns -1 when either code page is one the system layer does not convert.
int XmlConvertRuns(const char* pText, int nLength, UINT nFromCodePage, UINT nToCodePage, char* pOut,
                   int nOutSize, int* pnUsed, bool bFinal);

// The whole text into a new terminated block; the length converted, or -1
// when nothing converts (or the heap refuses).
int XmlConvertText(const char* pText, int nLength, UINT nFromCodePage, UINT nToCodePage,
                   CXmlWorkBlock& rOut);
