// Named notifications delivered synchronously, on the posting thread, to the
// observers registered for the name (or for every name) and for the object
// (or for any object). Any thread may register, post and remove.
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/Value.h"

namespace tk {

// The user information of a notification: values by key (texts as
// std::string, numbers as int, int64_t or double, or any other value).
using CUserInfo = std::map<std::string, std::any>;

struct CNotification {
    CNotification() = default;
    CNotification(std::string strName, const void* pObject = nullptr, CUserInfo info = {},
                  platform::CValue value = {})
        : name(std::move(strName)),
          object(pObject),
          userInfo(std::move(info)),
          data(std::move(value)) {}

    std::string name;
    const void* object = nullptr;  // the sender, compared by identity; not owned
    CUserInfo userInfo;
    // A value the notification carries beside its sender (a dictionary of
    // what changed, say); null when none. Observers filter by the sender
    // only. Arrays and dictionaries are shared with the poster's copy.
    platform::CValue data;

    // The value under the key as a text: a std::string or const char* as
    // it is, a number in decimal; "" when absent.
    std::string Text(const std::string& strKey) const;
    // The value as a number: numbers as they are, a text by its leading
    // decimal number; fDefault when absent or not a number.
    double Number(const std::string& strKey, double fDefault = 0) const;
    bool Has(const std::string& strKey) const { return userInfo.count(strKey) != 0; }
};

class CNotificationCenter {
public:
    using Handler = std::function<void(const CNotification&)>;

    CNotificationCenter() = default;
    CNotificationCenter(const CNotificationCenter&) = delete;
    CNotificationCenter& operator=(const CNotificationCenter&) = delete;

    // The process's centre.
    static CNotificationCenter& Default();

    // Calls fn for every notification named strName (empty: any name) whose
    // object is pObject (null: any object). pObserver (not owned) names the
    // registration for RemoveObserver. Returns a token for Remove.
    uint64_t AddObserver(const void* pObserver, const std::string& strName, const void* pObject,
                         Handler fn);
    // Ends the registrations: one by its token, every one of an observer, or
    // an observer's for one name (and object, when given). A registration
    // ended while a post is delivering is not called afterwards, on any
    // thread; the handler itself is freed once no delivery uses it.
    void Remove(uint64_t nToken);
    void RemoveObserver(const void* pObserver);
    void RemoveObserver(const void* pObserver, const std::string& strName,
                        const void* pObject = nullptr);

    // Delivers to the matching observers in the order they registered;
    // returns when all have run. Observers added during the delivery do not
    // get this notification.
    void Post(const CNotification& n);
    void Post(const std::string& strName, const void* pObject = nullptr, CUserInfo userInfo = {});
    // The same with a data value.
    void Post(const std::string& strName, const void* pObject, platform::CValue data,
              CUserInfo userInfo = {});

    int ObserverCount() const;

private:
    struct CEntry {
        uint64_t nToken;
        const void* pObserver;
        std::string strName;
        const void* pObject;
        Handler fn;
        bool bRemoved = false;  // guarded by m_mutex
    };

    void RemoveIf(const std::function<bool(const CEntry&)>& fnMatch);

    mutable std::mutex m_mutex;  // guards m_entries, m_nNextToken and each bRemoved
    std::vector<std::shared_ptr<CEntry>> m_entries;
    uint64_t m_nNextToken = 1;
};

}  // namespace tk
