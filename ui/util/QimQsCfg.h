// QimQsCfg: INI access for the interface, by default on the broker
// configuration "syscfg/qscfg.ini" of the home folder, or on any INI file
// the caller names. The files hold GBK text; the caller names the encoding
// a value is read or written in. All file access goes through the profile
// functions (GetPrivateProfileString, WritePrivateProfileString), which
// keep the process-wide file cache and serialise every call; sections and
// keys compare without regard to ASCII case. Sections, keys and paths are
// handed over as UTF-8 bytes.
//
// One shared instance without state of its own; any thread may call it.
//
// clang-format off
// Selector                                   Method
// sharedInstance                             sharedInstance
// GetValue:key:encoding:                     GetValue (3 arguments)
// GetValue:key:defaule:encoding:             GetValueKey
// GetValue:domain:key:encoding:              GetValueDomain
// GetValue:domain:key:defaule:encoding:      GetValue (5 arguments)
// GetValue:domain:key:defaule:Buf:BufSize:   GetValue (6 arguments)
// SetValue:key:value:encoding:               SetValue (4 arguments)
// SetValue:domain:key:value:encoding:        SetValue (5 arguments)
// clang-format on
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/TextConv.h"

class QimQsCfg {
public:
    static QimQsCfg& sharedInstance();
    QimQsCfg(const QimQsCfg&) = delete;
    QimQsCfg& operator=(const QimQsCfg&) = delete;

    // The value (at most 255 bytes) in the default file, decoded; none when
    // section or key is empty, the value is empty or does not decode.
    std::optional<std::string> GetValue(const std::string& section, const std::string& key,
                                        platform::TextEncoding eEncoding);
    // The same, else a copy of the default, else "".
    std::string GetValueKey(const std::string& section, const std::string& key,
                            const std::optional<std::string>& defaultValue,
                            platform::TextEncoding eEncoding);
    // The same two on the file at the path (none without touching any file
    // when the path is empty).
    std::optional<std::string> GetValueDomain(const std::string& path, const std::string& section,
                                              const std::string& key,
                                              platform::TextEncoding eEncoding);
    std::string GetValue(const std::string& path, const std::string& section,
                         const std::string& key, const std::optional<std::string>& defaultValue,
                         platform::TextEncoding eEncoding);
    // Zeroes the buffer, then (with path, section and key given) reads the
    // value's GBK bytes as they stand into it, the default ("" when none)
    // made GBK.
    void GetValue(const std::string& path, const std::string& section, const std::string& key,
                  const std::optional<std::string>& defaultValue, char* pBuffer, uint64_t nSize);
    // Writes the value (GB18030: made GBK; any other encoding: its UTF-8
    // bytes) and answers whether the file was written; the profile
    // functions leave the file whole when a write fails. False when the
    // path, section or key is empty or the value is none.
    uint8_t SetValue(const std::string& section, const std::string& key,
                     const std::optional<std::string>& value, platform::TextEncoding eEncoding);
    uint8_t SetValue(const std::string& path, const std::string& section, const std::string& key,
                     const std::optional<std::string>& value, platform::TextEncoding eEncoding);

    // The default file: the home folder + "syscfg/qscfg.ini".
    static std::string DefaultPath();

private:
    QimQsCfg() = default;
};
