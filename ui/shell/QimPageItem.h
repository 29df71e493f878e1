// An interface item (QimItemInfo) as the value pages are made with and keep
// (QimMacBaseViewController::m_item): a dictionary of the item's texts under
// their getters' names, and its children under "childItems". The page
// factory reads "templateName", "dylibname", "itemID", "runTag" and "type".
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
inline constexpr const char* kChildItems = "childItems";  // array of items

// A new dictionary of the item and, recursively, its children.
platform::CValue ToValue(const QimItemInfo& item);
// The text under key, "" when absent, not a text, or item not a dictionary.
const std::string& Text(const platform::CValue& item, const char* pszKey);

}  // namespace qimitem
