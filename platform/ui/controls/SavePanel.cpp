/*
 * Asks for paths and lets only usable ones out. Run puts the question to the control services or,
 * when there are none, to the installed responder, and passes the answer through Filter before
 * storing it. RunModal calls Run directly, while BeginSheetModalForWindow posts it to the main
 * loop. A run that leaves no usable path counts as cancelled and keeps the paths of the last
 * confirmed run.
 */
#include "platform/ui/controls/SavePanel.h"

#include <strings.h>
#include <sys/stat.h>

#include <climits>
#include <cstdlib>

#include "platform/ui/MainThread.h"
#include "platform/ui/RunLoop.h"
#include "platform/ui/Window.h"
#include "platform/ui/controls/ControlServices.h"

namespace tk {

namespace {

FilePanelResponder& Responder() {
    static auto* s_p = new FilePanelResponder();
    return *s_p;
}

// A dot before the last slash belongs to a folder: "/a.b/c" gives an empty string, "/a/x.tar.gz"
// gives "gz".
std::string Extension(const std::string& strPath) {
    size_t slash = strPath.rfind('/');
    size_t dot = strPath.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    return strPath.substr(dot + 1);
}

}  // namespace

void SetFilePanelResponder(FilePanelResponder fn) {
    Responder() = std::move(fn);
}

bool CSavePanel::HasAllowedType(const std::string& strPath) const {
    if (m_types.empty()) return true;
    std::string ext = Extension(strPath);
    for (const std::string& t : m_types)
        if (!ext.empty() && strcasecmp(ext.c_str(), t.c_str()) == 0) return true;
    return false;
}

std::vector<std::string> CSavePanel::Filter(const std::vector<std::string>& paths) const {
    std::vector<std::string> out;
    const COpenPanel* pOpen = IsOpenPanel() ? static_cast<const COpenPanel*>(this) : nullptr;
    for (std::string p : paths) {
        // The calls below take C strings, so a path with a NUL inside would be checked only up to
        // it but handed out whole.
        if (p.empty() || p.find('\0') != std::string::npos) continue;
        if (pOpen) {
            if (pOpen->ResolvesAliases()) {
                char szReal[PATH_MAX];
                // Fails for a path that does not exist too. Types are then checked on the target's
                // name, not the link's.
                if (realpath(p.c_str(), szReal) == nullptr) continue;
                p = szReal;
            }
            struct stat st;
            if (stat(p.c_str(), &st) != 0) continue;
            bool bDir = S_ISDIR(st.st_mode);
            if (bDir ? !pOpen->CanChooseDirectories()
                     : (!pOpen->CanChooseFiles() || !HasAllowedType(p)))
                continue;
            out.push_back(p);
            // Stops at the first path that passed, not the first one given.
            if (!pOpen->AllowsMultipleSelection()) break;
        } else {
            if (p.back() == '/') continue;  // a folder is no name to save under
            // With the types {"zip"}, "notes.txt" becomes "notes.txt.zip". The list can't be empty
            // here, since HasAllowedType then accepts everything.
            if (!HasAllowedType(p)) p += "." + m_types.front();
            out.push_back(p);
            break;
        }
    }
    return out;
}

int CSavePanel::Run(CWindow* pParent) {
    TRef<CSavePanel> keep(this);
    std::vector<std::string> chosen;
    bool bOk = false;
    IControlServices* pServices = ControlServices();
    if (pServices && pServices->RunFilePanel(*this, pParent, &chosen))
        bOk = true;
    else if (!pServices && Responder())
        bOk = Responder()(*this, &chosen);
    std::vector<std::string> kept = bOk ? Filter(chosen) : std::vector<std::string>();
    if (kept.empty()) return kFilePanelCancel;
    m_paths = std::move(kept);
    return kFilePanelOK;
}

int CSavePanel::RunModal() {
    TK_CHECK_MAIN_THREAD(kFilePanelCancel);
    return Run(nullptr);
}

void CSavePanel::BeginSheetModalForWindow(CWindow* pParent, std::function<void(int)> fnDone) {
    TK_CHECK_MAIN_THREAD();
    TRef<CSavePanel> keep(this);
    // The dialog runs from the next pass of the loop, so the caller goes on
    // at once as with any sheet.
    TRef<CWindow> pKeepParent(pParent);
    // The captured references hold the panel and its parent window until the posted run is over.
    CRunLoop::Main().Post([keep, pKeepParent, fnDone = std::move(fnDone)] {
        int n = keep->Run(pKeepParent);
        if (fnDone) fnDone(n);
    });
}

}  // namespace tk
