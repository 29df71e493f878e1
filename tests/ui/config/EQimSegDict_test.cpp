#include "ui/config/EQimSegDict.h"

#include <gtest/gtest.h>

#include "ui/config/EQimGgCwxx.h"
#include "ui/config/EQimGgPzxx.h"

namespace {

EQimSegDictPtr Segment(const std::string& name, int32_t nType) {
    auto p = std::make_shared<EQimSegDict>();
    p->setName(name);
    p->setNtypeid(nType);
    return p;
}

EQimSegDict::SegListPtr Children(std::initializer_list<EQimSegDictPtr> children) {
    return std::make_shared<EQimSegDict::SegList>(children);
}

TEST(PanelRecords, NewRecordsCarryTheirDefaults) {
    EQimGgPzxx field;
    EXPECT_FALSE(field.name().has_value());
    EXPECT_EQ(field.index(), 0);
    EXPECT_EQ(field.width(), 5);
    EXPECT_EQ(field.pos(), 0);

    EQimGgCwxx block;
    EXPECT_FALSE(block.name() || block.blockid() || block.html());

    EQimSegDict segment;
    EXPECT_EQ(segment.ntypeid(), -1);
    EXPECT_EQ(segment.ncustomvalue(), 5);
    EXPECT_EQ(segment.nsecindex(), 0);
    EXPECT_FALSE(segment.boemaction() || segment.bcfgflag() || segment.bsecflag());
    EXPECT_EQ(segment.poemview(), nullptr);
    EXPECT_EQ(segment.psegarr(), nullptr);
    EXPECT_FALSE(segment.name() || segment.html() || segment.blockid() || segment.stroemaction());
}

// A three-level tree with every field set: the copy is equal in content and
// shares nothing; its view is none.
TEST(EQimSegDict, DeepcopyCopiesEveryLevelAndNoView) {
    auto root = Segment("F10", 3);
    root->setHtml("LAB_ZST_DUORZST");
    root->setBlockid("b1");
    root->setBoemaction(true);
    root->setStroemaction("LAB_GGYD");
    root->setBcfgflag(true);
    root->setBsecflag(true);
    root->setNsecindex(2);
    root->setNcustomvalue(9);
    root->setPoemview(tk::MakeRef<tk::CView>(tk::CRect(0, 0, 10, 10)));
    auto grandchild = Segment("grand", 7);
    grandchild->setPoemview(tk::MakeRef<tk::CView>(tk::CRect(0, 0, 5, 5)));
    auto child = Segment("child", 5);
    child->setPsegarr(Children({grandchild, Segment("leaf", 6)}));
    root->setPsegarr(Children({child}));

    const EQimSegDictPtr copy = root->deepcopy();
    EXPECT_EQ(copy->name(), root->name());
    EXPECT_EQ(copy->ntypeid(), 3);
    EXPECT_EQ(copy->html(), root->html());
    EXPECT_EQ(copy->blockid(), root->blockid());
    EXPECT_TRUE(copy->boemaction() && copy->bcfgflag() && copy->bsecflag());
    EXPECT_EQ(copy->stroemaction(), root->stroemaction());
    EXPECT_EQ(copy->nsecindex(), 2);
    EXPECT_EQ(copy->ncustomvalue(), 9);
    EXPECT_EQ(copy->poemview(), nullptr);
    ASSERT_NE(copy->psegarr(), nullptr);
    ASSERT_NE(copy->psegarr(), root->psegarr());
    ASSERT_EQ(copy->psegarr()->size(), 1u);
    const EQimSegDictPtr copiedChild = copy->psegarr()->at(0);
    EXPECT_NE(copiedChild, child);
    ASSERT_EQ(copiedChild->psegarr()->size(), 2u);
    const EQimSegDictPtr copiedGrand = copiedChild->psegarr()->at(0);
    EXPECT_NE(copiedGrand, grandchild);
    EXPECT_EQ(copiedGrand->name(), std::optional<std::string>("grand"));
    EXPECT_EQ(copiedGrand->ntypeid(), 7);
    EXPECT_EQ(copiedGrand->poemview(), nullptr);
    EXPECT_EQ(copiedGrand->psegarr(), nullptr);

    // Changing the source afterwards leaves the copy as it was.
    grandchild->setName("changed");
    child->psegarr()->clear();
    EXPECT_EQ(copiedGrand->name(), std::optional<std::string>("grand"));
    EXPECT_EQ(copiedChild->psegarr()->size(), 2u);
}

TEST(EQimSegDict, AnEmptyChildListCopiesAsNone) {
    auto segment = Segment("a", 1);
    segment->setPsegarr(Children({}));
    EXPECT_EQ(segment->deepcopy()->psegarr(), nullptr);
    EXPECT_EQ(Segment("b", 1)->deepcopy()->psegarr(), nullptr);
}

// A list that two segments were given is emptied for both when one goes;
// the view the segment held is let go.
TEST(EQimSegDict, AGoingSegmentEmptiesItsChildList) {
    auto shared = Children({Segment("x", 1), Segment("y", 2)});
    auto keeper = Segment("keeper", 0);
    keeper->setPsegarr(shared);
    tk::TRef<tk::CView> view = tk::MakeRef<tk::CView>(tk::CRect(0, 0, 1, 1));
    tk::TWeakRef<tk::CView> weak(view);
    {
        auto going = Segment("going", 0);
        going->setPsegarr(shared);
        going->setPoemview(std::move(view));
    }
    EXPECT_TRUE(keeper->psegarr()->empty());
    EXPECT_EQ(weak.Get(), nullptr);
}

}  // namespace
