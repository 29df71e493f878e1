#include "platform/ui/NotificationCenter.h"

#include <cstdint>
#include <cstdlib>

namespace tk {

std::string CNotification::Text(const std::string& strKey) const {
    auto it = userInfo.find(strKey);
    if (it == userInfo.end()) return std::string();
    const std::any& v = it->second;
    if (auto p = std::any_cast<std::string>(&v)) return *p;
    if (auto p = std::any_cast<const char*>(&v)) return *p ? *p : "";
    if (auto p = std::any_cast<int>(&v)) return std::to_string(*p);
    if (auto p = std::any_cast<int64_t>(&v)) return std::to_string(*p);
    if (auto p = std::any_cast<uint64_t>(&v)) return std::to_string(*p);
    if (auto p = std::any_cast<double>(&v)) {
        char buf[32];
        snprintf(buf, sizeof buf, "%g", *p);
        return buf;
    }
    return std::string();
}

double CNotification::Number(const std::string& strKey, double fDefault) const {
    auto it = userInfo.find(strKey);
    if (it == userInfo.end()) return fDefault;
    const std::any& v = it->second;
    if (auto p = std::any_cast<int>(&v)) return *p;
    if (auto p = std::any_cast<int64_t>(&v)) return double(*p);
    if (auto p = std::any_cast<uint64_t>(&v)) return double(*p);
    if (auto p = std::any_cast<double>(&v)) return *p;
    if (auto p = std::any_cast<float>(&v)) return *p;
    if (auto p = std::any_cast<bool>(&v)) return *p ? 1 : 0;
    std::string s = Text(strKey);
    if (s.empty()) return fDefault;
    char* pEnd = nullptr;
    double f = std::strtod(s.c_str(), &pEnd);
    return pEnd == s.c_str() ? fDefault : f;
}

CNotificationCenter& CNotificationCenter::Default() {
    static CNotificationCenter* s_pCenter = new CNotificationCenter();  // lives for the process
    return *s_pCenter;
}

uint64_t CNotificationCenter::AddObserver(const void* pObserver, const std::string& strName,
                                          const void* pObject, Handler fn) {
    auto pEntry = std::make_shared<CEntry>();
    pEntry->pObserver = pObserver;
    pEntry->strName = strName;
    pEntry->pObject = pObject;
    pEntry->fn = std::move(fn);
    std::lock_guard<std::mutex> lk(m_mutex);
    pEntry->nToken = m_nNextToken++;
    m_entries.push_back(pEntry);
    return pEntry->nToken;
}

void CNotificationCenter::RemoveIf(const std::function<bool(const CEntry&)>& fnMatch) {
    std::vector<std::shared_ptr<CEntry>> removed;  // freed outside the lock
    std::lock_guard<std::mutex> lk(m_mutex);
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (fnMatch(**it)) {
            (*it)->bRemoved = true;
            removed.push_back(std::move(*it));
            it = m_entries.erase(it);
        } else {
            ++it;
        }
    }
}

void CNotificationCenter::Remove(uint64_t nToken) {
    RemoveIf([&](const CEntry& e) { return e.nToken == nToken; });
}

void CNotificationCenter::RemoveObserver(const void* pObserver) {
    RemoveIf([&](const CEntry& e) { return e.pObserver == pObserver; });
}

void CNotificationCenter::RemoveObserver(const void* pObserver, const std::string& strName,
                                         const void* pObject) {
    RemoveIf([&](const CEntry& e) {
        return e.pObserver == pObserver && e.strName == strName &&
               (pObject == nullptr || e.pObject == pObject);
    });
}

void CNotificationCenter::Post(const CNotification& n) {
    std::vector<std::shared_ptr<CEntry>> targets;
    {
        std::lock_guard<std::mutex> lk(m_mutex);
        for (const auto& pEntry : m_entries)
            if ((pEntry->strName.empty() || pEntry->strName == n.name) &&
                (pEntry->pObject == nullptr || pEntry->pObject == n.object))
                targets.push_back(pEntry);
    }
    for (const auto& pEntry : targets) {
        {
            // An earlier observer (or another thread) may have removed it.
            std::lock_guard<std::mutex> lk(m_mutex);
            if (pEntry->bRemoved) continue;
        }
        pEntry->fn(n);
    }
}

void CNotificationCenter::Post(const std::string& strName, const void* pObject,
                               CUserInfo userInfo) {
    Post(CNotification{strName, pObject, std::move(userInfo)});
}

void CNotificationCenter::Post(const std::string& strName, const void* pObject,
                               platform::CValue data, CUserInfo userInfo) {
    Post(CNotification{strName, pObject, std::move(userInfo), std::move(data)});
}

int CNotificationCenter::ObserverCount() const {
    std::lock_guard<std::mutex> lk(m_mutex);
    return int(m_entries.size());
}

}  // namespace tk
