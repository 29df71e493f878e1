// CTinyXML: the IX module's small read-only XML reader. It keeps a private
// copy of one text and parses it once into a tree of nodes whose names,
// texts and attribute values are cut out of that copy in place. Elements,
// attributes, texts and declarations only: no comments, CDATA or entities.
// Names (paths, closing tags, attributes) compare without regard to ASCII
// case. A document is used by one thread at a time; after loading,
// lookups only read it.
#pragma once

#include "base/sys/Types.h"

class CTinyXML {
public:
    enum NodeKind : int {
        XML_DECLARATION = 0,  // <?name ...?>
        XML_EMPTY = 1,        // <name .../>
        XML_ELEMENT = 2,      // <name ...> ... </name>
        XML_TEXT = 3,
    };

    struct Attribute {
        Attribute* pNext;  // next attribute of the same element
        const char* pszName;
        const char* pszValue;
        Attribute* pNextInDoc;  // document order; owns the records
    };

    struct Node {
        Node* pParent;  // NULL at the top level
        Node* pNextSibling;
        Node* pFirstChild;
        const char* pszName;  // element or declaration name, or a text's text
        DWORD nLength;        // of the name or text
        Attribute* pFirstAttribute;
        int nKind;        // NodeKind
        Node* pNextNode;  // document order; owns the records
    };

    CTinyXML() = default;
    virtual ~CTinyXML();
    CTinyXML(const CTinyXML&) = delete;
    CTinyXML& operator=(const CTinyXML&) = delete;

    // Reads the whole file ("rb") and parses it, replacing the content. A
    // failed load leaves an empty document and returns false.
    bool LoadFromFile(const char* pszPath);
    // Copies nLength bytes and parses them; an empty text is an empty
    // document. The text ends at its first NUL.
    bool LoadFromText(const char* pszText, int nLength);
    void Clear();

    // The node reached by the "/"-separated names of the path from the top
    // level, at each step the first non-text node of that name; NULL when a
    // name is missing or the path is empty.
    Node* FindNode(const char* pszPath) const;
    // First non-text child of that name (top level for a NULL parent).
    Node* FindChild(const Node* pParent, const char* pszName) const;
    Node* FirstChild(const Node* pNode) const;  // first top-level node for NULL
    Node* NextSibling(const Node* pNode) const { return pNode ? pNode->pNextSibling : nullptr; }

    // The text of the node's first child when that child is a text node.
    const char* GetNodeText(const char* pszPath) const { return GetText(FindNode(pszPath)); }
    const char* GetText(const Node* pNode) const;

    // The value of the first attribute of that name, NULL when missing.
    const char* GetAttribute(const char* pszPath, const char* pszName) const {
        return GetNodeAttribute(FindNode(pszPath), pszName);
    }
    const char* GetAttribute(const Node* pNode, const char* pszName) const {
        return GetNodeAttribute(pNode, pszName);
    }
    const char* GetNodeAttribute(const Node* pNode, const char* pszName) const;
    Attribute* FindAttribute(const Node* pNode, const char* pszName) const;
    Attribute* FirstAttribute(const Node* pNode) const {
        return pNode ? pNode->pFirstAttribute : nullptr;
    }
    Attribute* NextAttribute(const Node*, const Attribute* pAttr) const {
        return pAttr ? pAttr->pNext : nullptr;
    }

    // The scanning steps of the parser. SkipToName: past whitespace, NULL at
    // NUL or a delimiter. ScanName: the delimiter ending a name, NULL for an
    // empty name or one ending in NUL, LF or CR. SkipToEquals: the '=' after
    // whitespace or NULL. ScanQuote: the opening quote after whitespace (its
    // character in *pcQuote) or NULL. FindClosingQuote: the next such quote.
    static char* SkipToName(char* p);
    static char* ScanName(char* p);
    static char* SkipToEquals(char* p);
    static char* ScanQuote(char* p, char* pcQuote);
    static char* FindClosingQuote(char* p, char cQuote);

private:
    bool Parse();
    Node* NewNode(Node* pParent, Node*& pLastTop, Node*& pLastNode, int nKind);
    Attribute* NewAttribute(Node* pNode, Attribute*& pLastAttr, Attribute*& pLastInDoc);

    char* m_pszText = nullptr;  // owned private copy
    DWORD m_nTextLength = 0;
    Node* m_pFirstNode = nullptr;
    Attribute* m_pFirstAttribute = nullptr;
};
