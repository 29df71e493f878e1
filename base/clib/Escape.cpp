#include "base/clib/Escape.h"

#include <cstdint>
#include <cstring>
#include <memory>

#include "base/clib/HexDigit.h"
#include "base/clib/Verify.h"

using clib::HexDigitValue;
using clib::HexPairValue;
using clib::IsHexDigit;
using clib::kUpperHex;

namespace {

// The character references of the XML writer, built at compile time so that
// static initialisers of other files may already use them.
class CXMLCodeTable {
public:
    constexpr CXMLCodeTable() : m_bFlag(), m_szRef(), m_nLen() {
        for (int c = 0; c < 256; ++c) {
            bool bFlag = (c >= 1 && c <= 31) || c == '&' || c == '<' || c == '>' || c == '"';
            if (!bFlag) continue;
            m_bFlag[c] = 1;
            char digits[4] = {};
            int nDigits = 0;
            for (int v = c; v > 0; v /= 10)
                digits[nDigits++] = static_cast<char>('0' + v % 10);
            int n = 0;
            m_szRef[c][n++] = '&';
            m_szRef[c][n++] = '#';
            while (nDigits > 0)
                m_szRef[c][n++] = digits[--nDigits];
            m_szRef[c][n++] = ';';
            m_nLen[c] = static_cast<uint8_t>(n);
        }
    }
    bool IsFlagged(unsigned char c) const { return m_bFlag[c] != 0; }
    const char* Ref(unsigned char c) const { return m_szRef[c]; }
    int RefLength(unsigned char c) const { return m_nLen[c]; }

private:
    uint8_t m_bFlag[256];
    char m_szRef[256][7];  // "&#%d;" and its zero
    uint8_t m_nLen[256];
};
constexpr CXMLCodeTable kXmlCodes;

constexpr uint8_t kNoEscape = 0xFF;

// Escape letters of the data-set byte escapes, both ways.
struct ByteEscapeTables {
    uint8_t forward[256];
    uint8_t reverse[256];
    constexpr ByteEscapeTables() : forward(), reverse() {
        for (int i = 0; i < 256; ++i)
            forward[i] = reverse[i] = kNoEscape;
        const char letters[] = "012345678tnbcref";
        for (int i = 0; i < 16; ++i)
            forward[i] = static_cast<uint8_t>(letters[i]);
        forward[static_cast<uint8_t>('\\')] = '\\';
        forward[static_cast<uint8_t>('|')] = 's';
        for (int i = 0; i < 256; ++i) {
            if (forward[i] != kNoEscape) reverse[forward[i]] = static_cast<uint8_t>(i);
        }
    }
};
constexpr ByteEscapeTables kByteEscapes;

bool IsUrlKept(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_';
}

bool IsRecordSeparator(unsigned char c) {
    return c == ',' || c == ':' || c == ';' || c == '@' || c == '\\' || c == '|';
}

bool IsGbkLead(unsigned char c) {
    return c >= 0x81 && c <= 0xFE;
}
bool IsGbkTrail(unsigned char c) {
    return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFE);
}
bool IsDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}

// Length of the GB18030/GBK character at p (1, 2 or 4) within nLeft bytes.
int MultiByteCharLength(const unsigned char* p, size_t nLeft) {
    if (nLeft >= 4 && IsGbkLead(p[0]) && IsDigit(p[1]) && IsGbkLead(p[2]) && IsDigit(p[3])) {
        return 4;
    }
    if (nLeft >= 2 && IsGbkLead(p[0]) && IsGbkTrail(p[1])) return 2;
    return 1;
}

// A work text for the in-place forms: on the stack up to 4 KiB.
class WorkText {
public:
    explicit WorkText(int nSize) {
        if (nSize > static_cast<int>(sizeof(m_szLocal))) {
            m_pHeap.reset(new (std::nothrow) char[static_cast<size_t>(nSize)]);
        }
        m_psz = nSize > static_cast<int>(sizeof(m_szLocal)) ? m_pHeap.get() : m_szLocal;
    }
    char* Get() const { return m_psz; }

private:
    char m_szLocal[4096];
    std::unique_ptr<char[]> m_pHeap;
    char* m_psz;
};

// Cuts a percent-escaped text that did not fit: terminated where writing
// stopped and in the buffer's last byte.
int CutUrlText(char* pszBuffer, int nPos, int nSize) {
    pszBuffer[nPos < nSize ? nPos : nSize - 1] = '\0';
    pszBuffer[nSize - 1] = '\0';
    return -1;
}

}  // namespace

extern "C" int clibUrlEncode(const char* pszText, char* pszBuffer, int nSize) {
    if (pszBuffer == nullptr || nSize <= 0) return -1;
    pszBuffer[0] = '\0';
    if (pszText == nullptr) return -1;
    int nPos = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(pszText); *p; ++p) {
        if (IsUrlKept(*p)) {
            if (nPos >= nSize) return CutUrlText(pszBuffer, nPos, nSize);
            pszBuffer[nPos++] = static_cast<char>(*p);
            continue;
        }
        if (nPos + 3 > nSize) return CutUrlText(pszBuffer, nPos, nSize);
        pszBuffer[nPos++] = '%';
        pszBuffer[nPos++] = kUpperHex[*p >> 4];
        pszBuffer[nPos++] = kUpperHex[*p & 0x0F];
    }
    if (nPos >= nSize) return CutUrlText(pszBuffer, nPos, nSize);
    pszBuffer[nPos] = '\0';
    return nPos;
}

extern "C" int clibUrlEncodeInPlace(char* pszBuffer, int nSize) {
    if (pszBuffer == nullptr || nSize < 1) return -1;
    char szWork[1040];
    int nResult = clibUrlEncode(pszBuffer, szWork, sizeof(szWork));
    size_t nLen = std::strlen(szWork);
    if (nResult < 0 || nLen >= static_cast<size_t>(nSize)) {
        size_t nKeep =
            nLen < static_cast<size_t>(nSize - 1) ? nLen : static_cast<size_t>(nSize - 1);
        std::memcpy(pszBuffer, szWork, nKeep);
        pszBuffer[nKeep] = '\0';
        return -1;
    }
    std::memcpy(pszBuffer, szWork, nLen + 1);
    return nResult;
}

extern "C" int clibUrlDecodeForm(const char* pszText, char* pszBuffer, int nSize) {
    if (pszBuffer == nullptr || nSize <= 0) return -1;
    if (pszText == nullptr) pszText = "";
    int nPos = 0;
    for (const char* p = pszText; *p; ++p) {
        char ch = *p;
        if (ch == '%' && IsHexDigit(p[1]) && IsHexDigit(p[2])) {
            ch = static_cast<char>(HexPairValue(p + 1));
            p += 2;
        } else if (ch == '+') {
            ch = ' ';
        }
        if (nPos >= nSize - 1) {
            pszBuffer[nPos] = '\0';
            return -1;
        }
        pszBuffer[nPos++] = ch;
    }
    pszBuffer[nPos] = '\0';
    return nPos;
}

extern "C" char* clibUrlDecodeInPlace(char* pszBuffer) {
    if (pszBuffer == nullptr) return nullptr;
    char* pOut = pszBuffer;
    for (const char* p = pszBuffer; *p; ++p) {
        if (*p == '%' && IsHexDigit(p[1]) && IsHexDigit(p[2])) {
            *pOut++ = static_cast<char>(HexPairValue(p + 1));
            p += 2;
        } else {
            *pOut++ = *p;
        }
    }
    *pOut = '\0';
    return pszBuffer;
}

extern "C" char* clibXmlEncode(char* pszBuffer, int nSize, const char* pszText) {
    CLIB_VERIFY_TEXT(pszBuffer != nullptr, "pszTemp != NULL");
    CLIB_VERIFY_TEXT(nSize > 0, "cbTemp > 0");
    CLIB_VERIFY_TEXT(pszText != nullptr, "pszIn != NULL");
    if (pszBuffer == nullptr || nSize <= 0 || pszText == nullptr) return pszBuffer;
    int nPos = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(pszText); *p; ++p) {
        if (kXmlCodes.IsFlagged(*p)) {
            if (nPos + 6 >= nSize) break;
            int nLen = kXmlCodes.RefLength(*p);
            std::memcpy(pszBuffer + nPos, kXmlCodes.Ref(*p), static_cast<size_t>(nLen));
            nPos += nLen;
        } else {
            if (nPos + 1 >= nSize) break;
            pszBuffer[nPos++] = static_cast<char>(*p);
        }
    }
    pszBuffer[nPos] = '\0';
    return pszBuffer;
}

namespace {

// One decoded entity of clibXmlDecode: up to three bytes, or none (dropped).
struct XmlEntity {
    char bytes[3];
    int nBytes;
    int nRoom;  // bytes the entity needs before the terminating zero
};

bool EqualsNoCase(const char* p, int nLen, const char* pszName) {
    int n = static_cast<int>(std::strlen(pszName));
    if (n != nLen) return false;
    for (int i = 0; i < n; ++i) {
        char c = p[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
        if (c != pszName[i]) return false;
    }
    return true;
}

// p points at "&", nLen counts "&" through ";".
XmlEntity DecodeXmlEntity(const char* p, int nLen) {
    XmlEntity e = {{0, 0, 0}, 0, 1};
    if (nLen < 4) return e;
    if (p[1] == '#' && (p[2] == 'x' || p[2] == 'X')) {
        if (nLen != 8) return e;
        unsigned u = (static_cast<unsigned>(HexPairValue(p + 3)) << 8) | HexPairValue(p + 5);
        e.nRoom = 3;
        // A surrogate unit alone is no character: U+FFFD, as the code-page
        // converters write it, never bytes a UTF-8 reader refuses.
        if (u >= 0xD800 && u <= 0xDFFF) u = 0xFFFD;
        if (u < 0x80) {
            e.bytes[0] = static_cast<char>(u);
            e.nBytes = 1;
        } else if (u < 0x800) {
            e.bytes[0] = static_cast<char>(0xC0 | (u >> 6));
            e.bytes[1] = static_cast<char>(0x80 | (u & 0x3F));
            e.nBytes = 2;
        } else {
            e.bytes[0] = static_cast<char>(0xE0 | (u >> 12));
            e.bytes[1] = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
            e.bytes[2] = static_cast<char>(0x80 | (u & 0x3F));
            e.nBytes = 3;
        }
        return e;
    }
    if (p[1] == '#') {
        unsigned v = 0;
        for (int i = 2; i < nLen - 1; ++i)
            v = v * 10 + static_cast<unsigned>(p[i] - '0');
        e.bytes[0] = static_cast<char>(v & 0xFF);
        e.nBytes = 1;
        return e;
    }
    static const struct {
        const char* pszName;
        char ch;
    } kNamed[] = {{"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"apos", '\''}, {"quot", '"'}};
    for (const auto& n : kNamed) {
        if (EqualsNoCase(p + 1, nLen - 2, n.pszName)) {
            e.bytes[0] = n.ch;
            e.nBytes = 1;
            return e;
        }
    }
    return e;
}

}  // namespace

extern "C" char* clibXmlDecode(char* pszBuffer, int nSize, const char* pszText, int nLength) {
    if (pszBuffer == nullptr || nSize <= 0) return pszBuffer;
    int nPos = 0;
    if (pszText != nullptr) {
        int nEnd = nLength < 0 ? static_cast<int>(std::strlen(pszText))
                               : static_cast<int>(strnlen(pszText, static_cast<size_t>(nLength)));
        for (int i = 0; i < nEnd;) {
            if (pszText[i] != '&') {
                if (nPos + 1 >= nSize) break;
                pszBuffer[nPos++] = pszText[i++];
                continue;
            }
            const void* pSemi = std::memchr(pszText + i, ';', static_cast<size_t>(nEnd - i));
            if (pSemi == nullptr) break;
            int nLen = static_cast<int>(static_cast<const char*>(pSemi) - (pszText + i)) + 1;
            XmlEntity e = DecodeXmlEntity(pszText + i, nLen);
            if (e.nBytes > 0) {
                if (nPos + e.nRoom >= nSize) break;
                std::memcpy(pszBuffer + nPos, e.bytes, static_cast<size_t>(e.nBytes));
                nPos += e.nBytes;
            }
            i += nLen;
        }
    }
    pszBuffer[nPos] = '\0';
    return pszBuffer;
}

extern "C" int clibEscapeBytes(const void* pData, int nLength, char* pszBuffer, int nSize) {
    if (pszBuffer == nullptr || nSize <= 0) return -1;
    const unsigned char* p = static_cast<const unsigned char*>(pData);
    if (p == nullptr) nLength = 0;
    int nPos = 0;
    for (int i = 0; i < nLength; ++i) {
        uint8_t letter = kByteEscapes.forward[p[i]];
        if (letter == kNoEscape) {
            if (nPos >= nSize) return -1;
            pszBuffer[nPos++] = static_cast<char>(p[i]);
        } else {
            if (nPos + 2 > nSize) return -1;
            pszBuffer[nPos++] = '\\';
            pszBuffer[nPos++] = static_cast<char>(letter);
        }
    }
    if (nPos >= nSize) return -1;
    pszBuffer[nPos] = '\0';
    return nPos;
}

extern "C" int clibUnescapeBytes(const char* pszText, void* pBuffer, int nSize) {
    if (pszText == nullptr || pBuffer == nullptr || nSize < 0) return -1;
    unsigned char* pOut = static_cast<unsigned char*>(pBuffer);
    int nPos = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(pszText); *p; ++p) {
        unsigned char b = *p;
        if (b == '\\') {
            uint8_t v = kByteEscapes.reverse[p[1]];
            if (p[1] == '\0' || v == kNoEscape) return -1;
            b = v;
            ++p;
        }
        if (nPos >= nSize) return -1;
        pOut[nPos++] = b;
    }
    return nPos;
}

extern "C" int clibEscapeRecordTextTo(BOOL bMultiByte, const char* pszText, int nLength,
                                      char* pszBuffer, int nSize) {
    if (pszBuffer == nullptr || nSize <= 0) return -1;
    if (pszText == nullptr) nLength = 0;
    size_t nIn = nLength < 0 ? std::strlen(pszText) : static_cast<size_t>(nLength);
    const unsigned char* p = reinterpret_cast<const unsigned char*>(pszText);
    int nPos = 0;
    // Every failure terminates at the position reached, which always fits.
    auto fail = [&]() {
        pszBuffer[nPos] = '\0';
        return -1;
    };
    auto putHexEscape = [&](const unsigned char* pBytes, int nBytes) {
        pszBuffer[nPos++] = '\\';
        pszBuffer[nPos++] = 'u';
        pszBuffer[nPos++] = static_cast<char>('0' + nBytes);
        for (int k = 0; k < nBytes; ++k) {
            pszBuffer[nPos++] = kUpperHex[pBytes[k] >> 4];
            pszBuffer[nPos++] = kUpperHex[pBytes[k] & 0x0F];
        }
    };
    for (size_t i = 0; i < nIn;) {
        unsigned char c = p[i];
        if (!bMultiByte) {
            if (IsRecordSeparator(c)) {
                if (nPos + 2 >= nSize) return fail();
                pszBuffer[nPos++] = '\\';
            } else if (nPos + 1 >= nSize) {
                return fail();
            }
            pszBuffer[nPos++] = static_cast<char>(c);
            ++i;
            continue;
        }
        int nChar = MultiByteCharLength(p + i, nIn - i);
        if (nChar > 1) {
            bool bHasSeparator = false;
            for (int k = 0; k < nChar; ++k)
                bHasSeparator |= IsRecordSeparator(p[i + k]);
            if (bHasSeparator) {
                if (nPos + 3 + 2 * nChar >= nSize) return fail();
                putHexEscape(p + i, nChar);
            } else {
                if (nPos + nChar >= nSize) return fail();
                std::memcpy(pszBuffer + nPos, p + i, static_cast<size_t>(nChar));
                nPos += nChar;
            }
            i += static_cast<size_t>(nChar);
            continue;
        }
        if (c == '\\') {
            if (nPos + 2 >= nSize) return fail();
            pszBuffer[nPos++] = '\\';
            pszBuffer[nPos++] = '\\';
        } else if (c < 0x20 || c >= 0x7F || IsRecordSeparator(c)) {
            if (nPos + 5 >= nSize) return fail();
            putHexEscape(&c, 1);
        } else {
            if (nPos + 1 >= nSize) return fail();
            pszBuffer[nPos++] = static_cast<char>(c);
        }
        ++i;
    }
    pszBuffer[nPos] = '\0';
    return nPos;
}

extern "C" int clibEscapeRecordText(BOOL bMultiByte, char* pszText, int nSize) {
    if (pszText == nullptr || pszText[0] == '\0' || nSize <= 0) return 0;
    WorkText work(nSize);
    if (work.Get() == nullptr) return -1;
    int nResult = clibEscapeRecordTextTo(bMultiByte, pszText, -1, work.Get(), nSize);
    std::memcpy(pszText, work.Get(), std::strlen(work.Get()) + 1);
    return nResult;
}

namespace {

// Unescapes into nSize bytes and terminates; *pnLen receives the bytes written
// (the text may hold zero bytes from "\u" items). False when it did not fit.
bool UnescapeRecord(const char* pszText, char* pszBuffer, int nSize, int* pnLen) {
    int nPos = 0;
    const char* p = pszText;
    while (*p) {
        if (*p != '\\') {
            if (nPos + 1 >= nSize) break;
            pszBuffer[nPos++] = *p++;
            continue;
        }
        unsigned char next = static_cast<unsigned char>(p[1]);
        if (next != '\0' && IsRecordSeparator(next)) {
            if (nPos + 1 >= nSize) break;
            pszBuffer[nPos++] = static_cast<char>(next);
            p += 2;
            continue;
        }
        if (next == 'u' && p[2] >= '1' && p[2] <= '9') {
            int n = p[2] - '0';
            bool bComplete = true;
            for (int k = 0; k < 2 * n; ++k) {
                if (p[3 + k] == '\0') {
                    bComplete = false;
                    break;
                }
            }
            if (bComplete) {
                if (nPos + n >= nSize) break;
                for (int k = 0; k < n; ++k) {
                    pszBuffer[nPos++] = static_cast<char>(HexPairValue(p + 3 + 2 * k));
                }
                p += 3 + 2 * n;
                continue;
            }
        }
        // Unknown escape: a "*" stands for the backslash.
        if (nPos + 1 >= nSize) break;
        pszBuffer[nPos++] = '*';
        ++p;
    }
    pszBuffer[nPos] = '\0';
    *pnLen = nPos;
    return *p == '\0';
}

}  // namespace

extern "C" int clibUnescapeRecordText(const char* pszText, char* pszBuffer, int nSize) {
    if (pszText == nullptr || pszBuffer == nullptr || nSize <= 0) return -1;
    int nLen = 0;
    return UnescapeRecord(pszText, pszBuffer, nSize, &nLen) ? nLen : -1;
}

extern "C" int clibUnescapeRecordTextInPlace(char* pszText, int nSize) {
    if (pszText == nullptr || pszText[0] == '\0' || nSize <= 0) return 0;
    WorkText work(nSize);
    if (work.Get() == nullptr) return -1;
    int nLen = 0;
    bool bFits = UnescapeRecord(pszText, work.Get(), nSize, &nLen);
    std::memcpy(pszText, work.Get(), static_cast<size_t>(nLen) + 1);
    return bFits ? nLen : -1;
}
