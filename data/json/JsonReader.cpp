// The reader of CJson: one pass over a writable copy of the text, without a
// separate tokenizer. Strings are cut in place by overwriting their closing
// quotes; a token with escapes is decoded once into a scratch buffer.
#include <strings.h>

#include <cstdint>
#include <cstring>
#include <new>

#include "base/clib/GbkScan.h"
#include "base/clib/JsonEscape.h"
#include "base/clib/Verify.h"
#include "base/coll/Plex.h"
#include "data/json/Json.h"
#include "data/json/JsonTree.h"

namespace {

// The classes of a byte, looked up once per byte on the hot paths.
enum : BYTE { kWhite = 1, kWord = 2 };

struct CCharClasses {
    BYTE an[256] = {};
    constexpr CCharClasses() {
        for (int ch : {' ', '\t', '\n', '\r'})
            an[ch] = kWhite;
        for (int ch = 0; ch < 256; ++ch) {
            if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
                ch == '-' || ch == '.')
                an[ch] = kWord;
        }
    }
};
constexpr CCharClasses kClasses;

inline bool IsWhite(char ch) {
    return kClasses.an[static_cast<BYTE>(ch)] == kWhite;
}

inline bool IsWordChar(char ch) {
    return kClasses.an[static_cast<BYTE>(ch)] == kWord;
}

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "words are read little-endian");
constexpr uint64_t kEveryByte = 0x0101010101010101ull;
constexpr uint64_t kHighBits = 0x8080808080808080ull;

// The bytes of eight (read little-endian) that end a plain run of a quoted
// token: the closing quote (nQuotes: the quote in every byte), a backslash
// or a byte above 0x7F, each marked by its high bit. Zero: the reader may
// step over all eight at once. A false mark can only lie above a true one,
// so the lowest mark is exact.
inline uint64_t RunStops(uint64_t nWord, uint64_t nQuotes) {
    auto hasZero = [](uint64_t x) { return (x - kEveryByte) & ~x & kHighBits; };
    return (nWord & kHighBits) | hasZero(nWord ^ nQuotes) | hasZero(nWord ^ (kEveryByte * '\\'));
}

// A token: its bytes (not terminated) and whether it was quoted. A quoted
// token is read raw first (the bytes between its quotes); whether it is
// trimmed, and its escapes decoded, waits until it is known to be a name or
// a value.
struct CToken {
    const char* p = nullptr;
    int nLen = 0;
    bool bQuoted = false;
    bool bPresent = false;
    bool bEscapes = false;
    const char* pRaw = nullptr;
    int nRawLen = 0;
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

// Member names repeat from record to record and from document to document:
// each name's string is kept here and shared by the nodes that bear it
// (strings share their blocks), instead of every node taking a block of its
// own. One cache per thread, kept between documents (strings may be shared
// and released on any thread); a slot is made when it is first used. Texts
// longer than kKeepMax are copied, so that a thread keeps little.
class CTextCache {
public:
    CTextCache() = default;
    ~CTextCache() {
        for (UINT nWord = 0; nWord < kWords; ++nWord)
            for (uint64_t nBits = m_used[nWord]; nBits != 0; nBits &= nBits - 1)
                Slot(nWord * 64 + static_cast<UINT>(__builtin_ctzll(nBits)))->~TClibStr();
    }
    CTextCache(const CTextCache&) = delete;
    CTextCache& operator=(const CTextCache&) = delete;

    // rOut gets the nLen bytes at p.
    void Assign(TClibStr& rOut, const char* p, int nLen) {
        if (nLen > kKeepMax) {
            rOut.AssignCopy(nLen, p);
        } else {
            rOut = Get(p, nLen);
        }
    }

private:
    static constexpr UINT kSlots = 256;
    static constexpr UINT kWords = kSlots / 64;
    static constexpr int kKeepMax = 128;

    const TClibStr& Get(const char* p, int nLen) {
        const UINT nSlot = SlotOf(p, nLen);
        TClibStr* pStr = Slot(nSlot);
        uint64_t& rWord = m_used[nSlot / 64];
        const uint64_t nBit = uint64_t{1} << (nSlot % 64);
        if ((rWord & nBit) == 0) {
            new (pStr) TClibStr();
            rWord |= nBit;
        }
        if (pStr->GetLength() != nLen ||
            std::memcmp(pStr->Str(), p, static_cast<size_t>(nLen)) != 0)
            pStr->AssignCopy(nLen, p);
        return *pStr;
    }

    // A collision costs only a copy.
    static UINT SlotOf(const char* p, int nLen) {
        static_assert(kSlots == 256, "the top eight bits pick the slot");
        return static_cast<UINT>(JsonTextHash(p, nLen) >> 56);
    }
    TClibStr* Slot(UINT nSlot) { return reinterpret_cast<TClibStr*>(m_raw) + nSlot; }

    uint64_t m_used[kWords] = {};
    alignas(TClibStr) unsigned char m_raw[kSlots * sizeof(TClibStr)];
};

thread_local CTextCache t_names;

// Reads the text in [pBegin, pEnd); the end counts as a zero byte. With
// bCutInPlace the closing quote of every string is overwritten with a zero,
// as CJson::ParseText promises of the writable text it is given. A text in
// any code page but UTF-8 is read by GBK characters, so that a trail byte
// 0x5C inside a string is no escape.
class CJsonReader {
public:
    CJsonReader(const char* pBegin, const char* pEnd, bool bCutInPlace, UINT nCodePage,
                bool bWholeElements)
        : m_p(pBegin),
          m_pEnd(pEnd),
          m_bCutInPlace(bCutInPlace),
          m_nCodePage(nCodePage),
          m_bGbk(nCodePage != CP_UTF8),
          m_bWholeElements(bWholeElements) {}

    // The whole document; the root (with its reference) even on failure, so
    // that the caller can release it.
    bool ParseDocument(JsonNode*& rRoot) {
        SkipWhite();
        char chOpen = Peek();
        if (chOpen == '{' || chOpen == '[') {
            ++m_p;
            SkipWhite();
            rRoot = JsonNewNode(m_nodes, chOpen == '{' ? JT_OBJECT : JT_ARRAY);
            if (rRoot == nullptr || AtEnd()) return false;
            if (!JsonParseMembers(rRoot, nullptr, 1)) return false;
            SkipWhite();
            if (Peek() != (chOpen == '{' ? '}' : ']')) return false;
            ++m_p;
        } else {
            if (AtEnd()) return false;
            if (!JsonParseMembers(nullptr, &rRoot, 1) || rRoot == nullptr) return false;
        }
        SkipWhite();
        return AtEnd();
    }

private:
    bool AtEnd() const { return m_p >= m_pEnd; }
    char Peek() const { return m_p < m_pEnd ? *m_p : 0; }
    void SkipWhite() {
        while (m_p < m_pEnd && IsWhite(*m_p)) {
            ++m_p;
            // Indentation of saved files: blanks eight at a time.
            for (uint64_t nWord; m_pEnd - m_p >= 8; m_p += 8) {
                std::memcpy(&nWord, m_p, 8);
                if (nWord != kEveryByte * ' ') break;
            }
        }
    }
    bool AtClose() const {
        char ch = Peek();
        return ch == 0 || ch == ']' || ch == '}';
    }

    // Reads the members of a container, or with ppSingle one value alone.
    bool JsonParseMembers(JsonNode* pParent, JsonNode** ppSingle, int nDepth) {
        if (nDepth > JSON_MAX_DEPTH) return false;
        const bool bSingle = ppSingle != nullptr;
        CJsonMemberIndex names;
        for (;;) {
            SkipWhite();
            if (AtClose()) return true;

            CToken first;
            char ch = Peek();
            if (!bSingle && ch != ',' && ch != ':' && ch != '[' && ch != '{') {
                if (!JsonReadToken(first)) return false;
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
                // The first token is the item itself: an element value, or
                // the name of a member without value.
                if (!Finish(first, !(bArray && m_bWholeElements), m_nameBuffer)) return false;
                int nType = bArray && first.bPresent ? TypeOfToken(first) : JT_NULL;
                AddNode(pParent, names, bArray ? nullptr : &first,
                        bArray && nType != JT_NULL ? &first : nullptr, nType);
            } else if (ch == '[' || ch == '{') {
                if (bSingle) return false;
                if (!Finish(first, true, m_nameBuffer)) return false;
                ++m_p;
                SkipWhite();
                // The parent takes the reference and keeps the child alive.
                JsonNode* pChild =
                    AddNode(pParent, names, &first, nullptr, ch == '{' ? JT_OBJECT : JT_ARRAY);
                if (AtEnd() || pChild == nullptr || !JsonParseMembers(pChild, nullptr, nDepth + 1))
                    return false;
                SkipWhite();
                if (Peek() != (ch == '{' ? '}' : ']')) return false;
                ++m_p;
                SkipWhite();
            } else {
                CToken value;
                if (!Finish(first, true, m_nameBuffer) || !JsonReadToken(value) ||
                    !Finish(value, false, m_valueBuffer))
                    return false;
                int nType = TypeOfToken(value);
                if (bSingle) {
                    *ppSingle = JsonNewNode(m_nodes, nType);
                    CLIB_VERIFY_TEXT(*ppSingle != nullptr, "hJsonVariant!=NULL");
                    if (*ppSingle == nullptr) return false;
                    (*ppSingle)->strText.AssignCopy(value.nLen, value.p);
                } else {
                    AddNode(pParent, names, &first, &value, nType);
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
    JsonNode* AddNode(JsonNode* pParent, CJsonMemberIndex& names, const CToken* pName,
                      const CToken* pText, int nType) {
        JsonNode* p = JsonNewNode(m_nodes, nType);
        if (p != nullptr) {
            if (pName != nullptr && pName->bPresent)
                t_names.Assign(p->strName, pName->p, pName->nLen);
            // Words and short numbers (counters, flags) repeat as names do.
            // Other short values of the first records go through the cache
            // too: repeated from message to message they share a block, and
            // a block whose document is gone is refilled in place.
            if (pText != nullptr &&
                (nType == JT_BOOLEAN || (nType == JT_NUMBER && pText->nLen <= kSharedNumber) ||
                 (pText->nLen <= kSharedValue && m_nSharedValues++ < kMaxSharedValues))) {
                t_names.Assign(p->strText, pText->p, pText->nLen);
            } else if (pText != nullptr) {
                p->strText.AssignCopy(pText->nLen, pText->p);
            }
        }
        bool bAdded = p != nullptr && names.Adopt(pParent, p);
        CLIB_VERIFY_TEXT(bAdded, "hJsonVariant!=NULL");
        if (!bAdded) JsonReleaseAndClear(&p);
        return p;
    }

    // Reads a quoted or unquoted token at the position; a quoted one raw,
    // up to its closing quote (a backslash hides the character after it).
    bool JsonReadToken(CToken& token) {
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
        const char* const pEnd = m_pEnd;
        const bool bGbk = m_bGbk;
        bool bEscapes = false;
        const uint64_t nQuotes = kEveryByte * static_cast<BYTE>(chQuote);
        const char* q = pStart;
        for (;;) {
            if (pEnd - q >= 8) {
                uint64_t nWord;
                std::memcpy(&nWord, q, 8);
                const uint64_t nStops = RunStops(nWord, nQuotes);
                if (nStops == 0) {
                    q += 8;
                    continue;
                }
                q += __builtin_ctzll(nStops) / 8;  // to the first byte that stops the run
            }
            if (q >= pEnd) return false;
            const char ch = *q;
            if (ch == chQuote) break;
            if (ch == '\\') {
                if (q + 1 >= pEnd) return false;
                bEscapes = true;
                q += 2;
            } else if (bGbk && clib::IsGbkLeadByte(static_cast<BYTE>(ch)) && q + 1 < pEnd &&
                       clib::IsGbkTrailByte(static_cast<BYTE>(q[1]))) {
                q += 2;  // a two-byte character: its trail byte is not looked at
            } else {
                ++q;
            }
        }
        if (m_bCutInPlace) *const_cast<char*>(q) = 0;
        m_p = q + 1;
        token.bQuoted = true;
        token.bPresent = true;
        token.bEscapes = bEscapes;
        token.pRaw = pStart;
        token.nRawLen = static_cast<int>(q - pStart);
        return true;
    }

    // Gives a quoted token its text: with bTrim (a name) white space after
    // the opening quote is skipped and blanks are trimmed off both ends;
    // then the escapes are decoded.
    bool Finish(CToken& token, bool bTrim, TClibBuffer& scratch) {
        if (!token.bQuoted) return true;
        const char* pStart = token.pRaw;
        const char* pEnd = pStart + token.nRawLen;
        if (bTrim) {
            while (pStart < pEnd && IsWhite(*pStart))
                ++pStart;
            while (pEnd > pStart && pEnd[-1] == ' ')
                --pEnd;
        }
        token.p = pStart;
        token.nLen = static_cast<int>(pEnd - pStart);
        return !token.bEscapes || Unescape(token, scratch);
    }

    // Decodes a token's escapes into the scratch buffer: the raw bytes are
    // laid down terminated first, then decoded behind them.
    bool Unescape(CToken& token, TClibBuffer& scratch) {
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
        clibJsonUnescapeEx(pRaw, pOut, static_cast<int>(nRoom), m_nCodePage);
        token.p = pOut;
        token.nLen = static_cast<int>(std::strlen(pOut));
        return true;
    }

    static constexpr int kSharedNumber = 4;
    static constexpr int kSharedValue = 32;
    static constexpr int kMaxSharedValues = 64;  // a large document would only churn the cache

    const char* m_p;  // the reading position
    const char* m_pEnd;
    const bool m_bCutInPlace;
    const UINT m_nCodePage;  // of the text
    const bool m_bGbk;
    const bool m_bWholeElements;  // quoted array elements keep their blanks
    // Decoded tokens: first tokens and values live at the same time.
    TClibBuffer m_nameBuffer;
    TClibBuffer m_valueBuffer;
    int m_nSharedValues = 0;
    json_pool::CTakeBatch m_nodes;  // the document's nodes, taken a group at a time
};

}  // namespace

BOOL CJson::ParseText(char* pszText) {
    if (pszText == nullptr) return FALSE;
    return ParseRange(pszText, pszText + std::strlen(pszText), true, CP_GBK);
}

BOOL CJson::ParseRange(const char* pBegin, const char* pEnd, bool bCutInPlace, UINT nCodePage) {
    if (m_hRoot != nullptr) return FALSE;
    CJsonReader reader(pBegin, pEnd, bCutInPlace, nCodePage, m_bWholeElements);
    JsonNode* hRoot = nullptr;
    if (!reader.ParseDocument(hRoot)) {
        JsonRelease(hRoot);
        return FALSE;
    }
    m_hRoot = hRoot;
    return TRUE;
}
