/*
 * Climbs from the given node to the top of its document, then descends one level per name, keeping
 * the elements matched so far.
 */
#include "ui/config/XmlPath.h"

namespace qimcfg {

using platform::CXmlNode;

std::vector<CXmlNode> ElementsAtPath(const CXmlNode& node,
                                     std::initializer_list<std::string_view> names) {
    std::vector<CXmlNode> found;
    if (node.IsNull() || names.size() == 0) return found;
    CXmlNode root = node;
    while (!root.Parent().IsNull())
        root = root.Parent();
    if (!root.IsElement() || root.Name() != *names.begin()) return found;
    found.push_back(root);
    for (auto it = names.begin() + 1; it != names.end(); ++it) {
        std::vector<CXmlNode> next;
        for (const CXmlNode& parent : found)
            for (const CXmlNode& child : parent.Children())
                if (child.Name() == *it) next.push_back(child);
        // Parents and their children are both visited in order, which keeps document order; an
        // empty level stays empty to the end.
        found = std::move(next);
    }
    return found;
}

}  // namespace qimcfg
