// Reads arbitrary bytes as a user formula file. A file that loads is
// written back from its records and must load again with as many records;
// each loaded record can be kept as it was stored.
#include <cstddef>
#include <cstdint>

#include "formula/FormulaFile.h"

namespace {

constexpr int kCapacity = 500;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tag_FmlFileContents contents;
    int nResult = FmlParseFormulaFile(data, size, kCapacity, &contents);
    if (nResult != kFmlFileLoaded && contents.nCount != 0) __builtin_trap();
    for (int i = 0; i < contents.nCount; ++i)
        FmlFreeKeptRecord(FmlKeepRecord(contents, i));
    if (contents.nCount > 0) {
        CFmlFileImage image;
        if (FmlBuildFormulaFile(contents.ppRecords, contents.nCount, &image)) {
            tag_FmlFileContents again;
            int nAgain = FmlParseFormulaFile(image.Data(), image.Size(), kCapacity, &again);
            if (nAgain != kFmlFileLoaded || again.nCount != contents.nCount) __builtin_trap();
            FmlFreeFileContents(&again);
        }
    }
    FmlFreeFileContents(&contents);
    return 0;
}
