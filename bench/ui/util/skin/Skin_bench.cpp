// The colour and size sets on the shipped files: look-ups against a plain
// two-level map holding the same values, and loading against libxml2's
// parse, the same XPath queries and xmlGetProp over the same elements.
// The skin images as the program loads them at start, every skin row of the
// manifest through the skin loader (its failed "@3x" open, the size check,
// the copy into an image and the point size included), against cairo
// reading the same "@2x" files. Run them interleaved and repeated:
//   ui_util_skin_bench --benchmark_filter=SkinImages --benchmark_repetitions=9
//       --benchmark_enable_random_interleaving=true
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/ui/FakeTextMeasurer.h"
#include "platform/ui/TextMeasurer.h"
#include "tests/support/ArtworkManifest.h"
#include "ui/util/QimUtil.h"
#include "ui/util/skin/QimColorSet.h"
#include "ui/util/skin/QimSizeSet.h"
#include "ui/util/skin/QimSkinImages.h"

namespace {

// Look-ups per iteration. The loops run half as many steps because each step asks for one colour
// and one size.
constexpr int kLookups = 1000000;
// The order matches the skins stored in Home: index 1 is "black", the current one, and Queries
// takes its colour names from that file.
const char* const kColourFiles[] = {"skin/white/color_set.xml", "skin/black/color_set.xml"};
constexpr char kSizeFile[] = "syscfg/size_set.xml";

// A file that cannot be opened gives an empty string, not an error.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A scratch home holding the shipped files as the build stages them (the
// skins with their images), with the two skins stored, "black" current.
const std::string& Home() {
    static const std::string s_home = [] {
        // mkdtemp replaces the X characters in place, so the template must be a writable array.
        // The variable is set before GetHomePath is called below, so that the home path is asked
        // for with the scratch folder already in force.
        char szTemplate[] = "/tmp/qim-skin-bench-XXXXXX";
        setenv("XDG_DATA_HOME", mkdtemp(szTemplate), 1);
        const std::string home = QimUtil::GetHomePath();
        // Paths are joined without a separator, so this code relies on GetHomePath ending in a
        // slash. The folder must exist before the files below are written, as ofstream creates no
        // folders.
        QimUtil::CreatePath(home + "syscfg");
        std::filesystem::copy(std::string(QIM_STAGED_HOME) + "/skin", home + "skin",
                              std::filesystem::copy_options::recursive);
        for (const char* pszFile : {kSizeFile, "syscfg/fontfamily.xml"}) {
            std::ofstream(home + pszFile, std::ios::binary)
                << ReadFile(std::string(QIM_STAGED_HOME) + "/" + pszFile);
        }
        // The position in this vector is the scheme number: 0 is "white" and 1 is "black", so
        // SetSkinScheme(1) selects "black". The image reference has "skin/black/" written into its
        // path and must change together with this choice.
        std::vector<QimColorCfg> skins(2);
        skins[0].setFolderName("white");
        skins[1].setFolderName("black");
        QimUtil::SetSkinCfg(skins);
        QimUtil::SetSkinScheme(1);
        // Static because SetTextMeasurer is given its address, which must stay valid after this
        // lambda returns.
        static tk::CFakeTextMeasurer s_measurer;
        tk::SetTextMeasurer(&s_measurer);
        return home;
    }();
    return s_home;
}

// Parses a file, runs the XPath and calls visit(item, node) for every
// element grandchild of the first node it finds; what both readers walk.
template <class Visit>
void ForEachGrandchild(const std::string& path, const char* pszXPath, Visit visit) {
    // The document is freed before this function returns, so visit must copy whatever it wants to
    // keep and not hold on to the nodes.
    xmlDocPtr pDoc = xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET);
    xmlXPathContextPtr pContext = xmlXPathNewContext(pDoc);
    xmlXPathObjectPtr pResult = xmlXPathEvalExpression(BAD_CAST pszXPath, pContext);
    // An XPath that matches nothing may leave the node set null or empty. Then visit is not called
    // and the clean-up below still runs.
    if (pResult->nodesetval != nullptr && pResult->nodesetval->nodeNr > 0) {
        for (xmlNodePtr pItem = pResult->nodesetval->nodeTab[0]->children; pItem;
             pItem = pItem->next) {
            // Indentation in the files shows up as text nodes between the elements; these are
            // passed over at both levels.
            if (pItem->type != XML_ELEMENT_NODE) continue;
            for (xmlNodePtr pNode = pItem->children; pNode; pNode = pNode->next) {
                if (pNode->type == XML_ELEMENT_NODE) visit(pItem, pNode);
            }
        }
    }
    xmlXPathFreeObject(pResult);
    xmlXPathFreeContext(pContext);
    xmlFreeDoc(pDoc);
}

// Every element child's name, then every grandchild's "name".
std::vector<std::pair<std::string, std::string>> ItemAttrs(const std::string& path,
                                                           const char* pszXPath) {
    std::vector<std::pair<std::string, std::string>> pairs;
    // The strings are copied into the pairs before the property is freed. An element without
    // "name" adds no pair.
    ForEachGrandchild(path, pszXPath, [&](xmlNodePtr pItem, xmlNodePtr pNode) {
        xmlChar* pName = xmlGetProp(pNode, BAD_CAST "name");
        if (pName != nullptr)
            pairs.emplace_back(reinterpret_cast<const char*>(pItem->name),
                               reinterpret_cast<const char*>(pName));
        xmlFree(pName);
    });
    return pairs;
}

// One look-up: the outer key, taken from an element's tag, and the inner key, taken from the
// "name" of one of its children.
struct Query {
    std::string item, attr;
};

// Hits, "Default" fallbacks and misses of both sets, in turn.
const std::vector<Query>& Queries(bool bColours) {
    // One list for sizes and one for colours, each filled on its first request and left unchanged
    // afterwards, so the references handed out stay valid.
    static std::vector<Query> s_queries[2];
    std::vector<Query>& queries = s_queries[bColours ? 1 : 0];
    if (queries.empty()) {
        const auto pairs = bColours ? ItemAttrs(Home() + kColourFiles[1], "/Nodes")
                                    : ItemAttrs(Home() + kSizeFile, "/Root/Nodes");
        // Four pairs make six queries: all four as they stand, an "Up" or "Height" after the
        // second, which falls back to "Default" where the item has none itself, and after the
        // fourth a miss, its item name lengthened by "X". The order mixes the cases instead of
        // running them in blocks.
        for (size_t i = 0; i < pairs.size(); ++i) {
            queries.push_back({pairs[i].first, pairs[i].second});
            if (i % 4 == 1) queries.push_back({pairs[i].first, bColours ? "Up" : "Height"});
            if (i % 4 == 3) queries.push_back({pairs[i].first + "X", pairs[i].second});
        }
    }
    return queries;
}

template <class T>
using TwoLevels = std::unordered_map<std::string, std::unordered_map<std::string, T>>;

// The plain look-up with the same fallback to "Default".
template <class T>
T Lookup(const TwoLevels<T>& map, const Query& q, T missing) {
    // An unknown item returns missing at once; "Default" is consulted for a known item that lacks
    // the attribute. So {"ItemX", "Up"} ends here when there is no "ItemX", while a known item
    // without "Up" gets the value of "Default", or missing if that has none either.
    auto itItem = map.find(q.item);
    if (itItem == map.end()) return missing;
    auto itAttr = itItem->second.find(q.attr);
    if (itAttr != itItem->second.end()) return itAttr->second;
    auto itDefault = map.find("Default");
    if (itDefault == map.end()) return missing;
    itAttr = itDefault->second.find(q.attr);
    return itAttr != itDefault->second.end() ? itAttr->second : missing;
}

void BM_SkinLookups_Ours(benchmark::State& state) {
    // Called for its effect: the scratch home, the current skin and the text measurer must be in
    // place before the sets are made.
    Home();
    QimColorSet colours;
    QimSizeSet sizes;
    // Both query lists are built ahead of the loop, so parsing the files for names is not timed.
    const auto& colourQueries = Queries(true);
    const auto& sizeQueries = Queries(false);
    for (auto _ : state) {
        double fSum = 0;
        for (int i = 0; i < kLookups / 2; ++i) {
            const Query& c = colourQueries[static_cast<size_t>(i) % colourQueries.size()];
            // Adding up a component of each result keeps the look-ups from being optimised away.
            fSum += colours.GetColor(c.item, c.attr).r;
            const Query& s = sizeQueries[static_cast<size_t>(i) % sizeQueries.size()];
            fSum += sizes.GetSize(s.item, s.attr);
        }
        benchmark::DoNotOptimize(fSum);
    }
}
BENCHMARK(BM_SkinLookups_Ours)->Unit(benchmark::kMillisecond);

void BM_SkinLookups_Ref(benchmark::State& state) {
    Home();
    QimColorSet colours;
    QimSizeSet sizes;
    // The maps are filled from the sets themselves, so both benchmarks look up the same values and
    // differ in how they find them.
    TwoLevels<tk::CColor> colourMap;
    TwoLevels<double> sizeMap;
    for (const Query& q : Queries(true)) {
        // A pair that the colour set does not report gets no entry, which leaves it to the rules
        // of Lookup.
        if (colours.ColorExist(q.item, q.attr))
            colourMap[q.item][q.attr] = colours.GetColor(q.item, q.attr);
    }
    for (const Query& q : Queries(false))
        sizeMap[q.item][q.attr] = sizes.GetSize(q.item, q.attr);
    const auto& colourQueries = Queries(true);
    const auto& sizeQueries = Queries(false);
    // The answer of Lookup for a colour found neither under its item nor under "Default"; sizes
    // use 0.
    const tk::CColor white = tk::CColor::White(1);
    for (auto _ : state) {
        double fSum = 0;
        for (int i = 0; i < kLookups / 2; ++i) {
            const Query& c = colourQueries[static_cast<size_t>(i) % colourQueries.size()];
            fSum += Lookup(colourMap, c, white).r;
            const Query& s = sizeQueries[static_cast<size_t>(i) % sizeQueries.size()];
            fSum += Lookup(sizeMap, s, 0.0);
        }
        benchmark::DoNotOptimize(fSum);
    }
}
BENCHMARK(BM_SkinLookups_Ref)->Unit(benchmark::kMillisecond);

void BM_SkinLoad_Ours(benchmark::State& state) {
    Home();
    for (auto _ : state) {
        // New sets in each iteration, so that loading is repeated and not served by objects from
        // the iteration before. The two values read afterwards keep the work in use.
        QimColorSet colours;
        QimSizeSet sizes;
        benchmark::DoNotOptimize(colours.SchemeCount());
        benchmark::DoNotOptimize(sizes.GetFontScale());
    }
}
BENCHMARK(BM_SkinLoad_Ours)->Unit(benchmark::kMillisecond);

// The listed properties of every grandchild, as the anchor reads them.
size_t ReadWithLibxml(const std::string& path, const char* pszXPath,
                      const std::vector<const char*>& props) {
    size_t nBytes = 0;
    ForEachGrandchild(path, pszXPath, [&](xmlNodePtr, xmlNodePtr pNode) {
        // xmlGetProp returns a copy for each property, or null where the element lacks it, which
        // adds nothing to the sum.
        for (const char* pszProp : props) {
            xmlChar* pValue = xmlGetProp(pNode, BAD_CAST pszProp);
            if (pValue != nullptr) nBytes += xmlStrlen(pValue);
            xmlFree(pValue);
        }
    });
    return nBytes;
}

void BM_SkinLoad_Ref(benchmark::State& state) {
    const std::string& home = Home();
    // The properties asked of each element in the colour files, and below those for the size file.
    // An iteration parses three files: both colour files and the size file.
    const std::vector<const char*> colourProps = {"name", "R", "G", "B", "Opacity"};
    const std::vector<const char*> sizeProps = {
        "name", "Ivalue", "Ivalue0", "Ivalue1", "Ivalue2", "Ivalue3", "Ivalue4", "Ivalue5", "Bold"};
    for (auto _ : state) {
        size_t nBytes = 0;
        for (const char* pszFile : kColourFiles)
            nBytes += ReadWithLibxml(home + pszFile, "/Nodes", colourProps);
        nBytes += ReadWithLibxml(home + kSizeFile, "/Root/Nodes", sizeProps);
        benchmark::DoNotOptimize(nBytes);
    }
}
BENCHMARK(BM_SkinLoad_Ref)->Unit(benchmark::kMillisecond);

// The skin rows of the manifest (group and name).
const std::vector<ArtworkRow>& SkinRows() {
    static const std::vector<ArtworkRow> s_rows = [] {
        std::vector<ArtworkRow> rows, skin;
        std::string error;
        // There is no benchmark state here to report to, so an unreadable manifest prints its
        // error and ends the program.
        if (!ReadArtworkManifest(QIM_ARTWORK_MANIFEST, &rows, &error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            std::abort();
        }
        for (const ArtworkRow& row : rows) {
            // Rows for the application and rows whose group is "-" are left out; the rest have a
            // group that serves as a folder name in the reference's path.
            if (!row.IsApp() && row.group != "-") skin.push_back(row);
        }
        return skin;
    }();
    return s_rows;
}

void BM_SkinImages_Ours(benchmark::State& state) {
    Home();
    const auto& rows = SkinRows();
    for (auto _ : state) {
        int nPixels = 0;
        for (const ArtworkRow& row : rows) {
            tk::TRef<tk::CImage> image = QimSkinImages::GetQimSkinImg2(row.group, row.name);
            // A missing image marks the run as failed and counts as zero pixels, so the null
            // reference is not followed.
            if (!image) state.SkipWithError(("no image " + row.name).c_str());
            nPixels += image ? image->PixelWidth() : 0;
        }
        benchmark::DoNotOptimize(nPixels);
    }
}
BENCHMARK(BM_SkinImages_Ours)->Unit(benchmark::kMicrosecond);

void BM_SkinImages_Ref(benchmark::State& state) {
    // The paths are put together before the loop, so the reference times reading the files and not
    // building their names.
    const std::string folder = Home() + "skin/black/";
    std::vector<std::string> paths;
    for (const ArtworkRow& row : SkinRows())
        paths.push_back(folder + row.group + "/" + row.name + "@2x.png");
    for (auto _ : state) {
        int nPixels = 0;
        for (const std::string& path : paths) {
            // cairo returns a surface object even when the file cannot be read, so failure shows
            // in its status and not as null. Such a surface has width 0 and is still destroyed
            // like the others.
            cairo_surface_t* pSurface = cairo_image_surface_create_from_png(path.c_str());
            if (cairo_surface_status(pSurface) != CAIRO_STATUS_SUCCESS)
                state.SkipWithError(("no image " + path).c_str());
            nPixels += cairo_image_surface_get_width(pSurface);
            cairo_surface_destroy(pSurface);
        }
        benchmark::DoNotOptimize(nPixels);
    }
}
BENCHMARK(BM_SkinImages_Ref)->Unit(benchmark::kMicrosecond);

}  // namespace
