// Watches one heap block of the process until it is released, and keeps what
// it held then: the sanitizer runtimes call a release hook with each block
// before they take it back, while it still holds its bytes. Without a
// sanitizer the hook is missing and Available() is false (tests skip).
// One block at a time; the hook runs on the releasing thread.
#pragma once

#include <atomic>
#include <cstddef>
#include <vector>

extern "C" __attribute__((weak)) int __sanitizer_install_malloc_and_free_hooks(
    void (*pfnMalloc)(const volatile void*, size_t), void (*pfnFree)(const volatile void*));

class ReleasedBlockWatch {
public:
    enum { kNotReleased = -1, kReleasedWithBytes = 0, kReleasedWiped = 1 };
    static constexpr size_t kMaxCopy = 32768;  // bytes kept of a released block

    static bool Available() {
        static const bool s_bInstalled =
            __sanitizer_install_malloc_and_free_hooks != nullptr &&
            __sanitizer_install_malloc_and_free_hooks(&ReleasedBlockWatch::OnMalloc,
                                                      &ReleasedBlockWatch::OnFree) != 0;
        return s_bInstalled;
    }
    // Watches the first nBytes of the block that starts at p.
    static void Watch(const void* p, size_t nBytes) {
        s_nResult = kNotReleased;
        s_nBytes = nBytes;
        s_pBlock = p;
    }
    // Whether the block was released, and whether every watched byte was zero then.
    static int Result() { return s_nResult; }
    // The watched bytes as they were when the block was released (at most
    // kMaxCopy); empty until it is.
    static std::vector<unsigned char> Bytes() {
        if (s_nResult == kNotReleased) return {};
        size_t n = s_nBytes < kMaxCopy ? s_nBytes.load() : kMaxCopy;
        return std::vector<unsigned char>(s_abyCopy, s_abyCopy + n);
    }

private:
    static void OnMalloc(const volatile void*, size_t) {}
    static void OnFree(const volatile void* p) {
        if (p == nullptr || p != s_pBlock.load()) return;
        const volatile unsigned char* pBytes = static_cast<const volatile unsigned char*>(p);
        bool bWiped = true;
        for (size_t i = 0; i < s_nBytes.load(); ++i) {
            unsigned char by = pBytes[i];
            if (i < kMaxCopy) s_abyCopy[i] = by;
            bWiped = bWiped && by == 0;
        }
        s_nResult = bWiped ? kReleasedWiped : kReleasedWithBytes;
        s_pBlock = nullptr;
    }

    static inline std::atomic<const volatile void*> s_pBlock{nullptr};
    static inline std::atomic<size_t> s_nBytes{0};
    static inline std::atomic<int> s_nResult{kNotReleased};
    static inline unsigned char s_abyCopy[kMaxCopy];
};
