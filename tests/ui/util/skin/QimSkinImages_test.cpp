#include "ui/util/skin/QimSkinImages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/cairo/PngImage.h"
#include "tests/ui/util/skin/SkinFixture.h"

namespace {

class SkinImages : public SkinHome {
protected:
    void SetUp() override {
        SkinHome::SetUp();
        SetSkins({"white", "black"});
        QimUtil::SetSkinScheme(1);
    }
    // A PNG of the given pixel size below the current skin's folder.
    static void WriteImage(const std::string& relative, int nWidth, int nHeight) {
        const std::string path = QimUtil::GetHomePath() + "skin/black/" + relative;
        QimUtil::CreatePath(path.substr(0, path.rfind('/')));
        tk::TRef<tk::CImage> image = tk::MakeRef<tk::CImage>(nWidth, nHeight);
        ASSERT_TRUE(tk::WritePngImage(*image, path)) << path;
    }
};

TEST_F(SkinImages, TakesTheFirstVariantThatLoadsAtItsPointSize) {
    WriteImage("Res/only2x@2x.png", 6, 4);
    WriteImage("Res/all@3x.png", 9, 6);
    WriteImage("Res/all@2x.png", 6, 4);
    WriteImage("Res/all.png", 3, 2);
    WriteImage("Res/plain.png", 5, 5);
    ASSERT_TRUE(ScratchDir::Write(QimUtil::GetHomePath() + "skin/black/Res/bad@3x.png", "no png"));
    WriteImage("Res/bad@2x.png", 8, 8);
    struct Case {
        const char* pszName;
        int nPixelWidth;  // 0: no image
        tk::CSize size;
    };
    const Case cases[] = {
        {"only2x", 6, {3, 2}}, {"all", 9, {3, 2}},
        {"plain", 5, {5, 5}},  {"bad", 8, {4, 4}},  // a file that does not load is passed over
        {"none", 0, {}},       {"", 0, {}},
    };
    for (const Case& c : cases) {
        tk::TRef<tk::CImage> image = QimSkinImages::GetQimSkinImg2("Res", c.pszName);
        ASSERT_EQ(static_cast<bool>(image), c.nPixelWidth != 0) << c.pszName;
        if (!image) continue;
        EXPECT_EQ(image->PixelWidth(), c.nPixelWidth) << c.pszName;
        EXPECT_EQ(image->Size(), c.size) << c.pszName;
    }
}

TEST_F(SkinImages, FollowTheCurrentSkin) {
    WriteImage("logo.png", 7, 3);
    WriteImage("Res/icon.png", 2, 2);
    tk::TRef<tk::CImage> image = QimSkinImages::GetQimSkinImg("logo");
    ASSERT_TRUE(image);
    EXPECT_EQ(image->PixelWidth(), 7);
    EXPECT_FALSE(QimSkinImages::GetQimSkinImg("missing"));

    QimUtil::SetSkinScheme(0);  // the other skin has no files
    EXPECT_FALSE(QimSkinImages::GetQimSkinImg("logo"));
    EXPECT_FALSE(QimSkinImages::GetQimSkinImg2("Res", "icon"));
    QimUtil::SetSkinScheme(2);  // no description
    EXPECT_FALSE(QimSkinImages::GetQimSkinImg("logo"));
    EXPECT_FALSE(QimSkinImages::GetQimSkinImg2("Res", "icon"));
}

}  // namespace
