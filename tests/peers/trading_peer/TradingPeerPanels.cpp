#include "tests/peers/trading_peer/TradingPeerPanels.h"

#include "tests/peers/common/MarketGenerator.h"

namespace tradingpeer {
namespace {

// The fields of each function, in answer order.
const std::map<uint16_t, std::vector<WORD>>& PanelFields() {
    static const std::map<uint16_t, std::vector<WORD>> s_fields = {
        {3200,
         {310, 296, 205, 301, 1160, 1213, 628, 1193, 1163, 1150, 1164, 1170, 225, 318, 1172, 1173,
          1153, 1196}},
        {3258, {5513, 1196, 1310, 1154, 1155, 1197, 1311, 1173}},
        {3218, {1164, 1197, 1170, 1150, 1172, 1193, 1189, 1163, 1153, 1066, 296, 1173}},
    };
    return s_fields;
}

}  // namespace

std::map<WORD, std::string> PanelRow(const DemoCustomer& customer, uint16_t nFunction) {
    const auto it = PanelFields().find(nFunction);
    if (it == PanelFields().end()) return {};
    // The credit fund account's balance is the scale of every figure.
    int64_t nBase = 0;
    for (const DemoFundAccount& f : customer.funds)
        if (f.nCredit != 0) nBase = f.nBalance;
    std::map<WORD, std::string> row;
    int64_t nStep = 0;
    for (WORD w : it->second) {
        ++nStep;
        if (w == 1172) {
            row[w] = nFunction == 3200 ? "286.45" : "286.40";
        } else if (w == 1189) {
            row[w] = peer::ToGb18030("正常");
        } else {
            // Distinct per field and function: a share of the balance.
            row[w] = YuanText(nBase / (nStep + 1) + nFunction + w);
        }
    }
    return row;
}

bool AnswerPanelFunction(const DemoCustomer& customer, uint16_t nFunction,
                         std::vector<std::map<WORD, std::string>>* pRows) {
    std::map<WORD, std::string> row = PanelRow(customer, nFunction);
    if (row.empty()) return false;
    pRows->push_back(std::move(row));
    return true;
}

}  // namespace tradingpeer
