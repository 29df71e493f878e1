// The attribute operations the interface's XML readers use on an element of
// the XML document layer (platform/desktop/XmlDocument.h). An attribute is
// the one "./@<name>" would find relative to the element: an attribute of
// exactly that name without namespace (looked up directly, since the
// readers read attributes by the thousand). A name that is no XML name
// finds nothing, as the query would fail.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/desktop/XmlDocument.h"

// The attribute's string value; "" when the element has no such attribute.
std::string GetAttributeStringValue(const platform::CXmlNode& element, const std::string& name);
// Sets the value of an existing attribute; nothing when it does not exist.
void SetAttributeStringValue(platform::CXmlNode& element, const std::string& name,
                             const std::string& value);
// The leading signed decimal number of the string value (blanks skipped,
// the rest ignored), stopping at the limits of the 32-bit range; 0 when
// missing or no number.
int32_t GetAttrbuteIntValue(const platform::CXmlNode& element, const std::string& name);
// Whether the element has the attribute.
uint8_t IsAttriExit(const platform::CXmlNode& element, const std::string& name);
// True when the value, upper-cased, is "YES" or "1"; false otherwise, also
// when it is missing.
uint8_t GetAttrbuteBoolValue(const platform::CXmlNode& element, const std::string& name);

// The file's bytes parsed as UTF-8 XML (a declared encoding is ignored);
// null when the file cannot be read or is no well-formed XML.
std::unique_ptr<platform::CXmlDocument> ParseUtf8XmlFile(const std::string& path);

// --- The engine configuration (syscfg/verav.xml) --------------------------------
// Parses the configuration text: its "gb2312"/"GB2312" declarations name
// "UTF-8" (the text is decoded already). Null when it does not parse.
std::unique_ptr<platform::CXmlDocument> ParseVeravText(std::string text);
// The elements "/Optional/TAEngine/<strChild>" (or "/TAEngine/<strChild>"
// when the engine's element is the root), in document order.
std::vector<platform::CXmlNode> VeravEngineNodes(const platform::CXmlDocument& doc,
                                                 const std::string& strChild);
