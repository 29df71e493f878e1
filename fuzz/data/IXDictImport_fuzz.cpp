// A dictionary from arbitrary bytes, then everything a data set does with
// it: nothing may read or write outside a table, whatever the buffer holds.
// An import that succeeds must export and import again unchanged.
#include <cstdint>
#include <cstring>
#include <vector>

#include "data/ix/IXDict.h"

namespace {

void UseStructures(const CIXDict& dict) {
    IXFieldRef aRefs[kIXMaxStructFields];
    WORD awPositions[kIXMaxStructFields];
    IXFieldInfo aInfos[kIXMaxStructFields];
    for (int i = 0; i < dict.GetStructCount(); ++i) {
        WORD wStructID = dict.GetStructInfos()[i].m_wStructID;
        for (bool bUseMap : {false, true}) {
            WORD wCount = 0;
            if (!dict.GetStructInfoWithMap(wStructID, kIXMaxStructFields, aRefs, awPositions,
                                           &wCount, bUseMap)) {
                continue;
            }
            for (int k = 0; k < wCount; ++k) {
                const IXFieldInfo* pInfo =
                    dict.GetFieldInfoWithMap(aRefs[k].m_wStructID, aRefs[k].m_wFieldID, true);
                aInfos[k] = pInfo ? *pInfo : IXFieldInfo{};
            }
            dict.RemapStructInfo(wStructID, kIXMaxStructFields, aRefs, awPositions, aInfos,
                                 &wCount);
        }
    }
    for (int i = 0; i < dict.GetMappedStructCount(); ++i) {
        WORD wCount = 0;
        dict.MapMappedStructInfo(dict.GetMappedStructs()[i].m_Info.m_wStructID, kIXMaxStructFields,
                                 aRefs, awPositions, &wCount);
    }
    for (int i = 0; i < dict.GetFieldCount(); ++i)
        dict.FindCommonFieldLike(&dict.GetFieldInfos()[i]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1 << 20)) return 0;
    // The first byte picks the form and the code pages.
    bool bRaw = data[0] & 1;
    CIXDict dict(0, 0);
    if (data[0] & 2) dict.SetCodePages(936, 950);
    std::vector<uint8_t> bytes(data + 1, data + size);  // exact size: reads past it are seen
    DWORD dwUsed = 0;
    bool bOk = dict.ImportFromBuf(bytes.data(), static_cast<DWORD>(bytes.size()), bRaw, &dwUsed);
    if (dwUsed > bytes.size()) __builtin_trap();
    UseStructures(dict);

    // Any export of what was read fits in three times its bytes and a margin.
    std::vector<BYTE> image(3 * size + 4096);
    DWORD dwImage = 0;
    for (WORD wOption : {0, 2, 3, 4}) {
        dict.ExportToBuf(image.data(), static_cast<DWORD>(image.size()), wOption, &dwImage);
    }
    if (bOk && dict.ExportToBuf(image.data(), static_cast<DWORD>(image.size()), 4, &dwImage)) {
        CIXDict copy(0, 0);
        copy.SetCodePages(dict.GetCodePage(), dict.GetTransCodePage());
        if (!copy.ImportFromBuf(image.data(), dwImage, false)) __builtin_trap();
        if (copy.GetFieldCount() != dict.GetFieldCount() ||
            copy.GetStructCount() != dict.GetStructCount()) {
            __builtin_trap();
        }
    }
    dict.PurgeUnused();
    UseStructures(dict);
    return 0;
}
