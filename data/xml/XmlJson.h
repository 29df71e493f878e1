// Conversion between XML texts and JSON texts by element names and element
// texts only: attributes, comments and CDATA sections are not carried over.
// Both sides are GBK (code page 936). Any thread; nothing is shared.
#pragma once

#include "base/str/ClibStr.h"

// The XML text as a JSON object with one member named like the document
// element: an element with child elements becomes an object of its children
// (a repeated name keeps the later value in the earlier place), any other
// element a string of its text. FALSE, the string unchanged, when the text
// does not load.
bool clibXmlToJson(const char* pszXml, TClibStr& strJson);
// The JSON text, whose root must be an object whose first member is an
// object, as the XML text of an element named like that member: members
// become child elements (a name with "/" reaches nested ones), arrays the
// text of their compact JSON, scalars their text. FALSE, the string
// unchanged, when the JSON text is not of that shape.
bool clibJsonToXml(const char* pszJson, TClibStr& strXml);
