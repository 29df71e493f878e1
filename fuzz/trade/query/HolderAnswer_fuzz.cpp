// Arbitrary holder-account answers (function 1122) through the reader the
// holder page and the login share. Input: the first byte is the total the
// answer reports, the second a mask of the eight fields present (123 124
// 125 121 173 281 246 1213), then rows separated by '\n' with cells
// separated by '\t'. Every record read has a holder code, no kind 40, 41 or
// 255, and the two lists hold no more records than the rows written.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/ui/util/IXFixtures.h"
#include "trade/core/GdInfoAnswer.h"
#include "ui/quote/hub/QimPageScript.h"

namespace {

constexpr WORD kIds[] = {123, 124, 125, 121, 173, 281, 246, 1213};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > 8192) return 0;
    AnswerPlan plan;
    plan.nTotal = data[0];
    const uint8_t nMask = data[1];
    for (size_t i = 0; i < std::size(kIds); ++i)
        if ((nMask & (1u << i)) != 0) plan.fields.push_back({kIds[i], nullptr, "F"});
    if (plan.fields.empty()) return 0;
    const std::string body(reinterpret_cast<const char*>(data) + 2, size - 2);
    for (const std::string& line : qimpage::SplitText(body, "\n")) {
        std::vector<std::string> cells = qimpage::SplitText(line, "\t");
        cells.resize(plan.fields.size());
        for (std::string& cell : cells)
            if (cell.find('\0') != std::string::npos) return 0;
        plan.rows.push_back(std::move(cells));
    }
    std::optional<platform::CValue> answer = MobixAnswer(plan);
    if (!answer) return 0;
    IXCommon ix;
    ix.ReadInitHttp5XStr("0", answer->Get("KEY_DATA").AsText());
    if (ix.GetReturnNo() != 0) return 0;
    const GdInfoAnswer read = ReadGdInfoAnswer(ix);
    if (read.ordinary.size() + read.credit.size() > plan.rows.size()) std::abort();
    for (const auto* pList : {&read.ordinary, &read.credit}) {
        for (const GDInfoPtr& g : *pList) {
            if (g->gddm.value_or("").empty()) std::abort();
            if (g->zhlb == 40 || g->zhlb == 41 || g->zhlb == 255) std::abort();
        }
    }
    return 0;
}
