#include "ui/config/ZxLinkInfo.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "ui/quote/QimKeyedCoder.h"

using platform::CValue;

namespace {

ZxLinksPtr Link(const char* pszName, const char* pszUrl) {
    auto p = std::make_shared<ZxLinks>();
    p->setZxname(pszName);
    p->setUrl(pszUrl);
    return p;
}

ZxLinkInfo::LinkListPtr LinkList(std::initializer_list<ZxLinksPtr> links) {
    return std::make_shared<ZxLinkInfo::LinkList>(links);
}

TEST(ZxLinks, RoundTripAndCopy) {
    ZxLinksPtr link = Link("公司公告", "https://news.example/a?b=1&c=2");
    std::string text;
    ASSERT_TRUE(QimArchive(*link, &text));
    ZxLinks back;
    ASSERT_TRUE(QimUnarchive(text, &back));
    EXPECT_EQ(back.zxname(), link->zxname());
    EXPECT_EQ(back.url(), link->url());
    ZxLinksPtr copy = link->deepcopy();
    EXPECT_NE(copy, link);
    EXPECT_EQ(copy->zxname(), link->zxname());
    EXPECT_EQ(copy->url(), link->url());

    // None is not written and reads back as none.
    QimKeyedCoder coder;
    ZxLinks().encodeWithCoder(coder);
    EXPECT_EQ(coder.Count(), 0u);
    EXPECT_FALSE(ZxLinks::initWithCoder(coder).zxname().has_value());
}

TEST(ZxLinkInfo, RoundTripNestsTheLinks) {
    ZxLinkInfo info;
    info.setMainlink(Link("要闻", "https://news.example/"));
    info.setLinkItems(LinkList({Link("一", "u1"), Link("二", "u2")}));
    std::string text;
    ASSERT_TRUE(QimArchive(info, &text));
    ZxLinkInfo back;
    ASSERT_TRUE(QimUnarchive(text, &back));
    ASSERT_NE(back.mainlink(), nullptr);
    EXPECT_EQ(back.mainlink()->zxname(), std::optional<std::string>("要闻"));
    ASSERT_NE(back.linkItems(), nullptr);
    ASSERT_EQ(back.linkItems()->size(), 2u);
    EXPECT_EQ(back.linkItems()->at(1)->url(), std::optional<std::string>("u2"));
    EXPECT_NE(back.linkItems(), info.linkItems());

    // An empty list stays a list; no list stays none.
    ZxLinkInfo empty;
    empty.setLinkItems(LinkList({}));
    ASSERT_TRUE(QimArchive(empty, &text));
    ASSERT_TRUE(QimUnarchive(text, &back));
    ASSERT_NE(back.linkItems(), nullptr);
    EXPECT_TRUE(back.linkItems()->empty());
    EXPECT_EQ(back.mainlink(), nullptr);
    ASSERT_TRUE(QimArchive(ZxLinkInfo(), &text));
    ASSERT_TRUE(QimUnarchive(text, &back));
    EXPECT_EQ(back.linkItems(), nullptr);
}

// Values of another kind read as none; entries that are no link are left out.
TEST(ZxLinkInfo, DamagedArchiveKeepsWhatIsALink) {
    QimKeyedCoder good;
    Link("a", "b")->encodeWithCoder(good);
    CValue items = CValue::Array();
    items.Append(CValue::Text("not a link"));
    items.Append(good.Root());
    items.Append(CValue::Integer(3));
    items.Append(CValue::Dictionary());  // a link with neither text
    QimKeyedCoder coder;
    coder.encodeObject(std::optional<std::string>("main"), "ZxLinkInfomainlink");
    coder.encodeObject(items, "ZxLinkInfolinkItems");
    ZxLinkInfo info = ZxLinkInfo::initWithCoder(coder);
    EXPECT_EQ(info.mainlink(), nullptr);
    ASSERT_NE(info.linkItems(), nullptr);
    ASSERT_EQ(info.linkItems()->size(), 2u);
    EXPECT_EQ(info.linkItems()->at(0)->zxname(), std::optional<std::string>("a"));
    EXPECT_FALSE(info.linkItems()->at(1)->zxname().has_value());

    QimKeyedCoder wrong;
    wrong.encodeObject(CValue::Dictionary(), "ZxLinkInfolinkItems");
    EXPECT_EQ(ZxLinkInfo::initWithCoder(wrong).linkItems(), nullptr);
}

// A group empties its list when it goes, so a list shared with another
// holder is emptied too; a move hands the list on without emptying it.
TEST(ZxLinkInfo, GoingEmptiesTheSharedList) {
    ZxLinkInfo::LinkListPtr shared = LinkList({Link("一", "u1"), Link("二", "u2")});
    ZxLinksPtr main = Link("要闻", "u");
    {
        ZxLinkInfo info;
        info.setMainlink(main);
        info.setLinkItems(shared);
        ZxLinkInfo moved(std::move(info));
        EXPECT_EQ(shared->size(), 2u);
        EXPECT_EQ(info.linkItems(), nullptr);
        ZxLinkInfo other;
        other = std::move(moved);
        EXPECT_EQ(shared->size(), 2u);
        EXPECT_EQ(other.linkItems(), shared);
    }
    EXPECT_TRUE(shared->empty());
    EXPECT_EQ(main->zxname(), std::optional<std::string>("要闻"));  // the main link stays

    // Assigning over a group lets its earlier list go the same way.
    ZxLinkInfo::LinkListPtr first = LinkList({Link("x", "y")});
    ZxLinkInfo holder;
    holder.setLinkItems(first);
    holder = ZxLinkInfo();
    EXPECT_TRUE(first->empty());
    holder.setLinkItems(LinkList({Link("x", "y")}));
    holder.releaselinks();
    ASSERT_NE(holder.linkItems(), nullptr);
    EXPECT_TRUE(holder.linkItems()->empty());
}

}  // namespace
