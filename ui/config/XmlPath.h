// The elements that a plain absolute path of element names reaches, as the
// expression "/A/B/C" finds them, in document order, found by walking the
// children instead of compiling and evaluating an XPath expression: the
// colour and size-set loaders ask for some fifty such paths per file.
#pragma once

#include <initializer_list>
#include <string_view>
#include <vector>

#include "platform/desktop/XmlDocument.h"

namespace qimcfg {

// The first name must be the root element's; any node of the document may
// be handed in, as with an absolute expression. Empty when nothing matches.
std::vector<platform::CXmlNode> ElementsAtPath(const platform::CXmlNode& node,
                                               std::initializer_list<std::string_view> names);

}  // namespace qimcfg
