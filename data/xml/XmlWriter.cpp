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
constexpr int kWriterCipherUnit = kDesUnitTriple;  // the enciphered layout is DES mode 3
// Settings may hold account data: new files are the user's alone.
constexpr mode_t kNewFileMode = 0600;
// The text, doubled for the Unicode forms, must stay within an int.
constexpr size_t kMaxText = (INT_MAX - 4) / 2;

// The references clibXmlEncode writes: "&#N;" for the bytes 1 to 31, "&",
// "<", ">" and the double quote; every other byte stands for itself.
struct CRefTable {
    char szRef[256][6];
    unsigned char nLength[256];  // bytes written for the byte
    constexpr CRefTable() : szRef(), nLength() {
        for (int c = 0; c < 256; ++c) {
            bool bRef = (c >= 1 && c <= 31) || c == '&' || c == '<' || c == '>' || c == '"';
            if (!bRef) {
                nLength[c] = 1;
                continue;
            }
            int n = 0;
            szRef[c][n++] = '&';
            szRef[c][n++] = '#';
            if (c >= 10) szRef[c][n++] = static_cast<char>('0' + c / 10);
            szRef[c][n++] = static_cast<char>('0' + c % 10);
            szRef[c][n++] = ';';
            nLength[c] = static_cast<unsigned char>(n);
        }
    }
};
constexpr CRefTable kRefs;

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

// The sinks of a pass. Put takes markup and indentation (ASCII), PutName a
// name, PutContent a comment or CDATA content as it stands (it must not hold
// the terminator given), PutEscaped a value or text with its references.

// Counts what a pass would write, and whether any byte is 0x80 or above,
// from the lengths and traits kept with the texts. It also finds what the
// reader would not read back the same: a name that is empty or holds a byte
// that cannot stand in one, a comment or CDATA content holding its end.
class CXmlMeasure {
public:
    void Put(const char*, size_t n) { m_nLength += n; }
    void PutName(const XmlStr& str) {
        if (str.m_pStr == nullptr || !XmlIsName(str.m_pStr, str.m_nLength)) m_bUnreadable = true;
        PutEscaped(str);
    }
    void PutContent(const XmlStr& str, const char* pszEnd) {
        if (str.m_pStr != nullptr && EndsEarly(str, pszEnd)) m_bUnreadable = true;
        m_nLength += str.m_nLength;
        m_nTraits |= str.m_nTraits;
    }
    void PutEscaped(const XmlStr& str) {
        m_nTraits |= str.m_nTraits;
        if (!(str.m_nTraits & XST_REFS)) {
            m_nLength += str.m_nLength;
            return;
        }
        for (const unsigned char* p = reinterpret_cast<const unsigned char*>(str.m_pStr); *p; ++p)
            m_nLength += kRefs.nLength[*p];
    }
    size_t Length() const { return m_nLength; }
    bool HasHighBytes() const { return (m_nTraits & XST_HIGH) != 0; }
    bool Unreadable() const { return m_bUnreadable; }

private:
    // The reader ends the content at the first end marker; one inside the
    // content is the only way to end it early.
    static bool EndsEarly(const XmlStr& str, const char* pszEnd) {
        return memmem(str.m_pStr, str.m_nLength, pszEnd, std::strlen(pszEnd)) != nullptr;
    }

    size_t m_nLength = 0;
    BYTE m_nTraits = 0;
    bool m_bUnreadable = false;
};

// Writes a byte or a reference per byte, in runs of unescaped bytes.
template <class SINK>
void PutEscapedRuns(SINK& out, const XmlStr& str) {
    if (str.m_pStr == nullptr) return;
    if (!(str.m_nTraits & XST_REFS)) {
        out.Put(str.m_pStr, str.m_nLength);
        return;
    }
    const char* pRun = str.m_pStr;
    for (const char* p = str.m_pStr;; ++p) {
        char c = *p;
        if (c == '\0') {
            out.Put(pRun, static_cast<size_t>(p - pRun));
            return;
        }
        unsigned char u = static_cast<unsigned char>(c);
        if (kRefs.nLength[u] == 1) continue;
        out.Put(pRun, static_cast<size_t>(p - pRun));
        out.Put(kRefs.szRef[u], kRefs.nLength[u]);
        pRun = p + 1;
    }
}

template <class SINK>
void PutWhole(SINK& out, const XmlStr& str) {
    if (str.m_pStr != nullptr) out.Put(str.m_pStr, str.m_nLength);
}

// Writes into a buffer that holds the whole text.
class CXmlDirect {
public:
    explicit CXmlDirect(char* pBuffer) : m_p(pBuffer) {}
    void Put(const char* p, size_t n) {
        std::memcpy(m_p, p, n);
        m_p += n;
    }
    void PutName(const XmlStr& str) { PutEscapedRuns(*this, str); }
    void PutContent(const XmlStr& str, const char*) { PutWhole(*this, str); }
    void PutEscaped(const XmlStr& str) { PutEscapedRuns(*this, str); }

private:
    char* m_p;
};

// Writes what fits below the size; the position advances by the whole text.
class CXmlBounded {
public:
    CXmlBounded(char* pBuffer, size_t nSize) : m_pBuffer(pBuffer), m_nSize(nSize) {}
    void Put(const char* p, size_t n) {
        if (m_nPos < m_nSize) {
            size_t nRoom = m_nSize - m_nPos;
            std::memcpy(m_pBuffer + m_nPos, p, n < nRoom ? n : nRoom);
        }
        m_nPos += n;
    }
    void PutName(const XmlStr& str) { PutEscapedRuns(*this, str); }
    void PutContent(const XmlStr& str, const char*) { PutWhole(*this, str); }
    void PutEscaped(const XmlStr& str) { PutEscapedRuns(*this, str); }

private:
    char* m_pBuffer;
    size_t m_nSize;
    size_t m_nPos = 0;
};

// Converts the text into the output as it is written: ASCII pieces are
// copied (both code pages keep ASCII), other pieces go through a staging
// block and are converted at once, so that the whole text is never held in
// the text code page or as UTF-16. A character cut by the end of a piece
// waits in the stage for the next one, as one whole conversion would take it.
class CXmlConverting {
public:
    CXmlConverting(const CXML& xml, UINT nTextCodePage, UINT nFileCodePage, char* pOut,
                   int nOutSize)
        : m_xml(xml),
          m_nTextCodePage(nTextCodePage),
          m_nFileCodePage(nFileCodePage),
          m_pOut(pOut),
          m_nOutSize(nOutSize) {
        m_bCopyAscii = XmlCodePageKeepsAscii(nTextCodePage) && XmlCodePageKeepsAscii(nFileCodePage);
        m_bFailed = !m_stage.Alloc(kStage + 1);
    }
    void Put(const char* p, size_t n) {
        if (m_bFailed) return;
        if (m_bAscii && m_bCopyAscii && m_nStaged == 0) {
            if (n > static_cast<size_t>(m_nOutSize - m_nWritten)) {
                m_bFailed = true;
                return;
            }
            std::memcpy(m_pOut + m_nWritten, p, n);
            m_nWritten += static_cast<int>(n);
            return;
        }
        while (n > 0 && !m_bFailed) {
            size_t nRoom = kStage - m_nStaged;
            size_t nCopy = n < nRoom ? n : nRoom;
            std::memcpy(m_stage.Get() + m_nStaged, p, nCopy);
            m_nStaged += nCopy;
            p += nCopy;
            n -= nCopy;
            Flush(false);
        }
    }
    // Markup is ASCII; a text says whether it is from its traits.
    void PutName(const XmlStr& str) { PutEscaped(str); }
    void PutContent(const XmlStr& str, const char*) {
        m_bAscii = !(str.m_nTraits & XST_HIGH);
        PutWhole(*this, str);
        m_bAscii = true;
    }
    void PutEscaped(const XmlStr& str) {
        m_bAscii = !(str.m_nTraits & XST_HIGH);
        PutEscapedRuns(*this, str);
        m_bAscii = true;
    }
    // The bytes written, or -1 when the output was too small or nothing converts.
    int Finish() {
        Flush(true);
        return m_bFailed ? -1 : m_nWritten;
    }

private:
    static constexpr size_t kStage = 64 * 1024;

    void Flush(bool bFinal) {
        if (m_bFailed || m_nStaged == 0) return;
        char* pStage = m_stage.Get();
        pStage[m_nStaged] = '\0';
        m_xml.ConvertChinese(pStage, static_cast<int>(m_nStaged) + 1, m_nTextCodePage, false);
        int nUsed = 0;
        int n =
            XmlConvertRuns(pStage, static_cast<int>(m_nStaged), m_nTextCodePage, m_nFileCodePage,
                           m_pOut + m_nWritten, m_nOutSize - m_nWritten, &nUsed, bFinal);
        if (n < 0 || (n == m_nOutSize - m_nWritten && static_cast<size_t>(nUsed) < m_nStaged)) {
            m_bFailed = true;
            return;
        }
        m_nWritten += n;
        m_nStaged -= static_cast<size_t>(nUsed);
        std::memmove(pStage, pStage + nUsed, m_nStaged);
    }

    const CXML& m_xml;
    UINT m_nTextCodePage;
    UINT m_nFileCodePage;
    char* m_pOut;
    int m_nOutSize;
    int m_nWritten = 0;
    CXmlWorkBlock m_stage;
    size_t m_nStaged = 0;
    bool m_bCopyAscii = false;
    bool m_bAscii = true;  // what Put is given has no byte of 0x80 and above
    bool m_bFailed = false;
};

template <class SINK>
void PutAttrs(SINK& out, const XmlAttrib* pAttrib) {
    for (; pAttrib != nullptr; pAttrib = pAttrib->m_pNext) {
        out.Put(" ", 1);
        out.PutName(pAttrib->m_Name);
        out.Put("=\"", 2);
        out.PutEscaped(pAttrib->m_Value);
        out.Put("\"", 1);
    }
}

template <class SINK, size_t N>
void PutLiteral(SINK& out, const char (&sz)[N]) {
    out.Put(sz, N - 1);
}

template <class SINK>
void PutTabs(SINK& out, int nDepth) {
    out.Put(kTabs.sz, static_cast<size_t>(nDepth < kMaxIndent ? nDepth : kMaxIndent));
}

// An element is written over several lines when its children are anything
// but one text item.
bool HasChildLines(const XmlNode* pNode) {
    const XmlNode* pChild = pNode->m_pChild;
    return pChild != nullptr && (pChild->m_nType != XIT_TEXT || pChild->m_pNext != nullptr);
}

// Writes one item; true when it is an element whose children follow on
// their own lines (its closing tag is then written by WriteClosing).
template <class SINK>
bool WriteHead(SINK& out, const XmlNode* pNode, int nDepth) {
    const XmlStr& name = pNode->m_Name;
    switch (pNode->m_nType) {
        case XIT_DECLARATION:
            PutTabs(out, nDepth);
            PutLiteral(out, "<?");
            out.PutName(name);
            PutAttrs(out, pNode->m_pAttribs);
            PutLiteral(out, "?>\r\n");
            return false;
        case XIT_EMPTY:
            PutTabs(out, nDepth);
            PutLiteral(out, "<");
            out.PutName(name);
            PutAttrs(out, pNode->m_pAttribs);
            PutLiteral(out, "/>\r\n");
            return false;
        case XIT_ELEMENT: {
            PutTabs(out, nDepth);
            PutLiteral(out, "<");
            out.PutName(name);
            PutAttrs(out, pNode->m_pAttribs);
            if (HasChildLines(pNode)) {
                PutLiteral(out, ">\r\n");
                return true;
            }
            const XmlNode* pText = pNode->m_pChild;
            if (pText == nullptr || pText->m_Name.m_nLength == 0) {
                PutLiteral(out, "/>\r\n");
                return false;
            }
            PutLiteral(out, ">");
            out.PutEscaped(pText->m_Name);
            PutLiteral(out, "</");
            out.PutName(name);
            PutLiteral(out, ">\r\n");
            return false;
        }
        case XIT_TEXT:
            PutTabs(out, nDepth);
            out.PutEscaped(name);
            PutLiteral(out, "\r\n");
            return false;
        case XIT_COMMENT:
            PutTabs(out, nDepth);
            PutLiteral(out, "<!--");
            out.PutContent(name, "-->");
            PutLiteral(out, "-->\r\n");
            return false;
        case XIT_CDATA:
            PutTabs(out, nDepth);
            PutLiteral(out, "<![CDATA[");
            out.PutContent(name, "]]>");
            PutLiteral(out, "]]>\r\n");
            return false;
        default:
            return false;
    }
}

template <class SINK>
void WriteClosing(SINK& out, const XmlNode* pNode, int nDepth) {
    PutTabs(out, nDepth);
    PutLiteral(out, "</");
    out.PutName(pNode->m_Name);
    PutLiteral(out, ">\r\n");
}

// The start item and every sibling after it with their subtrees, walked
// through the parent links so that no depth of nesting costs stack.
template <class SINK>
void WriteItems(SINK& out, const XmlNode* pStart) {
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
    CXmlMeasure measure;
    WriteItems(measure, hStart);
    size_t nText = measure.Length();
    // A text the reader refuses would lose the whole document at its next load.
    if (nText > kMaxText || measure.Unreadable()) return false;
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
        if (nPlain < nSize) {
            CXmlDirect out(pBuffer);
            WriteItems(out, hStart);
            pBuffer[nPlain] = '\0';
            ConvertChinese(pBuffer, nPlain + 1, nTextCodePage, false);
        } else {
            CXmlBounded out(pBuffer, static_cast<size_t>(nSize));
            WriteItems(out, hStart);
        }
        if (pnLength != nullptr) *pnLength = nPlain;
        return true;
    }

    if (IsUtf8Or7(nFileCodePage)) {
        // An ASCII text is already its own UTF-8.
        if (!measure.HasHighBytes() && nFileCodePage == CP_UTF8 &&
            XmlCodePageKeepsAscii(nTextCodePage)) {
            if (nPlain == 0 || nPlain + 1 >= nSize) return false;
            CXmlDirect out(pBuffer);
            WriteItems(out, hStart);
            pBuffer[nPlain] = '\0';
            if (pnLength != nullptr) *pnLength = nPlain;
            return true;
        }
        CXmlConverting out(*this, nTextCodePage, nFileCodePage, pBuffer, nSize);
        WriteItems(out, hStart);
        int nBytes = out.Finish();
        if (nBytes <= 0 || nBytes + 1 >= nSize) return false;
        pBuffer[nBytes] = '\0';
        if (pnLength != nullptr) *pnLength = nBytes;
        return true;
    }

    // UTF-16: the text in the text code page, then its units behind the mark.
    if (nSize <= 2) return false;
    CXmlWorkBlock text;
    if (!text.Alloc(nText + 1)) return false;
    CXmlDirect out(text.Get());
    WriteItems(out, hStart);
    text.Get()[nText] = '\0';
    ConvertChinese(text.Get(), nPlain + 1, nTextCodePage, false);
    int nTextLen = static_cast<int>(strnlen(text.Get(), nText));
    CXmlWorkBlock units;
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
    if (pszKey != nullptr)
        nBlock = (nBlock + kWriterCipherUnit - 1) / kWriterCipherUnit * kWriterCipherUnit;
    CXmlWorkBlock block;
    // Zeros are the filler of the last cipher unit.
    if (nBlock == 0 || nBlock > INT_MAX || !block.Alloc(nBlock, true)) return false;
    int nLength = 0;
    if (!SaveToBuffer(block.Get(), static_cast<int>(nBlock), &nLength, nTextCodePage,
                      nFileCodePage)) {
        return false;
    }
    if (nLength < 0 || static_cast<size_t>(nLength) > nBlock) return false;

    // An existing file keeps its permission bits and owner (CAtomicFile).
    CAtomicFile file;
    if (!file.Create(pszPath, kNewFileMode)) return false;
    if (pszKey == nullptr) {
        file.Write(block.Get(), static_cast<size_t>(nLength));
    } else {
        int nCipher = (nLength + kWriterCipherUnit - 1) / kWriterCipherUnit * kWriterCipherUnit;
        // Bytes behind the text up to the unit boundary are filler.
        std::memset(block.Get() + nLength, 0, static_cast<size_t>(nCipher - nLength));
        CDesCipher des(pszKey, kDesModeThreeKeyTriple);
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
