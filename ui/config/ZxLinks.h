// ZxLinks: one news link, its name and its address (none when new).
//
// Keyed archive (QimKeyedCoder): "ZxLinksname" and "ZxLinksurl", texts;
// none is not written, and a missing key or one holding another kind reads
// as none.
//
// clang-format off
// Selector              Method
// init                  ZxLinks()
// encodeWithCoder:      encodeWithCoder
// initWithCoder:        initWithCoder (a class operation)
// deepcopy              deepcopy
// zxname, url           zxname / setZxname, url / setUrl
// clang-format on
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>

class QimKeyedCoder;

class ZxLinks {
public:
    ZxLinks() = default;

    void encodeWithCoder(QimKeyedCoder& coder) const;
    static ZxLinks initWithCoder(const QimKeyedCoder& coder);
    std::shared_ptr<ZxLinks> deepcopy() const;

    const std::optional<std::string>& zxname() const { return m_zxname; }
    void setZxname(std::optional<std::string> s) { m_zxname = std::move(s); }
    const std::optional<std::string>& url() const { return m_url; }
    void setUrl(std::optional<std::string> s) { m_url = std::move(s); }

private:
    std::optional<std::string> m_zxname;
    std::optional<std::string> m_url;
};

using ZxLinksPtr = std::shared_ptr<ZxLinks>;
