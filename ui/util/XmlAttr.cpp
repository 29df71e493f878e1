#include "ui/util/XmlAttr.h"

#include <cstdio>

#include "ui/util/NumberText.h"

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
