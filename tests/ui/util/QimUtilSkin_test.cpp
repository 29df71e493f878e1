// The skin state: the scheme number kept in 32 bits and the list of skins
// kept as a copy, with nothing answered at the count.
#include <gtest/gtest.h>

#include <vector>

#include "ui/util/QimUtil.h"

namespace {

QimColorCfg Skin(const char* pszFolder, int64_t nScheme) {
    QimColorCfg skin;
    skin.setFolderName(pszFolder);
    skin.setQimCoreScheme(nScheme);
    return skin;
}

TEST(QimUtilSkin, SchemeNumberIsKeptInThirtyTwoBits) {
    EXPECT_EQ(QimUtil::GetSkinScheme(), 1u);  // before any skin was chosen
    QimUtil::SetSkinScheme(0x100000002ull);
    EXPECT_EQ(QimUtil::GetSkinScheme(), 2u);
    QimUtil::SetSkinScheme(0xFFFFFFFFull);  // -1 in 32 bits, widened as signed
    EXPECT_EQ(QimUtil::GetSkinScheme(), UINT64_MAX);
    EXPECT_FALSE(QimUtil::GetSkinCfg(QimUtil::GetSkinScheme()));
    QimUtil::SetSkinScheme(1);
}

TEST(QimUtilSkin, ListIsACopyAndEndsAtTheCount) {
    std::vector<QimColorCfg> skins = {Skin("white", 0), Skin("black", 1)};
    QimUtil::SetSkinCfg(skins);
    skins[0].setFolderName("changed");
    skins.push_back(Skin("red", 2));
    ASSERT_EQ(QimUtil::GetAllSkinCfg().size(), 2u);
    EXPECT_EQ(QimUtil::GetSkinCfg(0)->folderName(), "white");
    EXPECT_EQ(QimUtil::GetSkinCfg(1)->qimCoreScheme(), 1);
    EXPECT_FALSE(QimUtil::GetSkinCfg(2));
    QimUtil::SetSkinCfg({});
    EXPECT_TRUE(QimUtil::GetAllSkinCfg().empty());
    EXPECT_FALSE(QimUtil::GetSkinCfg(0));
}

}  // namespace
