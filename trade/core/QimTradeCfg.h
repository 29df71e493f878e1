// QimTradeCfg: the per-broker trade settings, "syscfg/qs<id>/tradecfg.ini"
// of the home folder, read at every call through QimQsCfg (the current
// broker's id, 0 with an empty broker list).
//
// clang-format off
// Selector                              Method
// sharedInstance                        sharedInstance
// GetValue:key:defaule:encoding:        GetValue
// GetValue:key:defaule:encoding:qsid:   GetValueQs
// clang-format on
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/TextConv.h"

class QimJyCoreV2;

class QimTradeCfg {
public:
    explicit QimTradeCfg(QimJyCoreV2& core) : m_core(core) {}
    static QimTradeCfg& sharedInstance();

    std::string GetValue(const std::string& section, const std::string& key,
                         const std::optional<std::string>& defaultValue,
                         platform::TextEncoding eEncoding);
    std::string GetValueQs(const std::string& section, const std::string& key,
                           const std::optional<std::string>& defaultValue,
                           platform::TextEncoding eEncoding, uint64_t nQsid);

private:
    QimJyCoreV2& m_core;
};
