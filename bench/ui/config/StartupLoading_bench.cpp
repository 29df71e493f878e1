// Start-up loading: the configuration objects that the interface makes
// while it starts, each loading its files from a scratch data folder,
// against libxml2 reading the same files from disk (xmlReadMemory, then one
// walk over the document reading every attribute with xmlGetProp and the
// text of every element that holds only text, which is where a property
// list keeps its values). The trading times' INI file is read and cut into
// lines and comma fields, each field made a number. Each side reads each
// file as often as our objects do.
//
// Two sets of files: the shipped ones, and the shipped ones with the size
// set replaced by one that gives every size-set key of the metric table and
// the interface configuration by one of 5,000 items. Each set is one case,
// made of parts that are also timed on their own, so a ratio beyond the
// goal points at the object behind it.
#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "ui/config/ColourInfo.h"
#include "ui/config/ConfigValues.h"
#include "ui/config/ControllerCustomSetting.h"
#include "ui/config/CustomSetting.h"
#include "ui/config/FrameConfigInfo.h"
#include "ui/config/PositionInfo.h"
#include "ui/config/timecfgInfo.h"
#include "ui/util/QimUtil.h"

namespace {

namespace fs = std::filesystem;

const std::string kSourceRoot = QIM_SOURCE_ROOT;

// One object's loading: what our side does, and the files that it reads,
// in order (each path asked for once the data folder is in use).
struct LoaderPart {
    const char* name;
    std::function<void()> load;
    std::vector<std::function<std::string()>> files;
};

std::function<std::string()> Home(std::string name) {
    return [name] { return QimUtil::GetHomePath() + name; };
}
std::function<std::string()> Resource(std::string name) {
    return [name] { return QimUtil::GetResourcePath() + name; };
}

std::vector<LoaderPart> LoaderParts() {
    return {
        {"FrameConfigInfo",
         [] {
             FrameConfigInfo info;
             info.initialize();
             benchmark::DoNotOptimize(info.GetUIItem("ZXG"));
         },
         {Home("syscfg/UIConfig.xml")}},
        {"CustomSetting",
         [] { benchmark::DoNotOptimize(std::make_unique<CustomSetting>()); },
         {Home("config/zstoolbar.xml"), Home("user/customsetting.plist"),
          [] { return CustomSetting::SavedFilePath(); }}},
        {"ControllerCustomSetting",
         [] {
             ControllerCustomSetting setting;
             setting.initialize();
             benchmark::DoNotOptimize(setting.zdzqDataArray());
         },
         {[] { return ControllerCustomSetting::EditionFilePath(); },
          [] { return ControllerCustomSetting::UserFilePath(); }}},
        {"PositionInfo",
         [] { benchmark::DoNotOptimize(std::make_unique<PositionInfo>()); },
         {Home("syscfg/posinfo_6p.dict"), Home("syscfg/size_set.xml")}},
        // The white table as made, and the black one as the scheme switch
        // makes it (made white first, then switched).
        {"ColourInfo",
         [] {
             auto white = std::make_unique<ColourInfo>();
             auto black = std::make_unique<ColourInfo>();
             black->fillScehme("colourInfo_black");
             black->FillColorSet("black");
             benchmark::DoNotOptimize(white);
             benchmark::DoNotOptimize(black);
         },
         {Resource("colourInfo.dict"), Home("skin/white/color_set.xml"),
          Resource("colourInfo.dict"), Home("skin/white/color_set.xml"),
          Resource("colourInfo_black.dict"), Home("skin/black/color_set.xml")}},
        {"timecfgInfo",
         [] {
             timecfgInfo info;
             info.loadTimeCfgFromFile();
             benchmark::DoNotOptimize(info.timecfgs());
         },
         {[] { return timecfgInfo::RulePath(); }, [] { return timecfgInfo::TimeCfgPath(); }}},
    };
}

// A scratch data folder holding a copy of the shipped home folder and a
// saved user settings file; removed when the program ends.
class DataSet {
public:
    explicit DataSet(bool bScaled) {
        const char* pszTmp = getenv("TMPDIR");
        std::string pattern = std::string(pszTmp != nullptr && *pszTmp != '\0' ? pszTmp : "/tmp") +
                              "/startup_loading_bench.XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) abort();
        m_root = pattern + "/";
        fs::create_directories(m_root + "qim/home");
        fs::copy(kSourceRoot + "/resources/home", m_root + "qim/home", fs::copy_options::recursive);
        fs::create_directories(m_root + "home");
        fs::create_directories(m_root + "config");
        if (bScaled) {
            WriteFullSizeSet(m_root + "qim/home/syscfg/size_set.xml");
            WriteLargeConfig(m_root + "qim/home/syscfg/UIConfig.xml");
        }
        Use();
        // The saved files, as a returning user has them.
        CustomSetting().flush();
        QimUtil::CreatePath(QimUtil::GetAppDocumentsPath());
        ControllerCustomSetting setting;
        setting.setBindphone(std::string("13900000000"));
        setting.setZxgSyncTime(std::string("20261215"));
        qimcfg::WritePlistFile(ControllerCustomSetting::UserFilePath(), setting.UserDictionary());
    }
    ~DataSet() {
        std::error_code error;
        fs::remove_all(m_root, error);
    }
    DataSet(const DataSet&) = delete;
    DataSet& operator=(const DataSet&) = delete;

    // Every folder the objects read or write lies below the scratch folder;
    // the keychain keeps to its file store there.
    void Use() const {
        setenv("HOME", (m_root + "home").c_str(), 1);
        setenv("XDG_DATA_HOME", m_root.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (m_root + "config").c_str(), 1);
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
        setenv("QIM_RESOURCE_DIR", (kSourceRoot + "/resources/bundle/").c_str(), 1);
    }

private:
    // A node for every size-set key of the table (a font's node gives its
    // bold flag too), each with a value that scales.
    static void WriteFullSizeSet(const std::string& path) {
        std::string groups;
        std::string current;
        int nKeys = 0;
        int nMetrics = 0;
        for (const PositionMetricInfo& m : PositionMetricTable()) {
            if (m.group.empty() || m.kind == PositionKind::kBoldFlag) continue;
            if (m.group != current) {
                if (!current.empty()) groups += "    </" + current + ">\n";
                current = std::string(m.group);
                groups += "    <" + current + ">\n";
            }
            ++nKeys;
            nMetrics += m.kind == PositionKind::kFont ? 2 : 1;  // a font and its bold flag
            groups += "      <Node name=\"" + std::string(m.node) + "\" Ivalue=\"" +
                      std::to_string(8 + nKeys % 20) + "\" IFem=\"1\"" +
                      (m.kind == PositionKind::kFont ? " Bold=\"" + std::to_string(nKeys % 2) + "\""
                                                     : std::string()) +
                      "/>\n";
        }
        if (!current.empty()) groups += "    </" + current + ">\n";
        std::ofstream(path, std::ios::binary)
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Root>\n  <Rate>\n    <IOS>\n"
               "      <Font em3=\"1.1\"/>\n      <Size em3=\"1.2\"/>\n      <ImgSize em3=\"1\"/>\n"
               "    </IOS>\n  </Rate>\n  <Nodes>\n"
            << groups << "  </Nodes>\n</Root>\n";
        std::fprintf(stderr, "scaled size set: %d nodes giving %d metrics\n", nKeys, nMetrics);
    }

    // 50 frame items, each with 9 children of 10 grandchildren: 5,000
    // items with the attributes a page's item carries.
    static void WriteLargeConfig(const std::string& path) {
        std::string xml =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Root>\n  <UI>\n    <Nav>\n"
            "      <Frame FirstItem=\"I0\">\n";
        int n = 0;
        auto open = [&] {
            const std::string num = std::to_string(n++);
            xml += "<Item ID=\"I" + num + "\" RunTag=\"R" + num + "\" Title=\"t" + num +
                   "\" Type=\"HQGG\" RunParam=\"a:1;b:" + num + "\">";
        };
        for (int t = 0; t < 50; ++t) {
            open();
            for (int c = 0; c < 9; ++c) {
                open();
                for (int g = 0; g < 10; ++g) {
                    open();
                    xml += "</Item>";
                }
                xml += "</Item>\n";
            }
            xml += "</Item>\n";
        }
        xml +=
            "      </Frame>\n    </Nav>\n    <Skin initSkin=\"black\">\n"
            "      <Item ID=\"white\" Title=\"white\"/>\n      <Item ID=\"black\" "
            "Title=\"black\"/>\n    </Skin>\n  </UI>\n</Root>\n";
        std::ofstream(path, std::ios::binary) << xml;
        std::fprintf(stderr, "large interface configuration: %d items\n", n);
    }

    std::string m_root;
};

const DataSet& Files(bool bScaled) {
    static const DataSet s_shipped(false);
    static const DataSet s_scaled(true);
    return bScaled ? s_scaled : s_shipped;
}

// The anchor's walk: every attribute through xmlGetProp, and the text of
// elements that hold only text.
size_t Walk(xmlNodePtr pNode) {
    size_t nBytes = 0;
    for (; pNode != nullptr; pNode = pNode->next) {
        if (pNode->type != XML_ELEMENT_NODE) continue;
        for (xmlAttrPtr pAttr = pNode->properties; pAttr != nullptr; pAttr = pAttr->next) {
            xmlChar* pValue = xmlGetProp(pNode, pAttr->name);
            if (pValue != nullptr) nBytes += xmlStrlen(pValue);
            xmlFree(pValue);
        }
        xmlNodePtr pChild = pNode->children;
        if (pChild != nullptr && pChild->type == XML_TEXT_NODE && pChild->next == nullptr) {
            xmlChar* pText = xmlNodeGetContent(pNode);
            if (pText != nullptr) nBytes += xmlStrlen(pText);
            xmlFree(pText);
        } else {
            nBytes += Walk(pChild);
        }
    }
    return nBytes;
}

// The INI file's lines cut at commas, each field made a number.
size_t CutLines(const std::string& text) {
    size_t nFields = 0;
    long nSum = 0;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        for (size_t field = at; field < end;) {
            size_t comma = text.find(',', field);
            if (comma == std::string::npos || comma > end) comma = end;
            nSum += std::strtol(text.c_str() + field, nullptr, 10);
            ++nFields;
            field = comma + 1;
        }
        at = end + 1;
    }
    benchmark::DoNotOptimize(nSum);
    return nFields;
}

// Reads the file whole, as our side does, parses it with the options of
// the project's XML layer (no entities, no network) and walks it.
size_t ParseAndWalk(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (path.ends_with(".ini")) return CutLines(text);
    xmlDocPtr pDoc = xmlReadMemory(text.data(), int(text.size()), path.c_str(), nullptr,
                                   XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (pDoc == nullptr) return 0;
    const size_t nBytes = Walk(xmlDocGetRootElement(pDoc));
    xmlFreeDoc(pDoc);
    return nBytes;
}

void RunOurs(benchmark::State& state, bool bScaled, const std::vector<LoaderPart>& parts) {
    Files(bScaled).Use();
    for (auto _ : state)
        for (const LoaderPart& part : parts)
            part.load();
}

void RunRef(benchmark::State& state, bool bScaled, const std::vector<LoaderPart>& parts) {
    const DataSet& files = Files(bScaled);
    files.Use();
    std::vector<std::string> paths;
    for (const LoaderPart& part : parts)
        for (const auto& file : part.files)
            paths.push_back(file());
    for (const std::string& path : paths)
        if (ParseAndWalk(path) == 0) state.SkipWithError(("nothing read from " + path).c_str());
    for (auto _ : state)
        for (const std::string& path : paths)
            benchmark::DoNotOptimize(ParseAndWalk(path));
}

// The whole start-up and each part, for both sets of files.
const bool s_registered = [] {
    xmlInitParser();
    const std::vector<LoaderPart> parts = LoaderParts();
    for (bool bScaled : {false, true}) {
        const std::string suffix = bScaled ? "Scaled" : "Shipped";
        benchmark::RegisterBenchmark(("BM_StartupLoading" + suffix + "_Ours").c_str(),
                                     [=](benchmark::State& s) { RunOurs(s, bScaled, parts); })
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("BM_StartupLoading" + suffix + "_Ref").c_str(),
                                     [=](benchmark::State& s) { RunRef(s, bScaled, parts); })
            ->Unit(benchmark::kMicrosecond);
        for (const LoaderPart& part : parts) {
            const std::vector<LoaderPart> one = {part};
            const std::string name = "BM_Startup" + std::string(part.name) + suffix;
            benchmark::RegisterBenchmark((name + "_Ours").c_str(), [=](benchmark::State& s) {
                RunOurs(s, bScaled, one);
            })->Unit(benchmark::kMicrosecond);
            benchmark::RegisterBenchmark((name + "_Ref").c_str(), [=](benchmark::State& s) {
                RunRef(s, bScaled, one);
            })->Unit(benchmark::kMicrosecond);
        }
    }
    return true;
}();

}  // namespace
