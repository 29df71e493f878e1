// EQimGgCwxx: one block of a security's company information: caption,
// block id and page text. A plain record; all none when new.
//
// clang-format off
// Selector              Method
// init                  EQimGgCwxx()
// x / setX:             x / setX for every field
// clang-format on
#pragma once

#include <optional>
#include <string>
#include <utility>

class EQimGgCwxx {
public:
    const std::optional<std::string>& name() const { return m_name; }
    void setName(std::optional<std::string> s) { m_name = std::move(s); }
    const std::optional<std::string>& blockid() const { return m_blockid; }
    void setBlockid(std::optional<std::string> s) { m_blockid = std::move(s); }
    const std::optional<std::string>& html() const { return m_html; }
    void setHtml(std::optional<std::string> s) { m_html = std::move(s); }

private:
    std::optional<std::string> m_name;
    std::optional<std::string> m_blockid;
    std::optional<std::string> m_html;
};
