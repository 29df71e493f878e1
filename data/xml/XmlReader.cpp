// CXML construction and the reader: byte-order marks, declarations, code-page
// conversion, the enciphered file layout and the scanner that builds the tree.
//
// The scanner (ParseText) reads the text once, item by item, spaces between
// items skipped:
//   - a text runs to the next "<", its trailing spaces cut (inside an
//     element only);
//   - "</name>" closes the open element of that name;
//   - "<![CDATA[...]]>" and "<!--...-->" are items of their own;
//   - "<name" or "<?name", then its attributes (name="value" or 'value'),
//     then "/>", "?>" or ">", which opens an element (kXmlMaxDepth deep at
//     most).
// The text must end with every element closed.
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
constexpr int kCipherUnit = kDesUnitTriple;  // the enciphered layout is DES mode 3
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

// One parse of a text: where it stands, the element being filled and the
// nesting; a function for each kind of markup (see the top of the file).
class CXML::Scanner {
public:
    Scanner(CXML& xml, const char* pText, int nLength)
        : m_xml(xml), m_p(pText), m_pEnd(pText + nLength) {}

    // False for text that does not nest and close by name.
    bool Run();

private:
    bool ReadText();
    bool ReadEndTag();
    bool ReadSection(bool bCData);
    bool ReadTag();
    bool ReadAttributes(HXMLITEM hItem);
    bool CloseTag(HXMLITEM hItem, bool bInstruction);

    CXML& m_xml;
    const char* m_p;
    const char* const m_pEnd;
    HXMLITEM m_hParent = nullptr;  // NULL: the top level
    HXMLITEM m_hLast = nullptr;    // the last item under m_hParent
    int m_nDepth = 0;
    // Names are taken as they stand: a reference or any byte that cannot
    // stand in a name fails the load, since the writer could not write the
    // name back. Values and texts are decoded.
    CDecoder m_valueDecoder;
};

bool CXML::ParseText(const char* pText, int nLength, UINT nTextCodePage, UINT nFileCodePage,
                     float fVersion) {
    DeleteItem(kXmlAllItems);
    m_nTextCodePage = nTextCodePage;
    m_nFileCodePage = nFileCodePage;
    m_fVersion = fVersion;
    return Scanner(*this, pText, nLength).Run();
}

bool CXML::Scanner::Run() {
    for (;;) {
        m_p = SkipSpace(m_p, m_pEnd);
        if (m_p >= m_pEnd) return m_hParent == nullptr;
        bool bOk;
        if (*m_p != '<') {
            bOk = ReadText();
        } else if (m_p + 1 < m_pEnd && m_p[1] == '/') {
            bOk = ReadEndTag();
        } else if (m_pEnd - m_p >= 9 && std::memcmp(m_p, "<![", 3) == 0 &&
                   strncasecmp(m_p + 3, "CDATA", 5) == 0 && m_p[8] == '[') {
            bOk = ReadSection(true);
        } else if (m_pEnd - m_p >= 4 && std::memcmp(m_p, "<!--", 4) == 0) {
            bOk = ReadSection(false);
        } else {
            bOk = ReadTag();
        }
        if (!bOk) return false;
    }
}

// A text runs to the next markup; only elements hold texts.
bool CXML::Scanner::ReadText() {
    if (m_hParent == nullptr) return false;
    const char* pLt =
        static_cast<const char*>(std::memchr(m_p, '<', static_cast<size_t>(m_pEnd - m_p)));
    if (pLt == nullptr) return false;
    const char* pTextEnd = pLt;
    while (pTextEnd > m_p && IsSpace(pTextEnd[-1]))
        --pTextEnd;
    const char* pOut;
    int nOut;
    if (!m_valueDecoder.Decode(m_p, static_cast<int>(pTextEnd - m_p), pOut, nOut)) return false;
    m_hLast = m_xml.NewItem(m_hParent, m_hLast, pOut, nOut, XIT_TEXT);
    if (m_hLast == nullptr) return false;
    m_p = pLt;
    return true;
}

// "</name>" closes the open element of that name.
bool CXML::Scanner::ReadEndTag() {
    m_p = SkipSpace(m_p + 2, m_pEnd);
    if (m_p >= m_pEnd || *m_p == '>') return false;
    const char* pGt =
        static_cast<const char*>(std::memchr(m_p, '>', static_cast<size_t>(m_pEnd - m_p)));
    if (pGt == nullptr || m_hParent == nullptr) return false;
    const char* pNameEnd = pGt;
    while (pNameEnd > m_p && IsSpace(pNameEnd[-1]))
        --pNameEnd;
    int nName = static_cast<int>(pNameEnd - m_p);
    if (!XmlIsName(m_p, static_cast<size_t>(nName)) ||
        !XmlNameEquals(m_hParent->m_Name.m_pStr, m_p, nName)) {
        return false;
    }
    m_hLast = m_hParent;
    m_hParent = m_hParent->m_pParent;
    while (m_hLast->m_pNext != nullptr)
        m_hLast = m_hLast->m_pNext;
    --m_nDepth;
    m_p = pGt + 1;
    return true;
}

// A CDATA section or a comment, kept as an item of its own.
bool CXML::Scanner::ReadSection(bool bCData) {
    const char* pContent = m_p + (bCData ? 9 : 4);
    const char* pClose = static_cast<const char*>(
        memmem(pContent, static_cast<size_t>(m_pEnd - pContent), bCData ? "]]>" : "-->", 3));
    if (pClose == nullptr) return false;
    m_hLast = m_xml.NewItem(m_hParent, m_hLast, pContent, static_cast<int>(pClose - pContent),
                            bCData ? XIT_CDATA : XIT_COMMENT);
    if (m_hLast == nullptr) return false;
    m_p = pClose + 3;
    return true;
}

// A tag, or a processing instruction with "<?": its name, attributes and end.
bool CXML::Scanner::ReadTag() {
    bool bInstruction = m_p + 1 < m_pEnd && m_p[1] == '?';
    m_p = SkipSpace(m_p + (bInstruction ? 2 : 1), m_pEnd);
    const char* pName = m_p;
    while (m_p < m_pEnd && !IsNameEnd(*m_p))
        ++m_p;
    int nName = static_cast<int>(m_p - pName);
    if (m_p >= m_pEnd || !XmlIsName(pName, static_cast<size_t>(nName))) return false;
    int nType = bInstruction ? XIT_DECLARATION : XIT_OPENING;
    // At the top level an element goes through the single-root rule.
    HXMLITEM hItem = m_hParent == nullptr && !bInstruction
                         ? m_xml.InsertAfter(nullptr, m_hLast, pName, nName, nType)
                         : m_xml.NewItem(m_hParent, m_hLast, pName, nName, nType);
    if (hItem == nullptr) return false;
    return ReadAttributes(hItem) && CloseTag(hItem, bInstruction);
}

// name="value" or name='value', up to the end of the tag.
bool CXML::Scanner::ReadAttributes(HXMLITEM hItem) {
    HXMLATTR hAttr = nullptr;
    for (;;) {
        m_p = SkipSpace(m_p, m_pEnd);
        if (m_p >= m_pEnd || IsNameEnd(*m_p)) return true;
        const char* pAttrName = m_p;
        while (m_p < m_pEnd && !IsNameEnd(*m_p))
            ++m_p;
        if (m_p >= m_pEnd) return false;
        int nAttrName = static_cast<int>(m_p - pAttrName);
        m_p = SkipSpace(m_p, m_pEnd);
        if (m_p >= m_pEnd || *m_p != '=') return false;
        m_p = SkipSpace(m_p + 1, m_pEnd);
        if (m_p >= m_pEnd || (*m_p != '"' && *m_p != '\'')) return false;
        char chQuote = *m_p++;
        const char* pQuote =
            static_cast<const char*>(std::memchr(m_p, chQuote, static_cast<size_t>(m_pEnd - m_p)));
        if (pQuote == nullptr) return false;
        const char* pOut;
        int nOut;
        if (!XmlIsName(pAttrName, static_cast<size_t>(nAttrName)) ||
            !m_valueDecoder.Decode(m_p, static_cast<int>(pQuote - m_p), pOut, nOut)) {
            return false;
        }
        hAttr = m_xml.NewAttr(hItem, hAttr, pAttrName, nAttrName, pOut, nOut);
        if (hAttr == nullptr) return false;
        m_p = pQuote + 1;
    }
}

// "?>" ends an instruction, "/>" an empty element; ">" opens an element.
bool CXML::Scanner::CloseTag(HXMLITEM hItem, bool bInstruction) {
    m_p = SkipSpace(m_p, m_pEnd);
    if (bInstruction) {
        if (m_pEnd - m_p < 2 || m_p[0] != '?' || m_p[1] != '>') return false;
        hItem->m_nType = XIT_DECLARATION;
        m_p += 2;
    } else if (m_pEnd - m_p >= 2 && m_p[0] == '/' && m_p[1] == '>') {
        hItem->m_nType = XIT_EMPTY;
        m_p += 2;
    } else if (m_p < m_pEnd && *m_p == '>') {
        // Nesting is capped so that no later walk of the tree runs deep.
        if (m_nDepth >= kXmlMaxDepth) return false;
        ++m_nDepth;
        hItem->m_nType = XIT_ELEMENT;
        m_hParent = hItem;
        m_hLast = LastChild(hItem->m_pChild);
        ++m_p;
        return true;
    } else {
        return false;
    }
    m_hLast = hItem;
    while (m_hLast->m_pNext != nullptr)
        m_hLast = m_hLast->m_pNext;
    return true;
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
    CDesCipher des(pszKey, kDesModeThreeKeyTriple);
    des.Decrypt(data.Get() + kLengthField, nLength - kLengthField);
    return LoadFromBuffer(data.Get() + kLengthField, nPlain, nCodePage);
}
