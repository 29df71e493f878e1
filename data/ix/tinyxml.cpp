#include "data/ix/tinyxml.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

#include "base/clib/Alloc.h"
#include "data/ix/IXLog.h"

namespace {

constexpr char kTinyxmlSource[] = "tinyxml";

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool IsDelimiter(char c) {
    return IsSpace(c) || c == '<' || c == '>' || c == '/' || c == '?' || c == '=' || c == '"';
}

char* SkipSpaces(char* p) {
    while (IsSpace(*p))
        ++p;
    return p;
}

bool NameIs(const CTinyXML::Node* pNode, const char* pszName, size_t nLength) {
    return pNode->nKind != CTinyXML::XML_TEXT && pNode->nLength == nLength &&
           strncasecmp(pNode->pszName, pszName, nLength) == 0;
}

// First non-text node of that name among pFirst and its siblings.
CTinyXML::Node* FindAmong(CTinyXML::Node* pFirst, const char* pszName, size_t nLength) {
    for (CTinyXML::Node* p = pFirst; p != nullptr; p = p->pNextSibling) {
        if (NameIs(p, pszName, nLength)) return p;
    }
    return nullptr;
}

}  // namespace

CTinyXML::~CTinyXML() {
    Clear();
}

void CTinyXML::Clear() {
    for (Node* p = m_pFirstNode; p != nullptr;) {
        Node* pNext = p->pNextNode;
        clibFree(p, __FILE__, __LINE__);
        p = pNext;
    }
    for (Attribute* p = m_pFirstAttribute; p != nullptr;) {
        Attribute* pNext = p->pNextInDoc;
        clibFree(p, __FILE__, __LINE__);
        p = pNext;
    }
    clibFree(m_pszText, __FILE__, __LINE__);
    m_pszText = nullptr;
    m_nTextLength = 0;
    m_pFirstNode = nullptr;
    m_pFirstAttribute = nullptr;
}

bool CTinyXML::LoadFromFile(const char* pszPath) {
    Clear();  // a failed load leaves an empty document
    if (pszPath == nullptr) return false;
    FILE* pFile = std::fopen(pszPath, "rb");
    if (pFile == nullptr) return false;
    long nSize = -1;
    if (std::fseek(pFile, 0, SEEK_END) == 0) nSize = std::ftell(pFile);
    // Sizes are 32-bit here; larger files are refused.
    if (nSize < 0 || nSize >= 0x7FFFFFFF || std::fseek(pFile, 0, SEEK_SET) != 0) {
        std::fclose(pFile);
        return false;
    }
    auto* pBytes =
        static_cast<char*>(clibMalloc(static_cast<size_t>(nSize) + 1, __FILE__, __LINE__));
    if (pBytes == nullptr) {
        std::fclose(pFile);
        return false;
    }
    std::memset(pBytes, 0, static_cast<size_t>(nSize) + 1);
    size_t nRead = std::fread(pBytes, 1, static_cast<size_t>(nSize), pFile);
    std::fclose(pFile);
    bool bOk = LoadFromText(pBytes, static_cast<int>(nRead));
    clibFree(pBytes, __FILE__, __LINE__);
    return bOk;
}

bool CTinyXML::LoadFromText(const char* pszText, int nLength) {
    if (pszText == nullptr || nLength < 0) return false;
    Clear();
    m_pszText =
        static_cast<char*>(clibMalloc(static_cast<size_t>(nLength) + 1, __FILE__, __LINE__));
    IX_VERIFY_TEXT(kTinyxmlSource, m_pszText != nullptr, "m_lpszXmls!=NULL");
    if (m_pszText == nullptr) return false;
    std::memset(m_pszText, 0, static_cast<size_t>(nLength) + 1);
    std::memcpy(m_pszText, pszText, static_cast<size_t>(nLength));
    m_nTextLength = static_cast<DWORD>(nLength);
    if (!Parse()) {
        Clear();
        return false;
    }
    return true;
}

CTinyXML::Node* CTinyXML::NewNode(Node* pParent, Node*& pLastChild, Node*& pLastNode, int nKind) {
    auto* pNode = static_cast<Node*>(clibMalloc(sizeof(Node), __FILE__, __LINE__));
    IX_VERIFY_TEXT(kTinyxmlSource, pNode != nullptr, "pXmlNode!=NULL");
    if (pNode == nullptr) return nullptr;
    std::memset(pNode, 0, sizeof(Node));
    pNode->pParent = pParent;
    pNode->nKind = nKind;
    if (pLastNode != nullptr) {
        pLastNode->pNextNode = pNode;
    } else {
        m_pFirstNode = pNode;
    }
    pLastNode = pNode;
    if (pLastChild != nullptr) {
        pLastChild->pNextSibling = pNode;
    } else if (pParent != nullptr) {
        pParent->pFirstChild = pNode;
    }
    pLastChild = pNode;
    return pNode;
}

CTinyXML::Attribute* CTinyXML::NewAttribute(Node* pNode, Attribute*& pLastAttr,
                                            Attribute*& pLastInDoc) {
    auto* pAttr = static_cast<Attribute*>(clibMalloc(sizeof(Attribute), __FILE__, __LINE__));
    IX_VERIFY_TEXT(kTinyxmlSource, pAttr != nullptr, "pXmlAttrib!=NULL");
    if (pAttr == nullptr) return nullptr;
    std::memset(pAttr, 0, sizeof(Attribute));
    if (pLastInDoc != nullptr) {
        pLastInDoc->pNextInDoc = pAttr;
    } else {
        m_pFirstAttribute = pAttr;
    }
    pLastInDoc = pAttr;
    if (pLastAttr != nullptr) {
        pLastAttr->pNext = pAttr;
    } else {
        pNode->pFirstAttribute = pAttr;
    }
    pLastAttr = pAttr;
    return pAttr;
}

// One pass; names and values are cut (terminated) once the bytes after them
// have been read, texts at the very end.
bool CTinyXML::Parse() {
    char* p = m_pszText;
    Node* pCurrent = nullptr;    // the open element
    Node* pLastChild = nullptr;  // the last child of pCurrent (or top-level node)
    Node* pLastNode = nullptr;
    Attribute* pLastInDoc = nullptr;

    for (;;) {
        char* q = SkipSpaces(p);
        if (*q == '\0') break;
        if (*q != '<') {
            if (pCurrent == nullptr) return false;  // only tags outside elements
            char* pLt = std::strchr(q, '<');
            if (pLt == nullptr) return false;
            char* pEnd = pLt;
            while (pEnd > q && IsSpace(pEnd[-1]))
                --pEnd;
            Node* pText = NewNode(pCurrent, pLastChild, pLastNode, XML_TEXT);
            if (pText == nullptr) return false;
            pText->pszName = q;
            pText->nLength = static_cast<DWORD>(pEnd - q);
            q = pLt;
        }

        if (q[1] == '/') {
            char* pName = SkipSpaces(q + 2);
            char* pGt = std::strchr(pName, '>');
            if (pGt == nullptr || pCurrent == nullptr) return false;
            char* pEnd = pGt;
            while (pEnd > pName && IsSpace(pEnd[-1]))
                --pEnd;
            if (pEnd == pName || !NameIs(pCurrent, pName, static_cast<size_t>(pEnd - pName))) {
                return false;
            }
            pLastChild = pCurrent;
            pCurrent = pCurrent->pParent;
            p = pGt + 1;
            continue;
        }

        bool bDeclaration = q[1] == '?';
        char* pName = SkipToName(q + (bDeclaration ? 2 : 1));
        if (pName == nullptr) return false;
        char* pNameEnd = ScanName(pName);
        if (pNameEnd == nullptr) return false;
        Node* pNode = NewNode(pCurrent, pLastChild, pLastNode, XML_DECLARATION);
        if (pNode == nullptr) return false;
        pNode->pszName = pName;
        pNode->nLength = static_cast<DWORD>(pNameEnd - pName);

        Attribute* pLastAttr = nullptr;
        char* pTagEnd = SkipSpaces(pNameEnd);
        while (*pTagEnd != '\0' && !IsDelimiter(*pTagEnd)) {
            char* pAttrEnd = ScanName(pTagEnd);
            char* pEquals = pAttrEnd ? SkipToEquals(pAttrEnd) : nullptr;
            char cQuote = 0;
            char* pQuote = pEquals ? ScanQuote(pEquals + 1, &cQuote) : nullptr;
            char* pClose = pQuote ? FindClosingQuote(pQuote + 1, cQuote) : nullptr;
            if (pClose == nullptr) return false;
            Attribute* pAttr = NewAttribute(pNode, pLastAttr, pLastInDoc);
            if (pAttr == nullptr) return false;
            pAttr->pszName = pTagEnd;
            pAttr->pszValue = pQuote + 1;
            *pAttrEnd = '\0';
            *pClose = '\0';
            pTagEnd = SkipSpaces(pClose + 1);
        }

        if (bDeclaration) {
            if (pTagEnd[0] != '?' || pTagEnd[1] != '>') return false;
            p = pTagEnd + 2;
        } else if (pTagEnd[0] == '/' && pTagEnd[1] == '>') {
            pNode->nKind = XML_EMPTY;
            p = pTagEnd + 2;
        } else if (pTagEnd[0] == '>') {
            pNode->nKind = XML_ELEMENT;
            pCurrent = pNode;
            pLastChild = nullptr;
            p = pTagEnd + 1;
        } else {
            return false;
        }
        *pNameEnd = '\0';
    }
    if (pCurrent != nullptr) return false;

    for (Node* pNode = m_pFirstNode; pNode != nullptr; pNode = pNode->pNextNode) {
        if (pNode->nKind == XML_TEXT) const_cast<char*>(pNode->pszName)[pNode->nLength] = '\0';
    }
    return true;
}

CTinyXML::Node* CTinyXML::FirstChild(const Node* pNode) const {
    return pNode != nullptr ? pNode->pFirstChild : m_pFirstNode;
}

CTinyXML::Node* CTinyXML::FindChild(const Node* pParent, const char* pszName) const {
    if (pszName == nullptr) return nullptr;
    return FindAmong(FirstChild(pParent), pszName, std::strlen(pszName));
}

CTinyXML::Node* CTinyXML::FindNode(const char* pszPath) const {
    if (pszPath == nullptr) return nullptr;
    Node* pFound = nullptr;
    Node* pLevel = m_pFirstNode;
    const char* p = pszPath;
    for (;;) {
        while (*p == '/' || *p == ' ' || *p == '\t')
            ++p;
        if (*p == '\0') break;
        const char* pEnd = std::strchr(p, '/');
        if (pEnd == nullptr) pEnd = p + std::strlen(p);
        const char* pNext = pEnd;
        while (pEnd > p && (pEnd[-1] == ' ' || pEnd[-1] == '\t'))
            --pEnd;
        pFound = FindAmong(pLevel, p, static_cast<size_t>(pEnd - p));
        if (pFound == nullptr) return nullptr;
        pLevel = pFound->pFirstChild;
        p = pNext;
    }
    return pFound;
}

const char* CTinyXML::GetText(const Node* pNode) const {
    if (pNode == nullptr || pNode->pFirstChild == nullptr ||
        pNode->pFirstChild->nKind != XML_TEXT) {
        return nullptr;
    }
    return pNode->pFirstChild->pszName;
}

CTinyXML::Attribute* CTinyXML::FindAttribute(const Node* pNode, const char* pszName) const {
    if (pNode == nullptr || pszName == nullptr) return nullptr;
    for (Attribute* p = pNode->pFirstAttribute; p != nullptr; p = p->pNext) {
        if (strcasecmp(p->pszName, pszName) == 0) return p;
    }
    return nullptr;
}

const char* CTinyXML::GetNodeAttribute(const Node* pNode, const char* pszName) const {
    Attribute* pAttr = FindAttribute(pNode, pszName);
    return pAttr != nullptr ? pAttr->pszValue : nullptr;
}

char* CTinyXML::SkipToName(char* p) {
    if (p == nullptr) return nullptr;
    p = SkipSpaces(p);
    return (*p == '\0' || IsDelimiter(*p)) ? nullptr : p;
}

char* CTinyXML::ScanName(char* p) {
    if (p == nullptr) return nullptr;
    char* pStart = p;
    while (*p != '\0' && !IsDelimiter(*p))
        ++p;
    if (p == pStart || *p == '\0' || *p == '\n' || *p == '\r') return nullptr;
    return p;
}

char* CTinyXML::SkipToEquals(char* p) {
    if (p == nullptr) return nullptr;
    p = SkipSpaces(p);
    return *p == '=' ? p : nullptr;
}

char* CTinyXML::ScanQuote(char* p, char* pcQuote) {
    if (p == nullptr) return nullptr;
    p = SkipSpaces(p);
    if (*p != '"' && *p != '\'') return nullptr;
    if (pcQuote != nullptr) *pcQuote = *p;
    return p;
}

char* CTinyXML::FindClosingQuote(char* p, char cQuote) {
    if (p == nullptr) return nullptr;
    return std::strchr(p, cQuote);
}
