// The small XML reader over arbitrary texts, then every lookup over the tree.
#include <cstdint>
#include <cstring>

#include "data/ix/tinyxml.h"

namespace {

// Depth first: a node's own checks and lookups run before its children are walked. The first call
// passes a null parent to start at the top level.
void Walk(const CTinyXML& xml, const CTinyXML::Node* pParent, int nDepth) {
    for (const CTinyXML::Node* p = xml.FirstChild(pParent); p; p = xml.NextSibling(p)) {
        if (std::strlen(p->pszName) != p->nLength) __builtin_trap();
        for (const CTinyXML::Attribute* a = xml.FirstAttribute(p); a; a = xml.NextAttribute(p, a)) {
            // Only a non-null result is required, not this same attribute, so a repeated name does
            // not trap.
            if (xml.FindAttribute(p, a->pszName) == nullptr || a->pszValue == nullptr) {
                __builtin_trap();
            }
        }
        xml.GetText(p);
        if (p->nKind != CTinyXML::XML_TEXT) xml.FindChild(pParent, p->pszName);
        // Bounds the recursion: nodes at depth 64 are still checked, their children are not.
        if (nDepth < 64) Walk(xml, p, nDepth + 1);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Keeps the cast of size to int below lossless.
    if (size > (1 << 20)) return 0;
    CTinyXML xml;
    if (xml.LoadFromText(reinterpret_cast<const char*>(data), static_cast<int>(size))) {
        Walk(xml, nullptr, 0);
        xml.FindNode("/IXMapper/Compatible/NamesMapper/Mapper");
        xml.GetNodeText("root/version");
    }
    return 0;
}
