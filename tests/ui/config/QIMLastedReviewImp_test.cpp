#include "ui/config/QIMLastedReviewImp.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "tests/support/ScratchDir.h"
#include "ui/config/ConfigValues.h"

using platform::CValue;

namespace {

CValue Entry(int n) {
    CValue e = CValue::Dictionary();
    e.Set("ZQCODE", CValue::Text(std::to_string(600000 + n)));
    e.Set("ZQSETCODE", CValue::Integer(1));
    e.Set("TARGET", CValue::Integer(0));
    return e;
}

CValue ReviewList(int n) {
    CValue list = CValue::Array();
    for (int i = 0; i < n; ++i)
        list.Append(Entry(i));
    return list;
}

TEST(QIMLastedReviewImp, NewestFirstEachSecurityOnceAndAFullListKeptAtTwenty) {
    ScratchDir dir;
    const std::string home = dir / "home/";
    ASSERT_EQ(mkdir(home.c_str(), 0700), 0);
    {  // no file: empty; the first review makes "user/" and the file
        QIMLastedReviewImp reviews(home);
        EXPECT_EQ(reviews.GetReviews().Count(), 0u);
        reviews.Review(Entry(1));
        reviews.Review(CValue());
        EXPECT_EQ(qimcfg::ReadPlistFile(reviews.ListPath(), platform::ValueKind::kArray)->Count(),
                  1u);
    }
    struct Case {
        int nStored;
        int nReviewed;
        size_t nAfter;
    } const cases[] = {
        {20, 5, 19},   // already at index 5 of a full list
        {20, 40, 20},  // a new one pushes the last out
        {5, 2, 5},
        {25, 40, 26},  // a longer list from the file is not shortened
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(qimcfg::WritePlistFile(home + "user/zjll.plist", ReviewList(c.nStored)));
        QIMLastedReviewImp reviews(home);
        CValue seen = Entry(c.nReviewed);
        seen.Set("ZQNAME", CValue::Text("名称"));
        reviews.Review(seen);
        const CValue list = reviews.GetReviews();
        ASSERT_EQ(list.Count(), c.nAfter) << c.nStored << " " << c.nReviewed;
        EXPECT_EQ(list.At(0), seen);
        EXPECT_EQ(*qimcfg::ReadPlistFile(reviews.ListPath(), platform::ValueKind::kArray), list);
        // A copy: changing it leaves the list.
        CValue copy = reviews.GetReviews();
        copy.RemoveAt(0);
        EXPECT_EQ(reviews.GetReviews().Count(), c.nAfter);
    }
}

}  // namespace
