// Arbitrary user information of "MSG_GGHQ_TITLE" for the title bar: lines
// of a key byte and a value (a text, or a number when the key byte is odd;
// the byte halved picks the key). The composed text must begin with
// the name and three spaces; the handler must leave a title and a flag
// that the rules allow.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/Clock.h"
#include "platform/MainThread.h"
#include "platform/ui/RunLoop.h"
#include "platform/ui/RunLoopMainThread.h"
#include "ui/shell/WfTitlebarView.h"

namespace {

const char* const kKeys[] = {"ZQVIEWFLAG", "DGTLFLAG", "ZQNAME", "ZQCODE", "KCB",
                             "CYB",        "RZRQ",     "FKBCXG", "CYBZCZ", "QSJC"};

struct TitleScene {
    tk::CRunLoop loop{&platform::CSystemClock::Instance()};
    tk::CRunLoopMainThread mainThread;
    tk::TRef<WfTitlebarView> title;
};

TitleScene& TheTitleScene() {
    static TitleScene* s_pScene = [] {
        auto* p = new TitleScene;  // lives for the run
        tk::CRunLoop::SetMain(&p->loop);
        platform::SetMainThread(&p->mainThread);
        p->title = tk::MakeRef<WfTitlebarView>(tk::CRect(0, 0, 1200, 30), nullptr);
        return p;
    }();
    return *s_pScene;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    if (nSize > (1 << 14)) return 0;
    const std::string bytes(reinterpret_cast<const char*>(pData), nSize);
    platform::CValue info = platform::CValue::Dictionary();
    size_t nAt = 0;
    while (nAt < bytes.size()) {
        size_t nEnd = bytes.find('\n', nAt);
        if (nEnd == std::string::npos) nEnd = bytes.size();
        const std::string line = bytes.substr(nAt, nEnd - nAt);
        nAt = nEnd + 1;
        if (line.empty()) continue;
        const uint8_t nKey = static_cast<uint8_t>(line[0]);
        const char* pszKey = kKeys[(nKey >> 1) % (sizeof(kKeys) / sizeof(kKeys[0]))];
        const std::string value = line.substr(1);
        if (nKey & 1) {
            info.Set(pszKey, platform::CValue::Integer(std::strtoll(value.c_str(), nullptr, 10)));
        } else {
            info.Set(pszKey, platform::CValue::Text(value));
        }
    }
    const platform::CValue& nameValue = info.Get("ZQNAME");
    const std::string text = WfTitlebarView::ComposeStockTitle(info);
    if (nameValue.IsNull() || nameValue.Kind() == platform::ValueKind::kText) {
        const std::string prefix =
            (nameValue.IsNull() ? std::string() : nameValue.AsText()) + "   ";
        if (text.compare(0, prefix.size(), prefix) != 0) __builtin_trap();
    }
    // Without a service hub the title position is 0 and no tab is the
    // trading one: only view flags other than 1 and 2 with DGTLFLAG set
    // may change the title, and then to the name.
    TitleScene& scene = TheTitleScene();
    scene.title->setStrtitle("-");
    scene.title->setM_ntitleflag(0);
    scene.title->OnGgHqTitle(info);
    if (scene.title->strtitle() != "-") {
        const int32_t nFlag = scene.title->m_ntitleflag();
        if (nFlag == 1 || nFlag == 2) __builtin_trap();
    }
    return 0;
}
