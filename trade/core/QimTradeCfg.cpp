/*
 * Finds a trade setting in two steps: GetValue settles which broker is meant, and GetValueQs turns
 * the id into a file path and leaves the reading to QimQsCfg.
 */
#include "trade/core/QimTradeCfg.h"

#include "trade/core/QimJyCoreV2.h"
#include "ui/util/QimQsCfg.h"

QimTradeCfg& QimTradeCfg::sharedInstance() {
    // Built on the first call and bound to the shared core for good, so that core must exist by
    // then.
    static QimTradeCfg s_cfg(*QimJyCoreV2::sharedInstance());
    return s_cfg;
}

std::string QimTradeCfg::GetValue(const std::string& section, const std::string& key,
                                  const std::optional<std::string>& defaultValue,
                                  platform::TextEncoding eEncoding) {
    JYQSInfoPtr pBroker = m_core.GetCurrentQSInfoRecord();
    return GetValueQs(section, key, defaultValue, eEncoding, pBroker ? pBroker->qsid : 0);
}

std::string QimTradeCfg::GetValueQs(const std::string& section, const std::string& key,
                                    const std::optional<std::string>& defaultValue,
                                    platform::TextEncoding eEncoding, uint64_t nQsid) {
    // "syscfg" is appended directly, so HomePath() has to end with a separator.
    const std::string path =
        m_core.HomePath() + "syscfg/qs" + std::to_string(nQsid) + "/tradecfg.ini";
    return QimQsCfg::sharedInstance().GetValue(path, section, key, defaultValue, eEncoding);
}
