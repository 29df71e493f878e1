// ScTab: one tab of a market-overview screen, grouping zones (held by
// reference). Nothing in the system makes one yet; a new tab is shown
// (showflag 1) and has an empty zone list.
//
// clang-format off
// Selector              Method
// init                  ScTab()
// x / setX:             x / setX for every field
// clang-format on
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ui/config/Zone.h"

class ScTab {
public:
    using ZoneList = std::vector<ZonePtr>;

    int32_t nid() const { return m_nid; }
    void setNid(int32_t n) { m_nid = n; }
    int32_t nsetcode() const { return m_nsetcode; }
    void setNsetcode(int32_t n) { m_nsetcode = n; }
    int32_t showflag() const { return m_showflag; }
    void setShowflag(int32_t n) { m_showflag = n; }
    const std::shared_ptr<ZoneList>& zonelist() const { return m_zonelist; }
    void setZonelist(std::shared_ptr<ZoneList> p) { m_zonelist = std::move(p); }
    const std::optional<std::string>& name() const { return m_name; }
    void setName(std::optional<std::string> s) { m_name = std::move(s); }

private:
    int32_t m_nid = 0;
    int32_t m_nsetcode = 0;
    int32_t m_showflag = 1;
    std::shared_ptr<ZoneList> m_zonelist = std::make_shared<ZoneList>();
    std::optional<std::string> m_name;
};
