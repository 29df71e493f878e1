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

// What does not load gives the empty result: each fault in every variant
// the look-up tries, or in the first one only, where the next one answers.
TEST_F(SkinImages, FilesThatDoNotLoadGiveNoImage) {
    const std::string folder = QimUtil::GetHomePath() + "skin/black/Res/";
    QimUtil::CreatePath(folder);
    // Real PNG bytes to cut short, and a PNG that declares 20,000 pixels a
    // side, beyond the loader's limit, before any pixel is decoded.
    ASSERT_TRUE(tk::WritePngImage(*tk::MakeRef<tk::CImage>(8, 8), folder + "source.png"));
    const std::string png = ScratchDir::Read(folder + "source.png");
    ASSERT_GT(png.size(), 40u);
    const std::string truncated = png.substr(0, 40);
    ASSERT_TRUE(tk::WritePngImage(*tk::MakeRef<tk::CImage>(20000, 1), folder + "wide.png"));
    const std::string wide = ScratchDir::Read(folder + "wide.png");
    ASSERT_FALSE(wide.empty());
    auto plain = [&](int nSide) {
        EXPECT_TRUE(tk::WritePngImage(*tk::MakeRef<tk::CImage>(nSide, nSide), folder + "p.png"));
        return ScratchDir::Read(folder + "p.png");
    };
    const std::string absent;  // no file
    struct Case {
        const char* pszName;
        std::string at3x, at2x, at1x;
        int nPixelWidth;  // 0: no image
        double fPoints;   // its point size a side
    };
    const Case cases[] = {
        {"truncated", truncated, truncated, truncated, 0, 0},
        {"text", "this is no PNG\n", "this is no PNG\n", "this is no PNG\n", 0, 0},
        {"wide", wide, wide, wide, 0, 0},
        {"none", absent, absent, absent, 0, 0},
        {"no2x", absent, absent, plain(5), 5, 5},      // the plain file answers
        {"bad2x", absent, truncated, plain(4), 4, 4},  // so it does after a bad @2x
        {"bad3x", "this is no PNG\n", plain(6), absent, 6, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        const std::string stem = folder + c.pszName;
        for (const auto& [suffix, data] :
             {std::pair{"@3x.png", &c.at3x}, std::pair{"@2x.png", &c.at2x},
              std::pair{".png", &c.at1x}}) {
            if (!data->empty()) {
                ASSERT_TRUE(ScratchDir::Write(stem + suffix, *data));
            }
        }
        tk::TRef<tk::CImage> image = QimSkinImages::GetQimSkinImg2("Res", c.pszName);
        ASSERT_EQ(static_cast<bool>(image), c.nPixelWidth != 0);
        if (!image) continue;
        EXPECT_EQ(image->PixelWidth(), c.nPixelWidth);
        EXPECT_EQ(image->Size(), (tk::CSize{c.fPoints, c.fPoints}));
    }
}

// Names may come from outside (a formula's text names a picture): a name
// that would leave its folder is refused, although a loadable PNG lies
// wherever the joined path would lead.
TEST_F(SkinImages, NamesThatLeaveTheirFolderGiveNoImage) {
    const std::string skins = QimUtil::GetHomePath() + "skin/";
    for (const char* pszFile : {"x.png", "x@2x.png", "black/n.png", "black/n@2x.png",
                                "black/a/b/n.png", "black/Res/n.png"}) {
        QimUtil::CreatePath((skins + pszFile).substr(0, (skins + pszFile).rfind('/')));
        ASSERT_TRUE(tk::WritePngImage(*tk::MakeRef<tk::CImage>(2, 2), skins + pszFile));
        ASSERT_TRUE(tk::LoadPngImage(skins + pszFile)) << pszFile;
    }
    ASSERT_TRUE(QimSkinImages::GetQimSkinImg2("Res", "n"));  // the names' own file loads
    struct Case {
        std::string folder, name;
    };
    const Case cases[] = {
        {"Res", "../../x"},  // skin/x@2x.png
        {"..", "x"},         // skin/x@2x.png
        {"a/b", "n"},        // skin/black/a/b/n.png
        {"", "n"},           // skin/black//n@2x.png
        {"Res", ""},
        {"Res/..", "n"},
        {std::string("Res\0x", 5), "n"},  // the C path would end at the NUL
        {"Res", std::string("n\0x", 3)},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(QimSkinImages::GetQimSkinImg2(c.folder, c.name))
            << '"' << c.folder << "\" \"" << c.name << '"';
    }
    for (const std::string& name : {std::string("../x"), std::string(), std::string("..")}) {
        EXPECT_FALSE(QimSkinImages::GetQimSkinImg(name)) << '"' << name << '"';
    }
    EXPECT_TRUE(QimSkinImages::GetQimSkinImg("n"));
}

}  // namespace
