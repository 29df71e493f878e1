#include "ui/util/QimKeychain.h"

#include <memory>

#include "base/clib/GlobalDirs.h"
#include "base/clib/LogFile.h"
#include "base/sys/ThreadSafety.h"
#include "crypto/symmetric/MachineIdFile.h"
#include "platform/desktop/Keychain.h"
#include "platform/desktop/PlatformUuid.h"
#include "platform/desktop/PropertyList.h"

namespace {

constexpr char kItemClass[] = "genp";
constexpr char kAccessible[] = "afterFirstUnlock";
constexpr char kIdPrefix[] = "QimMac_";
constexpr char kDeviceIdFile[] = "deviceid.dat";
// The record's key only keeps its layout: the identifier is no secret, it
// goes to the servers as it is.
constexpr char kDeviceIdKey[] = "qim-device-id";
constexpr int kGuidBuffer = 64;

// Guards the process's store below: it is reached only through Store(),
// which requires the lock.
CMutex g_storeLock;

// The process's store, opened on first use.
platform::CKeychain& Store() REQUIRES(g_storeLock) {
    static std::unique_ptr<platform::CKeychain> s_pStore = platform::OpenKeychain();
    return *s_pStore;
}

platform::KeychainItemKey ItemKey(const std::string& key,
                                  const std::optional<std::string>& accessGroup) {
    platform::CValue query = QimKeychain::getKeychainQuery(key, accessGroup);
    platform::KeychainItemKey item;
    item.strClass = query.Get("class").AsText();
    item.strService = query.Get("service").AsText();
    item.strAccount = query.Get("account").AsText();
    item.strAccessGroup = query.Get("accessgroup").AsText();
    return item;
}

std::string RandomDeviceUuid() {
    const char* pszUsers = clibGetUsersDir();
    if (pszUsers == nullptr || pszUsers[0] == '\0') return std::string();
    clibCreateGlobalDirs();
    std::string path = std::string(pszUsers) + kDeviceIdFile;
    char szGuid[kGuidBuffer] = {};
    // A record that could not be written still answers an identifier for
    // this run; the next start tries again.
    clibLoadOrCreateGuid(path.c_str(), FALSE, nullptr, nullptr, kDeviceIdKey, szGuid,
                         sizeof(szGuid), nullptr);
    return szGuid;
}

}  // namespace

uint8_t QimKeychain::setValue(const platform::CValue& value, const std::string& key) {
    return setValue(value, key, std::nullopt);
}

uint8_t QimKeychain::setValue(const platform::CValue& value, const std::string& key,
                              const std::optional<std::string>& accessGroup) {
    platform::KeychainItemKey item = ItemKey(key, accessGroup);
    // Archived before the old item goes, so that a value that cannot be
    // stored leaves the stored one in place.
    std::string data;
    std::string reason;
    if (!platform::WritePropertyList(value, &data, &reason)) {
        clibLogFile("archived failure value %s  %s\n", key.c_str(), reason.c_str());
        return 0;
    }
    CMutexLock lock(g_storeLock);
    Store().DeleteItem(item);
    return Store().AddItem(item, data) == platform::KeychainStatus::kSuccess ? 1 : 0;
}

std::optional<platform::CValue> QimKeychain::valueForKey(const std::string& key) {
    return valueForKey(key, std::nullopt);
}

std::optional<platform::CValue> QimKeychain::valueForKey(
    const std::string& key, const std::optional<std::string>& accessGroup) {
    platform::KeychainItemKey item = ItemKey(key, accessGroup);
    std::string data;
    {
        CMutexLock lock(g_storeLock);
        if (Store().CopyItem(item, &data) != platform::KeychainStatus::kSuccess) {
            return std::nullopt;
        }
    }
    platform::CValue value;
    if (!platform::ReadPropertyList(data, &value)) {
        clibLogFile("Unarchive of %s failed: %s\n", key.c_str(), "not a property list");
        return std::nullopt;
    }
    return value;
}

uint8_t QimKeychain::deleteValueForKey(const std::string& key) {
    return deleteValueForKey(key, std::nullopt);
}

uint8_t QimKeychain::deleteValueForKey(const std::string& key,
                                       const std::optional<std::string>& accessGroup) {
    platform::KeychainItemKey item = ItemKey(key, accessGroup);
    CMutexLock lock(g_storeLock);
    return Store().DeleteItem(item) == platform::KeychainStatus::kSuccess ? 1 : 0;
}

platform::CValue QimKeychain::getKeychainQuery(const std::string& key,
                                               const std::optional<std::string>& accessGroup) {
    platform::CValue query = platform::CValue::Dictionary();
    query.Set("class", platform::CValue::Text(kItemClass));
    query.Set("service", platform::CValue::Text(key));
    query.Set("account", platform::CValue::Text(key));
    query.Set("accessible", platform::CValue::Text(kAccessible));
    if (accessGroup) {
        std::optional<std::string> full = getFullAccessGroup(*accessGroup);
        query.Set("accessgroup", platform::CValue::Text(full ? *full : *accessGroup));
    }
    return query;
}

std::optional<std::string> QimKeychain::getFullAccessGroup(const std::string& accessGroup) {
    std::optional<std::string> seed = getBundleSeedIdentifier();
    if (!seed || accessGroup.find(*seed) != std::string::npos) return std::nullopt;
    return *seed + "." + accessGroup;
}

std::optional<std::string> QimKeychain::getBundleSeedIdentifier() {
    return std::nullopt;
}

std::string QimKeychain::MakeQimIDFV(const std::string& root) {
    std::string uuid = platform::GetPlatformUuid(root);
    if (uuid.empty()) uuid = RandomDeviceUuid();
    return kIdPrefix + uuid;
}

std::string QimKeychain::getQimIDFV() {
    static std::once_flag s_once;
    static std::string s_id;
    std::call_once(s_once, [] { s_id = MakeQimIDFV("/"); });
    return s_id;
}
