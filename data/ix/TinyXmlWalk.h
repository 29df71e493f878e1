// Walks over the tree of the small XML reader shared by the dictionary's
// readers of mapper files and XML dictionaries.
#pragma once

#include <strings.h>

#include <cstdlib>
#include <cstring>

#include "data/ix/tinyxml.h"

// The element kinds a walk takes.
enum : int {
    IXWALK_EMPTY = 1,    // written "<name .../>"
    IXWALK_ELEMENT = 2,  // written with a start and an end tag
    IXWALK_ANY = IXWALK_EMPTY | IXWALK_ELEMENT,
};

// Whether the node is an element of that name (any case) and kind.
inline bool IXIsElement(const CTinyXML::Node* p, const char* pszName, int nKinds) {
    bool bKind = (p->nKind == CTinyXML::XML_EMPTY && (nKinds & IXWALK_EMPTY)) ||
                 (p->nKind == CTinyXML::XML_ELEMENT && (nKinds & IXWALK_ELEMENT));
    return bKind && p->nLength == std::strlen(pszName) &&
           strncasecmp(p->pszName, pszName, p->nLength) == 0;
}

// The element at the path and its following siblings of the same name and
// one of the kinds, in document order, until fn returns false.
template <class F>
void IXForEachSibling(const CTinyXML& xml, const char* pszPath, const char* pszName, int nKinds,
                      F&& fn) {
    for (const CTinyXML::Node* p = xml.FindNode(pszPath); p != nullptr; p = p->pNextSibling) {
        if (IXIsElement(p, pszName, nKinds) && !fn(p)) return;
    }
}

// A numeric attribute read like atol; nDefault when it is missing.
inline long IXAttrNumber(const CTinyXML& xml, const CTinyXML::Node* pNode, const char* pszName,
                         long nDefault) {
    const char* pszValue = xml.GetNodeAttribute(pNode, pszName);
    return pszValue != nullptr ? std::atol(pszValue) : nDefault;
}
