#include "platform/desktop/PropertyList.h"

#include <libxml/tree.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "base/clib/Base64.h"
#include "platform/TextConv.h"
#include "platform/desktop/LibXmlText.h"
#include "platform/desktop/XmlDocument.h"

namespace platform {

namespace {

constexpr char kBinaryMagic[] = "bplist";
constexpr char kHeader[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n";
constexpr char kFooter[] = "</plist>\n";

bool Is(xmlNodePtr pNode, const char* pszName) {
    return pNode->name != nullptr && std::strcmp(C(pNode->name), pszName) == 0;
}

bool IsBlank(const xmlChar* psz) {
    if (psz == nullptr) return true;
    for (; *psz != 0; ++psz) {
        if (*psz != ' ' && *psz != '\t' && *psz != '\n' && *psz != '\r') return false;
    }
    return true;
}

std::string Content(xmlNodePtr pNode) {
    xmlChar* psz = xmlNodeGetContent(pNode);
    std::string text = psz != nullptr ? C(psz) : "";
    xmlFree(psz);
    return text;
}

std::string_view Trimmed(const std::string& text) {
    size_t nStart = text.find_first_not_of(" \t\r\n");
    if (nStart == std::string::npos) return std::string_view();
    size_t nEnd = text.find_last_not_of(" \t\r\n");
    return std::string_view(text).substr(nStart, nEnd - nStart + 1);
}

// The element children of a container, in order; false when it holds
// anything else but blanks and comments.
bool ElementChildren(xmlNodePtr pNode, std::vector<xmlNodePtr>* pChildren) {
    for (xmlNodePtr p = pNode->children; p != nullptr; p = p->next) {
        if (p->type == XML_ELEMENT_NODE) {
            pChildren->push_back(p);
        } else if (p->type == XML_TEXT_NODE) {
            if (!IsBlank(p->content)) return false;
        } else if (p->type != XML_COMMENT_NODE) {
            return false;
        }
    }
    return true;
}

bool ReadInteger(std::string_view text, CValue* pValue) {
    bool bNegative = false;
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        bNegative = text[0] == '-';
        text.remove_prefix(1);
    }
    int nBase = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        nBase = 16;
        text.remove_prefix(2);
    }
    uint64_t nMagnitude = 0;
    auto [pEnd, ec] = std::from_chars(text.data(), text.data() + text.size(), nMagnitude, nBase);
    if (text.empty() || ec != std::errc() || pEnd != text.data() + text.size()) return false;
    constexpr uint64_t kMaxPositive = static_cast<uint64_t>(INT64_MAX);
    if (bNegative) {
        if (nMagnitude > kMaxPositive + 1) return false;
        *pValue = CValue::Integer(static_cast<int64_t>(0 - nMagnitude));
    } else {
        if (nMagnitude > kMaxPositive) return false;
        *pValue = CValue::Integer(static_cast<int64_t>(nMagnitude));
    }
    return true;
}

bool ReadReal(std::string_view text, CValue* pValue) {
    std::string copy(text);
    if (copy.empty()) return false;
    char* pEnd = nullptr;
    double f = std::strtod(copy.c_str(), &pEnd);
    if (pEnd != copy.c_str() + copy.size()) return false;
    *pValue = CValue::Real(f);
    return true;
}

bool ReadData(const std::string& text, CValue* pValue) {
    std::string bytes(text.size() / 4 * 3 + 4, '\0');
    int n = clibBase64Decode(text.c_str(), bytes.data(), static_cast<int>(bytes.size()));
    if (n < 0) return false;
    bytes.resize(static_cast<size_t>(n));
    *pValue = CValue::Bytes(bytes);
    return true;
}

bool ReadValue(xmlNodePtr pNode, CValue* pValue);

bool ReadDictionary(xmlNodePtr pNode, CValue* pValue) {
    std::vector<xmlNodePtr> children;
    if (!ElementChildren(pNode, &children) || children.size() % 2 != 0) return false;
    CValue dict = CValue::Dictionary();
    for (size_t i = 0; i < children.size(); i += 2) {
        if (!Is(children[i], "key")) return false;
        CValue element;
        if (!ReadValue(children[i + 1], &element)) return false;
        dict.Set(Content(children[i]), std::move(element));
    }
    *pValue = std::move(dict);
    return true;
}

bool ReadArray(xmlNodePtr pNode, CValue* pValue) {
    std::vector<xmlNodePtr> children;
    if (!ElementChildren(pNode, &children)) return false;
    CValue array = CValue::Array();
    for (xmlNodePtr pChild : children) {
        CValue element;
        if (!ReadValue(pChild, &element)) return false;
        array.Append(std::move(element));
    }
    *pValue = std::move(array);
    return true;
}

bool ReadValue(xmlNodePtr pNode, CValue* pValue) {
    if (Is(pNode, "dict")) return ReadDictionary(pNode, pValue);
    if (Is(pNode, "array")) return ReadArray(pNode, pValue);
    if (Is(pNode, "string") || Is(pNode, "date")) {
        *pValue = CValue::Text(Content(pNode));
        return true;
    }
    if (Is(pNode, "integer")) return ReadInteger(Trimmed(Content(pNode)), pValue);
    if (Is(pNode, "real")) return ReadReal(Trimmed(Content(pNode)), pValue);
    if (Is(pNode, "data")) return ReadData(Content(pNode), pValue);
    if (Is(pNode, "true") || Is(pNode, "false")) {
        *pValue = CValue::Bool(Is(pNode, "true"));
        return true;
    }
    return false;
}

// --- Writing ---------------------------------------------------------------

class CWriter {
public:
    bool Value(const CValue& value, int nDepth);
    std::string& Text() { return m_text; }
    const std::string& Reason() const { return m_reason; }

private:
    void Indent(int nDepth) { m_text.append(static_cast<size_t>(nDepth), '\t'); }
    bool Escaped(const std::string& text);
    bool Element(const char* pszTag, const std::string& text, int nDepth);
    bool Fail(const char* pszReason) {
        m_reason = pszReason;
        return false;
    }

    std::string m_text;
    std::string m_reason;
};

bool CWriter::Escaped(const std::string& text) {
    if (!IsValidUtf8(text)) return Fail("a text is no valid UTF-8");
    for (char c : text) {
        switch (c) {
            case '&':
                m_text += "&amp;";
                break;
            case '<':
                m_text += "&lt;";
                break;
            case '>':
                m_text += "&gt;";
                break;
            case '\r':
                m_text += "&#13;";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n') {
                    return Fail("a text holds a control character");
                }
                m_text += c;
        }
    }
    return true;
}

bool CWriter::Element(const char* pszTag, const std::string& text, int nDepth) {
    Indent(nDepth);
    m_text += '<';
    m_text += pszTag;
    m_text += '>';
    if (!Escaped(text)) return false;
    m_text += "</";
    m_text += pszTag;
    m_text += ">\n";
    return true;
}

std::string RealText(const CValue& value) {
    double f = value.AsReal();
    if (std::isnan(f)) return "nan";
    if (std::isinf(f)) return f > 0 ? "inf" : "-inf";
    char szBuffer[64];
    // A single's value as a double, so that it reads back as itself.
    std::to_chars_result result = std::to_chars(szBuffer, szBuffer + sizeof(szBuffer), f);
    return std::string(szBuffer, result.ptr);
}

bool CWriter::Value(const CValue& value, int nDepth) {
    switch (value.Kind()) {
        case ValueKind::kNull:
            return Fail("property lists hold no null");
        case ValueKind::kBool:
            Indent(nDepth);
            m_text += value.AsBool() ? "<true/>\n" : "<false/>\n";
            return true;
        case ValueKind::kInteger:
            return Element("integer", std::to_string(value.AsInteger()), nDepth);
        case ValueKind::kReal:
            return Element("real", RealText(value), nDepth);
        case ValueKind::kText:
            return Element("string", value.AsText(), nDepth);
        case ValueKind::kBytes: {
            const std::string& bytes = value.AsText();
            std::string text(bytes.size() / 3 * 4 + 5, '\0');
            int n = clibBase64Encode(bytes.data(), static_cast<int>(bytes.size()), text.data(),
                                     static_cast<int>(text.size()));
            if (n < 0) return Fail("data too long");
            text.resize(static_cast<size_t>(n));
            return Element("data", text, nDepth);
        }
        case ValueKind::kArray:
            Indent(nDepth);
            if (value.Count() == 0) {
                m_text += "<array/>\n";
                return true;
            }
            m_text += "<array>\n";
            for (size_t i = 0; i < value.Count(); ++i) {
                if (!Value(value.At(i), nDepth + 1)) return false;
            }
            Indent(nDepth);
            m_text += "</array>\n";
            return true;
        case ValueKind::kDictionary:
            Indent(nDepth);
            if (value.Count() == 0) {
                m_text += "<dict/>\n";
                return true;
            }
            m_text += "<dict>\n";
            for (size_t i = 0; i < value.Count(); ++i) {
                if (!Element("key", std::string(value.KeyAt(i)), nDepth + 1)) return false;
                if (!Value(value.ValueAt(i), nDepth + 1)) return false;
            }
            Indent(nDepth);
            m_text += "</dict>\n";
            return true;
    }
    return Fail("unknown kind");
}

}  // namespace

bool ReadPropertyList(std::string_view text, CValue* pValue) {
    *pValue = CValue();
    if (text.substr(0, sizeof(kBinaryMagic) - 1) == kBinaryMagic) return false;
    std::unique_ptr<CXmlDocument> document = CXmlDocument::ParseBytes(text);
    if (document == nullptr) return false;
    xmlNodePtr pRoot = document->RootElement().Raw();
    if (Is(pRoot, "plist")) {
        std::vector<xmlNodePtr> children;
        if (!ElementChildren(pRoot, &children) || children.size() != 1) return false;
        pRoot = children[0];
    }
    CValue value;
    if (!ReadValue(pRoot, &value)) return false;
    *pValue = std::move(value);
    return true;
}

bool WritePropertyList(const CValue& value, std::string* pText, std::string* pReason) {
    CWriter writer;
    writer.Text() = kHeader;
    bool bWritten = writer.Value(value, 0);
    if (bWritten) {
        writer.Text() += kFooter;
        *pText = std::move(writer.Text());
    } else {
        pText->clear();
    }
    if (pReason != nullptr) *pReason = writer.Reason();
    return bWritten;
}

}  // namespace platform
