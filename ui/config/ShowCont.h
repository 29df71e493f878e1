// ShowCont: one column of a market-overview zone: width in points, column
// id and caption. A plain record.
//
// clang-format off
// Selector              Method
// init                  ShowCont()
// x / setX:             x / setX for every field
// clang-format on
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

class ShowCont {
public:
    int32_t nwidth() const { return m_nwidth; }
    void setNwidth(int32_t n) { m_nwidth = n; }
    int32_t ncolid() const { return m_ncolid; }
    void setNcolid(int32_t n) { m_ncolid = n; }
    const std::optional<std::string>& name() const { return m_name; }
    void setName(std::optional<std::string> s) { m_name = std::move(s); }

private:
    int32_t m_nwidth = 0;
    int32_t m_ncolid = 0;
    std::optional<std::string> m_name;
};

using ShowContPtr = std::shared_ptr<ShowCont>;
