// The bridge's set-up: a scratch home with pages of each origin (own,
// cached, a copy outside the home), the fake main loop, a web view without
// engine, a service object and a page container that record what the
// bridge asks of them, and the notifications and browser openings it makes.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "SessionManager/bridge/BridgeText.h"
#include "platform/ui/NotificationCenter.h"
#include "platform/ui/controls/Workspace.h"
#include "tests/platform/ui/support/ToolkitFixture.h"
#include "tests/support/ScratchDir.h"
#include "tests/support/ScratchHome.h"
#include "tests/ui/shell/support/FakeSdkDelegate.h"
#include "ui/config/FrameConfigInfo.h"
#include "ui/util/QimUtil.h"
#include "ui/web/QimWebViewHelp.h"

// The service object: pop-ups, security switches, the interface
// configuration, the exchange-market rule, the quote channels and the
// cloud address.
class RecordingSdk : public FakeSdkDelegate {
public:
    std::vector<std::string> calls;
    FrameConfigInfo* pConfig = nullptr;
    bool bL2 = false;
    EComm* pMainComm = nullptr;
    EComm* pSecondComm = nullptr;
    std::string cloud;

    EComm* GetHqHostComm() override { return pMainComm; }
    EComm* GetsfHqHostComm2() override { return pSecondComm; }
    std::string m_strcloudTp() override { return cloud; }

    void PopDetailWebView(const platform::CValue& page) override {
        calls.push_back("popup " + qim::bridge::ValueToJsonText(page));
    }
    void SWitchGg(const std::string& code, int32_t nSetcode) override {
        calls.push_back("switch " + code + " " + std::to_string(nSetcode));
    }
    bool IsHsjSc(int32_t nMarket) override { return static_cast<uint32_t>(nMarket) < 3; }
    FrameConfigInfo* fci() override { return pConfig; }
    bool GetL2Hqflag() override { return bL2; }
};

class RecordingContainer : public QimVCProtocol {
public:
    std::vector<std::string>* pCalls = nullptr;
    void OnPushVC(const platform::CValue& msg) override {
        pCalls->push_back("message " + qim::bridge::ValueToJsonText(msg));
    }
};

class WebBridgeTest : public ::testing::Test {
protected:
    enum class EPage { kOwn, kCached, kOutside, kRemote, kNone };

    void SetUp() override {
        namespace fs = std::filesystem;
        m_strHome = QimUtil::GetHomePath();
        ASSERT_FALSE(m_strHome.empty());
        Put(m_strHome + "webApp/app/t/page.html", "<p>own</p>");
        Put(m_strHome + "webApp/webs/web_cache/1_600000.htm", "<p>cached</p>");
        Put(m_home / "elsewhere/webApp/app/t/page.html", "<p>copy</p>");
        m_config.LoadXmlText(
            "<Root><UI><Nav><Frame FirstItem=\"ZXCOMBO\">"
            "<Item ID=\"ZXCOMBO\" Title=\"资讯\" Type=\"LocalURL\" RunTag=\"zx/index.html\" "
            "RunParam=\"p=1\" PreIf=\"login\"/>"
            "<Item ID=\"HOSTILE\" Title=\"a'b&#13;&#10;c&#x2028;d&lt;/script&gt;\\n\"/>"
            "</Frame></Nav></UI></Root>");
        m_sdk.pConfig = &m_config;
        m_container.pCalls = &m_sdk.calls;
        m_view = tk::MakeRef<QimWebView>();
        m_bridge = MakeBridge();
        tk::SetDefaultAppOpener([this](const std::string& url) {
            m_sdk.calls.push_back("browser " + url);
            return true;
        });
        for (const char* name :
             {"MSG_OPER_SYSTEM", "ACTION_F10", QimWebViewHelp::kRefreshAll,
              QimWebViewHelp::kRefreshFollowed, QimWebViewHelp::kRefreshCancelled}) {
            tk::CNotificationCenter::Default().AddObserver(
                this, name, nullptr, [this](const tk::CNotification& n) {
                    std::string s = "note " + n.name;
                    for (const auto& [key, value] : n.userInfo)
                        if (const auto* p = std::any_cast<std::string>(&value))
                            s += " " + key + "=" + *p;
                    if (!n.data.IsNull()) s += " " + qim::bridge::ValueToJsonText(n.data);
                    m_sdk.calls.push_back(s);
                });
        }
    }
    void TearDown() override {
        tk::CNotificationCenter::Default().RemoveObserver(this);
        tk::SetDefaultAppOpener(nullptr);
    }

    tk::TRef<QimWebViewHelp> MakeBridge() {
        tk::TRef<QimWebViewHelp> p = tk::MakeRef<QimWebViewHelp>(&m_sdk);
        p->webview = m_view.get();
        p->vcdelegate = &m_container;
        return p;
    }

    static void Put(const std::string& path, const std::string& data) {
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
        ASSERT_TRUE(ScratchDir::Write(path, data)) << path;
    }

    // The web view shows a page of the origin (its address with a query).
    void Show(EPage ePage) {
        switch (ePage) {
            case EPage::kOwn:
                m_view->LoadUrl("file://" + m_strHome + "webApp/app/t/page.html?color=black");
                break;
            case EPage::kCached:
                m_view->LoadUrl("file://" + m_strHome + "webApp/webs/web_cache/1_600000.htm");
                break;
            case EPage::kOutside:
                m_view->LoadUrl("file://" + (m_home / "elsewhere/webApp/app/t/page.html"));
                break;
            case EPage::kRemote:
                m_view->LoadUrl("http://qim.local/webApp/app/t/page.html?token=SECRET#x");
                break;
            case EPage::kNone:
                m_view->LoadUrl("");
                break;
        }
        m_loop.Loop().RunPending();
    }

    // The next pass of the main loop (a delayed perform of delay 0 is due
    // once the clock moves at all).
    void NextPass() {
        m_loop.Clock().Advance(0.001);
        m_loop.Loop().RunPending();
    }

    // Everything the bridge did since the last call, one line each.
    std::string Effects() {
        NextPass();
        std::string s;
        for (const std::string& line : m_sdk.calls)
            s += line + "\n";
        for (const std::string& script : m_view->RecordedScripts())
            s += "script " + script + "\n";
        m_sdk.calls.clear();
        m_view->ClearRecordedScripts();
        return s;
    }

    ScratchHome m_home;
    FakeMainLoop m_loop;
    std::string m_strHome;
    FrameConfigInfo m_config;
    RecordingSdk m_sdk;
    RecordingContainer m_container;
    tk::TRef<QimWebView> m_view;
    tk::TRef<QimWebViewHelp> m_bridge;
};

// A bridge call's address with the argument object percent-encoded (every
// byte but letters and digits), as pages send it.
inline std::string Encoded(const std::string& text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

inline std::string WebCall(const std::string& id, const std::string& json,
                           const std::string& callback = "cb", const std::string& form = "f1") {
    return "qim-frame:WebCall;;" + form + ";;" + id + ";;" + Encoded(json) + ";;" + callback;
}

// An XML block answer: the text length at 23, the text from 27, the whole
// cut or padded to nSize bytes.
inline std::string XmlBlockAnswer(uint32_t nLength, const std::string& text, size_t nSize = 30) {
    std::string b(23, 'x');
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<char>(nLength >> (8 * i)));
    b += text;
    b.resize(nSize, '\0');
    return b;
}

// A broker list of one broker, id 7.
inline constexpr const char* kWebTestBrokers =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<Root><Classification Name=\"A\">"
    "<ITEM QsTag=\"First\" ClassificationName=\"A\" QsId=\"7\" JyFlag=\"3\" QsJc=\"BRKA\"/>"
    "</Classification></Root>";

// A security as pages and messages give it, and the one-entry array of it.
inline platform::CValue Security(const std::string& code, const platform::CValue& setcode) {
    platform::CValue info = platform::CValue::Dictionary();
    info.Set("ZQCODE", platform::CValue::Text(code));
    info.Set("ZQSETCODE", setcode);
    return info;
}
inline platform::CValue Securities(const std::string& code, int64_t nSetcode) {
    platform::CValue arr = platform::CValue::Array();
    arr.Append(Security(code, platform::CValue::Integer(nSetcode)));
    return arr;
}
