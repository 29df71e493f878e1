// The keychain (in place of the platform's add, find and delete calls on
// generic-password items): one item per key, named by four attributes, its
// data bytes kept secret.
//
// Two stores stand behind one interface. The real one is the desktop's
// Secret Service (through libsecret): one item per key under the schema
// "qim.KeychainItem" in the default collection, with the attributes
// "class", "service", "account" and "accessgroup" (empty for none) and the
// data as the secret. When no Secret Service answers (no session bus, or no
// service on it within a few seconds) a per-user file store stands in: one
// file per item, named by the hex SHA-256 of the attributes, in the folder
// "keychain/" of the per-user data folder (clibGetUsersDir), made 0700;
// files are 0600, opened without following links and replaced whole
// (temporary file, flushed to disk, renamed). A link, or a file or folder
// another user owns, is refused. The file store protects by file
// permissions only; the log says so once, when it is first chosen.
//
// An item is named by all four attributes in both stores: a query without
// access group finds only items stored without one. No access group is
// assigned by the stores themselves.
//
// Every call is bounded in time (no session bus is ever started); any
// thread may call them, one store object per thread or under the caller's
// lock.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace platform {

enum class KeychainStatus {
    kSuccess,
    kItemNotFound,
    kFailure,  // the store refused or did not answer
};

enum class KeychainStoreKind {
    kSecretService,
    kFileStore,
};

struct KeychainItemKey {
    std::string strClass;  // the item class, "genp" for generic passwords
    std::string strService;
    std::string strAccount;
    std::string strAccessGroup;  // empty: none
};

class CKeychain {
public:
    virtual ~CKeychain() = default;

    virtual KeychainStoreKind Kind() const = 0;
    // Stores the data under the key, replacing an item of the same key.
    virtual KeychainStatus AddItem(const KeychainItemKey& key, std::string_view data) = 0;
    // The data of the item (out cleared unless kSuccess).
    virtual KeychainStatus CopyItem(const KeychainItemKey& key, std::string* pData) = 0;
    virtual KeychainStatus DeleteItem(const KeychainItemKey& key) = 0;
};

// A store: the Secret Service when it answers, else the file store. Each
// call asks anew (a few seconds at most); callers keep the object.
std::unique_ptr<CKeychain> OpenKeychain();

}  // namespace platform
