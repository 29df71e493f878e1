// Arbitrary answers handed to the order form's answer receivers as the
// bridge delivers them for its own requests (the gate passes them): the
// code check, the quote, the holdings and the three maximum-quantity
// answers, each to a fresh form of a kind the input picks. The input
// chooses the error state, the rows, which fields each row has (those the
// receivers read and others) and their texts, long ones included. No
// session manager: the requests an answer leads to go nowhere. After each
// answer the form's decimals stay in range and the maximum label holds
// nothing, what it held, or a whole number.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fuzz/trade/order/OrderFuzzScene.h"
#include "platform/Clock.h"
#include "platform/MainThread.h"
#include "platform/SharedObjects.h"
#include "platform/TextConv.h"
#include "platform/ui/FakeTextMeasurer.h"
#include "platform/ui/RunLoop.h"
#include "platform/ui/RunLoopMainThread.h"
#include "platform/ui/TextMeasurer.h"
#include "tests/ui/shell/support/FakeSdkDelegate.h"
#include "tests/ui/util/IXFixtures.h"
#include "trade/core/QimJyCoreV2.h"
#include "trade/order/ETradeWTView.h"
#include "trade/order/TradeKinds.h"
#include "ui/quote/hub/QimCore.h"

namespace {

constexpr const char* kCode = "600000";
constexpr const char* kSentinel = "777";

// The input read from the front; zeros once used up.
class Reader {
public:
    Reader(const uint8_t* p, size_t n) : m_p(p), m_n(n) {}
    uint8_t Byte() { return m_i < m_n ? m_p[m_i++] : 0; }
    bool Done() const { return m_i >= m_n; }
    // A text of the answers' kind: digits, points, signs, letters, the
    // frozen mark and the separators of the answer's form.
    std::string Text() {
        static const char* const kPieces[] = {"0",  "1", "2", "3", "4", "5", "6", "7",
                                              "8",  "9", ".", "-", "+", "A", "Z", " ",
                                              "－", "|", "&", "=", "%", "e", "中"};
        const uint8_t nHead = Byte();
        // Now and then a long text.
        size_t nLength = (nHead & 0x80) != 0 ? size_t(nHead & 0x7F) * 40 : nHead & 0x0F;
        std::string text;
        for (size_t i = 0; i < nLength && !Done(); ++i)
            text += kPieces[Byte() % (sizeof(kPieces) / sizeof(kPieces[0]))];
        return text;
    }

private:
    const uint8_t* m_p;
    size_t m_n;
    size_t m_i = 0;
};

// The fields the receivers read, and a few they do not.
constexpr uint16_t kFields[] = {140, 226, 227, 100, 125, 910, 930,  949, 946,
                                123, 121, 173, 201, 211, 961, 1207, 120, 1};

// The form kinds: tag, trade type, host type.
struct Kind {
    int32_t ntag, type, host;
};
constexpr Kind kKinds[] = {{0, 0, 0},  {1, 1, 0},  {0, 8, 0},  {1, 8, 0},   {2, 2, 1},
                           {3, 3, 1},  {0, 5, 0},  {1, 6, 0},  {25, 25, 0}, {27, 27, 0},
                           {0, 40, 0}, {1, 41, 0}, {0, 24, 0}, {1, 4, 1}};

std::string Gbk(const std::string& utf8) {
    std::string out;
    platform::EncodeText(utf8, TextEncoding::kGb18030, &out);
    return out;
}

bool IsWhole(const std::string& text) {
    size_t i = !text.empty() && text[0] == '-' ? 1 : 0;
    if (i >= text.size()) return false;
    for (; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    if (nSize > (1 << 16)) return 0;
    orderfuzz::Scene& scene = orderfuzz::TheScene();
    Reader in(pData, nSize);
    const uint8_t nReceiver = in.Byte() % 6;
    const Kind& kind = kKinds[in.Byte() % (sizeof(kKinds) / sizeof(kKinds[0]))];
    const uint8_t nState = in.Byte();

    tk::TRef<ETradeWTView> form =
        tk::MakeRef<ETradeWTView>(tk::CRect(0, 0, 310, 400), &scene.sdk, kind.ntag, kind.type,
                                  kind.host, "ComboJY_Buy2", int32_t(nState >> 5));
    if (form->m_pclient != scene.client) form->setM_pclient(scene.client);
    form->setM_strzqdm(kCode);
    form->gpcodeText->SetStringValue(kCode);
    form->m_setcode = 1;
    form->m_nsuresetcode = (nState & 1) != 0 ? 1 : -1;
    form->m_bsurexsflag = (nState & 2) != 0;
    if ((nState & 4) != 0) form->gppriceText->SetStringValue("10.00");
    form->moneynumText->SetStringValue((nState & 8) != 0 ? "12345678.90" : "");
    form->maxbuysellLabel->SetStringValue(kSentinel);

    // The answer: an error, or a data set of the input's fields and rows
    // as the centre writes it, in the form the bridge hands over.
    platform::CValue answer = platform::CValue::Dictionary();
    const uint8_t nError = in.Byte();
    if (nError % 16 == 1) {
        answer.Set("ERR_CODE", platform::CValue::Integer(-int64_t(in.Byte())));
        answer.Set("ERR_INFO", platform::CValue::Text(in.Text()));
    } else {
        AnswerPlan plan;
        const uint32_t nMask =
            uint32_t(in.Byte()) | uint32_t(in.Byte()) << 8 | uint32_t(in.Byte()) << 16;
        for (size_t i = 0; i < std::size(kFields); ++i)
            if ((nMask >> i & 1) != 0) plan.fields.push_back({kFields[i], nullptr, "F"});
        const size_t nRows = in.Byte() % 8;
        for (size_t r = 0; r < nRows; ++r) {
            std::vector<std::string> row;
            for (size_t f = 0; f < plan.fields.size(); ++f)
                row.push_back(Gbk(in.Text()));
            plan.rows.push_back(std::move(row));
        }
        if (nError % 16 == 2) {
            plan.nReturn = -100;
            plan.message = "T";
        } else if (nError % 16 == 3) {
            plan.nReturn = in.Byte();
            plan.message = Gbk(in.Text());
        }
        if (nError % 16 == 4) plan.nTotal = in.Byte();
        std::optional<platform::CValue> written = MobixAnswer(plan);
        if (!written) return 0;
        answer = std::move(*written);
    }

    static const int32_t kTags[] = {62, 4, 6, 5, 112, 147};
    platform::CValue option = platform::CValue::Dictionary();
    option.AppendTextEntry("INDEX", std::to_string(kTags[nReceiver]));
    option.AppendTextEntry("ZQCODE", kCode);
    option.AppendTextEntry("ZQSETCODE", std::to_string(form->m_setcode));
    option.AppendTextEntry("SESSIONID", std::to_string(orderfuzz::kSession));
    switch (nReceiver) {
        case 0:
            form->OnCxScRecv(&answer, &option);
            break;
        case 1:
            form->OnRecvHqInfo(&answer, &option);
            break;
        case 2:
            form->OnRecvGfcx(&answer, &option);
            break;
        case 3:
            form->OnRecvMaxBuySell(&answer, &option);
            break;
        case 4:
            form->OnRecvMaxBuySell2(&answer, &option);
            break;
        default:
            form->OnRecvMaxBuySell3(&answer, &option);
            break;
    }
    scene.loop.RunPending();
    // An answer of the form's own request that is neither an error nor a
    // time-out passes the gate, whatever it holds.
    if (nError % 16 == 0 && form->AnswersPassed() != 1) __builtin_trap();

    if (form->m_xsflag < 0 || form->m_xsflag > wtkind::kMaxDecimals) __builtin_trap();
    const std::string label = form->maxbuysellLabel->StringValue();
    if (!label.empty() && label != kSentinel && !IsWhole(label)) __builtin_trap();
    form = nullptr;
    scene.loop.RunPending();
    return 0;
}
