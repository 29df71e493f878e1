// CXML construction and the reader: byte-order marks, declarations, code-page
// conversion, the enciphered file layout and the scanner that builds the tree.
#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "base/clib/CodePage.h"
#include "base/clib/Escape.h"
#include "base/sys/SysApi.h"
#include "crypto/symmetric/DesCipher.h"
#include "data/xml/Xml.h"
#include "data/xml/XmlText.h"

namespace {

constexpr int kDeclTextMax = 260;  // declaration names and values of this length are skipped
constexpr int kCipherUnit = 24;    // DES mode 3 enciphers 24-byte units
constexpr int kCipherMode = 3;
constexpr int kLengthField = 4;

inline bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The bytes that end a tag or attribute name.
struct CNameEnds {
    bool bEnds[256];
    constexpr CNameEnds() : bEnds() {
        for (unsigned char c : {' ', '\t', '\r', '\n', '<', '>', '/', '?', '=', '"'})
            bEnds[c] = true;
    }
    bool operator()(char c) const { return bEnds[static_cast<unsigned char>(c)]; }
};
constexpr CNameEnds IsNameEnd;

const struct {
    const char* pszName;
    UINT nCodePage;
} kEncodings[] = {
    {"UTF-7", 65000}, {"UTF-8", 65001}, {"UTF-16", 1200}, {"UNICODE", 1201},
    {"GBK", 936},     {"GB2312", 936},  {"GB18030", 936}, {"BIG5", 950},
};

bool StartsWithNoCase(const char* p, const char* pEnd, const char* pszWord) {
    size_t n = std::strlen(pszWord);
    return static_cast<size_t>(pEnd - p) >= n && strncasecmp(p, pszWord, n) == 0;
}

const char* SkipSpace(const char* p, const char* pEnd) {
    while (p < pEnd && IsSpace(*p))
        ++p;
    return p;
}

// Decodes character references of a name, value or text; the bytes stay in
// place when there are none. Decoding never makes a text longer.
class CDecoder {
public:
    bool Decode(const char* p, int n, const char*& rpOut, int& rnOut) {
        if (std::memchr(p, '&', static_cast<size_t>(n)) == nullptr) {
            rpOut = p;
            rnOut = n;
            return true;
        }
        size_t nNeed = static_cast<size_t>(n) + 1;
        if (m_block.Size() < nNeed && !m_block.Alloc(nNeed < 4096 ? 4096 : nNeed)) return false;
        clibXmlDecode(m_block.Get(), static_cast<int>(nNeed), p, n);
        rpOut = m_block.Get();
        rnOut = static_cast<int>(std::strlen(m_block.Get()));
        return true;
    }

private:
    CXmlWorkBlock m_block;
};

}  // namespace

CXML::CXML(const char* pszRootName, UINT nCodePage)
    : CXMLCore(pszRootName),
      m_nCodePage(nCodePage),
      m_nTextCodePage(CP_GBK),
      m_nFileCodePage(CP_UTF8),
      m_fVersion(1.0f) {}

CXML::~CXML() {}

UINT CXML::DetectDeclaration(const char* pText, int nLength, float* pfVersion) {
    float fVersion = 1.0f;
    UINT nCodePage = 0;
    const char* pEnd = pText + nLength;
    const char* p = SkipSpace(pText, pEnd);
    if (StartsWithNoCase(p, pEnd, "<?xml") && p + 5 < pEnd && IsSpace(p[5])) {
        p += 5;
        for (;;) {
            p = SkipSpace(p, pEnd);
            if (p >= pEnd || *p == '<' || *p == '>' || *p == '?') break;
            const char* pName = p;
            while (p < pEnd && !IsSpace(*p) && *p != '=')
                ++p;
            size_t nName = static_cast<size_t>(p - pName);
            p = SkipSpace(p, pEnd);
            if (p >= pEnd || *p != '=') break;
            p = SkipSpace(p + 1, pEnd);
            if (p >= pEnd || *p != '"') break;
            const char* pValue = ++p;
            const char* pQuote =
                static_cast<const char*>(std::memchr(p, '"', static_cast<size_t>(pEnd - p)));
            if (pQuote == nullptr) break;
            p = pQuote + 1;
            size_t nValue = static_cast<size_t>(pQuote - pValue);
            if (nName >= kDeclTextMax || nValue >= kDeclTextMax) continue;
            char szValue[kDeclTextMax];
            std::memcpy(szValue, pValue, nValue);
            szValue[nValue] = '\0';
            if (nName == 7 && strncasecmp(pName, "version", 7) == 0) {
                fVersion = static_cast<float>(std::atof(szValue));
            } else if (nName == 8 && strncasecmp(pName, "encoding", 8) == 0) {
                for (const auto& e : kEncodings) {
                    if (strcasecmp(szValue, e.pszName) == 0) nCodePage = e.nCodePage;
                }
            }
        }
    }
    if (pfVersion != nullptr) *pfVersion = fVersion;
    return nCodePage;
}

void CXML::ConvertChinese(char* pszText, int nSize, UINT nTextCodePage, bool bToDocument) const {
    bool bBig5Text = nTextCodePage == CP_BIG5 && m_nCodePage == CP_GBK;
    bool bGbkText = nTextCodePage == CP_GBK && m_nCodePage == CP_BIG5;
    if ((!bBig5Text && !bGbkText) || pszText == nullptr || nSize <= 0) return;
    CXmlWorkBlock work;
    if (!work.Alloc(static_cast<size_t>(nSize))) return;
    int nLen = static_cast<int>(strnlen(pszText, static_cast<size_t>(nSize)));
    // Toward the document a Big5 text becomes GBK; toward a file the reverse.
    int n = bBig5Text == bToDocument ? clibBig5ToGb(pszText, nLen, work.Get(), nSize)
                                     : clibGbToBig5(pszText, nLen, work.Get(), nSize);
    if (n < 0 || n >= nSize) return;
    std::memcpy(pszText, work.Get(), static_cast<size_t>(n));
    pszText[n] = '\0';
}

bool CXML::LoadFromBuffer(const char* pszText, int nLength, UINT nCodePage) {
    DeleteChildren(nullptr, nullptr);
    if (pszText == nullptr || nLength < 0) return false;
    const unsigned char* pBytes = reinterpret_cast<const unsigned char*>(pszText);
    const char* pParse = nullptr;
    int nParse = 0;
    UINT nTextCodePage = nCodePage;
    UINT nDeclared = 0;
    float fVersion = 1.0f;
    CXmlWorkBlock converted;

    if (nLength >= 2 &&
        ((pBytes[0] == 0xFE && pBytes[1] == 0xFF) || (pBytes[0] == 0xFF && pBytes[1] == 0xFE))) {
        bool bBigEndian = pBytes[0] == 0xFE;
        int nUnits = (nLength - 2) / 2;
        if (nUnits <= 0) return false;
        CXmlWorkBlock units;
        if (!units.Alloc(static_cast<size_t>(nUnits) * sizeof(WCHAR))) return false;
        WCHAR* pw = reinterpret_cast<WCHAR*>(units.Get());
        for (int i = 0; i < nUnits; ++i) {
            const unsigned char* u = pBytes + 2 + 2 * i;
            pw[i] = bBigEndian ? static_cast<WCHAR>(u[0] << 8 | u[1])
                               : static_cast<WCHAR>(u[1] << 8 | u[0]);
        }
        int nBytes = WideCharToMultiByte(nCodePage, 0, pw, nUnits, nullptr, 0, nullptr, nullptr);
        if (nBytes <= 0 || !converted.Alloc(static_cast<size_t>(nBytes) + 1)) return false;
        nBytes = WideCharToMultiByte(nCodePage, 0, pw, nUnits, converted.Get(), nBytes, nullptr,
                                     nullptr);
        if (nBytes <= 0) return false;
        converted.Get()[nBytes] = '\0';
        pParse = converted.Get();
        nParse = static_cast<int>(strnlen(pParse, static_cast<size_t>(nBytes)));
        nDeclared = DetectDeclaration(pParse, nParse, &fVersion);
        if (nDeclared != 1200 && nDeclared != 1201) return false;
    } else if (nLength >= 3 && pBytes[0] == 0xEF && pBytes[1] == 0xBB && pBytes[2] == 0xBF) {
        int n = XmlConvertText(pszText + 3, nLength - 3, CP_UTF8, nCodePage, converted);
        if (n <= 0) return false;
        pParse = converted.Get();
        nParse = static_cast<int>(strnlen(pParse, static_cast<size_t>(n)));
        nDeclared = DetectDeclaration(pParse, nParse, &fVersion);
        if (nDeclared != CP_UTF8) return false;
    } else {
        // The text ends at its first zero byte, as a terminated copy would.
        pParse = pszText;
        nParse = static_cast<int>(strnlen(pszText, static_cast<size_t>(nLength)));
        nDeclared = DetectDeclaration(pParse, nParse, &fVersion);
        if (nDeclared == 65000 || nDeclared == CP_UTF8) {
            int n = XmlConvertText(pParse, nParse, nDeclared, nCodePage, converted);
            if (n <= 0) return false;
            pParse = converted.Get();
            nParse = static_cast<int>(strnlen(pParse, static_cast<size_t>(n)));
        } else if (nDeclared == 1200 || nDeclared == 1201) {
            return false;
        } else {
            nTextCodePage = nDeclared;
        }
    }

    // Between Big5 and GBK the text is converted toward the document first.
    bool bChinese = (nTextCodePage == CP_BIG5 && m_nCodePage == CP_GBK) ||
                    (nTextCodePage == CP_GBK && m_nCodePage == CP_BIG5);
    CXmlWorkBlock chinese;
    if (bChinese && chinese.Alloc(static_cast<size_t>(nParse) + 1)) {
        std::memcpy(chinese.Get(), pParse, static_cast<size_t>(nParse));
        chinese.Get()[nParse] = '\0';
        ConvertChinese(chinese.Get(), nParse + 1, nTextCodePage, true);
        pParse = chinese.Get();
        nParse = static_cast<int>(std::strlen(pParse));
    }

    if (!ParseText(pParse, nParse, nTextCodePage, nDeclared, fVersion)) {
        DeleteChildren(nullptr, nullptr);
        return false;
    }
    return true;
}

bool CXML::ParseText(const char* pText, int nLength, UINT nTextCodePage, UINT nFileCodePage,
                     float fVersion) {
    DeleteItem(kXmlAllItems);
    m_nTextCodePage = nTextCodePage;
    m_nFileCodePage = nFileCodePage;
    m_fVersion = fVersion;

    const char* p = pText;
    const char* const pEnd = pText + nLength;
    HXMLITEM hParent = nullptr;  // NULL: the top level
    HXMLITEM hLast = nullptr;    // the last item under hParent
    int nDepth = 0;
    // Names are taken as they stand: a reference or any byte that cannot
    // stand in a name fails the load, since the writer could not write the
    // name back.
    CDecoder valueDecoder;
    const char* pOut;
    int nOut;

    for (;;) {
        p = SkipSpace(p, pEnd);
        if (p >= pEnd) return hParent == nullptr;

        if (*p != '<') {
            // A text runs to the next markup; only elements hold texts.
            if (hParent == nullptr) return false;
            const char* pLt =
                static_cast<const char*>(std::memchr(p, '<', static_cast<size_t>(pEnd - p)));
            if (pLt == nullptr) return false;
            const char* pTextEnd = pLt;
            while (pTextEnd > p && IsSpace(pTextEnd[-1]))
                --pTextEnd;
            if (!valueDecoder.Decode(p, static_cast<int>(pTextEnd - p), pOut, nOut)) return false;
            hLast = NewItem(hParent, hLast, pOut, nOut, XIT_TEXT);
            if (hLast == nullptr) return false;
            p = pLt;
            continue;
        }

        if (p + 1 < pEnd && p[1] == '/') {
            p = SkipSpace(p + 2, pEnd);
            if (p >= pEnd || *p == '>') return false;
            const char* pGt =
                static_cast<const char*>(std::memchr(p, '>', static_cast<size_t>(pEnd - p)));
            if (pGt == nullptr || hParent == nullptr) return false;
            const char* pNameEnd = pGt;
            while (pNameEnd > p && IsSpace(pNameEnd[-1]))
                --pNameEnd;
            int nName = static_cast<int>(pNameEnd - p);
            if (!XmlIsName(p, static_cast<size_t>(nName)) ||
                !XmlNameEquals(hParent->m_Name.m_pStr, p, nName)) {
                return false;
            }
            hLast = hParent;
            hParent = hParent->m_pParent;
            while (hLast->m_pNext != nullptr)
                hLast = hLast->m_pNext;
            --nDepth;
            p = pGt + 1;
            continue;
        }

        bool bCData = pEnd - p >= 9 && std::memcmp(p, "<![", 3) == 0 &&
                      strncasecmp(p + 3, "CDATA", 5) == 0 && p[8] == '[';
        bool bComment = !bCData && pEnd - p >= 4 && std::memcmp(p, "<!--", 4) == 0;
        if (bCData || bComment) {
            const char* pContent = p + (bCData ? 9 : 4);
            const char* pClose = static_cast<const char*>(
                memmem(pContent, static_cast<size_t>(pEnd - pContent), bCData ? "]]>" : "-->", 3));
            if (pClose == nullptr) return false;
            hLast = NewItem(hParent, hLast, pContent, static_cast<int>(pClose - pContent),
                            bCData ? XIT_CDATA : XIT_COMMENT);
            if (hLast == nullptr) return false;
            p = pClose + 3;
            continue;
        }

        // A tag, or a processing instruction with "<?".
        bool bInstruction = p + 1 < pEnd && p[1] == '?';
        p = SkipSpace(p + (bInstruction ? 2 : 1), pEnd);
        const char* pName = p;
        while (p < pEnd && !IsNameEnd(*p))
            ++p;
        int nName = static_cast<int>(p - pName);
        if (p >= pEnd || !XmlIsName(pName, static_cast<size_t>(nName))) return false;
        int nType = bInstruction ? XIT_DECLARATION : XIT_OPENING;
        // At the top level an element goes through the single-root rule.
        HXMLITEM hItem = hParent == nullptr && !bInstruction
                             ? InsertAfter(nullptr, hLast, pName, nName, nType)
                             : NewItem(hParent, hLast, pName, nName, nType);
        if (hItem == nullptr) return false;

        HXMLATTR hAttr = nullptr;
        for (;;) {
            p = SkipSpace(p, pEnd);
            if (p >= pEnd || IsNameEnd(*p)) break;
            const char* pAttrName = p;
            while (p < pEnd && !IsNameEnd(*p))
                ++p;
            if (p >= pEnd) return false;
            int nAttrName = static_cast<int>(p - pAttrName);
            p = SkipSpace(p, pEnd);
            if (p >= pEnd || *p != '=') return false;
            p = SkipSpace(p + 1, pEnd);
            if (p >= pEnd || (*p != '"' && *p != '\'')) return false;
            char chQuote = *p++;
            const char* pQuote =
                static_cast<const char*>(std::memchr(p, chQuote, static_cast<size_t>(pEnd - p)));
            if (pQuote == nullptr) return false;
            if (!XmlIsName(pAttrName, static_cast<size_t>(nAttrName)) ||
                !valueDecoder.Decode(p, static_cast<int>(pQuote - p), pOut, nOut)) {
                return false;
            }
            hAttr = NewAttr(hItem, hAttr, pAttrName, nAttrName, pOut, nOut);
            if (hAttr == nullptr) return false;
            p = pQuote + 1;
        }

        p = SkipSpace(p, pEnd);
        if (bInstruction) {
            if (pEnd - p < 2 || p[0] != '?' || p[1] != '>') return false;
            hItem->m_nType = XIT_DECLARATION;
            p += 2;
        } else if (pEnd - p >= 2 && p[0] == '/' && p[1] == '>') {
            hItem->m_nType = XIT_EMPTY;
            p += 2;
        } else if (p < pEnd && *p == '>') {
            // Nesting is capped so that no later walk of the tree runs deep.
            if (nDepth >= kXmlMaxDepth) return false;
            ++nDepth;
            hItem->m_nType = XIT_ELEMENT;
            hParent = hItem;
            hLast = LastChild(hItem->m_pChild);
            ++p;
            continue;
        } else {
            return false;
        }
        hLast = hItem;
        while (hLast->m_pNext != nullptr)
            hLast = hLast->m_pNext;
    }
}

bool CXML::LoadFromFile(const char* pszPath, const char* pszKey, UINT nCodePage) {
    if (pszPath == nullptr) return false;
    FILE* fp = std::fopen(pszPath, "rb");
    if (fp == nullptr) return false;
    long nFile = _filelength(fileno(fp));
    CXmlWorkBlock data;
    if (nFile < 0 || nFile > INT32_MAX || !data.Alloc(static_cast<size_t>(nFile) + 1, true)) {
        std::fclose(fp);
        return false;
    }
    size_t nRead = std::fread(data.Get(), 1, static_cast<size_t>(nFile), fp);
    std::fclose(fp);
    int nLength = static_cast<int>(nRead);
    if (pszKey == nullptr) return LoadFromBuffer(data.Get(), nLength, nCodePage);

    // The enciphered layout: the plain length, then whole cipher units.
    if (nLength <= kLengthField - 1 || nLength % kCipherUnit != kLengthField) return false;
    const unsigned char* pHead = reinterpret_cast<const unsigned char*>(data.Get());
    int32_t nPlain = static_cast<int32_t>(
        static_cast<uint32_t>(pHead[0]) | static_cast<uint32_t>(pHead[1]) << 8 |
        static_cast<uint32_t>(pHead[2]) << 16 | static_cast<uint32_t>(pHead[3]) << 24);
    if (nPlain < 0 || static_cast<int64_t>(nLength) !=
                          kLengthField + (static_cast<int64_t>(nPlain) + kCipherUnit - 1) /
                                             kCipherUnit * kCipherUnit) {
        return false;
    }
    CDesCipher des(pszKey, kCipherMode);
    des.Decrypt(data.Get() + kLengthField, nLength - kLengthField);
    return LoadFromBuffer(data.Get() + kLengthField, nPlain, nCodePage);
}
