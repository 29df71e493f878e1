// Arbitrary parsed answers of the security lookup: rows of the market
// information applied by the row processing and the closing steps, and a
// security-information answer applied to a form of each kind. The bytes
// give the trade kind, the row and the cells (texts of any length, fields
// missing or present), so the lists, flags and labels see every shape.
// The disclosure text is left empty: its alert runs modally.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/MainThread.h"
#include "platform/SharedObjects.h"
#include "platform/ui/FakeTextMeasurer.h"
#include "platform/ui/RunLoop.h"
#include "platform/ui/RunLoopMainThread.h"
#include "platform/ui/TextMeasurer.h"
#include "trade/core/ParseRecv.h"
#include "trade/order/ETradeWTView.h"

namespace {

struct LookupScene {
    platform::CSharedObjects shared;  // the colour scheme and settings
    tk::CRunLoop loop{&platform::CSystemClock::Instance()};
    tk::CRunLoopMainThread mainThread;
    tk::CFakeTextMeasurer measurer;
};

LookupScene& TheLookupScene() {
    static LookupScene* s_pScene = [] {
        auto* p = new LookupScene;  // lives for the run
        tk::CRunLoop::SetMain(&p->loop);
        platform::SetMainThread(&p->mainThread);
        tk::SetTextMeasurer(&p->measurer);
        return p;
    }();
    return *s_pScene;
}

constexpr int32_t kLookupFields[] = {140, 100, 141, 1099, 1098, 1228, 958,  251, 252,
                                     253, 250, 962, 961,  963,  964,  226,  227, 166,
                                     194, 133, 301, 145,  187,  1223, 1284, 1092};

class Bytes {
public:
    Bytes(const uint8_t* p, size_t n) : m_p(p), m_n(n) {}
    uint8_t Byte() { return m_n > 0 ? (--m_n, *m_p++) : 0; }
    std::string Text() {
        size_t nLen = Byte();
        if (nLen > m_n) nLen = m_n;
        std::string s(reinterpret_cast<const char*>(m_p), nLen);
        m_p += nLen;
        m_n -= nLen;
        return s;
    }
    bool Empty() const { return m_n == 0; }

private:
    const uint8_t* m_p;
    size_t m_n;
};

std::unique_ptr<ParseRecv> MakeAnswer(Bytes& in, bool bUsable) {
    auto parsed = std::make_unique<ParseRecv>();
    parsed->bsucflag = bUsable;
    parsed->coldict = std::make_shared<std::map<std::string, std::shared_ptr<RecvField>>>();
    parsed->sData = std::make_shared<std::vector<std::vector<std::string>>>();
    const uint32_t nPresent = in.Byte() | (in.Byte() << 8) | (in.Byte() << 16) | (in.Byte() << 24);
    int32_t nIndex = 0;
    for (size_t i = 0; i < std::size(kLookupFields); ++i) {
        if ((nPresent >> (i % 32) & 1) == 0) continue;
        auto field = std::make_shared<RecvField>();
        field->m_dwFieldId = kLookupFields[i];
        field->index = nIndex++;
        (*parsed->coldict)[std::to_string(kLookupFields[i])] = field;
    }
    const int nRows = in.Byte() % 5;
    for (int r = 0; r < nRows; ++r) {
        std::vector<std::string> row;
        // Rows may be short: a cell beyond them reads as missing.
        const int nCells = in.Byte() % (nIndex + 1);
        for (int c = 0; c < nCells; ++c)
            row.push_back(in.Text());
        parsed->sData->push_back(std::move(row));
    }
    parsed->nrownum = static_cast<int16_t>(nRows);
    return parsed;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    if (nSize > (1 << 16)) return 0;
    TheLookupScene();
    Bytes in(pData, nSize);
    const int32_t anTypes[] = {0, 1, 2, 3, 8, 23, 24, 40, 41, 60};
    const int32_t nType = anTypes[in.Byte() % std::size(anTypes)];
    const int32_t nTag = nType == 23 ? 1 : (nType > 41 ? 0 : nType);
    const int32_t nHost = in.Byte() % 2;
    tk::TRef<ETradeWTView> form =
        tk::MakeRef<ETradeWTView>(tk::CRect(0, 0, 310, 400), nullptr, nTag, nType, nHost, "", 0);
    form->setM_strzqdm(in.Text());
    form->m_setcode = in.Byte() % 4;
    form->m_nsjwtfsdm = in.Byte() % 12;
    form->m_bsjwtflag = in.Byte() % 2 != 0;
    form->m_nksszt = in.Byte() % 12;
    form->isGZNHG = in.Byte() % 2 != 0;
    form->m_bsdmmgnflag = in.Byte() % 2 != 0;

    std::unique_ptr<ParseRecv> market = MakeAnswer(in, in.Byte() % 2 != 0);
    auto paired = [&] {
        return form->m_nshsjwtfsdm.size() == form->m_shsjwtfsmc.size() &&
               form->m_nszsjwtfsdm.size() == form->m_szsjwtfsmc.size();
    };
    const bool bPaired = paired();
    const int32_t nUnit = form->ProcessHsCm(*market, static_cast<int8_t>(in.Byte()));
    if (nUnit < -1 || nUnit > 2) __builtin_trap();
    // Codes and names of the methods stay one to one, whatever the centre
    // sends.
    if (bPaired && !paired()) __builtin_trap();
    // The price decimals stay within what the form holds.
    if (form->m_xsflag < 0 || form->m_xsflag > wtkind::kMaxDecimals) __builtin_trap();
    form->ProcessHsCm2(market.get(), static_cast<int8_t>(in.Byte()));
    form->ProcessOtherScinfo(nUnit);

    std::unique_ptr<ParseRecv> info = MakeAnswer(in, in.Byte() % 2 != 0);
    // The disclosure's alert runs modally: no text reaches it here.
    if (auto it = info->coldict->find("149"); it != info->coldict->end()) info->coldict->erase(it);
    form->ApplyZqxx(*info);
    return 0;
}
