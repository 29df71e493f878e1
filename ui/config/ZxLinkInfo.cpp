#include "ui/config/ZxLinkInfo.h"

#include <utility>

#include "platform/Value.h"
#include "ui/config/ArchivedLists.h"
#include "ui/quote/QimKeyedCoder.h"

namespace {

constexpr char kMainKey[] = "ZxLinkInfomainlink";
constexpr char kItemsKey[] = "ZxLinkInfolinkItems";

}  // namespace

ZxLinkInfo& ZxLinkInfo::operator=(ZxLinkInfo&& other) noexcept {
    if (this != &other) {
        releaselinks();
        m_mainlink = std::exchange(other.m_mainlink, nullptr);
        m_linkItems = std::exchange(other.m_linkItems, nullptr);
    }
    return *this;
}

void ZxLinkInfo::encodeWithCoder(QimKeyedCoder& coder) const {
    if (m_mainlink) coder.encodeObject(*m_mainlink, kMainKey);
    if (m_linkItems) coder.encodeObject(ArchiveRecordList(*m_linkItems), kItemsKey);
}

ZxLinkInfo ZxLinkInfo::initWithCoder(const QimKeyedCoder& coder) {
    ZxLinkInfo info;
    QimKeyedCoder main;
    if (coder.decodeCoderForKey(kMainKey, &main))
        info.m_mainlink = std::make_shared<ZxLinks>(ZxLinks::initWithCoder(main));
    const platform::CValue* pItems = coder.decodeObjectForKey(kItemsKey);
    if (pItems != nullptr && pItems->IsArray())
        info.m_linkItems = std::make_shared<LinkList>(UnarchiveRecordList<ZxLinks>(*pItems));
    return info;
}
