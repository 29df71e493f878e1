// The one reader of a group of a scheme's colour file ("color_set.xml"): the
// scheme colour table and the chart colour data both read groups with it and
// differ only in what the rules below leave to them.
//
// For every "Node" of "/Nodes/<group>" in document order, with key
// "<group>_<name>":
// - a node gives a colour when one of R, G, B is a non-empty text (unless the
//   all-zero rule below says otherwise); its components are read as integers
//   (absent ones 0) and its alpha from Opacity (1.0 when empty); the target
//   gets them as they are (-1 included) and makes its own colour of them;
// - a node without a colour: a "PriceColor" goes to the unset list (a price
//   colour without a value follows the rise and fall colours); in the
//   Default group its default key "Default_<name>" goes there; elsewhere the
//   key goes there when the default key is there, else the target inherits
//   the default key's colour or, having none, the key goes there.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/desktop/XmlDocument.h"

namespace qimcfg {

// A node's colour as the file gives it.
struct NodeColour {
    int32_t nRed = 0;
    int32_t nGreen = 0;
    int32_t nBlue = 0;
    float fAlpha = 1.0f;
};

struct ColourNodeRules {
    // A node whose R, G and B all read 0 and whose Opacity is one character
    // reading 0 (as "0") gives no colour.
    bool bAllZeroMeansNone = false;
};

// What a reader stores into.
class IColourNodeTarget {
public:
    virtual ~IColourNodeTarget() = default;
    // A node gave a colour.
    virtual void AddNodeColour(const std::string& key, const NodeColour& colour) = 0;
    // Stores the colour held for the default key under the key; false when
    // none is held.
    virtual bool InheritDefault(const std::string& key, const std::string& defaultKey) = 0;
    virtual bool IsUnset(std::string_view key) const = 0;
    virtual void AddUnset(std::string key) = 0;
};

// Reads one group below the document's root element.
void ReadColourGroup(const std::string& group, const platform::CXmlNode& root,
                     const ColourNodeRules& rules, IColourNodeTarget& target);

}  // namespace qimcfg
