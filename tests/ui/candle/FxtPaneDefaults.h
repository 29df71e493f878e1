// The candlestick panes' stored indicators of a breed, put back when the
// scope ends: a case that switches a pane's indicator stores it in the
// hub's indicator record, which all cases of the binary share.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "ui/config/ZbxxInfo.h"

class FxtPaneDefaultsScope {
public:
    FxtPaneDefaultsScope(std::shared_ptr<ZbxxInfo> pZbxx, std::string breed)
        : m_pZbxx(std::move(pZbxx)), m_breed(std::move(breed)) {
        if (!m_pZbxx) return;
        for (size_t i = 0; i < kPanes.size(); ++i)
            m_saved[i] = (*m_pZbxx.*kPanes[i].first)(m_breed);
    }
    ~FxtPaneDefaultsScope() {
        if (!m_pZbxx) return;
        // Only what changed: a default never stored stays unstored.
        for (size_t i = 0; i < kPanes.size(); ++i) {
            if ((*m_pZbxx.*kPanes[i].first)(m_breed) != m_saved[i])
                (*m_pZbxx.*kPanes[i].second)(m_saved[i].value_or(""), m_breed);
        }
    }
    FxtPaneDefaultsScope(const FxtPaneDefaultsScope&) = delete;
    FxtPaneDefaultsScope& operator=(const FxtPaneDefaultsScope&) = delete;

private:
    using Getter = std::optional<std::string> (ZbxxInfo::*)(const std::string&) const;
    using Setter = void (ZbxxInfo::*)(const std::string&, const std::string&);
    static constexpr std::array<std::pair<Getter, Setter>, 6> kPanes = {{
        {&ZbxxInfo::GetFxtZtZb_Def, &ZbxxInfo::SetFxtZtZb_Def},
        {&ZbxxInfo::GetFxtFt1Zb_Def, &ZbxxInfo::SetFxtFt1Zb_Def},
        {&ZbxxInfo::GetFxtFt2Zb_Def, &ZbxxInfo::SetFxtFt2Zb_Def},
        {&ZbxxInfo::GetFxtFt3Zb_Def, &ZbxxInfo::SetFxtFt3Zb_Def},
        {&ZbxxInfo::GetFxtFt4Zb_Def, &ZbxxInfo::SetFxtFt4Zb_Def},
        {&ZbxxInfo::GetFxtFt5Zb_Def, &ZbxxInfo::SetFxtFt5Zb_Def},
    }};

    std::shared_ptr<ZbxxInfo> m_pZbxx;
    std::string m_breed;
    std::array<std::optional<std::string>, 6> m_saved;
};
