// The writer: items as lines of text (length pass, then text pass), the
// Unicode conversions of the output and plain or enciphered files.
#include <sys/stat.h>

#include <climits>
#include <cstring>
#include <initializer_list>

#include "base/clib/AtomicFile.h"
#include "base/clib/CodePage.h"
#include "base/clib/SafeFormat.h"
#include "crypto/symmetric/DesCipher.h"
#include "data/xml/Xml.h"
#include "data/xml/XmlText.h"

namespace {

constexpr int kMaxIndent = 259;
constexpr int kCipherUnit = 24;
constexpr int kCipherMode = 3;
constexpr mode_t kNewFileMode = 0644;
// The text, doubled for the Unicode forms, must stay within an int.
constexpr size_t kMaxText = (INT_MAX - 4) / 2;

// The bytes clibXmlEncode writes as "&#N;": 1 to 31, "&", "<", ">" and the
// double quote.
struct CRefTable {
    bool bRef[256];
    constexpr CRefTable() : bRef() {
        for (int c = 1; c <= 31; ++c)
            bRef[c] = true;
        for (unsigned char c : {'&', '<', '>', '"'})
            bRef[c] = true;
    }
    bool operator()(char c) const { return bRef[static_cast<unsigned char>(c)]; }
};
constexpr CRefTable NeedsRef;

struct CTabs {
    char sz[kMaxIndent];
    constexpr CTabs() : sz() {
        for (char& c : sz)
            c = '\t';
    }
};
constexpr CTabs kTabs;

const char* EncodingName(UINT nFileCodePage) {
    switch (nFileCodePage) {
        case CP_GBK:
            return "GB2312";
        case CP_BIG5:
            return "BIG5";
        // Big-endian texts carry their byte-order mark; "UTF-16" is the name
        // that every parser knows for both orders.
        case 1200:
        case 1201:
            return "UTF-16";
        case 65000:
            return "UTF-7";
        case CP_UTF8:
            return "UTF-8";
        default:
            return "";
    }
}

bool IsUtf16(UINT nCodePage) {
    return nCodePage == 1200 || nCodePage == 1201;
}

bool IsUtf8Or7(UINT nCodePage) {
    return nCodePage == 65000 || nCodePage == CP_UTF8;
}

// The output of one pass: the position always advances by the whole text,
// while only what fits below the size is copied.
class CXmlOut {
public:
    CXmlOut(char* pBuffer, size_t nSize) : m_pBuffer(pBuffer), m_nSize(pBuffer ? nSize : 0) {}

    size_t Length() const { return m_nPos; }

    void Put(const char* p, size_t n) {
        if (m_nPos < m_nSize) {
            size_t nRoom = m_nSize - m_nPos;
            std::memcpy(m_pBuffer + m_nPos, p, n < nRoom ? n : nRoom);
        }
        m_nPos += n;
    }
    void Put(const char* psz) {
        if (psz != nullptr) Put(psz, std::strlen(psz));
    }
    template <size_t N>
    void PutLiteral(const char (&sz)[N]) {
        Put(sz, N - 1);
    }
    void PutTabs(int nDepth) {
        Put(kTabs.sz, static_cast<size_t>(nDepth < kMaxIndent ? nDepth : kMaxIndent));
    }
    // The text with its references, whole.
    void PutEscaped(const char* psz) {
        if (psz == nullptr) return;
        const char* pRun = psz;
        for (const char* p = psz;; ++p) {
            char c = *p;
            if (c == '\0') {
                Put(pRun, static_cast<size_t>(p - pRun));
                return;
            }
            if (!NeedsRef(c)) continue;
            Put(pRun, static_cast<size_t>(p - pRun));
            PutRef(static_cast<unsigned char>(c));
            pRun = p + 1;
        }
    }

private:
    // "&#N;" in decimal.
    void PutRef(unsigned char c) {
        char szRef[6] = {'&', '#'};
        int n = 2;
        if (c >= 10) szRef[n++] = static_cast<char>('0' + c / 10);
        szRef[n++] = static_cast<char>('0' + c % 10);
        szRef[n++] = ';';
        Put(szRef, static_cast<size_t>(n));
    }

    char* m_pBuffer;
    size_t m_nSize;
    size_t m_nPos = 0;
};

const char* TextOf(const XmlStr& str) {
    return str.m_pStr != nullptr ? str.m_pStr : "";
}

void PutAttrs(CXmlOut& out, const XmlAttrib* pAttrib) {
    for (; pAttrib != nullptr; pAttrib = pAttrib->m_pNext) {
        out.PutLiteral(" ");
        out.PutEscaped(TextOf(pAttrib->m_Name));
        out.PutLiteral("=\"");
        out.PutEscaped(TextOf(pAttrib->m_Value));
        out.PutLiteral("\"");
    }
}

// An element is written over several lines when its children are anything
// but one text item.
bool HasChildLines(const XmlNode* pNode) {
    const XmlNode* pChild = pNode->m_pChild;
    return pChild != nullptr && (pChild->m_nType != XIT_TEXT || pChild->m_pNext != nullptr);
}

// Writes one item; true when it is an element whose children follow on
// their own lines (its closing tag is then written by WriteClosing).
bool WriteHead(CXmlOut& out, const XmlNode* pNode, int nDepth) {
    const char* pszName = TextOf(pNode->m_Name);
    switch (pNode->m_nType) {
        case XIT_DECLARATION:
            out.PutTabs(nDepth);
            out.PutLiteral("<?");
            out.PutEscaped(pszName);
            PutAttrs(out, pNode->m_pAttribs);
            out.PutLiteral("?>\r\n");
            return false;
        case XIT_EMPTY:
            out.PutTabs(nDepth);
            out.PutLiteral("<");
            out.PutEscaped(pszName);
            PutAttrs(out, pNode->m_pAttribs);
            out.PutLiteral("/>\r\n");
            return false;
        case XIT_ELEMENT: {
            out.PutTabs(nDepth);
            out.PutLiteral("<");
            out.PutEscaped(pszName);
            PutAttrs(out, pNode->m_pAttribs);
            if (HasChildLines(pNode)) {
                out.PutLiteral(">\r\n");
                return true;
            }
            const char* pszText = pNode->m_pChild != nullptr ? TextOf(pNode->m_pChild->m_Name) : "";
            if (*pszText == '\0') {
                out.PutLiteral("/>\r\n");
                return false;
            }
            out.PutLiteral(">");
            out.PutEscaped(pszText);
            out.PutLiteral("</");
            out.PutEscaped(pszName);
            out.PutLiteral(">\r\n");
            return false;
        }
        case XIT_TEXT:
            out.PutTabs(nDepth);
            out.PutEscaped(pszName);
            out.PutLiteral("\r\n");
            return false;
        case XIT_COMMENT:
            out.PutTabs(nDepth);
            out.PutLiteral("<!--");
            out.Put(pszName);
            out.PutLiteral("-->\r\n");
            return false;
        case XIT_CDATA:
            out.PutTabs(nDepth);
            out.PutLiteral("<![CDATA[");
            out.Put(pszName);
            out.PutLiteral("]]>\r\n");
            return false;
        default:
            return false;
    }
}

void WriteClosing(CXmlOut& out, const XmlNode* pNode, int nDepth) {
    out.PutTabs(nDepth);
    out.PutLiteral("</");
    out.PutEscaped(TextOf(pNode->m_Name));
    out.PutLiteral(">\r\n");
}

// The start item and every sibling after it with their subtrees, walked
// through the parent links so that no depth of nesting costs stack.
void WriteItems(CXmlOut& out, const XmlNode* pStart) {
    const XmlNode* pNode = pStart;
    int nDepth = 0;
    while (pNode != nullptr) {
        if (WriteHead(out, pNode, nDepth)) {
            pNode = pNode->m_pChild;
            ++nDepth;
            continue;
        }
        for (;;) {
            if (pNode->m_pNext != nullptr) {
                pNode = pNode->m_pNext;
                break;
            }
            if (nDepth == 0) return;
            pNode = pNode->m_pParent;
            --nDepth;
            WriteClosing(out, pNode, nDepth);
        }
    }
}

// Units of a text in a code page, into a new block; 0 when none.
int ToUnits(const char* pText, int nLength, UINT nCodePage, CXmlWorkBlock& rUnits, int nMax) {
    if (nLength <= 0 || nMax <= 0) return 0;
    if (!rUnits.Alloc(static_cast<size_t>(nMax) * sizeof(WCHAR))) return 0;
    return MultiByteToWideChar(nCodePage, 0, pText, nLength, reinterpret_cast<WCHAR*>(rUnits.Get()),
                               nMax);
}

}  // namespace

bool CXML::SaveItemToBuffer(HXMLITEM hStart, char* pBuffer, int nSize, int* pnLength,
                            UINT nTextCodePage, UINT nFileCodePage) {
    if (hStart == nullptr || hStart == GetRootItem()) {
        HXMLITEM hDecl = CreateByPath("xml", XIT_DECLARATION, XIF_FIRST);
        if (hDecl != nullptr) {
            char szVersion[32];
            clibSafeSprintf(szVersion, sizeof(szVersion), "%.1f", static_cast<double>(m_fVersion));
            SetAttribute(hDecl, "version", szVersion);
            SetAttribute(hDecl, "encoding", EncodingName(nFileCodePage));
        }
        hStart = m_pItems;
    }
    CXmlOut measure(nullptr, 0);
    WriteItems(measure, hStart);
    size_t nText = measure.Length();
    if (nText > kMaxText) return false;
    int nPlain = static_cast<int>(nText);
    int nNeeded = IsUtf8Or7(nFileCodePage) ? 2 * nPlain + 2
                  : IsUtf16(nFileCodePage) ? 2 * nPlain + 4
                                           : nPlain + 1;
    if (pBuffer == nullptr || nSize == 0) {
        if (pnLength != nullptr) *pnLength = nNeeded;
        return true;
    }
    if (nSize < 0) return false;

    if (!IsUtf8Or7(nFileCodePage) && !IsUtf16(nFileCodePage)) {
        CXmlOut out(pBuffer, static_cast<size_t>(nSize));
        WriteItems(out, hStart);
        if (nPlain < nSize) pBuffer[nPlain] = '\0';
        if (pnLength != nullptr) *pnLength = nPlain;
        if (nPlain + 1 <= nSize) ConvertChinese(pBuffer, nPlain + 1, nTextCodePage, false);
        return true;
    }

    // Unicode output: the text is written once in the text code page, then
    // converted; an ASCII text is already its own UTF-8.
    if (nFileCodePage == CP_UTF8 && nPlain < nSize) {
        CXmlOut direct(pBuffer, static_cast<size_t>(nSize));
        WriteItems(direct, hStart);
        if (XmlIsAscii(pBuffer, nText) && XmlCodePageKeepsAscii(nTextCodePage)) {
            if (nPlain == 0 || nPlain + 1 >= nSize) return false;
            pBuffer[nPlain] = '\0';
            if (pnLength != nullptr) *pnLength = nPlain;
            return true;
        }
    }
    CXmlWorkBlock text;
    if (!text.Alloc(nText + 1)) return false;
    CXmlOut out(text.Get(), nText);
    WriteItems(out, hStart);
    text.Get()[nText] = '\0';
    ConvertChinese(text.Get(), nPlain + 1, nTextCodePage, false);
    int nTextLen = static_cast<int>(strnlen(text.Get(), nText));

    CXmlWorkBlock units;
    if (IsUtf8Or7(nFileCodePage)) {
        int nUnits = ToUnits(text.Get(), nTextLen, nTextCodePage, units, nPlain + 1);
        if (nUnits <= 0) return false;
        int nBytes = WideCharToMultiByte(nFileCodePage, 0, reinterpret_cast<WCHAR*>(units.Get()),
                                         nUnits, pBuffer, nSize, nullptr, nullptr);
        if (nBytes <= 0 || nBytes + 1 >= nSize) return false;
        pBuffer[nBytes] = '\0';
        if (pnLength != nullptr) *pnLength = nBytes;
        return true;
    }

    if (nSize <= 2) return false;
    int nUnits = ToUnits(text.Get(), nTextLen, nTextCodePage, units, nSize / 2 - 1);
    if (nUnits <= 0 || 2 * static_cast<int64_t>(nUnits) + 4 > nSize) return false;
    bool bBigEndian = nFileCodePage == 1201;
    unsigned char* pOut = reinterpret_cast<unsigned char*>(pBuffer);
    pOut[0] = bBigEndian ? 0xFE : 0xFF;
    pOut[1] = bBigEndian ? 0xFF : 0xFE;
    const WCHAR* pw = reinterpret_cast<const WCHAR*>(units.Get());
    for (int i = 0; i < nUnits; ++i) {
        unsigned char lo = static_cast<unsigned char>(pw[i] & 0xFF);
        unsigned char hi = static_cast<unsigned char>(pw[i] >> 8);
        pOut[2 + 2 * i] = bBigEndian ? hi : lo;
        pOut[3 + 2 * i] = bBigEndian ? lo : hi;
    }
    if (pnLength != nullptr) *pnLength = 2 * nUnits + 2;
    return true;
}

bool CXML::SaveToBuffer(char* pBuffer, int nSize, int* pnLength, UINT nTextCodePage,
                        UINT nFileCodePage) {
    return SaveItemToBuffer(GetRootItem(), pBuffer, nSize, pnLength, nTextCodePage, nFileCodePage);
}

bool CXML::SaveToFile(const char* pszPath, const char* pszKey, UINT nTextCodePage,
                      UINT nFileCodePage) {
    if (pszPath == nullptr) return false;
    int nNeeded = 0;
    if (!SaveToBuffer(nullptr, 0, &nNeeded, nTextCodePage, nFileCodePage)) return false;
    size_t nBlock = static_cast<size_t>(nNeeded);
    if (pszKey != nullptr) nBlock = (nBlock + kCipherUnit - 1) / kCipherUnit * kCipherUnit;
    CXmlWorkBlock block;
    // Zeros are the filler of the last cipher unit.
    if (nBlock == 0 || nBlock > INT_MAX || !block.Alloc(nBlock, true)) return false;
    int nLength = 0;
    if (!SaveToBuffer(block.Get(), static_cast<int>(nBlock), &nLength, nTextCodePage,
                      nFileCodePage)) {
        return false;
    }
    if (nLength < 0 || static_cast<size_t>(nLength) > nBlock) return false;

    // An existing file keeps its permission bits.
    struct stat st;
    mode_t nMode = stat(pszPath, &st) == 0 ? (st.st_mode & 07777) : kNewFileMode;
    CAtomicFile file;
    if (!file.Create(pszPath, nMode)) return false;
    if (pszKey == nullptr) {
        file.Write(block.Get(), static_cast<size_t>(nLength));
    } else {
        int nCipher = (nLength + kCipherUnit - 1) / kCipherUnit * kCipherUnit;
        // Bytes behind the text up to the unit boundary are filler.
        std::memset(block.Get() + nLength, 0, static_cast<size_t>(nCipher - nLength));
        CDesCipher des(pszKey, kCipherMode);
        des.Encrypt(block.Get(), nCipher);
        unsigned char head[4] = {static_cast<unsigned char>(nLength & 0xFF),
                                 static_cast<unsigned char>((nLength >> 8) & 0xFF),
                                 static_cast<unsigned char>((nLength >> 16) & 0xFF),
                                 static_cast<unsigned char>((nLength >> 24) & 0xFF)};
        file.Write(head, sizeof(head));
        file.Write(block.Get(), static_cast<size_t>(nCipher));
    }
    return file.Commit() != FALSE;
}
