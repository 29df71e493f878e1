// Arbitrary parsed answers relayed to the counterpart-account lock screen
// (its "MSG_RECV_DBP" handler): the account list (230) and the holder
// lookup (125) with rows of any shape, fields missing or present, texts of
// any length. The holder records handed on are never more than the rows
// and only of account kinds 0 and 1. The lookup's alerts run modally, so a
// 125 answer here always succeeds with rows; no session sends anything.
#include <cstdint>
#include <iterator>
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
#include "trade/order/DBPHZLockScreen.h"
#include "trade/order/TradeKinds.h"

namespace {

// Loop, main thread and measurer are registered globally by raw pointer, so they have to outlive
// every screen built during the run.
struct LockScene {
    platform::CSharedObjects shared;
    tk::CRunLoop loop{&platform::CSystemClock::Instance()};
    tk::CRunLoopMainThread mainThread;
    tk::CFakeTextMeasurer measurer;
};

LockScene& TheLockScene() {
    // The static initialiser runs once, on the first input; later inputs reuse the same scene and
    // register nothing again.
    static LockScene* s_pScene = [] {
        auto* p = new LockScene;  // lives for the run
        tk::CRunLoop::SetMain(&p->loop);
        platform::SetMainThread(&p->mainThread);
        tk::SetTextMeasurer(&p->measurer);
        return p;
    }();
    return *s_pScene;
}

// The position here is the presence bit: bit 0 stands for 123 and bit 5 for 149, while bits 6 and
// 7 of that byte are ignored.
constexpr int32_t kLockFields[] = {123, 121, 125, 173, 281, 149};

class LockBytes {
public:
    LockBytes(const uint8_t* p, size_t n) : m_p(p), m_n(n) {}
    // Gives 0 once the input is used up, so even an empty input builds a full answer.
    uint8_t Byte() { return m_n > 0 ? (--m_n, *m_p++) : 0; }
    std::string Text() {
        size_t nLen = Byte();
        // A length byte of 200 with 3 bytes left gives a 3-byte text, which keeps the copy inside
        // the input.
        if (nLen > m_n) nLen = m_n;
        std::string s(reinterpret_cast<const char*>(m_p), nLen);
        m_p += nLen;
        m_n -= nLen;
        return s;
    }

private:
    const uint8_t* m_p;
    size_t m_n;
};

// Stands in for the screen's owner and only notes what it is handed; the entry point checks the
// notes after the post.
class Page : public DbpTradeDelegate {
public:
    void tradeDBPHZunlockscreen(const platform::CValue& gddms, const std::string&,
                                const JySecretText&) override {
        // Holds the latest call's count, whereas bBadKind stays set once any record was bad.
        nRecords = gddms.Count();
        for (size_t i = 0; i < gddms.Count(); ++i) {
            const int64_t nKind = WtLeadingInt(gddms.At(i).Get("zhlb").AsText());
            if (nKind != 0 && nKind != 1) bBadKind = true;
        }
        ++nCalls;
    }
    size_t nRecords = 0;
    int nCalls = 0;
    bool bBadKind = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    if (nSize > (1 << 16)) return 0;
    TheLockScene();
    LockBytes in(pData, nSize);
    tk::TRef<DBPHZLockScreen> screen =
        tk::MakeRef<DBPHZLockScreen>(tk::CRect(0, 0, in.Byte(), in.Byte()), nullptr);
    Page page;
    screen->setTradeDelegate(&page);
    const bool bHolders = in.Byte() % 2 != 0;
    auto parsed = std::make_shared<ParseRecv>();
    // The short circuit means a holder answer uses no byte for this flag, so its later bytes are
    // read one place earlier.
    parsed->bsucflag = bHolders || in.Byte() % 2 != 0;
    parsed->coldict = std::make_shared<std::map<std::string, std::shared_ptr<RecvField>>>();
    parsed->sData = std::make_shared<std::vector<std::vector<std::string>>>();
    const uint8_t nPresent = in.Byte();
    int32_t nIndex = 0;
    for (size_t i = 0; i < std::size(kLockFields); ++i) {
        if ((nPresent >> i & 1) == 0) continue;
        auto field = std::make_shared<RecvField>();
        field->m_dwFieldId = kLockFields[i];
        // Indexes number only the fields present: a mask of 5 puts 123 at index 0 and 125 at index
        // 1.
        field->index = nIndex++;
        (*parsed->coldict)[std::to_string(kLockFields[i])] = field;
    }
    int nRows = in.Byte() % 6;
    if (bHolders && nRows == 0) nRows = 1;
    for (int r = 0; r < nRows; ++r) {
        std::vector<std::string> row;
        // Rows may stop short of the indexed fields. The added 1 lets a row be complete and avoids
        // a division by zero when no field is present.
        const int nCells = in.Byte() % (nIndex + 1);
        for (int c = 0; c < nCells; ++c)
            row.push_back(in.Text());
        parsed->sData->push_back(std::move(row));
    }
    parsed->nrownum = static_cast<int16_t>(nRows);
    tk::CUserInfo info;
    info["RESULT"] = parsed;
    info["INDEX"] = std::string(bHolders ? "125" : "230");
    // The loop is not run before the checks, so the handler has to call the delegate within this
    // post.
    tk::CNotificationCenter::Default().Post("MSG_RECV_DBP", screen.get(), std::move(info));
    if (page.nRecords > static_cast<size_t>(nRows) || page.bBadKind) __builtin_trap();
    // The holder answer must reach the delegate exactly once, even if its rows yield no record;
    // the account list must never reach it.
    if (bHolders && page.nCalls != 1) __builtin_trap();
    if (!bHolders && page.nCalls != 0) __builtin_trap();
    return 0;
}
