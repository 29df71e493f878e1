// QimZXGManager: the one place through which pages ask whether a security
// is in an own-stock group and which groups hold it, and through which they
// add a security to a group or remove one or all securities from groups.
// It keeps no state: every operation is a class operation that reaches the
// core's own-stock store through the bridge's own-stock calls (IZxgBridge:
// those of the service object handed in, else the quote hub's).
//
// Beside the store it keeps, per group, an add-record side file that
// remembers when a security was added and its price then:
//   <own-stock folder><group>.blkdict
// a property-list dictionary, written whole and atomically, mapping the
// security key ("%i%@" of market and code for markets 0, 1 and 2, else
// "%i#%@") to "<yyyyMMdd>|<price text>" (the price may be empty). An entry
// with a non-empty value is never overwritten. A group name holding "/",
// "\\" or a NUL byte, or made of dots only, is percent-escaped in the file
// name (the core's folder-name rule), so no name leads out of the folder;
// every other name is used as it stands.
//
// Side-file safety: a file that exists but cannot be read (an I/O error) is
// left as it is and the entry is not written this time; a file read whole
// that is no property-list dictionary is kept as "<file>.bad" (replacing an
// older one) before the new file is written.
//
// Adding: the add is given to the store; only an add the store answers as
// stored goes on (else NO, no entry, no notification). The adding price
// comes from the quote hub's bid/ask fetch (function 4650, zero levels); on
// its answer the entry is written and "Notification_ZXGChange" is posted
// with the notification's data {"groupName": group, "data": the add request}
// and no user information. Without a hub the entry is written at once with
// an empty price; when the fetch is never answered (the hub in the
// background, a time-out) there is no entry and no notification.
//
// The request dictionaries of the Part carry the service object under
// "APPDelegate"; here it travels as its own argument (a value dictionary
// cannot hold it). The instance form of getZXGGroupName is not kept: it did
// what the class operation does and nothing used it.
//
// clang-format off
// Selector                                       Method
// isInZXG:code:setcode:groupName:                isInZXG
// getZXGGroupName:code:setcode:                  getZXGGroupName
// AddZXG:code:setcode:name:groupName:            AddZXG
// AddZxgDict:dict:                               AddZxgDict
// OnHQMmpRecive:Option:                          OnHQMmpRecive
// DelZxgDict:, DelAllZxgDict:                    DelZxgDict, DelAllZxgDict
// deleteZXGFromGroup:groupArray:code:setcode:    deleteZXGFromGroup
// deleteAllZXGFromGroup:groupArray:              deleteAllZXGFromGroup
// isHuShenStock:, isQiHuoStock:, isHKStock:, isUSStock:  the same
// clang-format on
//
// Threads: main thread only; the hub answers the fetch there.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Value.h"
#include "ui/quote/hub/QIMCoreSDKDelegateios.h"

class IConfigServices;

class QimZXGManager {
public:
    static constexpr const char* kDefaultGroup = "zxg";
    static constexpr const char* kChangeNotification = "Notification_ZXGChange";
    static constexpr const char* kSideFileSuffix = ".blkdict";
    static constexpr const char* kDamagedSuffix = ".bad";
    // An answer with fewer entries carries no data.
    static constexpr size_t kMinAnswerEntries = 8;

    QimZXGManager() = delete;

    // Whether the group holds the security. An empty group name and the
    // names whose integer value is 8001 to 8006 mean the default group.
    static bool isInZXG(IConfigServices* pSdk, const std::string& code, int32_t nSetcode,
                        const std::string& groupName);
    // The names of the groups that hold the security, in the store's order
    // after the default group (a group listing it twice is named twice).
    static std::vector<std::string> getZXGGroupName(IConfigServices* pSdk, const std::string& code,
                                                    int32_t nSetcode);
    // Adds the security to the group (empty: the default group) unless it is
    // there already, then records its add date and price. NO for an empty
    // code, without the bridge's calls, or when the store did not store it;
    // YES otherwise (also when it was there already). The name is not used.
    static bool AddZXG(IConfigServices* pSdk, const std::string& code, int32_t nSetcode,
                       const std::string& name, const std::string& groupName);
    // Writes the side-file entry of the add request ("GroupName", "DATE",
    // "ZQCODE", "ZQSETCODE") with the price text, then posts the change
    // notification.
    static void AddZxgDict(const std::string& price, const platform::CValue& dict,
                           IConfigServices* pSdk);
    // The hub's answer to the add's fetch: the price is the answer's "NOW"
    // when it has at least kMinAnswerEntries entries, else empty. Always YES.
    static bool OnHQMmpRecive(const QimObjectDict& answer, const platform::CValue& dict,
                              IConfigServices* pSdk);
    // Removes the security's entry from the group's side file.
    static void DelZxgDict(const platform::CValue& dict, IConfigServices* pSdk);
    // Empties the group's side file (when it exists and is no folder).
    static void DelAllZxgDict(const platform::CValue& dict, IConfigServices* pSdk);
    // Removes the security from every listed group, store and side file.
    static void deleteZXGFromGroup(IConfigServices* pSdk, const std::vector<std::string>& groups,
                                   const std::string& code, int32_t nSetcode);
    // Empties every listed group, store and side file.
    static void deleteAllZXGFromGroup(IConfigServices* pSdk,
                                      const std::vector<std::string>& groups);
    // A user whose own-stock folder holds no list of the default group yet
    // (a new user) starts with the quote hub's local own-stock list (on a
    // first start its two indices): the list is handed to the store's
    // default group, in its order and without notification, and from then
    // on the store's list is the user's, emptied or not. YES when it was
    // handed over; NO when the store has the list already, there is no
    // local list or no bridge.
    static bool SeedDefaultGroup(IConfigServices* pSdk);

    // Market tests; the number is compared unsigned, so a negative one is
    // in no market.
    static bool isHuShenStock(int64_t nSetcode);
    static bool isQiHuoStock(int64_t nSetcode);
    static bool isHKStock(int64_t nSetcode);
    static bool isUSStock(int64_t nSetcode);

    // The side file's key of a security.
    static std::string SecurityKey(const std::string& code, int32_t nSetcode);
    // The side file's name for a group (escaped where it must be), without
    // the folder.
    static std::string SideFileName(std::string_view groupName);
    // A side file's dictionary: empty when the file is missing, a folder,
    // unreadable or damaged (values that are no texts are left out).
    static platform::CValue LoadSideFile(const std::string& path);
    // Writes the dictionary as the side file, whole and atomically, by the
    // rules above (a damaged file kept as "<file>.bad" first); false when
    // the file could not be read or written, which leaves it as it was.
    static bool SaveSideFile(const std::string& path, const platform::CValue& dict);
    // The group's side file in the own-stock folder; empty when the bridge
    // names no folder.
    static std::string SideFilePath(IConfigServices* pSdk, const std::string& groupName);
};
