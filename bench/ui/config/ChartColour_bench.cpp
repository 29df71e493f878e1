// Chart colour data at a scheme switch: ReinitWithBackColor reading the
// shipped chart colour file and the light scheme's colour file, against
// libxml2 parsing the same two files and reading every attribute of every
// element with xmlGetProp. Both sides read the files from disk each time.
#include <benchmark/benchmark.h>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "bench/support/ScratchHome.h"
#include "ui/config/ConfigValues.h"
#include "ui/config/EQimGetData.h"

namespace {

const std::string kHome = std::string(QIM_SOURCE_ROOT) + "/resources/home/";

// Points the data folder at the shipped home folder while the object is
// made and reloaded; the environment is put back afterwards.
class ShippedHome {
public:
    ShippedHome() {
        const std::string data = std::string(BenchScratchHome()) + "chart-data";
        std::error_code error;
        std::filesystem::create_directories(data + "/qim", error);
        std::filesystem::create_directory_symlink(std::string(QIM_SOURCE_ROOT) + "/resources/home",
                                                  data + "/qim/home", error);
        const char* psz = getenv("XDG_DATA_HOME");
        if (psz != nullptr) m_saved = psz;
        setenv("XDG_DATA_HOME", data.c_str(), 1);
    }
    ~ShippedHome() {
        if (m_saved) {
            setenv("XDG_DATA_HOME", m_saved->c_str(), 1);
        } else {
            unsetenv("XDG_DATA_HOME");
        }
    }

private:
    std::optional<std::string> m_saved;
};

void BM_ChartColourReinit_Ours(benchmark::State& state) {
    ShippedHome home;
    EQimGetData data;
    for (auto _ : state) {
        data.ReinitWithBackColor(255, 255, 255);
        benchmark::DoNotOptimize(data.Colorcfg().HQ_KPCOLOR);
    }
}
BENCHMARK(BM_ChartColourReinit_Ours)->Unit(benchmark::kMicrosecond);

size_t ReadEveryAttribute(xmlNode* pNode) {
    size_t nLength = 0;
    for (; pNode != nullptr; pNode = pNode->next) {
        if (pNode->type != XML_ELEMENT_NODE) continue;
        for (xmlAttr* pAttr = pNode->properties; pAttr != nullptr; pAttr = pAttr->next) {
            xmlChar* pValue = xmlGetProp(pNode, pAttr->name);
            if (pValue != nullptr) nLength += xmlStrlen(pValue);
            xmlFree(pValue);
        }
        nLength += ReadEveryAttribute(pNode->children);
    }
    return nLength;
}

void BM_ChartColourReinit_Ref(benchmark::State& state) {
    const std::string paths[] = {kHome + "config/colorset.xml", kHome + "skin/white/color_set.xml"};
    for (auto _ : state) {
        size_t nLength = 0;
        for (const std::string& path : paths) {
            const std::optional<std::string> text = qimcfg::ReadFileText(path);
            if (!text) continue;
            xmlDoc* pDoc = xmlReadMemory(text->data(), static_cast<int>(text->size()), nullptr,
                                         "UTF-8", XML_PARSE_NONET);
            if (pDoc == nullptr) continue;
            nLength += ReadEveryAttribute(xmlDocGetRootElement(pDoc));
            xmlFreeDoc(pDoc);
        }
        benchmark::DoNotOptimize(nLength);
    }
}
BENCHMARK(BM_ChartColourReinit_Ref)->Unit(benchmark::kMicrosecond);

}  // namespace
