// EQimGetData: the colour data of the charts. One record of colour references
// (tagEQIMCLRCFG) that the candlestick, intraday and chip charts, the bar
// drawing view and the segment bars copy and turn into colours, with the
// scheme style number, a flag for the charts, the platform version the
// segment tint depends on, the rise and fall lookup, the red/green reversal
// and the conversion of packed indicator colours.
//
// Two files of the home folder fill the record, the second winning where both
// give a field (the rows of EQimColorTable.def say which fills what):
// - the scheme's section of "config/colorset.xml": "//colors/Nodes" elements
//   with a "style" attribute (the scheme's folder name) holding "Node"
//   elements with name, R, G, B and, for numbers, value; a colour node
//   always gives an opaque colour;
// - the groups Default, GGK, GGKLandscapeMode, XSKX_K1 and CMFB of the
//   scheme's "skin/<folder>/color_set.xml", read by the scheme colour table's
//   group reader with three changes: an all-zero node is a colour, -1 stays
//   in the reference, and a node without a colour inherits the components
//   recorded for its Default key.
// A load changes only the fields its files give; the others keep their
// values, zero in a new object.
//
// clang-format off
// Selector                    Method
// init                        EQimGetData()
// initWithScheme:             initWithScheme (a class operation)
// initWithBackColor:g:b:      initWithBackColor (a class operation)
// ReinitWithBackColor:g:b:    ReinitWithBackColor
// LoadColorCfg:               LoadColorCfg
// LoadColorCfg1:              LoadColorCfg1
// LoadColorCfg2:              LoadColorCfg2
// GetNodeColor:node:          GetNodeColor
// addColorWithKey2:Color:     addColorWithKey2
// SetColorValue:forKey:       SetColorValue
// GetColorValue_r: (_g _b _a) GetColorValue_r (_g, _b, _a)
// GetNSColor:, GetUIColor:    GetNSColor, GetUIColor
// GetNSColor2:, GetUIColor2:  GetNSColor2, GetUIColor2
// GetNSColor3:alpha:          GetNSColor3
// IsRgbColor:                 IsRgbColor
// GetUpDownColor:flag:        GetUpDownColor
// reverse_RedGreen            reverse_RedGreen
// getSysInfo2:                getSysInfo2
// clang-format on
//
// No lock: made, filled and read on the main thread.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/desktop/XmlDocument.h"
#include "platform/ui/Color.h"

// One colour reference: components 0 to 255, -1 in any marks the clear
// colour; all zero (transparent black) until a file sets it.
struct _EQIMCOLORREF {
    int32_t red = 0;
    int32_t green = 0;
    int32_t blue = 0;
    float alpha = 0;

    bool operator==(const _EQIMCOLORREF&) const = default;
};

struct tagEQIMCLRCFG {
#define QIM_CHART_INT(Field, Node) int32_t Field = 0;
#define QIM_CHART_FLOAT(Field, Node) float Field = 0;
#define QIM_CHART_FLAG(Field) uint8_t Field = 0;
#define QIM_CHART_COLOUR(Field, Node, Key) _EQIMCOLORREF Field;
#define QIM_CHART_COLOURS(Field, Count, Node, Key) std::array<_EQIMCOLORREF, Count> Field{};
#define QIM_CHART_TINT(Field, Node, Node7) _EQIMCOLORREF Field;
#include "ui/config/EQimColorTable.def"
#undef QIM_CHART_INT
#undef QIM_CHART_FLOAT
#undef QIM_CHART_FLAG
#undef QIM_CHART_COLOUR
#undef QIM_CHART_COLOURS
#undef QIM_CHART_TINT

    bool operator==(const tagEQIMCLRCFG&) const = default;
};

class EQimGetData {
public:
    // The white scheme's colours, style 0.
    EQimGetData();
    // Style 0 for "white" (and any other name), 1 for "black", 2 for "red".
    static EQimGetData initWithScheme(const std::string& folderName);
    // The scheme of a background colour: 255, 0, 0 red; any component above
    // 99 white; otherwise black.
    static EQimGetData initWithBackColor(int32_t nRed, int32_t nGreen, int32_t nBlue);
    // Sets the style and loads the scheme of the background colour.
    void ReinitWithBackColor(int32_t nRed, int32_t nGreen, int32_t nBlue);

    // LoadColorCfg1 then LoadColorCfg2; the style stays as it is.
    void LoadColorCfg(const std::string& folderName);
    // The scheme's section of "config/colorset.xml".
    void LoadColorCfg1(const std::string& folderName);
    // The same for the text of a chart colour file already read (UTF-8).
    void LoadColorCfg1Text(std::string_view utf8Text, const std::string& folderName);
    // The five groups of the scheme's "color_set.xml".
    void LoadColorCfg2(const std::string& folderName);
    // The same for the text of a colour file already read (UTF-8); an empty
    // or damaged text reads no group.
    void LoadColorCfg2Text(std::string_view utf8Text);
    // Reads one group of the parsed colour file (root: the document's root).
    void GetNodeColor(const std::string& group, const platform::CXmlNode& root);
    // Stores the reference into every field the colour-file key sets; other
    // keys are ignored.
    void addColorWithKey2(std::string_view key, const _EQIMCOLORREF& colour);

    // Records the reference's components under the key ("<key>_r" ... "_a").
    void SetColorValue(const _EQIMCOLORREF& colour, const std::string& key);
    // A recorded component of the key; -998 when none is recorded.
    int32_t GetColorValue_r(const std::string& key) const;
    int32_t GetColorValue_g(const std::string& key) const;
    int32_t GetColorValue_b(const std::string& key) const;
    float GetColorValue_a(const std::string& key) const;

    // The reference as a colour: clear when a component is -1.
    static tk::CColor GetNSColor(const _EQIMCOLORREF& colour);
    static tk::CColor GetUIColor(const _EQIMCOLORREF& colour) { return GetNSColor(colour); }
    // A packed colour 0x00BBGGRR, opaque.
    static tk::CColor GetNSColor2(uint32_t nPacked);
    static tk::CColor GetUIColor2(uint32_t nPacked) { return GetNSColor2(nPacked); }
    // A packed colour with the given alpha.
    static tk::CColor GetNSColor3(uint32_t nPacked, float fAlpha);
    // True when the highest byte is 0 (the value is a packed colour).
    static bool IsRgbColor(uint32_t nValue);

    // The rise and fall colour of a key and flag.
    tk::CColor GetUpDownColor(std::string_view key, int32_t nFlag) const;
    // The rise colour becomes the fall colour and the three fall colours the
    // old rise colour.
    void reverse_RedGreen();

    static std::string getSysInfo2(uint32_t nSelector);

    // --- Properties -----------------------------------------------------------
    tagEQIMCLRCFG colorcfg() const { return m_colorcfg; }
    void setColorcfg(const tagEQIMCLRCFG& cfg) { m_colorcfg = cfg; }
    // Read access without a copy, for code that reads many fields.
    const tagEQIMCLRCFG& Colorcfg() const { return m_colorcfg; }
    double fiosversion() const { return m_fiosversion; }
    void setFiosversion(double fVersion) { m_fiosversion = fVersion; }
    int32_t m_nstyle() const { return m_nStyle; }
    void setM_nstyle(int32_t nStyle) { m_nStyle = nStyle; }
    int32_t m_nggqsflag() const { return m_nGgqsFlag; }
    void setM_nggqsflag(int32_t nFlag) { m_nGgqsFlag = nFlag; }
    // The unset list of the colour file.
    const std::vector<std::string>& m_pdictarr() const { return m_unsetKeys; }
    // The recorded Default components, key "<key>_r" ... "<key>_a" to text.
    const std::map<std::string, std::string, std::less<>>& m_pdefdict() const {
        return m_defaultComponents;
    }

private:
    friend class EQimNodeTarget;

    EQimGetData(int32_t nStyle, const std::string& folderName);

    // The scheme folder and style of a background colour.
    static int32_t StyleOfBackColor(int32_t nRed, int32_t nGreen, int32_t nBlue);
    static const char* SchemeOfStyle(int32_t nStyle);
    bool IsUnset(std::string_view key) const;
    void AddUnset(std::string key);
    // Empties the unset list and the store and records the Default fields.
    void RecordDefaults();

    tagEQIMCLRCFG m_colorcfg;
    double m_fiosversion = 0;
    std::vector<std::string> m_unsetKeys;
    std::set<std::string, std::less<>> m_unsetIndex;
    std::map<std::string, std::string, std::less<>> m_defaultComponents;
    int32_t m_nStyle = 0;
    int32_t m_nGgqsFlag = 0;
};
