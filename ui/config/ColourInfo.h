// ColourInfo: the colour table of one colour scheme. 500 named colours that
// the lists, panels, bars, dialogs and chart captions read by name, the rise,
// fall and unchanged colour lookup and the red/green reversal.
//
// Two sources fill it (the rows of ColourInfoTable.def say which fills what):
// - the scheme property list, a resource of the program (fillScehme:): a
//   dictionary whose "colorInfo" array holds one dictionary from keys to
//   colour texts ("RRRGGGBBB" opaque, "RRRGGGBBBAAA" with alpha AAA/100, an
//   empty text the clear colour, any other length opaque black), and
//   "breverse_redgreen" ("1": the list's colours are shown reversed);
// - the scheme's colour file "skin/<folder>/color_set.xml" of the home
//   folder (FillColorSet:): group elements under "Nodes" holding "Node"
//   elements with name, R, G, B (-1 in any: the clear colour) and Opacity.
//   A node that gives no colour inherits the colour that the Default group
//   gave under its name, else its key goes to the unset list.
// A colour is none until a source sets it; a refill changes only the colours
// its files name, so colours the new scheme leaves out keep their values.
//
// Resources: the program's resource folder (QimUtil::GetResourcePath), file
// "<name>.dict" (the resource type is "dict").
//
// Choices where the files leave room: an entry of the scheme list that is no
// text changes no colour; a missing list, one without a "colorInfo" array, an
// empty array or a first element that is no dictionary changes no colour and
// does not swap red and green again. GetUpDownColor answers a key's own
// colour only once the key has one.
//
// clang-format off
// Selector                  Method
// init                      ColourInfo()
// fillScehme:               fillScehme
// fillColorInfo:            fillColorInfo
// FillColorSet:             FillColorSet
// GetNodeColor:node:        GetNodeColor
// addColorWithKey:Color:    addColorWithKey
// addColorWithKey2:Color:   addColorWithKey2
// IsConfigColor:            IsConfigColor
// GetUpDownColor:flag:      GetUpDownColor
// reverse_redgreen          reverse_redgreen
// clang-format on
//
// No lock: made, filled and read on the main thread.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Value.h"
#include "platform/desktop/XmlDocument.h"
#include "platform/ui/Color.h"

class ColourInfo {
public:
    using Colour = std::optional<tk::CColor>;

    // One identifier per colour, in table order.
    enum ColourId : uint16_t {
#define QIM_XML_COLOUR(Group, Name) kColour_##Group##_##Name,
#define QIM_SHARED_COLOUR(Group, Name, Property) kColour_##Property,
#define QIM_LIST_COLOUR(Property, Setter, Key) kColour_##Property,
#include "ui/config/ColourInfoTable.def"
#undef QIM_XML_COLOUR
#undef QIM_SHARED_COLOUR
#undef QIM_LIST_COLOUR
        kColourCount
    };

    // An empty table filled from "colourInfo" and the "white" colour file.
    ColourInfo();

    // Applies the first dictionary of the "colorInfo" array of the named
    // resource.
    void fillScehme(const std::string& name);
    // The same for a list already read (the root dictionary).
    void fillSchemeList(const platform::CValue& root);
    // Applies one dictionary of keys and colour texts, then swaps red and
    // green when breverse_redgreen is 1.
    void fillColorInfo(const platform::CValue& dictionary);

    // Reloads the file's colours from "skin/<folder>/color_set.xml".
    void FillColorSet(const std::string& folderName);
    // The same for the text of a colour file already read (UTF-8).
    void FillColorSetText(std::string_view utf8Text);
    // Reads one group of the parsed file (root: the document's root).
    void GetNodeColor(const std::string& group, const platform::CXmlNode& root);

    // Stores a colour under a key of the scheme list; false when the key
    // names no colour.
    bool addColorWithKey(std::string_view key, const tk::CColor& colour);
    // Stores a colour under a key of the colour file (also keeping the
    // Default group's colours for inheritance); other keys are ignored.
    void addColorWithKey2(std::string_view key, const tk::CColor& colour);
    // True when the key is not in the unset list.
    bool IsConfigColor(std::string_view key) const;
    // The colour for a value that rose (flag 0), fell (1, or 3 in the quote
    // panel) or stayed (2); Default_Level for any other flag. Twelve keys
    // answer their own colour when the file set it.
    Colour GetUpDownColor(std::string_view key, int32_t nFlag) const;
    // Swaps the rise and fall colours of the scheme list's part; the flag
    // stays as it is.
    void reverse_redgreen();

    // The resource file of a scheme list name.
    static std::string ResourceFile(const std::string& name);

    // --- Colours by identifier and by name ------------------------------------
    const Colour& GetColour(ColourId nId) const {
        return m_colours[nId];
    }
    void SetColour(ColourId nId, const Colour& colour) {
        m_colours[nId] = colour;
    }
    // The property name of an identifier.
    static std::string_view PropertyName(ColourId nId);
    // The identifier of a property name; none for a name of no colour.
    static std::optional<ColourId> FindProperty(std::string_view name);

    // --- Properties -----------------------------------------------------------
#define QIM_XML_COLOUR(Group, Name)                   \
    const Colour& Group##_##Name() const {            \
        return m_colours[kColour_##Group##_##Name];   \
    }                                                 \
    void set##Group##_##Name(const Colour& colour) {  \
        m_colours[kColour_##Group##_##Name] = colour; \
    }
#define QIM_SHARED_COLOUR(Group, Name, Property) \
    const Colour& Property() const {             \
        return m_colours[kColour_##Property];    \
    }                                            \
    void set##Property(const Colour& colour) {   \
        m_colours[kColour_##Property] = colour;  \
    }
#define QIM_LIST_COLOUR(Property, Setter, Key)  \
    const Colour& Property() const {            \
        return m_colours[kColour_##Property];   \
    }                                           \
    void Setter(const Colour& colour) {         \
        m_colours[kColour_##Property] = colour; \
    }
#include "ui/config/ColourInfoTable.def"
#undef QIM_XML_COLOUR
#undef QIM_SHARED_COLOUR
#undef QIM_LIST_COLOUR

    // The unset list: keys of colour-file nodes that named a colour without
    // giving one and inherited none.
    const std::vector<std::string>& m_pdictarr() const {
        return m_unsetKeys;
    }
    void setM_pdictarr(std::vector<std::string> keys);
    // The colours the Default group gave, under their keys.
    const std::map<std::string, tk::CColor, std::less<>>& m_pdefdict() const {
        return m_defaultColours;
    }
    void setM_pdefdict(std::map<std::string, tk::CColor, std::less<>> colours) {
        m_defaultColours = std::move(colours);
    }

    float GGHQ4_UnderlineColor_Alpha() const {
        return m_fGGHQ4UnderlineAlpha;
    }
    void setGGHQ4_UnderlineColor_Alpha(float fAlpha) {
        m_fGGHQ4UnderlineAlpha = fAlpha;
    }
    float GGBAR_UnderlineColor_Alpha() const {
        return m_fGGBARUnderlineAlpha;
    }
    void setGGBAR_UnderlineColor_Alpha(float fAlpha) {
        m_fGGBARUnderlineAlpha = fAlpha;
    }
    float GGBARSEC_UnderlineColor_Alpha() const {
        return m_fGGBARSECUnderlineAlpha;
    }
    void setGGBARSEC_UnderlineColor_Alpha(float fAlpha) {
        m_fGGBARSECUnderlineAlpha = fAlpha;
    }
    float GGKTab_UnderlineColor_Alpha() const {
        return m_fGGKTabUnderlineAlpha;
    }
    void setGGKTab_UnderlineColor_Alpha(float fAlpha) {
        m_fGGKTabUnderlineAlpha = fAlpha;
    }

    int64_t breverse_redgreen() const {
        return m_nReverseRedGreen;
    }
    void setBreverse_redgreen(int64_t nReverse) {
        m_nReverseRedGreen = nReverse;
    }

private:
    friend class ColourInfoNodeTarget;

    bool IsUnset(std::string_view key) const;
    void AddUnset(std::string key);

    std::vector<std::string> m_unsetKeys;
    // The same keys, for look-ups while reading large files.
    std::set<std::string, std::less<>> m_unsetIndex;
    std::map<std::string, tk::CColor, std::less<>> m_defaultColours;
    float m_fGGHQ4UnderlineAlpha = 0;
    float m_fGGBARUnderlineAlpha = 0;
    float m_fGGBARSECUnderlineAlpha = 0;
    float m_fGGKTabUnderlineAlpha = 0;
    std::array<Colour, kColourCount> m_colours{};
    int64_t m_nReverseRedGreen = 0;
};
