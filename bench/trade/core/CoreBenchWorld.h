// What the trade core's benchmarks share: the main loop and thread of the
// run, the fake text measurer (the parser's column widths measure through
// it on both sides), and a scratch home holding the shipped market rules
// and a generated broker file, with one core loaded from it.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "bench/trade/login/BenchMainLoop.h"
#include "platform/ui/FakeTextMeasurer.h"
#include "platform/ui/TextMeasurer.h"
#include "trade/core/QimJyCoreV2.h"

#ifndef QIM_SOURCE_ROOT
#error "QIM_SOURCE_ROOT names the source tree"
#endif

namespace corebench {

constexpr int kBrokers = 150;

inline std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// A broker file of n brokers, each with two login modes, three branches, a
// branch map with two ranges, a security mode and an agreement.
inline std::string BrokerFile(int nBrokers) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Root>";
    for (int c = 0; c < 2; ++c) {
        xml += "<Classification Name=\"c" + std::to_string(c) + "\">";
        for (int i = c; i < nBrokers; i += 2) {
            const std::string id = std::to_string(1000 + i);
            xml +=
                "<ITEM QsTag=\"t" + id + "\" ClassificationName=\"券商" + id + "\" QsId=\"" + id +
                "\" JyFlag=\"3\" QsJc=\"Q" + id + "\" QsBs=\"B" + id +
                "\" PtjySite=\"700\" XyjySite=\"701\" GgjySite=\"\" QhjySite=\"\" "
                "QqjySite=\"\" MnjySite=\"\">"
                "<LoginMode><ITEM AccountType=\"8\" Prompt=\"资金账号\" HostType=\"0,1\"/>"
                "<ITEM AccountType=\"9\" Prompt=\"客户号\" HostType=\"0,1\"/></LoginMode>"
                "<Branch><ITEM HostType=\"0\" ID=\"7\" Name=\"营业部甲\"/>"
                "<ITEM HostType=\"1\" ID=\"8\" Name=\"营业部乙\"/>"
                "<ITEM HostType=\"1\" ID=\"9\" Name=\"营业部丙\"/></Branch>"
                "<BranchMap MAXACCOUNTLEN=\"12\" MUSTACCOUNTLEN=\"0\" HEADLEN=\"3\"><yybs>"
                "<ITEM ID=\"7\" Prefix=\"100-199;200-299;\"/><ITEM ID=\"8\" Prefix=\"300-399;\"/>"
                "</yybs></BranchMap>"
                "<SecurityMode><ITEM SecurityType=\"0\" Prompt=\"验 证 码\"/></SecurityMode>"
                "<Dlxy><ITEM UpdateDate=\"20261201\" Url=\"http://127.0.0.1/x\" Name=\"协议\" "
                "ID=\"SQS\"/></Dlxy></ITEM>";
        }
        xml += "</Classification>";
    }
    return xml + "</Root>\n";
}

// The run's world, made once: the main loop, the measurer, the scratch home
// and a core that has loaded the shipped market rules and the broker file.
struct World {
    World() {
        BenchMainLoop();
        tk::SetTextMeasurer(&measurer);
        char szDir[] = "/tmp/qim-tradecore-bench.XXXXXX";
        if (mkdtemp(szDir) == nullptr) std::abort();
        folder = std::string(szDir) + "/";
        home = folder + "home/";
        std::filesystem::create_directories(home + "jycfg");
        std::filesystem::create_directories(folder + "docs");
        std::ofstream(home + "jycfg/scinfo2.ini", std::ios::binary)
            << ReadText(QIM_SOURCE_ROOT "/resources/home/jycfg/scinfo2.ini");
        std::ofstream(home + "jycfg/eTrade.xml", std::ios::binary) << BrokerFile(kBrokers);
        core = std::make_unique<QimJyCoreV2>(QimJyCoreV2::Folders{home, folder + "docs/"});
        if (!core->LoadSCinfoFile() || !core->LoadTradeXMLFile() ||
            core->GetAllQsNum() != static_cast<uint64_t>(kBrokers)) {
            std::fprintf(stderr, "the bench home did not load\n");
            std::abort();
        }
    }
    ~World() {
        core.reset();
        tk::SetTextMeasurer(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }

    tk::CFakeTextMeasurer measurer;
    std::string folder, home;
    std::unique_ptr<QimJyCoreV2> core;
};

inline World& TheWorld() {
    static World* s_pWorld = new World;  // lives for the run
    return *s_pWorld;
}

}  // namespace corebench
