// The reader of CJson: one pass over a writable copy of the text, without a
// separate tokenizer. Strings are cut in place by overwriting their closing
// quotes; a token with escapes is decoded once into a scratch buffer.
#include <strings.h>

#include <cstring>

#include "base/clib/JsonEscape.h"
#include "base/clib/Verify.h"
#include "base/coll/Plex.h"
#include "data/json/Json.h"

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

class CJsonReader {
public:
    explicit CJsonReader(char* pszText) : m_p(pszText) {}

    // The whole document; the root (with its reference) even on failure, so
    // that the caller can release it.
    bool ParseDocument(JsonNode*& rRoot) {
        SkipWhite();
        if (*m_p == '{' || *m_p == '[') {
            char chOpen = *m_p++;
            SkipWhite();
            rRoot = JsonCreateChild(nullptr, nullptr, chOpen == '{' ? JT_OBJECT : JT_ARRAY);
            if (rRoot == nullptr || *m_p == 0) return false;
            if (!ParseMembers(rRoot, nullptr, 1)) return false;
            SkipWhite();
            if (*m_p != (chOpen == '{' ? '}' : ']')) return false;
            ++m_p;
        } else {
            if (*m_p == 0) return false;
            if (!ParseMembers(nullptr, &rRoot, 1) || rRoot == nullptr) return false;
        }
        SkipWhite();
        return *m_p == 0;
    }

private:
    void SkipWhite() {
        while (IsWhite(*m_p))
            ++m_p;
    }

    // Reads the members of a container, or with ppSingle one value alone.
    bool ParseMembers(JsonNode* pParent, JsonNode** ppSingle, int nDepth) {
        if (nDepth > JSON_MAX_DEPTH) return false;
        const bool bSingle = ppSingle != nullptr;
        for (;;) {
            SkipWhite();
            if (*m_p == 0 || *m_p == ']' || *m_p == '}') return true;

            CToken first;
            if (!bSingle && std::strchr(",:[{", *m_p) == nullptr) {
                if (!ReadToken(true, first, m_nameBuffer)) return false;
                SkipWhite();
                if (*m_p == ':') {
                    ++m_p;
                    SkipWhite();
                }
            }

            char ch = *m_p;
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
                JsonNode* pChild =
                    JsonCreateChild(nullptr, nullptr, ch == '{' ? JT_OBJECT : JT_ARRAY);
                if (pChild != nullptr) SetName(pChild, first);
                bool bAdded = pChild != nullptr && JsonAppendChild(pParent, pChild);
                CLIB_VERIFY_TEXT(bAdded, "hJsonVariant!=NULL");
                bool bOk =
                    *m_p != 0 && (pChild == nullptr || ParseMembers(pChild, nullptr, nDepth + 1));
                JsonRelease(pChild);
                if (!bOk || pChild == nullptr) return false;
                SkipWhite();
                if (*m_p != (ch == '{' ? '}' : ']')) return false;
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
            if (*m_p == ',') {
                ++m_p;
                SkipWhite();
                // A comma right before the end or a closing bracket is an error.
                if (*m_p == 0 || *m_p == ']' || *m_p == '}') return false;
            }
            if (bSingle) return true;
        }
    }

    static void SetName(JsonNode* p, const CToken& name) {
        if (name.bPresent) p->strName.AssignCopy(name.nLen, name.p);
    }

    // Makes a node of the type named by pName and holding pText, and adds it
    // to the parent; a node that cannot be made or added is skipped.
    void AddNode(JsonNode* pParent, const CToken* pName, const CToken* pText, int nType) {
        JsonNode* p = JsonCreateChild(nullptr, nullptr, nType);
        if (p != nullptr) {
            if (pName != nullptr) SetName(p, *pName);
            if (pText != nullptr) p->strText.AssignCopy(pText->nLen, pText->p);
        }
        bool bAdded = p != nullptr && JsonAppendChild(pParent, p);
        CLIB_VERIFY_TEXT(bAdded, "hJsonVariant!=NULL");
        JsonRelease(p);
    }

    // Reads a quoted or unquoted token at the position. Name mode skips white
    // space after an opening quote and trims blanks off a quoted token.
    bool ReadToken(bool bNameMode, CToken& token, TClibBuffer& scratch) {
        char chQuote = *m_p;
        if (chQuote != '"' && chQuote != '\'') {
            if (!IsWordChar(chQuote)) return false;
            token.p = m_p;
            while (IsWordChar(*m_p))
                ++m_p;
            token.nLen = static_cast<int>(m_p - token.p);
            token.bPresent = true;
            return true;
        }
        char* pStart = ++m_p;
        if (bNameMode) {
            while (IsWhite(*pStart))
                ++pStart;
        }
        bool bEscapes = false;
        char* q = pStart;
        for (;; ++q) {
            if (*q == 0) return false;
            if (*q == chQuote) break;
            if (*q == '\\') {
                if (q[1] == 0) return false;
                bEscapes = true;
                ++q;
            }
        }
        *q = 0;
        m_p = q + 1;
        char* pEnd = q;
        if (bNameMode) {
            while (*pStart == ' ')
                ++pStart;
            while (pEnd > pStart && pEnd[-1] == ' ')
                --pEnd;
            *pEnd = 0;
        }
        token.bQuoted = true;
        token.bPresent = true;
        token.p = pStart;
        token.nLen = static_cast<int>(pEnd - pStart);
        if (!bEscapes) return true;
        DWORD nRoom = 3 * static_cast<DWORD>(token.nLen) + 1;
        if (scratch.m_nBytes < nRoom) {
            scratch.Free();
            if (!scratch.Alloc(nRoom)) return false;
        }
        char* pOut = reinterpret_cast<char*>(scratch.m_pBytes);
        clibJsonUnescape(pStart, pOut, static_cast<int>(nRoom));
        token.p = pOut;
        token.nLen = static_cast<int>(std::strlen(pOut));
        return true;
    }

    char* m_p;  // the reading position in the caller's text
    // Decoded tokens: first tokens and values live at the same time.
    TClibBuffer m_nameBuffer;
    TClibBuffer m_valueBuffer;
};

}  // namespace

BOOL CJson::ParseText(char* pszText) {
    if (m_hRoot != nullptr || pszText == nullptr) return FALSE;
    CJsonReader reader(pszText);
    JsonNode* hRoot = nullptr;
    if (!reader.ParseDocument(hRoot)) {
        JsonRelease(hRoot);
        return FALSE;
    }
    m_hRoot = hRoot;
    return TRUE;
}
