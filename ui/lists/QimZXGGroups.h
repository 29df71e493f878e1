// The own-stock groups as the tables' menus use them: the store's group
// list, the key of a group by its title, the group limit and its text, and
// the creation of a group from a name the user typed (the name checked,
// the store asked, the group bars told with "ADDZXGROUP2").
//
// Threads: main thread only, as the bridge's own-stock calls.
#pragma once

#include <string>

#include "platform/Value.h"

class IConfigServices;

namespace qimlist {

// The user groups a new-group dialog allows (the default group not
// counted), and the alert that says so.
inline constexpr int kMaxUserGroups = 8;
std::string GroupLimitText();
// The title of the default group.
inline constexpr const char* kDefaultGroupTitle = "自选股";

// The store's groups ({"GroupName", "Name"} each); an empty array without
// the bridge's own-stock calls or for an answer that is no array.
platform::CValue AllGroups(IConfigServices* pSdk);
// The key of the group titled so: "zxg" for "自选股", else the first group
// of that "Name"; "" when none is.
std::string GroupKeyOfTitle(IConfigServices* pSdk, const std::string& title);

enum class ENewGroup { kBlank, kRefused, kCreated };
// Creates the group named as typed (empty or spaces only: kBlank; the store
// refusing it: kRefused); a created group is announced with "ADDZXGROUP2",
// the name as the notification's value.
ENewGroup CreateGroup(IConfigServices* pSdk, const std::string& name);

}  // namespace qimlist
