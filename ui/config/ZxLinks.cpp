#include "ui/config/ZxLinks.h"

#include "ui/quote/QimKeyedCoder.h"

namespace {
constexpr char kLinksNameKey[] = "ZxLinksname";
constexpr char kUrlKey[] = "ZxLinksurl";
}  // namespace

void ZxLinks::encodeWithCoder(QimKeyedCoder& coder) const {
    coder.encodeObject(m_zxname, kLinksNameKey);
    coder.encodeObject(m_url, kUrlKey);
}

ZxLinks ZxLinks::initWithCoder(const QimKeyedCoder& coder) {
    ZxLinks link;
    link.m_zxname = coder.decodeStringForKey(kLinksNameKey);
    link.m_url = coder.decodeStringForKey(kUrlKey);
    return link;
}

std::shared_ptr<ZxLinks> ZxLinks::deepcopy() const {
    auto p = std::make_shared<ZxLinks>();
    p->setZxname(m_zxname);
    p->setUrl(m_url);
    return p;
}
