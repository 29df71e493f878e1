#include "ui/util/XmlAttr.h"

#include <cstdio>

#include "ui/util/NumberText.h"
#include "ui/util/TextCodec.h"

std::string GetAttributeStringValue(const platform::CXmlNode& element, const std::string& name) {
    std::string value;
    element.GetAttribute(name, &value);
    return value;
}

void SetAttributeStringValue(platform::CXmlNode& element, const std::string& name,
                             const std::string& value) {
    if (element.HasAttribute(name)) element.SetAttribute(name, value);
}

int32_t GetAttrbuteIntValue(const platform::CXmlNode& element, const std::string& name) {
    return ReadLeadingDecimal32Saturated(GetAttributeStringValue(element, name).c_str());
}

uint8_t IsAttriExit(const platform::CXmlNode& element, const std::string& name) {
    return element.HasAttribute(name) ? 1 : 0;
}

uint8_t GetAttrbuteBoolValue(const platform::CXmlNode& element, const std::string& name) {
    std::string value = GetAttributeStringValue(element, name);
    for (char& c : value) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return value == "YES" || value == "1" ? 1 : 0;
}

std::unique_ptr<platform::CXmlDocument> ParseUtf8XmlFile(const std::string& path) {
    FILE* fp = std::fopen(path.c_str(), "rbe");
    if (fp == nullptr) return nullptr;
    std::string text;
    char szBuffer[65536];
    size_t n;
    while ((n = std::fread(szBuffer, 1, sizeof(szBuffer), fp)) > 0)
        text.append(szBuffer, n);
    const bool bRead = std::ferror(fp) == 0;
    std::fclose(fp);
    return bRead ? platform::CXmlDocument::Parse(text) : nullptr;
}

std::unique_ptr<platform::CXmlDocument> ParseVeravText(std::string text) {
    // The text is UTF-8 already, whatever its declaration says.
    ReplaceAll(text, "gb2312", "UTF-8");
    ReplaceAll(text, "GB2312", "UTF-8");
    return platform::CXmlDocument::Parse(text);
}

std::vector<platform::CXmlNode> VeravEngineNodes(const platform::CXmlDocument& doc,
                                                 const std::string& strChild) {
    platform::CXmlNode root = doc.RootElement();
    std::vector<platform::CXmlNode> nodes = root.NodesForXPath("/Optional/TAEngine/" + strChild);
    // The core hands its host file with the engine's element as the root.
    if (nodes.empty()) nodes = root.NodesForXPath("/TAEngine/" + strChild);
    return nodes;
}
