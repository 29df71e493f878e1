// QimSizeSet: the interface's layout metrics (heights, font and image
// sizes) by item and attribute ("SCGrid", "Height"), read from
// "syscfg/size_set.xml" of the home folder ("syscfg/size_set_big.xml" for
// the large layout) with three sets of scale factors, and the font families
// of "syscfg/fontfamily.xml" (keys "<item>_<attr>" and "<item>_<attr>_Bold").
// A metric becomes a whole number of points; fonts are made from it.
//
// An attribute an existing item lacks is taken from the item "Default"
// (except by isFontBold). A font size of 0 is the toolkit's default size.
//
// Read at the first use of sharedInstance; ReLoad rebuilds it and must not
// overlap readers. Reads happen on the main thread (fonts ask the text
// measurer whether a family exists).
//
// clang-format off
// Selector                              Method
// sharedInstance                        sharedInstance
// ReLoad:, initXML:, initFontFamilyXML  ReLoad, initXML, initFontFamilyXML
// GetFValue:attr:em0:em1:em2:em3:       GetFValue
// GetFont:attr:, GetSize:attr:          GetFont, GetSize
// GetImgSize:attr:, GetFontScale        GetImgSize, GetFontScale
// GetSizeByHeight:attr:                 GetSizeByHeight
// isFontBold:attr:                      isFontBold
// GetBoldFont:attr:                     GetBoldFont
// GetBoldFonttWithSize:attr:size:       GetBoldFonttWithSize
// GetFont2:attr:                        GetFont2
// GetFontWithSize:attr:size:            GetFontWithSize
// getSizeJsonString                     getSizeJsonString
// clang-format on
#pragma once

#include <array>
#include <optional>
#include <string>
#include <unordered_map>

#include "platform/ui/Font.h"

class QimSizeSet {
public:
    static QimSizeSet& sharedInstance();
    // A set read now (initXML with the normal file, then the families);
    // sharedInstance is one of these, made at its first use.
    QimSizeSet();
    QimSizeSet(const QimSizeSet&) = delete;
    QimSizeSet& operator=(const QimSizeSet&) = delete;

    // initXML with the flag, then initFontFamilyXML.
    void ReLoad(bool bLarge);
    // Replaces the metrics by those of the size file; a file that cannot be
    // read leaves none and the factors as they were, and a rate element the
    // file lacks leaves its five factors as they were.
    void initXML(bool bLarge);
    // Replaces the font families by those of the family file.
    void initFontFamilyXML();

    // float(Ivalue3) × em3 when Ivalue3 is given, else float(Ivalue), cut
    // toward zero; 0 when neither the item nor its attribute is found.
    // em0 to em2 do not enter the result.
    double GetFValue(const std::string& item, const std::string& attr, double em0, double em1,
                     double em2, double em3) const;
    double GetFont(const std::string& item, const std::string& attr) const;
    double GetSize(const std::string& item, const std::string& attr) const;
    double GetImgSize(const std::string& item, const std::string& attr) const;
    double GetFontScale() const { return font_em0; }
    // float(Ivalue5) as it stands; 0 when not found.
    double GetSizeByHeight(const std::string& item, const std::string& attr) const;
    // The item's own Bold flag (no "Default" fallback).
    bool isFontBold(const std::string& item, const std::string& attr) const;
    // The system font of size GetFont, bold when the attribute's Bold is set.
    tk::CFontDesc GetBoldFont(const std::string& item, const std::string& attr) const;
    tk::CFontDesc GetBoldFonttWithSize(const std::string& item, const std::string& attr,
                                       double fSize) const;
    // The font of the family stored for the attribute (its bold family when
    // Bold is set) at size GetFont, when the text measurer has that family;
    // otherwise GetBoldFont.
    tk::CFontDesc GetFont2(const std::string& item, const std::string& attr) const;
    tk::CFontDesc GetFontWithSize(const std::string& item, const std::string& attr,
                                  double fSize) const;
    // The metrics as compact JSON {"item":{"attr":{"Ivalue":"..",...}}}.
    std::string getSizeJsonString() const;

private:
    // The texts an attribute may carry, in this order.
    enum EValue { kIvalue, kIvalue0, kIvalue1, kIvalue2, kIvalue3, kIvalue4, kIvalue5, kBold };
    static constexpr int kValueCount = kBold + 1;
    struct AttrValues {
        std::array<std::optional<std::string>, kValueCount> texts;
        // Read once from the texts: look-ups run by the thousand per layout.
        float fIvalue = 0;
        float fIvalue3 = 0;
        float fIvalue5 = 0;
        bool bHasIvalue3 = false;
        bool bBold = false;
    };
    using ItemValues = std::unordered_map<std::string, AttrValues>;

    // The attribute's values, from "Default" when the item lacks it; null
    // when the item is missing or neither has it.
    const AttrValues* Find(const std::string& item, const std::string& attr) const;
    std::optional<tk::CFontDesc> FamilyFont(const std::string& item, const std::string& attr,
                                            double fSize) const;

    std::unordered_map<std::string, ItemValues> m_IValueDict;
    std::unordered_map<std::string, std::string> m_FontFamilyDict;
    // The scale factors of "/Root/Rate/IOS/Font", ".../Size" and
    // ".../ImgSize" (attributes em0 ... em4); 0 until read.
    double font_em0 = 0, font_em1 = 0, font_em2 = 0, font_em3 = 0, font_em4 = 0;
    double size_em0 = 0, size_em1 = 0, size_em2 = 0, size_em3 = 0, size_em4 = 0;
    double imgsize_em0 = 0, imgsize_em1 = 0, imgsize_em2 = 0, imgsize_em3 = 0, imgsize_em4 = 0;
};
