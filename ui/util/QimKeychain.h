// QimKeychain: values kept in the keychain (platform/desktop/Keychain.h),
// one generic-password item per key, and the device identifier the client
// sends to its servers. A class without instances.
//
// A value is any value of the value tree but null, stored as a one-value
// property list; reading gives back only the tree's kinds, and data that
// is no such list reads as none. A value that cannot be stored is logged
// as "archived failure value" with the key and the reason, never the value,
// and the item stored before stays.
//
// Access groups: the stores assign none, so there is no bundle seed
// identifier (getBundleSeedIdentifier gives none) and a given group is used
// as it is.
//
// Threads: any thread may call these; the process's store is opened once
// and used under one lock, and the device identifier is made once under a
// once-only guard.
//
// clang-format off
// Selector                              Method
// setValue:forKey:[forAccessGroup:]     setValue
// valueForKey:[forAccessGroup:]         valueForKey
// deleteValueForKey:[forAccessGroup:]   deleteValueForKey
// getKeychainQuery:forAccessGroup:      getKeychainQuery
// getFullAccessGroup:                   getFullAccessGroup
// getBundleSeedIdentifier               getBundleSeedIdentifier
// getQimIDFV                            getQimIDFV
// clang-format on
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/Value.h"

// The item of the engine's proxy password (the settings dialog writes it,
// the engine reads it, the bridge moves one left in the file into it).
constexpr const char* kQimProxyPasswordKey = "QimProxyPassword";

class QimKeychain {
public:
    QimKeychain() = delete;

    // Replaces any item of the key (and group) by the value; 1 when stored.
    static uint8_t setValue(const platform::CValue& value, const std::string& key);
    static uint8_t setValue(const platform::CValue& value, const std::string& key,
                            const std::optional<std::string>& accessGroup);
    static std::optional<platform::CValue> valueForKey(const std::string& key);
    static std::optional<platform::CValue> valueForKey(
        const std::string& key, const std::optional<std::string>& accessGroup);
    // 1 when an item was deleted; 0 when there was none or the store failed.
    static uint8_t deleteValueForKey(const std::string& key);
    static uint8_t deleteValueForKey(const std::string& key,
                                     const std::optional<std::string>& accessGroup);
    // The item query: "class" "genp", "service" and "account" the key,
    // "accessible" "afterFirstUnlock", and "accessgroup" when a group is
    // given (the full group when there is one, else the group as given).
    static platform::CValue getKeychainQuery(const std::string& key,
                                             const std::optional<std::string>& accessGroup);
    // "<seed>.<group>" when a seed identifier is known and the group does
    // not hold it; none otherwise (always, here).
    static std::optional<std::string> getFullAccessGroup(const std::string& accessGroup);
    static std::optional<std::string> getBundleSeedIdentifier();

    // "QimMac_" + the platform UUID, made on the first call and kept. Without
    // a platform UUID, a random UUID made once and kept in the per-user data
    // folder stands in, so that machines without one do not share one.
    static std::string getQimIDFV();
    // The same made anew from the file root (no caching), for the checks of
    // each source.
    static std::string MakeQimIDFV(const std::string& root);
};
