// The interface's XML document layer: a small document and node layer over
// libxml2. CXmlDocument owns one parsed document; CXmlNode is a handle to
// one of its nodes (an element or an attribute), valid while the document
// lives, cheap to copy, and null when a lookup found nothing.
//
// Documents are parsed with libxml2's safe settings: no entity
// substitution, no external DTD or entity loading, no network access.
// Texts come out as UTF-8 whatever the file's encoding.
//
// No lock: a document and its nodes are used by one thread at a time;
// different documents may be used on different threads at once.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct _xmlDoc;
struct _xmlNode;

namespace platform {

class CXmlNode {
public:
    CXmlNode() = default;
    explicit CXmlNode(_xmlNode* pNode) : m_pNode(pNode) {}

    bool IsNull() const { return m_pNode == nullptr; }
    bool IsElement() const;
    bool IsAttribute() const;
    // The element's or attribute's name (without namespace prefix).
    std::string Name() const;
    // The string value: an attribute's text, or the text of an element and
    // everything below it joined.
    std::string StringValue() const;

    // Elements. Attribute reads find the attribute of exactly that name
    // (without namespace); GetAttribute gives false (out cleared) when there
    // is none. SetAttribute sets or adds it; false on a non-element or a
    // name that cannot stand in XML.
    bool GetAttribute(std::string_view name, std::string* pValue) const;
    bool HasAttribute(std::string_view name) const;
    bool SetAttribute(std::string_view name, std::string_view value);
    // The attribute node itself, null when missing.
    CXmlNode AttributeNode(std::string_view name) const;

    // The element children in order (text and comments skipped).
    std::vector<CXmlNode> Children() const;
    // A new empty element of that name appended as the last child; null on
    // a non-element or a name that cannot stand in XML.
    CXmlNode AddChild(std::string_view name);
    CXmlNode Parent() const;

    // The nodes (elements and attributes) an XPath expression finds,
    // evaluated relative to this node; empty for no match, for an invalid
    // expression (its error is discarded) and for a result that is no node
    // set.
    std::vector<CXmlNode> NodesForXPath(std::string_view expression) const;

    _xmlNode* Raw() const { return m_pNode; }
    bool operator==(const CXmlNode& other) const { return m_pNode == other.m_pNode; }

private:
    _xmlNode* m_pNode = nullptr;  // not owned: the document's
};

class CXmlDocument {
public:
    ~CXmlDocument();
    CXmlDocument(const CXmlDocument&) = delete;
    CXmlDocument& operator=(const CXmlDocument&) = delete;

    // Parses UTF-8 text (an encoding the text declares is ignored: the text
    // is UTF-8). Null when the text is no well-formed XML.
    static std::unique_ptr<CXmlDocument> Parse(std::string_view utf8Text);
    // Parses bytes in the encoding they declare (UTF-8 without declaration).
    static std::unique_ptr<CXmlDocument> ParseBytes(std::string_view bytes);
    // The same on a file's bytes. Null when it cannot be read or is no
    // well-formed XML.
    static std::unique_ptr<CXmlDocument> ParseFile(const std::string& path);

    CXmlNode RootElement() const;
    // The document written out as UTF-8 text with its declaration; empty
    // when it cannot be written.
    std::string ToText() const;

    // Takes over a parsed document (freed in the destructor).
    static std::unique_ptr<CXmlDocument> Adopt(_xmlDoc* pDoc);

private:
    explicit CXmlDocument(_xmlDoc* pDoc) : m_pDoc(pDoc) {}

    _xmlDoc* m_pDoc;  // owned, freed in the destructor
};

}  // namespace platform
