// ZxLinkInfo: a group of news links: the main link and the further links
// (both none when new). The record holds the list by reference, as it was
// given to setLinkItems, and empties it (releaselinks) when it goes: a list
// that another object shares is emptied too. So a group is not copied; it
// moves, and a moved-from group holds no list.
//
// Keyed archive (QimKeyedCoder): "ZxLinkInfomainlink", the main link's own
// archive nested as a dictionary; "ZxLinkInfolinkItems", an array of the
// further links' archives. None is not written. Reading, a key holding
// another kind reads as none, and an entry of the array that is no link's
// archive is left out.
//
// clang-format off
// Selector              Method
// init                  ZxLinkInfo()
// encodeWithCoder:      encodeWithCoder
// initWithCoder:        initWithCoder (a class operation)
// releaselinks          releaselinks
// dealloc               ~ZxLinkInfo (calls releaselinks)
// mainlink, linkItems   mainlink / setMainlink, linkItems / setLinkItems
// clang-format on
#pragma once

#include <memory>
#include <vector>

#include "ui/config/ZxLinks.h"

class ZxLinkInfo {
public:
    using LinkList = std::vector<ZxLinksPtr>;
    using LinkListPtr = std::shared_ptr<LinkList>;

    ZxLinkInfo() = default;
    ~ZxLinkInfo() { releaselinks(); }
    ZxLinkInfo(const ZxLinkInfo&) = delete;
    ZxLinkInfo& operator=(const ZxLinkInfo&) = delete;
    // Moved-from, a group holds neither link nor list.
    ZxLinkInfo(ZxLinkInfo&& other) noexcept = default;
    // The list held before is emptied, as when its group goes.
    ZxLinkInfo& operator=(ZxLinkInfo&& other) noexcept;

    void encodeWithCoder(QimKeyedCoder& coder) const;
    static ZxLinkInfo initWithCoder(const QimKeyedCoder& coder);

    // Empties the list of further links (the list stays held).
    void releaselinks() {
        if (m_linkItems) m_linkItems->clear();
    }

    const ZxLinksPtr& mainlink() const { return m_mainlink; }
    void setMainlink(ZxLinksPtr p) { m_mainlink = std::move(p); }
    const LinkListPtr& linkItems() const { return m_linkItems; }
    void setLinkItems(LinkListPtr p) { m_linkItems = std::move(p); }

private:
    ZxLinksPtr m_mainlink;
    LinkListPtr m_linkItems;
};
