// The passes that run over a formula text before it is compiled: the feature
// scan, which sets the flag bits of a user formula from what its text uses,
// and the text-literal pass, which puts single-quoted texts into the text
// pool and replaces each by its number.
#pragma once

#include <cstdint>

#include "formula/FmlString.h"

// The flag word with the feature bits set or cleared from the text. Hits
// inside comments do not count. The text is read up to its terminator.
uint32_t FmlScanFeatures(const char* pszText, uint32_t nDelStatus);

// Where the bytes of a text rewritten by the text-literal pass stand in the
// text as written: the number that replaced a quoted text covers the whole
// quoted text. The identity until the first replacement. Single-threaded.
class CFmlSourceMap {
public:
    CFmlSourceMap() = default;
    ~CFmlSourceMap();
    CFmlSourceMap(const CFmlSourceMap&) = delete;
    CFmlSourceMap& operator=(const CFmlSourceMap&) = delete;

    // Starts over as the identity of a text of nLen bytes.
    void Reset(int nLen);
    // Records that the nOld bytes at nPos of the rewritten text became nNew
    // bytes; false when memory runs out (the map is then unchanged).
    bool Replace(int nPos, int nOld, int nNew);
    // The span in the written text of the nLength bytes at nOffset of the
    // rewritten text. After a replacement, spans reaching outside the
    // rewritten text are cut to it; the identity gives them back as they are.
    void Map(int nOffset, int nLength, int* pnOffset, int* pnLength) const;

private:
    struct Span {
        int32_t nBegin;
        int32_t nEnd;
    };
    Span* m_pSpans = nullptr;  // one per byte of the rewritten text, owned; null: identity
    int m_nLen = 0;            // bytes of the rewritten text
    int m_nWritten = 0;        // bytes of the text as written
};

// Replaces every quoted text of strText by its text-pool number when the
// text names one of the functions that take texts; false when a quote is
// not closed or the pool cannot take the text. The text is left as far as
// the pass got. pMap, when given, follows the replacements.
bool FmlReplaceTextLiterals(CFmlString& strText, CFmlSourceMap* pMap = nullptr);
