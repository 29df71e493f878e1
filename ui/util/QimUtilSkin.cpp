// The skin state of QimUtil: the current scheme number and the installed
// skins' descriptions.
#include <atomic>

#include "base/sys/ThreadSafety.h"
#include "ui/util/QimUtil.h"

namespace {

std::atomic<int32_t> s_nSkinScheme{1};

// The list is copied in and out whole, so a lock keeps a reader on another
// thread from seeing it half replaced.
CMutex g_skinLock;
std::vector<QimColorCfg> g_skinList GUARDED_BY(g_skinLock);

}  // namespace

void QimUtil::SetSkinScheme(uint64_t nScheme) {
    s_nSkinScheme.store(static_cast<int32_t>(nScheme));
}

uint64_t QimUtil::GetSkinScheme() {
    // Widened as a signed number, so -1 reads as the largest index.
    return static_cast<uint64_t>(static_cast<int64_t>(s_nSkinScheme.load()));
}

void QimUtil::SetSkinCfg(const std::vector<QimColorCfg>& list) {
    CMutexLock guard(g_skinLock);
    g_skinList = list;
}

std::vector<QimColorCfg> QimUtil::GetAllSkinCfg() {
    CMutexLock guard(g_skinLock);
    return g_skinList;
}

std::optional<QimColorCfg> QimUtil::GetSkinCfg(uint64_t nIndex) {
    CMutexLock guard(g_skinLock);
    if (nIndex >= g_skinList.size()) return std::nullopt;
    return g_skinList[nIndex];
}
