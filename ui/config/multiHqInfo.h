// multiHqInfo and multiHqmx: one quote-table column layout as the column
// layout files describe it (a "NodesCol" element and its "Node" columns).
// Plain records; the column list is held by reference. A new layout has
// no id, 0, 0, an empty column list and scrollflag false; a new column no
// caption and 0, 0.
//
// clang-format off
// Selector              Method
// init                  multiHqInfo(), multiHqmx()
// x / setX:             x / setX for every field
// clang-format on
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class multiHqmx {
public:
    const std::optional<std::string>& name() const { return m_name; }
    void setName(std::optional<std::string> s) { m_name = std::move(s); }
    int64_t width() const { return m_width; }
    void setWidth(int64_t n) { m_width = n; }
    int64_t colID() const { return m_colID; }
    void setColID(int64_t n) { m_colID = n; }

private:
    std::optional<std::string> m_name;  // caption
    int64_t m_width = 0;                // design width in points
    int64_t m_colID = 0;
};

using multiHqmxPtr = std::shared_ptr<multiHqmx>;

class multiHqInfo {
public:
    using ColumnArray = std::vector<multiHqmxPtr>;

    const std::optional<std::string>& nodeName() const { return m_nodeName; }
    void setNodeName(std::optional<std::string> s) { m_nodeName = std::move(s); }
    int64_t sortColID() const { return m_sortColID; }
    void setSortColID(int64_t n) { m_sortColID = n; }
    uint32_t ulMask() const { return m_ulMask; }
    void setUlMask(uint32_t n) { m_ulMask = n; }
    const std::shared_ptr<ColumnArray>& hqmxArray() const { return m_hqmxArray; }
    void setHqmxArray(std::shared_ptr<ColumnArray> p) { m_hqmxArray = std::move(p); }
    bool scrollflag() const { return m_scrollflag; }
    void setScrollflag(bool b) { m_scrollflag = b; }

private:
    std::optional<std::string> m_nodeName;  // table id
    int64_t m_sortColID = 0;
    uint32_t m_ulMask = 0;  // carried for the caller, never read here
    std::shared_ptr<ColumnArray> m_hqmxArray = std::make_shared<ColumnArray>();
    bool m_scrollflag = false;  // true: keep the design widths
};

using multiHqInfoPtr = std::shared_ptr<multiHqInfo>;
