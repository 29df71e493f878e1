// Arbitrary bytes as the indicator configuration's files: the input is
// written both as the saved parameters and as the user's defaults, the
// configuration is loaded with the real formula engine, and a record saved
// back must reload with the parameters it was saved with.
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "base/clib/GlobalDirs.h"
#include "formula/MainCalcInterface.h"
#include "fuzz/FuzzFiles.h"
#include "ui/config/ZbxxInfo.h"

namespace {

// A scratch data root for the process with the unpack folder in it, made
// once and removed at exit; "" when it cannot be made.
const std::string& Root() {
    static const std::string root = qimfuzz::MakeScratchFolder();
    static const bool bMade = [] {
        if (root.empty()) return false;
        clibSetDataRoot(root.c_str());
        const std::string path = ZbxxInfo::ParamFilePath();
        std::error_code ec;
        std::filesystem::create_directories(path.substr(0, path.rfind('/')), ec);
        return !ec;
    }();
    static const std::string none;
    return bMade ? root : none;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 16) || Root().empty()) return 0;
    static CMainCalcInterface calc;
    const std::string paramPath = ZbxxInfo::ParamFilePath();
    if (!qimfuzz::WriteInput(paramPath, data, size) ||
        !qimfuzz::WriteInput(ZbxxInfo::TypeFilePath(), data, size))
        return 0;

    ZbxxInfo info;
    if (!info.loadZbxxFromFile(&calc)) __builtin_trap();
    if (info.zbmxs()->size() != static_cast<size_t>(calc.GetFormulaCount(0))) __builtin_trap();
    if (!info.paramdicts().IsDictionary() || !info.zbtypeDicts().IsDictionary()) __builtin_trap();
    (void)info.GetFxtFtCyZb("");
    (void)info.GetFxtZtZb_Def("BREED_SZSH");

    // The last formula with parameters, saved back with whole values.
    std::shared_ptr<Zbxxmx> pRecord;
    for (const auto& p : *info.zbmxs())
        if (!p->nParamarr.empty()) pRecord = std::make_shared<Zbxxmx>(*p);
    if (!pRecord) __builtin_trap();
    for (size_t i = 0; i < pRecord->nParamarr.size(); ++i)
        pRecord->nParamarr[i] = pRecord->GetParam(static_cast<int32_t>(i));
    if (!info.SetZbmx(pRecord)) return 0;
    ZbxxInfo again;
    if (!again.loadZbxxFromFile(&calc)) __builtin_trap();
    const auto pBack = again.getZbmxfromZbType(pRecord->nzbType);
    if (!pBack || pBack->nParamarr != pRecord->nParamarr) __builtin_trap();
    return 0;
}
