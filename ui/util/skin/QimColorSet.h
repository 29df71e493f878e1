// QimColorSet: the interface's colours for every skin, read once from
// "skin/<folder>/color_set.xml" of the home folder for each skin of the
// stored skin list (QimUtil::GetAllSkinCfg), and asked by item and
// attribute name ("SCGrid", "BackColor") for the current skin
// (QimUtil::GetSkinScheme) or a given one. An attribute an existing item
// lacks falls back to the item "Default", then to white.
//
// Entry i belongs to scheme number i: a skin whose file does not load gets
// an empty entry, so that the skins after it keep their numbers.
//
// Built once; read-only afterwards, so any thread may ask it. The skin list
// must be stored before the first use of sharedInstance.
//
// clang-format off
// Selector                     Method
// sharedInstance               sharedInstance
// initXML:                     initXML
// GetColor:attr:               GetColor (2 arguments)
// GetColor2:attr:              GetColor2
// GetColor:attr:type:          GetColor (3 arguments)
// ColorExist:attr:             ColorExist (2 arguments)
// ColorExist:attr:type:        ColorExist (3 arguments)
// getColorJsonString           getColorJsonString
// clang-format on
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/ui/Color.h"

class QimColorSet {
public:
    static QimColorSet& sharedInstance();
    // A set read now from the stored skin list (sharedInstance is one of
    // these, made at its first use).
    QimColorSet();
    QimColorSet(const QimColorSet&) = delete;
    QimColorSet& operator=(const QimColorSet&) = delete;

    // Reads the skin's colour file and appends its entry (empty when the
    // file is missing, unparsable or has no "/Nodes" element).
    void initXML(const std::string& folderName);

    // The colour of the current skin; white when nothing is found.
    tk::CColor GetColor(const std::string& item, const std::string& attr) const;
    // The same; none where GetColor gives white for want of a colour.
    std::optional<tk::CColor> GetColor2(const std::string& item, const std::string& attr) const;
    // GetColor for the given scheme number.
    tk::CColor GetColor(const std::string& item, const std::string& attr, uint64_t nScheme) const;
    // Whether the item itself holds the attribute (no "Default" fallback).
    bool ColorExist(const std::string& item, const std::string& attr) const;
    bool ColorExist(const std::string& item, const std::string& attr, uint64_t nScheme) const;
    // The current skin's colour texts as read (R, G, B, Opacity) as compact
    // JSON {"item":{"attr":{"R":..,"G":..,"B":..,"Opacity":..}}}; "" when the
    // scheme number has no entry.
    std::string getColorJsonString() const;

    // The number of entries (one per skin of the list).
    size_t SchemeCount() const { return m_ColorDict.size(); }

private:
    using AttrColors = std::unordered_map<std::string, tk::CColor>;
    using ItemColors = std::unordered_map<std::string, AttrColors>;
    struct CColorTexts {
        std::string R, G, B, Opacity;
    };
    // Ordered, so that the JSON text comes out the same on every run.
    using ItemTexts = std::map<std::string, std::map<std::string, CColorTexts>>;

    const tk::CColor* Find(const std::string& item, const std::string& attr,
                           uint64_t nScheme) const;

    std::vector<ItemColors> m_ColorDict;
    std::vector<ItemTexts> m_ColorOriDict;  // parallel to m_ColorDict
};
