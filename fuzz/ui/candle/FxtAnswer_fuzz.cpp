// Arbitrary bytes as a 4654 answer: the reader takes only whole bars inside
// the body, never more than announced, with no low above its close and the
// quote block's decimals within 0 to 5; then the same bytes through both
// parsers of a container showing 1/600000, with an option record whose
// period, adjustment and bar count come from the input, so that intake and
// the older-bars road run over whatever the bars hold.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/Value.h"
#include "platform/ui/FakeTextMeasurer.h"
#include "platform/ui/RefObject.h"
#include "platform/ui/TextMeasurer.h"
#include "ui/candle/FxtAnswer.h"
#include "ui/candle/QimFxtView.h"

namespace {

// A container without hub or channels: requests go nowhere, answers are
// read and handed to the chart.
QimFxtView& Container() {
    // The chart's construction measures its labels; made first, it outlives
    // the view.
    static tk::CFakeTextMeasurer s_measurer;
    static tk::TRef<QimFxtView> s_pView = [] {
        tk::SetTextMeasurer(&s_measurer);
        auto p = tk::MakeRef<QimFxtView>(tk::CRect(0, 0, 800, 500), nullptr, nullptr, false);
        platform::CValue secu = platform::CValue::Dictionary();
        secu.Set("ZQSETCODE", platform::CValue::Integer(1));
        secu.Set("ZQCODE", platform::CValue::Text("600000"));
        secu.Set("ZQNAME", platform::CValue::Text("x"));
        platform::CValue arr = platform::CValue::Array();
        arr.Append(secu);
        p->InitWithGGInfos(arr);
        return p;
    }();
    return *s_pView;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    if (nSize > (1 << 16)) return 0;
    const std::span<const uint8_t> body(pData, nSize);
    for (bool bVolInStock : {false, true}) {
        const FxtAnswer a = ReadFxtAnswer(body, bVolInStock, !bVolInStock);
        if (a.code.size() > kFxtCodeBytes) __builtin_trap();
        if (a.bars.size() > static_cast<size_t>(a.nCount < 0 ? 0 : a.nCount)) __builtin_trap();
        if (!a.bars.empty() && kFxtAnswerHead + a.bars.size() * kFxtBarSize > nSize)
            __builtin_trap();
        for (const Analyse_Unit& u : a.bars)
            if (u.lowp > u.closep) __builtin_trap();
        if (a.bQuote && (a.quote.xsflag < 0 || a.quote.xsflag > 5)) __builtin_trap();
    }

    // The parsers; the first bytes choose the chart's state and the option.
    QimFxtView& c = Container();
    const uint8_t nPeriod = nSize > 40 ? pData[40] % 12 : 4;
    const uint8_t nFq = nSize > 41 ? pData[41] % 3 : 0;
    c.m_efxt->periodIndex = nPeriod;
    c.m_efxt->fqFlag = nFq;
    platform::CValue answer = platform::CValue::Dictionary();
    answer.Set("ERR_CODE", platform::CValue::Integer(0));
    answer.Set("KEY_DATA",
               platform::CValue::Bytes(std::string(reinterpret_cast<const char*>(pData), nSize)));
    platform::CValue option = platform::CValue::Dictionary();
    option.Set("PERIOD", platform::CValue::Text(std::to_string(nPeriod)));
    option.Set("FQFLAG", platform::CValue::Text(std::to_string(nFq)));
    option.Set("READNUM", platform::CValue::Text(std::to_string(c.m_efxt->m_ReadNum)));
    c.OnHQFxtRecive(answer, option);
    c.OnHQFxtRecive1(answer, option);
    // A fresh load next time now and then, so the chart does not only grow.
    if (nSize % 3 == 0) c.m_efxt->cleanDataAndZb();
    return 0;
}
