// Arbitrary bytes as the feature-flag file "jycfg/QimJyCoreV2.plist" of a
// core's home folder. A file that reads as no dictionary leaves every flag
// at its default; one that does changes only the flags whose keys it holds,
// and the list values it holds are kept as they are and write back the same.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/FuzzFiles.h"
#include "platform/desktop/PropertyList.h"
#include "trade/core/QimJyCoreV2.h"

namespace {

// The scratch home (with "jycfg/") and documents folders of the run.
const QimJyCoreV2::Folders& FlagFolders() {
    static const QimJyCoreV2::Folders s_folders = [] {
        QimJyCoreV2::Folders folders{qimfuzz::MakeScratchFolder(), qimfuzz::MakeScratchFolder()};
        std::error_code error;
        std::filesystem::create_directories(folders.home + "jycfg", error);
        return folders;
    }();
    return s_folders;
}

struct FlagField {
    const char* pszKey;
    uint64_t nValue;
};

// Every number and switch the file may set, by its key.
std::vector<FlagField> FlagFields(const QimJyCoreV2& core) {
    return {{"jyFxcpFlag", core.jyFxcpFlag},
            {"jyHostType", core.jyHostType},
            {"isHideLoginZHLB", core.isHideLoginZHLB},
            {"isDBPSearchShowALL", core.isDBPSearchShowALL},
            {"isDYHzzcx", core.isDYHzzcx},
            {"loginLayoutStyle", core.loginLayoutStyle},
            {"loginInputZHType", core.loginInputZHType},
            {"accountformat_firstshow", core.accountformat_firstshow},
            {"accountformat_starlengh", core.accountformat_starlengh},
            {"segmentshowtable", core.segmentshowtable},
            {"isOtherGDCX", core.isOtherGDCX},
            {"isSJWTKT", core.isSJWTKT},
            {"isDZHYQS", core.isDZHYQS},
            {"isPopJYMMYZ", core.isPopJYMMYZ},
            {"isFxcpJump", core.isFxcpJump},
            {"canSameAcount", core.canSameAcount},
            {"isShowTXMM", core.isShowTXMM},
            {"isHideRelationPhone", core.isHideRelationPhone},
            {"isRQMCPTCX", core.isRQMCPTCX},
            {"isHSSearchOther", core.isHSSearchOther},
            {"m_bnewmacflag", core.m_bnewmacflag}};
}

// The flags of a core whose home has no flag file (the documents folder).
const std::vector<FlagField>& DefaultFlags() {
    static const std::vector<FlagField> s_defaults = [] {
        const QimJyCoreV2 bare(
            QimJyCoreV2::Folders{FlagFolders().documents, FlagFolders().documents});
        return FlagFields(bare);
    }();
    return s_defaults;
}

// A list value as the core keeps it: the file's own, and what writes
// writes back the same.
void CheckListValue(const platform::CValue& parsed, const char* pszKey,
                    const platform::CValue& kept) {
    const platform::CValue* pFile = parsed.Find(pszKey);
    if (pFile == nullptr) {
        if (!kept.IsNull()) __builtin_trap();
        return;
    }
    if (kept != *pFile) __builtin_trap();
    std::string text;
    if (!platform::WritePropertyList(kept, &text)) return;
    platform::CValue again;
    if (!platform::ReadPropertyList(text, &again) || again != kept) __builtin_trap();
}

void CheckText(const platform::CValue& parsed, const char* pszKey,
               const std::optional<std::string>& kept) {
    const platform::CValue* pFile = parsed.Find(pszKey);
    if (pFile == nullptr || pFile->Kind() != platform::ValueKind::kText) {
        if (kept) __builtin_trap();
        return;
    }
    if (kept != pFile->AsText()) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<FlagField>& defaults = DefaultFlags();
    const QimJyCoreV2::Folders& folders = FlagFolders();
    if (!qimfuzz::WriteInput(folders.home + "jycfg/QimJyCoreV2.plist", data, size)) return 0;

    const QimJyCoreV2 core(folders);
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    platform::CValue parsed;
    const bool bDict =
        size <= (1u << 20) && platform::ReadPropertyList(text, &parsed) && parsed.IsDictionary();
    if (!bDict) parsed = platform::CValue();

    const std::vector<FlagField> flags = FlagFields(core);
    for (size_t i = 0; i < flags.size(); ++i) {
        // A key the file lacks keeps its default.
        if (parsed.Find(flags[i].pszKey) == nullptr && flags[i].nValue != defaults[i].nValue)
            __builtin_trap();
    }
    CheckListValue(parsed, "rzmrSearchIndex", core.rzmrSearchIndex);
    CheckListValue(parsed, "dbpmrSearchIndex", core.dbpmrSearchIndex);
    CheckText(parsed, "jyFxcpAlertNoEvaluateString", core.jyFxcpAlertNoEvaluateString);
    CheckText(parsed, "jyFxcpAlertExpiredString", core.jyFxcpAlertExpiredString);
    return 0;
}
