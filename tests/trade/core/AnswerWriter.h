// Trading answers for the tests, written by the data set's own writer (the
// trading centre's form of an answer) and handed over in the MOBIX form the
// bridge gives; never by the parser's code.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/TextConv.h"
#include "platform/Value.h"
#include "tests/ui/util/IXFixtures.h"

namespace tradecore_test {

inline std::string Gbk(const std::string& utf8) {
    std::string out;
    platform::EncodeText(utf8, TextEncoding::kGb18030, &out);
    return out;
}

struct Column {
    WORD wId;
    std::string name;  // UTF-8
};

// The answer dictionary of a successful call: the rows in the MOBIX form
// the bridge hands over.
inline platform::CValue Answer(const std::vector<Column>& columns,
                               const std::vector<std::vector<std::string>>& rows, int nReturn = 0,
                               const std::string& message = "", int nTotal = -1) {
    std::vector<std::string> names;
    for (const Column& c : columns)
        names.push_back(Gbk(c.name));
    AnswerPlan plan;
    for (size_t i = 0; i < columns.size(); ++i)
        plan.fields.push_back({columns[i].wId, nullptr, names[i].c_str()});
    for (const auto& row : rows) {
        std::vector<std::string> gbkRow;
        for (const std::string& cell : row)
            gbkRow.push_back(Gbk(cell));
        plan.rows.push_back(gbkRow);
    }
    plan.nReturn = nReturn;
    plan.message = Gbk(message);
    plan.nTotal = nTotal;
    std::optional<platform::CValue> answer = MobixAnswer(plan);
    EXPECT_TRUE(answer.has_value());
    return answer.value_or(platform::CValue::Dictionary());
}

// The answer with its summary line stating nStated records, whatever it
// holds: the MOBIX form otherwise states the rows it carries.
inline platform::CValue WithStatedTotal(const platform::CValue& answer, int64_t nStated) {
    std::string text = answer.Get("KEY_DATA").AsText();
    const size_t nFrom = text.find('|');
    const size_t nTo = nFrom == std::string::npos ? nFrom : text.find('|', nFrom + 1);
    EXPECT_NE(nTo, std::string::npos);
    if (nTo != std::string::npos) text.replace(nFrom + 1, nTo - nFrom - 1, std::to_string(nStated));
    platform::CValue out = answer;
    out.Set("KEY_DATA", platform::CValue::Text(text));
    return out;
}

}  // namespace tradecore_test
