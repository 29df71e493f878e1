// The indicator configuration against direct loops doing the same work:
// loading walks the engine's formulas (the built-in ones and 500 user
// formulas) and reads a saved-parameter file of 2,000 keys, against a loop
// copying the same numbers into vectors and libxml2 parsing the same file;
// saving a record writes that file again, against libxml2's text writer
// writing the same property list and the same durable write.
#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlwriter.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/clib/AtomicFile.h"
#include "base/clib/GlobalDirs.h"
#include "bench/support/PlistAnchor.h"
#include "bench/support/ScratchHome.h"
#include "formula/MainCalcInterface.h"
#include "platform/Value.h"
#include "ui/config/ConfigValues.h"
#include "ui/config/ZbxxInfo.h"
#include "ui/util/QimUtil.h"

using platform::CValue;

namespace {

constexpr int kUserFormulas = 500;
// Four keys for each of the 500 user formulas.
constexpr int kSavedKeys = 2000;

struct Setup {
    Setup() {
        // Comes before the first path is asked for, so that the folder and the parameter file are
        // requested with the scratch root in place.
        clibSetDataRoot(BenchScratchHome());
        QimUtil::CreatePath(QimUtil::GetHomePath() + "config");
        // Static, so that the pointer put into each record stays valid for the whole run.
        static char szText[] = "X:MA(CLOSE,N);";
        for (int i = 0; i < kUserFormulas; ++i) {
            // Made anew and zeroed in each turn, so the fields that are not set below are zero or
            // null.
            tag_INDEXINFO record{};
            std::snprintf(record.acCode, sizeof record.acCode, "U%03d", i);
            std::strcpy(record.acName, "user");
            record.lpszDefTxt = szText;
            record.nParaNum = 1;
            // The name matches the N in the formula text, which takes its period from this
            // parameter.
            std::strcpy(record.aPara[0].acParaName, "N");
            record.aPara[0].nMin = 1;
            record.aPara[0].nMax = 100;
            record.aPara[0].nStep = 1;
            record.aPara[0].nDefault = 5;
            calc.AddUserFormula(&record);
            // Called once for each record, and only after AddUserFormula has been given it.
            FmlReleaseProgram(&record);
        }
        // Keys of user formulas first, so that most formulas read saved values.
        CValue params = CValue::Dictionary();
        for (int i = 0; i < kSavedKeys; ++i) {
            char szKey[32];
            // The remainder picks the formula and the quotient the parameter number, counted from
            // 1. Key 0 is "U000_PARAM1", key 501 is "U001_PARAM2" and key 1999 is "U499_PARAM4",
            // so no key repeats.
            std::snprintf(szKey, sizeof szKey, "U%03d_PARAM%d", i % kUserFormulas,
                          i / kUserFormulas + 1);
            params.Set(szKey, CValue::Text(std::to_string(i)));
        }
        // The saved form is a dictionary whose "zbinfo" entry is an array holding one dictionary
        // of parameters. The reference loops walk and write this same nesting.
        CValue list = CValue::Array();
        list.Append(params);
        CValue root = CValue::Dictionary();
        root.Set("zbinfo", list);
        qimcfg::WritePlistFile(ZbxxInfo::ParamFilePath(), root);
        file = qimcfg::ReadFileText(ZbxxInfo::ParamFilePath()).value_or("");
    }
    CMainCalcInterface calc;
    std::string file;
};

// Built on the first call, before the caller's timed loop. The benchmarks share the engine and the
// parameter file on disk.
Setup& Shared() {
    static Setup setup;
    return setup;
}

void BM_ZbxxLoad_Ours(benchmark::State& state) {
    Setup& setup = Shared();
    for (auto _ : state) {
        // A new object in each iteration, so that every load starts from nothing; its construction
        // and destruction are timed too.
        ZbxxInfo info;
        info.loadZbxxFromFile(&setup.calc);
        benchmark::DoNotOptimize(info.zbmxs()->size());
    }
}
BENCHMARK(BM_ZbxxLoad_Ours)->Unit(benchmark::kMillisecond);

void BM_ZbxxLoad_Ref(benchmark::State& state) {
    Setup& setup = Shared();
    for (auto _ : state) {
        std::string file = qimcfg::ReadFileText(ZbxxInfo::ParamFilePath()).value_or("");
        xmlDocPtr doc = xmlReadMemory(file.data(), static_cast<int>(file.size()), nullptr, nullptr,
                                      XML_PARSE_NONET);
        std::vector<std::pair<std::string, std::string>> entries;
        // plist > dict > array > dict: its key and string children.
        xmlNodePtr inner = xmlDocGetRootElement(doc)->children;
        // Whitespace between elements is kept as text nodes, so the first element has to be looked
        // for.
        while (inner && inner->type != XML_ELEMENT_NODE)
            inner = inner->next;
        for (xmlNodePtr p = inner->children; p; p = p->next) {
            // Passes over the "zbinfo" key element and stops only at the array that follows it.
            if (p->type != XML_ELEMENT_NODE || std::strcmp((const char*)p->name, "array") != 0)
                continue;
            for (xmlNodePtr d = p->children; d; d = d->next) {
                if (d->type != XML_ELEMENT_NODE) continue;
                // Holds a copy of the latest key until its value element arrives, so the libxml2
                // text can be freed in every turn, for keys and values alike.
                std::string key;
                for (xmlNodePtr e = d->children; e; e = e->next) {
                    if (e->type != XML_ELEMENT_NODE) continue;
                    xmlChar* text = xmlNodeGetContent(e);
                    if (std::strcmp((const char*)e->name, "key") == 0) {
                        key = (const char*)text;
                    } else {
                        entries.emplace_back(key, (const char*)text);
                    }
                    xmlFree(text);
                }
                // Leaves after the first dictionary, since the array was written with just one.
                break;
            }
        }
        xmlFreeDoc(doc);
        const int n = setup.calc.GetFormulaCount(0);
        std::vector<std::vector<float>> values(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            const tag_INDEXINFO* f = setup.calc.GetFormulaAt(0, i);
            // nParaNum says how many elements of aPara are in use. A user formula has one and adds
            // three numbers: 5, 100 and 1.
            for (int j = 0; j < f->nParaNum; ++j) {
                values[i].push_back(f->aPara[j].nDefault);
                values[i].push_back(f->aPara[j].nMax);
                values[i].push_back(f->aPara[j].nMin);
            }
        }
        // Using both sizes keeps the compiler from treating the parsed entries and copied numbers
        // as unused.
        benchmark::DoNotOptimize(entries.size() + values.size());
    }
}
BENCHMARK(BM_ZbxxLoad_Ref)->Unit(benchmark::kMillisecond);

void BM_ZbxxSave_Ours(benchmark::State& state) {
    Setup& setup = Shared();
    ZbxxInfo info;
    info.loadZbxxFromFile(&setup.calc);
    // A copy of the last record, so that the first increment does not touch the one in the loaded
    // list. back() needs that list to be non-empty, which the formulas added in Setup are there to
    // provide.
    auto record = std::make_shared<Zbxxmx>(*info.zbmxs()->back());
    for (auto _ : state) {
        // Changes the value in each iteration, so every save is given a record that differs from
        // the one before.
        record->nParamarr[0] += 1;
        if (!info.SetZbmx(record)) state.SkipWithError("write failed");
    }
}
BENCHMARK(BM_ZbxxSave_Ours)->Unit(benchmark::kMillisecond);

void BM_ZbxxSave_Ref(benchmark::State& state) {
    Setup& setup = Shared();
    ZbxxInfo info;
    info.loadZbxxFromFile(&setup.calc);
    // A reference into info, which therefore has to outlive the loop.
    const CValue& params = info.paramdicts();
    // A separate name, so that this loop leaves the parameter file used by the other benchmarks
    // alone.
    const std::string path = ZbxxInfo::ParamFilePath() + ".ref";
    for (auto _ : state) {
        xmlBufferPtr buffer = WritePlistAnchor("dict", false, [&](xmlTextWriterPtr writer) {
            xmlTextWriterWriteElement(writer, BAD_CAST "key", BAD_CAST "zbinfo");
            xmlTextWriterStartElement(writer, BAD_CAST "array");
            xmlTextWriterStartElement(writer, BAD_CAST "dict");
            for (size_t i = 0; i < params.Count(); ++i) {
                xmlTextWriterWriteElement(writer, BAD_CAST "key", BAD_CAST params.KeyAt(i).data());
                // The temporary text lives until the end of this full statement, long enough for
                // the writer to take it.
                xmlTextWriterWriteElement(writer, BAD_CAST "string",
                                          BAD_CAST params.ValueAt(i).AsText().c_str());
            }
        });
        CAtomicFile file;
        // Each step runs only if the one before it worked, so a failed or partial write is never
        // committed.
        bool bOk = file.Create(path.c_str(), 0600) &&
                   file.Write(xmlBufferContent(buffer), xmlBufferLength(buffer)) && file.Commit();
        xmlBufferFree(buffer);
        if (!bOk) state.SkipWithError("write failed");
    }
}
BENCHMARK(BM_ZbxxSave_Ref)->Unit(benchmark::kMillisecond);

}  // namespace
