// Every image of the manifest as the build stages it (QIM_STAGED_HOME and
// QIM_STAGED_RESOURCES, copied into a scratch home): it loads in every skin
// of the shipped skin list at its point size, covers enough of its square
// and stands out from the colour it is drawn on; a contact sheet of all of
// them goes into the test's output folder for a human to judge.
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/ui/cairo/PngImage.h"
#include "tests/support/ArtworkManifest.h"
#include "tests/ui/util/skin/SkinFixture.h"
#include "ui/config/FrameConfigInfo.h"
#include "ui/shell/sdk/QimNSExtendedImage.h"
#include "ui/util/skin/QimColorSet.h"
#include "ui/util/skin/QimSkinImages.h"

namespace {

namespace fs = std::filesystem;

constexpr double kMinCoverage = 0.05;  // of the pixels, at alpha 128 or more
constexpr double kMinContrast = 3.0;   // the mean of those against the surface

// Relative luminance of an sRGB colour.
double Luminance(const tk::CColor& c) {
    auto linear = [](double v) {
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}

double ContrastRatio(const tk::CColor& a, const tk::CColor& b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

class ShippedImages : public SkinHome {
protected:
    void SetUp() override {
        SkinHome::SetUp();
        fs::create_directories(QimUtil::GetHomePath());
        fs::copy(QIM_STAGED_HOME, QimUtil::GetHomePath(),
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        m_resources = home / "resources/";
        fs::create_directories(m_resources);
        fs::copy(QIM_STAGED_RESOURCES, m_resources, fs::copy_options::recursive);
        home.Set("QIM_RESOURCE_DIR", m_resources);

        std::string error;
        ASSERT_TRUE(ReadArtworkManifest(QIM_ARTWORK_MANIFEST, &rows, &error)) << error;
        ASSERT_FALSE(rows.empty());
        FrameConfigInfo shipped;
        shipped.initialize();
        ASSERT_TRUE(shipped.skinCfgArray() && shipped.skinCfgArray()->size() >= 2);
        skins = *shipped.skinCfgArray();
        nInitSkin = shipped.ninitskin();
        QimUtil::SetSkinCfg(skins);
    }

    // The file of a row in the scratch copy; suffix "@2x.png" or ".png".
    std::string File(const ArtworkRow& row, size_t nSkin, const std::string& suffix) const {
        if (row.IsApp()) return m_resources + Stem(row.name) + suffix;
        const std::string group = row.group == "-" ? std::string() : row.group + "/";
        return QimUtil::GetHomePath() + "skin/" + skins[nSkin].folderName() + "/" + group +
               row.name + suffix;
    }
    // A row's image as the program asks for it, in the current skin.
    static tk::TRef<tk::CImage> LookUp(const ArtworkRow& row) {
        if (row.IsApp()) return QimNSExtendedImage::QimimageNamed(row.name);
        if (row.group == "-") return QimSkinImages::GetQimSkinImg(row.name);
        return QimSkinImages::GetQimSkinImg2(row.group, row.name);
    }
    // The skins a row has files in: every skin, or the start skin for app rows.
    std::vector<size_t> SkinsOf(const ArtworkRow& row) const {
        if (row.IsApp()) return {nInitSkin};
        std::vector<size_t> all;
        for (size_t i = 0; i < skins.size(); ++i)
            all.push_back(i);
        return all;
    }

    std::vector<ArtworkRow> rows;
    std::vector<QimColorCfg> skins;
    size_t nInitSkin = 0;

private:
    static std::string Stem(const std::string& name) {
        const size_t n = name.size();
        return n > 4 && name.compare(n - 4, 4, ".png") == 0 ? name.substr(0, n - 4) : name;
    }

    std::string m_resources;
};

TEST_F(ShippedImages, EveryImageLoadsInEverySkinAtItsPointSize) {
    // The double-size file first, then, with it gone, the plain one.
    for (const bool bDouble : {true, false}) {
        const int nScale = bDouble ? 2 : 1;
        for (size_t nSkin = 0; nSkin < skins.size(); ++nSkin) {
            QimUtil::SetSkinScheme(nSkin);
            for (const ArtworkRow& row : rows) {
                const std::vector<size_t> owners = SkinsOf(row);
                if (std::find(owners.begin(), owners.end(), nSkin) == owners.end()) continue;
                SCOPED_TRACE(skins[nSkin].folderName() + " " + row.group + "/" + row.name +
                             (bDouble ? " @2x" : " without @2x"));
                // GetQimSkinImg has no double-size form.
                const int nPixels = row.group == "-" && !row.IsApp() ? 1 : nScale;
                tk::TRef<tk::CImage> image = LookUp(row);
                ASSERT_TRUE(image);
                EXPECT_EQ(image->Size(), (tk::CSize{double(row.nWidth), double(row.nHeight)}));
                EXPECT_EQ(image->PixelWidth(), row.nWidth * nPixels);
                EXPECT_EQ(image->PixelHeight(), row.nHeight * nPixels);
            }
        }
        if (!bDouble) break;
        for (const ArtworkRow& row : rows) {
            for (size_t nSkin : SkinsOf(row))
                fs::remove(File(row, nSkin, "@2x.png"));
        }
    }
}

TEST_F(ShippedImages, TheSkinsDrawEveryNameInTheirOwnColours) {
    for (const ArtworkRow& row : rows) {
        if (row.IsApp()) continue;
        for (const char* pszSuffix : {".png", "@2x.png"}) {
            const std::string first = ScratchDir::Read(File(row, 0, pszSuffix));
            ASSERT_FALSE(first.empty()) << File(row, 0, pszSuffix);
            for (size_t nSkin = 1; nSkin < skins.size(); ++nSkin)
                EXPECT_NE(ScratchDir::Read(File(row, nSkin, pszSuffix)), first)
                    << row.name << pszSuffix << " is the same in " << skins[nSkin].folderName();
        }
    }
}

TEST_F(ShippedImages, EveryFileCoversItsSquareAndStandsOutFromItsSurface) {
    const QimColorSet colours;  // every skin's colour set of the scratch home
    ASSERT_EQ(colours.SchemeCount(), skins.size());
    for (const ArtworkRow& row : rows) {
        for (size_t nSkin : SkinsOf(row)) {
            for (const char* pszSuffix : {".png", "@2x.png"}) {
                const std::string path = File(row, nSkin, pszSuffix);
                SCOPED_TRACE(path);
                tk::TRef<tk::CImage> image = tk::LoadPngImage(path);
                ASSERT_TRUE(image);
                int nCovered = 0;
                double r = 0, g = 0, b = 0;
                for (int y = 0; y < image->PixelHeight(); ++y) {
                    for (int x = 0; x < image->PixelWidth(); ++x) {
                        const tk::CColor c = image->PixelAt(x, y);
                        if (c.a * 255 < 127.5) continue;
                        ++nCovered;
                        r += c.r;
                        g += c.g;
                        b += c.b;
                    }
                }
                const double fCoverage =
                    double(nCovered) / (image->PixelWidth() * image->PixelHeight());
                EXPECT_GE(fCoverage, kMinCoverage);
                if (row.surface == "-" || nCovered == 0) continue;
                ASSERT_TRUE(colours.ColorExist(row.SurfaceItem(), row.SurfaceAttr(), nSkin))
                    << row.surface << " is no colour of the skin";
                const tk::CColor mean{r / nCovered, g / nCovered, b / nCovered, 1};
                const tk::CColor surface =
                    colours.GetColor(row.SurfaceItem(), row.SurfaceAttr(), nSkin);
                EXPECT_GE(ContrastRatio(mean, surface), kMinContrast) << "on " << row.surface;
            }
        }
    }
}

TEST_F(ShippedImages, ASkinFolderTheHomeLacksGivesNoImage) {
    SetSkins({"missing"});
    QimUtil::SetSkinScheme(0);
    for (const ArtworkRow& row : rows) {
        if (row.IsApp()) continue;
        EXPECT_FALSE(LookUp(row)) << row.group << "/" << row.name;
    }
}

// One row per image in manifest order; per skin a block in the row's
// surface colour with the image at its point size, then at double size.
TEST_F(ShippedImages, WritesTheContactSheet) {
    constexpr int kPad = 6;
    const QimColorSet colours;
    int nMaxWidth = 0, nHeight = 0;
    for (const ArtworkRow& row : rows) {
        nMaxWidth = std::max(nMaxWidth, row.nWidth);
        nHeight += 2 * row.nHeight + 2 * kPad;
    }
    const int nBlock = 3 * nMaxWidth + 3 * kPad;
    const int nWidth = nBlock * int(skins.size());
    cairo_surface_t* pSheet = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, nWidth, nHeight);
    cairo_t* cr = cairo_create(pSheet);
    cairo_set_source_rgb(cr, 0.5, 0.5, 0.5);
    cairo_paint(cr);
    int y = 0;
    for (const ArtworkRow& row : rows) {
        const int nRow = 2 * row.nHeight + 2 * kPad;
        for (size_t nSkin : SkinsOf(row)) {
            const int x = nBlock * int(nSkin);
            const tk::CColor back =
                row.surface == "-" ? colours.GetColor("Default", "BackColor", nSkin)
                                   : colours.GetColor(row.SurfaceItem(), row.SurfaceAttr(), nSkin);
            cairo_set_source_rgb(cr, back.r, back.g, back.b);
            cairo_rectangle(cr, x, y, nBlock, nRow - 1);  // a grey line between rows
            cairo_fill(cr);
            int xImage = x + kPad;
            for (const char* pszSuffix : {".png", "@2x.png"}) {
                cairo_surface_t* pImage =
                    cairo_image_surface_create_from_png(File(row, nSkin, pszSuffix).c_str());
                EXPECT_EQ(cairo_surface_status(pImage), CAIRO_STATUS_SUCCESS)
                    << File(row, nSkin, pszSuffix);
                cairo_set_source_surface(cr, pImage, xImage, y + kPad);
                cairo_paint(cr);
                cairo_surface_destroy(pImage);
                xImage += nMaxWidth + kPad;
            }
        }
        y += nRow;
    }
    cairo_destroy(cr);
    const std::string path = std::string(QIM_TEST_OUTPUT_DIR) + "/skin-images.png";
    EXPECT_EQ(cairo_surface_write_to_png(pSheet, path.c_str()), CAIRO_STATUS_SUCCESS) << path;
    cairo_surface_destroy(pSheet);
    tk::TRef<tk::CImage> written = tk::LoadPngImage(path);
    ASSERT_TRUE(written);
    EXPECT_EQ(written->PixelWidth(), nWidth);
    EXPECT_EQ(written->PixelHeight(), nHeight);
}

}  // namespace
