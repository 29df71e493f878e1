// Trading answers for the tests, written by the data set's own writer (the
// trading centre's form of an answer) and handed over in the MOBIX form the
// bridge gives; never by the parser's code.
#pragma once

#include <gtest/gtest.h>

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
    const std::string text = WriteAnswer(plan);
    std::vector<char> bytes(text.begin(), text.end());
    bytes.push_back('\0');
    CIXCommon ix;
    std::vector<char> mix(1 << 20);
    DWORD dwSize = static_cast<DWORD>(mix.size());
    EXPECT_TRUE(ix.CreateStructToNodeRead("0", bytes.data(), static_cast<DWORD>(text.size())));
    EXPECT_TRUE(ix.SaveToMIX(false, nullptr, mix.data(), &dwSize));
    std::string utf8;
    platform::DecodeText(std::string_view(mix.data(), dwSize), TextEncoding::kGb18030, &utf8);
    platform::CValue answer = platform::CValue::Dictionary();
    answer.Set("ERR_CODE", platform::CValue::Integer(0));
    answer.Set("ERR_INFO", platform::CValue::Text(""));
    answer.Set("KEY_DATA", platform::CValue::Text(utf8));
    return answer;
}

}  // namespace tradecore_test
