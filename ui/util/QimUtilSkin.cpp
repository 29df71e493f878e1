// The skin state of QimUtil: the current scheme number and the installed
// skins' descriptions.
#include <atomic>
#include <mutex>

#include "ui/util/QimUtil.h"

namespace {

std::atomic<int32_t> s_nSkinScheme{1};

// The list is copied in and out whole, so a lock keeps a reader on another
// thread from seeing it half replaced.
std::mutex& SkinLock() {
    static std::mutex s_lock;
    return s_lock;
}
std::vector<QimColorCfg>& SkinList() {
    static std::vector<QimColorCfg> s_list;
    return s_list;
}

}  // namespace

void QimUtil::SetSkinScheme(uint64_t nScheme) {
    s_nSkinScheme.store(static_cast<int32_t>(nScheme));
}

uint64_t QimUtil::GetSkinScheme() {
    // Widened as a signed number, so -1 reads as the largest index.
    return static_cast<uint64_t>(static_cast<int64_t>(s_nSkinScheme.load()));
}

void QimUtil::SetSkinCfg(const std::vector<QimColorCfg>& list) {
    std::lock_guard<std::mutex> guard(SkinLock());
    SkinList() = list;
}

std::vector<QimColorCfg> QimUtil::GetAllSkinCfg() {
    std::lock_guard<std::mutex> guard(SkinLock());
    return SkinList();
}

std::optional<QimColorCfg> QimUtil::GetSkinCfg(uint64_t nIndex) {
    std::lock_guard<std::mutex> guard(SkinLock());
    if (nIndex >= SkinList().size()) return std::nullopt;
    return SkinList()[nIndex];
}
