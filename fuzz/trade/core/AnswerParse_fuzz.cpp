// Arbitrary text as an answer's data set, parsed in every column variant;
// the table's invariants and its look-ups checked.
#include <cstdint>
#include <string>

#include "platform/ui/FakeTextMeasurer.h"
#include "platform/ui/TextMeasurer.h"
#include "trade/core/ParseRecv.h"

// Wraps the input as the KEY_DATA text of an answer whose ERR_CODE is 0 and parses it once per
// column variant, with a fresh ParseRecv each time so that no rows or columns carry over. A
// variant that refuses the text is skipped. The text measurer is set before the first parse and
// taken away after the last.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 16)) return 0;
    static tk::CFakeTextMeasurer s_measurer;
    tk::SetTextMeasurer(&s_measurer);
    platform::CValue answer = platform::CValue::Dictionary();
    answer.Set("ERR_CODE", platform::CValue::Integer(0));
    answer.Set("KEY_DATA",
               platform::CValue::Text(std::string(reinterpret_cast<const char*>(data), size)));
    for (JyParseVariant v :
         {JyParseVariant::kDefault, JyParseVariant::kVariant3, JyParseVariant::kVariant4,
          JyParseVariant::kVariant5, JyParseVariant::kVariant6}) {
        ParseRecv p;
        p.m_qsjc = "BRKC";
        if (p.parseitKernel(answer, v) != 0) continue;
        if (p.ncolnum != static_cast<int16_t>(p.sFieldColstr->size())) __builtin_trap();
        for (const auto& row : *p.sData) {
            for (const std::string& cell : row) {
                if (cell == "(null)") __builtin_trap();
            }
        }
        // The range goes one past both ends, -1 and nrownum, so look-ups with a row outside the
        // table are tried for every column too.
        for (int64_t r = -1; r <= p.nrownum; ++r) {
            for (const auto& [key, field] : *p.coldict)
                (void)p.getFieldData(r, field->m_dwFieldId);
        }
    }
    tk::SetTextMeasurer(nullptr);
    return 0;
}
