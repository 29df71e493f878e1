// CustomSetting: the user settings record of the interface. One per process,
// made by the quote hub and handed to every page; the pages keep a reference.
// It holds the user's saved choices, the edition's settings from the home
// folder, and run-time facts shared by pages (system information, the quote
// host's code tables and clock, the toolbar table, the chart busy guard).
//
// Fields: CustomSettingFields.inc lists every field with its type and
// default, the keys of the user file in the order they are read, and the
// saved file's keys in the order flush writes them. Each field has a getter
// named after it and a setter "set" + the name with its first letter in
// upper case; setters never save. Flags are int8_t (0 false); lists and
// dictionaries are value-tree containers held by reference (null: none).
//
// Files:
//   user file   home folder + "user/customsetting.plist", read only;
//   saved file  unpack folder + "customsetting.plist", read after the user
//               file (its values win) and rewritten whole by flush;
//   toolbar     home folder + "config/zstoolbar.xml";
//   debug log   home folder + "log/maclog.dat" (GB18030), only while the
//               debug-log switch is on;
//   broker configuration "HQ"/"HASGZHGTIME" through QimQsCfg, and the
//   os-release file for the system's name and version.
// A missing or unreadable file leaves the defaults, without a message.
//
// Threads: made and used on the main thread, which the members check
// (platform/ThreadCheck.h); the accessors lock nothing. The busy guard
// (m_lock with m_lockflag) is the one lock: m_lock, EnterBusy and LeaveBusy
// may be called from any thread.
//
// clang-format off
// Selector                   Method
// init                       CustomSetting()
// LoadConfig                 LoadConfig
// LoadConfig2:, LoadConfig3: LoadConfig2, LoadConfig3
// flush                      flush
// LoadToolBarInfo            LoadToolBarInfo
// GetToolBarInfoDict:        GetToolBarInfoDict
// GetCfgDomain:setcode:      GetCfgDomain (class)
// getSysInfo2:               getSysInfo2
// GetPhoneInfo:              GetPhoneInfo
// WriteDebugLog:             WriteDebugLog
// OnAnalyLsjy:               OnAnalyLsjy
// GetMainJyZh:               GetMainJyZh (class)
// GetZbIndex:zbname:         GetZbIndex (class)
// clang-format on
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>

#include "base/sys/ThreadSafety.h"
#include "platform/ThreadCheck.h"
#include "platform/Value.h"

class IConfigServices;

class CustomSetting {
    // Scalars are read by value, texts and containers by reference.
    template <class T>
    using Get = std::conditional_t<std::is_scalar_v<T>, T, const T&>;

public:
    // Defaults, then the system information, the broker configuration, the
    // toolbar table and both settings files (the saved file last).
    CustomSetting();
    // Drops the trade marks and empties the Shenzhen and Shanghai code-table
    // lists (which their other holders then see empty).
    ~CustomSetting();
    CustomSetting(const CustomSetting&) = delete;
    CustomSetting& operator=(const CustomSetting&) = delete;

#define CS_FIELD(type, name, setter, value)  \
    Get<type> name() const {                 \
        TK_CHECK_MAIN_THREAD(m_fields.name); \
        return m_fields.name;                \
    }                                        \
    void setter(type newValue) {             \
        TK_CHECK_MAIN_THREAD();              \
        m_fields.name = std::move(newValue); \
    }
#include "ui/config/CustomSettingFields.inc"
#undef CS_FIELD

    // The lock of the chart views' busy guard.
    CMutex& m_lock() {
        return m_busyLock;
    }
    // The guard as the chart views take it around a click request: true
    // when the caller may go on (the busy mark is now set), false when
    // another request holds it. LeaveBusy clears the mark.
    bool EnterBusy();
    void LeaveBusy();

    // --- Settings files ------------------------------------------------------
    // Reads the user file, then the saved file.
    void LoadConfig();
    // Reads a user file / a saved file at the path into the fields; a file
    // that is missing, unreadable or not a dictionary changes nothing.
    void LoadConfig2(const std::string& path);
    void LoadConfig3(const std::string& path);
    // Writes the 48 saved keys to the saved file, whole and atomically
    // (making the unpack folder when missing). False when it was not
    // written: the old file stays as it was, and so do the fields.
    bool flush();
    // The paths of the two files; "" when no data folder is known.
    static std::string UserFilePath();
    static std::string SavedFilePath();

    // --- Toolbar table, block domains, system information --------------------
    // Fills m_toolbar_dict from the toolbar file: for each "NodesLx", its
    // "ID" (empty when absent) to the list of its "Item"s as dictionaries
    // "code", "setCode", "name" and "zqName" (texts, "" when absent); a later
    // id replaces an earlier one. Empty when the file is missing or no XML.
    void LoadToolBarInfo();
    // The list stored under the id; null when none is.
    platform::CValue GetToolBarInfoDict(const std::string& id) const;
    // The block domain number of a block or index security, -1 when the code
    // is none (at most its first 49 bytes are read).
    static int32_t GetCfgDomain(const std::string& code, int32_t nSetcode);
    // Kernel information: 1 the system's type, 2 its release; "" otherwise.
    static std::string getSysInfo2(int32_t nItem);
    // The device name of a device identifier; an unknown one comes back.
    static std::string GetPhoneInfo(const std::string& identifier);

    // --- Debug log, trade marks, trade account, indicator index --------------
    // While m_bdebuglog is set: appends the text to the buffer and writes the
    // whole buffer to the debug log in GB18030, atomically. A failed write
    // keeps the text for the next one; a text GB18030 cannot hold (invalid
    // UTF-8) is dropped.
    void WriteDebugLog(const std::string& text);
    // m_lsjydict becomes a deep copy of the registry's "qimHqggJyBsData"
    // object; none when there is no registry, no object, or one JSON cannot
    // hold (a top level that is no list or dictionary, bytes, or a real that
    // is not finite).
    void OnAnalyLsjy(IConfigServices* pRegistry);
    // "PARAM0" of the target's answer to {"MSGTYPE": "GetMainJyZh"} when it
    // is a text; none otherwise.
    static std::optional<std::string> GetMainJyZh(IConfigServices* pTarget);
    // The index number of the formula of group 0 with that code name; -1
    // without an engine, for an empty name and for no such formula.
    static int32_t GetZbIndex(IConfigServices* pHub, const std::string& zbname);

    // The debug log's path.
    static std::string DebugLogPath();

private:
    struct Fields {
#define CS_FIELD(type, name, setter, value) type name = value;
#include "ui/config/CustomSettingFields.inc"
#undef CS_FIELD
    };

    void LoadSystemInfo();

    Fields m_fields;
    // Guards m_fields.m_lockflag between EnterBusy and LeaveBusy (a field
    // of the generated set, which carries no annotation).
    CMutex m_busyLock;
    // The debug log's GB18030 bytes; none until the first write.
    std::optional<std::string> m_logstr;
};
