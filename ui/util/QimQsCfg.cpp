#include "ui/util/QimQsCfg.h"

#include <cstring>

#include "base/sys/Profile.h"
#include "ui/util/QimUtil.h"
#include "ui/util/TextCodec.h"

namespace {

constexpr size_t kValueSize = 256;
constexpr char kDefaultFile[] = "syscfg/qscfg.ini";

}  // namespace

QimQsCfg& QimQsCfg::sharedInstance() {
    static QimQsCfg s_instance;  // made once, safely from any thread
    return s_instance;
}

std::string QimQsCfg::DefaultPath() {
    std::string home = QimUtil::GetHomePath();
    return home.empty() ? home : home + kDefaultFile;
}

std::optional<std::string> QimQsCfg::GetValue(const std::string& section, const std::string& key,
                                              platform::TextEncoding eEncoding) {
    return GetValueDomain(DefaultPath(), section, key, eEncoding);
}

std::string QimQsCfg::GetValueKey(const std::string& section, const std::string& key,
                                  const std::optional<std::string>& defaultValue,
                                  platform::TextEncoding eEncoding) {
    return GetValue(DefaultPath(), section, key, defaultValue, eEncoding);
}

std::optional<std::string> QimQsCfg::GetValueDomain(const std::string& path,
                                                    const std::string& section,
                                                    const std::string& key,
                                                    platform::TextEncoding eEncoding) {
    if (path.empty() || section.empty() || key.empty()) return std::nullopt;
    char szValue[kValueSize] = {};
    DWORD dwLength = GetPrivateProfileString(section.c_str(), key.c_str(), "", szValue, kValueSize,
                                             path.c_str());
    if (dwLength == 0 || szValue[0] == '\0') return std::nullopt;
    return DecodeBytes(std::string_view(szValue, strnlen(szValue, kValueSize)), eEncoding);
}

std::string QimQsCfg::GetValue(const std::string& path, const std::string& section,
                               const std::string& key,
                               const std::optional<std::string>& defaultValue,
                               platform::TextEncoding eEncoding) {
    std::optional<std::string> value = GetValueDomain(path, section, key, eEncoding);
    if (value && !value->empty()) return *value;
    return defaultValue ? *defaultValue : std::string();
}

void QimQsCfg::GetValue(const std::string& path, const std::string& section, const std::string& key,
                        const std::optional<std::string>& defaultValue, char* pBuffer,
                        uint64_t nSize) {
    if (pBuffer == nullptr || nSize == 0) return;
    std::memset(pBuffer, 0, nSize);
    if (path.empty() || section.empty() || key.empty()) return;
    std::string gbkDefault = UTF8ToGBK(defaultValue ? *defaultValue : std::string());
    DWORD dwSize = nSize > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<DWORD>(nSize);
    GetPrivateProfileString(section.c_str(), key.c_str(), gbkDefault.c_str(), pBuffer, dwSize,
                            path.c_str());
}

uint8_t QimQsCfg::SetValue(const std::string& section, const std::string& key,
                           const std::optional<std::string>& value,
                           platform::TextEncoding eEncoding) {
    return SetValue(DefaultPath(), section, key, value, eEncoding);
}

uint8_t QimQsCfg::SetValue(const std::string& path, const std::string& section,
                           const std::string& key, const std::optional<std::string>& value,
                           platform::TextEncoding eEncoding) {
    if (path.empty() || section.empty() || key.empty() || !value) return 0;
    std::string bytes = eEncoding == platform::TextEncoding::kGb18030 ? UTF8ToGBK(*value) : *value;
    return WritePrivateProfileString(section.c_str(), key.c_str(), bytes.c_str(), path.c_str()) ? 1
                                                                                                : 0;
}
