/*
 * Hands addresses and files to one opener: files become percent-encoded addresses first, then take
 * the same path as any other address.
 */
#include "platform/ui/controls/Workspace.h"

#include "platform/ui/MainThread.h"
#include "platform/ui/controls/ControlServices.h"

namespace tk {

namespace {
TDefaultAppOpener g_fnOpener;  // main thread only
}  // namespace

bool OpenUrlInDefaultApp(const std::string& strUrl) {
    TK_CHECK_MAIN_THREAD(false);
    if (strUrl.empty()) return false;
    // An installed opener's answer is final: its false does not fall back to the control services.
    if (g_fnOpener) return g_fnOpener(strUrl);
    IControlServices* pServices = ControlServices();
    return pServices && pServices->OpenInDefaultApp(strUrl);
}

std::string FileUriFromPath(const std::string& strPath) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string uri = "file://";
    // Bytes are taken unsigned so that those above 127 index kHex correctly. A space (0x20)
    // becomes "%20", and a two-byte UTF-8 "é" becomes "%C3%A9".
    for (unsigned char c : strPath) {
        bool bPlain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '/' || c == '-' || c == '_' || c == '.' || c == '~';
        if (bPlain) {
            uri += char(c);
        } else {
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 15];
        }
    }
    return uri;
}

bool OpenFileInDefaultApp(const std::string& strPath) {
    if (strPath.empty() || strPath[0] != '/') return false;
    return OpenUrlInDefaultApp(FileUriFromPath(strPath));
}

void SetDefaultAppOpener(TDefaultAppOpener fnOpener) {
    TK_CHECK_MAIN_THREAD();
    g_fnOpener = std::move(fnOpener);
}

}  // namespace tk
