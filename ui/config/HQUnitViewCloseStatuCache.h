// HQUnitViewCloseStatuCache: whether a quote unit view is closed, by a text
// key the caller chooses, as "1" (closed) or "0" (open) in
// "user/hqunitviewclosestat.plist" of the home folder (a dictionary of
// texts). The file is read once when the instance is made and written whole
// and atomically at every change (a failed write is ignored and keeps
// memory).
//
// Threads: sharedInstance may be called from any thread; everything else
// runs on the main thread.
//
// clang-format off
// Selector                          Method
// sharedInstance, initialize        sharedInstance, initialize
// load, flush                       load, flush
// isClose:configFlag:               isClose
// setClose:closeFlag:               setClose
// clang-format on
#pragma once

#include <cstdint>
#include <string>

#include "platform/ThreadCheck.h"
#include "platform/Value.h"

class HQUnitViewCloseStatuCache {
public:
    HQUnitViewCloseStatuCache() = default;
    HQUnitViewCloseStatuCache(const HQUnitViewCloseStatuCache&) = delete;
    HQUnitViewCloseStatuCache& operator=(const HQUnitViewCloseStatuCache&) = delete;

    // The one instance, made and loaded by the first call.
    static HQUnitViewCloseStatuCache& sharedInstance();
    // Test support: the next sharedInstance makes and loads a new one.
    static void ResetSharedInstance();

    // load.
    void initialize();
    // Reads the file; an empty dictionary when it cannot be read as one.
    void load();
    // Writes the dictionary; true when written.
    bool flush() const;

    // The low byte of the stored text's integer value as a flag; the default
    // when nothing (or an empty text, or no text) is stored under the key.
    uint8_t isClose(const std::string& key, uint8_t bDefault) const;
    // Stores "1" or "0" under the key and flushes; nothing for an empty key.
    void setClose(const std::string& key, uint8_t bClose);

    // The dictionary (held by reference).
    const platform::CValue& m_dict() const {
        TK_CHECK_MAIN_THREAD(m_states);
        return m_states;
    }

    static std::string FilePath();

private:
    platform::CValue m_states = platform::CValue::Dictionary();
};
