// Upgrade answers: arbitrary bytes read as a file-transfer answer (head and
// block, the block then copied as a package file would take it) and, behind
// the query answer's header line, as the rows of a query answer whose
// server-chosen names and folders go through the path checks. Nothing may
// read outside the answer, and no accepted folder may lie outside the home
// folder.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "SessionManager/HomePath.h"
#include "SessionManager/UpgradeService.h"
#include "tests/data/ix/IXCommonFixtures.h"

using qim::mobile::CUpgradeService;
using qim::mobile::UpgradeAnswerHead;
using qim::mobile::UpgradePkgInfo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    // An exact-size copy, so that a read past the answer is caught.
    std::vector<BYTE> body(pData, pData + nSize);
    const int nLength = static_cast<int>(nSize);
    UpgradeAnswerHead head;
    const BYTE* pBlock = nullptr;
    if (CUpgradeService::ReadTransferAnswer(body.data(), nLength, &head, &pBlock)) {
        std::vector<BYTE> block(static_cast<size_t>(head.nBlock));
        if (head.nBlock > 0) std::memcpy(block.data(), pBlock, block.size());
    }
    // The header line is the query answer's own; reading headers is another
    // target's work.
    const std::string header = HeaderLine(2850, "VersionAdm2:QueryUpgradeInfo");
    std::vector<BYTE> query(header.begin(), header.end());
    query.insert(query.end(), pData, pData + nSize);
    std::vector<UpgradePkgInfo> rows;
    CUpgradeService::ReadQueryAnswer(query.data(), static_cast<int>(query.size()), &rows);
    const std::string home = "/home/u/app/";
    for (const UpgradePkgInfo& pkg : rows) {
        std::string target = CUpgradeService::TargetFolder(home, pkg.strUnZipPath);
        if (!target.empty() && target != home &&
            !qim::mobile::IsPathBelow(target.c_str(), home.c_str()))
            std::abort();
        std::string name = CUpgradeService::LocalName(pkg.strFileName);
        if (!name.empty() && !qim::mobile::IsPlainFileName(name)) std::abort();
    }
    return 0;
}
