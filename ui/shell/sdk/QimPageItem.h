// An interface item (QimItemInfo) as the value pages are made with and keep
// (QimMacBaseViewController::m_item): a dictionary of the item's texts under
// their getters' names, its zones under "zones" (an array of texts; absent
// when the item has no zone list) and its children under "childItems". The
// page factory reads "templateName", "dylibname", "itemID", "runTag" and
// "type"; the containers read the children, "preParam", "title",
// "subtitle" and "zones".
//
// Threads: main thread only, as the configuration.
#pragma once

#include <string>

#include "platform/Value.h"

class QimItemInfo;

namespace qimitem {

inline constexpr const char* kTemplateName = "templateName";
inline constexpr const char* kDylibname = "dylibname";
inline constexpr const char* kItemID = "itemID";
inline constexpr const char* kRunTag = "runTag";
inline constexpr const char* kType = "type";
inline constexpr const char* kTitle = "title";
inline constexpr const char* kSubtitle = "subtitle";
inline constexpr const char* kPreParam = "preParam";      // the RunParam attribute
inline constexpr const char* kZones = "zones";            // array of texts
inline constexpr const char* kChildItems = "childItems";  // array of items

// A new dictionary of the item and, recursively, its children.
platform::CValue ToValue(const QimItemInfo& item);
// The text under key, "" when absent, not a text, or item not a dictionary.
const std::string& Text(const platform::CValue& item, const char* pszKey);
// The child items (an array); a null value, of Count 0, when the item has
// none or is no dictionary.
const platform::CValue& Children(const platform::CValue& item);
// The first zone; "" when the item has no zones.
const std::string& FirstZone(const platform::CValue& item);
// Whether the item has a zone list with at least one entry.
bool HasZones(const platform::CValue& item);

}  // namespace qimitem
