#include "ui/config/ColourNodeReader.h"

#include <utility>

#include "ui/config/ConfigValues.h"
#include "ui/config/XmlPath.h"
#include "ui/util/XmlAttr.h"

namespace qimcfg {

void ReadColourGroup(const std::string& group, const platform::CXmlNode& root,
                     const ColourNodeRules& rules, IColourNodeTarget& target) {
    if (root.IsNull()) return;
    for (const platform::CXmlNode& node : qimcfg::ElementsAtPath(root, {"Nodes", group, "Node"})) {
        if (!node.IsElement()) continue;
        const std::string name = GetAttributeStringValue(node, "name");
        const std::string opacity = GetAttributeStringValue(node, "Opacity");
        std::string key = group + "_" + name;

        bool bGivesColour = !GetAttributeStringValue(node, "R").empty() ||
                            !GetAttributeStringValue(node, "G").empty() ||
                            !GetAttributeStringValue(node, "B").empty();
        NodeColour colour;
        if (bGivesColour) {
            colour.nRed = GetAttrbuteIntValue(node, "R");
            colour.nGreen = GetAttrbuteIntValue(node, "G");
            colour.nBlue = GetAttrbuteIntValue(node, "B");
            // An all-zero node with an opacity of "0" is how some files say "none".
            if (rules.bAllZeroMeansNone && colour.nRed == 0 && colour.nGreen == 0 &&
                colour.nBlue == 0 && opacity.size() == 1 && TextInteger(opacity) == 0)
                bGivesColour = false;
        }
        if (bGivesColour) {
            colour.fAlpha = opacity.empty() ? 1.0f : SaturatedFloat(TextFloat(opacity));
            target.AddNodeColour(key, colour);
            continue;
        }

        if (name == "PriceColor") {
            target.AddUnset(std::move(key));
            continue;
        }
        std::string defaultKey = "Default_" + name;
        if (group == "Default") {
            target.AddUnset(std::move(defaultKey));
            continue;
        }
        if (target.IsUnset(defaultKey) || !target.InheritDefault(key, defaultKey))
            target.AddUnset(std::move(key));
    }
}

}  // namespace qimcfg
