#include "ui/config/ZxLinkInfo.h"

#include <utility>

#include "platform/Value.h"
#include "ui/quote/QimKeyedCoder.h"

using platform::CValue;

namespace {

constexpr char kMainKey[] = "ZxLinkInfomainlink";
constexpr char kItemsKey[] = "ZxLinkInfolinkItems";
constexpr char kEntryKey[] = "entry";

// A link read from one entry of the array; none when the entry is no
// archive (not a dictionary).
ZxLinksPtr LinkOfEntry(const CValue& entry) {
    if (!entry.IsDictionary()) return nullptr;
    // The coder reads nested archives by key, so the entry goes under one.
    QimKeyedCoder holder;
    holder.encodeObject(entry, kEntryKey);
    QimKeyedCoder nested;
    if (!holder.decodeCoderForKey(kEntryKey, &nested)) return nullptr;
    return std::make_shared<ZxLinks>(ZxLinks::initWithCoder(nested));
}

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
    if (m_linkItems) {
        CValue items = CValue::Array();
        for (const ZxLinksPtr& p : *m_linkItems) {
            if (!p) continue;  // an empty slot is no link
            QimKeyedCoder nested;
            p->encodeWithCoder(nested);
            items.Append(nested.Root());
        }
        coder.encodeObject(items, kItemsKey);
    }
}

ZxLinkInfo ZxLinkInfo::initWithCoder(const QimKeyedCoder& coder) {
    ZxLinkInfo info;
    QimKeyedCoder main;
    if (coder.decodeCoderForKey(kMainKey, &main))
        info.m_mainlink = std::make_shared<ZxLinks>(ZxLinks::initWithCoder(main));
    const CValue* pItems = coder.decodeObjectForKey(kItemsKey);
    if (pItems != nullptr && pItems->IsArray()) {
        info.m_linkItems = std::make_shared<LinkList>();
        for (size_t i = 0; i < pItems->Count(); ++i)
            if (ZxLinksPtr p = LinkOfEntry(pItems->At(i))) info.m_linkItems->push_back(p);
    }
    return info;
}
