#include "platform/desktop/XmlDocument.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform/desktop/LibXmlText.h"

namespace platform {

namespace {

// No entity substitution (XML_PARSE_NOENT stays off), no DTD loading, no
// network; errors are results, not lines on standard error.
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

void InitLibxml() {
    static std::once_flag s_once;
    std::call_once(s_once, [] { xmlInitParser(); });
}

const xmlChar* X(const char* psz) {
    return reinterpret_cast<const xmlChar*>(psz);
}

bool NameIs(const xmlChar* pszName, std::string_view name) {
    if (pszName == nullptr) return false;
    size_t n = std::strlen(C(pszName));
    return n == name.size() && std::memcmp(pszName, name.data(), n) == 0;
}

xmlAttrPtr FindAttribute(xmlNodePtr pNode, std::string_view name) {
    if (pNode == nullptr || pNode->type != XML_ELEMENT_NODE) return nullptr;
    for (xmlAttrPtr pAttr = pNode->properties; pAttr != nullptr; pAttr = pAttr->next) {
        if (pAttr->ns == nullptr && NameIs(pAttr->name, name)) return pAttr;
    }
    return nullptr;
}

std::string AttributeText(xmlAttrPtr pAttr) {
    xmlNodePtr pText = pAttr->children;
    // The common case, one text node, without libxml2's copy.
    if (pText == nullptr) return std::string();
    if (pText->next == nullptr && pText->type == XML_TEXT_NODE && pText->content != nullptr) {
        return C(pText->content);
    }
    xmlChar* pszValue = xmlNodeGetContent(reinterpret_cast<xmlNodePtr>(pAttr));
    std::string value = pszValue != nullptr ? C(pszValue) : "";
    xmlFree(pszValue);
    return value;
}

void DiscardError(void* /*pContext*/, xmlErrorPtr /*pError*/) {}

}  // namespace

bool CXmlNode::IsElement() const {
    return m_pNode != nullptr && m_pNode->type == XML_ELEMENT_NODE;
}

bool CXmlNode::IsAttribute() const {
    return m_pNode != nullptr && m_pNode->type == XML_ATTRIBUTE_NODE;
}

std::string CXmlNode::Name() const {
    if (m_pNode == nullptr || m_pNode->name == nullptr) return std::string();
    return C(m_pNode->name);
}

std::string CXmlNode::StringValue() const {
    if (m_pNode == nullptr) return std::string();
    if (IsAttribute()) return AttributeText(reinterpret_cast<xmlAttrPtr>(m_pNode));
    xmlChar* pszValue = xmlNodeGetContent(m_pNode);
    std::string value = pszValue != nullptr ? C(pszValue) : "";
    xmlFree(pszValue);
    return value;
}

bool CXmlNode::GetAttribute(std::string_view name, std::string* pValue) const {
    xmlAttrPtr pAttr = FindAttribute(m_pNode, name);
    if (pAttr == nullptr) {
        pValue->clear();
        return false;
    }
    *pValue = AttributeText(pAttr);
    return true;
}

bool CXmlNode::HasAttribute(std::string_view name) const {
    return FindAttribute(m_pNode, name) != nullptr;
}

CXmlNode CXmlNode::AttributeNode(std::string_view name) const {
    return CXmlNode(reinterpret_cast<xmlNodePtr>(FindAttribute(m_pNode, name)));
}

namespace {

bool IsXmlName(const std::string& name) {
    return !name.empty() && name.find('\0') == std::string::npos &&
           xmlValidateName(X(name.c_str()), 0) == 0;
}

}  // namespace

bool CXmlNode::SetAttribute(std::string_view name, std::string_view value) {
    if (!IsElement()) return false;
    std::string strName(name);
    std::string strValue(value);
    if (!IsXmlName(strName)) return false;
    // The attribute without namespace of that name, replaced or added; the
    // value is taken as text, never parsed for references.
    return xmlSetNsProp(m_pNode, nullptr, X(strName.c_str()), X(strValue.c_str())) != nullptr;
}

std::vector<CXmlNode> CXmlNode::Children() const {
    std::vector<CXmlNode> children;
    if (!IsElement()) return children;
    for (xmlNodePtr pChild = m_pNode->children; pChild != nullptr; pChild = pChild->next) {
        if (pChild->type == XML_ELEMENT_NODE) children.emplace_back(pChild);
    }
    return children;
}

CXmlNode CXmlNode::AddChild(std::string_view name) {
    std::string strName(name);
    if (!IsElement() || !IsXmlName(strName)) return CXmlNode();
    return CXmlNode(xmlNewChild(m_pNode, nullptr, X(strName.c_str()), nullptr));
}

CXmlNode CXmlNode::Parent() const {
    if (m_pNode == nullptr || m_pNode->parent == nullptr ||
        m_pNode->parent->type != XML_ELEMENT_NODE) {
        return CXmlNode();
    }
    return CXmlNode(m_pNode->parent);
}

std::vector<CXmlNode> CXmlNode::NodesForXPath(std::string_view expression) const {
    std::vector<CXmlNode> nodes;
    if (m_pNode == nullptr || m_pNode->doc == nullptr) return nodes;
    std::string strExpression(expression);
    if (strExpression.find('\0') != std::string::npos) return nodes;
    xmlXPathContextPtr pContext = xmlXPathNewContext(m_pNode->doc);
    if (pContext == nullptr) return nodes;
    pContext->error = DiscardError;
    pContext->node = m_pNode;
    xmlXPathObjectPtr pResult = xmlXPathEvalExpression(X(strExpression.c_str()), pContext);
    if (pResult != nullptr && pResult->type == XPATH_NODESET && pResult->nodesetval != nullptr) {
        xmlNodeSetPtr pSet = pResult->nodesetval;
        for (int i = 0; i < pSet->nodeNr; ++i) {
            xmlNodePtr pNode = pSet->nodeTab[i];
            if (pNode->type == XML_ELEMENT_NODE || pNode->type == XML_ATTRIBUTE_NODE) {
                nodes.emplace_back(pNode);
            }
        }
    }
    xmlXPathFreeObject(pResult);
    xmlXPathFreeContext(pContext);
    return nodes;
}

namespace {

std::unique_ptr<CXmlDocument> Wrap(xmlDocPtr pDoc) {
    if (pDoc == nullptr) return nullptr;
    if (xmlDocGetRootElement(pDoc) == nullptr) {
        xmlFreeDoc(pDoc);
        return nullptr;
    }
    return CXmlDocument::Adopt(pDoc);
}

}  // namespace

CXmlDocument::~CXmlDocument() {
    xmlFreeDoc(m_pDoc);
}

std::unique_ptr<CXmlDocument> CXmlDocument::Adopt(_xmlDoc* pDoc) {
    return std::unique_ptr<CXmlDocument>(new CXmlDocument(pDoc));
}

std::unique_ptr<CXmlDocument> CXmlDocument::Parse(std::string_view utf8Text) {
    InitLibxml();
    if (utf8Text.size() > static_cast<size_t>(INT_MAX)) return nullptr;
    xmlDocPtr pDoc = xmlReadMemory(utf8Text.data(), static_cast<int>(utf8Text.size()), nullptr,
                                   "UTF-8", kParseOptions);
    return Wrap(pDoc);
}

std::unique_ptr<CXmlDocument> CXmlDocument::ParseBytes(std::string_view bytes) {
    InitLibxml();
    if (bytes.size() > static_cast<size_t>(INT_MAX)) return nullptr;
    return Wrap(xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr,
                              kParseOptions));
}

std::unique_ptr<CXmlDocument> CXmlDocument::ParseFile(const std::string& path) {
    InitLibxml();
    FILE* fp = std::fopen(path.c_str(), "rbe");
    if (fp == nullptr) return nullptr;
    std::string text;
    char szBuffer[65536];
    size_t n;
    while ((n = std::fread(szBuffer, 1, sizeof(szBuffer), fp)) > 0) {
        text.append(szBuffer, n);
        if (text.size() > static_cast<size_t>(INT_MAX)) break;
    }
    bool bFailed = std::ferror(fp) != 0 || text.size() > static_cast<size_t>(INT_MAX);
    std::fclose(fp);
    if (bFailed) return nullptr;
    xmlDocPtr pDoc = xmlReadMemory(text.data(), static_cast<int>(text.size()), path.c_str(),
                                   nullptr, kParseOptions);
    return Wrap(pDoc);
}

std::string CXmlDocument::ToText() const {
    if (m_pDoc == nullptr) return "";
    xmlChar* pText = nullptr;
    int nSize = 0;
    xmlDocDumpMemoryEnc(m_pDoc, &pText, &nSize, "UTF-8");
    std::string text;
    if (pText != nullptr && nSize > 0) text.assign(reinterpret_cast<const char*>(pText), nSize);
    xmlFree(pText);
    return text;
}

CXmlNode CXmlDocument::RootElement() const {
    return CXmlNode(xmlDocGetRootElement(m_pDoc));
}

}  // namespace platform
