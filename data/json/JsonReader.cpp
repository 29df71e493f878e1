// The reader of CJson: one pass over a writable copy of the text, without a
// separate tokenizer. Strings are cut in place by overwriting their closing
// quotes; a token with escapes is decoded once into a scratch buffer.
#include <strings.h>

#include <cstring>

#include "base/clib/JsonEscape.h"
#include "base/clib/Verify.h"
#include "base/coll/Plex.h"
#include "data/json/Json.h"
#include "data/json/JsonTree.h"

namespace {

inline bool IsWhite(char ch) {
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r';
}

inline bool IsWordChar(char ch) {
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
           ch == '-' || ch == '.';
}

// A token: its bytes (not terminated) and whether it was quoted.
struct CToken {
    const char* p = nullptr;
    int nLen = 0;
    bool bQuoted = false;
    bool bPresent = false;
};

// The type of a node made from a token: quoted texts are strings; the words
// null, true and false (any case) are what they say; any other word is a
// number, kept as it stands.
int TypeOfToken(const CToken& token) {
    if (token.bQuoted) return JT_STRING;
    if (token.nLen == 4 && strncasecmp(token.p, "null", 4) == 0) return JT_NULL;
    if ((token.nLen == 4 && strncasecmp(token.p, "true", 4) == 0) ||
        (token.nLen == 5 && strncasecmp(token.p, "false", 5) == 0))
        return JT_BOOLEAN;
    return JT_NUMBER;
}

// Member names repeat from record to record: each name's string is kept
// here and shared by the nodes that bear it (strings share their blocks),
// instead of every node taking a block of its own.
class CTextCache {
public:
    const TClibStr& Get(const char* p, int nLen) {
        UINT nHash = 2166136261u;
        for (int i = 0; i < nLen; ++i)
            nHash = (nHash ^ static_cast<BYTE>(p[i])) * 16777619u;
        TClibStr& str = m_slots[nHash % kSlots];
        if (str.GetLength() != nLen || std::memcmp(str.Str(), p, static_cast<size_t>(nLen)) != 0)
            str.AssignCopy(nLen, p);
        return str;
    }

private:
    static constexpr UINT kSlots = 256;
    TClibStr m_slots[kSlots];
};

// Reads the text in [pBegin, pEnd); the end counts as a zero byte. With
// bCutInPlace the closing quote of every string is overwritten with a zero,
// as CJson::ParseText promises of the writable text it is given.
class CJsonReader {
public:
    CJsonReader(const char* pBegin, const char* pEnd, bool bCutInPlace)
        : m_p(pBegin), m_pEnd(pEnd), m_bCutInPlace(bCutInPlace) {}

    // The whole document; the root (with its reference) even on failure, so
    // that the caller can release it.
    bool ParseDocument(JsonNode*& rRoot) {
        SkipWhite();
        char chOpen = Peek();
        if (chOpen == '{' || chOpen == '[') {
            ++m_p;
            SkipWhite();
            rRoot = JsonCreateChild(nullptr, nullptr, chOpen == '{' ? JT_OBJECT : JT_ARRAY);
            if (rRoot == nullptr || AtEnd()) return false;
            if (!ParseMembers(rRoot, nullptr, 1)) return false;
            SkipWhite();
            if (Peek() != (chOpen == '{' ? '}' : ']')) return false;
            ++m_p;
        } else {
            if (AtEnd()) return false;
            if (!ParseMembers(nullptr, &rRoot, 1) || rRoot == nullptr) return false;
        }
        SkipWhite();
        return AtEnd();
    }

private:
    bool AtEnd() const { return m_p >= m_pEnd; }
    char Peek() const { return m_p < m_pEnd ? *m_p : 0; }
    void SkipWhite() {
        while (m_p < m_pEnd && IsWhite(*m_p))
            ++m_p;
    }
    bool AtClose() const {
        char ch = Peek();
        return ch == 0 || ch == ']' || ch == '}';
    }

    // Reads the members of a container, or with ppSingle one value alone.
    bool ParseMembers(JsonNode* pParent, JsonNode** ppSingle, int nDepth) {
        if (nDepth > JSON_MAX_DEPTH) return false;
        const bool bSingle = ppSingle != nullptr;
        for (;;) {
            SkipWhite();
            if (AtClose()) return true;

            CToken first;
            char ch = Peek();
            if (!bSingle && ch != ',' && ch != ':' && ch != '[' && ch != '{') {
                if (!ReadToken(true, first, m_nameBuffer)) return false;
                SkipWhite();
                if (Peek() == ':') {
                    ++m_p;
                    SkipWhite();
                }
                ch = Peek();
            }

            if (ch == 0 || ch == ',' || ch == ']' || ch == '}') {
                if (bSingle) return false;
                bool bArray = JsonGetType(pParent) == JT_ARRAY;
                int nType = bArray && first.bPresent ? TypeOfToken(first) : JT_NULL;
                AddNode(pParent, bArray ? nullptr : &first,
                        bArray && nType != JT_NULL ? &first : nullptr, nType);
            } else if (ch == '[' || ch == '{') {
                if (bSingle) return false;
                ++m_p;
                SkipWhite();
                // The parent takes the reference and keeps the child alive.
                JsonNode* pChild =
                    AddNode(pParent, &first, nullptr, ch == '{' ? JT_OBJECT : JT_ARRAY);
                if (AtEnd() || pChild == nullptr || !ParseMembers(pChild, nullptr, nDepth + 1))
                    return false;
                SkipWhite();
                if (Peek() != (ch == '{' ? '}' : ']')) return false;
                ++m_p;
                SkipWhite();
            } else {
                CToken value;
                if (!ReadToken(false, value, m_valueBuffer)) return false;
                int nType = TypeOfToken(value);
                if (bSingle) {
                    *ppSingle = JsonCreateChild(nullptr, nullptr, nType);
                    CLIB_VERIFY_TEXT(*ppSingle != nullptr, "hJsonVariant!=NULL");
                    if (*ppSingle == nullptr) return false;
                    (*ppSingle)->strText.AssignCopy(value.nLen, value.p);
                } else {
                    AddNode(pParent, &first, &value, nType);
                }
            }

            SkipWhite();
            if (Peek() == ',') {
                ++m_p;
                SkipWhite();
                // A comma right before the end or a closing bracket is an error.
                if (AtClose()) return false;
            }
            if (bSingle) return true;
        }
    }

    // Makes a node of the type, named by pName (when present) and holding
    // pText, and hands it to the parent; a node that cannot be made or added
    // is reported and skipped. Returns the node (now the parent's) or NULL.
    JsonNode* AddNode(JsonNode* pParent, const CToken* pName, const CToken* pText, int nType) {
        JsonNode* p = JsonCreateChild(nullptr, nullptr, nType);
        if (p != nullptr) {
            if (pName != nullptr && pName->bPresent)
                p->strName = m_names.Get(pName->p, pName->nLen);
            if (pText != nullptr && nType == JT_BOOLEAN) {
                p->strText = m_names.Get(pText->p, pText->nLen);
            } else if (pText != nullptr) {
                p->strText.AssignCopy(pText->nLen, pText->p);
            }
        }
        bool bAdded = p != nullptr && JsonAdoptChild(pParent, p);
        CLIB_VERIFY_TEXT(bAdded, "hJsonVariant!=NULL");
        if (!bAdded) JsonReleaseAndClear(&p);
        return p;
    }

    // Reads a quoted or unquoted token at the position. Name mode skips white
    // space after an opening quote and trims blanks off a quoted token.
    bool ReadToken(bool bNameMode, CToken& token, TClibBuffer& scratch) {
        char chQuote = Peek();
        if (chQuote != '"' && chQuote != '\'') {
            if (!IsWordChar(chQuote)) return false;
            token.p = m_p;
            while (m_p < m_pEnd && IsWordChar(*m_p))
                ++m_p;
            token.nLen = static_cast<int>(m_p - token.p);
            token.bPresent = true;
            return true;
        }
        const char* pStart = ++m_p;
        if (bNameMode) {
            while (pStart < m_pEnd && IsWhite(*pStart))
                ++pStart;
        }
        bool bEscapes = false;
        const char* q = pStart;
        for (;; ++q) {
            if (q >= m_pEnd) return false;
            if (*q == chQuote) break;
            if (*q == '\\') {
                if (q + 1 >= m_pEnd) return false;
                bEscapes = true;
                ++q;
            }
        }
        if (m_bCutInPlace) *const_cast<char*>(q) = 0;
        m_p = q + 1;
        const char* pEnd = q;
        if (bNameMode) {
            while (pStart < pEnd && *pStart == ' ')
                ++pStart;
            while (pEnd > pStart && pEnd[-1] == ' ')
                --pEnd;
        }
        token.bQuoted = true;
        token.bPresent = true;
        token.p = pStart;
        token.nLen = static_cast<int>(pEnd - pStart);
        return !bEscapes || Unescape(token, scratch);
    }

    // Decodes a token's escapes into the scratch buffer: the raw bytes are
    // laid down terminated first, then decoded behind them.
    static bool Unescape(CToken& token, TClibBuffer& scratch) {
        DWORD nLen = static_cast<DWORD>(token.nLen);
        DWORD nRoom = 3 * nLen + 1;
        if (scratch.m_nBytes < nLen + 1 + nRoom) {
            scratch.Free();
            if (!scratch.Alloc(nLen + 1 + nRoom)) return false;
        }
        char* pRaw = reinterpret_cast<char*>(scratch.m_pBytes);
        std::memcpy(pRaw, token.p, nLen);
        pRaw[nLen] = 0;
        char* pOut = pRaw + nLen + 1;
        clibJsonUnescape(pRaw, pOut, static_cast<int>(nRoom));
        token.p = pOut;
        token.nLen = static_cast<int>(std::strlen(pOut));
        return true;
    }

    const char* m_p;  // the reading position
    const char* m_pEnd;
    const bool m_bCutInPlace;
    // Decoded tokens: first tokens and values live at the same time.
    TClibBuffer m_nameBuffer;
    TClibBuffer m_valueBuffer;
    CTextCache m_names;
};

}  // namespace

BOOL CJson::ParseText(char* pszText) {
    if (pszText == nullptr) return FALSE;
    return ParseRange(pszText, pszText + std::strlen(pszText), true);
}

BOOL CJson::ParseRange(const char* pBegin, const char* pEnd, bool bCutInPlace) {
    if (m_hRoot != nullptr) return FALSE;
    CJsonReader reader(pBegin, pEnd, bCutInPlace);
    JsonNode* hRoot = nullptr;
    if (!reader.ParseDocument(hRoot)) {
        JsonRelease(hRoot);
        return FALSE;
    }
    m_hRoot = hRoot;
    return TRUE;
}
