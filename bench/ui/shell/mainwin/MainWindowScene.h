// The main window as the repaint measurements build it, on whichever
// backend is set: a scratch home with the shipped skins and the dark
// scheme, six frame items with 24-pixel icons, the window shown, and the
// bottom bar handed one answer of the three default indices.
#pragma once

#include <bit>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/ui/Window.h"
#include "platform/ui/cairo/PngImage.h"
#include "tests/support/ScratchHome.h"
#include "tests/ui/shell/support/IndexAnswer.h"
#include "ui/config/FrameConfigInfo.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/shell/QimAppDelegate.h"
#include "ui/shell/QimAppMainWindowController.h"
#include "ui/shell/WfAppStoreWindow.h"
#include "ui/shell/WfBottomBarView.h"
#include "ui/util/QimUtil.h"
#include "ui/util/skin/QimColorSet.h"

namespace mainwinbench {

// Brings up one working main window, so that timing code only has to check Ready and take Window.
// The constructor runs in a fixed order: files and QIM_RESOURCE_DIR first, then skin and scheme,
// then icons and frame XML, and last the shell, its window and the bar's answer. BenchShell
// supplies the frame items through fci; the scene owns the shell, and the window and bar pointers
// are borrowed from it.
constexpr int kTabs = 6;
constexpr int kIconPixels = 24;

using shelltest::IndexAnswer;

// The shell with the frame items of a text.
class BenchShell : public QimAppDelegate {
public:
    // Runs in the body, when the base and frame are already constructed, so a call to fci from
    // here on reaches this class.
    BenchShell() : QimAppDelegate(QimAppDelegateConfig{}) {
        QimMacCore::QimMacCore_Init(this, platform::CValue());
    }
    FrameConfigInfo* fci() override { return &frame; }
    FrameConfigInfo frame;
};

// The scene; one per process (the hub it starts stays).
class CMainWindowScene {
public:
    // Builds it on the backend set now; Ready tells whether it worked.
    CMainWindowScene() {
        namespace fs = std::filesystem;
        const std::string resources = m_home / "resources/";
        fs::create_directories(resources);
        m_home.Set("QIM_RESOURCE_DIR", resources);
        const std::string root = QIM_SOURCE_ROOT;
        fs::copy(root + "/resources/bundle", resources, fs::copy_options::recursive);
        fs::create_directories(QimUtil::GetHomePath());
        // The target may already hold files of the same name; without overwrite_existing the copy
        // would throw on them.
        fs::copy(root + "/resources/home", QimUtil::GetHomePath(),
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        FrameConfigInfo shipped;
        shipped.initialize();
        // Leaving here keeps m_shell and m_pWindow null, which Ready reports as false.
        if (!shipped.skinCfgArray() || shipped.skinCfgArray()->size() < 2) return;
        QimUtil::SetSkinCfg(*shipped.skinCfgArray());
        QimUtil::SetSkinScheme(0);  // "black"
        // Static because the hub is given its address and outlives the scene.
        static QimAppDelegate s_owner{QimAppDelegateConfig{}};
        QimCore::sharedInstanceios(&s_owner)->ChangeScheme(0);
        QimColorSet::sharedInstance();

        std::string items;
        for (int i = 0; i < kTabs; ++i) {
            // For i = 0 the stem ends in "/tab0"; cutting at the last slash gives the folder, and
            // the files become tab0.png and tab0_p.png.
            const std::string stem = QimUtil::GetHomePath() +
                                     "skin/black/QimController_Resource/tab" + std::to_string(i);
            QimUtil::CreatePath(stem.substr(0, stem.rfind('/')));
            tk::TRef<tk::CImage> icon = tk::MakeRef<tk::CImage>(kIconPixels, kIconPixels);
            tk::WritePngImage(*icon, stem + ".png");
            tk::WritePngImage(*icon, stem + "_p.png");
        }
        const char* const ids[kTabs] = {"HQCOMBO",   "GGCOMBO",   "ZXCOMBO",
                                        "PTJYCOMBO", "XYJYCOMBO", "TAB"};
        for (int i = 0; i < kTabs; ++i) {
            items += std::string("<Item ID=\"") + ids[i] + "\" Template=\"Custom\" Title=\"t\" " +
                     "Image=\"tab" + std::to_string(i) + "\"/>";
        }
        m_shell = std::make_unique<BenchShell>();
        // The items must be loaded before ShowWindow, since the window is built from what fci
        // returns.
        m_shell->frame.LoadXmlText("<Root><UI><Nav><Frame>" + items + "</Frame></Nav></UI></Root>");
        m_shell->appMainWindowController()->ShowWindow();
        m_pWindow = m_shell->appMainWindowController()->window();
        // A window or bar of another class gives null here, and the answer is then not sent.
        auto* pFrame = dynamic_cast<WfAppStoreWindow*>(m_pWindow);
        m_pStrip = pFrame ? dynamic_cast<WfBottomBarView*>(pFrame->bottomBarView()) : nullptr;
        if (m_pStrip) {
            platform::CValue answer = platform::CValue::Dictionary();
            answer.Set("ERR_CODE", platform::CValue::Integer(0));
            answer.Set("KEY_DATA", platform::CValue::Text(IndexAnswer()));
            m_pStrip->OnReceiveHq2(answer, "0");
        }
    }
    ~CMainWindowScene() { m_shell.reset(); }
    CMainWindowScene(const CMainWindowScene&) = delete;
    CMainWindowScene& operator=(const CMainWindowScene&) = delete;

    // The window test comes first: it is non-null only once m_shell exists, so the later
    // dereferences hold. The final 3 matches the three indices answered.
    bool Ready() const {
        return m_pWindow != nullptr && m_shell->appMainWindowController()->tabbar() &&
               m_shell->appMainWindowController()->tabbar()->items().size() == kTabs &&
               m_pStrip != nullptr && m_pStrip->m_zshqdict().size() == 3;
    }
    // Null if the constructor left early; otherwise usable only while the scene lives.
    tk::CWindow* Window() const { return m_pWindow; }

private:
    ScratchHome m_home;
    std::unique_ptr<BenchShell> m_shell;
    tk::CWindow* m_pWindow = nullptr;  // the controller's
    WfBottomBarView* m_pStrip = nullptr;
};

}  // namespace mainwinbench
