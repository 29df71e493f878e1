// Arbitrary bytes as both column layout files: every layout read must answer
// every look-up with lists of the right lengths, whatever its widths.
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "base/clib/GlobalDirs.h"
#include "fuzz/FuzzFiles.h"
#include "ui/config/IConfigServices.h"
#include "ui/config/MultiHqXmlUtil.h"
#include "ui/util/QimUtil.h"

namespace {

// The home folder's "config/" in a scratch data root, made once and removed
// at exit; "" when it cannot be made.
const std::string& ConfigFolder() {
    // The lambda runs on the first call alone. A failure is remembered as "", and each later input
    // then returns at once.
    static const std::string folder = []() -> std::string {
        const std::string root = qimfuzz::MakeScratchFolder();
        if (root.empty()) return "";
        // Set before GetHomePath() is asked, so that the path built from it lies in the scratch
        // folder.
        clibSetDataRoot(root.c_str());
        const std::string path = QimUtil::GetHomePath() + "config/";
        std::error_code ec;
        std::filesystem::create_directories(path, ec);
        // With an error code passed in, a folder that cannot be made gives "" here instead of an
        // exception.
        return ec ? "" : path;
    }();
    return folder;
}

// Gives the same answer to any request, four rows, so look-ups can be tried with a service as well
// as with nullptr.
class FourRows : public IConfigServices {
public:
    std::optional<platform::CValue> GetParms(const platform::CValue&) override {
        platform::CValue answer = platform::CValue::Dictionary();
        answer.Set("ZXGRows", platform::CValue::Integer(4));
        return answer;
    }
};

// Unlike assert, this still stops the run when NDEBUG is defined.
void Check(bool b) {
    if (!b) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 16) || ConfigFolder().empty()) return 0;
    if (!qimfuzz::WriteInput(ConfigFolder() + "domaincol.xml", data, size) ||
        !qimfuzz::WriteInput(ConfigFolder() + "domaincol2.xml", data, size))
        return 0;
    // Made anew for each input and after both files are written, since nothing below tells it to
    // load again.
    MultiHqXmlUtil util;
    const std::string text(reinterpret_cast<const char*>(data), size);
    // Reading through the file must find as many layouts as parsing the same bytes in memory. Both
    // files hold the same input, so their counts must agree too.
    Check(util.multiHqXmlArray().size() == MultiHqXmlUtil::ParseLayouts(text).size());
    Check(util.multiHqXmlArray2().size() == util.multiHqXmlArray().size());
    FourRows four;
    for (const multiHqInfoPtr& layout : util.multiHqXmlArray()) {
        const auto& id = layout->nodeName();
        const multiHqInfoPtr first = util.getMultiHQInfoWithID(id);
        // IDs can repeat in the input, so lengths are held against the record the look-up returns,
        // not against this round's layout. If two layouts share an ID with 3 and 5 columns and the
        // look-up returns the one with 3, both rounds expect 3.
        Check(first != nullptr && first->nodeName() == id);
        const size_t n = first->hqmxArray()->size();
        Check(util.getColArrayWithID(id).size() == n);
        Check(util.getColSortIDArrayWithID(id).size() == n);
        Check(util.getColWidthArrayWithID(id).size() == n);
        Check(util.getColWidthArrayWithID4(id, nullptr).size() == n);
        Check(util.getColWidthArrayWithID2(id, &four).size() == n);
        // This look-up may leave columns out, so its count is bounded by n, not equal to it. The
        // matching sort ID list must keep just as many, although one call gets no service and the
        // other gets four rows.
        const size_t nKept = util.getColArrayWithID2_1(id, nullptr).size();
        Check(nKept <= n && util.getColSortIDArrayWithID2_2(id, &four).size() == nKept);
    }
    return 0;
}
