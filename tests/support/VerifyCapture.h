// Collects the texts of failed checks while it is alive, so that a test can
// assert that a check was (or was not) reported. One capture at a time.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "base/clib/Verify.h"

class VerifyCapture {
public:
    VerifyCapture() { m_pfnOld = clibSetTraceHook(&VerifyCapture::Hook); }
    ~VerifyCapture() {
        clibSetTraceHook(m_pfnOld);
        std::lock_guard<std::mutex> lock(Mutex());
        Texts().clear();
    }
    VerifyCapture(const VerifyCapture&) = delete;
    VerifyCapture& operator=(const VerifyCapture&) = delete;

    std::vector<std::string> All() const {
        std::lock_guard<std::mutex> lock(Mutex());
        return Texts();
    }
    size_t Count() const { return All().size(); }
    // True when some reported text contains the expression text.
    bool Saw(const std::string& expr) const {
        for (const auto& t : All()) {
            if (t.find(expr) != std::string::npos) return true;
        }
        return false;
    }

private:
    static void Hook(const char* psz) {
        std::lock_guard<std::mutex> lock(Mutex());
        Texts().emplace_back(psz);
    }
    static std::mutex& Mutex() {
        static std::mutex m;
        return m;
    }
    static std::vector<std::string>& Texts() {
        static std::vector<std::string> v;
        return v;
    }

    CLIBTRACEHOOK m_pfnOld;
};
