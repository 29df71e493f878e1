#include "base/coll/SplitToColl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> Items(const TClibArray<TClibStr>& a) {
    std::vector<std::string> v;
    for (int i = 0; i < a.GetSize(); ++i)
        v.push_back(a[i].Str());
    return v;
}

std::vector<std::string> Items(const TClibList<TClibStr>& l) {
    std::vector<std::string> v;
    for (TClibPosition pos = l.GetHeadPosition(); pos != nullptr;)
        v.push_back(l.GetNext(pos).Str());
    return v;
}

TEST(SplitToColl, PiecesAreTrimmedAndKept) {
    TClibArray<TClibStr> array;
    clibSplitToArray("a, b,,\tc ", ",", array);
    EXPECT_EQ(Items(array), (std::vector<std::string>{"a", "b", "", "c"}));
    clibSplitToArray("", ",", array);
    EXPECT_EQ(array.GetSize(), 0);
    clibSplitToArray("x<>y<>", "<>", array);
    EXPECT_EQ(Items(array), (std::vector<std::string>{"x", "y", ""}));
    clibSplitToArray(std::string(5000, 'z').c_str(), ",", array);
    EXPECT_EQ(array[0].GetLength(), 4095);

    TClibList<TClibStr> list(10);
    clibSplitToList("", ",", list);
    EXPECT_EQ(Items(list), (std::vector<std::string>{""}));
    clibSplitToList("p;q", ";", list);
    EXPECT_EQ(Items(list), (std::vector<std::string>{"p", "q"}));
}

TEST(SplitToColl, PairsSplitAtTheFirstPairSeparator) {
    TClibArray<TClibStr> keys, values;
    clibSplitPairsToArrays(" a=1 ; b=2=3 ;c", ";", "=", keys, values);
    EXPECT_EQ(Items(keys), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(Items(values), (std::vector<std::string>{"1", "2=3", ""}));
    clibSplitPairsToArrays("k:=v", ",", ":=", keys, values);
    EXPECT_EQ(Items(keys), (std::vector<std::string>{"k"}));
    EXPECT_EQ(Items(values), (std::vector<std::string>{"v"}));
    clibSplitPairsToArrays("", ",", "=", keys, values);
    EXPECT_EQ(keys.GetSize(), 0);

    TClibList<TClibStr> lkeys(10), lvalues(10);
    clibSplitPairsToLists("x=1|y", "|", "=", lkeys, lvalues);
    EXPECT_EQ(Items(lkeys), (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(Items(lvalues), (std::vector<std::string>{"1", ""}));
}

}  // namespace
