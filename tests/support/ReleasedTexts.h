// Reads every heap block the process releases while the scan is armed and
// counts those that still hold one of the scan's texts: the sanitizer
// runtimes call a release hook with each block, on the releasing thread,
// before they take it back. Without a sanitizer the hook is missing and
// Available() is false (tests skip). The first blocks found are reported
// with the releasing stack on stderr, so that a failure names the copy.
//
// Arm and Disarm on one thread; the counts may be read from any.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string_view>

extern "C" __attribute__((weak)) int __sanitizer_install_malloc_and_free_hooks(
    void (*pfnMalloc)(const volatile void*, size_t), void (*pfnFree)(const volatile void*));
extern "C" __attribute__((weak)) size_t __sanitizer_get_allocated_size(const volatile void* p);
extern "C" __attribute__((weak)) void __sanitizer_print_stack_trace();

class ReleasedTextScan {
public:
    static constexpr size_t kMaxTexts = 4;
    static constexpr size_t kMaxText = 64;
    static constexpr int kReportedStacks = 6;

    static bool Available() {
        static const bool s_bInstalled =
            __sanitizer_install_malloc_and_free_hooks != nullptr &&
            __sanitizer_get_allocated_size != nullptr &&
            __sanitizer_install_malloc_and_free_hooks(&ReleasedTextScan::OnMalloc,
                                                      &ReleasedTextScan::OnFree) != 0;
        return s_bInstalled;
    }
    // Starts counting for the texts (the first kMaxTexts, each cut to kMaxText
    // bytes; empty ones are skipped); the counts start at zero.
    static void Arm(std::initializer_list<std::string_view> texts) {
        s_bArmed = false;
        size_t n = 0;
        for (std::string_view t : texts) {
            if (t.empty() || n == kMaxTexts) continue;
            s_anLength[n] = t.size() < kMaxText ? t.size() : kMaxText;
            std::memcpy(s_aszText[n], t.data(), s_anLength[n]);
            s_anFound[n] = 0;
            ++n;
        }
        s_nTexts = n;
        s_nReported = 0;
        s_bArmed = true;
    }
    static void Disarm() { s_bArmed = false; }
    // Released blocks that held text i since Arm.
    static size_t Found(size_t i) { return i < s_nTexts ? s_anFound[i].load() : 0; }

private:
    static void OnMalloc(const volatile void*, size_t) {}
    static bool Holds(const unsigned char* p, size_t nSize, size_t i) {
        const size_t nText = s_anLength[i];
        if (nSize < nText) return false;
        for (size_t at = 0; at + nText <= nSize; ++at) {
            if (p[at] == s_aszText[i][0] && std::memcmp(p + at, s_aszText[i], nText) == 0)
                return true;
        }
        return false;
    }
    static void OnFree(const volatile void* pBlock) {
        if (!s_bArmed || pBlock == nullptr) return;
        const size_t nSize = __sanitizer_get_allocated_size(pBlock);
        const auto* p =
            const_cast<const unsigned char*>(static_cast<const volatile unsigned char*>(pBlock));
        for (size_t i = 0; i < s_nTexts; ++i) {
            if (!Holds(p, nSize, i)) continue;
            ++s_anFound[i];
            if (s_nReported.fetch_add(1) < kReportedStacks) {
                std::fprintf(stderr, "released block of %zu bytes holds text %zu:\n", nSize, i);
                if (__sanitizer_print_stack_trace != nullptr) __sanitizer_print_stack_trace();
            }
        }
    }

    static inline std::atomic<bool> s_bArmed{false};
    static inline size_t s_nTexts = 0;
    static inline size_t s_anLength[kMaxTexts] = {};
    static inline unsigned char s_aszText[kMaxTexts][kMaxText] = {};
    static inline std::atomic<size_t> s_anFound[kMaxTexts] = {};
    static inline std::atomic<int> s_nReported{0};
};
