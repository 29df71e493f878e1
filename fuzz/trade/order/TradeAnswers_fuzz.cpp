// Arbitrary answers of the centre handed to the form's order and lookup
// receivers as the bridge delivers them: the order answer (OnTradeRecv1,
// relayed to OnTradeRecv) under every request index the form sends and a
// few it does not, the market information (OnRecvScInfo, rows of several
// markets included) and the security information (OnRecvZqxx1, relayed to
// OnRecvZqxx). The input chooses the form's kind, the error state, the
// fields, rows and texts, and the button each box is closed with. An order
// answer shows at most one result box (none for an index that is not an
// order's or a repayment's), and a success box of an order empties the
// form's code.
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fuzz/trade/order/OrderFuzzScene.h"
#include "platform/TextConv.h"
#include "platform/ui/Application.h"
#include "platform/ui/RunLoop.h"
#include "tests/ui/util/IXFixtures.h"
#include "trade/order/ETradeWTView.h"
#include "trade/order/TradeKinds.h"

namespace {

constexpr const char* kTradeCode = "600000";

class TradeReader {
public:
    TradeReader(const uint8_t* p, size_t n) : m_p(p), m_n(n) {}
    uint8_t Byte() { return m_i < m_n ? m_p[m_i++] : 0; }
    bool Done() const { return m_i >= m_n; }
    std::string Text() {
        static const char* const kPieces[] = {"0", "1", "5", "9",      ".",    "-",  "A",
                                              " ", "|", "&", "(null)", "\r\n", "中", "%@"};
        const uint8_t nHead = Byte();
        const size_t nLength = (nHead & 0x80) != 0 ? size_t(nHead & 0x7F) * 40 : nHead & 0x0F;
        std::string text;
        for (size_t i = 0; i < nLength && !Done(); ++i)
            text += kPieces[Byte() % std::size(kPieces)];
        return text;
    }

private:
    const uint8_t* m_p;
    size_t m_n;
    size_t m_i = 0;
};

// Closes every modal box as it shows, with the next button of the input.
struct BoxCloser {
    std::vector<int> results;
    size_t nNext = 0;
    bool bAlive = true;
    void Poll(const std::shared_ptr<BoxCloser>& self) {
        tk::CRunLoop::Main().PerformAfterDelay(0, this, [self] {
            if (!self->bAlive) return;
            const int n = self->nNext < self->results.size() ? self->results[self->nNext] : 0;
            ++self->nNext;
            tk::CApplication::Shared().StopModalWithCode(n);
            self->Poll(self);
        });
    }
};

// The fields of the order, market and security answers, and one unread.
constexpr uint16_t kTradeFields[] = {146, 149, 140, 120, 1};
constexpr uint16_t kScFields[] = {140, 100, 141, 1099, 1098, 1228, 958, 251, 252,
                                  253, 250, 962, 961,  963,  964,  226, 227, 166,
                                  194, 133, 301, 145,  187,  1223, 1092};
// 149 of the security information opens the risk disclosure's own window.
constexpr uint16_t kZqxxFields[] = {141, 301, 145, 1223, 1284, 140, 100, 187, 1};

constexpr const char* kTradeIndexes[] = {"9",   "111", "132", "179", "180", "114",
                                         "196", "155", "158", "168", "62",  "x"};

struct TradeKind {
    int32_t ntag, type, host;
};
constexpr TradeKind kTradeKinds[] = {{0, 0, 0},  {1, 1, 0},  {2, 2, 1},  {3, 3, 1},  {0, 8, 1},
                                     {0, 22, 1}, {0, 24, 0}, {0, 40, 0}, {1, 41, 0}, {25, 25, 0}};

bool IsResultIndex(const std::string& s) {
    return s == "9" || s == "111" || s == "132" || s == "179" || s == "180" || s == "114" ||
           s == "196";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    if (nSize > (1 << 16)) return 0;
    orderfuzz::Scene& scene = orderfuzz::TheScene();
    TradeReader in(pData, nSize);
    const uint8_t nReceiver = in.Byte() % 3;
    const TradeKind& kind = kTradeKinds[in.Byte() % std::size(kTradeKinds)];
    const uint8_t nState = in.Byte();
    tk::TRef<ETradeWTView> form = tk::MakeRef<ETradeWTView>(
        tk::CRect(0, 0, 310, 400), &scene.sdk, kind.ntag, kind.type, kind.host, "ComboJY_Buy2", 0);
    if (form->m_pclient != scene.client) form->setM_pclient(scene.client);
    form->setM_strzqdm(kTradeCode);
    form->gpcodeText->SetStringValue(kTradeCode);
    form->m_setcode = 1;
    form->m_nsuresetcode = (nState & 1) != 0 ? 1 : -1;
    form->m_bsurexsflag = (nState & 2) != 0;
    form->m_ncmindex = (nState >> 2) % 5 - 1;  // -1: the choice of markets is offered
    form->m_bsdmmgnflag = false;               // the quick-order window is not in play

    auto closer = std::make_shared<BoxCloser>();
    // The boxes' results as the toolkit and the tests give them, and a closed window.
    constexpr int kResults[] = {0, 1, 1000, 1001, 1002, -1};
    for (int i = 0; i < 4; ++i)
        closer->results.push_back(kResults[in.Byte() % std::size(kResults)]);
    closer->Poll(closer);

    platform::CValue answer = platform::CValue::Dictionary();
    const uint8_t nError = in.Byte();
    if (nError % 8 == 1) {
        answer.Set("ERR_CODE", platform::CValue::Integer(-int64_t(in.Byte())));
        answer.Set("ERR_INFO", platform::CValue::Text(in.Text()));
    } else {
        const uint16_t* pFields = nReceiver == 0   ? kTradeFields
                                  : nReceiver == 1 ? kScFields
                                                   : kZqxxFields;
        const size_t nFields = nReceiver == 0   ? std::size(kTradeFields)
                               : nReceiver == 1 ? std::size(kScFields)
                                                : std::size(kZqxxFields);
        AnswerPlan plan;
        const uint32_t nMask = uint32_t(in.Byte()) | uint32_t(in.Byte()) << 8 |
                               uint32_t(in.Byte()) << 16 | uint32_t(in.Byte()) << 24;
        for (size_t i = 0; i < nFields; ++i)
            if ((nMask >> i & 1) != 0) plan.fields.push_back({pFields[i], nullptr, "F"});
        const size_t nRows = in.Byte() % 5;
        for (size_t r = 0; r < nRows; ++r) {
            std::vector<std::string> row;
            for (size_t f = 0; f < plan.fields.size(); ++f) {
                std::string gbk;
                platform::EncodeText(in.Text(), platform::TextEncoding::kGb18030, &gbk);
                row.push_back(std::move(gbk));
            }
            plan.rows.push_back(std::move(row));
        }
        if (nError % 8 == 2) {
            plan.nReturn = -100;
            plan.message = "T";
        } else if (nError % 8 == 3) {
            plan.nReturn = in.Byte();
            plan.message = in.Text();
        }
        std::optional<platform::CValue> written = MobixAnswer(plan);
        if (!written) {
            closer->bAlive = false;
            return 0;
        }
        answer = std::move(*written);
    }

    platform::CValue option = platform::CValue::Dictionary();
    const std::string index = nReceiver == 0   ? kTradeIndexes[in.Byte() % std::size(kTradeIndexes)]
                              : nReceiver == 1 ? "133"
                                               : "51";
    option.AppendTextEntry("INDEX", index);
    option.AppendTextEntry("ZQCODE", in.Byte() % 8 == 0 ? "000001" : kTradeCode);
    option.AppendTextEntry("ZQSETCODE", "1");
    option.AppendTextEntry("SESSIONID", std::to_string(orderfuzz::kSession));
    const size_t nBoxesBefore = form->Alerts().size();
    switch (nReceiver) {
        case 0:
            form->OnTradeRecv1(&answer, &option);
            break;
        case 1:
            form->OnRecvScInfo(&answer, &option);
            break;
        default:
            form->OnRecvZqxx1(&answer, &option);
            break;
    }
    closer->bAlive = false;
    scene.loop.RunPending();
    if (nReceiver == 0) {
        const size_t nBoxes = form->Alerts().size() - nBoxesBefore;
        if (!IsResultIndex(index) && nBoxes != 0) __builtin_trap();
        if (nBoxes > 1) __builtin_trap();
        if (nBoxes == 1) {
            const std::string& text = form->Alerts().back().informative;
            const bool bOrder = index != "114" && index != "196";
            const bool bRefused = text.rfind("委托失败", 0) == 0;
            if (bOrder && !bRefused && !form->m_strzqdm.empty()) __builtin_trap();
        }
    }
    if (form->m_xsflag < 0 || form->m_xsflag > wtkind::kMaxDecimals) __builtin_trap();
    form = nullptr;
    scene.loop.RunPending();
    return 0;
}
