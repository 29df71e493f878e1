// PositionInfo: the layout metric table. One object holds, under fixed
// names, the heights, edges, spacings, font sizes, bold flags, icon offsets,
// line widths and width fractions with which the views lay themselves out
// and draw. Each of the 537 metrics is a 32-bit float with a getter of its
// name and a setter "set" plus the name with its first letter in upper
// case; both are plain field accesses. The metrics are listed once, with
// their source, kind and initial value, in PositionMetrics.inc.
//
// Files, read once while the table is made (below QimUtil::GetHomePath):
//   "syscfg/posinfo_6p.dict"  the position scheme: a property list whose
//       "posinfo" array's first element maps position-scheme names to value
//       texts.
//   "syscfg/size_set.xml"     the size set: rates under /Root/Rate/IOS and
//       groups of Node elements under /Root/Nodes. A node's metric is its
//       group, "_" and its "name"; "Ivalue" is the base, "Ivalue3" an
//       override (taken as it stands), "IFem" non-zero scales the base by
//       the rate of the metric's kind, and a font's "Bold" is its bold
//       flag. A node with neither value takes the Default group's value of
//       the same node name, as printed with "%.2f" (Height, Edge, Font,
//       FontHeight, Space, IconX and IconY only), scaled once more when the
//       node is scaled.
// A missing or unreadable file, or a part of one, leaves the fields it
// would have filled as they were; nothing is reported. Nothing is written.
//
// Threads: made and filled on the main thread; afterwards only read, so any
// thread may read it.
//
// clang-format off
// Selector                                      Method
// init                                          PositionInfo()
// FillPosScheme                                 FillPosScheme
// FillPosInfo:                                  FillPosInfo
// addPosWithKey:pos:                            addPosWithKey
// FillSizeSet:                                  FillSizeSet
// GetSizeGroupInfo:node:                        GetSizeGroupInfo
// GetSizeValue:ivalue:node:gname:keyname:       GetSizeValue
// <metric>, set<Metric>:                        <metric>, set<Metric>
// clang-format on
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>

#include "platform/Value.h"
#include "platform/desktop/XmlDocument.h"
#include "platform/ui/Font.h"

// The metric fields, each starting at its initial value.
struct PositionMetrics {
#define QIM_POS_CONTROL(name, Setter, initial) float name = initial;
#define QIM_POS_SCHEME(name) float name = 0;
#define QIM_POS_SCHEME_LC(name, Setter) float name = 0;
#define QIM_POS_UNFILLED(name) float name = 0;
#define QIM_POS_SIZE(group, node, source, initial) float group##_##node = initial;
#define QIM_POS_IMAGE(group, node, source, initial) float group##_##node = initial;
#define QIM_POS_FONT(group, node, source) \
    float group##_##node = 0;             \
    float group##_##node##Bold = 0;
#include "ui/config/PositionMetrics.inc"
};

enum class PositionSource : uint8_t {
    kControl,         // the rate index and the three rates
    kPositionScheme,  // "syscfg/posinfo_6p.dict"
    kNoFile,          // always its initial value
    kSizeSet,         // a group of "syscfg/size_set.xml" that is read
    kUnread,          // a size-set group that is never read (GGHQ, SP)
};

enum class PositionKind : uint8_t {
    kPlain,  // control fields, position-scheme metrics, unfilled ones
    kSize,
    kImageSize,
    kFont,
    kBoldFlag,
};

// One row of the table.
struct PositionMetricInfo {
    std::string_view name;
    std::string_view group;  // size-set metrics: the group; else ""
    std::string_view node;   // size-set metrics: the node name; else ""
    PositionSource source;
    PositionKind kind;
    float initial;
    float PositionMetrics::*field;
    float PositionMetrics::*bold;  // a font's bold flag; null otherwise
};

// The 537 metrics in table order (a font is followed by its bold flag).
std::span<const PositionMetricInfo> PositionMetricTable();
// The metric of exactly that name (case-sensitive); null for none.
const PositionMetricInfo* FindPositionMetric(std::string_view name);
// The font a font metric and its bold flag ask for: the system font of that
// size, bold when the flag's integer part is not 0.
tk::CFontDesc PositionFont(float fSize, float fBoldFlag);

class PositionInfo {
public:
    // Sets the initial values, then reads the position scheme and the size
    // set of the home folder.
    PositionInfo();
    PositionInfo(const PositionInfo&) = delete;
    PositionInfo& operator=(const PositionInfo&) = delete;

    // Reads "syscfg/posinfo_6p.dict" into the position-scheme metrics, then
    // runs FillSizeSet("white").
    void FillPosScheme();
    // Stores each entry's float (a number, or a text's leading decimal
    // number; 0 otherwise) under its name. Nothing for a value that is no
    // dictionary.
    void FillPosInfo(const platform::CValue& dict);
    // Stores the value into the position-scheme metric of exactly that
    // name; any other name changes nothing. Always true.
    bool addPosWithKey(std::string_view name, float fValue);
    // Reads "syscfg/size_set.xml": the three rates, then the groups in
    // order. The scheme name is not consulted. The default table is emptied
    // even when the file cannot be read.
    void FillSizeSet(const std::string& schemeName);
    // Loads the nodes of one group of a parsed size set.
    void GetSizeGroupInfo(const std::string& group, const platform::CXmlNode& root);
    // Resolves one node and stores it into the metric named by the key.
    void GetSizeValue(const std::string& key, const std::string& override,
                      const platform::CXmlNode& node, const std::string& group,
                      const std::string& nodeName);

    // The default table: "Default_<node>" to the value printed with "%.2f".
    const std::map<std::string, std::string>& m_pdefdict() const { return m_defaults; }
    const PositionMetrics& metrics() const { return m_metrics; }

    // clang-format off
#define QIM_POS_ACCESS(name, Setter) \
    float name() const { return m_metrics.name; } \
    void set##Setter(float f) { m_metrics.name = f; }
#define QIM_POS_CONTROL(name, Setter, initial) QIM_POS_ACCESS(name, Setter)
#define QIM_POS_SCHEME(name) QIM_POS_ACCESS(name, name)
#define QIM_POS_SCHEME_LC(name, Setter) QIM_POS_ACCESS(name, Setter)
#define QIM_POS_UNFILLED(name) QIM_POS_ACCESS(name, name)
#define QIM_POS_SIZE(group, node, source, initial) QIM_POS_ACCESS(group##_##node, group##_##node)
#define QIM_POS_IMAGE(group, node, source, initial) QIM_POS_ACCESS(group##_##node, group##_##node)
#define QIM_POS_FONT(group, node, source) \
    QIM_POS_ACCESS(group##_##node, group##_##node) \
    QIM_POS_ACCESS(group##_##node##Bold, group##_##node##Bold)
#include "ui/config/PositionMetrics.inc"
#undef QIM_POS_ACCESS
    // clang-format on

private:
    // The rate of a kind: fonts Rate_Font, image sizes Rate_ImgSize, the
    // rest Rate_Size.
    float RateOf(PositionKind kind) const;

    PositionMetrics m_metrics;
    std::map<std::string, std::string> m_defaults;
};
