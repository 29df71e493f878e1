// EQimGgPzxx: one field of a security's base-information panel: its
// caption, the id of the value it shows, a width (which the panels do not
// use) and the panel cell that shows it. A plain record.
//
// clang-format off
// Selector              Method
// init                  EQimGgPzxx()
// x / setX:             x / setX for every field
// clang-format on
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

class EQimGgPzxx {
public:
    const std::optional<std::string>& name() const { return m_name; }
    void setName(std::optional<std::string> s) { m_name = std::move(s); }
    int32_t index() const { return m_index; }
    void setIndex(int32_t n) { m_index = n; }
    int32_t width() const { return m_width; }
    void setWidth(int32_t n) { m_width = n; }
    int32_t pos() const { return m_pos; }
    void setPos(int32_t n) { m_pos = n; }

private:
    std::optional<std::string> m_name;
    int32_t m_index = 0;
    int32_t m_width = 5;
    int32_t m_pos = 0;
};
