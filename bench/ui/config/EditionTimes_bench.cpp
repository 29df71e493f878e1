// Start-up loading of the edition settings and the trading-time tables from
// the shipped files, beside libxml2 reading the same files. Edition
// settings: both property lists read from disk, parsed with xmlReadMemory
// and walked once, every element's content read. Trading times: the season
// file parsed and its attributes read with xmlGetProp, and the times file
// read and cut into lines and comma fields with each time field made an
// integer.
#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <stdlib.h>

#include <cstdlib>
#include <string>

#include "tests/support/ScratchHome.h"
#include "ui/config/ConfigValues.h"
#include "ui/config/ControllerCustomSetting.h"
#include "ui/config/timecfgInfo.h"
#include "ui/util/QimUtil.h"

namespace {

const std::string kShipped = std::string(QIM_SOURCE_ROOT) + "/resources/home/";

// A scratch home holding the shipped files and a user file; the keychain
// stays in the scratch folder's file store.
class BenchHome {
public:
    // m_home is constructed before this body runs, so the paths asked for here are resolved with
    // the scratch home in place. The folders are created before the files are copied into them.
    BenchHome() {
        m_home.Unset("DBUS_SESSION_BUS_ADDRESS");
        const std::string home = QimUtil::GetHomePath();
        QimUtil::CreatePath(home + "syscfg");
        QimUtil::CreatePath(home + "config");
        QimUtil::CreatePath(QimUtil::GetAppDocumentsPath());
        Copy(kShipped + "controllercustomsetting.plist",
             ControllerCustomSetting::EditionFilePath());
        Copy(kShipped + "syscfg/timecfg.ini", timecfgInfo::TimeCfgPath());
        Copy(kShipped + "config/mgrule.xml", timecfgInfo::RulePath());
        // The user file is made from a setting's own dictionary, so it has the form that the class
        // itself produces.
        ControllerCustomSetting setting;
        setting.setBindphone(std::string("13900000000"));
        setting.setZxgSyncTime(std::string("20261215"));
        qimcfg::WritePlistFile(ControllerCustomSetting::UserFilePath(), setting.UserDictionary());
    }

private:
    static void Copy(const std::string& from, const std::string& to) {
        ScratchDir::Write(to, ScratchDir::Read(from));
    }
    ScratchHome m_home;
};

// Adds up the content length in bytes of every element among these siblings and below them.
// xmlNodeGetContent joins the text of all descendants, so nested text counts once per enclosing
// element: for <dict><key>ab</key></dict> the result is 2 for dict plus 2 for key, 4 in all.
size_t WalkContents(xmlNodePtr pNode) {
    size_t n = 0;
    for (xmlNodePtr p = pNode; p != nullptr; p = p->next) {
        if (p->type != XML_ELEMENT_NODE) continue;
        xmlChar* pszText = xmlNodeGetContent(p);
        if (pszText != nullptr) n += xmlStrlen(pszText);
        // The content is a fresh allocation that belongs to the caller, so it is released for each
        // element.
        xmlFree(pszText);
        n += WalkContents(p->children);
    }
    return n;
}

// Returns the total from WalkContents, or 0 when the file cannot be read or parsed.
// XML_PARSE_NONET keeps the parser off the network.
size_t ParseAndWalk(const std::string& path) {
    const std::optional<std::string> text = qimcfg::ReadFileText(path);
    if (!text) return 0;
    xmlDocPtr pDoc = xmlReadMemory(text->data(), static_cast<int>(text->size()), nullptr, nullptr,
                                   XML_PARSE_NONET);
    if (pDoc == nullptr) return 0;
    const size_t n = WalkContents(xmlDocGetRootElement(pDoc));
    xmlFreeDoc(pDoc);
    return n;
}

void BM_EditionLoad_Ours(benchmark::State& state) {
    BenchHome home;
    for (auto _ : state) {
        // A new object in each iteration makes every load start from nothing; its construction and
        // destruction are timed as well.
        ControllerCustomSetting setting;
        setting.initialize();
        benchmark::DoNotOptimize(setting.zdzqDataArray());
    }
}
BENCHMARK(BM_EditionLoad_Ours);

void BM_EditionLoad_Ref(benchmark::State& state) {
    BenchHome home;
    // The paths are taken after BenchHome is made, because they depend on its home, and before the
    // loop, so that looking them up is not timed.
    const std::string edition = ControllerCustomSetting::EditionFilePath();
    const std::string user = ControllerCustomSetting::UserFilePath();
    for (auto _ : state) {
        size_t n = ParseAndWalk(edition);
        n += ParseAndWalk(user);
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_EditionLoad_Ref);

void BM_TradingTimesLoad_Ours(benchmark::State& state) {
    BenchHome home;
    for (auto _ : state) {
        // Made anew so that no iteration finds tables loaded by the one before.
        timecfgInfo info;
        info.loadTimeCfgFromFile();
        benchmark::DoNotOptimize(info.timecfgs()->size());
    }
}
BENCHMARK(BM_TradingTimesLoad_Ours);

void BM_TradingTimesLoad_Ref(benchmark::State& state) {
    BenchHome home;
    const std::string rule = timecfgInfo::RulePath();
    const std::string times = timecfgInfo::TimeCfgPath();
    for (auto _ : state) {
        long nSum = 0;
        const std::optional<std::string> xml = qimcfg::ReadFileText(rule);
        xmlDocPtr pDoc = xmlReadMemory(xml->data(), static_cast<int>(xml->size()), nullptr, nullptr,
                                       XML_PARSE_NONET);
        // Looks only at direct children of the root. Whitespace between elements shows up as text
        // nodes, which are skipped.
        for (xmlNodePtr p = xmlDocGetRootElement(pDoc)->children; p != nullptr; p = p->next) {
            if (p->type != XML_ELEMENT_NODE) continue;
            for (const char* pszName : {"winter", "summer"}) {
                xmlChar* psz = xmlGetProp(p, reinterpret_cast<const xmlChar*>(pszName));
                // xmlGetProp gives null for an absent attribute, which then adds nothing to the
                // sum.
                if (psz != nullptr) nSum += std::atol(reinterpret_cast<const char*>(psz));
                xmlFree(psz);
            }
        }
        xmlFreeDoc(pDoc);
        const std::optional<std::string> text = qimcfg::ReadFileText(times);
        size_t nStart = 0;
        while (nStart < text->size()) {
            size_t nEnd = text->find('\n', nStart);
            // The last line may lack a newline. It then ends at the end of the text, and nStart
            // moves past the size, which stops the loop.
            if (nEnd == std::string::npos) nEnd = text->size();
            const std::string line = text->substr(nStart, nEnd - nStart);
            size_t nField = 0;
            // The test is <= so that an empty field after a trailing comma is still visited; an
            // empty line counts as one empty field.
            for (size_t i = 0; i <= line.size(); ++nField) {
                size_t j = line.find(',', i);
                if (j == std::string::npos) j = line.size();
                // The first two fields are passed over. atol stops at the comma, so no field has
                // to be copied out: for "x,y,930,1130" i takes the values 0, 2, 4 and 8, and 930 +
                // 1130 = 2060 is added.
                if (nField >= 2) nSum += std::atol(line.c_str() + i);
                i = j + 1;
            }
            nStart = nEnd + 1;
        }
        // Using the sum keeps the compiler from dropping the conversions.
        benchmark::DoNotOptimize(nSum);
    }
}
BENCHMARK(BM_TradingTimesLoad_Ref);

}  // namespace
