// The writer of the value tree: compact or pretty JSON text into a caller
// buffer, or (without one) an upper bound of its size.
#include <climits>
#include <cstdint>
#include <cstring>

#include "base/clib/GbkScan.h"
#include "base/clib/JsonEscape.h"
#include "base/clib/WordScan.h"
#include "data/json/JsonNode.h"
#include "data/json/JsonTree.h"

namespace {

// What measuring adds per byte of a text: an escape takes at most two
// bytes, a control byte six ("\u00XX"), which adds kMeasurePerControl.
constexpr long long kMeasurePerByte = 4;
constexpr long long kMeasurePerControl = 2;
constexpr long long kMeasureNull = 16;
constexpr long long kMeasureLineEnd = 8;

// How the writer takes each byte of a text: copied as it stands, escaped, or
// (in GBK) a lead byte, copied with its trail byte but written as "?" when
// it starts no character (clibJsonEscapeEx).
enum : BYTE { kPlain, kEscaped, kLead };

struct CByteClasses {
    BYTE aUtf8[256];
    BYTE aGbk[256];
    CByteClasses() {
        for (int b = 0; b < 256; ++b) {
            aUtf8[b] = b < 0x20 ? kEscaped : kPlain;
            aGbk[b] = b < 0x20 ? kEscaped : (b >= 0x81 && b <= 0xFE ? kLead : kPlain);
        }
        for (unsigned char c : {'"', '/', '\\'})
            aUtf8[c] = aGbk[c] = kEscaped;
    }
};
const CByteClasses g_classes;

// Whether any of eight bytes of a UTF-8 text is escaped: below 0x20, or
// one of '"', '/' and the backslash (each test is exact for "any").
inline bool NeedsUtf8Escape(uint64_t nWord) {
    // One test of the four results, without a branch between them (as
    // integers: clang rejects '|' over booleans).
    return (int{WordHasByteBelow(nWord, 0x20)} | int{WordHasByte(nWord, '"')} |
            int{WordHasByte(nWord, '/')} | int{WordHasByte(nWord, '\\')}) != 0;
}

inline int WriterTypeOf(const JsonNode* p) {
    return p != nullptr ? (p->bTypeFlags & JT_TYPE_MASK) : JT_NULL;
}

// One pass of the writer: the buffer (NULL while measuring), its size and
// the position.
class CJsonWriter {
public:
    CJsonWriter(char* pBuffer, int nSize, long long nPos, int nLayout, UINT nCodePage)
        : m_pBuffer(pBuffer),
          m_nSize(nSize),
          m_nPos(nPos),
          m_bIndent(nLayout != JSON_LAYOUT_COMPACT),
          m_bLineEnds(nLayout == JSON_LAYOUT_PRETTY),
          m_nCodePage(nCodePage),
          m_pClasses(nCodePage == CP_UTF8 ? g_classes.aUtf8 : g_classes.aGbk) {}

    long long Position() const { return m_nPos; }

    bool WriteValue(JsonNode* p, int nDepth) {
        switch (WriterTypeOf(p)) {
            case JT_STRING:
                return String(p->strText.Str(), p->strText.GetLength());
            case JT_NUMBER:
            case JT_BOOLEAN:
                return Text(p->strText.Str(), p->strText.GetLength(), false);
            case JT_OBJECT:
            case JT_ARRAY:
                return WriteContainer(p, nDepth);
            default:
                if (m_pBuffer == nullptr) return Measure(kMeasureNull);
                return Text("null", 4, false);
        }
    }

private:
    // The children are read straight from their container: the container's
    // own references keep them alive while the tree's owner writes it.
    bool WriteContainer(JsonNode* p, int nDepth) {
        // Deeper trees (or a tree that holds itself) are refused, not followed.
        if (nDepth >= JSON_MAX_DEPTH) return false;
        if (WriterTypeOf(p) == JT_OBJECT) {
            if (!Byte('{') || !LineEnd()) return false;
            const JsonMemberList* pList = JsonMembersOf(p);
            for (TClibPosition pos = pList != nullptr ? pList->GetHeadPosition() : nullptr;
                 pos != nullptr;) {
                JsonNode* pChild = static_cast<JsonNode*>(pList->GetNext(pos));
                const TClibStr& strName = pChild != nullptr ? pChild->strName : TClibStr();
                if (!Indent(2 * nDepth + 2) || !Byte('"') ||
                    !Text(strName.Str(), strName.GetLength(), true) || !Byte('"') || !Byte(':') ||
                    !Byte(' ') || !WriteChild(pChild, nDepth, pos == nullptr))
                    return false;
            }
            return Indent(2 * nDepth) && Byte('}');
        }
        const JsonElementArray* pArray = JsonElementsOf(p);
        return WriteArray(pArray != nullptr ? pArray->GetSize() : 0, nDepth, [&](int i) {
            return WriteValue(static_cast<JsonNode*>((*pArray)[i]), nDepth + 1);
        });
    }

public:
    // An array of strings, laid out as an array of string nodes.
    bool WriteTexts(const JsonTextView* pTexts, int nTexts, int nDepth) {
        if (nDepth >= JSON_MAX_DEPTH) return false;
        return WriteArray(nTexts, nDepth,
                          [&](int i) { return String(pTexts[i].pText, pTexts[i].nLength); });
    }

private:
    // The elements, each written by writeElement(i), between the brackets.
    template <typename WriteElement>
    bool WriteArray(int nElements, int nDepth, WriteElement writeElement) {
        if (!Byte('[') || !LineEnd()) return false;
        for (int i = 0; i < nElements; ++i) {
            if (!Indent(2 * nDepth + 2) || !writeElement(i) || (i + 1 < nElements && !Byte(',')) ||
                !LineEnd())
                return false;
        }
        return Indent(2 * nDepth) && Byte(']');
    }

    bool WriteChild(JsonNode* pChild, int nDepth, bool bLast) {
        return WriteValue(pChild, nDepth + 1) && (bLast || Byte(',')) && LineEnd();
    }

    bool Measure(long long n) {
        m_nPos += n;
        return m_nPos <= INT_MAX;
    }

    bool Byte(char ch) {
        if (m_pBuffer == nullptr) return Measure(1);
        if (m_nPos >= m_nSize) return false;
        m_pBuffer[m_nPos++] = ch;
        return true;
    }

    bool LineEnd() {
        if (!m_bLineEnds) return true;
        if (m_pBuffer == nullptr) return Measure(kMeasureLineEnd);
        return Byte('\r') && Byte('\n');
    }

    bool Indent(int nBlanks) {
        if (!m_bIndent || nBlanks <= 0) return true;
        if (m_pBuffer == nullptr) return Measure(nBlanks);
        if (m_nPos + nBlanks > m_nSize) return false;
        // Indents are a few blanks: stores of eight, not a call per indent.
        static const char kBlanks[8] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
        char* pOut = m_pBuffer + m_nPos;
        m_nPos += nBlanks;
        for (; nBlanks >= 8; nBlanks -= 8, pOut += 8)
            std::memcpy(pOut, kBlanks, 8);
        if (nBlanks >= 4) {
            std::memcpy(pOut, kBlanks, 4);
            pOut += 4;
            nBlanks -= 4;
        }
        for (; nBlanks > 0; --nBlanks)
            *pOut++ = ' ';
        return true;
    }

    // A quoted, escaped text. One that needs no escape and fits is copied
    // whole; the rest go byte by byte, so that a full buffer stops where it
    // would have.
    bool String(const char* psz, int nLen) {
        if (m_pBuffer != nullptr && m_nPos + nLen + 2 <= m_nSize) {
            // Copied while looked at; a text that needs an escape is then
            // written again from its start, over the same bytes.
            char* pOut = m_pBuffer + m_nPos;
            pOut[0] = '"';
            if (m_nCodePage == CP_UTF8) {
                if (CopyPlainUtf8(psz, nLen, pOut + 1)) return Close(pOut, nLen);
            } else if (PlainLength(psz, nLen) == nLen) {
                std::memcpy(pOut + 1, psz, static_cast<size_t>(nLen));
                return Close(pOut, nLen);
            }
        }
        return Byte('"') && Text(psz, nLen, true) && Byte('"');
    }

    // Copies a UTF-8 text that needs no escape; false (part of it copied)
    // when it needs one. Eight bytes at a time, the last eight (or four)
    // overlapping those before: most texts are a few bytes long.
    bool CopyPlainUtf8(const char* psz, int nLen, char* pOut) const {
        if (nLen >= 8) {
            uint64_t nWord;
            for (int i = 0; nLen - i > 8; i += 8) {
                std::memcpy(&nWord, psz + i, sizeof(nWord));
                if (NeedsUtf8Escape(nWord)) return false;
                std::memcpy(pOut + i, &nWord, sizeof(nWord));
            }
            std::memcpy(&nWord, psz + nLen - 8, sizeof(nWord));
            if (NeedsUtf8Escape(nWord)) return false;
            std::memcpy(pOut + nLen - 8, &nWord, sizeof(nWord));
            return true;
        }
        if (nLen >= 4) {
            uint32_t nHead;
            uint32_t nTail;
            std::memcpy(&nHead, psz, sizeof(nHead));
            std::memcpy(&nTail, psz + nLen - 4, sizeof(nTail));
            if (NeedsUtf8Escape(nHead | static_cast<uint64_t>(nTail) << 32)) return false;
            std::memcpy(pOut, &nHead, sizeof(nHead));
            std::memcpy(pOut + nLen - 4, &nTail, sizeof(nTail));
            return true;
        }
        for (int i = 0; i < nLen; ++i) {
            if (m_pClasses[static_cast<unsigned char>(psz[i])] != kPlain) return false;
            pOut[i] = psz[i];
        }
        return true;
    }

    // Ends a string copied whole at pOut.
    bool Close(char* pOut, int nLen) {
        pOut[nLen + 1] = '"';
        m_nPos += nLen + 2;
        return true;
    }

    // The length of the text's start that is written as it stands.
    int PlainLength(const char* psz, int nLen) const {
        const unsigned char* pText = reinterpret_cast<const unsigned char*>(psz);
        int i = 0;
        while (i < nLen) {
            BYTE nClass = m_pClasses[pText[i]];
            if (nClass == kPlain) {
                ++i;
            } else if (nClass == kLead && i + 1 < nLen && clib::IsGbkTrailByte(pText[i + 1])) {
                i += 2;
            } else {
                break;
            }
        }
        return i;
    }

    // A text, escaped or as it is, after checking that its unescaped length fits.
    bool Text(const char* psz, int nLen, bool bEscape) {
        const unsigned char* pText = reinterpret_cast<const unsigned char*>(psz);
        if (m_pBuffer == nullptr) {
            long long nMeasure = kMeasurePerByte * nLen;
            if (bEscape) {
                for (int i = 0; i < nLen; ++i) {
                    if (pText[i] < 0x20) nMeasure += kMeasurePerControl;
                }
            }
            return Measure(nMeasure);
        }
        if (m_nPos + nLen > m_nSize) return false;
        char* pOut = m_pBuffer + m_nPos;
        if (bEscape) {
            // Most texts need no escape: copy those whole.
            if (PlainLength(psz, nLen) < nLen) {
                int n = clibJsonEscapeN(psz, nLen, pOut, static_cast<int>(m_nSize - m_nPos),
                                        m_nCodePage);
                if (n < 0) return false;
                m_nPos += n;
                return true;
            }
        }
        std::memcpy(pOut, psz, static_cast<size_t>(nLen));
        m_nPos += nLen;
        return true;
    }

    char* m_pBuffer;
    long long m_nSize;
    long long m_nPos;
    bool m_bIndent;
    bool m_bLineEnds;
    UINT m_nCodePage;  // of the tree's texts
    const BYTE* m_pClasses;
};

}  // namespace

namespace {

// Runs write(writer) on a writer of the layout from *pnPos and stores the
// position reached.
template <typename Write>
BOOL RunWriter(int nLayout, char* pBuffer, int nSize, int* pnPos, UINT nCodePage, Write write) {
    if (pnPos == nullptr || *pnPos < 0) return FALSE;
    if (nLayout != JSON_LAYOUT_COMPACT && nLayout != JSON_LAYOUT_PRETTY &&
        nLayout != JSON_LAYOUT_PRETTY_ONE_LINE)
        return FALSE;
    CJsonWriter writer(pBuffer, pBuffer != nullptr ? nSize : 0, *pnPos, nLayout, nCodePage);
    bool bOk = write(writer);
    long long nPos = writer.Position();
    *pnPos = nPos <= INT_MAX ? static_cast<int>(nPos) : INT_MAX;
    return bOk ? TRUE : FALSE;
}

}  // namespace

BOOL JsonWriteValueLayout(JsonNode* hJson, int nDepth, int nLayout, char* pBuffer, int nSize,
                          int* pnPos, UINT nCodePage) {
    return RunWriter(nLayout, pBuffer, nSize, pnPos, nCodePage, [&](CJsonWriter& writer) {
        return nDepth >= 0 && writer.WriteValue(hJson, nDepth);
    });
}

BOOL JsonWriteTextsLayout(const JsonTextView* pTexts, int nTexts, int nDepth, int nLayout,
                          char* pBuffer, int nSize, int* pnPos, UINT nCodePage) {
    if (nTexts < 0 || (pTexts == nullptr && nTexts > 0)) return FALSE;
    return RunWriter(nLayout, pBuffer, nSize, pnPos, nCodePage, [&](CJsonWriter& writer) {
        return nDepth >= 0 && writer.WriteTexts(pTexts, nTexts, nDepth);
    });
}

BOOL JsonWriteValueEx(JsonNode* hJson, int nDepth, BOOL bCompact, char* pBuffer, int nSize,
                      int* pnPos, UINT nCodePage) {
    return JsonWriteValueLayout(hJson, nDepth, bCompact ? JSON_LAYOUT_COMPACT : JSON_LAYOUT_PRETTY,
                                pBuffer, nSize, pnPos, nCodePage);
}

BOOL JsonWriteValue(JsonNode* hJson, int nDepth, BOOL bCompact, char* pBuffer, int nSize,
                    int* pnPos) {
    return JsonWriteValueEx(hJson, nDepth, bCompact, pBuffer, nSize, pnPos, CP_GBK);
}

BOOL JsonToTextEx(JsonNode* hJson, BOOL bCompact, TClibStr& strOut, UINT nCodePage) {
    strOut.Empty();
    int nMeasured = 0;
    if (!JsonWriteValueEx(hJson, 0, bCompact, nullptr, 0, &nMeasured, nCodePage)) return FALSE;
    char* pBuffer = strOut.GetBuffer(nMeasured);
    if (pBuffer == nullptr) return FALSE;
    int nWritten = 0;
    if (!JsonWriteValueEx(hJson, 0, bCompact, pBuffer, nMeasured, &nWritten, nCodePage)) {
        strOut.ReleaseBuffer(0);
        return FALSE;
    }
    strOut.ReleaseBuffer(nWritten);
    return TRUE;
}

BOOL JsonToText(JsonNode* hJson, BOOL bCompact, TClibStr& strOut) {
    return JsonToTextEx(hJson, bCompact, strOut, CP_GBK);
}

TClibStr& JsonToJsonText(TClibStr& strOut, JsonNode* hJson) {
    switch (JsonGetType(hJson)) {
        case JT_NULL:
            strOut = hJson != nullptr ? "null" : "";
            break;
        case JT_STRING: {
            // A copy: the out string may be the node's own text.
            const TClibStr strText = hJson->strText;
            int nRoom = 6 * strText.GetLength() + 1;
            char* pOut = strOut.GetBuffer(nRoom + 2);
            if (pOut == nullptr) break;
            int n = clibJsonEscape(strText.Str(), pOut + 1, nRoom);
            if (n < 0) n = 0;
            pOut[0] = '"';
            pOut[n + 1] = '"';
            strOut.ReleaseBuffer(n + 2);
            break;
        }
        case JT_BOOLEAN:
            strOut = JsonAsBool(hJson) ? "true" : "false";
            break;
        case JT_NUMBER:
            // The stored text as it is: integers, decimals and exponents alike.
            strOut = hJson->strText;
            break;
        case JT_OBJECT:
        case JT_ARRAY:
            JsonToText(hJson, TRUE, strOut);
            break;
        default:
            strOut.Empty();
            break;
    }
    return strOut;
}
